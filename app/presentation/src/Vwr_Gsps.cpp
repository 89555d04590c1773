// The presentation state's content as graphic elements: overlay bitmap, shutters, texts
// and graphics, handed one by one to the presentation's IPresentationApplyer.
#include <presentation/Vwr_Gsps.h>

#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Overlay.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Arrow.h>
#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Polygon.h>
#include <shapekit/GE_TextBox.h>
#include <win32/diagnostics.h>

#include <dcmtk/dcmpstat/dvpsgr.h>
#include <dcmtk/dcmpstat/dvpstx.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Serves as the default colour and also as the sign that a layer brings no colour of its own.
constexpr unsigned int kWhite = 0xFFFFFF;
// How far short of the next pixel a rectangular shutter's right side stops (image pixels).
constexpr float kRightEdgeInset = 0.001f;

// An arrow text that keeps its anchor until it gets a container: the arrow of the base
// exists only once a container is set, and the presentation sets it when it keeps it.
class Vwr_GE_GspsArrowText : public GE_ArrowText {
 public:
  Vwr_GE_GspsArrowText() : GE_ArrowText(nullptr) {}
  // Has to be called before the element gets its container. The anchor and its mode are kept here
  // because the arrow that should receive them may not exist yet.
  void Place(const TI_3Vec& corner0, const TI_3Vec& corner1, const TI_3Vec& anchor, GE_CoordsMode boxMode,
             GE_CoordsMode anchorMode) {
    m_anchor = anchor;
    m_anchorMode = anchorMode;
    SetCoordinates(corner0, corner1, anchor);
    SetBoundingBoxTextCoordsMode(boxMode);
    SetSimpleArrowCoordsMode(anchorMode);
  }
  void SetContainer(GE_Container* container) override {
    // Recorded before the base call, so that only an arrow created by that call is set up. An
    // arrow that was there before keeps its place when the container changes again.
    const bool hadArrow = GetArrow() != nullptr;
    GE_ArrowText::SetContainer(container);
    if (!hadArrow && GetArrow() != nullptr) {
      GetArrow()->SetCoordinates(TI_3Vec(0.0f, 0.0f, 0.0f), m_anchor);
      SetSimpleArrowCoordsMode(m_anchorMode);
      // The new arrow takes the text's colour at this moment, so the colour has to be set before
      // the element is handed over.
      GetArrow()->SetColor(GetColor());
    }
  }

 private:
  TI_3Vec m_anchor;
  GE_CoordsMode m_anchorMode = GE_COORDS_IMAGE;
};

// The state's rectangular shutter: a screen pixel is covered when its centre lies outside
// the opening (a centre on the left or upper side inside, on the right or lower side
// outside), at every zoom. Truncated screen corners put the opening one pixel off where the
// zoom leaves a corner between pixels, or a hair below a whole pixel.
class Vwr_GE_RectangularShutter : public GE_Rectangle {
 public:
  Vwr_GE_RectangularShutter() : GE_Rectangle(nullptr) {}
  // Makes an object of this same class, so that a copy keeps the pixel rule of DrawShutter below.
  GE_Base* Clone() const override {
    auto* clone = new Vwr_GE_RectangularShutter();
    static_cast<GE_Rectangle&>(*clone) = *this;
    clone->Copy(static_cast<const GE_Interactive*>(this));
    return clone;
  }
  // Covers the part of the image outside the opening with up to four rectangles. Other shutter
  // modes are left to the base class.
  void DrawShutter(FWK::IGraphics* graphics) override {
    if (m_shutterMode != GE_SHUTTER_OUTSIDE) {
      GE_Rectangle::DrawShutter(graphics);
      return;
    }
    TI_3Vec s[5];
    GetScreenCoords(s, 5);
    // Corners 0 and 2 lie opposite each other. Taking minimum and maximum keeps the sides in order
    // when the view is flipped and the corners change places.
    const double left = std::min(s[0].x, s[2].x), right = std::max(s[0].x, s[2].x);
    const double top = std::min(s[0].y, s[2].y), bottom = std::max(s[0].y, s[2].y);
    // Converting an infinite or undefined number to int has no defined result, so nothing is drawn
    // then.
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return;
    if (graphics == nullptr) return;
    // The image's pixels and the opening's, each from its first pixel to the one after
    // its last, by the same rule.
    TI_3Vec lo, hi;
    ImageScreenBounds(lo, hi);
    // First(10.5) is 10, because the centre of pixel 10 lies exactly there, and First(10.6) is 11.
    // Using the same rule for both ends makes a range start with its first pixel and stop before
    // the next one.
    const int lx = First(lo.x), ly = First(lo.y), hx = First(hi.x), hy = First(hi.y);
    // The second end is limited from the first one on, so the opening cannot get a negative width.
    // For an image from 0 to 100 and an opening from 120 to 150 both ends become 100, and the left
    // band covers the whole image.
    const int x0 = std::clamp(First(left), lx, hx), x1 = std::clamp(First(right), x0, hx);
    const int y0 = std::clamp(First(top), ly, hy), y1 = std::clamp(First(bottom), y0, hy);
    FWK::GBrush brush(m_bShutterBlack ? 0u : GetPen(true).GetColor(), FWK::GBrush::NORMAL);
    auto band = [&](int a, int b, int c, int d) {
      // A band without width or height is skipped, for instance where the opening touches the
      // image's edge.
      if (a < c && b < d) graphics->DrawRectangle(a, b, c, d, nullptr, &brush);
    };
    // The upper and lower bands take the full width and the side bands just the rows between them,
    // so the four do not overlap.
    band(lx, ly, hx, y0);
    band(lx, y0, x0, y1);
    band(x1, y0, hx, y1);
    band(lx, y1, hx, hy);
  }

