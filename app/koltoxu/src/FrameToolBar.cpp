// The viewer toolbar: built from its XML description with its texts in the interface
// language, the tag test of its adaptable sections, its sliders (image, cine rate,
// windowing, colour levels, contrast, CAD sensitivities), the image counter, the icon list,
// the grid buttons and the pages of the padrail.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>
#include <koltoxu/ViewerMessages.h>

#include <corekit/CRessourcesManagement.h>
#include <mfc/ModuleState.h>
#include <dcmtk/dcmdata/dctag.h>
#include <imagebank/CVARNImage.h>
#include <imagebank/DicomTextHelpers.h>
#include <viewer/CCadPresentation.h>
#include <viewer/CParametresImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieCAD.h>
#include <viewer/CViewerImage.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <win32/diagnostics.h>
#include <win32/messagebox.h>
#include <user/controls.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using VARN_Utils::CRessourcesManagement;

namespace {
// Builds the toolbar from three XML sources and then carries values between its controls and the
// views. Load reads the button ids and the language texts into two documents of the frame, hands
// them to the toolbar with its description file and drops them; the frame's getters read them
// again on demand through the same loaders. Slider handlers either post a message to the frame or
// act on the active view at once, and the update methods push ranges, values and texts back to the
// controls. The image count and the padrail page are kept in the frame.
constexpr unsigned short IDR_CONFIG_ID = 1790;
}  // namespace

// The language becomes part of the file name: folder C:\cfg and language FR give
// C:\cfg\LangFR.xml. A failure returns false with a warning, and both callers carry on with the
// document as it is.
bool FrameToolBar::LoadLanguage(XML::CGXML& xml) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return false;
  const std::string language =
      app->GetConfigFolder() + "\\" + "Lang" + app->GetInternationalization().GetLanguage() + ".xml";
  if (xml.Load(language.c_str())) return true;
  KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: no toolbar texts in %s\n", language.c_str());
  return false;
}

bool FrameToolBar::LoadConfigIds(XML::CGXML& xml) {
  int size = 0;
  // The unique_ptr owns the returned buffer and frees it once the XML is parsed. The call also
  // fills size, which is why the parse comes in a later statement.
  std::unique_ptr<BYTE[]> ids(static_cast<BYTE*>(CRessourcesManagement::LoadFromRessource(
      AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_CONFIG_ID), "XML", size)));
  return ids && xml.Load(static_cast<const void*>(ids.get()), static_cast<unsigned>(size));
}

// Reads the document at the first call and keeps it. The result of the load is not looked at, so a
// failed read is kept too and not tried again while the document exists. The returned reference
// ends when FrameToolBar::Load replaces or drops the document, so callers should not hold it
// across a reload.
XML::CGXML& CMainFrame::GetConfigIdXml() {
  if (!m_configIdXml) {
    m_configIdXml = std::make_unique<XML::CGXML>();
    FrameToolBar::LoadConfigIds(*m_configIdXml);
  }
  return *m_configIdXml;
}

// Cached in the same way as the ids, so a missing language file gives its warning once and not at
// each call, until Load drops the document.
XML::CGXML& CMainFrame::GetLanguageXml() {
  if (!m_langXml) {
    m_langXml = std::make_unique<XML::CGXML>();
    FrameToolBar::LoadLanguage(*m_langXml);
  }
  return *m_langXml;
}

