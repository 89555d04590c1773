/*
 * Reads a toolbar description, its identifiers and its texts from XML, and runs the docking dialog
 * bar made from them. Loading builds one container list per replica; Create then makes the bar's
 * window and has the lists create their controls in it, which register through AddButtonCtrl.
 * Layout passes the bar's size down to the lists, and painting draws them over the background. The
 * operations by identifier reach controls through that registry or through the dialog's child
 * windows, so they need the controls to exist. Loading comes before creation because the docking
 * side and the window identifiers come from the XML.
 */
#include <widgetkit/ZRMFC_CVarnToolBar.h>

#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_ToolbarControls.h>
#include <widgetkit/ZRMFC_VARNButton.h>

#include <corekit/CRessourcesManagement.h>
#include <mfc/ModuleState.h>
#include <win32/cnumbers.h>

#include "../toolbar/XmlLookup.h"
#include "ToolbarWnd.h"

#include <cstdlib>

using namespace zrmfc_xml;
using namespace zrmfc_wnd;

namespace {
// Gives null for a document without content as well as for a root of another name, so callers
// reject a wrong kind of file with one test.
XML::DOMElement* RootOf(XML::CGXML& xml, const char* name) {
  XML::DOMDocument* doc = xml.GetDocument();
  XML::DOMElement* root = doc ? doc->getDocumentElement() : nullptr;
  return root && NameOf(root) == name ? root : nullptr;
}
}  // namespace

// ---- CCtrlArray --------------------------------------------------------------------

CCtrlArray::CCtrlArray() { SetSize(100, 100); }

// SetSize(100, 100) leaves a hundred empty slots and Add appends behind them, so the scan has to
// step over null entries.
CWndID* CCtrlArray::o_Find(int id) const {
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    CWndID* entry = GetAt(i);
    if (entry && entry->m_id == id) return entry;
  }
  return nullptr;
}

// Keeps one entry per identifier and collects the windows under it: registering two windows with
// id 7 gives one CWndID holding both, which lets ForEach reach the two with one lookup.
bool CCtrlArray::AddButtonCtrl(int id, CWnd* window) {
  if (CWndID* entry = o_Find(id)) {
    entry->m_windows.Add(window);
    return true;
  }
  auto* entry = new CWndID(id);
  entry->m_windows.Add(window);
  Add(entry);
  return true;
}

// ---- ZRMFC_CVarnToolBar ------------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_CVarnToolBar, CDialogBar)

