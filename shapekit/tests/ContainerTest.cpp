// Element container: drawing order, hit test, identifiers, deletion, numbering, clones.
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Line.h>

#include "ShapeFixture.h"

#include <cmath>
#include <memory>

using shapetest::ShapeTest;
using shapetest::View;

namespace {

// Records its own name on every drawing and answers a chosen result.
class Marker : public GE_Interactive {
 public:
  // The log is borrowed, not owned, so it must outlive the drawings. The single vertex gives the
  // hit test a point to measure from.
  Marker(GE_Container* c, std::vector<std::string>* log, std::string name, bool result = true)
      : GE_Interactive(c, 1, GE_MODE_CROSS), m_log(log), m_name(std::move(name)), m_result(result) {}
  // The graphics pointer is not touched; a drawing shows up only as a name in the log.
  bool Draw(FWK::IGraphics*) override {
    m_log->push_back(m_name);
    return m_result;
  }
  GE_Base* Clone() const override { return new Marker(*this); }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
  bool m_result;
};

// Sets the priority before adding, so the container sees it on taking the element. The returned
// pointer is borrowed: it dangles once the container deletes the marker.
Marker* AddMarker(GE_Container* c, std::vector<std::string>* log, const std::string& name, int priority = 0,
                  bool result = true) {
  auto* m = new Marker(c, log, name, result);
  m->SetPriority(priority);
  c->AddElement(m, true);
  return m;
}

}  // namespace

TEST_F(ShapeTest, DrawingOrderFollowsPriorityThenActivation) {
  View view;
  GE_Container* c = view.container();
  kxtest::RecordingGraphics g;
  // An empty container answers false, whereas one whose elements are all hidden answers true
  // further down.
  EXPECT_FALSE(c->Draw(&g));  // empty

  std::vector<std::string> log;
  Marker* first = AddMarker(c, &log, "first");
  AddMarker(c, &log, "second");
  AddMarker(c, &log, "ruler", -10);
  AddMarker(c, &log, "tooltip", 4000);
  EXPECT_TRUE(c->Draw(&g));
  // The ruler was added third but has the lowest priority, so it comes first. Equal priorities
  // keep the order of adding.
  EXPECT_EQ(log, (std::vector<std::string>{"ruler", "first", "second", "tooltip"}));
  // The element list itself is kept in priority order, so an index is not a stable handle.
  EXPECT_EQ(c->GetElement(0)->GetPriority(), -10);

  log.clear();
  // Activation moves an element behind its equals, so it is drawn over them, but not past a higher
  // priority: first passes second and stays below tooltip.
  c->SetActiveElement(first);
  EXPECT_TRUE(first->IsActive());
  EXPECT_TRUE(first->AreVerticesVisible());
  c->Draw(&g);
  EXPECT_EQ(log, (std::vector<std::string>{"ruler", "second", "first", "tooltip"}));

  // Hidden elements and elements outside the layer mask are not drawn; the result is the
  // AND of the drawn ones.
  log.clear();
  for (int i = 0; i < c->GetElementsNumber(); ++i) c->GetElement(i)->SetDisplayedFlag(false);
  EXPECT_TRUE(c->Draw(&g));
  EXPECT_TRUE(log.empty());
  Marker* failing = AddMarker(c, &log, "failing", 0, false);
  // Just this one marker is displayed, and its false result makes the whole drawing false.
  EXPECT_FALSE(c->Draw(&g));
  // Bit 5 is not in the default layer mask, so the marker is skipped and its false result no
  // longer counts.
  failing->SetLayers(32);
  log.clear();
  EXPECT_TRUE(c->Draw(&g));
  EXPECT_TRUE(log.empty());
}

