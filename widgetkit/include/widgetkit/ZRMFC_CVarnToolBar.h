// The docked toolbar window whose whole content (size, docking side, colours, fonts,
// containers and controls) comes from three XML documents: the layout, the identifier
// configuration and the language texts. A dialog bar made from an empty template; its
// controls reach the owner frame as commands and are driven by command identifier.
#pragma once

#include <widgetkit/ZRMFC_CContainer.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_ConfigLangTagXml.h>

#include <corekit/CCallBack.h>
#include <domkit/CGXML.h>
#include <imagebank/CGArray.h>
#include <mfc/CArray.h>
#include <mfcui/afxwin.h>

#include <memory>
#include <string>

// The windows registered under one command identifier (not owned).
class CWndID {
 public:
  explicit CWndID(int id = -1) : m_id(id) {}
  CArray<CWnd*, CWnd*> m_windows;
  int32_t m_id;
};

// Every control window of a toolbar by command identifier.
class CCtrlArray : public CGArray<CWndID> {
 public:
  CCtrlArray();
  // The first entry of that identifier, or null.
  CWndID* o_Find(int id) const;
  // Appends the window to the entry of its identifier, or a new entry; always true.
  bool AddButtonCtrl(int id, CWnd* window);
};

// Docking sides of the "posDocking" attribute.
enum ZRMFC_eDockingSide : int32_t {
  ZRMFC_DOCK_LEFT = 0,
  ZRMFC_DOCK_RIGHT = 1,
  ZRMFC_DOCK_TOP = 2,
  ZRMFC_DOCK_BOTTOM = 3,
};

class ZRMFC_CVarnToolBar : public CDialogBar, public ZRMFC_IToolbarHost {
  DECLARE_DYNAMIC(ZRMFC_CVarnToolBar)

 public:
  ZRMFC_CVarnToolBar();
  ~ZRMFC_CVarnToolBar() override;

