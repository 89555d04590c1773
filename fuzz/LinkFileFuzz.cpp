// Fuzz target of the link-file readers: the input is a study link file, optionally
// followed by a line "#IMAGES#" and the image list that a series of ten images or more
// fetches from its server. The study file is written and read into a data tree; the
// fetch is answered from the input by this program's own DownloadLinkFile (it takes the
// place of the library's, so no input ever reaches the network), and the tree is walked.
#include <catalog/Dat_ImageData.h>
#include <intake/LO_Loader.h>
#include <studylink/LF_Tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {
std::string g_folder;
std::string g_imageList;
bool g_hasImageList = false;
}  // namespace

namespace LO_NS_FileLoader {
// The image list of the input, written where the reader expects the download.
bool DownloadLinkFile(bool, const std::string&, const std::string& file) {
  if (!g_hasImageList) return false;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(g_imageList.data(), 1, g_imageList.size(), f) == g_imageList.size();
  return std::fclose(f) == 0 && written;
}
bool DownloadLinkFile(bool https, const std::string& address, const std::string& file, long long) {
  return DownloadLinkFile(https, address, file);
}
std::string GetLastDownloadError() { return "the input holds no image list"; }
}  // namespace LO_NS_FileLoader

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Should anything still reach the HTTP library, it would only talk to a closed local port.
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"}) setenv(name, "http://127.0.0.1:9", 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kx-fuzz-link-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  g_folder = pattern;
  setenv("TMPDIR", g_folder.c_str(), 1);  // the readers' temporary files go below it
  std::atexit([] {
    std::remove((g_folder + "/study.txt").c_str());
    ::rmdir(g_folder.c_str());
  });
  return 0;
}

namespace {
void Walk(Dat_Data* node, int depth) {
  if (!node || depth > 8) return;
  if (auto* image = dynamic_cast<LF_ImageData*>(node)) {
    image->GetUID();
    image->GetFilePath();
    image->GetImagePosition();
    image->GetImageOrientation();
  }
  for (unsigned i = 0; i < node->GetCount(); ++i) Walk(node->GetData(i), depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string marker = "\n#IMAGES#\n";
  const size_t split = input.find(marker);
  g_hasImageList = split != std::string::npos;
  g_imageList = g_hasImageList ? input.substr(split + marker.size()) : std::string();
  const std::string study = g_hasImageList ? input.substr(0, split + 1) : input;
  const std::string path = g_folder + "/study.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(study.data(), 1, study.size(), f) == study.size();
  if (std::fclose(f) != 0 || !written) return 0;
  auto* root = new LF_Manager(nullptr);
  root->ReadLinkFile(path);
  Walk(root, 0);
  root->Release();
  return 0;
}
