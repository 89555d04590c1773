// The drawing interface as callers use it: a factory given a target makes a surface,
// a graphic element draws through the interface, the caller deletes the surface.
#include <foundation/IGraphics.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A surface that writes down each call it receives.
class RecordingGraphics : public FWK::IGraphics {
 public:
  // Log and counter are borrowed and must outlive the surface. The constructor and destructor keep
  // the counter equal to the number of live surfaces, which lets a test see that deleting through
  // IGraphics reaches this destructor.
  RecordingGraphics(std::vector<std::string>* log, int* alive) : m_log(log), m_alive(alive) { ++*m_alive; }
  ~RecordingGraphics() override { --*m_alive; }

  void DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) override {
    Log("DrawLine", {x1, y1, x2, y2}, pen);
  }
  void DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) override {
    Log("DrawLineShadow", {x1, y1, x2, y2}, pen);
  }
  // Point lists are logged as x y pairs in order, so {0,0},{1,1} becomes "0 0 1 1".
  void DrawPolyline(const FWK::PointList& p, FWK::GPen* pen) override { Log("DrawPolyline", Flat(p), pen); }
  void DrawPolylineShadow(const FWK::PointList& p, FWK::GPen* pen) override { Log("DrawPolylineShadow", Flat(p), pen); }
  void DrawSegments(const FWK::PointList& p, FWK::GPen* pen) override { Log("DrawSegments", Flat(p), pen); }
  void DrawSegmentsShadow(const FWK::PointList& p, FWK::GPen* pen) override { Log("DrawSegmentsShadow", Flat(p), pen); }
  void DrawCross(int x, int y, int s, bool upright, FWK::GPen* pen) override {
    Log("DrawCross", {x, y, s, upright ? 1 : 0}, pen);
  }
  void DrawCrossShadow(int x, int y, int s, bool upright, FWK::GPen* pen) override {
    Log("DrawCrossShadow", {x, y, s, upright ? 1 : 0}, pen);
  }
  void DrawArrow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE t, float size, FWK::GPen* pen) override {
    // The size is logged in tenths and cut to an int, so 6.5 becomes 65. The arrow type goes in as
    // its enum number.
    Log("DrawArrow", {x1, y1, x2, y2, t, static_cast<int>(size * 10)}, pen);
  }
  void DrawArrowShadow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE t, float size, FWK::GPen* pen) override {
    Log("DrawArrowShadow", {x1, y1, x2, y2, t, static_cast<int>(size * 10)}, pen);
  }
  // A made-up but repeatable measure: characters times size, halved. "50 mm" at size 12 gives 5 *
  // 12 / 2 = 30 wide and 12 high. Text, font and both outputs must be non-null, and nothing is
  // logged.
  void GetTextExtent(int* width, int* height, const char* text, FWK::GFont* font) override {
    *width = static_cast<int>(std::string(text).size()) * static_cast<int>(font->GetSize()) / 2;
    *height = static_cast<int>(font->GetSize());
  }
  // Builds its line directly because Log takes only integers. The text is not quoted, so its
  // spaces blend with the separators.
  void DrawText(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) override {
    m_log->push_back(std::string("DrawText ") + text + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(flags) + " " + font->GetFaceName());
  }
  void DrawTextShadow(const char* text, [[maybe_unused]] int x, [[maybe_unused]] int y, unsigned int flags, [[maybe_unused]] FWK::GFont* font) override {
    m_log->push_back(std::string("DrawTextShadow ") + text + " " + std::to_string(flags));
  }
  void DrawCircle(int cx, int cy, int r, FWK::GPen* pen, FWK::GBrush* brush) override {
    // A missing brush is logged as -1 and a present one as its decimal colour, so 0x000080 shows
    // as 128. Rectangles and polygons log only 1 or 0 for the brush.
    Log("DrawCircle", {cx, cy, r, brush ? static_cast<int>(brush->GetColor()) : -1}, pen);
  }
  void DrawCircleShadow(int cx, int cy, int r, FWK::GPen* pen, [[maybe_unused]] FWK::GBrush* brush) override {
    Log("DrawCircleShadow", {cx, cy, r}, pen);
  }
  void DrawArc(int x1, int y1, int cx, int cy, int x2, int y2, int r, FWK::GPen* pen) override {
    Log("DrawArc", {x1, y1, cx, cy, x2, y2, r}, pen);
  }
  void DrawArcShadow(int x1, int y1, int cx, int cy, int x2, int y2, int r, FWK::GPen* pen) override {
    Log("DrawArcShadow", {x1, y1, cx, cy, x2, y2, r}, pen);
  }
  void DrawRectangle(int l, int t, int r, int b, FWK::GPen* pen, FWK::GBrush* brush) override {
    Log("DrawRectangle", {l, t, r, b, brush ? 1 : 0}, pen);
  }
  void DrawRectangleShadow(int l, int t, int r, int b, FWK::GPen* pen, FWK::GBrush*) override {
    Log("DrawRectangleShadow", {l, t, r, b}, pen);
  }
  void DrawPolygon(const FWK::PointList& p, FWK::GPen* pen, FWK::GBrush* brush) override {
    auto v = Flat(p);
    v.push_back(brush ? 1 : 0);
    Log("DrawPolygon", v, pen);
  }
  void DrawPolygonShadow(const FWK::PointList& p, FWK::GPen* pen, FWK::GBrush*) override {
    Log("DrawPolygonShadow", Flat(p), pen);
  }
  void DrawIcon(int x, int y, FWK::GIcon* icon) override {
    Log("DrawIcon", {x, y, icon ? static_cast<int>(icon->GetTransparentColor()) : -1}, nullptr);
  }
  void BeginAlphaBlend(int opacity) override { Log("BeginAlphaBlend", {opacity}, nullptr); }
  void EndAlphaBlend() override { Log("EndAlphaBlend", {}, nullptr); }
  void SetShadowColor(unsigned int color) override { Log("SetShadowColor", {static_cast<int>(color)}, nullptr); }
  void SetShadowGrayscale(int grey) override { Log("SetShadowGrayscale", {grey}, nullptr); }

 private:
  static std::vector<int> Flat(const FWK::PointList& points) {
    std::vector<int> v;
    for (const FWK::Point& p : points) {
      v.push_back(p.x);
      v.push_back(p.y);
    }
    return v;
  }
  // Each line is the operation name, the decimal arguments, then the pen if there is one. A null
  // pen adds no suffix, which is how calls without one can be told apart.
  void Log(const char* op, const std::vector<int>& args, FWK::GPen* pen) {
    std::ostringstream s;
    s << op;
    for (int a : args) s << ' ' << a;
    // The size is written before std::hex takes effect and so stays decimal: size 2 with colour
    // 0x00FFFF gives "pen2:ffff". The stream is local, so the hex mode does not carry over to the
    // next line.
    if (pen != nullptr) s << " pen" << pen->GetSize() << ':' << std::hex << pen->GetColor();
    m_log->push_back(s.str());
  }
  std::vector<std::string>* m_log;
  int* m_alive;
};

