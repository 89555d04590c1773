/*
 * Finds button pictures by resource identifier and hands them out as rasters, loading them on
 * first request. An object keeps two identifiers and the two pictures loaded for them, while
 * backgrounds and tab pictures sit in static slots shared by all buttons. Both ways lead to
 * o_GetTI_RasterFromPngRessource, which decodes a picture once into a locked, process-wide map and
 * returns a new raster made from the kept one. The rasters returned by the o_GetRaster methods
 * stay owned by their slots, so callers must not delete them.
 */
#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>

#include "XmlLookup.h"

#include <corekit/CRessourcesManagement.h>
#include <mfc/ModuleState.h>
#include <rastercore/TI_Raster.h>
#include <rescaler/RSZ_Factory.h>
#include <win32/resources.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <strings.h>

using namespace zrmfc_xml;

TI_Raster* ZRMFC_ButtonRcManager::m_sImageNormBg[2] = {nullptr, nullptr};
TI_Raster* ZRMFC_ButtonRcManager::m_sImagePushed[2] = {nullptr, nullptr};
TI_Raster* ZRMFC_ButtonRcManager::m_sImageFocused[2] = {nullptr, nullptr};
TI_Raster* ZRMFC_ButtonRcManager::m_sImageNormOnglet = nullptr;
TI_Raster* ZRMFC_ButtonRcManager::m_sImageFocusedOnglet = nullptr;
TI_Raster* ZRMFC_ButtonRcManager::m_sImagePushedOnglet = nullptr;

ZRMFC_ButtonRcManager::ZRMFC_ButtonRcManager() : m_normal{nullptr, nullptr}, m_ids{-1, -1} {}

// Copies the identifiers alone. The copy loads its own pictures on demand, so two objects never
// delete the same raster.
ZRMFC_ButtonRcManager::ZRMFC_ButtonRcManager(const ZRMFC_ButtonRcManager& other)
    : m_normal{nullptr, nullptr}, m_ids{other.m_ids[0], other.m_ids[1]} {}

ZRMFC_ButtonRcManager& ZRMFC_ButtonRcManager::operator=(const ZRMFC_ButtonRcManager& other) {
  if (this != &other) {
    // Pictures loaded for the old identifiers no longer match.
    if (m_ids[0] != other.m_ids[0] || m_ids[1] != other.m_ids[1]) o_Clean();
    m_ids[0] = other.m_ids[0];
    m_ids[1] = other.m_ids[1];
  }
  return *this;
}

ZRMFC_ButtonRcManager::~ZRMFC_ButtonRcManager() { o_Clean(); }

void ZRMFC_ButtonRcManager::o_Clean() {
  for (TI_Raster*& r : m_normal) {
    delete r;
    r = nullptr;
  }
}

void ZRMFC_ButtonRcManager::o_Initialize() { m_ids[0] = m_ids[1] = -1; }

// Slot 1 is the big image, slot 0 the small one. An identifier that is found is kept even when the
// other is missing: ImageBig with ID 12 and no ImageSmall gives m_ids {-1, 12} and false.
bool ZRMFC_ButtonRcManager::o_bSerializeFromXml(XML::DOMNode* button) {
  o_Clean();
  o_Initialize();
  int big = -1, small = -1;
  XML::DOMElement* b = FirstInSubtree(button, "ImageBig");
  XML::DOMElement* s = FirstInSubtree(button, "ImageSmall");
  const bool hasBig = b && ReadInt(b, "ID", big);
  const bool hasSmall = s && ReadInt(s, "ID", small);
  if (hasBig) m_ids[1] = big;
  if (hasSmall) m_ids[0] = small;
  return hasBig && hasSmall;
}

// A new identifier deletes the loaded picture, so a pointer got earlier from o_GetRasterNorm for
// this type is then dangling.
void ZRMFC_ButtonRcManager::SetIDRcNorm(ZRMFC_eTypeImage type, int id) {
  const int i = Index(type);
  if (m_ids[i] != id) {
    delete m_normal[i];
    m_normal[i] = nullptr;
  }
  m_ids[i] = id;
}

int ZRMFC_ButtonRcManager::GetIDRcNorm(ZRMFC_eTypeImage type) const { return m_ids[Index(type)]; }

// A failed load leaves the slot null, and the next call tries again.
TI_Raster* ZRMFC_ButtonRcManager::o_GetRasterNorm(ZRMFC_eTypeImage type) {
  const int i = Index(type);
  if (!m_normal[i])
    m_normal[i] = o_GetTI_RasterFromPngRessource(ZRMFC_ConfigIDTagXML::o_GetRepRC(type).c_str(), m_ids[i]);
  return m_normal[i];
}

namespace {
// A filled slot wins over type and id, so changed configuration identifiers take effect only after
// o_FreeCommonRaster has emptied the slots.
TI_Raster* Cached(TI_Raster*& slot, const std::string& type, int id) {
  if (!slot) slot = ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource(type.c_str(), id);
  return slot;
}

// The module handle of an image module named by its file name ("artpack.dll", with or
// without folder or extension): the program's own library of that name.
HMODULE ModuleOfFile(const std::string& file) {
  // Without a folder, find_last_of gives npos and npos + 1 wraps to 0, which keeps the whole name.
  // "res\artpack.DLL" becomes "artpack".
  std::string base = file.substr(file.find_last_of("\\/") + 1);
  if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0) base.resize(base.size() - 4);
  if (base.empty()) return nullptr;
  // This loads nothing: the module must already be in the process, otherwise the handle is null
  // and no picture is found.
  return GetModuleHandleA(base.c_str());
}
}  // namespace