BEGIN_MESSAGE_MAP(ZRMFC_CVarnToolBar, CDialogBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

ZRMFC_CVarnToolBar::ZRMFC_CVarnToolBar()
    : m_paintRect{0, 0, 5000, 5000},
      m_selectedColor(RGB(0, 255, 0)),
      m_comboSelectedColor(RGB(0, 255, 255)),
      m_textColor(RGB(0, 0, 255)),
      m_creationStyle(0),
      m_updateCmdUI(true),
      m_screens(1),
      m_replicas(1) {
  // The members in the list above are not touched by o_Initialize, so on a reload they keep their
  // values until the description replaces them.
  o_Initialize();
}

ZRMFC_CVarnToolBar::~ZRMFC_CVarnToolBar() {
  // The controls' windows go before the bar's, so that none outlives its object.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  o_Clean();
}

// Puts back the values that mean "not read yet". The -1 in the docking side and in both
// identifiers is what o_Create(parent) tests before it makes a window.
void ZRMFC_CVarnToolBar::o_Initialize() {
  m_name = "default";
  m_height = m_width = -1;
  m_margin = -1;
  m_dockingSide = -1;
  m_controlId = -1;
  m_templateId = -1;
  m_style = 0;
  m_bgColor = ButtonFace();
  m_normalBlackAndWhite = false;
  m_normalAlpha = 0.8f;
  m_horizontalSeparator = 0;
  m_verticalSeparator = 0;
}

// The registry holds bare window pointers to controls of the lists, so it is emptied together with
// them. SetSize then restores the empty slots the constructor began with.
void ZRMFC_CVarnToolBar::o_Clean() {
  m_lists.reset();
  m_controls.Free();
  m_controls.SetSize(100, 100);
}

void ZRMFC_CVarnToolBar::o_SetCallBackTestTagDicom(bool (*test)(void*, int, int, const char*), void* user) {
  m_testTagDicom.setCallback(test, user);
}

bool ZRMFC_CVarnToolBar::o_GetInfosCmd(int& id, TAG_sINFOS_CMD& infos) const { return m_ids.o_GetInfosCmd(id, infos); }

// Null before loading and for an index outside 0 to m_replicas - 1.
ZRMFC_ContainerList* ZRMFC_CVarnToolBar::o_GetContainerList(int replica) const {
  return m_lists && replica >= 0 && replica < m_replicas ? m_lists[replica].get() : nullptr;
}

void ZRMFC_CVarnToolBar::o_InvalidateToolbar() {
  if (m_hWnd) Invalidate(TRUE);
}

// ---- loading

bool ZRMFC_CVarnToolBar::ReadDocuments(XML::CGXML& toolbarXml) {
  // The identifier and language tables are filled before the description is read, because its
  // controls look up their numbers and texts in them by name. A wrong root in one of the three
  // documents ends the reading with false.
  XML::DOMElement* idRoot = RootOf(m_idXml, "ConfigID");
  if (!idRoot || !m_ids.o_bSerializeFromXml(idRoot)) return false;
  XML::DOMElement* toolbarRoot = RootOf(toolbarXml, "ToolBar");
  XML::DOMElement* langRoot = RootOf(m_langXml, "ConfigLanguage");
  if (!toolbarRoot || !langRoot) return false;
  if (!m_lang.o_bSerializeFromXml(langRoot)) return false;
  return o_bSerializeFromXml(toolbarRoot, m_ids, m_lang);
}

bool ZRMFC_CVarnToolBar::o_bSerializeFromXmlFile(const std::string& toolbarFile, const std::string& idFile,
                                                 const std::string& langFile) {
  XML::CGXML description;
  // The three loads run one by one before their results are combined, so a missing description
  // does not keep the identifier and language documents from being loaded into their members.
  const bool toolbar = description.Load(toolbarFile.c_str());
  const bool ids = m_idXml.Load(idFile.c_str());
  const bool lang = m_langXml.Load(langFile.c_str());
  return toolbar && ids && lang && ReadDocuments(description);
}

bool ZRMFC_CVarnToolBar::o_bSerializeFromXmlFileAndRessource(const std::string& toolbarFile, int& resourceId,
                                                             const char* resourceType, const std::string& langFile) {
  XML::CGXML description;
  const bool toolbar = description.Load(toolbarFile.c_str());
  // Stays false without a resource type or when the resource cannot be loaded, which fails the
  // call after the language file has still been read.
  bool ids = false;
  if (resourceType) {
    int size = 0;
    void* bytes = VARN_Utils::CRessourcesManagement::LoadFromRessource(AfxGetResourceHandle(),
                                                                       MAKEINTRESOURCEA(resourceId), resourceType, size);
    if (bytes) {
      ids = m_idXml.Load(static_cast<const void*>(bytes), static_cast<unsigned int>(size));
      delete[] static_cast<unsigned char*>(bytes);
    }
  }
  const bool lang = m_langXml.Load(langFile.c_str());
  return toolbar && ids && lang && ReadDocuments(description);
}

// Works on documents the caller has already loaded and leaves m_idXml and m_langXml alone; the
// resource type is ignored. Unlike ReadDocuments it goes on without a usable language root.
bool ZRMFC_CVarnToolBar::o_bSerializeFromXmlFileAndRessource(const std::string& toolbarFile, XML::CGXML& idXml,
                                                             const char*, XML::CGXML& langXml) {
  // The description is read into the layout model and its controls and goes with this
  // call (about 0.5 MiB of parsed document the toolbar no longer reads).
  XML::CGXML description;
  if (!description.Load(toolbarFile.c_str())) return false;
  XML::DOMElement* idRoot = RootOf(idXml, "ConfigID");
  if (!idRoot || !m_ids.o_bSerializeFromXml(idRoot)) return false;
  XML::DOMElement* toolbarRoot = RootOf(description, "ToolBar");
  if (!toolbarRoot) return false;
  // A language document that could not be loaded leaves the texts as the description has
  // them (the owner goes on with an empty document).
  if (XML::DOMElement* langRoot = RootOf(langXml, "ConfigLanguage"))
    m_lang.o_bSerializeFromXml(langRoot);
  else
    m_lang.o_Clean();
  return o_bSerializeFromXml(toolbarRoot, m_ids, m_lang);
}

// Rebuilds the whole model from the toolbar element. The flag ok carries the first failure along,
// so later groups of values are skipped, yet the container lists are still allocated at the end
// and m_lists matches m_replicas even after a failed reading.
bool ZRMFC_CVarnToolBar::o_bSerializeFromXml(XML::DOMNode* toolbar, const ZRMFC_ConfigIDTagXML& ids,
                                             const ZRMFC_ConfigLangTagXml& lang) {
  o_Clean();
  o_Initialize();
  // The default font is read first because the lists receive it below. It is not reset beforehand,
  // so a description without FontDefault keeps the font in force.
  if (XML::DOMElement* font = FirstInSubtree(toolbar, "FontDefault")) {
    std::string face;
    if (ReadText(font, "FontName", face) && !face.empty()) m_fontDefault.faceName = face;
    ReadInt(font, "FontSize", m_fontDefault.size);
  }
  bool ok = IsElement(toolbar) && ReadName(toolbar, "name", m_name);
  if (ok) {
    std::string type;
    // The style becomes 2 for "replication", 1 for "etendue" and 0 for other values; without the
    // attribute it keeps the 0 from o_Initialize.
    if (ReadText(toolbar, "type", type)) m_style = type == "replication" ? 2 : type == "etendue" ? 1 : 0;
    ok = ReadInt(toolbar, "height", m_height) && ReadInt(toolbar, "width", m_width);
  }
  if (ok) {
    std::string side;
    ok = ReadText(toolbar, "posDocking", side);
    // A bar docked at the left or right runs along the frame's height, so the height just read
    // gives way to a large one; at the top or bottom the same happens to the width.
    // CalcDynamicLayout puts in the real extent once the bar is stretched. Another side fails the
    // reading.
    if (side == "left" || side == "right") {
      m_dockingSide = side == "left" ? ZRMFC_DOCK_LEFT : ZRMFC_DOCK_RIGHT;
      m_height = 10000;
    } else if (side == "top" || side == "bottom") {
      m_dockingSide = side == "top" ? ZRMFC_DOCK_TOP : ZRMFC_DOCK_BOTTOM;
      m_width = 10000;
    } else {
      ok = false;
    }
  }
  ok = ok && ReadInt(toolbar, "marge", m_margin);
  if (ok) {
    // Colours: the first element of each name; required ones fail the reading when absent.
    auto colour = [&](const char* name, COLORREF& out, bool required) {
      XML::DOMElement* e = FirstInSubtree(toolbar, name);
      if (e) ZRMFC_CXmlCommonQuery::o_getColorFromNode(e, out);
      return e != nullptr || !required;
    };
    ok = colour("BackGroundColor", m_bgColor, true) && colour("SelectedColor", m_selectedColor, true) &&
         colour("SelectedColorCombo", m_comboSelectedColor, true) && colour("TextColor", m_textColor, true);
    // The separator colours are optional: the result is ignored and an absent element leaves the 0
    // from o_Initialize, which is black.
    colour("ColorVerticalSeparator", m_verticalSeparator, false);
    colour("ColorHorizontalSeparator", m_horizontalSeparator, false);
  }
  if (ok) {
    if (XML::DOMElement* alpha = FirstInSubtree(toolbar, "ButtonNormalAlpha")) {
      std::wstring text;
      if (ReadWide(alpha, text) && !text.empty())
        m_normalAlpha = static_cast<float>(KxStrtodC(ZRMFC_ToNarrow(text).c_str(), nullptr));
    }
    if (XML::DOMElement* bw = FirstInSubtree(toolbar, "EnableButtonNormalBlackAndWhite")) {
      std::wstring text;
      // The text is read as a number: "1" switches the option on, while "0" or a word such as
      // "true" gives 0 and leaves it off.
      if (ReadWide(bw, text)) m_normalBlackAndWhite = std::strtoul(ZRMFC_ToNarrow(text).c_str(), nullptr, 10) != 0;
    }
  }
  if (ok) {
    // The toolbar's name is the key into the identifier table, which supplies the window and
    // dialog template numbers that o_Create needs.
    XML::DOMNode* entry = ids.o_GetNode("ToolBarsID", "ToolBar", m_name);
    ok = entry && ReadInt(entry, "ID", m_controlId) && ReadInt(entry, "TemplateID", m_templateId);
  }
  // Only the replication style repeats the contents: with m_screens at 3 it gets three lists, and
  // the other styles get one. m_replicas bounds the loops over m_lists, so the two have to change
  // together.
  m_replicas = m_style == 2 ? std::max(m_screens, 1) : 1;
  m_lists = std::make_unique<std::unique_ptr<ZRMFC_ContainerList>[]>(static_cast<size_t>(m_replicas));
  // While this object lives the control factory makes the windowed control classes. It has to be
  // in place before the lists are read, and its destructor puts the former creators back on
  // return.
  ZRMFC_WindowedControlsScope windowed;
  bool listsOk = true;
  for (int i = 0; i < m_replicas; ++i) {
    m_lists[i] = std::make_unique<ZRMFC_ContainerList>();
    m_lists[i]->o_SetFont(m_fontDefault);
    m_lists[i]->o_SetOwner(static_cast<ZRMFC_IToolbarHost*>(this));
    // Each replica passes its own offset, 0, 100, 200 and so on. The call stands before &&, so one
    // failing list does not keep the next from being read.
    if (ok) listsOk = m_lists[i]->o_bSerializeFromXml(toolbar, ids, lang, i * 100) && listsOk;
  }
  return ok && listsOk;
}

bool ZRMFC_CVarnToolBar::o_UpdateLanguageXmlFile(const std::string& langFile) {
  if (!m_langXml.Load(langFile.c_str())) return false;
  XML::DOMElement* root = RootOf(m_langXml, "ConfigLanguage");
  if (!root) return false;
  m_lang.o_bSerializeFromXml(root);
  return o_UpdateLanguageXml(m_lang);
}

// Lets the lists take new texts and then lays them out again, because a changed text width can
// change how a caption is aligned in its cell.
bool ZRMFC_CVarnToolBar::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  bool ok = true;
  for (int i = 0; m_lists && i < m_replicas; ++i) ok = m_lists[i]->o_UpdateLanguageXml(lang) && ok;
  o_UpdateDisplayRect();
  if (m_hWnd) Invalidate(FALSE);
  return ok;
}