TEST_F(ShapeTest, HitTestPicksTheNearestAndTheLaterOnATie) {
  View view;
  GE_Container* c = view.container();
  std::vector<std::string> log;
  view.manager.SetMode(GE_MODE_LINE);
  Marker* a = AddMarker(c, &log, "a");
  Marker* b = AddMarker(c, &log, "b");
  a->SetImageCoords(0, TI_3Vec(100, 100, 0));
  b->SetImageCoords(0, TI_3Vec(100, 100, 0));
  bool changed = true;
  // Both vertices are 5 pixels away, squared distance 25. The later element wins, which is the one
  // drawn on top.
  EXPECT_EQ(c->GetNearbyElement(TI_3Vec(105, 100, 0), &changed), b);
  b->SetImageCoords(0, TI_3Vec(200, 200, 0));
  EXPECT_EQ(c->GetNearbyElement(TI_3Vec(105, 100, 0), &changed), a);
  // Squared distance exactly 225 misses; just below hits.
  EXPECT_EQ(c->GetNearbyElement(TI_3Vec(115, 100, 0), nullptr), nullptr);
  // The limit is strict and applies to the square, so the offset is the root of 224.9.
  EXPECT_EQ(c->GetNearbyElement(TI_3Vec(100, 100 + std::sqrt(224.9f), 0), nullptr), a);
  // An element off the displayed layers cannot be hit, even with the pointer exactly on its
  // vertex.
  a->SetLayers(32);
  EXPECT_EQ(c->GetNearbyElement(TI_3Vec(100, 100, 0), nullptr), nullptr);
  a->SetLayers(1);
  // Without a tool nothing is activable, but the plain hit test still finds the element.
  view.manager.SetMode(GE_MODE_NONE);
  EXPECT_EQ(c->GetNearbyActivableElement(TI_3Vec(100, 100, 0), nullptr), nullptr);
  EXPECT_EQ(c->GetNearbyElement(TI_3Vec(100, 100, 0), nullptr), a);
}

TEST_F(ShapeTest, IdentifierTracksChangesAndRemovals) {
  View view;
  GE_Container* c = view.container();
  std::vector<std::string> log;
  Marker* a = AddMarker(c, &log, "a");
  const unsigned int id = c->GetID();
  // Setting the mask it already has is no change, so the identifier must stay and cause no
  // needless redrawing.
  c->SetDisplayedLayers(c->GetDisplayedLayers());
  EXPECT_EQ(c->GetID(), id);
  c->SetDisplayedLayers(0x7);
  EXPECT_EQ(c->GetID(), id + 1);
  // A change inside an element must show in the container's identifier, since a caller may watch
  // just that one.
  a->Invalidate();
  EXPECT_EQ(c->GetID(), id + 2);
  Marker* fresh = AddMarker(c, &log, "fresh");
  const unsigned int before = c->GetID();
  // An identifier made only by adding up element stamps would miss this removal, because taking
  // away 0 leaves the sum as it was.
  c->DeleteElement(fresh);  // identifier 0, still a change
  EXPECT_NE(c->GetID(), before);
  c->DeleteElement(nullptr);
  // Stands on the stack, so the container must not free it. DeleteElement has to check that it
  // holds the element first.
  Marker outside(c, &log, "outside");
  c->DeleteElement(&outside);  // not held: nothing happens
  EXPECT_EQ(c->GetElementsNumber(), 1);
}

TEST_F(ShapeTest, BulkDeletionAndReset) {
  View view;
  GE_Container* c = view.container();
  c->AddElement(new GE_Line(c, GE_MODE_LINE), true);
  c->AddElement(new GE_Cross(c), true);
  c->AddElement(new GE_Line(c, GE_MODE_LINE), true);
  c->AddElement(new GE_DisplayedSpline(c, nullptr), true);
  // The two lines have the cross between them, so the deletion must not lose its place when the
  // list shrinks.
  c->DeleteAllOfType(GE_MODE_LINE);
  ASSERT_EQ(c->GetElementsNumber(), 2);
  EXPECT_EQ(c->GetElement(0)->GetType(), GE_MODE_CROSS);
  const unsigned int id = c->GetID();
  c->Reset();  // removes the cross, keeps the displayed spline
  ASSERT_EQ(c->GetElementsNumber(), 1);
  EXPECT_EQ(c->GetElement(0)->GetType(), GE_MODE_DISPLAYEDSPLINE);
  EXPECT_NE(c->GetID(), id);
  c->AddElement(new GE_Cross(c), true);
  // Layer 0 stands for every layer: the cross goes, and so does the spline that Reset had kept.
  c->DeleteAllOfLayer(0);
  EXPECT_EQ(c->GetElementsNumber(), 0);
  c->AddElement(new GE_Cross(c), true);
  auto* shown = new GE_Cross(c);
  // 3 is layer bits 1 and 2. One shared bit is enough for DeleteAllOfLayer(2) to remove it, while
  // the cross on layer 1 stays.
  shown->SetLayers(3);
  c->AddElement(shown, true);
  c->DeleteAllOfLayer(2);
  ASSERT_EQ(c->GetElementsNumber(), 1);
  EXPECT_EQ(c->GetElement(0)->GetLayers(), 1);
  c->DisplayGEsOfType(GE_MODE_CROSS, false);
  EXPECT_FALSE(c->GetElement(0)->GetDisplayedFlag());
}

