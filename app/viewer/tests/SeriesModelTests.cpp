// The series model without downloads: fast scrolling, display order, modality defaults,
// inserting during an update, worker shares, link-file entries and remote names.
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <corekit/nsModality.h>
#include <imagebank/CVARNImage.h>
#include <gtest/gtest.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <cstdio>
#include <vector>

namespace {

// An image read from a link-file entry of the given text ("key=value" lines).
CViewerImage* ImageFromEntry(CVARNSerie* series, const std::string& entry, int index,
                             const SDownloadSeriesInfos& record, bool* valid = nullptr) {
  // The entry text is framed by an "[index]" header and a "[next]" line. The header is what the
  // reader's index must match up with, and "[next]" is a known end mark that shows where reading
  // stopped.
  kxtest::TempDir dir("kx-viewer-entry");
  std::string path = dir.Write("entry.txt", "[" + std::to_string(index) + "]\n" + entry + "[next]\n");
  FILE* file = std::fopen(path.c_str(), "rb");
  char line[260];
  EXPECT_NE(std::fgets(line, sizeof line, file), nullptr);
  // The first fgets has consumed the "[index]" header, so the saved position is the first key
  // line. ReadLinkFileEntry takes its start from it and writes the place where it stopped back
  // into it.
  fpos_t position;
  fgetpos(file, &position);
  // The image is returned as a bare pointer that the caller must place. The tests below either
  // insert it into a series or wrap it in a unique_ptr.
  auto* image = new CViewerImage(series, &record);
  bool ok = image->ReadLinkFileEntry(file, index, &position);
  if (valid) *valid = ok;
  // The position is left at the first line that is not a key line.
  fsetpos(file, &position);
  EXPECT_NE(std::fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "[next]\n");
  std::fclose(file);
  return image;
}

// The expected steps fit a step of 1 up to 30 images and the image count divided by 15, rounded
// down, above that: 31 / 15 gives 2, 45 / 15 gives 3 and 300 / 15 gives 20. The pair 30 and 31
// pins the place where the rule changes.
TEST(SeriesModelTest, FastScrollStepFollowsTheImageCount) {
  struct Case {
    int images, step;
  } cases[] = {{1, 1}, {30, 1}, {31, 2}, {45, 3}, {300, 20}};
  for (const Case& c : cases) {
    CVARNDefaultSerie series(nsModality::CT);
    series.SetImageCount(c.images);
    series.UpdateFastScrollStep();
    EXPECT_EQ(series.GetFastScrollStep(), c.step) << c.images;
  }
}

// In normal order a step of +1 lowers the index (5 to 4), and in inverted order it raises it (5 to
// 6). A step that leaves the list gives -1 at either end. Inverting changes the display index
// only: images[9] is shown at 0 but keeps list index 9.
TEST(SeriesModelTest, InvertedOrderTurnsDisplayIndexes) {
  CVARNDefaultSerie series(nsModality::MR);
  series.SetImageCount(10);
  std::vector<CViewerImage*> images;
  for (int i = 0; i < 10; ++i) {
    // The series is given each image. The vector keeps the bare pointers only to compare them with
    // what the series returns.
    images.push_back(new CViewerImage(&series));
    series.AppendImage(images.back());
  }
  EXPECT_EQ(series.GetImage(0), images[0]);
  EXPECT_EQ(series.GetImage(-1), nullptr);
  EXPECT_EQ(series.GetImage(10), nullptr);
  EXPECT_EQ(series.StepImageIndex(5, 1), 4);
  EXPECT_EQ(series.StepImageIndex(0, 1), -1);
  series.ToggleInvertedOrder();
  EXPECT_EQ(series.GetImage(0), images[9]);
  EXPECT_EQ(series.GetDisplayIndex(images[9]), 0);
  EXPECT_EQ(series.GetListIndex(images[9]), 9);
  EXPECT_EQ(series.StepImageIndex(5, 1), 6);
  EXPECT_EQ(series.StepImageIndex(9, 1), -1);
  // This image names the series as its parent but was never appended, so it has no list index. The
  // order is still inverted here, and mirroring a "not found" of -1 among 10 images would give 10
  // - 1 + 1 = 10, so the -1 has to be returned as it is.
  CViewerImage stranger(&series);
  EXPECT_EQ(series.GetDisplayIndex(&stranger), -1);
}

TEST(SeriesModelTest, ModalityDefaultsOfThumbnailsAndSynchronisation) {
  // showIcons lives in the context shared by all series, so it is set before any series is built.
  // With it off, even a CR series, whose default is to show thumbnails, shows none.
  viewer::CViewerContext::Get().showIcons = true;
  struct Case {
    int modality;
    bool thumbnails, geometry, windowing, voi;
  } cases[] = {
      {nsModality::CT, false, true, true, true},  {nsModality::CR, true, false, false, false},
      {nsModality::MG, true, false, false, true}, {nsModality::XA, true, false, true, true},
      {nsModality::US, true, false, false, false}, {nsModality::MR, false, true, true, true},
  };
  for (const Case& c : cases) {
    CVARNDefaultSerie series(c.modality);
    EXPECT_EQ(series.GetThumbnailsShown(), c.thumbnails) << c.modality;
    EXPECT_EQ(series.GetGeometrySync(), c.geometry) << c.modality;
    EXPECT_EQ(series.GetWindowingSync(), c.windowing) << c.modality;
    EXPECT_EQ(series.GetVOISync(), c.voi) << c.modality;
  }
  viewer::CViewerContext::Get().showIcons = false;
  EXPECT_FALSE(CVARNDefaultSerie(nsModality::CR).GetThumbnailsShown());
  EXPECT_TRUE(CVARNDefaultSerie(nsModality::CT).IsImageSeries());
  EXPECT_FALSE(CVARNDefaultSerie(nsModality::SR).IsImageSeries());
  // There is no series class for PR, so the factory returns null and callers must check its result
  // before using it.
  EXPECT_EQ(CreateSerieByModality(nsModality::PR), nullptr);
  std::unique_ptr<CVARNSerie> ct(CreateSerieByModality(nsModality::CT));
  ASSERT_NE(ct, nullptr);
  EXPECT_FALSE(ct->IsHPSerie());
  // The bound for a volume lies between 9 and 10 images. Only the announced count matters here, as
  // no image was appended to the series.
  ct->SetImageCount(10);
  EXPECT_TRUE(ct->IsVolumeCandidate());
  ct->SetImageCount(9);
  EXPECT_FALSE(ct->IsVolumeCandidate());
}

// While updating, a place counts within its own record, and the UID then tells an image already
// held from a new one. The list grows from 1.1, 1.2 to 1.1, 1.9, 1.2 and at last to 1.1, 1.9, 1.2,
// 2.1.
TEST(SeriesModelTest, AnUpdateDropsImagesAlreadyThereAndMarksNewOnes) {
  SDownloadSeriesInfos record;
  record.seriesNumber = 4;
  CVARNDefaultSerie series(nsModality::CT);
  series.SetImageCount(2);
  // The SWL key gives the entry a file. An entry with only a UID would be refused by
  // ReadLinkFileEntry.
  series.InsertImage(ImageFromEntry(&series, "UID=1.1\nSWL=10\n", 0, record));
  series.InsertImage(ImageFromEntry(&series, "UID=1.2\nSWL=10\n", 1, record));
  ASSERT_EQ(series.GetImageCount(), 2);
  EXPECT_EQ(series.GetImageAt(0)->GetUpdateStatus(), 0);
  // State 2 is the updating state. Images inserted before it keep update status 0, and those
  // inserted from here on are checked against the list and marked with 1.
  series.SetState(2);
  // Same place, same record, same UID: dropped.
  series.InsertImage(ImageFromEntry(&series, "UID=1.1\nSWL=10\n", 0, record));
  EXPECT_EQ(series.GetImageCount(), 2);
  // Same place and record, another UID: inserted there and marked new.
  series.InsertImage(ImageFromEntry(&series, "UID=1.9\nSWL=10\n", 1, record));
  ASSERT_EQ(series.GetImageCount(), 3);
  EXPECT_EQ(series.GetImageAt(1)->GetSOPInstanceUID(), "1.9");
  EXPECT_EQ(series.GetImageAt(1)->GetUpdateStatus(), 1);
  EXPECT_EQ(series.FindBySOPInstanceUID("1.2"), series.GetImageAt(2));
  // Another record's image is appended.
  SDownloadSeriesInfos other = record;
  // The two records are equal but for the series number, 4 against 5. The next image has place 0
  // in its own record, yet it must not be compared with or put before image 1.1, which has place 0
  // in the first record.
  other.seriesNumber = 5;
  series.InsertImage(ImageFromEntry(&series, "UID=2.1\nSWL=10\n", 0, other));
  EXPECT_EQ(series.GetImageAt(3)->GetSOPInstanceUID(), "2.1");

  // A merged modality drops any UID already in the list while updating.
  viewer::CViewerContext::Get().studyMode = true;
  CVARNDefaultSerie merged(nsModality::CR);
  merged.InsertImage(ImageFromEntry(&merged, "UID=3.1\nSWL=10\n", 0, record));
  merged.SetState(2);
  // Both the place (5 instead of 0) and the record differ from those of the image already held, so
  // the UID alone causes the drop.
  merged.InsertImage(ImageFromEntry(&merged, "UID=3.1\nSWL=10\n", 5, other));
  EXPECT_EQ(merged.GetImageCount(), 1);
  // The flag belongs to the shared context and would change how series behave in the tests that
  // follow, so it is put back.
  viewer::CViewerContext::Get().studyMode = false;
}

// With n workers, worker w owns images w, w + n, w + 2n and so on. For 10 images and 3 workers,
// worker 0 owns 0, 3, 6 and 9, worker 1 owns 1, 4 and 7, and worker 2 owns 2, 5 and 8. The shares
// differ in size when the count is not a multiple of n.
TEST(SeriesModelTest, EachWorkerOwnsEveryNthImage) {
  CVARNDefaultSerie series(nsModality::CT);
  series.SetSourceKind(viewer::KIND_CD);
  series.SetImageCount(10);
  for (int i = 0; i < 10; ++i) series.AppendImage(new CViewerImage(&series));
  // Without workers there is no share, and the answer is false rather than true for an empty set.
  EXPECT_FALSE(series.IsWorkerShareLoaded(0));  // no worker yet
  ASSERT_TRUE(series.StartThreads(3));
  EXPECT_EQ(series.GetWorkerCount(), 3);
  // These are three of the four images of worker 0. Its share stays open until image 9 is loaded
  // too.
  for (int i : {0, 3, 6}) series.GetImageAt(i)->SetLoaded(true);
  EXPECT_FALSE(series.IsWorkerShareLoaded(0));
  series.GetImageAt(9)->SetLoaded(true);
  EXPECT_TRUE(series.IsWorkerShareLoaded(0));
  EXPECT_FALSE(series.IsWorkerShareLoaded(1));
  for (int i : {1, 4, 7}) series.GetImageAt(i)->SetLoaded(true);
  EXPECT_TRUE(series.IsWorkerShareLoaded(1));
  // Four images of worker 0 and three of worker 1 make 7. The share of worker 2 is untouched, so
  // the series as a whole is not loaded.
  EXPECT_EQ(series.GetLoadedCount(), 7);
  EXPECT_FALSE(series.IsFullyLoaded());
  // Stopping twice waits for the current generation each time.
  series.StopDownloadThreads();
  EXPECT_FALSE(series.HasWorkers());
  EXPECT_EQ(series.GetExitedWorkers(), 3);
  // No worker is left from the first stop, so this call has to return without waiting for a thread
  // that will never report its end.
  series.StopDownloadThreads();
  EXPECT_FALSE(series.HasWorkers());
}

// The entry's keys say which files exist, the record's download type says which is preferred, and
// the kind asked for selects among them. The size returned belongs to the file chosen: SWL for
// "_IMAGE.dic", SDN for ".dicom", and 0 for the request built from SJL. Without SWL,
// "ImagesCompressees" falls back to the native file.
TEST(SeriesModelTest, LinkFileEntriesNameTheRemoteFiles) {
  CVARNDefaultSerie series(nsModality::CT);
  SDownloadSeriesInfos record;
  record.server = "srv.example";
  record.baseURL = "http://srv.example/base";
  record.imageSource = viewer::SOURCE_HTTP;
  // The threshold matters to "ImagesCompresseesSeuil" only. In the table a native size of 204801
  // gives the ".dicom" file at kind 0, while 102400, which is 100 * 1024, gives "_IMAGE.dic" at
  // kind 2.
  record.nativeThreshold = 100;
  series.AddSeriesRecord(new SDownloadSeriesInfos(record));
  struct Case {
    const char* type;
    const char* entry;
    int kind;
    const char* name;
    long long size;
  } cases[] = {
      {"ImagesNatives", "UID=9.9\nSWL=500\nSDN=4000\n", 0, "/9.9.dicom", 4000},
      {"ImagesCompressees", "UID=9.9\nSWL=500\nSDN=4000\n", 0, "/9.9_IMAGE.dic", 500},
      {"ImagesCompresseesSeuil", "UID=9.9\nSWL=500\nSDN=204801\n", 0, "/9.9.dicom", 204801},
      {"ImagesCompresseesSeuil", "UID=9.9\nSWL=500\nSDN=102400\n", 2, "/9.9_IMAGE.dic", 500},
      {"ImagesCompressees", "UID=9.9\nSDN=4000\n", 0, "/9.9.dicom", 4000},
      {"", "UID=9.9\nSWLs=77\n", 1, "/9.9_IMAGE.mtw", 77},
      {"", "UID=9.9\nSJL=12\n", 5, "&SOPUID=9.9", 0},
      {"", "UID=9.9\nSJL=12\nSIco=30\n", 15, "/9.9_ICONE.jpg", 30},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy of the record, so a download type cannot carry over to the
    // next one. The copy is declared before the image and therefore outlives it.
    SDownloadSeriesInfos own = record;
    own.downloadType = c.type;
    bool valid = false;
    std::unique_ptr<CViewerImage> image(ImageFromEntry(&series, c.entry, 3, own, &valid));
    EXPECT_TRUE(valid) << c.entry;
    EXPECT_EQ(image->GetPosition(), 3);
    std::string name;
    long long size = 0;
    ASSERT_TRUE(image->GetRemoteName(c.kind, name, size)) << c.entry;
    EXPECT_EQ(name, c.name) << c.type << " " << c.entry;
    EXPECT_EQ(size, c.size) << c.type << " " << c.entry;
    std::string url;
    ASSERT_TRUE(image->GetImageBaseURL(c.kind, url));
    EXPECT_EQ(url, "http://srv.example/base");
  }
  // RS of the entry wins over the record's address; an entry naming no file is refused.
  std::unique_ptr<CViewerImage> moved(ImageFromEntry(&series, "UID=1\nSWL=5\nRS=elsewhere/x\nKO=1\nFrm=3\n", 0, record));
  std::string url;
  ASSERT_TRUE(moved->GetImageBaseURL(0, url));
  // RS replaces the path and not the server: the scheme and "srv.example" stay, and "/base" gives
  // way to "/elsewhere/x".
  EXPECT_EQ(url, "http://srv.example/elsewhere/x");
  EXPECT_TRUE(moved->IsKeyObject());
  EXPECT_EQ(moved->GetListedFrames(), 3);
  // Starting from true shows that the refusal was really reported. ImageFromEntry also checks that
  // a refused entry still moves the position past its key lines, so reading can go on with the
  // next entry.
  bool valid = true;
  std::unique_ptr<CViewerImage> empty(ImageFromEntry(&series, "UID=1\nNum=4\n", 0, record, &valid));
  EXPECT_FALSE(valid);
  std::string name;
  long long size = 0;
  EXPECT_FALSE(empty->GetRemoteName(0, name, size));
}

// The expected counts fit at most two workers for a server, lowered by the number of images (1
// image, 1 worker) and by the server's limit (limit 1, 1 worker). A limit of 4 does not raise the
// count above 2. A CD gets one worker whatever the limit.
TEST(SeriesModelTest, WorkerCountFollowsTheSourceAndTheServerLimit) {
  struct Case {
    int kind, images, maxThreads, workers;
  } cases[] = {
      {viewer::KIND_SERVER, 1, 2, 1},
      {viewer::KIND_SERVER, 10, 4, 2},
      {viewer::KIND_SERVER, 10, 1, 1},
      {viewer::KIND_CD, 10, 4, 1},
  };
  for (const Case& c : cases) {
    // The limit must be in place before StartDownload, which settles the number of workers. It is
    // opened anew for each case because the context outlives the series.
    viewer::CViewerContext::Get().OpenServerSemaphore(c.maxThreads);
    CVARNDefaultSerie series(nsModality::CT);
    series.SetSourceKind(c.kind);
    series.SetImageCount(c.images);
    series.StartDownload(0, true, viewer::FORMAT_OWN);
    EXPECT_EQ(series.GetWorkerCount(), c.workers) << c.kind << " " << c.images << " " << c.maxThreads;
    // A first image beyond the count posts nothing but keeps the workers.
    series.StartDownload(c.images + 1, true, viewer::FORMAT_OWN);
    EXPECT_EQ(series.GetWorkerCount(), c.workers);
  }
}

}  // namespace

