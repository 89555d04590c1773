// DICOM grey-scale transformations of an image or presentation state: one VOI window, one
// lookup table (modality, VOI or presentation LUT, or a modality LUT built from a rescale
// slope and intercept), and the library's exception class.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

class DiDocument;
class DcmTagKey;
class DcmUnsignedShort;
class DcmLongString;
class DcmItem;

class CImageBankException : public std::exception {
 public:
  explicit CImageBankException(const std::string& message);
  ~CImageBankException() override = default;
  const char* what() const noexcept override { return m_strMessage.c_str(); }

 private:
  std::string m_strMessage;
};

class VOIWindow {
 public:
  VOIWindow() : m_dCenter(0), m_dWidth(0) {}
  VOIWindow(double center, double width, std::string& explanation)
      : m_strExplanation(explanation), m_dCenter(center), m_dWidth(width) {}
  VOIWindow(const VOIWindow&) = default;
  VOIWindow& operator=(const VOIWindow&) = default;
  virtual ~VOIWindow() = default;
  const char* GetExplanation() const { return m_strExplanation.c_str(); }

  std::string m_strExplanation;
  double m_dCenter;
  double m_dWidth;
};

enum E_DICOM_LUT_TYPE : int32_t {
  E_LUT_NONE = 0,
  E_LUT_MODALITY_SEQUENCE = 1,
  E_LUT_MODALITY_RESCALE = 2,
  E_LUT_VOI = 3,
  E_LUT_PRESENTATION = 4
};

class CGDicomLut {
 public:
  CGDicomLut();
  CGDicomLut(const CGDicomLut& other);
  CGDicomLut& operator=(const CGDicomLut& other);
  virtual ~CGDicomLut();

  void Copy(const CGDicomLut& other);
  CGDicomLut* Clone() const;
  // One item of the Modality LUT, VOI LUT or Presentation LUT Sequence of a document.
  bool LoadLUT(const DiDocument* doc, const DcmTagKey& sequence, int index);
  // The same from a dataset (the document's own dataset in the form above).
  bool LoadLUT(DcmItem* dataset, const DcmTagKey& sequence, int index);
  // The element form: descriptor, explanation and data elements.
  bool LoadLUT(DcmUnsignedShort& descriptor, DcmLongString& explanation, DcmUnsignedShort& data,
               E_DICOM_LUT_TYPE type);
  bool CreateModalityLut(int inputDepth, bool inputSigned, int first, int last, double slope, double intercept);
  // A modality LUT over the samples first .. last that reads a table through a rescale of
  // its own: sample s looks the table up at the stored value trunc(slope * s + intercept +
  // 0.5), held at the table's ends (a table of stored values shown from samples that were
  // rescaled before). False when the table is empty or the range too wide.
  bool CreateModalityLutThrough(int inputDepth, bool inputSigned, int first, int last, double slope,
                                double intercept, const CGDicomLut& table);
  bool SetLUTParams(int inputDepth, bool inputSigned, bool outputSigned);
  bool SetOptimumWindowingInRange(int low, int high);
  bool SaveLut(const char* path) const;

  bool HasLut() const { return m_pLut != nullptr; }
  const unsigned char* GetLut() const { return m_pLut; }
  double GetWitdh() const { return m_dWidth; }
  double GetCenter() const { return m_dCenter; }
  int GetFirstEntry() const;
  int GetInputDepth() const;
  int GetOutputDepth() const { return m_nBits; }
  int GetNumberOfBits() const { return m_nBits; }
  int GetNumberOfEntry() const { return m_nEntries; }
  int GetLutNumber() const { return m_nLutNumber; }
  const char* GetExplantion() const { return m_strExplanation.c_str(); }
  void SetInputSigned(bool v);
  bool IsInputSigned() const { return m_bInputSigned; }
  void SetOutputSigned(bool v);
  bool IsOutputSigned() const { return m_bOutputSigned; }
  E_DICOM_LUT_TYPE GetType() const { return m_eType; }
  int GetMin() const { return m_nMin; }
  int GetMax() const { return m_nMax; }
  int GetTableBytes() const { return m_nTableBytes; }
  // Entry i of the table as an integer (byte, signed or unsigned 16-bit by the LUT's kind).
  int GetEntry(int i) const;

 protected:
  bool Allocate();
  void Free();
  bool FillLut(int byteCount, const unsigned char* data);
  bool InitParams();
  // Smallest and largest entry, each counted only inside [low, high].
  bool ScanRange(int low, int high, int& smallest, int& largest) const;
  // A table shared with other LUTs becomes this LUT's own before its parameters change: the
  // display stages take a table they were given before as unchanged, parameters included.
  void Unshare();

  double m_dCenter;
  double m_dWidth;
  int32_t m_nMax;
  int32_t m_nMin;
  bool m_bInputSigned;
  bool m_bOutputSigned;
  int32_t m_nInputDepth;
  int32_t m_nOutputDepth;
  std::string m_strExplanation;
  // The table's bytes. A table is written only when it is made (after Allocate) and never
  // changed afterwards, so copies share it, and modality LUTs made from the same rescale over
  // the same samples share one (a series' images mostly have the same): m_pLut points into it.
  std::shared_ptr<unsigned char[]> m_table;
  unsigned char* m_pLut;
  int32_t m_nTableBytes;
  int32_t m_nBits;
  int32_t m_nEntries;
  int32_t m_nItemCount;
  uint16_t m_usFirstEntry;
  int16_t m_nSeqGroup;
  int16_t m_nSeqElement;
  int32_t m_nLutNumber;
  E_DICOM_LUT_TYPE m_eType;
};
