// The curved reformat stage along a helical tube.
#include "Volumes.h"

#include <reslicer/MPR_RPL_CurveStage.h>
#include <reslicer/MPR_RPL_SectionalStage.h>

#include <rastercore/TI_Spline.h>
#include <stagechain/RPL_Pipeline.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace mprtest;

// Each test builds its own rig, sets a curve and other parameters on the shared params object,
// then runs a stage into a plain buffer of shorts and checks the pixels. The stage gets the volume
// as a raw pointer, so vol is declared before stage and is destroyed after it.
struct CurveRig {
  std::unique_ptr<TI_VolData> vol = HelixTube();
  std::shared_ptr<MPR_Params> params = std::make_shared<MPR_Params>();
  MPR_RPL_CurveStage stage;
  CurveRig() {
    stage.SetVolData(vol.get());
    stage.SetParams(params);
    params->SetThickness(0.0f);
    params->SetAlgorithm(MPR_Algorithm_Average);
  }
};

TEST(MprCurve, TheHelixTubeComesOutStraight) {
  CurveRig r;
  r.params->SetCurve(HelixCurve(33));
  // Both settings run on the same rig, so the second round also shows that the stage follows a
  // changed parameter.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "unturned" : "turned automatically");
    r.params->SetFixedPanoramicOrientation(keep);
    const int w = 240, h = 120;
    std::vector<short> out(w * h);
    ASSERT_TRUE(r.stage.ResliceCurve(0, out.data(), w, h, 1));
    const TI_Rect d = r.stage.GetDataRect();
    ASSERT_GT(d.width, 0);
    ASSERT_GT(d.height, 0);
    // Lines across the curve: the rows or the columns, whichever the bright band runs along.
    auto bright = [&](int line, int across, bool rows) { return out[rows ? line * w + across : across * w + line] > 500; };
    int along = 0;  // directions in which the band runs
    // The direction of the band is not assumed: both are tried, and exactly one must pass the
    // half-full test below.
    for (bool rows : {false, true}) {
      const int lines = rows ? h : w, span = rows ? w : h;
      std::vector<float> centre;
      std::vector<int> width;
      for (int l = 0; l < lines; ++l) {
        int n = 0;
        double s = 0;
        for (int a = 0; a < span; ++a)
          if (bright(l, a, rows)) {
            ++n;
            s += a;
          }
        if (n) {
          // The mean index of the bright pixels, so pixels 58 to 61 give centre 59.5 and width 4.
          // Lines without bright pixels add nothing, which keeps both vectors in step but means
          // their index is not the line number.
          centre.push_back(static_cast<float>(s / n));
          width.push_back(n);
        }
      }
      if (centre.size() < static_cast<size_t>(lines) / 2) continue;  // the band runs the other way
      ++along;
      // Leave the tube's two ends out; in between the band is straight and even.
      const size_t cut = centre.size() / 10;
      // At least 60 entries get this far (half of 120 rows), so cutting a tenth from each end
      // leaves 48 or more, and the iterators from minmax_element can be dereferenced.
      const auto c0 = centre.begin() + static_cast<long>(cut), c1 = centre.end() - static_cast<long>(cut);
      const auto [lo, hi] = std::minmax_element(c0, c1);
      EXPECT_LE(*hi - *lo, 1.0f) << "centre of the band across the curve";
      const auto [wlo, whi] = std::minmax_element(width.begin() + static_cast<long>(cut), width.end() - static_cast<long>(cut));
      EXPECT_LE(*whi - *wlo, 2) << "width of the band";
      // The band is the tube's diameter wide, at the curve's spacing.
      const float mm = r.params->GetCurveMMPerColumn();
      EXPECT_NEAR(*wlo * mm, 2.0f * kTube, 2.0f * mm + 0.5f);
    }
    EXPECT_EQ(along, 1);
    // The longer side is taken because the curve may run along either axis of the image.
    EXPECT_NEAR(r.params->GetCurveMMPerColumn() * std::max(d.width, d.height),
                r.params->GetCurve()->GetLength(), 0.05f * r.params->GetCurve()->GetLength());
  }
}

TEST(MprCurve, CurvesWithoutLengthGiveAnEmptyImage) {
  CurveRig r;
  auto single = std::make_shared<TI_Spline>();
  single->AddVertex(0, 0, 20);
  single->Update();
  auto same = std::make_shared<TI_Spline>();
  // Three vertices but zero length, unlike the single point. Coincident points span no plane, so
  // the normal is given explicitly.
  for (int k = 0; k < 3; ++k) same->AddVertex(5, 5, 20);
  same->SetNormal(TI_3Vec(0, 0, 1));
  same->Update();
  struct Case {
    const char* name;
    std::shared_ptr<TI_Spline> curve;
  };
  for (const Case& c : {Case{"no curve", nullptr}, Case{"one point", single}, Case{"coincident points", same}}) {
    SCOPED_TRACE(c.name);
    r.params->SetCurve(c.curve);
    // The fill value tells a written background from an untouched buffer, which would also be
    // uniform.
    std::vector<short> out(64 * 48, 1234);
    // An empty result still counts as success; only the data rectangle shows that there is no
    // image.
    EXPECT_TRUE(r.stage.ResliceCurve(0, out.data(), 64, 48, 1));
    const TI_Rect d = r.stage.GetDataRect();
    EXPECT_TRUE(d.width <= 0 || d.height <= 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), out[0]), 64 * 48) << "one background value";
    EXPECT_NE(out[0], 1234);
    EXPECT_TRUE(std::isfinite(r.params->GetCurveMMPerColumn()));
  }
}

