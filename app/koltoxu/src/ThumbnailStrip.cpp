/*
 * Feeds a series to an icon view and manages that view's life as the shown series changes.
 * CSerieThumbnailSource converts loaded images to small pixel buffers on request. ThumbnailStrip
 * owns both the view and the source, and hands the source to the view by plain pointer. Ensure
 * builds the pair for one series, ShowFor makes it visible or hides it, and Refresh brings it up
 * to date when images arrive.
 */
#include "ThumbnailStrip.h"

#include <koltoxu/VARNViewer.h>
#include <koltoxu/ViewLayout.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <imagebank/CVARNImage.h>
#include <rastercore/TI_Raster.h>
#include <cdbrowse/GIconView.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The series as the thumbnail strip reads it: one thumbnail per display position, made of
// the loaded image's current frame stretched over its grey range (8 bits), or its colours.
class CSerieThumbnailSource : public cdbrowse::ICdThumbnailSource {
 public:
  // The series is borrowed, not owned, and has to outlive this source.
  explicit CSerieThumbnailSource(CVARNSerie* serie) : m_serie(serie) {}
  CVARNSerie* Serie() const { return m_serie; }
  // Counts the announced images, so positions exist for images that are still to arrive;
  // GetSerieImage returns false for those.
  int GetImageCount() override { return m_serie ? m_serie->GetImageCountExpected() : 0; }
  bool GetSerieImage(int index, bool loadedOnly, cdbrowse::CdThumbnailImage& out) override {
    (void)loadedOnly;  // an image that is not loaded has no pixels to show
    CViewerImage* image = m_serie ? m_serie->GetImage(index) : nullptr;
    if (!image || !image->IsAvailable() || !image->GetImageObject()) return false;
    CVARNImage* object = image->GetImageObject();
    const int frame = std::max(image->GetCurrentFrame(), 0);
    TI_Raster raster;
    // Once the raster is obtained, ReleaseFrame below must be reached. An unsupported pixel depth
    // therefore clears ok instead of returning at once.
    if (!object->GetRaster(&raster, static_cast<unsigned>(frame))) return false;
    out = cdbrowse::CdThumbnailImage();
    out.width = raster.width;
    out.height = raster.height;
    out.frames = std::max(image->GetFrameCount(), 1);
    const size_t n = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height);
    bool ok = true;
    if (raster.bitsPerPixel == 24) {
      out.bitsPerPixel = 24;
      const auto* p = static_cast<const uint8_t*>(raster.data);
      // Copies the colour rows as one block of three bytes per pixel, which relies on rows without
      // padding.
      out.pixels.assign(p, p + n * 3);
    } else if (raster.bitsPerPixel == 8 || raster.bitsPerPixel == 16) {
      out.bitsPerPixel = 8;
      // Widening to int lets signed and unsigned samples of 8 or 16 bits share the same scaling.
      std::vector<int> values(n);
      for (size_t i = 0; i < n; ++i) {
        if (raster.bitsPerPixel == 8)
          values[i] = raster.isSigned ? static_cast<const int8_t*>(raster.data)[i] : static_cast<const uint8_t*>(raster.data)[i];
        else
          values[i] =
              raster.isSigned ? static_cast<const int16_t*>(raster.data)[i] : static_cast<const uint16_t*>(raster.data)[i];
      }
      const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
      // The darkest value maps to 0 and the brightest to 255: for a range of -1000 to 3000, the
      // value 1000 gives 2000 * 255 / 4000 = 127. A span of at least 1 keeps a uniform image from
      // dividing by zero; it comes out all 0.
      const int low = values.empty() ? 0 : *lo, span = values.empty() ? 1 : std::max(1, *hi - *lo);
      out.pixels.resize(n);
      for (size_t i = 0; i < n; ++i) out.pixels[i] = static_cast<uint8_t>((values[i] - low) * 255 / span);
    } else {
      ok = false;
    }
    // The pixels have been copied into out by now, so the frame can be released.
    object->ReleaseFrame(frame);
    // A mammogram's thumbnail names its study date above and its kind or view below.
    std::string top, bottom;
    if (ok && image->BuildThumbnailTexts(top, bottom)) {
      if (!top.empty()) out.texts.push_back({top, 4});
      if (!bottom.empty()) out.texts.push_back({bottom, 5});
    }
    return ok && n > 0;
  }

 private:
  CVARNSerie* m_serie;
};