// ---- creation

bool ZRMFC_CVarnToolBar::o_Create(CWnd* parent) {
  // Refuses to create a bar whose side or identifiers still have their initial -1, as after a
  // failed reading.
  if (m_dockingSide < 0 || m_controlId <= 0 || m_templateId <= 0) return false;
  return o_Create(parent, m_templateId, m_dockingSide, m_controlId);
}

// Translates the docking side into the matching control bar style. An unknown side still creates
// the window, with the tooltip style alone, but the result is false.
bool ZRMFC_CVarnToolBar::o_Create(CWnd* parent, int templateId, int dockingSide, int controlId) {
  UINT style = CBRS_TOOLTIPS;
  bool known = true;
  switch (dockingSide) {
    case ZRMFC_DOCK_LEFT: style = CBRS_LEFT | CBRS_TOOLTIPS; break;
    case ZRMFC_DOCK_RIGHT: style = CBRS_RIGHT | CBRS_TOOLTIPS; break;
    case ZRMFC_DOCK_TOP: style = CBRS_TOP | CBRS_TOOLTIPS; break;
    case ZRMFC_DOCK_BOTTOM: style = CBRS_BOTTOM | CBRS_TOOLTIPS; break;
    default: known = false; break;
  }
  const BOOL made = Create(parent, static_cast<UINT>(templateId), style, static_cast<UINT>(controlId));
  return made && known;
}