TI_Raster* ZRMFC_ButtonRcManager::o_GetRasterNormBg(ZRMFC_eTypeImage type) {
  return Cached(m_sImageNormBg[Index(type)], ZRMFC_ConfigIDTagXML::o_GetRepRC(type),
                ZRMFC_ConfigIDTagXML::o_GetButtonIDNorm(type));
}
TI_Raster* ZRMFC_ButtonRcManager::o_GetRasterSelectBg(ZRMFC_eTypeImage type) {
  return Cached(m_sImagePushed[Index(type)], ZRMFC_ConfigIDTagXML::o_GetRepRC(type),
                ZRMFC_ConfigIDTagXML::o_GetButtonIDPushed(type));
}
TI_Raster* ZRMFC_ButtonRcManager::o_GetRasterFocusedBg(ZRMFC_eTypeImage type) {
  return Cached(m_sImageFocused[Index(type)], ZRMFC_ConfigIDTagXML::o_GetRepRC(type),
                ZRMFC_ConfigIDTagXML::o_GetButtonIDFocused(type));
}
TI_Raster* ZRMFC_ButtonRcManager::o_GetRasterNormOnglet() {
  return Cached(m_sImageNormOnglet, "PNG", ZRMFC_ConfigIDTagXML::o_GetOngletIDNorm());
}
TI_Raster* ZRMFC_ButtonRcManager::o_GetRasterSelectOnglet() {
  return Cached(m_sImagePushedOnglet, "PNG", ZRMFC_ConfigIDTagXML::o_GetOngletIDPushed());
}
TI_Raster* ZRMFC_ButtonRcManager::o_GetRasterFocusedOnglet() {
  return Cached(m_sImageFocusedOnglet, "PNG", ZRMFC_ConfigIDTagXML::o_GetOngletIDFocused());
}

// Pointers handed out by the static getters are dangling after this; the nulled slots make the
// next request load again.
void ZRMFC_ButtonRcManager::o_FreeCommonRaster() {
  for (int i = 0; i < 2; ++i)
    for (TI_Raster** slot : {&m_sImageNormBg[i], &m_sImagePushed[i], &m_sImageFocused[i]}) {
      delete *slot;
      *slot = nullptr;
    }
  for (TI_Raster** slot : {&m_sImageNormOnglet, &m_sImageFocusedOnglet, &m_sImagePushedOnglet}) {
    delete *slot;
    *slot = nullptr;
  }
}

namespace {

// The pictures decoded from an image module, kept for the process: every frame's toolbar
// decoded each of its buttons' pictures again (about a third of the workspace toolbar's
// making). The callers get a view on the kept pixels, which they only read.
struct DecodedPictures {
  std::mutex lock;
  std::map<std::tuple<HMODULE, std::string, int>, std::unique_ptr<TI_Raster>> pictures;
};

DecodedPictures& Decoded() {
  static DecodedPictures* d = new DecodedPictures;  // views may outlive static destructors
  return *d;
}

// The caller owns the result, null on failure. It runs under the lock of DecodedPictures, which
// also keeps two decodes from mixing up their saving and restoring of the resource handle.
TI_Raster* DecodePicture(HMODULE module, const char* type, int id) {
  // The image module is the resource module for as long as the image is read.
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(module);
  std::unique_ptr<RSZ_Raster> reader(RSZ_Factory::CreateRaster(RSZ_IMAGE_PNG));
  TI_Raster* raster = nullptr;
  if (reader) {
    int size = 0;
    void* bytes = VARN_Utils::CRessourcesManagement::LoadFromRessource(module, MAKEINTRESOURCEA(id), type, size);
    if (bytes) {
      raster = new TI_Raster;
      if (!reader->Decode(bytes, static_cast<size_t>(size), raster, RSZ_DECODE_BGRA32)) {
        delete raster;  // bytes that are no PNG give no image
        raster = nullptr;
      }
      delete[] static_cast<unsigned char*>(bytes);
    }
  }
  // Failures above fall through to here instead of returning early, so that the previous handle is
  // put back.
  AfxSetResourceHandle(previous);
  return raster;
}

}  // namespace

TI_Raster* ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource(const char* type, int id) {
  // MAKEINTRESOURCEA keeps 16 bits, so 0x10001 would ask for resource 1. The test also stops the
  // unset identifier -1.
  if (!type || !*type || id < 0 || id > 0xFFFF) return nullptr;
  HMODULE module = ModuleOfFile(ZRMFC_ConfigIDTagXML::o_GetButtonModuleRC());
  if (!module) return nullptr;
  DecodedPictures& decoded = Decoded();
  // Held during the decoding too, so that threads asking for the same picture decode it once.
  std::lock_guard<std::mutex> guard(decoded.lock);
  // The module is part of the key: another configured module does not get the pictures of the
  // former one.
  auto key = std::make_tuple(module, std::string(type), id);
  auto found = decoded.pictures.find(key);
  if (found == decoded.pictures.end()) {
    std::unique_ptr<TI_Raster> picture(DecodePicture(module, type, id));
    if (!picture) return nullptr;  // asked again next time: the module may come to hold it
    found = decoded.pictures.emplace(std::move(key), std::move(picture)).first;
  }
  // The map keeps its raster; the caller must delete this new one.
  return new TI_Raster(*found->second);
}
