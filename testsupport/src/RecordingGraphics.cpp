/*
 * Records drawing calls instead of painting them. The drawing methods go through Record, which
 * appends a GraphicsCall to m_calls in call order, and a test then examines the list with Find,
 * Count or Dump. Measuring text is the exception: it asks the GDI for real sizes, through one
 * memory context shared by the whole process and guarded by a lock.
 */
#include <testsupport/RecordingGraphics.h>

#include <gdi/gdi.h>

#include <algorithm>
#include <mutex>
#include <sstream>

namespace kxtest {

namespace {

// One memory context for all measurements of the process, used under a lock.
std::mutex& MeasureLock() {
  // Made on first use, so it does not depend on the order in which static objects are set up.
  static std::mutex lock;
  return lock;
}

// Call it with MeasureLock held: selecting a font changes the context for every user. It is kept
// until the process ends.
HDC MeasureDC() {
  static HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

}  // namespace

// Gives DrawLine(1,2,3,4), DrawPolyline([0:0 5:5]) or DrawText(10,20,0,"abc"). Pen, brush, font,
// upright flag, arrow type and head size do not appear, so a test that cares about them must look
// at the call's fields.
std::string GraphicsCall::Describe() const {
  std::ostringstream out;
  out << op << '(';
  for (size_t i = 0; i < args.size(); ++i) out << (i ? "," : "") << args[i];
  if (!points.empty()) {
    out << (args.empty() ? "" : ",") << '[';
    bool first = true;
    for (const FWK::Point& p : points) {
      out << (first ? "" : " ") << p.x << ':' << p.y;
      first = false;
    }
    out << ']';
  }
  // Text operations show their text even when it is empty, as "", so that an empty string drawn
  // stays visible.
  if (!text.empty() || op.find("Text") != std::string::npos) out << ",\"" << text << '"';
  out << ')';
  return out.str();
}

RecordingGraphics::RecordingGraphics() = default;
RecordingGraphics::~RecordingGraphics() = default;

// Compares the whole name: "DrawLine" does not find "DrawLineShadow". The result holds copies, in
// call order.
std::vector<GraphicsCall> RecordingGraphics::Find(const std::string& op) const {
  std::vector<GraphicsCall> found;
  for (const GraphicsCall& call : m_calls)
    if (call.op == op) found.push_back(call);
  return found;
}

size_t RecordingGraphics::Count(const std::string& op) const {
  return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&op](const GraphicsCall& c) { return c.op == op; }));
}

// One line for each call. Measurements are skipped, so the dump is the same whether or not
// m_recordExtents is set.
std::string RecordingGraphics::Dump() const {
  std::string dump;
  for (const GraphicsCall& call : m_calls) {
    if (call.op == "GetTextExtent") continue;
    dump += call.Describe();
    dump += '\n';
  }
  return dump;
}

// A null pen, brush or font leaves that field of the call at its default. The result refers to the
// entry just stored, so callers can fill in points, text or flags; use it before the next Record,
// which may move the entries.
GraphicsCall& RecordingGraphics::Record(const char* op, std::initializer_list<int> args, const FWK::GPen* pen,
                                        const FWK::GBrush* brush, const FWK::GFont* font) {
  GraphicsCall call;
  call.op = op;
  call.args.assign(args.begin(), args.end());
  if (pen) call.pen = *pen;
  if (brush) call.brush = *brush;
  if (font) call.font = *font;
  m_calls.push_back(std::move(call));
  return m_calls.back();
}

// The width is that of the widest line and the height is the sum of all lines. Null text is
// measured as an empty string, and either result pointer may be null.
void RecordingGraphics::MeasureText(int* width, int* height, const char* text, const FWK::GFont& font) {
  int w = 0;
  int h = 0;
  // Held to the end of the method, because the font stays selected in the shared context until
  // then.
  std::lock_guard<std::mutex> guard(MeasureLock());
  HDC dc = MeasureDC();
  const unsigned int style = font.GetStyle();
  // A negative height asks for the character height, which is what a font size means here.
  HFONT handle = CreateFont(-static_cast<int>(font.GetSize()), 0, font.GetAngle(), font.GetAngle(),
                            (style & FWK::GFont::BOLD) ? 700 : 400, (style & FWK::GFont::ITALIC) ? 1 : 0,
                            (style & FWK::GFont::UNDERLINE) ? 1 : 0, (style & FWK::GFont::STRIKEOUT) ? 1 : 0, 0, 0, 0, 0,
                            0, font.GetFaceName());
  HGDIOBJ previous = SelectObject(dc, handle);
  std::string all = text ? text : "";
  size_t start = 0;
  // For "ab\r\nc" the first pass measures "ab" without its carriage return and the second "c". A
  // trailing newline adds one more, empty line: "a\n" takes two passes.
  while (true) {
    size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(line.size()), &size);
    w = std::max(w, static_cast<int>(size.cx));
    h += static_cast<int>(size.cy);
    if (end == std::string::npos) break;
    // At most the length of the text, a start that substr still accepts, giving an empty line.
    start = end + 1;
  }
  // The font has to leave the context before it is deleted, as the GDI does not delete a selected
  // font properly.
  SelectObject(dc, previous);
  DeleteObject(handle);
  if (width) *width = w;
  if (height) *height = h;
}

