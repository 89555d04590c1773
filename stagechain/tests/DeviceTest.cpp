// The output device of a pipeline: chosen by the selector, created once through the
// process-wide device factory, and the graphic-element and blit stages handing their
// work to its strategies "RPL_GE" and "RPL_Blt".
#include "CountingStage.h"

#include <stagechain/RPL_GE.h>

#include <foundation/GDevice.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

struct Call {
  std::string strategy;
  void* stage;
  int count;
  int index;
};
std::vector<Call> g_calls;

class RecordingStrategy : public FWK::GDeviceStrategy {
 public:
  explicit RecordingStrategy(std::string name) : m_name(std::move(name)) {}
  bool DoWork(int count, ...) override {
    int index = -1;
    if (count > 0) {
      va_list args;
      va_start(args, count);
      index = va_arg(args, int);
      va_end(args);
    }
    g_calls.push_back({m_name, GetStage(), count, index});
    return true;
  }

 private:
  std::string m_name;
};

class StrategyDevice : public FWK::GDevice {
 protected:
  void RegisterStrategies() override {
    m_strategyFactory->Register("RPL_GE", [] { return new RecordingStrategy("RPL_GE"); });
    m_strategyFactory->Register("RPL_Blt", [] { return new RecordingStrategy("RPL_Blt"); });
  }
};

class Selector : public FWK::InstanceSelector<std::string> {
 public:
  void Init(int count, ...) override {
    va_list args;
    va_start(args, count);
    context = count > 0 ? va_arg(args, void*) : nullptr;
    va_end(args);
    ++inits;
  }
  std::string Select() override { return name; }
  std::string name;
  void* context = nullptr;
  int inits = 0;
};

TEST(OutputDevice, SelectedDeviceRunsTheStrategiesOfTheLastStages) {
  static const bool registered = FWK::GDeviceFactoryFacade::GetDeviceFactory().Register(
      "STAGECHAIN_TEST_DEVICE", [] { return new StrategyDevice(); });
  ASSERT_TRUE(registered);
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* ge = new RPL_GE(src);
  auto* blt = new RPL_Blt(ge);
  p.AddAllPreviousStages(blt, nullptr);
  stagetest::SmallImage img(4, 2);
  src->SetOutRaster(0, &img.r);
  TI_Raster out;
  out.width = 4;
  out.height = 2;
  out.bitsPerPixel = 8;
  p.SetOutputRaster(&out);

  EXPECT_EQ(p.GetOutputDevice(), nullptr);  // no selector
  Selector selector;
  selector.name = "NO_SUCH_DEVICE";
  p.SetDeviceSelector(&selector);
  EXPECT_EQ(p.GetOutputDevice(), nullptr);
  EXPECT_EQ(p.GetOutputDevice(), nullptr);
  EXPECT_EQ(selector.inits, 2);  // an unknown name is asked again
  EXPECT_EQ(selector.context, &p);
  selector.name = "STAGECHAIN_TEST_DEVICE";
  FWK::GDevice* device = p.GetOutputDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(p.GetOutputDevice(), device);
  EXPECT_EQ(selector.inits, 3);

  g_calls.clear();
  p.Render(false);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].strategy, "RPL_GE");
  EXPECT_EQ(g_calls[0].stage, ge);
  EXPECT_EQ(g_calls[0].count, 1);
  EXPECT_EQ(g_calls[0].index, 0);
  EXPECT_EQ(g_calls[1].strategy, "RPL_Blt");
  EXPECT_EQ(g_calls[1].stage, blt);
  EXPECT_EQ(g_calls[1].count, 0);
}

}  // namespace