int FrameToolBar::Load() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return -1;
  const std::string config = app->GetConfigFolder();
  m_pToolBar->o_SetNbEcrans(1);
  m_frame.m_langXml = std::make_unique<XML::CGXML>();
  LoadLanguage(*m_frame.m_langXml);
  m_frame.m_configIdXml = std::make_unique<XML::CGXML>();
  // Only the ids are required. Without the texts the toolbar is still built, whereas without the
  // ids the description file is not even tried and Load ends with -1.
  const bool idsLoaded = LoadConfigIds(*m_frame.m_configIdXml);

  const std::string toolbarFile =
      app->IsPadrailMode() ? config + "\\" + "padrail_setup.xml" : config + "\\" + app->GetToolbarFileName();
  bool ok = false;
  if (idsLoaded && m_pToolBar) {
    if (m_pToolBar->o_bSerializeFromXmlFileAndRessource(toolbarFile, *m_frame.m_configIdXml, "XML",
                                                     *m_frame.m_langXml)) {
      // The frame is passed as the user pointer that TestTag casts back to CMainFrame, so exactly
      // this type must be given here. The callback is in place before the window is created.
      m_pToolBar->o_SetCallBackTestTagDicom(&CMainFrame::TestToolBarTag, &m_frame);
      ok = m_pToolBar->o_Create();
    } else {
      char text[1024];
      std::snprintf(text, sizeof text, FrameText("Impossible to load toolbar file: \n %s"), toolbarFile.c_str());
      ::MessageBoxA(Window(), text, "KOLTOXU", MB_OK | MB_ICONERROR);
    }
  }
  // The toolbar holds what it read of the two documents: they go (read again when asked).
  m_frame.m_configIdXml.reset();
  m_frame.m_langXml.reset();
  if (m_pToolBar && m_pToolBar->m_hWnd) m_frame.ShowControlBar(m_pToolBar.get(), app->IsToolbarVisible(), FALSE);
  if (ok) {
    if (m_pToolBar->o_GetName() == "ToolBarViewer Option") {
      const int sectionButtons[] = {10107, 10100, 10101, 10102, 10103, 10104, 10105, 10106, 10108, 10109,
                                    10110, 10111, 10112, 10113, 10114, 10115, 10116};
      for (int id : sectionButtons) m_pToolBar->o_LockPushButton(id, false);
      m_pToolBar->SetFocus();
      // A toolbar that lacks this criterion is accepted. One that has it but cannot update it
      // makes Load return -1, although its window already exists.
      if (m_pToolBar->o_HasSectionCriterion("ImageAdaptable") &&
          !m_pToolBar->o_UpdateSectionCriterion("ImageAdaptable"))
        ok = false;
    }
    m_pToolBar->o_SetAllDefaultSection();
  }
  m_frame.EnableDocking(CBRS_ALIGN_ANY);
  // The series grid assigns no pane sizes in Recalc or Resize until this flag is set. It is set
  // after a toolbar failure as well, so the views can still be laid out.
  m_frame.m_bLayoutReady = true;
  m_frame.RecalcLayout();
  if (CVARNViewerView* view = ActiveView()) view->UpdateAllCases();
  // Sent and not posted, so the command is handled before Load returns.
  if (ok && m_pToolBar->o_GetName() == "ToolBarViewer cd") m_frame.SendMessage(WM_COMMAND, ID_GRID_1X1, 0);
  return ok ? 0 : -1;
}

// Static, so it can serve as the toolbar's callback; the frame arrives through user. A missing
// frame, view, loaded image or pattern counts as no match.
bool FrameToolBar::TestTag(void* user, int group, int element, const char* pattern) {
  // The attribute is read from the first loaded image of the active view's current series.
  auto* frame = static_cast<CMainFrame*>(user);
  CVARNViewerView* view = frame ? frame->GetActiveViewPane() : nullptr;
  CViewerImage* image = view ? view->GetFirstLoadedImage() : nullptr;
  const CDICOMImage* dicom = image ? image->GetImageObject() : nullptr;
  if (!dicom || !pattern) return false;
  const DcmTagKey key(static_cast<Uint16>(group), static_cast<Uint16>(element));
  CString value;
  // The data dictionary gives the tag's value representation, and binary OB values need their own
  // reader. Modality (0008,0060), a code string, takes the second call.
  const int found = DcmTag(key).getEVR() == EVR_OB ? dicom->GetOB_VRArray(key, value, false)
                                                    : dicom->GetStringArrayVR(key, value, false);
  // An attribute that yields no value ends here, so not even a broad wildcard pattern matches it.
  if (found <= 0) return false;
  return FindStringWithWildCard(value, CString(pattern));
}

