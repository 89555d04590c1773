// Renders a viewer image the way its cell does: the frame through the pipeline (2D source,
// zoom and pan, window LUT, graphic elements, blit) with the display state of its current
// presentation and the given managers, into a 24-bit canvas.
#pragma once

#include "DisplayFixture.h"
#include "LutChain.h"

#include <viewer/CParametresImage.h>
#include <viewer/CViewerImage.h>

#include <imagebank/CGLUT.h>
#include <imagebank/CVARNImage.h>
#include <rastercore/TI_ScreenTransforms.h>

#include <boost/shared_ptr.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace viewertest {

// Magenta, which a grey image cannot contain, so places that the image leaves unpainted stand out.
constexpr COLORREF kBackground = RGB(255, 0, 255);

// The pipeline is given the addresses of the frame, output and zoom parameters held here, so an
// object must stay where it was built and not be copied.
struct Rendering {
  Rendering(CViewerImage& image, CParametresImage& state, int width, int height,
            std::vector<boost::shared_ptr<GE_Manager>> managers, CGDicomLut* presentationLut = nullptr)
      : canvas(width, height, kBackground), image_(&image), managers_(std::move(managers)) {
    CVARNImage* object = image.GetImageObject();
    EXPECT_TRUE(object->GetRaster(&frame, 0));
    LutParam p;
    p.nWidth = static_cast<int>(std::lround(state.GetWindowWidth()));
    p.nCenter = static_cast<int>(std::lround(state.GetWindowCenter()));
    p.nBits = 16;
    p.bInverted = state.IsShownInverted();
    p.bSigned = object->IsSigned();
    p.dSlope = state.GetRescaleSlope();
    p.dIntercept = state.GetRescaleIntercept();
    p.pVoiLut = state.GetCurrentVOILutIndex() >= 0 ? state.GetCurrentDicomLut() : nullptr;
    p.pModalityLut = state.GetModalityLut();
    p.pPresentationLut = presentationLut;
    lut.Set(p);
    const bool isSigned = object->IsSigned();
    table.resize(65536);
    for (int v = 0; v < 65536; ++v) {
      // The table starts at the lowest stored value, while the LUT buffer is indexed by the
      // value's 16-bit pattern. When signed, v = 0 means -32,768 and reads entry 32,768, and v =
      // 32,768 means 0 and reads entry 0.
      const int stored = isSigned ? v - 32768 : v;
      table[static_cast<size_t>(v)] = lut.GetLutBuffer()[static_cast<uint16_t>(stored)];
    }
    EXPECT_TRUE(chain.Build(&frame, table, isSigned, width, height, canvas.dc()));
    // The deleters do nothing: managers_ does the owning. Places without a manager stay null.
    std::shared_ptr<GE_Manager> held[4];
    for (size_t i = 0; i < managers_.size() && i < 4; ++i)
      held[i] = std::shared_ptr<GE_Manager>(managers_[i].get(), [](GE_Manager*) {});
    chain.ge->SetGEMs(held[0], held[1], held[2], held[3]);
    state.SetOutputSize(width, height);
    // The zoom policy needs the output size set above, and it must finish before the parameters
    // are taken from the state.
    state.ApplyZoomPolicyFactor();
    state.ApplyZoomPolicy(&image, frame, chain.out);
    params = TI_ZoomParams(state);
    chain.zoom->SetZoomParams(&params);
    Render();
    toImage = TI_Screen2ImageTrans(&frame, &chain.out, &params);
  }
  ~Rendering() {
    // Gives back the frame obtained in the constructor, if there was one.
    if (frame.data) image_->GetImageObject()->ReleaseFrame(0);
  }
  void Render() {
    canvas.dc()->FillSolidRect(0, 0, chain.out.width, chain.out.height, kBackground);
    // Invalidating from the source on makes a second call draw elements changed since the first.
    chain.pipeline.Invalidate(RPL_TYPE_SOURCE);
    chain.pipeline.Render(false);
  }
  // The image point shown at the centre of output pixel (x, y).
  TI_3Vec ImagePoint(int x, int y) const { return TI_3Vec(x + 0.5f, y + 0.5f, 0.0f) * toImage; }

  displaytest::Canvas canvas;
  CViewerImage* image_;
  std::vector<boost::shared_ptr<GE_Manager>> managers_;
  TI_Raster frame;
  TI_ZoomParams params;
  TI_Mat toImage;
  CGLUT lut;
  std::vector<uint8_t> table;
  // Declared last and so destroyed first, while the objects it points to still exist.
  LutChain chain;
};

}  // namespace viewertest
