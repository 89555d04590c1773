// The top of a manager tree: it turns commands that climbed up into commands offered
// down, and decides by the synchronisation flags which branches receive them.
#pragma once

#include <viewgrid/Dsp_GrpManager.h>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace XML {
class CGXML;
}

class CWnd;
class Dat_Data;
class ZRMFC_MenuXP;

// The host frame of a workspace, told of display events.
class Dsp_IClientNotifier {
 public:
  virtual ~Dsp_IClientNotifier();
  virtual void Notify(const char* notification, const char* value) = 0;
};

class Dsp_RootManager : public Dsp_GrpManager {
 public:
  explicit Dsp_RootManager(Dsp_Layout* layout = nullptr);
  Dsp_RootManager(const Dsp_RootManager& other) = default;
  Dsp_RootManager& operator=(const Dsp_RootManager& other) = default;
  ~Dsp_RootManager() override;

  bool SendUpCommand(Dsp_Command* command, Dsp_Manager* from) override;
  bool PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) override;
  // True when the mask and the root's sync flags share a bit.
  bool GetSync(int mask) override;
  void Accept(Dsp_Visitor& visitor) override;
  // Does nothing: the root's children hold their own data structures.
  void InitData(Dsp_Manager* other) override;
  using Dsp_GrpManager::InitData;
  // Pass 0 of the whole tree at once, pass 1 on the background worker; a pass 1 still
  // running is interrupted first.
  void Draw() override;
  // Every child is placed in the same area the root receives.
  void CalculateRect(TI_Rect area) override;
  // A comparison layout: at least two children.
  bool ComparativeConfiguration() override;

  virtual CWnd* GetCWnd() { return m_hostWindow; }
  virtual void SetCWnd(CWnd* window) { m_hostWindow = window; }
  using Dsp_Manager::SetGrpData;
  // Gives the group data to child number index; false for an index beyond the children.
  virtual bool SetGrpData(unsigned int index, Dsp_Dat_GrpData* data);
  // Loads the series with that running number into child number index.
  virtual bool SelectData(unsigned int index, unsigned int seriesNumber);
  // Loads the series with that running number into the manager and announces it (a
  // data-changed command from the root); the number becomes the current series number.
  virtual bool SelectData(Dsp_Manager* manager, unsigned int seriesNumber);
  // Loads the series addressed by its three positions into child number index.
  virtual bool SelectData(unsigned int index, unsigned int patient, unsigned int study, unsigned int series);

  int GetCurSeriesIndex() const { return m_currentSeries; }
  Dsp_IClientNotifier* GetClientNotifier() const { return m_clientNotifier; }
  void SetClientNotifier(Dsp_IClientNotifier* notifier) { m_clientNotifier = notifier; }
  // Tells the client notifier, when there is one, the class of the window that became
  // active ("NOTIFICATION_ACTIVE_WINDOW_NATURE", value "class " and the class name).
  void NotifyActiveWindow(CWnd& window);
  // The group's initialisation, then the initially active window becomes the active one.
  void Initialize() override;
  // The workspace configuration of this tree; the framework itself does not read it.
  void o_setNodeConfig(XML::CGXML* document, xercesc::DOMNode* node) {
    m_configDocument = document;
    m_configNode = node;
  }
  XML::CGXML* o_GetGXML() const { return m_configDocument; }
  xercesc::DOMNode* o_getNodeConfig() const { return m_configNode; }
  // Loading is the workspaces' business.
  void LoadData() {}
  // The series menu of the image windows: every node below `node` with a menu title
  // becomes an item numbered from *id + 1 on, depth first (disabled when the node is not
  // active). The form without node starts from the data manager.
  bool FillGeneralMenu(unsigned int* id, ZRMFC_MenuXP* menu, Dat_Data* node);
  bool FillGeneralMenu(unsigned int* id, ZRMFC_MenuXP* menu);

 private:
  static bool DrawPass(void* root, int pass);

  CWnd* m_hostWindow = nullptr;                    // not owned
  xercesc::DOMNode* m_configNode = nullptr;        // not owned
  XML::CGXML* m_configDocument = nullptr;          // not owned
  int m_currentSeries = -1;
  Dsp_IClientNotifier* m_clientNotifier = nullptr;  // not owned
};