// The message carries the control's id in wParam and the control itself in lParam. The position is
// fetched only in the branches that use it, and is 0 when the control has no window.
void FrameToolBar::SliderMoved(const MSG* pMsg) {
  auto* control = reinterpret_cast<CWnd*>(pMsg->lParam);
  const int id = static_cast<int>(pMsg->wParam);
  const auto positionOf = [control]() {
    // WM_USER is the value of the trackbar message TBM_GETPOS, which returns the current position.
    return control && control->m_hWnd ? static_cast<int>(control->SendMessage(WM_USER, 0, 0)) : 0;
  };
  if (id == static_cast<int>(ID_IMAGE_SLIDER)) {
    m_pToolBar->o_SetValueSlider(id, positionOf());
    // No position travels with this message: ImageSliderMoved reads the slider again when it runs,
    // so after a quick drag it gets the latest position. The cine rate below is passed along
    // instead.
    m_frame.PostMessage(UM_IMAGE_SLIDER_MOVED, 0, 0);
  } else if (id == static_cast<int>(ID_CINE_RATE_SLIDER)) {
    const int rate = positionOf();
    m_pToolBar->o_SetValueSlider(id, rate);
    m_frame.PostMessage(UM_CINE_RATE, static_cast<WPARAM>(rate), 0);
  } else if (id == static_cast<int>(ID_WINDOW_WIDTH_SLIDER) || id == static_cast<int>(ID_WINDOW_CENTRE_SLIDER)) {
    // The width slider sets the active image's width and keeps its centre; the level
    // slider sets the centre and keeps the width (rounded).
    CVARNViewerView* view = ActiveView();
    const CParametresImage* state = view ? view->GetActiveImageParameters() : nullptr;
    if (state && control && control->m_hWnd) {
      const int position = positionOf();
      if (id == static_cast<int>(ID_WINDOW_WIDTH_SLIDER))
        view->SetWindowing(state->GetWindowCenter(), position);
      else
        view->SetWindowing(position, static_cast<double>(std::lround(state->GetWindowWidth())));
    }
    // Runs the toolbar's update handlers at once instead of at the next idle time.
    m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  } else if (id == static_cast<int>(ID_CAD_MASSES_SLIDER) || id == static_cast<int>(ID_CAD_MICROS_SLIDER)) {
    // The CAD sensitivities are stored settings; the marks of the active view follow.
    const int value = positionOf();
    if (id == static_cast<int>(ID_CAD_MASSES_SLIDER)) CVARNSerieCAD::SetMassesSensitivity(value);
    else CVARNSerieCAD::SetMicrosSensitivity(value);
    RefreshCadTexts();
    RedrawActiveView();
  } else if (id >= static_cast<int>(ID_RED_LEVEL_SLIDER) && id <= static_cast<int>(ID_BLUE_LEVEL_SLIDER)) {
    // Each colour slider sets its own level of the active image and keeps the other
    // two; the toolbar's states are refreshed in every case.
    CVARNViewerView* view = ActiveView();
    const CParametresImage* state = view ? view->GetActiveImageParameters() : nullptr;
    if (state && control && control->m_hWnd) {
      int levels[3] = {state->GetRedLevel(), state->GetGreenLevel(), state->GetBlueLevel()};
      // The offset from the red id is the array index, so the three ids must stay consecutive in
      // the order red, green, blue: green is red + 1 and replaces levels[1].
      levels[id - static_cast<int>(ID_RED_LEVEL_SLIDER)] = positionOf();
      view->SetColorLevels(levels[0], levels[1], levels[2]);
    }
    m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  } else if (id == static_cast<int>(ID_CONTRAST_SLIDER)) {
    if (CVARNViewerView* view = ActiveView()) view->SetContrastEnhancement(positionOf());
  }
}

