// The graphs of the cardiac analyses as objects that hold a copy of their data and draw it
// with GDI on any device context: the vessel profile of a quantitative coronary analysis
// with its four stenosis marks, and the contraction of the ventricle's radial sections as
// a bar chart. The graph window sets them up from the image's analysis; the film composer
// clones them into its cells and prints them.
#pragma once

#include <mfc/CString.h>
#include <rastercore/TI_List.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>
#include <win32/types.h>

#include <functional>

class CDC;

class CGraph {
 public:
  CGraph();
  CGraph(const CGraph&) = delete;
  CGraph& operator=(const CGraph&) = delete;
  virtual ~CGraph();

  virtual void Reset();
  virtual void Draw() = 0;
  // A new graph owned by the caller (see CopyBase for what it carries).
  virtual CGraph* Clone() const = 0;
  // Mouse input in device pixels of `dc`; each answers whether the graph changed.
  virtual bool OnLButtonDown(int x, int y);
  virtual bool OnLButtonUp(int x, int y);
  virtual bool OnMouseMove(int x, int y);

  // Copies the list and sets the interleaving and the kind of values read.
  void SetData(const TI_List& list, int step, bool isFloat);
  // The transform from graph coordinates into the rectangle; false (nothing usable) with
  // no data, and with values spanning no range (then graphToDevice is the zero matrix).
  bool SetRect(const RECT& rect);
  // x axis from (xRange.x, 0) to (xRange.y, 0), y axis from (0, yRange.x) to (0, yRange.y).
  void SetAxes(const TI_2Vec& xRange, const TI_2Vec& yRange);
  // The complement of c when inversion is on and c is the inverted colour.
  COLORREF MapColour(COLORREF c) const;

  // Drawing helpers, each on the given context through the given matrix.
  static void DrawLine(CDC* dc, const TI_2Vec& p1, const TI_2Vec& p2, const TI_Mat& matrix, COLORREF colour, int style,
                       int width, bool arrows);
  static void DrawDoubleArrow(CDC* dc, int x, int y);
  static void DrawCurve(CDC* dc, const TI_List* list, int step, int series, const TI_Mat& matrix, int width,
                        COLORREF colour);
  static void DrawBars(CDC* dc, const TI_List* list, const TI_Mat& matrix, int width, COLORREF outlineColour,
                       bool fill, COLORREF fillColour);
  static void DrawBar(CDC* dc, const TI_List* list, const TI_Mat& matrix, int index, COLORREF colour);
  void DrawGridAndAxes(CDC* dc, const TI_Mat& matrix, COLORREF axisColour, int width) const;

  TI_Mat graphToDevice;
  TI_Mat deviceToGraph;
  int gridDivisionsX = 0;
  int gridDivisionsY = 0;
  TI_2Vec xAxisStart, xAxisEnd, yAxisStart, yAxisEnd;
  CString title;
  CDC* dc = nullptr;
  int gridOn = 0;
  TI_List data;
  int step = 1;
  bool dataIsFloat = false;
  COLORREF axisColour = 0;
  COLORREF curveColour1 = 0;
  COLORREF curveColour2 = 255;
  int invertOn = 0;
  COLORREF invertColour = 0;
  int penWidth = 1;
  bool invertCurve = false;

 protected:
  // The colours, axes, grid, data, step, value kind and title of the other graph; the
  // matrices, context and inversion settings go back to their defaults.
  void CopyBase(const CGraph& other);
};

class CQCAGraph : public CGraph {
 public:
  CQCAGraph();
  ~CQCAGraph() override;

  void Reset() override;
  void Draw() override;
  CGraph* Clone() const override;
  bool OnLButtonDown(int x, int y) override;
  bool OnLButtonUp(int x, int y) override;
  bool OnMouseMove(int x, int y) override;

  // The centre-line indices of the first limit, second limit, reference and stenosis.
  void SetMarkerPositions(int limit1, int limit2, int reference, int stenosis);
  // The marker whose hit rectangle holds the device point; -1 for none.
  int HitMarker(int x, int y) const;

  // Whether the viewer is in one of its vessel-contour modes (the marks are then not
  // drawn); process-wide, set by the application. None: never.
  static void SetContourModeQuery(std::function<bool()> query);

  TI_2Vec markers[4][2];  // bottom (x, 0) and top (x, top of the y axis) of each mark
  int selectedMarker = -1;
  int dragState = -1;  // -1 idle, 0 dragging
};

class CVGGraph : public CGraph {
 public:
  CVGGraph();
  ~CVGGraph() override;

  void Draw() override;
  CGraph* Clone() const override;
  virtual void CopyFrom(const CVGGraph& other);
  bool OnLButtonDown(int x, int y) override;
  bool OnLButtonUp(int x, int y) override;
  bool OnMouseMove(int x, int y) override;

  // The bar whose box strictly holds the device point; -1 for none.
  int HitBar(int x, int y) const;

  TI_List zoneMarks;
  int selectedBar = -1;
};
