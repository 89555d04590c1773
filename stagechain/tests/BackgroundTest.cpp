// The two-part render as the display framework drives it: the background part on a
// worker of the process-wide background computation, interrupted from the user-interface
// thread, its completion message 1036 purged by a stop, and the user-interface part after
// the message. Run under ThreadSanitizer as well.
#include "CountingStage.h"

#include <rastercore/TI_Multithread.h>
#include <win32/messages.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using stagetest::CountingStage;
using stagetest::SmallImage;

namespace {

constexpr UINT kRenderDone = TI_Multithread::kCompletionMessage;  // 1036

struct Job {
  RPL_Pipeline* pipeline = nullptr;
  DWORD uiThread = 0;
  std::atomic<int> result{-1};  // -1 not run, 0 interrupted, 1 completed
};

// Pass 1 of the background computation: the background part, then the message.
bool BackgroundPart(void* data, int pass) {
  auto* job = static_cast<Job*>(data);
  if (pass != 1) return true;
  const bool done = job->pipeline->PreRender(true);
  job->result = done ? 1 : 0;
  if (done) PostThreadMessageA(job->uiThread, kRenderDone, 0, 0);
  return done;
}

bool HasRenderDone(bool remove) {
  MSG m{};
  return PeekMessageA(&m, nullptr, kRenderDone, kRenderDone, remove ? PM_REMOVE : PM_NOREMOVE) != 0;
}

template <class Pred>
bool WaitFor(Pred pred) {
  for (int k = 0; k < 20000 && !pred(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return pred();
}

class BackgroundRender : public ::testing::Test {
 protected:
  void SetUp() override {
    KxEnsureMessageQueue();
    while (HasRenderDone(true)) {
    }
    source = new RPL_2DSource(nullptr);
    a = new CountingStage(source, "a", &journal, 1);
    b = new CountingStage(a, "b", &journal, 2);
    c = new CountingStage(b, "c", &journal, 3);  // the user-interface part
    c->SetMFC(true);
    pipeline.AddAllPreviousStages(c, nullptr);
    source->SetOutRaster(0, &image.r);
    TI_Raster out;
    out.width = image.r.width;
    out.height = image.r.height;
    out.bitsPerPixel = 8;
    pipeline.SetOutputRaster(&out);
    pipeline.SetQuality(1);
    job.pipeline = &pipeline;
    job.uiThread = GetCurrentThreadId();
  }
  void TearDown() override {
    mt.StopBackgroundWait(0);
    mt.SetInterruptRequest(false);
  }

  SmallImage image{8, 4};
  std::vector<std::string> journal;
  RPL_Pipeline pipeline;
  RPL_2DSource* source = nullptr;
  CountingStage* a = nullptr;
  CountingStage* b = nullptr;
  CountingStage* c = nullptr;
  TI_Multithread mt;
  Job job;
};

TEST_F(BackgroundRender, CompletedPassPostsTheMessageThenTheUserInterfacePartRuns) {
  mt.Calc(&BackgroundPart, &job);
  ASSERT_TRUE(WaitFor([&] { return job.result.load() != -1; }));
  mt.StopBackgroundWait(0);  // joins the pass; the message is already handled below
  mt.SetInterruptRequest(false);
  EXPECT_EQ(job.result.load(), 1);
  EXPECT_EQ(a->works, 1);
  EXPECT_EQ(b->works, 1);
  EXPECT_EQ(c->works, 0);
  EXPECT_TRUE(pipeline.PreRender(false));
  pipeline.PostRender();
  EXPECT_EQ(c->works, 1);
  EXPECT_EQ(stagetest::Pixel(c->GetOutRaster(0), 5, 2), image.At(5, 2) + 6);
}

TEST_F(BackgroundRender, StopPurgesThePendingCompletionMessage) {
  mt.Calc(&BackgroundPart, &job);
  ASSERT_TRUE(WaitFor([&] { return job.result.load() != -1; }));
  ASSERT_TRUE(WaitFor([] { return HasRenderDone(false); }));
  mt.StopBackgroundWait(0);
  EXPECT_FALSE(HasRenderDone(false));
}

TEST_F(BackgroundRender, InterruptedPassLeavesTheStageToWorkAgain) {
  std::atomic<bool> inside{false};
  // b blocks inside its work until the user-interface thread asks for the interrupt.
  b->onWork = [&] {
    inside = true;
    while (!pipeline.InterruptRequest(99)) std::this_thread::yield();
  };
  mt.Calc(&BackgroundPart, &job);
  ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
  mt.StopBackgroundWait(0);  // returns once the pass has ended
  EXPECT_EQ(job.result.load(), 0);
  EXPECT_FALSE(HasRenderDone(false));
  EXPECT_EQ(b->works, 1);
  mt.SetInterruptRequest(false);
  b->onWork = nullptr;
  // a finished its work and kept it; b did not record it and works again.
  EXPECT_TRUE(pipeline.IsUpToDateUpToStage(b, false));
  EXPECT_FALSE(pipeline.PreRender(false));
  journal.clear();
  ASSERT_TRUE(pipeline.PreRender(true));
  EXPECT_EQ(journal, (std::vector<std::string>{"b"}));
  pipeline.PostRender();
  EXPECT_EQ(stagetest::Pixel(c->GetOutRaster(0), 7, 3), image.At(7, 3) + 6);
}

TEST_F(BackgroundRender, NewerRequestReplacesAnInterruptedOne) {
  std::atomic<int> entered{0};
  b->onWork = [&] {
    ++entered;
    while (entered.load() == 1 && !pipeline.InterruptRequest(98)) std::this_thread::yield();
  };
  mt.Calc(&BackgroundPart, &job);
  ASSERT_TRUE(WaitFor([&] { return entered.load() == 1; }));
  source->Invalidate();
  // A new request stops the running pass and starts another, which completes.
  mt.Calc(&BackgroundPart, &job);
  ASSERT_TRUE(WaitFor([&] { return job.result.load() == 1; }));
  mt.StopBackgroundWait(0);
  mt.SetInterruptRequest(false);
  EXPECT_EQ(entered.load(), 2);
  EXPECT_TRUE(pipeline.PreRender(false));
}

}  // namespace
