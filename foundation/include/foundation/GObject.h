// Root of the framework classes: a type test by class-name text, and the marker base of
// the drawing attributes. ISerializable lets an object hand itself to a reader.
#pragma once

namespace FWK {

class GDeserializerBase;

class GObject {
 public:
  GObject() = default;
  GObject(const GObject&) = default;
  GObject& operator=(const GObject&) = default;
  virtual ~GObject();

  // True when name is this class's text or the text of one of its bases (exact,
  // case-sensitive comparison of the whole texts).
  virtual bool IsKindOf(const char* name) const;
  virtual const char* GClassName() const;

 protected:
  // Exact comparison of a class-name text; a null text matches nothing.
  static bool SameClassName(const char* name, const char* own);
};

// Marks the drawing-attribute classes (pens, brushes, fonts, icons).
class GGraphicsObject : public GObject {
 public:
  GGraphicsObject() = default;
  GGraphicsObject(const GGraphicsObject&) = default;
  GGraphicsObject& operator=(const GGraphicsObject&) = default;
  ~GGraphicsObject() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

// An object that a reader fills: Deserialize hands the object to the reader's operation
// for its class. Objects are never deleted through this interface.
class ISerializable {
 public:
  virtual void Deserialize(const GDeserializerBase& reader) = 0;
  virtual void Serialize(const GDeserializerBase& reader) = 0;

 protected:
  ISerializable() = default;
  ISerializable(const ISerializable&) = default;
  ISerializable& operator=(const ISerializable&) = default;
  ~ISerializable() = default;
};

}  // namespace FWK
