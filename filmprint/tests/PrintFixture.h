// The print tests' fixture: a temporary folder, a print server, the pydicom samples,
// a printer and film record for it, and cell files made by the adapter.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <dcmtk/dcmimgle/dcmimage.h>

#include <filmprint/CDicomPrintManagement.h>
#include <filmprint/IAdapterDcmFileForPrinter.h>
#include <testsupport/Process.h>

#include <testsupport/PrintServer.h>

namespace filmtest {

namespace fs = std::filesystem;

// Tests start the server themselves, so each decides when it runs, stops or is killed, and reads
// its port after starting it.
class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves server_ null and dir_ empty, and TearDown still runs, so it must cope
    // with both.
    if (!kxtest::OnPath("dcmprscp")) GTEST_SKIP() << "dcmprscp is not installed";
    dir_ = fs::temp_directory_path() / ("filmprint_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "cells");
    samples_ = kxtest::PydicomTestFiles();
    server_ = std::make_unique<kxtest::PrintServer>(dir_ / "printer");
  }
  void TearDown() override {
    // The server goes first because its files lie inside the folder removed next. Setting KX_KEEP
    // to any value keeps the folder for inspection.
    server_.reset();
    if (!getenv("KX_KEEP")) fs::remove_all(dir_);
  }

  // The port is a parameter because it is known only once a server or test peer is listening.
  DPt::PrinterParams Printer(int port, const char* calledAE = "TESTPRINTER") const {
    DPt::PrinterParams p;
    p.description = "Test printer";
    p.myAETitle = "KOLTOXU";
    p.aeTitle = calledAE;
    p.hostName = "127.0.0.1";
    p.port = port;
    p.bitDepth = 8;
    p.nbCopies = 2;
    p.enableExtraConfiguration = true;
    p.illumination = 2500;
    p.reflectedAmbientLight = 15;
    return p;
  }

  static DPt::FilmDesc Film() {
    DPt::FilmDesc f;
    f.filmSizeId = "14INX17IN";
    f.width = 350;
    f.length = 430;
    f.resolution = 300;
    // The option tests look for these densities in the printer's log, as US 25 and US 300, so a
    // change here must be made there too.
    f.minDensity = 25;
    f.maxDensity = 300;
    f.filmType = DPt::CLEAR_FILM;
    return f;
  }

  // A cell file made by the adapter from a pydicom sample.
  std::string Cell(const char* sample, const char* name) {
    const fs::path out = dir_ / "cells" / name;
    DPt::CDefaultAdapterDcmFile adapter;
    // A failure is recorded but the path is returned anyway, so later checks in the test may fail
    // as well.
    EXPECT_TRUE(adapter.AdaptForPrinter((fs::path(samples_) / sample).c_str(), out.c_str(), nullptr)) << sample;
    return out.string();
  }

  static DPt::CFilmBox Box(const std::string& file) {
    DPt::CFilmBox box;
    box.SetDcmFile(file);
    return box;
  }

  // The 8-bit pixels DCMTK renders from a cell file, as the job sends them.
  static std::string Rendered(const std::string& file) {
    DicomImage image(file.c_str(), 0, 0, 0);
    const void* data = image.getOutputData(8, 0);
    // The pixels are copied because the buffer belongs to the local image. A failed render gives
    // an empty string.
    return data ? std::string(static_cast<const char*>(data), image.getOutputDataSize(8)) : std::string();
  }

  static std::string Dump(const fs::path& file) {
    std::string out;
    kxtest::RunProgram({"dcmdump", file.string()}, &out);
    return out;
  }

  fs::path dir_;
  std::string samples_;
  std::unique_ptr<kxtest::PrintServer> server_;
};


inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  // Reading through the stream buffer keeps spaces and line breaks. A file that can't be opened
  // reads as empty text.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace filmtest
