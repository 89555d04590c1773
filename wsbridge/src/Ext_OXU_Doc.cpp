/*
 * Sets up the data manager of a new workspace document, through which patients are then added and
 * their series counted.
 */
#include <wsbridge/Ext_OXU_Doc.h>

#include <catalog/Dat_Data.h>
#include <shapekit/GE_Manager.h>
#include <wsbridge/Ext_Messages.h>

IMPLEMENT_DYNCREATE(Ext_OXU_Doc, OXU_Doc)

Ext_AddFileRequest::~Ext_AddFileRequest() { delete m_pGEManager; }

Ext_OXU_Doc::Ext_OXU_Doc() = default;

Ext_OXU_Doc::~Ext_OXU_Doc() = default;

BOOL Ext_OXU_Doc::OnNewDocument() {
  if (!OXU_Doc::OnNewDocument()) return FALSE;
  SetDataManager(new Dat_Manager(nullptr));
  return TRUE;
}

// Adds up the series of each study of each patient; without a data manager the count is 0, which
// opens no layout.
unsigned int Ext_OXU_Doc::GetSeriesCount() {
  unsigned int count = 0;
  if (Dat_Manager* data = GetDataManager())
    for (Dat_Data* patient : data->GetData())
      for (Dat_Data* study : patient->GetData()) count += study->GetCount();
  return count;
}

void Ext_OXU_Doc::AddPatient(Dat_PatientData* patient) {
  if (Dat_Manager* data = GetDataManager(); data && patient) data->AddData(patient);
}