 private:
  // The first screen pixel whose centre lies at or after v.
  static int First(double v) { return static_cast<int>(std::ceil(v - 0.5)); }
};

// Only display units are relative to the displayed area; any other unit is taken as image pixels.
GE_CoordsMode ModeOf(DVPSannotationUnit unit) { return unit == DVPSA_display ? GE_COORDS_DISPLAYAREA : GE_COORDS_IMAGE; }

int JustificationOf(DVPSTextJustification justification) {
  switch (justification) {
    case DVPSX_right: return 2;
    case DVPSX_center: return 6;
    // Left, and any value without a case of its own, gives 0.
    default: return 0;
  }
}

// The font carries a grey level besides the colour, derived from that colour, for outputs that
// have one grey channel.
FWK::GFont TextFont(unsigned int colour) {
  FWK::GFont font("Verdana", 10, colour, 0);
  GE_Color grey(colour);
  grey.CalcGrayscale();
  font.SetGrayscale(grey.GetGrayscale());
  return font;
}

}  // namespace

// The target is not owned here, so the pointer is dropped and nothing is deleted.
CGspsPresentationApplyer::~CGspsPresentationApplyer() { m_pTarget = nullptr; }

// Takes over the element in every case: it either goes to the target's operation or is deleted
// here. The caller must not use or delete it afterwards. Passing the operation as a member pointer
// keeps this ownership rule in one place.
bool CGspsPresentationApplyer::Hand(GE_Base* element, bool (IPresentationApplyer::*operation)(GE_Base*)) {
  if (element == nullptr) return false;
  if (m_pTarget == nullptr) {
    delete element;  // handed to nobody
    return false;
  }
  return (m_pTarget->*operation)(element);
}