void RecordingGraphics::DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) { Record("DrawLine", {x1, y1, x2, y2}, pen); }
void RecordingGraphics::DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) {
  Record("DrawLineShadow", {x1, y1, x2, y2}, pen);
}
void RecordingGraphics::DrawPolyline(const FWK::PointList& points, FWK::GPen* pen) {
  // The points go into the stored call itself; with no arguments, the description shows only the
  // bracketed list.
  Record("DrawPolyline", {}, pen).points.assign(points.begin(), points.end());
}
void RecordingGraphics::DrawPolylineShadow(const FWK::PointList& points, FWK::GPen* pen) {
  Record("DrawPolylineShadow", {}, pen).points.assign(points.begin(), points.end());
}
void RecordingGraphics::DrawSegments(const FWK::PointList& points, FWK::GPen* pen) {
  Record("DrawSegments", {}, pen).points.assign(points.begin(), points.end());
}
void RecordingGraphics::DrawSegmentsShadow(const FWK::PointList& points, FWK::GPen* pen) {
  Record("DrawSegmentsShadow", {}, pen).points.assign(points.begin(), points.end());
}
void RecordingGraphics::DrawCross(int x, int y, int halfSize, bool upright, FWK::GPen* pen) {
  // The flag is kept apart from the arguments, so Dump prints the same line for both kinds of
  // cross.
  Record("DrawCross", {x, y, halfSize}, pen).upright = upright;
}
void RecordingGraphics::DrawCrossShadow(int x, int y, int halfSize, bool upright, FWK::GPen* pen) {
  Record("DrawCrossShadow", {x, y, halfSize}, pen).upright = upright;
}
void RecordingGraphics::DrawArrow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize, FWK::GPen* pen) {
  GraphicsCall& call = Record("DrawArrow", {x1, y1, x2, y2}, pen);
  call.arrowType = type;
  call.headSize = headSize;
}
void RecordingGraphics::DrawArrowShadow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize,
                                        FWK::GPen* pen) {
  GraphicsCall& call = Record("DrawArrowShadow", {x1, y1, x2, y2}, pen);
  call.arrowType = type;
  call.headSize = headSize;
}
void RecordingGraphics::GetTextExtent(int* width, int* height, const char* text, FWK::GFont* font) {
  // Without a font the measurement uses a default-constructed one, while the recorded call below
  // still gets the null pointer.
  MeasureText(width, height, text, font ? *font : FWK::GFont());
  if (m_recordExtents) {
    // The arguments here are the measured results, not inputs; a size the caller did not ask for
    // is recorded as 0.
    Record("GetTextExtent", {width ? *width : 0, height ? *height : 0}, nullptr, nullptr, font).text = text ? text : "";
  }
}
void RecordingGraphics::DrawText(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) {
  // Null text is stored as an empty string, so the record does not tell the two apart.
  Record("DrawText", {x, y, static_cast<int>(flags)}, nullptr, nullptr, font).text = text ? text : "";
}
void RecordingGraphics::DrawTextShadow(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) {
  Record("DrawTextShadow", {x, y, static_cast<int>(flags)}, nullptr, nullptr, font).text = text ? text : "";
}
void RecordingGraphics::DrawCircle(int cx, int cy, int radius, FWK::GPen* pen, FWK::GBrush* brush) {
  Record("DrawCircle", {cx, cy, radius}, pen, brush);
}
void RecordingGraphics::DrawCircleShadow(int cx, int cy, int radius, FWK::GPen* pen, FWK::GBrush* brush) {
  Record("DrawCircleShadow", {cx, cy, radius}, pen, brush);
}
void RecordingGraphics::DrawArc(int x1, int y1, int cx, int cy, int x2, int y2, int radius, FWK::GPen* pen) {
  Record("DrawArc", {x1, y1, cx, cy, x2, y2, radius}, pen);
}
void RecordingGraphics::DrawArcShadow(int x1, int y1, int cx, int cy, int x2, int y2, int radius, FWK::GPen* pen) {
  Record("DrawArcShadow", {x1, y1, cx, cy, x2, y2, radius}, pen);
}
void RecordingGraphics::DrawRectangle(int left, int top, int right, int bottom, FWK::GPen* pen, FWK::GBrush* brush) {
  // The corners are stored as passed, without sorting them, so a swapped left and right stays
  // visible to the test.
  Record("DrawRectangle", {left, top, right, bottom}, pen, brush);
}
void RecordingGraphics::DrawRectangleShadow(int left, int top, int right, int bottom, FWK::GPen* pen, FWK::GBrush* brush) {
  Record("DrawRectangleShadow", {left, top, right, bottom}, pen, brush);
}
void RecordingGraphics::DrawPolygon(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) {
  Record("DrawPolygon", {}, pen, brush).points.assign(points.begin(), points.end());
}
void RecordingGraphics::DrawPolygonShadow(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) {
  Record("DrawPolygonShadow", {}, pen, brush).points.assign(points.begin(), points.end());
}
void RecordingGraphics::DrawIcon(int x, int y, FWK::GIcon* icon) {
  // Records the icon's size rather than its address, which would differ between runs; a null icon
  // gives 0,0.
  Record("DrawIcon", {x, y, icon ? static_cast<int>(icon->GetWidth()) : 0, icon ? static_cast<int>(icon->GetHeight()) : 0});
}
void RecordingGraphics::BeginAlphaBlend(int opacity) { Record("BeginAlphaBlend", {opacity}); }
void RecordingGraphics::EndAlphaBlend() { Record("EndAlphaBlend", {}); }
// Arguments are signed, so a colour with the top bit set prints as negative: 0xFF000000 becomes
// -16777216.
void RecordingGraphics::SetShadowColor(unsigned int color) { Record("SetShadowColor", {static_cast<int>(color)}); }
void RecordingGraphics::SetShadowGrayscale(int grayscale) { Record("SetShadowGrayscale", {grayscale}); }

}  // namespace kxtest
