// The colour group dialog and the preferences' colour-group editor.
#include <dialogs/CPreferences.h>
#include <dialogs/CPreferencesColorsDlg.h>

#include <domkit/CGXML.h>
#include <dialogs/DialogIds.h>
#include <persistkit/AppColorXMLSerializer.h>

#include "DialogSupport.h"

using kxdlg::Tr;

// Lets the user edit one group of colours and stores the result. EditColorGroup loads the colour
// file, reads the group into a local list and lends that list to the dialog, which shows one box
// for each configurable colour. After OK the list goes back into the same document, the document
// is saved, and the colours in use are set again from its nodes. The list belongs to
// EditColorGroup and has to outlive the dialog, which holds just a pointer.
CPreferencesColorsDlg::CPreferencesColorsDlg(std::vector<FWK::GColor>* colors, CWnd* parent)
    : ZRMFC_Dialog(IDD_PREFERENCES_COLORS_TEMPLATE, parent), m_colors(colors) {}

CPreferencesColorsDlg::~CPreferencesColorsDlg() = default;

INT_PTR CPreferencesColorsDlg::DoModal() {
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

BOOL CPreferencesColorsDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  SetWindowText(m_caption.c_str());
  // The boxes fill the client area from below the title bar to the margin above OK.
  CRect client, ok;
  GetClientRect(&client);
  GetDlgItem(IDOK)->GetWindowRect(&ok);
  ScreenToClient(&ok);
  // The gap below OK is reused above it: with a client bottom of 300 and OK from 265 to 290, the
  // margin is 10 and the boxes end at 255.
  const int margin = client.bottom - ok.bottom;
  const CRect area(client.left, GetHeightTitleBar(), client.right, ok.top - margin);
  m_iconBox.SetClassIconWnd(RUNTIME_CLASS(ZRMFC_ColorBoxWnd));
  m_iconBox.SetNbMaxLines(1);
  m_iconBox.SetNbMinLines(1);
  m_iconBox.SetRatioIcon(400, 40);
  m_iconBox.SetBkColor(FWK::GAppColor::Get(FWK::GAppColor::Add("cBtnFace")));
  m_iconBox.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL, area, this, 1);
  // The box receives the address of each element, so the vector must not grow or shrink while the
  // window is up.
  for (auto& color : *m_colors)
    if (color.m_configurable) m_iconBox.Add(&color);
  return TRUE;
}

void CPreferences::EditColorGroup(int group) {
  // Groups 1 to 5 have a name and a caption; for other numbers both are empty strings.
  const std::string name =
      group >= 1 && group <= 5 ? FWK::GColor::GetColorGrpChar(static_cast<FWK::E_COLOR_GROUPE>(group)) : std::string();
  static const char* const kCaptions[6] = {"", "Main colors", "Interface colors", "2D colors", "3D colors",
                                           "Cardiology specific colors"};
  XML::CGXML document;
  if (!document.Load(m_host.appColorsPath.c_str(), false)) return;
  XML::DOMNode* root = document.GetRootNode("root");
  if (!root) return;
  XML::DOMNode* colors = XML::CGXML::GetFirstNode(root, "Colors");
  if (!colors) return;
  std::vector<FWK::GColor> list;
  FWKS::AppColorXMLSerializer serializer(list);
  serializer.DeSerializeGroupe(colors, name);
  CPreferencesColorsDlg dialog(&list, this);
  dialog.SetCaption(group >= 1 && group <= 5 ? Tr(kCaptions[group]) : std::string());
  if (dialog.DoModal() != IDOK) return;  // Cancel: the edited list is dropped
  serializer.SerializeGroupe(&document, colors, name);
  document.Save(m_host.appColorsPath.c_str(), true);
  FWKS::AppColorXMLSerializer::InitColorsFromXML(colors);
  if (m_host.refreshViews) m_host.refreshViews();
}