ThumbnailStrip::ThumbnailStrip() = default;
// Defined here, where CSerieThumbnailSource is complete: the header just declares it, and
// unique_ptr needs the full type to delete it.
ThumbnailStrip::~ThumbnailStrip() = default;

bool ThumbnailStrip::IsWanted(CVARNSerie* serie) {
  CVARNViewerApp* app = GetViewerApp();
  return serie && serie->GetThumbnailsShown() && app && app->GetPreferences().showIcons &&
         koltoxu::ModalityAllowsThumbnails(serie->GetModality());
}

bool ThumbnailStrip::Ensure(CWnd* parent, CVARNSerie* serie) {
  // An unwanted series or a missing parent window leaves an existing strip untouched, even one
  // made for another series, and the result tells whether there is one.
  if (!IsWanted(serie) || !parent || !parent->m_hWnd) return m_view != nullptr;
  if (m_view && m_serie == serie) {
    m_view->RecalcLayout();
    return true;
  }
  if (m_view) {
    // The window is destroyed before the reference to its object is dropped.
    if (m_view->m_hWnd) m_view->DestroyWindow();
    m_view.reset();
  }
  CVARNViewerApp* app = GetViewerApp();
  auto strip = std::make_shared<cdbrowse::CGIconView>(app ? app->GetPreferences().displayIconsVertically : true);
  if (!strip->Create(parent)) {
    m_serie = nullptr;
    return false;
  }
  // Replaces the previous source after the strip that was reading it has been let go above.
  m_source = std::make_unique<CSerieThumbnailSource>(serie);
  strip->SetSerie(m_source.get());
  m_view = strip;
  m_serie = serie;
  return true;
}

void ThumbnailStrip::ShowFor(CWnd* parent, CVARNSerie* serie) {
  if (IsWanted(serie)) {
    if (Ensure(parent, serie) && m_view->m_hWnd) m_view->ShowWindow(SW_SHOW);
  } else if (m_view && m_view->m_hWnd) {
    // Hiding keeps the strip and its series, so showing the same series again needs no new window.
    m_view->ShowWindow(SW_HIDE);
  }
}

void ThumbnailStrip::Destroy() {
  if (!m_view) return;
  if (m_view->m_hWnd) m_view->DestroyWindow();
  m_view.reset();
  m_serie = nullptr;
}

bool ThumbnailStrip::IsShown() const { return m_view && m_view->m_hWnd && m_view->IsWindowVisible(); }

int ThumbnailStrip::Width() const {
  if (!IsShown()) return 0;
  CRect r;
  m_view->GetWindowRect(&r);
  return r.Width();
}

int ThumbnailStrip::Height() const {
  if (!IsShown()) return 0;
  CRect r;
  m_view->GetWindowRect(&r);
  return r.Height();
}

void ThumbnailStrip::SetActiveIcon(int index) {
  if (IsShown()) m_view->SetActiveIcon(index, true);
}

bool ThumbnailStrip::Refresh(CVARNSerie* serie, CViewerImage* active) {
  if (!m_view || !m_view->m_hWnd || !serie || m_serie != serie) return false;
  // Equal counts mean the same positions, so redrawing is enough. If the strip holds 20 and the
  // series now announces 25, it reads the series again and the caller is told.
  if (m_view->ImageCount() == serie->GetImageCountExpected()) {
    m_view->UpdateAllIcons();
    return false;
  }
  m_view->SetSerie(m_source.get());
  int found = 0;
  if (active) {
    const int wanted = serie->GetDisplayIndex(active);
    for (int k = 0; k < m_view->ImageCount(); ++k) {
      CViewerImage* image = serie->GetImage(k);
      // The search ends at the first position whose image is not available. The active image is
      // thus marked when everything before it is available too; otherwise the mark goes to
      // position 0.
      if (!image || !image->IsAvailable()) break;
      if (k == wanted) {
        found = k;
        break;
      }
    }
  }
  m_view->SetActiveIcon(found, true);
  return true;
}
