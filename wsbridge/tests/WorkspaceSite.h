// The workspace's test site, shared by the bridge's test programs: the viewer's series of
// the CT phantom, the caller window of the main program, test groups standing for the
// volume groups, and a site whose layout file builds them under the workspace's names.
#pragma once

#include <wsbridge/Ext_Configuration.h>
#include <wsbridge/Ext_ImageData.h>
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_Messages.h>
#include <wsbridge/Ext_OXU_View.h>

#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <catalog/Dat_Data.h>
#include <domkit/CGXML.h>
#include <imagebank/CDICOMImage.h>
#include <shapekit/GE_Manager.h>
#include <mfcui/CWnd.h>
#include <testsupport/CtSeries.h>
#include <testsupport/TempDir.h>
#include <viewgrid/Dsp_DataStruct.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_ManagerFactory.h>
#include <widgetkit/ZRMFC_ToolbarTypes.h>
#include <win32/libraries.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wstest {

// The registry folder as each test found it, put back after the test: a value a test
// writes (a layout the user chose, remembered) is not read by the tests after it, in
// whatever order they run.
class RegistrySnapshot : public ::testing::EmptyTestEventListener {
 public:
  explicit RegistrySnapshot(std::string folder) : m_folder(std::move(folder)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ignored;
    std::filesystem::remove_all(m_saved.Path() + "/copy", ignored);
    std::filesystem::copy(m_folder, m_saved.Path() + "/copy", std::filesystem::copy_options::recursive, ignored);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
    std::filesystem::copy(m_saved.Path() + "/copy", m_folder, std::filesystem::copy_options::recursive, ignored);
  }

 private:
  std::string m_folder;
  kxtest::TempDir m_saved{"wsbridge-registry-saved"};
};

// Every registry value of the test program lands in its own folder, which each test
// leaves as it found it.
class RegistryFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    dir = std::make_unique<kxtest::TempDir>("wsbridge-registry");
    ::setenv("KX_REGISTRY_DIR", dir->Path().c_str(), 1);
    ASSERT_TRUE(XML::CGXML::initXmlAPI());
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistrySnapshot(dir->Path()));
  }
  std::unique_ptr<kxtest::TempDir> dir;
};

inline void SetMachineValue(const char* name, const std::string& value) {
  ASSERT_TRUE(Ext_Configuration::WriteRegistryString(Ext_Configuration::kProgramKey, name, value));
}

// A loaded CT slice of the phantom, as the viewer holds it.
struct ViewerSeries {
  explicit ViewerSeries(int slices, int size = 64) {
    files = kxtest::WriteCtSeries(dir.Path(), slices, size);
    Load();
  }
  // A series the writer puts into the given folder (answering its files).
  explicit ViewerSeries(const std::function<std::vector<std::string>(const std::string& folder)>& write) {
    files = write(dir.Path());
    Load();
  }
  void Load() {
    for (const std::string& file : files) {
      auto image = std::make_unique<CDICOMImage>();
      image->o_bLoadDICOM(file.c_str(), false);
      images.push_back(std::move(image));
    }
  }
  // Viewer images handed to a workspace and not yet released.
  static int& Live() {
    static int live = 0;
    return live;
  }
  class CountedImage : public Ext_ImageData {
   public:
    CountedImage(CDICOMImage* image, Dat_Data* parent) : Ext_ImageData(image, parent) { ++Live(); }
    ~CountedImage() override { --Live(); }
  };
  // A patient / study / series tree over the images (the caller takes the reference).
  Dat_PatientData* Patient() {
    auto* patient = new Dat_PatientData(nullptr);
    auto* study = new Dat_StudyData(patient);
    patient->AddData(study);
    auto* series = new Dat_SeriesData(study);
    study->AddData(series);
    for (auto& image : images) series->AddData(new CountedImage(image.get(), series));
    return patient;
  }
  kxtest::TempDir dir{"wsbridge-series"};
  std::vector<std::string> files;
  std::vector<std::unique_ptr<CDICOMImage>> images;
};


