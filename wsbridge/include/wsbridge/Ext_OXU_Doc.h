// The concrete workspace document: its files in the folders of the program's registry.
#pragma once

#include <advworkspace/OXU_Doc.h>
#include <wsbridge/Ext_Configuration.h>

class Ext_OXU_Frame;
class Dat_PatientData;

class Ext_OXU_Doc : public OXU_Doc, public Ext_Configuration {
  DECLARE_DYNCREATE(Ext_OXU_Doc)

 public:
  Ext_OXU_Doc();
  ~Ext_OXU_Doc() override;

  std::string GetConfigFilePath() override { return Ext_Configuration::GetConfigFilePath(); }
  std::string GetLayoutFilePath() override { return Ext_Configuration::GetLayoutFilePath(); }
  std::string GetLayoutSchemaPath() override { return Ext_Configuration::GetLayoutSchemaPath(); }

  BOOL OnNewDocument() override;

  // Series summed over every patient and study of the data manager.
  unsigned int GetSeriesCount();
  // Adds the patient (the data manager takes the caller's reference).
  void AddPatient(Dat_PatientData* patient);

  Ext_OXU_Frame* GetFrame() const { return m_frame; }
  void SetFrame(Ext_OXU_Frame* frame) { m_frame = frame; }

 private:
  Ext_OXU_Frame* m_frame = nullptr;  // not owned
};