// Each of these adders forwards to the target's operation of the same name through Hand, so they
// all take over their element.
bool CGspsPresentationApplyer::AddArrowText(GE_Base* e) { return Hand(e, &IPresentationApplyer::AddArrowText); }
bool CGspsPresentationApplyer::AddOverlayBitmap(GE_Base* e) { return Hand(e, &IPresentationApplyer::AddOverlayBitmap); }
bool CGspsPresentationApplyer::AddBoundingBoxText(GE_Base* e) {
  return Hand(e, &IPresentationApplyer::AddBoundingBoxText);
}
bool CGspsPresentationApplyer::AddCircle(GE_Base* e) { return Hand(e, &IPresentationApplyer::AddCircle); }
bool CGspsPresentationApplyer::AddEllipse(GE_Base* e) { return Hand(e, &IPresentationApplyer::AddEllipse); }
bool CGspsPresentationApplyer::AddPolygon(GE_Base* e) { return Hand(e, &IPresentationApplyer::AddPolygon); }
bool CGspsPresentationApplyer::AddSpline(GE_Base* e) { return Hand(e, &IPresentationApplyer::AddSpline); }
bool CGspsPresentationApplyer::AddBitmapShutter(GE_Base* e) { return Hand(e, &IPresentationApplyer::AddBitmapShutter); }
bool CGspsPresentationApplyer::AddCircularShutter(GE_Base* e) {
  return Hand(e, &IPresentationApplyer::AddCircularShutter);
}
bool CGspsPresentationApplyer::AddPolygonalShutter(GE_Base* e) {
  return Hand(e, &IPresentationApplyer::AddPolygonalShutter);
}
bool CGspsPresentationApplyer::AddRectangularShutter(GE_Base* e) {
  return Hand(e, &IPresentationApplyer::AddRectangularShutter);
}

Vwr_Gsps::Vwr_Gsps() = default;
Vwr_Gsps::~Vwr_Gsps() = default;

bool Vwr_Gsps::Apply(IPresentationApplyer* target, CDICOMImage* image) {
  // The target stays set after the call, and the overload for a frame uses it again.
  m_applyer.SetTarget(target);
  // The elements are handed over in this order: overlay bitmap, shutters, texts, graphics. The
  // result is true whether or not any element was made.
  AddOverlayBitmap(image);
  AddShutters();
  AddTextObjects(image);
  AddGraphicObjects();
  return true;
}

bool Vwr_Gsps::Apply(int frame, CDICOMImage* image) {
  // The caller counts frames from 0 and the state from 1, so frame 0 is passed as 1. This has to
  // happen before the content is read for that image.
  if (image != nullptr) SetCurrentImage(image->GetSOPInstanceUID(), static_cast<unsigned long>(frame) + 1);
  return Apply(m_applyer.GetTarget(), image);
}

// Starts from white, replaces it by the recommended grey if that can be read, and then by the
// recommended RGB value if there is one, so RGB wins over grey.
unsigned int Vwr_Gsps::GetLayerColor(size_t layer) {
  if (!haveGraphicLayerRecommendedDisplayValue(layer)) return kWhite;
  unsigned int colour = kWhite;
  Uint16 grey = 0;
  if (getGraphicLayerRecommendedDisplayValueGray(layer, grey).good()) colour = GreyOf(grey);
  Uint16 r = 0, g = 0, b = 0;
  // Each 16-bit part is cut to its upper 8 bits, with red in the lowest byte. Red 0xFFFF, green
  // 0x8000 and blue 0 give 0x0080FF.
  if (getGraphicLayerRecommendedDisplayValueRGB(layer, r, g, b).good())
    colour = static_cast<unsigned int>(r >> 8) | (static_cast<unsigned int>(g >> 8) << 8) |
             (static_cast<unsigned int>(b >> 8) << 16);
  return colour;
}