// The target description the factory is given (the pipeline's properties object).
class Target : public FWK::GObject {
 public:
  const char* GClassName() const override { return "Target"; }
  // The log belongs to the target, so it can still be read after the surface that wrote it is
  // gone.
  std::vector<std::string> log;
};

// Keeps a plain pointer to the latest target, without owning it, and reads it when a surface is
// made. Changing the target affects later surfaces only.
class RecordingFactory : public FWK::IGraphicsAbstractFactory {
 public:
  explicit RecordingFactory(int* alive) : m_alive(alive) {}
  FWK::IGraphics* CreateGraphics() override {
    // dynamic_cast yields null both for an unset target and for an object of another class, so
    // either case returns null. Otherwise the caller owns the new surface.
    auto* target = dynamic_cast<Target*>(m_properties);
    return target ? new RecordingGraphics(&target->log, m_alive) : nullptr;
  }
  void SetProperties(FWK::GObject* properties) override { m_properties = properties; }

 private:
  FWK::GObject* m_properties = nullptr;
  int* m_alive;
};

// A small graphic element drawing itself only through the interface.
void DrawMeasurement(FWK::IGraphics& g) {
  // Pen, font and brush are locals, so a surface may use their pointers only during the call. The
  // recording surface turns them into text at once.
  FWK::GPen pen(FWK::GPen::SOLID, 2, 0x00FFFF);
  FWK::GFont font;
  FWK::GBrush fill(0x000080, FWK::GBrush::NORMAL);
  g.SetShadowColor(0);
  g.DrawLineShadow(0, 0, 30, 40, &pen);
  int w = 0, h = 0;
  // The extent must be fetched before the text is drawn because the position depends on it: x = 15
  // + 30 = 45 and y = 20 - 12 = 8.
  g.GetTextExtent(&w, &h, "50 mm", &font);
  g.DrawText("50 mm", 15 + w, 20 - h, FWK::TEXT_HCENTER | FWK::TEXT_BOTTOM, &font);
  g.DrawSegments(FWK::PointList{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, &pen);
  g.DrawCross(10, 10, 3, true, &pen);
  g.DrawArrow(0, 0, 10, 0, FWK::SIMPLE_FILLED, 6.5f, &pen);
  g.BeginAlphaBlend(128);
  g.DrawCircle(5, 5, 4, &pen, &fill);
  // Passes no brush here and no pen in the next call, so both null paths are exercised: the
  // polygon line has 0 for its brush and the rectangle line has no pen suffix.
  g.DrawPolygon(FWK::PointList{{0, 0}, {4, 0}, {0, 4}}, &pen, nullptr);
  g.DrawRectangle(0, 0, 9, 9, nullptr, &fill);
  g.EndAlphaBlend();
  g.DrawArc(10, 0, 0, 0, 0, 10, 10, &pen);
  FWK::GIcon icon;
  icon.SetTransparentColor(0xFF00FF);
  g.DrawIcon(1, 2, &icon);
}

TEST(GraphicsInterfaceTest, FactoryMakesASurfaceForTheGivenTarget) {
  int alive = 0;
  RecordingFactory factory(&alive);
  FWK::IGraphicsAbstractFactory& abstractFactory = factory;
  EXPECT_EQ(abstractFactory.CreateGraphics(), nullptr);  // no target yet

  // Declared before the surfaces, so the targets are destroyed after the objects that hold
  // pointers into them.
  Target first, second;
  abstractFactory.SetProperties(&first);
  std::unique_ptr<FWK::IGraphics> a(abstractFactory.CreateGraphics());
  abstractFactory.SetProperties(&second);
  std::unique_ptr<FWK::IGraphics> b(abstractFactory.CreateGraphics());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(alive, 2);
  // The factory already points at the second target, yet this call must land in the first log: a
  // surface stays tied to the target it was made for.
  a->EndAlphaBlend();
  b->BeginAlphaBlend(255);
  EXPECT_EQ(first.log, std::vector<std::string>{"EndAlphaBlend"});
  EXPECT_EQ(second.log, std::vector<std::string>{"BeginAlphaBlend 255"});

  a.reset();  // deleted through the interface
  b.reset();
  EXPECT_EQ(alive, 0);
}

TEST(GraphicsInterfaceTest, ElementDrawsThroughTheInterfaceInOrder) {
  int alive = 0;
  RecordingFactory factory(&alive);
  Target target;
  // The target must be set before CreateGraphics; without it the factory returns null and the
  // dereference below fails.
  factory.SetProperties(&target);
  std::unique_ptr<FWK::IGraphics> surface(factory.CreateGraphics());
  DrawMeasurement(*surface);
  // There are 13 lines for 14 calls, since GetTextExtent only measures. The vector comparison
  // checks the order as well as the content.
  const std::vector<std::string> expected = {
      "SetShadowColor 0",
      "DrawLineShadow 0 0 30 40 pen2:ffff",
      "DrawText 50 mm 45 8 9 Tahoma",
      "DrawSegments 0 0 1 1 2 2 3 3 pen2:ffff",
      "DrawCross 10 10 3 1 pen2:ffff",
      "DrawArrow 0 0 10 0 1 65 pen2:ffff",
      "BeginAlphaBlend 128",
      "DrawCircle 5 5 4 128 pen2:ffff",
      "DrawPolygon 0 0 4 0 0 4 0 pen2:ffff",
      "DrawRectangle 0 0 9 9 1",
      "EndAlphaBlend",
      "DrawArc 10 0 0 0 0 10 10 pen2:ffff",
      "DrawIcon 1 2 16711935",
  };
  EXPECT_EQ(target.log, expected);
}

TEST(GraphicsInterfaceTest, ArrowAndAnchorNumbers) {
  EXPECT_EQ(FWK::SIMPLE, 0);
  EXPECT_EQ(FWK::SIMPLE_FILLED, 1);
  EXPECT_EQ(FWK::FULL, 2);
  EXPECT_EQ(FWK::REGULAR, 3);
  // The four flags together fill the low four bits. TEXT_HCENTER | TEXT_BOTTOM alone is 9, the
  // number in the expected DrawText line.
  EXPECT_EQ(FWK::TEXT_HCENTER | FWK::TEXT_RIGHT | FWK::TEXT_VCENTER | FWK::TEXT_BOTTOM, 15u);
}

}  // namespace