BOOL ZRMFC_CVarnToolBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  m_creationStyle = nStyle;
  m_controlId = static_cast<int32_t>(nID);
  m_templateId = static_cast<int32_t>(nIDTemplate);
  if (!CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID)) return FALSE;
  bool ok = true;
  // The controls come after the dialog bar because they need its handle as parent and find this
  // toolbar through it. A failing list does not stop the others; the result is then FALSE although
  // the bar's window exists.
  for (int i = 0; m_lists && i < m_replicas; ++i) ok = m_lists[i]->o_Create(m_hWnd) && ok;
  return ok ? TRUE : FALSE;
}

// ---- layout and painting

CSize ZRMFC_CVarnToolBar::CalcDynamicLayout(int, DWORD nMode) {
  // The size returned and the size stored differ on purpose: 32767 asks the frame to stretch the
  // bar as far as it can, while m_width and m_height keep the real extent for placing the
  // containers.
  CRect parentClient(0, 0, 0, 0);
  if (CWnd* parent = GetParent()) parent->GetClientRect(&parentClient);
  CSize size(m_width, m_height);
  if ((nMode & LM_HORZDOCK) && (nMode & LM_STRETCH)) {
    size.cx = 32767;
    // With a parent client 3840 wide and two screens, style 1 lays out over 3840 and the other
    // styles over 1920. The std::max guards against dividing by zero.
    m_width = m_style == 1 ? parentClient.Width() : parentClient.Width() / std::max(m_screens, 1);
  }
  if ((nMode & LM_VERTDOCK) && (nMode & LM_STRETCH)) {
    size.cy = 32767;
    m_height = parentClient.Height();
  }
  o_UpdateDisplayRect();
  return size;
}