TEST_F(ShapeTest, SerialNumbersAndLookUpByType) {
  View view;
  GE_Container* c = view.container();
  GE_Line* lines[3];
  for (auto& line : lines) {
    line = new GE_Line(c, GE_MODE_LINE);
    c->AddElement(line, true);
  }
  EXPECT_EQ(lines[2]->GetSerialNumber(), 3);
  EXPECT_EQ(c->GetElementOfType(GE_MODE_LINE, 2), lines[1]);
  // A number of -1 asks for the first element of the type, whatever its serial number.
  EXPECT_EQ(c->GetElementOfType(GE_MODE_LINE, -1), lines[0]);
  EXPECT_EQ(c->GetElementOfType(GE_MODE_CROSS, -1), nullptr);
  EXPECT_EQ(lines[2]->GetElementOfType(1), lines[0]);
  lines[0]->SetDisplayedFlag(false);
  // The hidden first line is not counted, so the third line has index 1 instead of 2.
  EXPECT_EQ(c->FindDisplayedElementIndex(lines[2]), 1);
  c->DeleteElement(lines[1]);
  // With number 2 deleted, 1 and 3 remain. Renumbering from 2 closes the gap, and the next new
  // line gets 3 again.
  c->RecalculateSerialNums(GE_MODE_LINE, 2);
  EXPECT_EQ(lines[2]->GetSerialNumber(), 2);
  EXPECT_EQ(c->CreateNewSerialNumber(GE_MODE_LINE), 3);
  EXPECT_EQ(c->FindDisplayedElementIndex(nullptr), -1);
}

TEST_F(ShapeTest, PixelSizeGeometryAndClone) {
  View view(shapetest::Scale(4.0f, 3.0f, 5.0f));
  GE_Container* c = view.container();
  EXPECT_FLOAT_EQ(c->GetI2SZoom(), 0.25f);
  // The default distance of 50 screen pixels times 0.25 image units per pixel.
  EXPECT_FLOAT_EQ(c->GetImageVertexAppearanceDist(), 12.5f);
  // Both sides must be positive: the zero height also voids the valid 0.5, and both read back as
  // -1.
  c->SetPixelSize(0.5f, 0.0f);
  EXPECT_FALSE(c->HasPixelSize());
  float px, py;
  c->GetPixelSize(px, py);
  EXPECT_EQ(px, -1.0f);
  EXPECT_EQ(py, -1.0f);
  c->SetPixelSize(0.5f, 0.25f);
  EXPECT_TRUE(c->HasPixelSize());

  for (int i = 0; i < 3; ++i) c->AddElement(new GE_Line(c, GE_MODE_LINE), true);
  // The clone is made at zoom 0.25, so its coefficient becomes 2 x 0.25 = 0.5, unless size follows
  // zoom.
  c->GetProperties()->SetFollowingZoomExtraCoeff(2.0f);
  std::unique_ptr<GE_Container> clone(c->Clone(nullptr));
  ASSERT_EQ(clone->GetElementsNumber(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(clone->GetElement(i), c->GetElement(i));
    // The copies must point to the new container, or they would use the source's matrix and
    // properties.
    EXPECT_EQ(clone->GetElement(i)->GetContainer(), clone.get());
    EXPECT_EQ(clone->GetElement(i)->GetSerialNumber(), i + 1);
  }
  EXPECT_TRUE(clone->HasPixelSize());
  EXPECT_FLOAT_EQ(clone->GetI2SZoom(), 0.25f);
  EXPECT_FLOAT_EQ(clone->GetI2SMat().m12, 3.0f);
  // Without size-follows-zoom the coefficient takes in the source zoom.
  EXPECT_FLOAT_EQ(clone->GetProperties()->GetFollowingZoomExtraCoeff(), 0.5f);
  GE_Base::SetSizeFollowZoomOption(true);
  std::unique_ptr<GE_Container> clone2(c->Clone(nullptr));
  EXPECT_FLOAT_EQ(clone2->GetProperties()->GetFollowingZoomExtraCoeff(), 2.0f);
}
