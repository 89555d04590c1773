// The volume window: windowing in Hounsfield units handed to the windowing stages as raw
// voxel values, and the volume-of-interest cut sent to the window's group.
#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_Params.h>
#include <raycaster/Vol_Window.h>
#include <raycaster/Vol_WndManager.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Interactive.h>
#include <stagechain/RPL_Windowing.h>
#include <viewgrid/Dsp_Command.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Manager : public Vol_WndManager {
 public:
  Vol_Params* GetVolParams() override { return &params; }
  std::shared_ptr<Dsp_Params> GetParams() override { return std::shared_ptr<Dsp_Params>(&params, [](Dsp_Params*) {}); }
  void Initialize() override {}
  bool InterpretCommand(Dsp_Command* c, bool) override {
    if (c->GetFamily() == 1 && c->GetType() == 7) {
      ++cuts;
      auto* mask = static_cast<TI_RealBitVol*>(c->GetPointer());
      const int* d = mask->GetDims();
      maskSize = d[0] * d[1];
      voiMode = c->GetValue();
    }
    return true;
  }
  Vol_Params params;
  int cuts = 0, maskSize = 0, voiMode = -1;
};

// A window of a 64 x 64 raster, screen pixels one millimetre apart on the axial plane.
class Window : public Vol_Window {
 public:
  explicit Window(Manager* manager) : Vol_Window(manager) {
    for (int i = 0; i < 2; ++i) m_windowingStages[i] = &m_stages[i];
    m_raster.Reallocate(64, 64);
  }
  ~Window() override { m_windowingStages[0] = m_windowingStages[1] = nullptr; }
  TI_Mat GetPhys2Screen() override { return TI_Mat(); }
  RPL_BaseWindowing& Stage(int i) { return m_stages[i]; }

 protected:
  void CreatePipeline(int) override {}

 private:
  RPL_BaseWindowing m_stages[2];
};

TEST(VolWindow, WindowingInHounsfieldUnitsReachesTheStagesAsRawValues) {
  auto manager = std::make_shared<Manager>();
  Window window(manager.get());
  TI_Box box(4, 4, 4);
  TI_VolData volume(&box);
  volume.SetRescaleIntercept(-1024);
  Vol_DataStruct data;
  data.SetVolData(&volume);
  window.SetDataStruct(&data);

  window.SetWindowing(40, 400, false);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(window.Stage(i).GetFrom(), 864);
    EXPECT_EQ(window.Stage(i).GetTo(), 1264);
  }
  EXPECT_EQ(manager->params.GetWindowCentre(), 40);
  EXPECT_EQ(manager->params.GetWindowWidth(), 400);

  window.SetWindowing(40, 0, true);  // no width: the stages get the centre alone
  EXPECT_EQ(window.Stage(0).GetFrom(), 1064);
  EXPECT_EQ(window.Stage(0).GetTo(), 1064);
  EXPECT_EQ(manager->params.GetWindowCentre(), 500);
  EXPECT_EQ(manager->params.GetWindowWidth(), 1000);
}

// A drawn shape: its points are all that the cut reads.
struct Shape : GE_Interactive {
  Shape(int points, int mode) : GE_Interactive(nullptr, points, static_cast<GE_Mode>(mode)) {}
  GE_Base* Clone() const override { return new Shape(*this); }
};

TEST(VolWindow, VolumeOfInterestCutNeedsAShape) {
  auto root = std::make_shared<Vol_RootManager>();
  auto group = std::make_shared<Vol_GrpManager>();
  auto manager = std::make_shared<Manager>();
  root->AddManager(group);
  group->AddManager(manager);
  Window window(manager.get());

  Shape freehand(2, Vol_WndManager::kVOIFreehand);
  freehand.SetImageCoords(0, TI_3Vec(10, 10, 0, 0));
  freehand.SetImageCoords(1, TI_3Vec(40, 40, 0, 0));
  window.ApplyVOI(&freehand);  // two points enclose nothing: no cut
  EXPECT_EQ(manager->cuts, 0);

  Shape rectangle(4, Vol_WndManager::kVOIRectangle);
  const float corners[4][2] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}};
  for (int i = 0; i < 4; ++i) rectangle.SetImageCoords(i, TI_3Vec(corners[i][0], corners[i][1], 0, 0));
  window.ApplyVOI(&rectangle);
  ASSERT_EQ(manager->cuts, 1);
  EXPECT_EQ(manager->voiMode, Vol_VOIMode_Default);
  // Tightened to the rectangle (its outline pixels at most).
  EXPECT_GE(manager->maskSize, 29 * 19);
  EXPECT_LE(manager->maskSize, 31 * 21);
}

}  // namespace