void FrameToolBar::UpdateImageSlider() {
  CVARNViewerView* view = ActiveView();
  if (!view) return;
  view->GetActiveCaseImageIndex();
  // The image count of the current series (none until series are shown), remembered for
  // the counter text of the first-image command.
  if (CVARNSerie* serie = view->GetCurrentSerie()) {
    const int count = serie->GetImageCount();
    m_frame.m_nImageCount = count;
    // Positions start at 1, so 120 images give the range 1 to 120. An empty series leaves the old
    // range in place, as 1 to 0 would be no range, but its count of 0 is still remembered.
    if (count > 0 && m_pToolBar) m_pToolBar->o_SetRangeSlider(ID_IMAGE_SLIDER, 1, count, true);
  }
}

void FrameToolBar::ImageSliderMoved() {
  int position = 1;
  if (ZRMFC_VarnToolBarSection* bar = ShownToolBar()) {
    if (CWnd* slider = bar->GetDlgItem(ID_IMAGE_SLIDER)) position = static_cast<int>(slider->SendMessage(WM_USER, 0, 0));
  }
  // Positions count from 1 and indexes from 0. In a reversed series of 10 images, position 3 gives
  // index 2 and then 10 - 2 - 1 = 7. Without a slider, position 1 is assumed.
  int index = position - 1;
  if (CVARNViewerView* view = ActiveView()) {
    // The slider counts positions in the order shown: a series shown in reverse order
    // has its last image at position 1 (as the image counter shows it).
    if (CVARNSerie* serie = view->GetCurrentSerie(); serie && serie->IsInvertedOrder())
      index = serie->GetImageCount() - index - 1;
    view->PostMessage(UM_SHOW_IMAGE, static_cast<WPARAM>(index), 0);
    view->UpdateImageCounter();
  }
  if (ZRMFC_VarnToolBarSection* bar = ShownToolBar()) {
    bar->SetUpdateCmdUI(true);
    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  }
}

void FrameToolBar::InvertImageOrder() {
  if (ZRMFC_VarnToolBarSection* bar = ShownToolBar())
    bar->o_LockPushButton(ID_INVERT_ORDER, !bar->o_IsButtonPushLocked(ID_INVERT_ORDER));
  if (CVARNViewerView* view = ActiveView()) view->OnInvertImageOrder();
}

void FrameToolBar::IconListChange() {
  CVARNViewerView* view = ActiveView();
  if (!view) return;
  int index = 0;
  if (ZRMFC_VarnToolBarSection* bar = ShownToolBar())
    if (CWnd* list = bar->GetDlgItem(ID_ICON_LIST)) index = static_cast<int>(list->SendMessage(LB_GETCURSEL, 0, 0));
  // Posted, so the view acts on the choice after this handler has returned. Entry 0 is used when
  // the toolbar window or the list is absent.
  view->PostMessage(1365, static_cast<WPARAM>(index), 0);
}

void FrameToolBar::Grid1x2() {
  ZRMFC_VarnToolBarSection* bar = ShownToolBar();
  if (!bar) return;
  CWnd* both = bar->GetDlgItem(ID_GRID_1X1);
  CWnd* self = bar->GetDlgItem(ID_GRID_1X2);
  if (!both || !self) return;
  both->ShowWindow(SW_SHOW);
  self->ShowWindow(SW_HIDE);
  // SetSeriesGrid takes the columns first, so this is two views side by side in one row. The
  // button just used gives way to the one that leads back to a single view.
  m_frame.SetSeriesGrid(2, 1);
}

