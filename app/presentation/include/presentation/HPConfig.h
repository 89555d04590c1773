// Hanging protocols of mammography studies: the named step definitions (a grid of image
// boxes each), the protocols that list steps by name, and their reader of the XML file.
// Protocols and steps are values: accessors hand out copies, so selecting a step on a copy
// leaves the configuration unchanged. Used on the user-interface thread only.
#pragma once

#include <xercesc/dom/DOMNode.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DcmItem;

namespace HP {

// A DICOM attribute and a value (the value is ignored for attributes that must be absent).
struct CHPMatchingTag {
  uint16_t m_nGroup = 0;
  uint16_t m_nElement = 0;
  std::string m_strValue;
};

// The study of the patient's history an image must come from.
enum E_HISTORY_STUDY : int32_t {
  HISTORY_ANY = -1,
  HISTORY_N = 0,
  HISTORY_N_1 = 1,
  HISTORY_N_2 = 2,
  HISTORY_N_3 = 3,
};

// Zoom policies of a step, as the viewer's zoom states number them.
enum E_HP_ZOOM_TYPE : int32_t {
  ZOOM_FIT_TO_WINDOW = 0,
  ZOOM_ONE_TO_ONE = 1,
  ZOOM_TRUE_SIZE = 2,
  ZOOM_USER = 4,
  ZOOM_FIT_BREAST = 5,
  ZOOM_ONE_TO_ONE_PARTIAL = 6,
};

// One cell of a step's grid.
class CHPImageBox {
 public:
  virtual ~CHPImageBox() = default;

  // Reads an ImageBox element; false when a property or tag element lacks its attributes.
  bool Load(const xercesc::DOMNode* element);
  // The "name" of every DicomProperty element, up to the first one without it (false).
  bool ReadDicomProperties(const xercesc::DOMNode* element);
  // Every element of that name with its hexadecimal group and element and its text; false
  // when one lacks "group" or "element" (it is appended with 0 for what is missing).
  bool ReadTags(const xercesc::DOMNode* element, std::vector<CHPMatchingTag>& tags, const char* elementName);
  // The dataset tests of an image (HPMatching.cpp): every matching tag holds its value in
  // the dataset (in some item of a sequence tag), false for an empty list; any missing tag
  // is present (itself or in an item of a sequence); the kind is one of the box's kinds.
  bool MatchesTags(DcmItem* dataset) const;
  bool HasExcludedTag(DcmItem* dataset) const;
  bool AcceptsKind(const std::string& kind) const;
  // The box as a developer diagnostic; DumpText is that text.
  void Dump() const;
  std::string DumpText() const;

  int m_nIndexRow = 0;
  int m_nIndexColumn = 0;
  E_HISTORY_STUDY m_eHistoryStudy = HISTORY_ANY;
  bool m_bEmpty = true;
  bool m_bHorizontalFlip = false;
  std::vector<std::string> m_dicomProperties;  // accepted "KindOfImage" values
  std::vector<CHPMatchingTag> m_matchingTags;
  std::vector<CHPMatchingTag> m_missingTags;
};

// One step: a grid of rows and columns with its boxes, a label and a zoom policy.
class CHPSequence {
 public:
  virtual ~CHPSequence() = default;

  // Reads a define_sequence element; always true.
  bool Load(const xercesc::DOMNode* element);
  // The label translated at each call.
  std::string GetTranslatedName() const;
  // Sets the zoom type from its name; false and unchanged for an unknown name.
  bool SetZoomType(const std::string& name);

  const std::vector<CHPImageBox>& GetImageBoxes() const { return m_imageBoxes; }
  int GetNbRows() const { return m_nRows; }
  int GetNbColumns() const { return m_nColumns; }
  const std::string& GetLabel() const { return m_strLabel; }
  const std::string& GetName() const { return m_strName; }
  int GetZoomType() const { return m_nZoomType; }

 private:
  std::vector<CHPImageBox> m_imageBoxes;  // row by row, column by column
  int m_nRows = 0;
  int m_nColumns = 0;
  std::string m_strLabel;  // an untranslated message id
  std::string m_strName;
  int m_nZoomType = ZOOM_FIT_TO_WINDOW;
};

// The step definitions, in file order.
class CHPDefine : public std::vector<std::shared_ptr<CHPSequence>> {
 public:
  virtual ~CHPDefine() = default;
  // Reads the define_sequence elements of the file's first "define" under "root".
  bool Load(const std::string& path);
  // The first definition of that name, or empty.
  std::shared_ptr<CHPSequence> Find(const std::string& name) const;
};

// One protocol: copies of its steps, its matching tags, the current step and its name.
class CHP {
 public:
  virtual ~CHP() = default;

  // Reads an HP element; position is its 1-based place, which begins the name.
  bool Load(const CHPDefine& define, const xercesc::DOMNode* element, unsigned int position);

  std::string GetName() const { return m_strName; }
  unsigned int GetNbSequences() const { return static_cast<unsigned int>(m_sequences.size()); }
  unsigned int GetCurrentSequenceIndex() const { return m_nCurrentSequence; }
  // A new copy of the current step, or empty when there is none.
  std::shared_ptr<CHPSequence> GetCurrentSequence() const;
  // Makes the index current when it names a step; answers a copy of the current step
  // (an empty step when there is none).
  CHPSequence SelectSequence(unsigned int index);
  const std::vector<CHPMatchingTag>& GetMatchingTags() const { return m_matchingTags; }

 private:
  std::vector<CHPSequence> m_sequences;
  std::vector<CHPMatchingTag> m_matchingTags;
  unsigned int m_nCurrentSequence = 0;
  std::string m_strName;
};

// Every protocol with the shared definitions and the selected protocol.
class CHPConfig {
 public:
  virtual ~CHPConfig() = default;

  // Reads the definitions, then the protocols; false when the file does not parse, lacks
  // "root", "define" or "config", or a protocol did not load whole (it is listed anyway).
  bool Load(const std::string& path);
  bool ReadConfig(const xercesc::DOMNode* root);

  unsigned int GetNbHP() const { return static_cast<unsigned int>(m_protocols.size()); }
  int GetCurrentHPIndex() const { return m_nCurrentHP; }
  // A copy of that protocol; protocol 0 for an index beyond the last, an empty protocol
  // when there is none.
  CHP GetHP(unsigned int index) const;
  // Selects the index when it names a protocol; answers a copy of the selected one.
  CHP SelectHP(unsigned int index);
  const CHPDefine& GetDefine() const { return m_define; }

 private:
  std::vector<CHP> m_protocols;
  CHPDefine m_define;
  int m_nCurrentHP = -1;
};

}  // namespace HP
