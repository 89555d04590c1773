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

// Writes the resource into the file when the file is missing; an existing file is kept.
bool WriteIfMissing(const std::string& path, unsigned short resource) {
  if (CFileOperation::IsFileExist(path.c_str())) return true;
  if (CRessourcesManagement::GenerateFileFromRessource(path.c_str(), resource, "XML")) return true;
  KxDiagnosticAt(KxLevel::Error, "KOLTOXU: cannot write the configuration file %s\n", path.c_str());
  return false;
}

bool MakeFolder(const std::string& folder) {
  if (CFileOperation::IsDirectoryExist(folder.c_str())) return true;
  return CFileOperation().CreateRecursiveFolder(folder.c_str());
}

}  // namespace

bool FrameConfigFiles::WriteMissing(CVARNViewerApp& app) {
  const std::string config = app.GetConfigFolder();
  const std::string data = app.GetDataConfigFolder();
  if (!MakeFolder(config)) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: cannot create the configuration folder %s\n", config.c_str());
    return false;
  }
  // The data folder's configuration files need their folder too (a fresh user has none).
  if (!MakeFolder(data)) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: cannot create the configuration folder %s\n", data.c_str());
    return false;
  }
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