// Unlike Grid1x2, this sets the grid even when the toolbar or its buttons are absent; only the
// swap of the buttons depends on them.
void FrameToolBar::Grid1x1() {
  if (ZRMFC_VarnToolBarSection* bar = ShownToolBar()) {
    if (CWnd* other = bar->GetDlgItem(ID_GRID_1X2)) other->ShowWindow(SW_SHOW);
    if (CWnd* self = bar->GetDlgItem(ID_GRID_1X1)) self->ShowWindow(SW_HIDE);
  }
  m_frame.SetSeriesGrid(1, 1);
}

void FrameToolBar::ShowPadrailPage() {
  char section[32];
  // The number is part of the section's name in the toolbar description: page 2 selects "page 2".
  std::snprintf(section, sizeof section, "page %d", m_frame.m_padrailPage);
  if (m_pToolBar) m_pToolBar->o_SetSection("padrail", section);
}

// The pages of the padrail, round in both directions.
void FrameToolBar::PadrailStep(int direction) {
  if (!m_pToolBar) return;
  // A reference, so the step changes the frame's own page number, which ShowPadrailPage then
  // reads. Pages count from 1: with four pages, a step back from 1 reaches 0 and becomes 4, and a
  // step on from 4 reaches 5 and becomes 1.
  int& page = m_frame.m_padrailPage;
  if (direction < 0) {
    if (--page < 1) page = m_pToolBar->GetSectionNumber("padrail");
  } else {
    if (++page > m_pToolBar->GetSectionNumber("padrail")) page = 1;
  }
  ShowPadrailPage();
}

void FrameToolBar::UpdateCadSlider(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  CViewerImage* image = ActiveImage();
  bool enabled = false;
  if (app && app->GetCadControls() != 0 && image) {
    // The shared pointer is held for the whole block, since the cast below yields a plain pointer
    // that does not keep the presentation alive.
    const boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation();
    if (IsCadPresentation(presentation.get())) {
      auto* cad = dynamic_cast<CCadPresentation*>(presentation.get());
      enabled = cad && cad->GetCadSR() != nullptr;
    }
  }
  pCmdUI->Enable(enabled);
  if (ZRMFC_VarnToolBarSection* bar = ShownToolBar()) {
    if (CWnd* slider = bar->GetDlgItem(static_cast<int>(pCmdUI->m_nID))) slider->EnableWindow(enabled);
    // The stored sensitivity is written back only while the slider is usable; a disabled one keeps
    // its last position and text.
    if (enabled) {
      const bool masses = pCmdUI->m_nID == ID_CAD_MASSES_SLIDER;
      bar->o_SetValueSlider(static_cast<int>(pCmdUI->m_nID),
                            masses ? CVARNSerieCAD::GetMassesSensitivity() : CVARNSerieCAD::GetMicrosSensitivity());
      RefreshCadTexts();
    }
  }
}

std::string FrameToolBar::CadSensitivityText(bool masses) {
  char text[128];
  // The doubled percent sign prints one, so a value of 40 gives "Mass sensitivity: 40%" when the
  // text is not translated. A long translation is cut to fit the buffer.
  std::snprintf(text, sizeof text, "%s: %d%%",
                masses ? FrameText("Mass sensitivity") : FrameText("Microcalc. sensitivity"),
                masses ? CVARNSerieCAD::GetMassesSensitivity() : CVARNSerieCAD::GetMicrosSensitivity());
  return text;
}

void FrameToolBar::RefreshCadTexts() {
  ZRMFC_VarnToolBarSection* bar = ShownToolBar();
  if (!bar) return;
  for (const bool masses : {true, false}) {
    std::wstring wide;
    // Each byte becomes one wide character, which matches Latin-1 text: 0xE9 becomes U+00E9. The
    // unsigned type matters, because a signed char would turn bytes from 0x80 up into negative
    // values.
    for (unsigned char c : CadSensitivityText(masses)) wide += static_cast<wchar_t>(c);
    bar->o_SetStaticText(static_cast<int>(masses ? ID_CAD_MASSES_TEXT : ID_CAD_MICROS_TEXT), wide);
  }
}
