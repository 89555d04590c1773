#include <shapekit/GE_Container.h>
#include <shapekit/GE_Table.h>

#include "GE_Internal.h"

void GE_TableEntry::SetFont(FWK::GFont* font, bool useTableFontSize) {
  m_font = font ? std::make_shared<FWK::GFont>(*font) : nullptr;
  m_bUseTableFontSize = useTableFontSize;
}

void GE_TableRow::SetFont(FWK::GFont* font, bool useTableFontSize) {
  std::shared_ptr<FWK::GFont> shared = font ? std::make_shared<FWK::GFont>(*font) : nullptr;
  for (GE_TableEntry& cell : m_cells) cell.ShareFont(shared, useTableFontSize);
}

GE_Table::GE_Table(GE_Container* container)
    : GE_Base(container, GE_MODE_GRAPH), m_left(0.1f), m_top(0.1f), m_width(0.8f), m_height(0.8f), m_bOuterBorder(true) {}

GE_Table::GE_Table(const GE_Table& other)
    : GE_Base(other),
      m_rows(other.m_rows),
      m_left(other.m_left),
      m_top(other.m_top),
      m_width(other.m_width),
      m_height(other.m_height),
      m_bOuterBorder(other.m_bOuterBorder) {}

GE_Table& GE_Table::operator=(const GE_Table& other) {
  if (this == &other) return *this;
  GE_Base::operator=(other);
  m_rows = other.m_rows;
  m_left = other.m_left;
  m_top = other.m_top;
  m_width = other.m_width;
  m_height = other.m_height;
  m_bOuterBorder = other.m_bOuterBorder;
  return *this;
}

GE_Table::~GE_Table() = default;

bool GE_Table::IsResettable() const { return false; }

GE_Base* GE_Table::Clone() const {
  auto* clone = new GE_Table(m_container);
  for (const GE_TableRow& row : m_rows) clone->AddRow(&row);
  return clone;
}

void GE_Table::AddRow(const GE_TableRow* row) {
  if (row) m_rows.push_back(*row);
}

GE_TableRow* GE_Table::GetRow(int index) {
  if (index < 0 || index >= GetNRows()) return nullptr;
  return &m_rows[static_cast<size_t>(index)];
}

int GE_Table::GetNColumns() const { return m_rows.empty() ? 0 : static_cast<int>(m_rows.front().m_cells.size()); }

void GE_Table::SetTableRelativeDimensions(float left, float width, float top, float height) {
  m_left = left;
  m_width = width;
  m_top = top;
  m_height = height;
}

bool GE_Table::Draw(FWK::IGraphics* graphics) {
  const int C = GetNColumns();
  const int R = GetNRows();
  // Without rows or columns there is no grid to divide: only the drawing step.
  if (graphics && C > 0) {
    float W = 0.0f, H = 0.0f;
    ge::ViewSize(m_container, W, H);
    FWK::GPen pen = GetPen(true);
    for (int i = m_bOuterBorder ? 0 : 1; i <= C; ++i) {
      const float x = W * (m_width * static_cast<float>(i) / static_cast<float>(C) + m_left);
      graphics->DrawLineShadow(ge::Round(x), ge::Round(H * m_top), ge::Round(x), ge::Round(H * (m_top + m_height)), &pen);
    }
    for (int i = m_bOuterBorder ? 0 : 1; i <= R; ++i) {
      const float y = H * (m_height * static_cast<float>(i) / static_cast<float>(R) + m_top);
      graphics->DrawLineShadow(ge::Round(W * m_left), ge::Round(y), ge::Round(W * (m_left + m_width)), ge::Round(y), &pen);
    }
    FWK::GFont tableFont = GetTextFont(true);
    const unsigned int S = tableFont.GetSize();
    for (int r = 0; r < R; ++r) {
      const std::vector<GE_TableEntry>& cells = m_rows[static_cast<size_t>(r)].m_cells;
      const float y = H * ((static_cast<float>(r) + 0.5f) * m_height / static_cast<float>(R) + m_top);
      for (int j = 0; j < C && j < static_cast<int>(cells.size()); ++j) {
        const GE_TableEntry& cell = cells[static_cast<size_t>(j)];
        FWK::GFont* font = &tableFont;
        if (cell.GetFont()) {
          font = cell.GetFont().get();
          if (cell.UsesTableFontSize()) font->SetSize(S);
        }
        const float x = cell.m_alignment == 0
                            ? W * (static_cast<float>(j) * m_width / static_cast<float>(C) + m_left)
                            : W * ((static_cast<float>(j) + 0.5f) * m_width / static_cast<float>(C) + m_left);
        graphics->DrawTextShadow(cell.m_text.c_str(), ge::Round(x), ge::Round(y), static_cast<unsigned int>(cell.m_alignment),
                                 font);
      }
    }
  }
  return GE_Base::Draw(graphics);
}
