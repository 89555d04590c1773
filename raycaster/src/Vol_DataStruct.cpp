/*
 * Connects a display manager to the volume built from a series and passes on that volume's
 * rescale. Init must succeed before the getters give the volume's own values; without a volume
 * they answer slope 1 and intercept 0, which leaves raw values unchanged.
 */
#include <raycaster/Vol_DataStruct.h>

#include <raycaster/Vol_Dat_GrpData.h>

#include <rastercore/TI_VolData.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_RootManager.h>

#include <mfcui/afxwin.h>

Vol_DataStruct::~Vol_DataStruct() = default;

bool Vol_DataStruct::Init(Dsp_Manager* manager, Dat_SeriesData* series) {
  if (!manager) return false;
  Dsp_GrpManager* parent = manager->GetParent();
  unsigned int index = 0;
  // The manager must already be registered with its parent, as its index there goes along with the
  // window message to SetData.
  if (!parent || !parent->GetManagerIndex(&index, manager)) return false;
  auto* data = new Vol_Dat_GrpData(nullptr);
  manager->SetGrpData(data);  // the creation reference passes to the manager
  Dsp_RootManager* root = manager->GetRootManager();
  CWnd* window = root ? root->GetCWnd() : nullptr;
  HWND handle = window ? window->GetSafeHwnd() : nullptr;
  if (data->SetData(series, handle, WM_USER + 1, index)) {
    m_volume = data->GetVolData();
    return true;
  }
  m_volume = nullptr;
  manager->deleteData();
  return false;
}

Dsp_DataStruct* Vol_DataStruct::Clone() { return new Vol_DataStruct(*this); }

float Vol_DataStruct::GetRescaleSlope() { return m_volume ? m_volume->GetRescaleSlope() : 1.0f; }

float Vol_DataStruct::GetRescaleIntercept() { return m_volume ? m_volume->GetRescaleIntercept() : 0.0f; }
