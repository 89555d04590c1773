// What the program's tests under X share beyond ProgramFixture.h: the pictures' measures,
// the folder study on the image server, and the test suite of the program started by its
// command line (ProgramTest.cpp, ProgramWorkspaceTest.cpp).
#pragma once

#include <testsupport/CtSeries.h>
#include <testsupport/HttpServer.h>

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramFixture.h"

namespace programtest {

// The share of the rectangle's sampled pixels that are not black.
inline double NonBlackShare(const QImage& screen, int left, int top, int right, int bottom) {
  int n = 0, total = 0;
  for (int y = top; y < bottom; y += 5)
    for (int x = left; x < right; x += 5, ++total)
      if (screen.pixel(x, y) != qRgb(0, 0, 0)) ++n;
  return total ? static_cast<double>(n) / total : 0.0;
}
// The pixels of a region that differ between two pictures.
inline int Changed(const QImage& a, const QImage& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

// The test suite of the program under X started by its command line (the menus' and the
// tree bar's suites are ProgramTest.cpp's own).
class Program : public OnXvfb {
 protected:
  // Once the series shows in the viewer, F7 (given again until the series is loaded whole)
  // opens the workspace: its rectangle on the screen, empty when none opened.
  std::vector<int> OpenWorkspace() {
    if (!Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 90)) return {};
    unsigned long workspace = 0;
    for (int attempt = 0; attempt < 12 && !workspace; ++attempt) {
      x->Click(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);  // the frame gets the keyboard
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      x->Key("F7");
      WaitFor(
          [&] {
            for (unsigned long w : x->WindowsOf(program->Pid()))
              if (w != frame) workspace = w;
            return workspace != 0;
          },
          10);
    }
    return workspace ? x->Geometry(workspace) : std::vector<int>{};
  }
  // Opens a menu of the workspace's menu bar by a click on its title: once the workspace's
  // `views` hold still, and again while its popup does not show in `popup` (keys sent before
  // the popup has the keyboard would go to the workspace). The last picture, the popup in
  // it, is left as the PNG when named. False when the popup never showed.
  bool OpenWorkspaceMenu(const QPoint& title, const QRect& popup, const QRect& views, const std::string& png = "") {
    ShowsSettled([](const QImage&) { return true; }, views, 60);
    for (int attempt = 0; attempt < 4; ++attempt) {
      const QImage before = x->Screen();
      x->Click(title.x(), title.y());
      if (Shows([&](const QImage& s) { return Changed(before, s, popup.left(), popup.top(), popup.right(), popup.bottom()) > 500; },
                15, png))
        return true;
    }
    return false;
  }
};

// A folder study: a series of 512 x 512 CT slices written with dump2dcm into a patients'
// folder, the files named by their UIDs. The image server hands out only the series link
// file; the images are read from the folder. The program's database gets the server and
// the grid ("3x3"), and `study` is the study's link file.
struct FolderStudy {
  std::string study;
  std::unique_ptr<kxtest::HttpServer> server;

  FolderStudy(const ProgramSetUp& setUp, int count, const char* layout) : FolderStudy(setUp, Phantom(count), layout) {}
  // The slices as given (position, size, pixels).
  FolderStudy(const ProgramSetUp& setUp, const std::vector<kxtest::CtSliceGeometry>& slices, const char* layout) {
    const int count = static_cast<int>(slices.size());
    const std::vector<std::string> files =
        kxtest::WriteCtSeries(setUp.data + "/patients/sub", slices, "1.2.826.0.1.3680043.9.7433.5");
    if (static_cast<int>(files.size()) != count) return;
    std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.826.0.1.3680043.9.7433.5.1001\nLocalPatientsFolder=" +
                       setUp.data + "/patients\nSP=/sub\n[SERIE]\nType=DICOM_NATIF\n";
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "ct%03d", i);
      link += "[" + std::to_string(i) + "]\nUID=" + name + "\nSDN=" + std::to_string(fs::file_size(files[i])) + "\n";
      fs::rename(files[i], setUp.data + "/patients/sub/" + name + ".dicom");
    }
    kxtest::HttpServer::Answer answer;
    answer.body = link;
    server = std::make_unique<kxtest::HttpServer>(
        std::map<std::string, kxtest::HttpServer::Answer>{
            {"/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=21", answer}},
        setUp.data);
    if (!server->Started()) return;
    const std::string address = "127.0.0.1:" + std::to_string(server->Port());
    WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_LOCAL_SERVER", address}, {"KX_PROGRAM_DB_IMAGE_LAYOUT", layout}});
    if (::testing::Test::HasFatalFailure()) return;
    study = setUp.data + "/study.lnk";
    std::ofstream(study) << "[GENERAL]\nCU=7\nClef=K3y\nPN=TEST^SERIES\nSN=" << address
                         << "\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                            "StudyInstanceUID=1.2.826.0.1.3680043.9.7433.5.1000\nSTUDY=55\nDE=03/04/2009 10:11:12\n"
                            "Desc=Chest\nNbSe=1\nMod0=CT\nN0=21\nNbIm0="
                         << count << "\nDICOM0=1\nDesc0=Folder\n";
  }
  bool Ready() const { return !study.empty(); }
  // The test support's phantom: 512 x 512 slices 1 mm apart.
  static std::vector<kxtest::CtSliceGeometry> Phantom(int count) {
    std::vector<kxtest::CtSliceGeometry> slices(static_cast<size_t>(std::max(count, 0)));
    for (int s = 0; s < count; ++s) {
      slices[static_cast<size_t>(s)].position[2] = s;
      slices[static_cast<size_t>(s)].phantom = s;
    }
    return slices;
  }
};

}  // namespace programtest