  // ---- loading
  bool o_bSerializeFromXmlFile(const std::string& toolbarFile, const std::string& idFile, const std::string& langFile);
  // The identifier document is a resource (type name, identifier) of the current module.
  bool o_bSerializeFromXmlFileAndRessource(const std::string& toolbarFile, int& resourceId, const char* resourceType,
                                           const std::string& langFile);
  // The identifier and language documents are given parsed; only the layout is loaded.
  bool o_bSerializeFromXmlFileAndRessource(const std::string& toolbarFile, XML::CGXML& idXml, const char* unused,
                                           XML::CGXML& langXml);
  virtual bool o_bSerializeFromXml(XML::DOMNode* toolbar, const ZRMFC_ConfigIDTagXML& ids,
                                   const ZRMFC_ConfigLangTagXml& lang);
  bool o_UpdateLanguageXmlFile(const std::string& langFile);
  virtual bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang);

  // ---- creation
  bool o_Create(CWnd* parent);
  bool o_Create(CWnd* parent, int templateId, int dockingSide, int controlId);
  BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) override;
  using CDialogBar::Create;

  // ---- layout and painting
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  virtual void o_UpdateDisplayRect();
  virtual void o_DrawContainersBordersTitleNew(CDC* dc);

  // ---- properties
  const std::string& o_GetName() const { return m_name; }
  int o_GetHeight() const { return m_height; }
  int o_GetWidth() const { return m_width; }
  int o_GetMarge() const { return m_margin; }
  int o_GetDockingSide() const { return m_dockingSide; }
  int o_GetControlID() const { return m_controlId; }
  int o_GetTemplateID() const { return m_templateId; }
  int o_GetStyle() const { return m_style; }
  COLORREF o_GetBgColor() const override { return m_bgColor; }
  COLORREF o_GetColorTextSelected() const { return m_selectedColor; }
  COLORREF o_GetColorTextSelected2() const { return m_comboSelectedColor; }
  COLORREF o_GetColorText() const override { return m_textColor; }
  COLORREF o_GetColorHorizontalSeparator() const override { return m_horizontalSeparator; }
  COLORREF o_GetColorVerticalSeparator() const override { return m_verticalSeparator; }
  bool o_IsButtonNormalBlackAndWhite() const { return m_normalBlackAndWhite; }
  float o_GetButtonNormalAlpha() const { return m_normalAlpha; }
  const std::string& o_GetFontNameDefault() const { return m_fontDefault.faceName; }
  int o_GetFontSizeDefault() const { return m_fontDefault.size; }
  VARN_Utils::CBCallBackHandleIntIntStr o_GetCallBackTestTagDicom() const override { return m_testTagDicom; }
  void o_SetCallBackTestTagDicom(bool (*test)(void* user, int group, int element, const char* value), void* user);
  void o_SetNbEcrans(int screens) { m_screens = screens; }
  int o_GetNbEcrans() const { return m_screens; }
  int o_GetNbReplicas() const { return m_replicas; }
  void SetUpdateCmdUI(bool on) { m_updateCmdUI = on; }
  bool o_GetInfosCmd(int& id, TAG_sINFOS_CMD& infos) const;
  ZRMFC_ContainerList* o_GetContainerList(int replica) const;
  const ZRMFC_ConfigIDTagXML& o_GetConfigID() const { return m_ids; }
  const ZRMFC_ConfigLangTagXml& o_GetConfigLang() const { return m_lang; }
  void o_InvalidateToolbar() override;

  // ---- the control registry
  bool AddButtonCtrl(int id, CWnd* window);
  const CCtrlArray& o_GetCtrlArray() const { return m_controls; }

  // ---- operations on controls by command identifier
  void o_LockPushButton(int id, bool lock);
  void o_EnableButton(int id, int enable);
  bool o_IsButtonPushLocked(int id) const;
  bool o_IsButtonEnabled(int id) const;
  void EnableWindow(int id, bool enable);
  using CDialogBar::EnableWindow;
  bool o_SetStaticText(int id, const std::wstring& text);
  bool o_GetStaticText(int id, std::wstring& text);
  bool o_GetValueSlider(int id, int& position);
  bool o_SetValueSlider(int id, int position);
  bool o_SetRangeSlider(int id, int minimum, int maximum, bool redraw);
  bool o_SetTicFreqSlider(int id, int frequency);
  void o_EnableSlider(int id, int enable);

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  void o_Initialize();
  void o_Clean();
  // Reads the description (a document of the caller's, released once the toolbar is read:
  // nothing keeps its nodes) with the identifier and language documents kept here.
  bool ReadDocuments(XML::CGXML& toolbarXml);

  RECT m_paintRect;
  std::string m_name;
  int32_t m_height, m_width;
  int32_t m_margin;
  int32_t m_dockingSide;
  int32_t m_controlId;
  int32_t m_templateId;
  int32_t m_style;
  COLORREF m_bgColor;
  COLORREF m_selectedColor;
  COLORREF m_comboSelectedColor;
  COLORREF m_textColor;
  bool m_normalBlackAndWhite;
  float m_normalAlpha;
  COLORREF m_horizontalSeparator;
  COLORREF m_verticalSeparator;
  std::unique_ptr<std::unique_ptr<ZRMFC_ContainerList>[]> m_lists;
  uint32_t m_creationStyle;
  // The identifier and language documents stay: m_ids and m_lang index their nodes. The
  // description document goes once read.
  XML::CGXML m_idXml, m_langXml;
  ZRMFC_ConfigIDTagXML m_ids;
  ZRMFC_ConfigLangTagXml m_lang;
  bool m_updateCmdUI;
  CCtrlArray m_controls;
  VARN_Utils::CBCallBackHandleIntIntStr m_testTagDicom;
  int32_t m_screens;
  int32_t m_replicas;
  ZRMFC_FontDesc m_fontDefault;
};