void ZRMFC_CVarnToolBar::o_UpdateDisplayRect() {
  for (int i = 0; m_lists && i < m_replicas; ++i) m_lists[i]->o_UpdateDisplayRect(m_height, m_width, m_margin);
  if (m_hWnd) Invalidate(TRUE);
}

void ZRMFC_CVarnToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  if (m_updateCmdUI) CDialogBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
}

void ZRMFC_CVarnToolBar::o_DrawContainersBordersTitleNew(CDC* dc) {
  m_paintRect = RECT{0, 0, 5000, 5000};
  for (int i = 0; m_lists && i < m_replicas; ++i) m_lists[i]->o_Draw(dc);
}

void ZRMFC_CVarnToolBar::OnPaint() {
  // The paint DC is made before the test, because its constructor and destructor validate the
  // window; returning without it would bring WM_PAINT back again and again.
  CPaintDC dc(this);
  if (!ZRMFC_VARNButton::NEWBUTTON) return;
  // The drawing layer has no clip exclusion: the background goes first, the containers
  // paint their areas over it in painter's order.
  dc.FillSolidRect(&m_paintRect, m_bgColor);
  o_DrawContainersBordersTitleNew(&dc);
}

// Reports the background as erased, since OnPaint fills it itself; erasing here as well would
// flicker.
BOOL ZRMFC_CVarnToolBar::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- the control registry and the operations by identifier

bool ZRMFC_CVarnToolBar::AddButtonCtrl(int id, CWnd* window) { return m_controls.AddButtonCtrl(id, window); }

namespace {
// Calls f on every registered window of that identifier that is of kind T.
template <class T, class F>
bool ForEach(const CCtrlArray& controls, int id, F f) {
  // The cast picks out the windows of kind T, so one identifier may be shared by different kinds.
  // False means that nothing was called, either because the identifier is unknown or because no
  // window under it is a T.
  CWndID* entry = controls.o_Find(id);
  if (!entry) return false;
  bool any = false;
  for (INT_PTR i = 0; i < entry->m_windows.GetSize(); ++i)
    if (T* control = dynamic_cast<T*>(entry->m_windows.GetAt(i))) {
      f(control);
      any = true;
    }
  return any;
}
}  // namespace

// The caller need not know which kind of button carries the identifier: both kinds are tried and
// the one that does not match finds nothing.
void ZRMFC_CVarnToolBar::o_LockPushButton(int id, bool lock) {
  ForEach<ZRMFC_VARNButton>(m_controls, id, [&](ZRMFC_VARNButton* b) { b->o_LockPush(lock); });
  ForEach<ZRMFC_CVARNButtonText>(m_controls, id, [&](ZRMFC_CVARNButtonText* b) { b->o_LockPush(lock ? 1 : 0); });
}

void ZRMFC_CVarnToolBar::o_EnableButton(int id, int enable) {
  ForEach<ZRMFC_VARNButton>(m_controls, id, [&](ZRMFC_VARNButton* b) { b->EnableWindow(enable); });
}

