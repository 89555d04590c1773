// The default configuration files the program writes at first start: the toolbar, the
// colours, the windowing presets, the toolbar texts and the image texts. A file the user
// already has is kept.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>

#include <corekit/CFileOperation.h>
#include <corekit/CRessourcesManagement.h>
#include <settings/ConfigFiles.h>
#include <viewer/CViewerImageInfo.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>
#include <win32/diagnostics.h>
#include <win32/messagebox.h>
#include <win32/shellfolders.h>

#include <libintl.h>

#include <memory>
#include <string>

using VARN_Utils::CFileOperation;
using VARN_Utils::CRessourcesManagement;

namespace {

// Resources of the default configuration files.
constexpr unsigned short IDR_TOOLBAR_XML = 2326;
constexpr unsigned short IDR_APPCOLORS_XSD = 2315;
constexpr unsigned short IDR_APPCOLORS_XML = 2312;
constexpr unsigned short IDR_APPCOLORS_MAMMO = 2325;
constexpr unsigned short IDR_PRESETS_XML = 2319;
constexpr unsigned short IDR_PRESETS_XSD = 2320;
constexpr unsigned short IDR_PADRAIL_SETUP = 1893;
constexpr unsigned short IDR_LANG_FR = 1789;
constexpr unsigned short IDR_LANG_EN = 1791;
constexpr unsigned short IDR_IMAGE_INFOS = 2174;

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// A configuration folder or file the program cannot make stops the start: the user is
// told what and why on the screen and on the terminal, and the log has it too.
void Refuse(const char* what, const std::string& path, std::string reason) {
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  std::string shown = path;  // the program's paths mix both separators
  for (char& c : shown)
    if (c == '\\') c = '/';
  std::string text = std::string(Tr(what)) + "\n" + shown;
  if (!reason.empty()) text += "\n" + reason;
  KxDiagnosticAt(KxLevel::Error, "KOLTOXU: %s\n", text.c_str());
  std::string line = "KOLTOXU: " + text + "\n";
  for (char& c : line)
    if (c == '\n') c = ' ';
  line.back() = '\n';
  KxConsoleWrite(line.c_str());
  ::MessageBoxA(nullptr, text.c_str(), "KOLTOXU", MB_OK | MB_ICONERROR);
}

// Why a file or folder cannot be made in this folder, as far as it can be told.
std::string WhyNotIn(const std::string& folder) {
  return KxMayWriteFolder(folder) ? std::string() : std::string(Tr("This user may not write in that folder."));
}

// Writes the resource into the file when the file is missing; an existing file is kept.
bool WriteIfMissing(const std::string& path, unsigned short resource) {
  if (CFileOperation::IsFileExist(path.c_str())) return true;
  if (CRessourcesManagement::GenerateFileFromRessource(path.c_str(), resource, "XML")) return true;
  const size_t slash = path.find_last_of("/\\");
  Refuse("The configuration file cannot be written:", path,
         WhyNotIn(slash == std::string::npos ? std::string(".") : path.substr(0, slash)));
  return false;
}

bool MakeFolder(const std::string& folder) {
  if (CFileOperation::IsDirectoryExist(folder.c_str())) return true;
  CFileOperation op;
  if (op.CreateRecursiveFolder(folder.c_str())) return true;
  std::string reason = op.GetErrorString();
  if (const std::string why = WhyNotIn(folder); !why.empty()) reason = why + (reason.empty() ? "" : "\n" + reason);
  Refuse("The configuration folder cannot be created:", folder, reason);
  return false;
}

}  // namespace

bool FrameConfigFiles::WriteMissing(CVARNViewerApp& app) {
  const std::string config = app.GetConfigFolder();
  const std::string data = app.GetDataConfigFolder();
  if (!MakeFolder(config)) return false;
  // The data folder's configuration files need their folder too (a fresh user has none).
  if (!MakeFolder(data)) return false;
  const std::string toolbar = config + "/" + app.GetToolbarFileName();
  if (!CFileOperation::IsFileExist(toolbar.c_str()) &&
      !WriteIfMissing(config + "/" + "ToolbarDiffusion.xml", IDR_TOOLBAR_XML))
    return false;
  // The schema under the name the colours files give it (names are case-sensitive here).
  if (!WriteIfMissing(data + "appcolors.xsd", IDR_APPCOLORS_XSD)) return false;
  if (!WriteIfMissing(data + "AppColors.xml", IDR_APPCOLORS_XML)) return false;
  if (!WriteIfMissing(data + "AppColorsMammo.xml", IDR_APPCOLORS_MAMMO)) return false;
  if (!WriteIfMissing(data + "windowing presets.xml", IDR_PRESETS_XML)) return false;
  if (!WriteIfMissing(data + "windowing presets.xsd", IDR_PRESETS_XSD)) return false;
  app.LoadApplicationColours();
  CInteracivePropertiesSerializer().Load(data + "InteractiveProperties.xml");
  if (app.IsPadrailMode() && !WriteIfMissing(config + "/" + "padrail_setup.xml", IDR_PADRAIL_SETUP)) return false;
  if (!WriteIfMissing(config + "\\" + "Lang" + "FR.xml", IDR_LANG_FR)) return false;
  if (!WriteIfMissing(config + "\\" + "Lang" + "EN.xml", IDR_LANG_EN)) return false;
  if (!WriteIfMissing(config + "\\" + "ImageInfos.xml", IDR_IMAGE_INFOS)) return false;
  LoadImageInfoBuilders(config + "/ImageInfos.xml");
  return true;
}

// The image texts' configuration, read once for the screen and once for printing; the
// images build their texts from these builders as they load.
void FrameConfigFiles::LoadImageInfoBuilders(const std::string& path) {
  auto screen = std::make_shared<IIB::CImageInfoBuilder>();
  auto print = std::make_shared<IIB::CImageInfoBuilder>();
  if (!screen->Load(path.c_str(), "ImageInfos"))
    KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: the screen texts of %s do not load whole\n", path.c_str());
  if (!print->Load(path.c_str(), "PrintInfos"))
    KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: the print texts of %s do not load whole\n", path.c_str());
  CViewerImageInfoFacade::SetBuilders(screen, print);
}
