// The graphic elements of the graph and table views of the vessel analysis: the graph of
// the current vessel's measurements along its whole centre line (maximum-diameter bars
// with the short-axis bars over them and the area as a white curve), the two rulers that
// give its scales, and the table of the key point's and the stenosis ends' values with
// the percentages of stenosis. All read the shared parameters of the analysis when they
// draw.
#pragma once

#include <lumentrack/VA_BaseParams.h>

#include <shapekit/GE_Ruler.h>
#include <shapekit/GE_Table.h>

#include <memory>
#include <string>

// Colours of the measurements (COLORREF, 0x00BBGGRR): the short axis blue (6, 130, 190),
// the maximum diameter light blue (6, 222, 244), the area white.
constexpr unsigned kVAShortAxisColour = 0xBE8206u;
constexpr unsigned kVAMaxDiameterColour = 0xF4DE06u;
constexpr unsigned kVAAreaColour = 0xFFFFFFu;

// The graph of the current vessel: the top row is the start of the centre line, the
// bottom row its end; the full width stands for the largest maximum diameter (bars) and
// for the largest area (curve). Drawing sets the manager's pixel size so that the rulers
// and the scale bar read millimetres of diameter across and millimetres of vessel down.
class VA_GE_Graph : public GE_Base {
 public:
  VA_GE_Graph(GE_Container* container, GE_Mode mode);
  VA_GE_Graph(const VA_GE_Graph& other);
  VA_GE_Graph& operator=(const VA_GE_Graph& other);
  ~VA_GE_Graph() override;

  // Nothing (false) without parameters, with fewer than two samples or when every
  // maximum diameter or every area is 0.
  bool Draw(FWK::IGraphics* graphics) override;
  // A graph in the same container carrying a deep copy of the parameters.
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  // The own stamp, the parameters' and the segmentation stamps of the vessels.
  unsigned GetID() override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }
  std::shared_ptr<VA_BaseParams> GetVACommonParams() const { return m_params; }

 private:
  std::shared_ptr<VA_BaseParams> m_params;
  // The largest font size whose texts fit their cells; 0 before the first drawing.
  unsigned m_fittingSize = 0;
};

enum VA_Ruler_Type { VA_RULER_NONE = 0, VA_RULER_DIAMETER = 1, VA_RULER_AREA = 2 };

// A ruler over the graph's full width: the diameter scale at the bottom (mm) or the area
// scale at the top (mm²).
class VA_GE_Ruler : public GE_Ruler {
 public:
  explicit VA_GE_Ruler(GE_Container* container);
  VA_GE_Ruler(const VA_GE_Ruler& other);
  VA_GE_Ruler& operator=(const VA_GE_Ruler& other);
  ~VA_GE_Ruler() override;

  // The ruler's span is the graph's: the largest maximum diameter or area of the current
  // vessel. Nothing (false) without parameters or with fewer than two samples.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  unsigned GetID() override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }
  // 1: bottom, "mm"; 2: top, "mm²"; other values only stored.
  void SetVARulerType(VA_Ruler_Type type);

 private:
  std::shared_ptr<VA_BaseParams> m_params;
  VA_Ruler_Type m_rulerType = VA_RULER_NONE;
};

// The 5 x 5 table: column titles, then the stenosis beginning, the key point, the
// stenosis end and the percentages of stenosis; the stenosis rows are filled only in
// stenosis mode.
class VA_GE_Table : public GE_Table {
 public:
  explicit VA_GE_Table(GE_Container* container);
  VA_GE_Table(const VA_GE_Table& other);
  VA_GE_Table& operator=(const VA_GE_Table& other);
  ~VA_GE_Table() override;

  // Rewrites the cells of rows 1 to 4 from the sections, then draws the table.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // The own stamp and those of the three sections shown.
  unsigned GetID() override;
  // The table's font, made smaller when the cells' texts would not fit their cells with
  // a margin (measured at the last drawing).
  FWK::GFont GetTextFont(bool zoom) override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }
  // The text of a cell (empty outside the table), for the views that show it.
  std::string GetCellText(int row, int column);
  // Writes the cell texts of rows 1 to 4 from the parameters (what Draw does first).
  void UpdateCells();

 private:
  void FillRow(int row, VA_Point_Type type);
  void SetCell(int row, int column, const std::string& text);

  std::shared_ptr<VA_BaseParams> m_params;
  // The largest font size whose texts fit their cells; 0 before the first drawing.
  unsigned m_fittingSize = 0;
};