bool ZRMFC_CVarnToolBar::o_IsButtonPushLocked(int id) const {
  if (!m_hWnd) return false;
  // The queries ask the dialog for a single child with this identifier, whereas the setters go
  // through all registered windows. FromHandlePermanent gives null for a window without a lasting
  // object, and the cast then yields false.
  auto* b = dynamic_cast<ZRMFC_VARNButton*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id)));
  return b && b->o_IsPushLocked();
}

bool ZRMFC_CVarnToolBar::o_IsButtonEnabled(int id) const {
  if (!m_hWnd) return false;
  auto* b = dynamic_cast<ZRMFC_VARNButton*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id)));
  return b && b->o_IsEnabled();
}

void ZRMFC_CVarnToolBar::EnableWindow(int id, bool enable) {
  if (!m_hWnd) return;
  // Works on the plain child window whatever its class, so it also reaches controls that are not
  // in the registry.
  if (HWND child = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(child, enable ? TRUE : FALSE);
}

bool ZRMFC_CVarnToolBar::o_SetStaticText(int id, const std::wstring& text) {
  if (!m_hWnd) return false;
  bool changed = false;
  ForEach<ZRMFC_CVarnStaticText>(m_controls, id, [&](ZRMFC_CVarnStaticText* s) {
    if (!s->m_hWnd) return;
    CString current;
    s->GetWindowText(current);
    // Compares the full narrow text, caption included, with what the window shows, so an unchanged
    // value causes no repaint and returns false. With the caption "Zoom " and the text "2", the
    // comparison is against "Zoom 2".
    if (ZRMFC_ToNarrow(s->o_ComposeText(text)) != static_cast<const char*>(current)) {
      s->o_SetText(text);
      changed = true;
    }
  });
  return changed;
}

bool ZRMFC_CVarnToolBar::o_GetStaticText(int id, std::wstring& text) {
  if (!m_hWnd) return false;
  auto* s = dynamic_cast<ZRMFC_CVarnStaticText*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id)));
  if (!s) return false;
  UpdateData(FALSE);
  // Hands back the variable part alone, without the caption from the language document.
  text = s->o_GetDynamicText();
  return true;
}

bool ZRMFC_CVarnToolBar::o_GetValueSlider(int id, int& position) {
  if (!m_hWnd) return false;
  auto* s = dynamic_cast<ZRMFC_CVARNSlider*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id)));
  if (!s) return false;
  UpdateData(FALSE);
  position = static_cast<int>(s->SendMessage(TBM_GETPOS));
  return true;
}

bool ZRMFC_CVarnToolBar::o_SetValueSlider(int id, int position) {
  if (!m_hWnd) return false;
  const bool any = ForEach<ZRMFC_CVARNSlider>(m_controls, id, [&](ZRMFC_CVARNSlider* s) {
    s->SendMessage(TBM_SETPOS, TRUE, position);
  });
  // The dialog data is brought up to date once, after the sliders have moved, and not at all when
  // no slider has this identifier.
  if (any) UpdateData(TRUE);
  return any;
}

bool ZRMFC_CVarnToolBar::o_SetRangeSlider(int id, int minimum, int maximum, bool redraw) {
  if (!m_hWnd) return false;
  const bool any = ForEach<ZRMFC_CVARNSlider>(m_controls, id, [&](ZRMFC_CVARNSlider* s) {
    s->SetRange(minimum, maximum, redraw ? TRUE : FALSE);
  });
  if (any) UpdateData(TRUE);
  return any;
}

bool ZRMFC_CVarnToolBar::o_SetTicFreqSlider(int id, int frequency) {
  if (!m_hWnd) return false;
  const bool any = ForEach<ZRMFC_CVARNSlider>(m_controls, id, [&](ZRMFC_CVARNSlider* s) {
    s->SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency));
  });
  if (any) UpdateData(TRUE);
  return any;
}

void ZRMFC_CVarnToolBar::o_EnableSlider(int id, int enable) {
  ForEach<ZRMFC_CVARNSlider>(m_controls, id, [&](ZRMFC_CVARNSlider* s) {
    if (s->m_hWnd) ::EnableWindow(s->m_hWnd, enable ? TRUE : FALSE);
  });
}
