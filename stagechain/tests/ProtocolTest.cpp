// The stage protocol on instrumented stages: which stages work after which change, the
// row-order flag, size-only passes, pass-through rasters, invisible stages, export, and
// the pipeline's lookups, clones and two-part rendering.
#include "CountingStage.h"

#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Windowing.h>

#include <testsupport/Diagnostics.h>

#include <gtest/gtest.h>

#include <memory>

using stagetest::CountingStage;
using stagetest::Pixel;
using stagetest::SmallImage;

namespace {

// The source's 4 x 2 image and a 4 x 2, 8-bit pipeline output.
void FeedSmallImage(RPL_Pipeline& pipeline, RPL_2DSource* source, SmallImage& image) {
  source->SetOutRaster(0, &image.r);
  TI_Raster out;
  out.width = 4;
  out.height = 2;
  out.bitsPerPixel = 8;
  pipeline.SetOutputRaster(&out);
}

// source -> a -> b -> c, on a 4 x 2 image, with a 4 x 2 pipeline output.
struct Chain {
  Chain() : image(4, 2) {
    source = new RPL_2DSource(nullptr);
    a = new CountingStage(source, "a", &journal, 1);
    b = new CountingStage(a, "b", &journal, 10);
    c = new CountingStage(b, "c", &journal, 100);
    pipeline.AddAllPreviousStages(c, nullptr);
    FeedSmallImage(pipeline, source, image);
  }
  int Works() const { return a->works + b->works + c->works; }
  SmallImage image;
  std::vector<std::string> journal;
  RPL_Pipeline pipeline;
  RPL_2DSource* source;
  CountingStage* a;
  CountingStage* b;
  CountingStage* c;
};

using Journal = std::vector<std::string>;

TEST(StageProtocol, NothingChangedNothingWorksAndTheRowOrderIsRestored) {
  Chain ch;
  ch.b->SetToggleY(true);
  ch.pipeline.Render(false);
  EXPECT_EQ(ch.journal, (Journal{"a", "b", "c"}));
  EXPECT_EQ(Pixel(ch.c->GetOutRaster(0), 3, 1), ch.image.At(3, 1) + 111);
  EXPECT_TRUE(ch.pipeline.IsYInverted());
  ch.journal.clear();
  ch.pipeline.Render(false);
  EXPECT_TRUE(ch.journal.empty());
  // b did not work, yet the flag it left after its work is back.
  EXPECT_TRUE(ch.pipeline.IsYInverted());
}

TEST(StageProtocol, AChangeReRunsOnlyTheStagesDownstreamOfIt) {
  struct Case {
    const char* name;
    int which;  // 0 source, 1 a, 2 b, 3 c
    Journal expected;
  };
  const Case cases[] = {
      {"source", 0, {"a", "b", "c"}},
      {"first", 1, {"a", "b", "c"}},
      {"middle", 2, {"b", "c"}},
      {"last", 3, {"c"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain ch;
    ch.pipeline.Render(false);
    ch.journal.clear();
    RPL_Stage* s[] = {ch.source, ch.a, ch.b, ch.c};
    s[k.which]->Invalidate();
    ch.pipeline.Render(false);
    EXPECT_EQ(ch.journal, k.expected);
  }
}

TEST(StageProtocol, CallbackRunsBeforeEachWork) {
  Chain ch;
  struct Seen {
    std::vector<RPL_Stage*> stages;
    int worksAtCall = -1;
    CountingStage* b;
  } seen;
  seen.b = ch.b;
  ch.b->SetCallback(
      [](void* data, RPL_Stage* stage) {
        auto* s = static_cast<Seen*>(data);
        s->stages.push_back(stage);
        s->worksAtCall = s->b->works;
        return false;
      },
      &seen);
  ch.pipeline.Render(false);
  ASSERT_EQ(seen.stages.size(), 1u);
  EXPECT_EQ(seen.stages[0], ch.b);
  EXPECT_EQ(seen.worksAtCall, 0);
}

TEST(StageProtocol, SizeOnlySizesRastersWithoutWorkOrNewIds) {
  Chain ch;
  int calls = 0;
  ch.a->SetCallback([](void* n, RPL_Stage*) { return ++*static_cast<int*>(n) > 0; }, &calls);
  ch.pipeline.Render(true);
  EXPECT_EQ(ch.Works(), 0);
  EXPECT_EQ(calls, 0);
  ASSERT_NE(ch.c->GetOutRaster(0), nullptr);
  EXPECT_EQ(ch.c->GetOutRaster(0)->width, 4);
  EXPECT_NE(ch.c->GetOutRaster(0)->data, nullptr);
  EXPECT_EQ(ch.a->ExternalID(), 0);
  EXPECT_EQ(ch.c->ExternalID(), 0);
  // The real pass still works every stage.
  ch.pipeline.Render(false);
  EXPECT_EQ(ch.journal, (Journal{"a", "b", "c"}));
}

TEST(StageProtocol, InvisibleStageIsReadThroughAndItsToggleReRunsDownstream) {
  Chain ch;
  ch.pipeline.Render(false);
  ch.journal.clear();
  ch.b->SetInvisible(true);
  ch.pipeline.Render(false);
  // a was invalidated by hiding b; c reads a's raster directly.
  EXPECT_EQ(ch.journal, (Journal{"a", "c"}));
  EXPECT_EQ(ch.c->GetInputStage(0), ch.a);
  EXPECT_EQ(Pixel(ch.c->GetOutRaster(0), 0, 0), ch.image.At(0, 0) + 101);
  ch.journal.clear();
  ch.b->SetInvisible(false);
  ch.pipeline.Render(false);
  EXPECT_EQ(ch.journal, (Journal{"a", "b", "c"}));
  EXPECT_EQ(Pixel(ch.c->GetOutRaster(0), 0, 0), ch.image.At(0, 0) + 111);
}

// Hiding the stages between a stage and its source takes their counts out of what the
// stage compares; a reset and a few changes of the stage's own settings can make up the
// difference exactly. Whatever that count, the stage works on the new image.
TEST(StageProtocol, AStageReadingThroughTwoHiddenStagesWorksOnTheNewImage) {
  for (const bool reset : {false, true})
    for (int changes = 0; changes <= 6; ++changes) {
      SCOPED_TRACE(testing::Message() << (reset ? "reset, " : "kept, ") << changes << " changes of c");
      Chain ch;
      ch.pipeline.Render(false);
      if (reset) ch.pipeline.Reset();
      SmallImage other(4, 2);
      for (int k = 0; k < 8; ++k) static_cast<unsigned char*>(other.r.data)[k] = static_cast<unsigned char>(60 + k);
      ch.source->SetOutRaster(0, &other.r);
      ch.a->SetInvisible(true);
      ch.b->SetInvisible(true);
      for (int k = 0; k < changes; ++k) ch.c->Invalidate();
      ch.journal.clear();
      ch.pipeline.Render(false);
      EXPECT_EQ(ch.journal, (Journal{"c"}));
      ASSERT_EQ(ch.c->GetInputStage(0), ch.source);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(ch.c->GetOutRaster(0), x, y), other.At(x, y) + 100) << x << "," << y;
      // Shown again, they work on the new image too.
      ch.a->SetInvisible(false);
      ch.b->SetInvisible(false);
      ch.journal.clear();
      ch.pipeline.Render(false);
      EXPECT_EQ(ch.journal, (Journal{"a", "b", "c"}));
      EXPECT_EQ(Pixel(ch.c->GetOutRaster(0), 2, 1), other.At(2, 1) + 111);
    }
}

// A stage hidden behind another hidden stage: the stage above both, which writes into the
// pixels of the stage it feeds, must write again into the pixels of its new reader.
TEST(StageProtocol, HidingAStageBehindAHiddenOneMovesTheSharedWriterToItsNewReader) {
  SmallImage image(4, 2);
  Journal journal;
  RPL_Pipeline pipeline;
  auto* source = new RPL_2DSource(nullptr);
  auto* writer = new CountingStage(source, "writer", &journal, 1);
  auto* hidden = new CountingStage(writer, "hidden", &journal, 10);
  auto* middle = new CountingStage(hidden, "middle", &journal, 100);
  auto* reader = new CountingStage(middle, "reader", &journal, 50);
  pipeline.AddAllPreviousStages(reader, nullptr);
  writer->SetShared(true);
  hidden->SetInvisible(true);
  FeedSmallImage(pipeline, source, image);
  pipeline.Render(false);
  EXPECT_EQ(journal, (Journal{"writer", "middle", "reader"}));
  EXPECT_EQ(writer->GetOutRaster(0)->data, middle->GetOutRaster(0)->data) << "written into middle's pixels";
  EXPECT_EQ(Pixel(reader->GetOutRaster(0), 1, 0), image.At(1, 0) + 151);

  middle->SetInvisible(true);
  journal.clear();
  pipeline.Render(false);
  EXPECT_EQ(journal, (Journal{"writer", "reader"}));
  EXPECT_EQ(writer->GetOutRaster(0)->data, reader->GetOutRaster(0)->data);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(reader->GetOutRaster(0), x, 1), image.At(x, 1) + 51) << x;

  middle->SetInvisible(false);
  journal.clear();
  pipeline.Render(false);
  EXPECT_EQ(journal, (Journal{"writer", "middle", "reader"}));
  EXPECT_EQ(Pixel(reader->GetOutRaster(0), 3, 1), image.At(3, 1) + 151);
}

TEST(StageProtocol, InapplicableRasterPassesThrough) {
  Chain ch;
  SmallImage overlay(4, 2);
  ch.source->SetOutRaster(1, &overlay.r);
  ch.b->SetInapplicable(1);
  ch.pipeline.Render(false);
  // b worked on raster 0 only; its raster 1 shows a's pixels.
  EXPECT_EQ(ch.b->works, 1);
  EXPECT_EQ(ch.a->works, 2);
  EXPECT_EQ(ch.b->GetOutRaster(1)->data, ch.a->GetOutRaster(1)->data);
  EXPECT_EQ(Pixel(ch.c->GetOutRaster(1), 2, 1), overlay.At(2, 1) + 101);
}

TEST(StageProtocol, AttachedExportObjectMakesEveryStageWorkEveryTime) {
  Chain ch;
  int token = 0;
  ch.pipeline.SetExportClass(&token);
  ch.pipeline.Render(false);
  ch.pipeline.Render(false);
  EXPECT_EQ(ch.Works(), 6);
  ch.pipeline.SetExportClass(nullptr);
  ch.pipeline.Render(false);
  EXPECT_EQ(ch.Works(), 6);
}

TEST(StageProtocol, SourceSetOutRasterReportsOnlyNewBuffers) {
  Chain ch;
  ch.pipeline.Render(false);
  ch.pipeline.Render(false);
  EXPECT_FALSE(ch.pipeline.GetSourceChange());
  TI_Raster same(ch.image.r);
  same.width = 2;  // other properties, same pixels
  EXPECT_FALSE(ch.source->SetOutRaster(0, &same));
  EXPECT_FALSE(ch.pipeline.GetSourceChange());
  EXPECT_TRUE(ch.pipeline.IsUpToDateUpToStage(nullptr, false));
  SmallImage other(4, 2);
  EXPECT_TRUE(ch.source->SetOutRaster(0, &other.r));
  EXPECT_TRUE(ch.pipeline.GetSourceChange());
  ch.journal.clear();
  ch.pipeline.Render(false);
  EXPECT_EQ(ch.journal, (Journal{"a", "b", "c"}));
  EXPECT_FALSE(ch.pipeline.GetSourceChange());
}

TEST(Pipeline, EmptyOutputRasterRendersNothingAndKeepsTheSourceChange) {
  Chain ch;
  ch.pipeline.SetOutputRaster(nullptr);
  EXPECT_TRUE(ch.pipeline.GetSourceChange());
  ch.pipeline.Render(false);
  ch.pipeline.PostRender();
  EXPECT_FALSE(ch.pipeline.PreRender(true));
  EXPECT_EQ(ch.Works(), 0);
  EXPECT_TRUE(ch.pipeline.GetSourceChange());
}

TEST(Pipeline, PreRenderWithoutWorkTellsWhetherTheBackgroundPartIsUpToDate) {
  Chain ch;
  ch.c->SetMFC(true);
  ch.pipeline.Render(false);
  EXPECT_TRUE(ch.pipeline.PreRender(false));
  ch.source->Invalidate();
  const int before = ch.Works();
  EXPECT_FALSE(ch.pipeline.PreRender(false));
  EXPECT_EQ(ch.Works(), before);
}

TEST(Pipeline, PostRenderRunsTheUserInterfaceStagesOnly) {
  Chain ch;
  ch.b->SetMFC(true);
  ASSERT_TRUE(ch.pipeline.PreRender(true));
  EXPECT_EQ(ch.journal, (Journal{"a"}));
  ch.journal.clear();
  ch.pipeline.PostRender();
  EXPECT_EQ(ch.journal, (Journal{"b", "c"}));
  EXPECT_FALSE(ch.pipeline.GetSourceChange());
}

TEST(Pipeline, InterruptBeforePostRenderKeepsTheSourceChange) {
  Chain ch;
  ch.b->SetMFC(true);
  ch.pipeline.SetQuality(1);
  ASSERT_TRUE(ch.pipeline.PreRender(true));
  TI_Multithread mt;
  mt.SetInterruptRequest(true);
  ch.pipeline.PostRender();
  mt.SetInterruptRequest(false);
  EXPECT_TRUE(ch.pipeline.GetSourceChange());
  EXPECT_EQ(ch.b->works, 0);
  // Quality 0 switches every interrupt check off.
  ch.pipeline.SetQuality(0);
  mt.SetInterruptRequest(true);
  EXPECT_FALSE(ch.pipeline.InterruptRequest(5));
  ch.pipeline.PostRender();
  mt.SetInterruptRequest(false);
  EXPECT_EQ(ch.b->works, 1);
}

TEST(Pipeline, StrictUpToDateSeesAStageThatWorkedInThisPass) {
  Chain ch;
  ch.pipeline.Render(false);
  EXPECT_TRUE(ch.pipeline.IsUpToDateUpToStage(nullptr, false));
  ch.b->Invalidate();
  EXPECT_TRUE(ch.pipeline.IsUpToDateUpToStage(ch.b, false));
  EXPECT_FALSE(ch.pipeline.IsUpToDateUpToStage(ch.c, false));
  ch.pipeline.Render(false);
  EXPECT_TRUE(ch.pipeline.IsUpToDateUpToStage(nullptr, false));
  EXPECT_FALSE(ch.pipeline.IsUpToDateUpToStage(nullptr, true));
}

TEST(Pipeline, HeavyStages) {
  Chain ch;
  ch.b->SetHeavy(true);
  ch.pipeline.Render(false);
  EXPECT_TRUE(ch.pipeline.AreHeavyStagesUpToDate());
  ch.c->Invalidate();
  EXPECT_TRUE(ch.pipeline.AreHeavyStagesUpToDate());
  ch.b->Invalidate();
  EXPECT_FALSE(ch.pipeline.AreHeavyStagesUpToDate());
}

TEST(Pipeline, LookupsByTypeAndLabel) {
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* lut = new RPL_LUT(src);
  lut->SetLabel("ModalityLUT");
  auto* win = new RPL_Windowing(lut);
  p.AddAllPreviousStages(win, nullptr);
  EXPECT_EQ(p.GetFirstStage(), src);
  EXPECT_EQ(p.GetLastStage(), win);
  EXPECT_EQ(p.GetStageByType(RPL_TYPE_WINDOWING | RPL_TYPE_LUT), lut);
  EXPECT_EQ(p.GetStageByType(RPL_TYPE_WINDOWING), win);
  EXPECT_EQ(p.GetStageByType(RPL_TYPE_ZOOM), nullptr);
  EXPECT_EQ(p.GetStageByLabel("ModalityLUT"), lut);
  EXPECT_EQ(p.GetStageByLabel("VOILUT"), nullptr);
  EXPECT_EQ(lut->GetOutStage(), win);
  EXPECT_EQ(win->GetPipeline(), &p);
  EXPECT_TRUE(win->IsKindOf("RPL_LUT"));
  EXPECT_TRUE(win->IsKindOf("RPL_Stage"));
  EXPECT_FALSE(lut->IsKindOf("RPL_Windowing"));
}

TEST(Pipeline, PrintStageNameShowsTypeLabelAndFlags) {
  kxtest::DiagnosticCapture capture;
  RPL_LUT lut(nullptr);
  lut.SetLabel("VOILUT");
  lut.SetPlaceHolder(true);
  lut.PrintStageName();
  RPL_2DSource src(nullptr);
  src.PrintStageName();
  EXPECT_EQ(capture.Text(), "LUT (VOILUT) [invisible] [place_holder]\nSOURCE ()\n");
  EXPECT_STREQ(RPL_StageTypeName(24), "UNKNOWN");
}

TEST(Pipeline, CloneHasNewStagesAndAnEmptyOutput) {
  Chain ch;
  ch.pipeline.SetQuality(3);
  ch.pipeline.Render(false);
  std::unique_ptr<RPL_Pipeline> copy(ch.pipeline.Clone());
  ASSERT_EQ(copy->GetNStages(), 4);
  EXPECT_EQ(copy->GetQuality(), 3);
  EXPECT_EQ(copy->GetOutputRaster()->width, 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NE(copy->GetStage(k), ch.pipeline.GetStage(k));
    EXPECT_STREQ(copy->GetStage(k)->GClassName(), ch.pipeline.GetStage(k)->GClassName());
    EXPECT_EQ(copy->GetStage(k)->GetPipeline(), copy.get());
  }
  // Its interrupts are off, whatever the request.
  TI_Multithread mt;
  mt.SetInterruptRequest(true);
  EXPECT_FALSE(copy->InterruptRequest(1));
  mt.SetInterruptRequest(false);
  auto* c2 = static_cast<CountingStage*>(copy->GetLastStage());
  copy->Render(false);
  EXPECT_EQ(c2->works, 0);
  copy->SetOutputRaster(ch.pipeline.GetOutputRaster());
  copy->Render(false);
  EXPECT_EQ(c2->works, 1);
  // The clone's source views the same image.
  EXPECT_EQ(Pixel(c2->GetOutRaster(0), 1, 1), ch.image.At(1, 1) + 111);
}

TEST(Pipeline, ReplaceAndRemoveStages) {
  Chain ch;
  ch.pipeline.Render(false);
  auto* b2 = new CountingStage(ch.a, "b2", &ch.journal, 20);
  ASSERT_TRUE(ch.pipeline.ReplaceStageByStage(ch.b, b2));
  delete ch.b;
  EXPECT_EQ(ch.c->GetInputStage(0), b2);
  EXPECT_EQ(b2->GetOutStage(), ch.c);
  ch.journal.clear();
  ch.pipeline.Render(false);
  EXPECT_EQ(ch.journal, (Journal{"b2", "c"}));
  EXPECT_EQ(Pixel(ch.c->GetOutRaster(0), 0, 0), ch.image.At(0, 0) + 121);
  CountingStage stranger(nullptr, "x", nullptr);
  EXPECT_FALSE(ch.pipeline.ReplaceStageByStage(&stranger, b2));
  // Taking b2 out joins a to c.
  b2->RemoveFromPipeline();
  EXPECT_EQ(ch.c->GetNInputStages(), 1);
  EXPECT_EQ(ch.c->GetInputStage(0), ch.a);
}

TEST(Pipeline, ResetReleasesRastersAndTheNextRenderRebuildsThem) {
  Chain ch;
  ch.pipeline.Render(false);
  ch.pipeline.Reset();
  EXPECT_EQ(ch.c->GetNOutRasters(), 0);
  // The source's views went too: the caller sets its image again.
  EXPECT_EQ(ch.source->GetNOutRasters(), 0);
  ch.source->SetOutRaster(0, &ch.image.r);
  ch.journal.clear();
  ch.pipeline.Render(false);
  EXPECT_EQ(ch.journal, (Journal{"a", "b", "c"}));
  EXPECT_EQ(Pixel(ch.c->GetOutRaster(0), 3, 0), ch.image.At(3, 0) + 111);
}

}  // namespace