// The window of the main program that opens the workspace: it records what it is sent
// and deletes its entry object when the frame is destroyed, as the program does.
class Caller : public CWnd {
 public:
  std::vector<UINT> received;
  std::unique_ptr<Ext_Interface>* entry = nullptr;
  // What a file handed over by 1324 held when it arrived: its bytes and whether it came
  // with annotations (taken, as the receiver does).
  std::string fileBytes;
  bool withAnnotations = false;
  std::vector<std::string> paths;  // of every file handed over (left in place, as read)
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= 1324 && message <= 1387) {
      received.push_back(message);
      if (message == UM_WS_ADD_FILE && wParam) {
        auto* request = reinterpret_cast<Ext_AddFileRequest*>(wParam);
        fileBytes = kxtest::TempDir::Read(request->m_strFilePath);
        paths.push_back(request->m_strFilePath);
        withAnnotations = request->m_pGEManager != nullptr;
        std::unique_ptr<GE_Manager> taken(request->m_pGEManager);
        request->m_pGEManager = nullptr;
        return 1;
      }
      if (message == UM_WS_DESTROYED && entry) entry->reset();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A group that takes any series with images: it stands for the volume groups, so that the
// host's life is tested apart from the volume libraries.
class SeriesStruct : public Dsp_DataStruct {
 public:
  bool Init(Dsp_Manager*, Dat_SeriesData* series) override { return series && series->GetCount() > 0; }
  Dsp_DataStruct* Clone() override { return new SeriesStruct(*this); }
};

// The group keeps its data structure as a member, as the volume groups do: a manager does
// not own the structures it is given.
class SeriesGroup : public Dsp_GrpManager {
 public:
  SeriesGroup() { SetDataStruct(0, &data); }
  SeriesStruct data;
};

class TestFactory : public Dsp_ManagerFactory {
 public:
  std::shared_ptr<Dsp_Manager> CreateManager(std::string type) override {
    if (type != "Grp") return Dsp_ManagerFactory::CreateManager(type);
    return std::make_shared<SeriesGroup>();
  }
};

// A site whose layout file holds test groups under the names of the workspace's layouts.
class Workspace : public ::testing::Test {
 public:
 protected:
  void SetUp() override {
    ForgetSiteLayouts();
    OXU_ManagerTreeFactory::RegisterProject("TST", [] { return new TestFactory; });
    SetMachineValue("Exe Path", site.Path());
    SetMachineValue("ProgramData", site.Path());
    site.Write("config/OxuLayouts.xml", LayoutFile());
    // The caller's toolbar language file: the workspace's toolbar files are written beside it.
    site.Write("Languages/LangEN.xml", kxtest::TempDir::Read(std::string(KX_SOURCE_DIR) + "/widgetkit/toolbars/LangEN.xml"));
    site.Write("config/OxuLayouts.xsd", kxtest::TempDir::Read(OXU_BuiltInLayouts().SchemaFile()));
    Ext_Configuration::WriteSetting("ExtDisplayLayoutFor1Study", "");
    previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      messages.push_back(text);
      return IDOK;
    });
    ASSERT_TRUE(caller.CreateEx(0, nullptr, "caller", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // As the program starts: picture buttons on, the button images' library loaded.
    pictureButtons = ZRMFC_ImageButtonSwitch::NEWBUTTON;
    ZRMFC_ImageButtonSwitch::NEWBUTTON = true;
    artpack = ::LoadLibraryA("artpack.dll");
    ASSERT_NE(artpack, nullptr);
  }
  void TearDown() override {
    entry.reset();
    if (artpack) ::FreeLibrary(artpack);
    ZRMFC_ImageButtonSwitch::NEWBUTTON = pictureButtons;
    if (caller.GetSafeHwnd()) caller.DestroyWindow();
    KxSetMessageBoxHandler(previous);
    ForgetSiteLayouts();
  }
  // The process's layout reader keeps the first definition of every name it read for its
  // whole life (a program has one site): each test's site is another, so the reader goes
  // with the test and the next one reads its own site's file afresh. The factory owns the
  // reader it made: handing it no reader of its own frees that one.
  static void ForgetSiteLayouts() { OXU_ManagerTreeFactory::Instance().SetParser(std::unique_ptr<Dsp_LayoutParser>()); }
  static std::string LayoutFile() {
    std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                       "<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xsi:noNamespaceSchemaLocation=\"OxuLayouts.xsd\">\n";
    for (const char* root : {"MPR3+1_Landscape_Root", "MPR2x2_Root", "Main_3D_MIP_Root"})
      text += std::string("  <Manager name=\"") + root +
              "\" project=\"DSP\" type=\"Root\">\n    <SubManager name=\"Group\" x=\"0\" y=\"0\" w=\"360\" h=\"360\"/>\n"
              "  </Manager>\n";
    text += "  <Manager name=\"Group\" project=\"TST\" type=\"Grp\"/>\n</Root>\n";
    return text;
  }
  bool Open(ViewerSeries& series) {
    entry = std::make_unique<Ext_Interface>();
    caller.entry = &entry;
    if (!entry->CreateFrame(DM_MAIN_MONITOR, site.File("Languages/LangEN.xml"), false)) return false;
    bool shown = entry->Show(series.Patient());
    if (entry) entry->SetCallerWindow(caller.GetSafeHwnd());
    return shown;
  }
  Ext_OXU_View* View() {
    CWnd* frame = entry ? entry->getWnd() : nullptr;
    return frame ? dynamic_cast<Ext_OXU_View*>(static_cast<CFrameWnd*>(frame)->GetActiveView()) : nullptr;
  }

  kxtest::TempDir site{"wsbridge-site"};
  Caller caller;
  std::unique_ptr<Ext_Interface> entry;
  std::vector<std::string> messages;
  KxMessageBoxHandler previous;
  bool pictureButtons = false;
  HMODULE artpack = nullptr;
};


}  // namespace wstest
