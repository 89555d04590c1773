// Image lists: pictures of one size kept as icons (picture and mask) and drawn by index.
#include "control_internal.h"

#include <algorithm>

// Keeps lists of same-sized pictures, one icon per picture, behind handles that are plain pointers
// to KxImageList. Created lists are entered in one process-wide registry guarded by a mutex, and
// the other calls look a handle up there before they read through it. Bitmaps come in through
// AddStrip, which cuts a strip into parts, pairs each part with a mask and hands both to Append to
// become an icon. The list owns its icons: icons passed in or handed out are copies, and
// replacing, removing or destroying ends the stored ones.
struct KxImageList {
  int cx = 16, cy = 16;
  UINT flags = 0;
  std::vector<HICON> icons;
};

namespace {

std::mutex& ListsMutex() {
  static std::mutex m;
  return m;
}
// The vector is allocated once and never deleted, so it still exists if a list is used or
// destroyed while static objects are being torn down.
std::vector<KxImageList*>& Lists() {
  static auto* v = new std::vector<KxImageList*>();
  return *v;
}
// Compares pointer values only and never reads through the handle, so a destroyed or unknown
// handle can be tested as well as null.
bool Valid(HIMAGELIST list) {
  std::lock_guard<std::mutex> lock(ListsMutex());
  return list && std::find(Lists().begin(), Lists().end(), list) != Lists().end();
}

// A cx x cy part of a bitmap at column x, as a new bitmap of the screen's format.
HBITMAP Part(HBITMAP source, int x, int cx, int cy, bool mono) {
  HDC src = CreateCompatibleDC(nullptr);
  HDC dst = CreateCompatibleDC(nullptr);
  // The colour bitmap is made from the screen DC because a new memory DC holds a monochrome
  // bitmap, and a bitmap compatible with that would lose the colours.
  HBITMAP part = mono ? CreateBitmap(cx, cy, 1, 1, nullptr) : [&] {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, cx, cy);
    ReleaseDC(nullptr, screen);
    return b;
  }();
  HGDIOBJ o1 = SelectObject(src, source);
  HGDIOBJ o2 = SelectObject(dst, part);
  BitBlt(dst, 0, 0, cx, cy, src, x, 0, SRCCOPY);
  // The old bitmaps go back first: a bitmap still selected into a DC cannot be deleted or selected
  // into another one, and the caller does both with the part.
  SelectObject(src, o1);
  SelectObject(dst, o2);
  DeleteDC(src);
  DeleteDC(dst);
  return part;
}

// The mask of a part: 1 where the picture has the mask colour (transparent), else 0; the
// picture's masked pixels are made black so that the icon draws transparent there.
HBITMAP MaskFromColour(HBITMAP picture, int cx, int cy, COLORREF key) {
  HBITMAP mask = CreateBitmap(cx, cy, 1, 1, nullptr);
  HDC pic = CreateCompatibleDC(nullptr);
  HDC msk = CreateCompatibleDC(nullptr);
  HGDIOBJ o1 = SelectObject(pic, picture);
  HGDIOBJ o2 = SelectObject(msk, mask);
  for (int y = 0; y < cy; ++y) {
    for (int x = 0; x < cx; ++x) {
      // Only the 24 colour bits are compared, so flag bits in the top byte of either value do not
      // matter. The test must come before the pixel is blackened below.
      const bool transparent = (GetPixel(pic, x, y) & 0xFFFFFF) == (key & 0xFFFFFF);
      SetPixel(msk, x, y, transparent ? RGB(255, 255, 255) : RGB(0, 0, 0));
      if (transparent) SetPixel(pic, x, y, RGB(0, 0, 0));
    }
  }
  SelectObject(pic, o1);
  SelectObject(msk, o2);
  DeleteDC(pic);
  DeleteDC(msk);
  return mask;
}

// CreateIconIndirect copies both bitmaps, so the caller still owns them and deletes them. The
// answer is the new icon's index, or -1.
int Append(HIMAGELIST list, HBITMAP picture, HBITMAP mask) {
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = picture;
  ii.hbmMask = mask;
  HICON icon = CreateIconIndirect(&ii);
  if (!icon) return -1;
  list->icons.push_back(icon);
  return static_cast<int>(list->icons.size()) - 1;
}

