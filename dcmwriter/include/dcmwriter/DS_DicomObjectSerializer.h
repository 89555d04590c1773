// Writes entity-model objects (DE_Object) to DICOM Part 10 files through DCMTK.
// Serializers come from the factory by name; "Image" writes any object the model builds
// (images, print image boxes, structured reports).
#pragma once

#include <string>

class DE_Object;

class DS_DicomObjectSerializer {
 public:
  virtual ~DS_DicomObjectSerializer();

  // Writes the object to path, explicit VR little endian, replacing the file only when
  // the whole file was written (a failure leaves no partial file). modality fills
  // Modality (0008,0060) when the object carries none ("SC" is written "OT"). The last
  // two arguments are reserved and must be 0. Returns 0 on success, 1 for a bad
  // argument, 2 for an object that cannot be encoded, 3 when the file cannot be written;
  // getLastError then says why.
  virtual int write(const char* path, const char* modality, const DE_Object* object, int reserved1, int reserved2);

  const char* getLastError() const { return m_lastError.c_str(); }

 protected:
  DS_DicomObjectSerializer() = default;
  friend class DS_DicomObjectSerializerFactory;

 private:
  std::string m_lastError;
};

class DS_DicomObjectSerializerFactory {
 public:
  // A new serializer for the name ("Image"), owned by the caller; null for other names.
  static DS_DicomObjectSerializer* create(const char* name);
};
