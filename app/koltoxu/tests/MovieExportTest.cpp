// The movie export dialog in the started program: shown by the view's command with the
// series' range, the selection set with its buttons and stored in the series (or as the
// multi-frame image's cine range), the export written through clipwriter and read back by
// ffprobe (frame count and size), a selection of one position refused, an unwritable file.
#include "StartedFrameFixture.h"

#include <koltoxu/DialogExportAvi.h>

#include <testsupport/Process.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <win32/messagebox.h>

#include <algorithm>
#include <filesystem>

namespace {

class AviExportDialog : public StartedFrameFixture {
 public:
  AviExportDialog() : StartedFrameFixture("kx-movie-export") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    m_previousBoxes = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      m_boxes.emplace_back(text ? text : "");
      return IDOK;
    });
    // The codec configuration folders beside the (private) program folder, as installed.
    std::string codec = KxTestApplication().GetCodecConfigPath();
    std::replace(codec.begin(), codec.end(), '\\', '/');
    std::filesystem::create_directories(codec);
    std::filesystem::copy(KX_SOURCE_DIR "/clipwriter/codecconf", codec,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    KxSetMessageBoxHandler(m_previousBoxes);
    if (frame && frame->GetAviExportDialog() && frame->GetAviExportDialog()->IsVisible()) frame->ToggleAviExportDialog();
    StartedFrameFixture::TearDown();
  }

  CDialogExportAvi* Dialog() { return dynamic_cast<CDialogExportAvi*>(frame->GetAviExportDialog()); }
  HWND DialogWindow() { return Dialog() ? Dialog()->GetSafeHwnd() : nullptr; }
  std::string ItemText(int id) {
    char text[512] = {};
    ::GetWindowTextA(::GetDlgItem(DialogWindow(), id), text, sizeof text);
    return text;
  }
  // Moves the slider as the view does, then presses a button of the dialog.
  void PressAt(int position, int button) {
    ASSERT_TRUE(Dialog()->SetSliderPosition(position));
    ClickDialogItem(DialogWindow(), button);
    kxtest::PumpMessages();
  }
  // Runs the export into a file (what the save dialog gives) and waits for its outcome.
  std::string Export(const std::string& path) {
    Dialog()->SetOutputPath(path);
    ::SetWindowTextA(::GetDlgItem(DialogWindow(), IDC_AVI_STATUS), "");
    ::PostMessageA(DialogWindow(), UM_AVI_EXPORT_RUN, 0, 0);
    EXPECT_TRUE(Wait([&] {
      const std::string s = ItemText(IDC_AVI_STATUS);
      return s.find("successful") != std::string::npos || s.find("failed") != std::string::npos;
    }));
    return ItemText(IDC_AVI_STATUS);
  }
  // ffprobe's frame count, width and height of the movie's video stream.
  static std::string Probe(const std::string& path) {
    std::string out;
    kxtest::RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames,width,height", "-of", "csv=p=0", path},
                       &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  std::vector<std::string> m_boxes;
  KxMessageBoxHandler m_previousBoxes;
};

TEST_F(AviExportDialog, SelectedImagesOfTheSeriesBecomeTheMovieFrames) {
  if (!kxtest::OnPath("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  OpenLocalSeries(WriteCtCopies(6, "1.2.826.0.1.3680043.9.7433.61"));
  Command(16084);
  ASSERT_NE(Dialog(), nullptr);
  ASSERT_TRUE(Dialog()->IsVisible());
  EXPECT_EQ(ItemText(IDC_AVI_POSITION), "1/6");
  // Beginning at 2, end at 5: four images, kept in the series.
  PressAt(2, IDC_AVI_BEGINNING);
  PressAt(5, IDC_AVI_END);
  int first = 0, last = 0;
  Dialog()->GetSelection(first, last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 5);
  int a = 0, b = 0;
  ActiveView()->GetCurrentSerie()->GetIconViewPosition(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);
  const std::string movie = m_files.File("series.avi");
  const std::string status = Export(movie);
  EXPECT_NE(status.find("Video export successful"), std::string::npos) << status;
  EXPECT_EQ(Probe(movie), "128,128,4");
  EXPECT_EQ(::SendMessageA(::GetDlgItem(DialogWindow(), IDC_AVI_PROGRESS), PBM_GETPOS, 0, 0), 100);
  kxtest::SaveWindowPng(DialogWindow(), KX_TEST_OUTPUT_DIR, "movie_export_series");
  EXPECT_TRUE(m_boxes.empty());
  // Beginning at the last position: one position only, refused.
  PressAt(6, IDC_AVI_BEGINNING);
  Dialog()->GetSelection(first, last);
  ASSERT_EQ(first, 6);
  ASSERT_EQ(last, 6);
  ClickDialogItem(DialogWindow(), IDC_AVI_EXPORT);
  kxtest::PumpMessages();
  EXPECT_EQ(m_boxes, std::vector<std::string>{"Invalid selection"});
  PressAt(2, IDC_AVI_BEGINNING);
  PressAt(5, IDC_AVI_END);
  // A file that cannot be written: the reason in the status text.
  const std::string refused = Export(m_files.File("no/such/folder/x.avi"));
  EXPECT_NE(refused.find("Video export failed : "), std::string::npos) << refused;
}

TEST_F(AviExportDialog, FramesOfAMultiFrameImage) {
  if (!kxtest::OnPath("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  OpenSample("SC_rgb_rle_2frame.dcm");
  CViewerImage* image = ActiveView()->GetActiveImage(false);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->GetFrameCount(), 2);
  Command(16084);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(ItemText(IDC_AVI_POSITION), "1/2");
  // Beginning at 1: the selection runs to the end; the image's cine range follows.
  PressAt(1, IDC_AVI_BEGINNING);
  {
    int first = 0, last = 0;
    Dialog()->GetSelection(first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
  }
  EXPECT_EQ(image->GetCineFirstFrame(), 0);
  EXPECT_EQ(image->GetCineLastFrame(), 1);
  const std::string movie = m_files.File("frames.avi");
  const std::string status = Export(movie);
  EXPECT_NE(status.find("Video export successful"), std::string::npos) << status;
  EXPECT_EQ(Probe(movie), "100,100,2");
}

// A series whose pixels are not square (0.66 x 0.67 mm): the view's command refuses the
// export with the warning and no movie dialog shows.
TEST_F(AviExportDialog, ANonIsotropicImageIsRefusedWithTheWarning) {
  OpenLocalSeries(WriteCtCopies(3, "1.2.826.0.1.3680043.9.7433.62.8.",
                                [](int) { return std::vector<std::string>{"(0028,0030)=0.661468\\0.674697"}; }));
  Command(16084);
  EXPECT_EQ(m_boxes, std::vector<std::string>{"Cannot create AVI file from non-isotropic pixel images"});
  EXPECT_TRUE(Dialog() == nullptr || !Dialog()->IsVisible()) << "the movie dialog showed";
}

TEST(AviExportDialogTexts, ProposedNamesAndFailureReasons) {
  EXPECT_EQ(CDialogExportAvi::ProposedFileName(nullptr), "fichierVideoVarn.avi");
  EXPECT_EQ(CDialogExportAvi::FailureReason(305), "(305)");
  EXPECT_EQ(CDialogExportAvi::FailureReason(201), "File not available for writing, try a different file name");
  EXPECT_NE(CDialogExportAvi::FailureReason(204).find("XVID"), std::string::npos);
  EXPECT_EQ(CDialogExportAvi::FailureReason(104).rfind("Selected images do not have the same size", 0), 0u);
}

}  // namespace
