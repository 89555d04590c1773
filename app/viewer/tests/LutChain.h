// The stages through which a cell draws its frame: 2D source, zoom and pan, a window table
// over the 16-bit stored values, graphic elements and blit, into an 8-bit output of a
// given size painted on a device context.
#pragma once

#include <widgetkit/ZRMFC_GAFactory.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>

#include <rastercore/TI_Raster.h>

#include <cstdint>
#include <vector>

namespace viewertest {

struct LutChain {
  // The table holds 65,536 entries from the lowest stored value (-32,768 when signed, 0
  // otherwise); false when the window stage refuses it.
  bool Build(const TI_Raster* frame, std::vector<uint8_t>& table, bool isSigned, int width, int height, CDC* dc) {
    src = new RPL_2DSource(nullptr);
    zoom = new RPL_ZoomPan(src);
    window = new RPL_LUT(zoom);
    ge = new RPL_GE(window);
    blt = new RPL_Blt(ge);
    pipeline.AddAllPreviousStages(blt, nullptr);
    src->SetOutRaster(0, frame);
    const bool taken = window->SetLUT(table.data(), isSigned ? -32768 : 0, 65536, 16, isSigned, 8, false);
    window->SetYInversion(true);
    out.width = width;
    out.height = height;
    out.bitsPerPixel = 8;
    out.RoundWidth();
    pipeline.SetOutputRaster(&out);
    pipeline.SetOutputDC(dc);
    ge->SetGraphics(&factory);
    return taken;
  }

  RPL_Pipeline pipeline;
  RPL_2DSource* src = nullptr;
  RPL_ZoomPan* zoom = nullptr;
  RPL_LUT* window = nullptr;
  RPL_GE* ge = nullptr;
  RPL_Blt* blt = nullptr;
  TI_Raster out;
  ZRMFC_GAFactory factory;
};

}  // namespace viewertest
