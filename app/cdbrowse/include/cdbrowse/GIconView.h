// The thumbnail strip of the viewer's view: one small rendering per image of the current
// series along the view's right edge (vertical) or bottom edge (horizontal), the active
// image framed; a click asks the view to show that image (message 1201).
#pragma once

#include <mfcui/CWnd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cdbrowse {

// Posted to the strip's parent when a thumbnail is clicked: wParam the image index, lParam 1.
constexpr UINT kMsgShowImage = WM_USER + 177;

// Display pixels of one image of the series: 8-bit grey or 24-bit RGB, rows top first,
// packed (width × bytes per pixel per row).
struct CdThumbnailText {
  std::string text;
  int corner = 0;  // 0 top left, 1 top right, 2 bottom left, 3 bottom right, 4 top middle, 5 bottom middle
};
struct CdThumbnailImage {
  std::vector<CdThumbnailText> texts;  // the image's thumbnail texts
  int width = 0;
  int height = 0;
  int bitsPerPixel = 8;
  int frames = 1;
  std::vector<uint8_t> pixels;
};

// The view side of the strip (implemented by the program's view).
class ICdThumbnailSource {
 public:
  virtual ~ICdThumbnailSource() = default;
  virtual int GetImageCount() = 0;
  // The image at index of the view's current series; false when it has no pixels (yet).
  virtual bool GetSerieImage(int index, bool loadedOnly, CdThumbnailImage& out) = 0;
};

// The grid of the strip for n images in a parent of W × H client pixels.
struct IconGrid {
  int size = 0;
  int columns = 1;
  int rows = 1;
  bool valid = false;
  bool vScroll = false;
  bool hScroll = false;
  RECT strip{};      // in the parent's client coordinates
  int rangeMax = 0;  // scroll range 0 .. rangeMax
  int page = 0;
};
IconGrid ComputeIconGrid(bool vertical, int n, int W, int H, int formerColumns, int formerRows);

class CGIconView;

class CGIconWnd : public CWnd {
 public:
  CGIconWnd(CGIconView* strip, int index) : m_strip(strip), m_index(index) {}
  ~CGIconWnd() override;
  int Index() const { return m_index; }
  bool IsActive() const { return m_active; }
  bool IsRendered() const { return m_rendered; }
  void SetActive(bool active);
  void Invalidate() { m_rendered = false; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Render();
  void Paint();

  CGIconView* m_strip;
  int m_index;
  bool m_active = false;
  bool m_rendered = false;
  int m_picWidth = 0;
  int m_picHeight = 0;
  std::vector<uint8_t> m_picture;  // 24-bit BGR, rows top first, 4-byte aligned rows
  std::vector<CdThumbnailText> m_texts;
};

class CGIconView : public CWnd {
 public:
  explicit CGIconView(bool vertical = true) : m_vertical(vertical) {}
  ~CGIconView() override;

  BOOL Create(CWnd* parent);
  bool IsVertical() const { return m_vertical; }
  // Shows the series' images; false (and no thumbnail) when they cannot be created.
  bool SetSerie(ICdThumbnailSource* series);
  void RecalcLayout();
  void SetActiveIcon(int index, bool bringIntoView);
  void UpdateAllIcons();
  bool GetImage(int index, bool loadedOnly, CdThumbnailImage& out);

  int ImageCount() const { return m_count; }
  const IconGrid& Grid() const { return m_grid; }
  int ScrollPos() const { return m_pos; }
  CGIconWnd* Icon(int index) { return index >= 0 && index < m_count ? m_icons[index].get() : nullptr; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool PlaceStrip();
  void PlaceIcons();
  void DestroyIcons();
  void ScrollTo(int pos);
  void OnScroll(int code, int track);
  void PaintBackground();

  bool m_vertical;
  ICdThumbnailSource* m_series = nullptr;
  std::vector<std::unique_ptr<CGIconWnd>> m_icons;
  int m_count = 0;
  int m_columns = 1;
  int m_rows = 1;
  IconGrid m_grid;
  int m_pos = 0;
};

}  // namespace cdbrowse