// Merges the state's overlay planes and those of the image into a single bitmap. Without a plane
// of the state itself nothing is added, not even the image's planes.
void Vwr_Gsps::AddOverlayBitmap(CDICOMImage* image) {
  const std::list<TI_Overlay*> planes = GetOverlays();
  if (planes.empty() || planes.front() == nullptr) return;
  unsigned int colour = kWhite;
  // One bitmap has one colour, so the first layer whose colour is not white decides; if there is
  // none, the overlay stays white.
  for (size_t layer = 0; layer < getNumberOfGraphicLayers(); ++layer) {
    const unsigned int c = GetLayerColor(layer);
    if (c != kWhite) {
      colour = c;
      break;
    }
  }
  // The planes are merged into a copy: the state's own planes stay as they are, so that
  // the state can be applied to other images without carrying this image's planes.
  TI_Overlay merged(*planes.front());
  // Planes are combined bit by bit, which needs the same size in all three dimensions; a plane of
  // another size is left out.
  auto sameSize = [&merged](const TI_BitVol& plane) {
    const int* a = merged.GetDims();
    const int* b = plane.GetDims();
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  };
  std::set<uint16_t> groups;
  for (TI_Overlay* plane : planes) {
    if (plane == nullptr) continue;
    // The group is noted even when the plane's size does not fit, so the state's plane still takes
    // precedence over an image plane of the same group.
    groups.insert(plane->GetGroup());
    // The first plane is already in the copy and needs no merging.
    if (plane != planes.front() && sameSize(*plane)) merged |= *plane;
  }
  if (image != nullptr) {
    std::set<const TI_Overlay*> taken;
    for (TI_Overlay* own : image->GetOverlays()) {
      // Skips planes whose group the state already provides, and also a plane the image lists
      // twice: the insert succeeds just the first time.
      if (own == nullptr || groups.count(own->GetGroup()) != 0 || !taken.insert(own).second) continue;
      if (sameSize(*own)) merged |= *own;
    }
  }
  auto* bitmap = new GE_Bitmap(nullptr);
  // Takes the merged bits alone, as a volume of its own, so the bitmap does not depend on the
  // local copy.
  bitmap->SetBitmap(TI_BitVol(merged));
  bitmap->SetOverlayColor(colour);
  bitmap->SetPresentationValue(static_cast<unsigned short>(colour & 0xFFFFu));
  m_applyer.AddOverlayBitmap(bitmap);
}

// The four kinds are checked independently, since a state can have several at once, and each one
// present is handed over as its own element.
void Vwr_Gsps::AddShutters() {
  // The grey level also as the colour's grey scale: outputs of one grey channel draw it.
  GE_Color grey(GreyOf(getShutterPresentationValue()));
  grey.CalcGrayscale();
  if (haveShutter(DVPSU_circular)) {
    auto* circle = new GE_Circle(nullptr, 2, GE_MODE_CIRCLE);
    // Shutter coordinates are 1-based pixel centres: column c's centre lies at c - 0.5 in
    // image coordinates, where pixel 0 spans 0 .. 1.
    const TI_3Vec centre(static_cast<float>(getCenterOfCircularShutter_x() - 0.5),
                         static_cast<float>(getCenterOfCircularShutter_y() - 0.5), 0.0f);
    // A circle centred on column 1 and row 1 gets its centre at (0.5, 0.5), the middle of the
    // first pixel. The radius is a length and needs no shift.
    circle->SetParams(GE_Vertex(centre, GE_COORDS_IMAGE), static_cast<float>(getRadiusOfCircularShutter()));
    circle->SetColor(grey);
    circle->SetShutterMode(GE_SHUTTER_OUTSIDE);
    circle->SetShutterBlack(false);  // covered in the shutter's own grey
    circle->SetDisplayText(false);
    circle->SetCoordsMode(GE_COORDS_IMAGE);
    m_applyer.AddCircularShutter(circle);
  }
  if (haveShutter(DVPSU_rectangular)) {
    auto* rectangle = new Vwr_GE_RectangularShutter();
    // With the left edge at 10 and the right edge at 20, the sides lie at 9 and 19.999. At 1:1
    // First gives 9 and 20, so the open screen pixels are 9 to 19: eleven columns, both edges
    // included.
    rectangle->SetRectangleParams(
        TI_3Vec(static_cast<float>(getRectShutterLV() - 1), static_cast<float>(getRectShutterUH() - 1), 0.0f),
        // The right and lower edges belong to the opening: the rectangle ends after their
        // pixels. Its right side stops just short of the next pixel, so that a plain
        // rectangle's drawing (which keeps the screen column under its right side open)
        // would give the same opening at 1:1.
        TI_3Vec(static_cast<float>(getRectShutterRV()) - kRightEdgeInset, static_cast<float>(getRectShutterLH()),
                0.0f));
    rectangle->SetColor(grey);
    rectangle->SetShutterMode(GE_SHUTTER_OUTSIDE);
    rectangle->SetShutterBlack(false);  // covered in the shutter's own grey
    rectangle->SetDisplayText(false);
    m_applyer.AddRectangularShutter(rectangle);
  }
  if (haveShutter(DVPSU_polygonal)) {
    const size_t count = getNumberOfPolyShutterVertices();
    auto* polygon = new GE_Polygon(nullptr);
    bool complete = true;
    for (size_t i = 0; i < count; ++i) {
      Sint32 x = 0, y = 0;
      // One unreadable vertex drops the whole polygon, because an outline with a missing corner
      // would cover a different area.
      if (getPolyShutterVertex(i, x, y).bad()) {
        complete = false;
        break;
      }
      // A vertex is a 1-based pixel centre, as the circle's centre.
      polygon->AddVertex(
          GE_Vertex(TI_3Vec(static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, 0.0f), GE_COORDS_IMAGE));
    }
    if (complete) {
      polygon->SetColor(grey);
      polygon->SetShutterMode(GE_SHUTTER_OUTSIDE);
      polygon->SetShutterBlack(false);  // covered in the shutter's own grey
      polygon->SetDisplayText(false);
      m_applyer.AddPolygonalShutter(polygon);
    } else {
      // The polygon has not been handed over yet, so it still has to be deleted here.
      delete polygon;
      KxDiagnosticAt(KxLevel::Warning, "Error, Can't add polygonal shutter. the number of Vertices is not correct");
    }
  }
  if (haveShutter(DVPSU_bitmap)) {
    CBufferImage& raster = GetBitmapOverlayShutter();
    const int w = raster.GetWidth();
    const int h = raster.GetHeight();
    const uint8_t* bytes = raster.GetData();
    // An empty raster or one without data gives no shutter.
    if (w > 0 && h > 0 && bytes != nullptr) {
      TI_BitVol mask(w, h, 1);
      mask.Clear();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (bytes[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] != 0) mask.SetBitOn(x, y, 0);
      auto* bitmap = new GE_Bitmap(nullptr);
      bitmap->SetBitmap(mask);
      bitmap->SetOverlayColor(grey);
      // The presentation value is passed on in full, besides the grey colour made from it.
      bitmap->SetPresentationValue(getShutterPresentationValue());
      m_applyer.AddBitmapShutter(bitmap);
    }
  }
}

