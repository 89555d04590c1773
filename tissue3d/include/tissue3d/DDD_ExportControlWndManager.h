// The export panel of the 3D export layouts (layout type "ExportDDDControl"): the export
// protocol form of the volume base, listing the 3D group's export protocols (read from the
// workspace's configuration). Choosing a protocol makes it the group's current one and
// sets the export windows beside it to its pictures: the first and the last picture of its
// turn and the middle one, projected as the protocol says (MIP, sum or rendering).
#pragma once

#include <viewgrid/Dsp_WndManager.h>

#include <memory>

class DDD_ExportProtocol;
class DDD_GrpManager;
class Vol_ProtocolForm;

class DDD_ExportControlWndManager : public Dsp_WndManager {
 public:
  DDD_ExportControlWndManager();
  ~DDD_ExportControlWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  // Creates the panel's window and the form inside it, filled with the group's protocols.
  void Initialize() override;
  // The panel shows the form only: none of the image windows' elements (no "no data").
  void InitializeGEM(GE_Manager*, Dsp_WndManager*) override {}

  Vol_ProtocolForm* GetForm() const { return m_form.get(); }
  // Lists the group's protocols again, selects its current one and applies it (the group
  // calls it once it has read its protocols).
  void Refresh();
  // Makes the form's current protocol the group's and sets the export windows to it;
  // false when there is no protocol or no 3D group.
  bool ApplyCurrentProtocol();
  // A notification of the form (its selection changed, a protocol was reset).
  bool OnFormNotification(int code);

  static constexpr unsigned int kFormId = 27100;

 private:
  DDD_GrpManager* GetDDDGroup();

  std::shared_ptr<Dsp_Params> m_params;
  std::unique_ptr<Vol_ProtocolForm> m_form;
};