// Cuts whole pictures from left to right and answers the index of the first: a strip 50 wide with
// cx 16 gives three pictures and ignores the last 2 columns. A key colour takes precedence over a
// mask bitmap.
int AddStrip(HIMAGELIST list, HBITMAP image, HBITMAP mask, const COLORREF* key) {
  if (!Valid(list) || !image) return -1;
  BITMAP bm{};
  if (!GetObject(image, sizeof(bm), &bm) || bm.bmWidth < list->cx) return -1;
  const int count = bm.bmWidth / list->cx;
  int first = -1;
  for (int i = 0; i < count; ++i) {
    HBITMAP picture = Part(image, i * list->cx, list->cx, list->cy, false);
    HBITMAP m = nullptr;
    if (key) {
      m = MaskFromColour(picture, list->cx, list->cy, *key);
    } else if (mask) {
      m = Part(mask, i * list->cx, list->cx, list->cy, true);
    } else {
      m = CreateBitmap(list->cx, list->cy, 1, 1, nullptr);  // all opaque
    }
    const int index = Append(list, picture, m);
    DeleteObject(picture);
    DeleteObject(m);
    if (index < 0) return -1;
    if (first < 0) first = index;
  }
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* list = new KxImageList();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  // The initial count only reserves room; the new list is still empty, and a negative count is
  // taken as 0.
  list->icons.reserve(static_cast<size_t>(std::max(0, initial)));
  std::lock_guard<std::mutex> lock(ListsMutex());
  Lists().push_back(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  {
    std::lock_guard<std::mutex> lock(ListsMutex());
    auto it = std::find(Lists().begin(), Lists().end(), list);
    if (!list || it == Lists().end()) return FALSE;
    // The list leaves the registry before its icons are destroyed, so a later call with the same
    // handle fails in the lookup and does not reach freed memory.
    Lists().erase(it);
  }
  for (HICON icon : list->icons) DestroyIcon(icon);
  delete list;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) { return Valid(list) ? static_cast<int>(list->icons.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!Valid(list)) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  if (!Valid(list) || !icon) return -1;
  // Copying first means that a failed copy leaves the list as it was. The caller keeps its own
  // icon.
  HICON copy = CopyIcon(icon);
  if (!copy) return -1;
  // A negative index appends; otherwise the index must name an existing icon, which the copy
  // replaces.
  if (index < 0) {
    list->icons.push_back(copy);
    return static_cast<int>(list->icons.size()) - 1;
  }
  if (index >= static_cast<int>(list->icons.size())) {
    DestroyIcon(copy);
    return -1;
  }
  DestroyIcon(list->icons[static_cast<size_t>(index)]);
  list->icons[static_cast<size_t>(index)] = copy;
  return index;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) { return AddStrip(list, image, mask, nullptr); }

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
  return AddStrip(list, image, nullptr, &maskColor);
}

// Index -1 empties the list. Removing one icon moves the later ones down: after removing 1 of
// four, the former 2 and 3 are 1 and 2.
BOOL ImageList_Remove(HIMAGELIST list, int index) {
  if (!Valid(list)) return FALSE;
  if (index == -1) {
    for (HICON icon : list->icons) DestroyIcon(icon);
    list->icons.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->icons.size())) return FALSE;
  DestroyIcon(list->icons[static_cast<size_t>(index)]);
  list->icons.erase(list->icons.begin() + index);
  return TRUE;
}

// The caller receives a copy and must destroy it; it stays usable after the list is gone.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  if (!Valid(list) || index < 0 || index >= static_cast<int>(list->icons.size())) return nullptr;
  return CopyIcon(list->icons[static_cast<size_t>(index)]);
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  if (!Valid(list) || index < 0 || index >= static_cast<int>(list->icons.size())) return FALSE;
  return DrawIconEx(dc, x, y, list->icons[static_cast<size_t>(index)], list->cx, list->cy, 0, nullptr, DI_NORMAL);
}