// Builds one element for each text. A bounding box of its own decides the place; with just an
// anchor, a box is made up beside it. A visible anchor gives a text with an arrow, otherwise a
// plain text box.
void Vwr_Gsps::AddTextObjects(CDICOMImage* image) {
  // The setting is read once per application, and only when there is a text to place.
  int frameVisible = -1;
  const float width = image != nullptr ? static_cast<float>(image->GetWidth()) : 0.0f;
  const float height = image != nullptr ? static_cast<float>(image->GetHeight()) : 0.0f;
  for (size_t layer = 0; layer < getNumberOfGraphicLayers(); ++layer) {
    const unsigned int colour = GetLayerColor(layer);
    const size_t count = getNumberOfTextObjects(layer);
    for (size_t i = 0; i < count; ++i) {
      DVPSTextObject* text = getTextObject(layer, i);
      if (text == nullptr) break;
      const char* value = text->getText();
      const bool anchor = text->haveAnchorPoint() != OFFalse;
      const bool anchorVisible = anchor && text->anchorPointIsVisible() != OFFalse;
      GE_Base* element = nullptr;
      bool arrow = false;
      if (text->haveBoundingBox()) {
        const TI_3Vec tl(static_cast<float>(text->getBoundingBoxTLHC_x()), static_cast<float>(text->getBoundingBoxTLHC_y()), 0.0f);
        const TI_3Vec br(static_cast<float>(text->getBoundingBoxBRHC_x()), static_cast<float>(text->getBoundingBoxBRHC_y()), 0.0f);
        const int justification = JustificationOf(text->getBoundingBoxHorizontalJustification());
        const GE_CoordsMode boxMode = ModeOf(text->getBoundingBoxAnnotationUnits());
        if (anchorVisible) {
          auto* arrowText = new Vwr_GE_GspsArrowText();
          const TI_3Vec a(static_cast<float>(text->getAnchorPoint_x()), static_cast<float>(text->getAnchorPoint_y()), 0.0f);
          // Box and anchor can be given in different units, so each carries its own mode.
          arrowText->Place(tl, br, a, boxMode, ModeOf(text->getAnchorPointAnnotationUnits()));
          arrowText->SetJustification(justification);
          element = arrowText;
          arrow = true;
        } else {
          auto* box = new GE_BoundingBoxText(nullptr);
          box->SetCoordinates(tl, br);
          box->SetCoordsMode(boxMode);
          box->SetJustification(justification);
          element = box;
        }
      } else if (anchor) {
        const float ax = static_cast<float>(text->getAnchorPoint_x());
        const float ay = static_cast<float>(text->getAnchorPoint_y());
        const bool display = text->getAnchorPointAnnotationUnits() == DVPSA_display;
        float x0, x1, y0, y1;
        // The made-up box goes to the side of the anchor that faces the middle, which gives it
        // room inside the display area. An anchor at x 0.8 gets a box from 0.5 to 0.75, one at 0.2
        // gets 0.25 to 0.5. In y, 0.9 gives 0.775 to 0.8.
        if (display) {
          if (ax >= 0.5f) x0 = ax - 0.3f, x1 = ax - 0.05f;
          else x0 = ax + 0.05f, x1 = ax + 0.3f;
          if (ay > 0.5f) y0 = ay - 0.125f, y1 = ay - 0.1f;
          else y0 = ay + 0.1f, y1 = ay + 0.125f;
        } else {
          // The same idea in image pixels: in an image 512 wide, an anchor at x 400 gets a box
          // from 350 to 390 and one at 100 gets 110 to 150. The middle comes from the image size,
          // which is 0 when there is no image.
          if (ax > width * 0.5f) x0 = ax - 50.0f, x1 = ax - 10.0f;
          else x0 = ax + 10.0f, x1 = ax + 50.0f;
          if (ay > height * 0.5f) y0 = ay - 50.0f, y1 = ay - 30.0f;
          else y0 = ay + 30.0f, y1 = ay + 50.0f;
        }
        const GE_CoordsMode mode = ModeOf(text->getAnchorPointAnnotationUnits());
        const TI_3Vec tl(x0, y0, 0.0f), br(x1, y1, 0.0f);
        if (anchorVisible) {
          auto* arrowText = new Vwr_GE_GspsArrowText();
          // The box was computed from the anchor, so both are in the anchor's units.
          arrowText->Place(tl, br, TI_3Vec(ax, ay, 0.0f), mode, mode);
          arrowText->SetJustification(0);
          element = arrowText;
          arrow = true;
        } else {
          auto* box = new GE_BoundingBoxText(nullptr);
          box->SetCoordinates(tl, br);
          box->SetCoordsMode(mode);
          box->SetJustification(2);
          element = box;
        }
      } else {
        // No element has been created at this point, so there is nothing to delete.
        continue;  // neither anchor nor box: nowhere to put the text
      }
      if (frameVisible < 0) frameVisible = DbGetDrawBoundingBox() ? 1 : 0;
      const FWK::GFont font = TextFont(colour);
      // The flag is set exactly where an arrow text was created, which is what makes the static
      // casts in both branches valid.
      if (arrow) {
        auto* arrowText = static_cast<Vwr_GE_GspsArrowText*>(element);
        arrowText->SetText(value);
        // Set before the handover, because the arrow made in SetContainer copies this colour.
        arrowText->SetColor(colour);
        arrowText->SetTextFont(font, 6);
        arrowText->SetBoundingBoxVisible(frameVisible == 1);
        m_applyer.AddArrowText(arrowText);
      } else {
        auto* box = static_cast<GE_BoundingBoxText*>(element);
        box->SetText(value);
        box->SetColor(colour);
        box->SetTextFont(font, 6);
        box->SetBoundingBoxVisible(frameVisible == 1);
        m_applyer.AddBoundingBoxText(box);
      }
    }
  }
}