TEST(MprSectional, TheSectionAcrossTheTubeIsADiscOfItsRadius) {
  CurveRig r;
  auto group = std::make_shared<MPR_Params>();
  *group->GetNormal() = TI_3Vec(0, 0, 1);
  r.params->SetCurve(HelixCurve(33));
  MPR_RPL_SectionalStage section;
  section.SetVolData(r.vol.get());
  section.SetParams(r.params);
  section.SetGlobalParams(group);
  r.params->SetRole(MPR_Role_Sectional);
  // At 0.25 mm a pixel the 80 pixels cover 20 mm, enough for the whole disc.
  r.params->SetZoom1MMPP(0.25f);
  r.params->SetThickness(-0.001f);
  const int w = 80, h = 80;
  for (float pos : {0.3f, 0.5f, 0.7f}) {
    SCOPED_TRACE(pos);
    r.params->SectionalPos() = pos;
    std::vector<short> out(w * h);
    ASSERT_TRUE(section.ResliceSection(0, out.data(), w, h, 1));
    // The plane is across the curve, through the curve point.
    const TI_3Vec t = r.params->GetCurve()->GetTangent(pos) / r.params->GetCurve()->GetTangent(pos).Abs();
    // For unit vectors a product of 1 or -1 means parallel, so the normal may point either way
    // along the curve.
    EXPECT_NEAR(std::abs(r.params->GetNormal()->Vec() * t), 1.0f, 1e-4f);
    int n = 0;
    double sx = 0, sy = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (out[j * w + i] > 500) {
          ++n;
          sx += i + 0.5;
          sy += j + 0.5;
        }
    // A pixel covers 0.25 x 0.25 = 0.0625 square mm. The tolerance is a tenth of the disc's area.
    EXPECT_NEAR(n * 0.0625f, kPi * kTube * kTube, 0.1f * kPi * kTube * kTube);
    // The tolerance is 2 pixels, which is 0.5 mm at this zoom.
    EXPECT_NEAR(sx / n, w / 2 + 0.5, 1.0 / 0.25 * 0.5);
    EXPECT_NEAR(sy / n, h / 2 + 0.5, 1.0 / 0.25 * 0.5);
    EXPECT_FLOAT_EQ(r.params->SectionalWidth(), 0.25f * w);
  }
  {
    // In a window's pipelines only the quick pass (the user-interface thread) stores the
    // width; the full-quality pass, on the background thread, leaves the shared value.
    RPL_Pipeline pipe;
    section.SetPipeline(&pipe);
    // The stored width is still 20 mm from the loop. At the new zoom a write would make it 40, so
    // the two passes can be told apart.
    r.params->SetZoom1MMPP(0.5f);
    std::vector<short> out(w * h);
    pipe.SetQuality(1);
    ASSERT_TRUE(section.ResliceSection(0, out.data(), w, h, 1));
    EXPECT_FLOAT_EQ(r.params->SectionalWidth(), 0.25f * w);
    pipe.SetQuality(0);
    // Taken before the quick pass, since storing the width must also change its stamp.
    const unsigned id = r.params->SectionalWidth().GetID();
    ASSERT_TRUE(section.ResliceSection(0, out.data(), w, h, 0));
    EXPECT_FLOAT_EQ(r.params->SectionalWidth(), 0.5f * w);
    EXPECT_NE(r.params->SectionalWidth().GetID(), id);
    // The pipeline is local to this block, so the stage must let go of its pointer before the
    // block ends.
    section.SetPipeline(nullptr);
    r.params->SetZoom1MMPP(0.25f);
  }
  // The other para modes: along the curve.
  section.SetParaMode(MPR_RPL_SectionalStage::ParaSagittal);
  std::vector<short> out(w * h);
  ASSERT_TRUE(section.ResliceSection(0, out.data(), w, h, 1));
  EXPECT_EQ(r.params->GetNormal()->Vec(), TI_3Vec(0, 0, 1));
  // Both planes along the curve cut the tube lengthwise: a band of it, and no background.
  const auto along = [&] {
    // As a short this value is negative, so background can never count as bright below.
    EXPECT_EQ(std::count(out.begin(), out.end(), static_cast<short>(0x8080)), 0);
    EXPECT_GT(std::count_if(out.begin(), out.end(), [](short v) { return v > 500; }), w * h / 10);
  };
  along();
  section.SetParaMode(MPR_RPL_SectionalStage::ParaCoronal);
  ASSERT_TRUE(section.ResliceSection(0, out.data(), w, h, 1));
  along();
  // The para-coronal normal lies at right angles to the group's normal, which is the z axis.
  EXPECT_NEAR(r.params->GetNormal()->Vec().z, 0.0f, 1e-5f);
  // Without a curve: bytes of 128.
  r.params->SetCurve(nullptr);
  // The buffer still holds the para-coronal image, so a full count proves that every pixel was
  // overwritten.
  ASSERT_TRUE(section.ResliceSection(0, out.data(), w, h, 1));
  EXPECT_EQ(std::count(out.begin(), out.end(), static_cast<short>(0x8080)), w * h);
}

}  // namespace
