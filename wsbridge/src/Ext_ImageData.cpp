/*
 * Wraps an image already in memory as a node of the data tree, either by copying it into the image
 * object the base holds or by putting the caller's pointer in its place. Both constructors then
 * run InitFromImage, which reads everything from m_image, so m_image must hold its final image by
 * then. A null or uninitialised image ends construction before that step.
 */
#include <wsbridge/Ext_ImageData.h>

#include <catalog/Dat_Data.h>
#include <corekit/nsModality.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGSlicePlan.h>

Ext_ImageData::Ext_ImageData(CDICOMImage* image, Dat_Data* parent) : Dat_ImageData(parent) {
  m_loaded.store(false);
  if (!image || !image->IsImageInitialised() || !m_image) return;
  m_image->Copy(*image);
  InitFromImage(parent);
}

Ext_ImageData::Ext_ImageData(CDICOMImage* image, Dat_Data* parent, Borrowed) : Dat_ImageData(parent) {
  m_loaded.store(false);
  if (!image || !image->IsImageInitialised() || !m_image) return;
  // The base's own image is released before its pointer is overwritten, or it would leak. Clearing
  // m_ownsImage marks the new one as belonging to the caller.
  delete m_image;
  m_image = image;
  m_ownsImage = false;
  InitFromImage(parent);
}

void Ext_ImageData::InitFromImage(Dat_Data* parent) {
  m_width = static_cast<float>(m_image->GetWidth());
  m_height = static_cast<float>(m_image->GetHeight());
  int frames = m_image->o_nGetNumberOfFrame();
  // A count of zero or less is taken as a single frame.
  m_numberOfFrames = frames > 0 ? static_cast<uint32_t>(frames) : 1u;
  // An identifier that is already set is kept.
  if (m_frameOfReferenceUID.empty()) m_image->GetFrameOfReferenceUID(&m_frameOfReferenceUID);
  InitSlice();
  // The series node the viewer builds for the workspace knows no modality of its own; the
  // workspaces read it (the CT unit of the voxel values, the windowing presets), so the
  // first image that states one gives it.
  if (auto* series = dynamic_cast<Dat_SeriesData*>(parent))
    if (series->GetModality() == nsModality::MODALITY_UNKNOWN)
      series->SetModality(nsModality::GetModalityTypeEx(GetDicomImageValue(DE_Modality, 0).c_str()));
}

Ext_ImageData::~Ext_ImageData() = default;

void Ext_ImageData::InitSlice() {
  CGSlicePlan* plan = m_image ? m_image->GetGSlicePlan() : nullptr;
  // Without an initialised plan, m_slice keeps the values it had.
  if (!plan || !plan->IsInit()) return;
  const double position[3] = {plan->m_position.x, plan->m_position.y, plan->m_position.z};
  const double row[3] = {plan->m_rowDirection.x, plan->m_rowDirection.y, plan->m_rowDirection.z};
  const double column[3] = {plan->m_columnDirection.x, plan->m_columnDirection.y, plan->m_columnDirection.z};
  for (int i = 0; i < 3; ++i) {
    m_slice.position[i] = static_cast<float>(position[i]);
    m_slice.rowDirection[i] = static_cast<float>(row[i]);
    m_slice.columnDirection[i] = static_cast<float>(column[i]);
  }
  // X belongs to the row direction and the width, Y to the column direction and the height:
  // m_dWidth 512 with m_dSpacingX 0.5 gives 512 columns spaced 0.5 apart.
  m_slice.spacingAlongRow = static_cast<float>(plan->m_dSpacingX);
  m_slice.spacingAlongColumn = static_cast<float>(plan->m_dSpacingY);
  m_slice.columns = static_cast<int32_t>(plan->m_dWidth);
  m_slice.rows = static_cast<int32_t>(plan->m_dHeight);
  float thickness = m_image->GetSliceThickness();
  // A thickness of zero or less leaves the slice's existing value.
  if (thickness > 0) m_slice.sliceThickness = thickness;
}