// Turns each graphic object into one shape. The switch picks the class, sets its geometry and
// chooses the adder; settings common to all shapes follow after it.
void Vwr_Gsps::AddGraphicObjects() {
  for (size_t layer = 0; layer < getNumberOfGraphicLayers(); ++layer) {
    const unsigned int colour = GetLayerColor(layer);
    const size_t count = getNumberOfGraphicObjects(layer);
    for (size_t i = 0; i < count; ++i) {
      DVPSGraphicObject* object = getGraphicObject(layer, i);
      if (object == nullptr) break;
      const bool display = object->getAnnotationUnits() == DVPSA_display;
      const GE_CoordsMode mode = display ? GE_COORDS_DISPLAYAREA : GE_COORDS_IMAGE;
      std::vector<TI_3Vec> points;
      std::vector<bool> read;
      for (size_t p = 0; p < object->getNumberOfPoints(); ++p) {
        Float32 x = 0, y = 0;
        const bool ok = object->getPoint(p, x, y).good();
        // A point that cannot be read keeps its slot and is marked, so the indices of the later
        // points do not shift.
        read.push_back(ok);
        points.emplace_back(x, y, 0.0f);
      }
      // Serves the shapes with any number of points, which simply leave out the unreadable ones.
      // Circle and ellipse give each index a fixed role and check their points themselves.
      auto readable = [&]() {
        std::vector<TI_3Vec> out;
        for (size_t p = 0; p < points.size(); ++p)
          if (read[p]) out.push_back(points[p]);
        return out;
      };
      // Shape and adder are set together. A shape that stays null means that the type is not
      // handled or that a needed point is missing.
      GE_Shape* shape = nullptr;
      bool (CGspsPresentationApplyer::*hand)(GE_Base*) = nullptr;
      switch (object->getGraphicType()) {
        case DVPST_point: {
          if (points.empty() || !read[0]) break;
          auto* circle = new GE_Circle(nullptr, 2, GE_MODE_CIRCLE);
          // A point is drawn as a small circle: radius 2 in image pixels, or 0.002 in display
          // units, where the whole area is just 1 wide.
          circle->SetParams(GE_Vertex(points[0], mode), display ? 0.002f : 2.0f);
          shape = circle;
          hand = &CGspsPresentationApplyer::AddCircle;
          break;
        }
        case DVPST_polyline: {
          auto* polygon = new GE_Polygon(nullptr);
          // Left open: a DICOM polyline is closed by repeating its first point.
          for (const TI_3Vec& p : readable()) polygon->AddVertex(GE_Vertex(p, mode));
          shape = polygon;
          hand = &CGspsPresentationApplyer::AddPolygon;
          break;
        }
        case DVPST_interpolated: {
          auto* spline = new GE_Spline(nullptr);
          for (const TI_3Vec& p : readable()) spline->AddVertex(GE_Vertex(p, mode));
          spline->SetClosed(false);
          shape = spline;
          hand = &CGspsPresentationApplyer::AddSpline;
          break;
        }
        case DVPST_circle: {
          if (points.size() < 2 || !read[0] || !read[1]) break;
          auto* circle = new GE_Circle(nullptr, 2, GE_MODE_CIRCLE);
          // The first point is the centre and the second lies on the circle, so their distance is
          // the radius: (10,10) and (13,14) give 5.
          circle->SetParams(GE_Vertex(points[0], mode), (points[1] - points[0]).Abs());
          shape = circle;
          hand = &CGspsPresentationApplyer::AddCircle;
          break;
        }
        case DVPST_ellipse: {
          // DICOM gives an ellipse by the two ends of its major axis and then the two of its minor
          // axis, so all four points are needed.
          if (points.size() < 4 || !read[0] || !read[1] || !read[2] || !read[3]) break;
          auto* ellipse = new GE_Ellipse(nullptr, 4, GE_MODE_ELLIPSE);
          ellipse->SetParams(points[0], points[1], points[2], points[3]);
          ellipse->SetCalcImageStatistics(false);
          shape = ellipse;
          hand = &CGspsPresentationApplyer::AddEllipse;
          break;
        }
        default:
          break;
      }
      if (shape == nullptr) continue;
      // The ellipse got bare points without a mode, so this is where it learns their units.
      shape->SetCoordsMode(mode);
      shape->SetColor(colour);
      // Filling is expressed through the shutter mode: a filled object covers its inside, the
      // others are outlines.
      shape->SetShutterMode(object->isFilled() ? GE_SHUTTER_INSIDE : GE_SHUTTER_NONE);
      shape->SetDisplayText(false);
      shape->SetCalcImageStatistics(false);
      (m_applyer.*hand)(shape);
    }
  }
}
