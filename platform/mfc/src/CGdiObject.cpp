// Drawing objects over the drawing layer, and the per-thread temporary wrappers of
// handles owned elsewhere.
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/ModuleState.h>

#include <win32/resources.h>

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace {

// Temporary wrappers, per thread and per wrapper class. Entries whose handle has gone
// are dropped when the map grows, so the map stays small in long sessions.
struct TempKey {
  // The class is part of the key because one handle may be wrapped as a CGdiObject and as a CPen
  // at the same time. The static_cast in Temporary relies on it: an entry found under T was made
  // as a TempHolder<T>.
  std::type_index type;
  const void* handle;
  bool operator==(const TempKey& o) const { return type == o.type && handle == o.handle; }
};
struct TempKeyHash {
  size_t operator()(const TempKey& k) const { return std::hash<const void*>()(k.handle) ^ k.type.hash_code(); }
};

// The virtual destructor lets one map own holders of different wrapper classes and still run the
// right clean-up on erase.
struct TempObject {
  virtual ~TempObject() = default;
};
template <class T>
struct TempHolder : TempObject {
  T object;
  // Runs before the member is destroyed. Without it ~CGdiObject would delete a handle that belongs
  // to someone else.
  ~TempHolder() override { object.Detach(); }
};

// Being thread local, the map needs no lock. A pointer to a wrapper must not outlive the thread
// that asked for it.
thread_local std::unordered_map<TempKey, std::unique_ptr<TempObject>, TempKeyHash> tempObjects;

// Returns the same wrapper for repeated calls with the same handle and class, and nullptr for a
// null handle. The map keeps ownership, so callers must not delete the result.
template <class T>
T* Temporary(const void* handle) {
  if (!handle) return nullptr;
  const TempKey key{std::type_index(typeid(T)), handle};
  auto it = tempObjects.find(key);
  if (it != tempObjects.end()) return &static_cast<TempHolder<T>*>(it->second.get())->object;
  // The sweep runs only when a new wrapper is needed and 256 or more exist. It erases entries
  // whose handle no longer names an object, which also ends the life of pointers to those
  // wrappers. Live handles stay, so the map can grow beyond 256.
  if (tempObjects.size() >= 256) {
    for (auto i = tempObjects.begin(); i != tempObjects.end();) {
      if (::GetObjectType(const_cast<void*>(i->first.handle)) == 0) i = tempObjects.erase(i);
      else ++i;
    }
  }
  auto holder = std::make_unique<TempHolder<T>>();
  holder->object.Attach(static_cast<decltype(holder->object.m_hObject)>(const_cast<void*>(handle)));
  // Taken before the holder is moved into the map. The wrapper itself lives on the heap, so later
  // rehashing does not change its address.
  T* result = &holder->object;
  tempObjects.emplace(key, std::move(holder));
  return result;
}

}  // namespace

// A wrapper deletes what it still holds, so code that only borrows a handle has to call Detach
// first.
CGdiObject::~CGdiObject() { DeleteObject(); }

// Takes ownership of the handle. A null handle is refused, which is how the Create functions below
// turn a failed system call into FALSE. A second handle is refused too, and the one already held
// stays.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (m_hObject || !object) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach clears the member first, so the wrapper is empty afterwards even when the system call
  // reports failure.
  const BOOL ok = ::DeleteObject(Detach());
  return ok;
}

int CGdiObject::GetObject(int bytes, LPVOID buffer) const { return ::GetObject(m_hObject, bytes, buffer); }
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }
BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return Temporary<CGdiObject>(object); }
// Affects the calling thread only. The handles survive, but pointers obtained from FromHandle
// dangle afterwards.
void CGdiObject::DeleteTempMap() { tempObjects.clear(); }

// A constructor cannot return the result of the creation; after a failure m_hObject is not set by
// it.
CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
CPen::CPen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
  CreatePen(style, width, brush, styleCount, styles);
}
BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
  return Attach(::ExtCreatePen(static_cast<DWORD>(style), static_cast<DWORD>(width), brush,
                               static_cast<DWORD>(styleCount), styles));
}
BOOL CPen::CreatePenIndirect(LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
CPen* CPen::FromHandle(HPEN pen) { return Temporary<CPen>(pen); }

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject))) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return Temporary<CBrush>(brush); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
  return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                             outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}
BOOL CFont::CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirect(font)); }
CFont* CFont::FromHandle(HFONT font) { return Temporary<CFont>(font); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
}
BOOL CBitmap::CreateBitmapIndirect(BITMAP* bitmap) { return Attach(::CreateBitmapIndirect(bitmap)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return dc ? Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height)) : FALSE;
}
// Searches the module set as the current resource handle, so AfxSetResourceHandle decides where
// the bitmap comes from.
BOOL CBitmap::LoadBitmap(UINT resourceId) { return Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId))); }
BOOL CBitmap::LoadBitmap(LPCSTR resourceName) { return Attach(::LoadBitmap(AfxGetResourceHandle(), resourceName)); }
DWORD CBitmap::GetBitmapBits(DWORD bytes, LPVOID bits) const {
  return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(bytes), bits));
}
DWORD CBitmap::SetBitmapBits(DWORD bytes, const void* bits) {
  return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), bytes, bits));
}
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return Temporary<CBitmap>(bitmap); }

BOOL CPalette::CreatePalette(LPLOGPALETTE palette) { return Attach(::CreatePalette(palette)); }
int CPalette::GetEntryCount() const {
  // For a palette, GetObject stores the number of entries as a WORD. A failed call returns 0 and
  // gives a count of 0.
  WORD n = 0;
  return GetObject(sizeof n, &n) ? n : 0;
}
UINT CPalette::GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const {
  return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
  return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), color);
}
CPalette* CPalette::FromHandle(HPALETTE palette) { return Temporary<CPalette>(palette); }

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
int CRgn::GetRgnBox(LPRECT rect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), rect); }
CRgn* CRgn::FromHandle(HRGN region) { return Temporary<CRgn>(region); }

// ---- device contexts ----------------------------------------------------------------

namespace {

// Counterpart of TempHolder for device contexts: the context is detached before the CDC is
// destroyed, because a CDC deletes the context it holds.
struct TempDc {
  CDC dc;
  ~TempDc() { dc.Detach(); }
};
// The handle alone is the key here, since CDC is the only wrapper class in this map.
thread_local std::unordered_map<HDC, std::unique_ptr<TempDc>> tempDcs;

}  // namespace

CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto it = tempDcs.find(dc);
  if (it != tempDcs.end()) return &it->second->dc;
  // Same sweep as in Temporary, with a lower limit: from 64 entries on, each new wrapper first
  // drops those of deleted contexts.
  if (tempDcs.size() >= 64) {
    for (auto i = tempDcs.begin(); i != tempDcs.end();) {
      if (::GetObjectType(i->first) == 0) i = tempDcs.erase(i);
      else ++i;
    }
  }
  auto holder = std::make_unique<TempDc>();
  holder->dc.Attach(dc);
  CDC* result = &holder->dc;
  tempDcs.emplace(dc, std::move(holder));
  return result;
}

void CDC::DeleteTempMap() { tempDcs.clear(); }
