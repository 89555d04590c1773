// Multi-frame images sent to the film: the cell shows the frame the viewer showed, whether
// it copies the viewer cell or takes the image at full size. The cell drawn at the image's
// own size is compared with DCMTK's rendering of each frame of the file (DicomImage, through
// the cell's window): the frame the viewer showed is the one drawn, within two grey levels
// on average. The files: pydicom's 2-frame RLE RGB secondary capture, and the test
// support's 2-frame angiogram (DCMTK's dump2dcm) as written and compressed by DCMTK's
// dcmcrle. (pydicom's other multi-frame samples are RT doses, which the viewer does not
// show.) Picture: test-output/film_multiframe_cells.png.
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>

#include "FilmCellFixture.h"

#include <viewer/CUneImage.h>

#include <testsupport/Angiogram.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <dcmtk/dcmimage/diregist.h>

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The viewer's set-up of the image library (codecs, frame-wise loading of multi-frame files).
const auto* const g_imaging = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

using kxfilmtest::Picture;

TEST(MultiFrameCell, ACellCopiedOrAtFullSizeShowsTheFrameTheViewerShowed) {
  kxtest::TempDir files("kx-film-frames");
  const std::string angiogram = files.File("angiogram.dcm"), rle = files.File("angiogram_rle.dcm");
  ASSERT_TRUE(kxtest::Angiogram::Write(angiogram, "1.2.826.0.1.3680043.9.7433.61.7"));
  ASSERT_EQ(kxtest::RunProgram({"dcmcrle", angiogram, rle}), 0);
  const std::string paths[] = {kxfilmtest::Sample("SC_rgb_rle_2frame.dcm"), angiogram, rle};
  std::vector<QImage> shown;
  for (const std::string& path : paths) {
    for (const int frame : {0, 1}) {
      for (const bool copied : {true, false}) {
        SCOPED_TRACE(path + " frame " + std::to_string(frame) + (copied ? " copied" : " at full size"));
        CVARNDefaultSerie series(nsModality::OT);
        CViewerImage* image = kxfilmtest::ViewerImageOf(series, path, frame);
        ASSERT_NE(image, nullptr);
        ASSERT_GT(image->GetFrameCount(), frame);
        CVARNImage* object = image->GetImageObject();
        const int w = static_cast<int>(object->GetWidth()), h = static_cast<int>(object->GetHeight());
        CUneImage viewerCell;
        viewerCell.BuildPipeline();
        CImageBox* cell = copied ? film::NewCellFromViewerCell(&viewerCell, image, CRect(0, 0, w, h))
                                 : film::NewCellAtFullSize(image);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetFrame(), frame);
        // The viewer moves on to another frame: the cell keeps its own.
        image->SetCurrentFrame(frame == 0 ? 1 : 0);

        CFilmComposeurDlg composer;
        composer.m_information = 0;
        composer.AddImage(cell);
        CGBitmap bitmap;
        ASSERT_TRUE(bitmap.SetSize(w, h, 24, false, 0, 0));
        bitmap.SetBackgroundColor(0);
        bitmap.Clear();
        composer.RenderCellToBitmap(CFilmComposeurDlg::kPreview, cell, bitmap, 0, 0, w, h);
        const double centre = cell->GetDisplayState().GetWindowCenter();
        const double width = cell->GetDisplayState().GetWindowWidth();
        const Picture expected = kxfilmtest::DcmtkFrame(path, frame, centre, width);
        ASSERT_FALSE(expected.values.empty());
        const Picture drawn = kxfilmtest::PictureOf(bitmap, expected.samples);
        const double own = kxfilmtest::MeanDifference(drawn, expected);
        ASSERT_GE(own, 0.0) << "DCMTK's frame has the image's size";
        EXPECT_LE(own, 2.0) << "the frame drawn is DCMTK's frame " << frame;
        // Where another frame differs from this one, the drawing follows this frame.
        for (int other = 0; other < image->GetFrameCount(); ++other) {
          if (other == frame) continue;
          const Picture theirs = kxfilmtest::DcmtkFrame(path, other, centre, width);
          ASSERT_EQ(theirs.values.size(), expected.values.size());
          int differing = 0;
          double toOwn = 0.0, toTheirs = 0.0;
          for (size_t i = 0; i < expected.values.size(); ++i) {
            if (std::abs(expected.values[i] - theirs.values[i]) <= 8) continue;
            ++differing;
            toOwn += std::abs(drawn.values[i] - expected.values[i]);
            toTheirs += std::abs(drawn.values[i] - theirs.values[i]);
          }
          ASSERT_GT(differing, 100) << "frames " << frame << " and " << other << " differ";
          EXPECT_LT(toOwn / differing, 3.0) << "where frame " << other << " differs, the drawing is frame " << frame;
          EXPECT_GT(toTheirs / differing, 8.0);
        }
        if (copied) {
          QImage picture(w, h, QImage::Format_RGB32);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              picture.setPixel(x, y,
                               drawn.samples == 1 ? qRgb(drawn.At(x, y, 0), drawn.At(x, y, 0), drawn.At(x, y, 0))
                                                  : qRgb(drawn.At(x, y, 0), drawn.At(x, y, 1), drawn.At(x, y, 2)));
          shown.push_back(picture.scaled(100, 100));
        }
      }
    }
  }
  QImage all(static_cast<int>(shown.size()) * 105, 100, QImage::Format_RGB32);
  all.fill(qRgb(128, 128, 128));
  for (size_t i = 0; i < shown.size(); ++i)
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) all.setPixel(static_cast<int>(i) * 105 + x, y, shown[i].pixel(x, y));
  all.save(QString::fromStdString(KX_TEST_OUTPUT_DIR + "/film_multiframe_cells.png"));
}

}  // namespace