namespace {
TEST(ErrorImageTest, TheBuiltInErrorImageLoadsInEnglishByDefault) {
  CVARNDefaultSerie series(nsModality::CT);
  CViewerImage image(&series);
  ASSERT_TRUE(image.LoadErrorImage());
  EXPECT_TRUE(image.IsErrorImage());
  EXPECT_EQ(image.GetFrameCount(), 1);
  std::string uid = image.GetImageObject()->GetSOPInstanceUID();
  // Only the last five characters are compared, so the check does not depend on the rest of the
  // UID.
  EXPECT_EQ(uid.substr(uid.size() - 5), ".2324");
}
}  // namespace

namespace {
TEST(SeriesDisplayTest, ADisplayChangeReachesEveryImageAndTheSeriesDefault) {
  CVARNDefaultSerie series(nsModality::CT);
  series.SetImageCount(3);
  for (int i = 0; i < 3; ++i) {
    auto* image = new CViewerImage(&series);
    // Image and output sizes equal those of the change below, so no difference in size plays into
    // the expected zoom factor.
    image->GetDisplayState()->SetImageSize(256, 256);
    image->GetDisplayState()->SetOutputSize(256, 256);
    // The third image has 8 bits while the change has 16. Zoom, filter and sharpening reach it all
    // the same, but the window does not.
    image->GetDisplayState()->SetBitsAllocated(i == 2 ? 8 : 16);
    series.AppendImage(image);
  }
  CParametresImage change;
  change.SetImageSize(256, 256);
  change.SetOutputSize(256, 256);
  change.SetBitsAllocated(16);
  change.SetWindowCenter(40);
  change.SetWindowWidth(400);
  change.SetZoomState(4);
  change.SetZoomFactor(2.0f);
  change.SetFilterType(static_cast<E_TYPE_FILTER>(4));
  change.SetUnsharpStrength(2.0f);
  viewer::CViewerContext::Get().seriesSynchronisation = 0;
  series.PropagateDisplayState(change, true, false, true, true);
  EXPECT_DOUBLE_EQ(series.GetDisplayState().GetWindowCenter(), 40);
  for (int i = 0; i < 3; ++i) {
    CParametresImage& state = *series.GetImageAt(i)->GetDisplayState();
    EXPECT_FLOAT_EQ(state.GetZoomFactor(), 2.0f) << i;
    EXPECT_EQ(state.GetZoomType(), 4) << i;
    EXPECT_EQ(static_cast<int>(state.GetFilterType()), 4) << i;
    EXPECT_FLOAT_EQ(state.GetUnsharpStrength(), 2.0f) << i;
  }
  EXPECT_DOUBLE_EQ(series.GetImageAt(0)->GetDisplayState()->GetWindowWidth(), 400);
  // The 8-bit image keeps its own windowing.
  EXPECT_DOUBLE_EQ(series.GetImageAt(2)->GetDisplayState()->GetWindowWidth(), -1);
  // Zoom type 4 was set on every image by the propagation above, so a 0 here can come only from
  // the reset.
  series.ResetZoomStates();
  EXPECT_EQ(series.GetImageAt(1)->GetDisplayState()->GetZoomType(), 0);

  // Each image keeping its own state: the series' default stays.
  viewer::CViewerContext::Get().seriesSynchronisation = 2;
  // The new centre differs from the 40 set before, which shows who received it: image 0 reads 90
  // and the series' default still reads 40.
  change.SetWindowCenter(90);
  series.PropagateDisplayState(change, true, false, false, false);
  EXPECT_DOUBLE_EQ(series.GetDisplayState().GetWindowCenter(), 40);
  EXPECT_DOUBLE_EQ(series.GetImageAt(0)->GetDisplayState()->GetWindowCenter(), 90);
  viewer::CViewerContext::Get().seriesSynchronisation = 0;
}
}  // namespace

