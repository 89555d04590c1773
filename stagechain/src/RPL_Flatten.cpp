/*
 * Merges the overlay rasters of its input into the image, and sharpens images with an unsharp
 * filter. RPL_Flatten brings raster 0 of its input into its single output, then writes the further
 * rasters over it in index order. RPL_Filter works raster by raster on depths of 8 to 16 bits.
 * Both take their output geometry from the input, and both allow for input and output being the
 * same pixel memory.
 */
#include <stagechain/RPL_Flatten.h>
#include <stagechain/RPL_Pipeline.h>

#include <rastercore/TI_Filters.h>
#include <win32/diagnostics.h>

// ---- RPL_Flatten ------------------------------------------------------------------------

// Overlays are painted white until the viewer sets its colour.
RPL_Flatten::RPL_Flatten(RPL_Stage* input) : RPL_Stage(input), m_colour(0xFFFFFF) {
  m_type = RPL_TYPE_FLATTEN;
  m_sharedOutput = true;
}

RPL_Flatten::RPL_Flatten(const RPL_Flatten& other) : RPL_Stage(other), m_colour(other.m_colour) {}

bool RPL_Flatten::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_Flatten") || RPL_Stage::IsKindOf(name);
}
const char* RPL_Flatten::GClassName() const { return "RPL_Flatten"; }

void RPL_Flatten::Copy(RPL_Stage& other) {
  RPL_Stage::Copy(other);
  // Another kind of stage has no colour to give, so this one keeps its own.
  if (auto* f = dynamic_cast<RPL_Flatten*>(&other)) m_colour = f->m_colour;
}

void RPL_Flatten::CalcOutRasterProps([[maybe_unused]] int i, TI_Raster* r) {
  if (const TI_Raster* in = InputRaster(0)) TakeDescription(*r, *in);
  r->interleaved = true;
}

bool RPL_Flatten::AllocateOutputRasters([[maybe_unused]] unsigned n, bool sizeOnly) {
  // One output however many rasters the input has, since the overlays end up in raster 0.
  return RPL_Stage::AllocateOutputRasters(1, sizeOnly);
}

RPL_Stage* RPL_Flatten::Clone() { return new RPL_Flatten(*this); }

void RPL_Flatten::Work([[maybe_unused]] int i) {
  RPL_Stage* in = GetInputStage(0);
  TI_Raster* out = GetOutRaster(0);
  if (!in || !out || !out->data) return;
  TI_Raster* image = in->GetOutRaster(0);
  if (!image || !image->data) return;
  // Equal pointers mean the image already lies in these pixels, so only the overlays remain to be
  // written.
  if (out->data != image->data) {
    KxDiagnosticAt(KxLevel::Trace, "copying.\n");
    out->CopyData(*image, false);
  }
  for (int k = 1; k < in->GetNOutRasters(); ++k) {
    TI_Raster* layer = in->GetOutRaster(k);
    if (!layer || !layer->data) continue;
    // A 1-bit layer is a mask and is painted in m_colour; a deeper layer brings its own pixel
    // values.
    if (layer->bitsPerPixel == 1)
      out->BinaryWriteOver(layer, m_colour);
    else
      out->WriteOver(layer, 0, 0);
  }
}

// ---- RPL_Filter -------------------------------------------------------------------------

RPL_Filter::RPL_Filter(RPL_Stage* input) : RPL_Stage(input), m_amount(10.0f) {}

RPL_Filter::RPL_Filter(const RPL_Filter& other) : RPL_Stage(other), m_amount(10.0f) {}

bool RPL_Filter::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_Filter") || RPL_Stage::IsKindOf(name);
}
const char* RPL_Filter::GClassName() const { return "RPL_Filter"; }

void RPL_Filter::SetAmount(float amount) {
  m_amount = amount;
  Invalidate();
}

void RPL_Filter::CalcOutRasterProps(int i, TI_Raster* r) {
  if (const TI_Raster* in = InputRaster(i)) TakeDescription(*r, *in);
}

bool RPL_Filter::InapplicableForRaster(int i) {
  // The depth tested is that of this stage's own raster, so the filter counts as inapplicable
  // until raster i exists.
  const TI_Raster* own = (i >= 0 && i < GetNOutRasters()) ? m_outRasters[static_cast<size_t>(i)] : nullptr;
  return !own || own->bitsPerPixel < 8 || own->bitsPerPixel > 16;
}

RPL_Stage* RPL_Filter::Clone() { return new RPL_Filter(*this); }

void RPL_Filter::Work(int i) {
  TI_Raster* in = InputRaster(i);
  TI_Raster* out = GetOutRaster(i);
  if (!in || !out || !in->data || !out->data) return;
  // A raster passed through at its first allocation views the input: nothing to do.
  if (in->data == out->data || in->width != out->width || in->height != out->height) return;
  // The filter reads and writes lines without padding.
  const bool packed = in->GetLineBytes() == (in->bitsPerPixel + 7) / 8 * in->width &&
                      out->GetLineBytes() == (out->bitsPerPixel + 7) / 8 * out->width;
  // A 12-bit raster 512 pixels wide is packed at (12 + 7) / 8 * 512 = 1024 bytes a line.
  if (!packed) return;
  // Depths of 9 to 16 bits share the two-byte filter, which is also told the sign; 8-bit pixels
  // are taken as unsigned.
  if (in->bitsPerPixel == 8)
    TI_Unsharp3Filter(static_cast<unsigned char*>(in->data), static_cast<unsigned char*>(out->data), in->width,
                      in->height, m_amount);
  else if (in->bitsPerPixel > 8 && in->bitsPerPixel <= 16)
    TI_Unsharp3Filter(static_cast<short*>(in->data), static_cast<short*>(out->data), in->width, in->height, m_amount,
                      in->isSigned);
}
