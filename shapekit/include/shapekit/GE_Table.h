// A grid of text cells over a rectangle of the view given in fractions of its size; the
// cells may carry fonts of their own, shared between cells.
#pragma once

#include <shapekit/GE_Base.h>

#include <memory>
#include <string>
#include <vector>

class GE_TableEntry {
 public:
  GE_TableEntry() : m_alignment(1), m_bUseTableFontSize(false) {}
  explicit GE_TableEntry(std::string text) : m_text(std::move(text)), m_alignment(1), m_bUseTableFontSize(false) {}
  // Copies share the font.
  GE_TableEntry(const GE_TableEntry&) = default;
  GE_TableEntry& operator=(const GE_TableEntry&) = default;
  virtual ~GE_TableEntry() = default;

  // The cell gets its own copy of the font (null: no own font) and the size flag.
  void SetFont(FWK::GFont* font, bool useTableFontSize);
  void ShareFont(std::shared_ptr<FWK::GFont> font, bool useTableFontSize) {
    m_font = std::move(font);
    m_bUseTableFontSize = useTableFontSize;
  }
  const std::shared_ptr<FWK::GFont>& GetFont() const { return m_font; }
  bool UsesTableFontSize() const { return m_bUseTableFontSize; }

  std::string m_text;
  // Drawing flags of the text: 1 centred in the cell, 0 at its left edge.
  int32_t m_alignment;

 protected:
  std::shared_ptr<FWK::GFont> m_font;
  bool m_bUseTableFontSize;
};

class GE_TableRow {
 public:
  GE_TableRow() = default;
  GE_TableRow(const GE_TableRow&) = default;
  GE_TableRow& operator=(const GE_TableRow&) = default;
  virtual ~GE_TableRow() = default;

  // One new copy of the font shared by every cell of the row.
  void SetFont(FWK::GFont* font, bool useTableFontSize);

  std::vector<GE_TableEntry> m_cells;
};

class GE_Table : public GE_Base {
 public:
  explicit GE_Table(GE_Container* container);
  GE_Table(const GE_Table& other);
  GE_Table& operator=(const GE_Table& other);
  ~GE_Table() override;

  // Grid lines and cell texts; rows with fewer cells than the first leave the missing
  // cells empty.
  bool Draw(FWK::IGraphics* graphics) override;
  // The rows only; the clone keeps the default rectangle.
  GE_Base* Clone() const override;
  bool IsResettable() const override;

  // Appends a copy of the row (null: nothing).
  void AddRow(const GE_TableRow* row);
  int GetNRows() const { return static_cast<int>(m_rows.size()); }
  // Null for an index outside the rows.
  GE_TableRow* GetRow(int index);
  // The cell count of the first row; 0 without rows.
  int GetNColumns() const;
  void SetTableRelativeDimensions(float left, float width, float top, float height);
  void SetOuterBorder(bool on) { m_bOuterBorder = on; }

 protected:
  std::vector<GE_TableRow> m_rows;
  float m_left;
  float m_top;
  float m_width;
  float m_height;
  bool m_bOuterBorder;
};