// The user's calibration of a series reaches its loaded images at once and the images
// loaded after it as they load.
TEST(SeriesModelTest, AManualCalibrationReachesTheImagesLoadedAfterIt) {
  kxtest::TempDir dir{"kx-series-calibration"};
  CVARNDefaultSerie series(nsModality::CT);
  series.SetSourceKind(viewer::KIND_SINGLE_FILE);
  std::vector<CViewerImage*> images;
  // Both images are copies of one file under different names, so they start from the same pixel
  // size, and a difference between them could come only from the calibration.
  for (int i = 0; i < 2; ++i) {
    const std::string path =
        dir.Write(std::to_string(i) + ".dcm", kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm"));
    auto* image = new CViewerImage(&series);
    ASSERT_TRUE(image->SetLocalFile(path, i));
    series.InsertImage(image);
    images.push_back(image);
  }
  series.SetImageCount(2);
  // Only the first image is loaded before the calibration is set. The second must stay unloaded
  // until then, or the path for images loaded later would not be exercised.
  ASSERT_TRUE(series.LoadImage(images[0], viewer::FORMAT_OWN));
  const float original = images[0]->GetImageObject()->GetXPixelSize();
  ASSERT_GT(original, 0.0f);
  // If the file's own pixel size were already 0.25, the checks below would pass without any
  // calibration.
  ASSERT_NE(original, 0.25f);
  series.SetManualCalibration(0.25f, 0.25f);
  EXPECT_FLOAT_EQ(images[0]->GetImageObject()->GetXPixelSize(), 0.25f) << "a loaded image at once";
  ASSERT_TRUE(series.LoadImage(images[1], viewer::FORMAT_OWN));
  EXPECT_FLOAT_EQ(images[1]->GetImageObject()->GetXPixelSize(), 0.25f) << "an image loaded later";
  EXPECT_FLOAT_EQ(images[1]->GetImageObject()->GetYPixelSize(), 0.25f);
}
