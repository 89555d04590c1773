// The viewer's keyboard: the frame sees every key before its windows do and acts on the
// active view (pages, images, tools, windowing presets, the film composer) or sends one of
// its own commands.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>

#include <viewer/CParametresImage.h>

// Turns keyboard messages into calls on the active view or into frame commands. Translate filters
// first: workspace keys, Ctrl itself and keys pressed during a mouse tool are settled there, and
// the remaining key presses go to KeyDown. KeyDown decides by key, modifiers, target window and
// the kind of layout shown, then calls the view, posts it a message or goes through Command. A
// true result reports the key as taken and false as not taken, and some keys act and still give
// false.
void FrameKeys::Command(UINT id) {
  // Recorded before it is carried out, for the protocol keys as well as for the sent commands.
  m_frame.m_keyCommands.push_back(id);
  // The protocol keys act where their buttons are disabled too: the order wraps round.
  if (id == ID_PREVIOUS_HANGING_PROTOCOL || id == ID_NEXT_HANGING_PROTOCOL) {
    m_frame.m_parts->hanging.StepProtocol(id == ID_NEXT_HANGING_PROTOCOL ? 1 : -1);
    return;
  }
  // SendMessage returns once the command is handled, so the code after Command sees its effects.
  m_frame.SendMessage(WM_COMMAND, id, 0);
}

// Key messages carry no mouse position, so the cursor is read and converted to the view's client
// coordinates. This lets the view treat Ctrl going down or up like any other mouse event.
void FrameKeys::SendCtrlToView(CVARNViewerView* view, UINT message) {
  if (!view || !view->m_hWnd) return;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(view->m_hWnd, &cursor);
  view->OnMouseEvent(message, CInteractionState::kCtrl, VK_CONTROL, cursor);
}

bool FrameKeys::Translate(const MSG* pMsg) {
  // While the advanced workspace is open, a key pressed where the keyboard focus is outside
  // the main frame is the workspace's: the viewer takes none of them (F1 would send the
  // viewer's image to the film composer beside the workspace's own snapshot).
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd && m_frame.IsWorkspaceOpen()) {
    const HWND main = m_frame.GetSafeHwnd(), focus = ::GetFocus();
    // No focus at all counts as outside the frame. Only key presses are tested here, so a Ctrl
    // release still reaches the view below.
    if (!focus || (focus != main && !::IsChild(main, focus))) return false;
  }
  if (pMsg->message == WM_SYSCHAR) return true;
  // The high bit of GetKeyState marks a key held down, which makes the signed result negative.
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  CVARNViewerView* view = ActiveView();
  CVARNViewerApp* app = GetViewerApp();
  if (pMsg->message == WM_KEYDOWN) {
    const UINT key = static_cast<UINT>(pMsg->wParam);
    // Tested before the mouse tool check, so the view learns of Ctrl even while a tool is engaged.
    if (key == VK_CONTROL) {
      SendCtrlToView(view, WM_KEYDOWN);
      return true;
    }
    // While a mouse tool is engaged only Esc reaches the view; other keys are swallowed.
    if (app && app->GetInteraction().workingMode() != 0) {
      if (key == VK_ESCAPE && view && view->m_hWnd) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(view->m_hWnd, &cursor);
        view->OnMouseEvent(WM_KEYDOWN, ctrl ? CInteractionState::kCtrl : 0, VK_ESCAPE, cursor);
      }
      return true;
    }
    return KeyDown(pMsg, view, ctrl, shift);
  }
  if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_CONTROL) {
    SendCtrlToView(view, WM_KEYUP);
    return true;
  }
  return false;
}

// Handles a key press that Translate has let through. The view may be null, so each case either
// tests it or relies on a flag that implies it.
bool FrameKeys::KeyDown(const MSG* pMsg, CVARNViewerView* view, bool ctrl, bool shift) {
  const UINT key = static_cast<UINT>(pMsg->wParam);
  // Keeps Ctrl+Shift apart from Ctrl: Ctrl+M starts the distance tool, while Ctrl+Shift+M shows
  // the middle image.
  const bool ctrlOnly = ctrl && !shift;
  // True when the key was aimed at the active view or a window below it. It implies a view, which
  // is why cases that have tested it call the view without a null check.
  const bool inside =
      view && view->m_hWnd && (pMsg->hwnd == view->m_hWnd || ::IsChild(view->m_hWnd, pMsg->hwnd));
  const bool hanging = view && view->IsHangingProtocolSerie();
  const bool mammo = view && view->IsMammoLayout();
  // Bit 30 of a key press's lParam is set when the key was already down, so it tells auto-repeat
  // from a first press.
  const bool repeat = (pMsg->lParam & (1L << 30)) != 0;
  CVARNViewerApp* app = GetViewerApp();
  const bool presentationStates = app && app->GetRegistryOptions().enablePR;
  // Holds only with Ctrl down and a zoom state of type 6 on the active image; otherwise Up and
  // Down keep their scrolling role.
  const auto partialView = [&]() {
    const CParametresImage* state = view ? view->GetActiveImageParameters() : nullptr;
    return ctrl && state && state->GetZoomState() && state->GetZoomState()->GetType() == 6;
  };
  // The tool modes need a view to call; Ctrl+I sets its mode without one.
  const auto onView = [&](void (CVARNViewerView::*operation)()) {
    if (view) (view->*operation)();
    return true;
  };

  switch (key) {
    case VK_TAB: Command(ID_OVERLAY); return true;
    case VK_RETURN:
      if (view) view->OnMarkKeyImage();
      return true;
    case VK_SPACE:
    case VK_F9: return true;
    case VK_PRIOR:
    case VK_NEXT:
      // The film composer, which would hold the focus, does not exist yet.
      if (!inside) return false;
      // In a hanging protocol or mammography layout the key is taken but turns no page.
      if (!hanging && !mammo) Command(key == VK_PRIOR ? ID_PREVIOUS_PAGE : ID_NEXT_PAGE);
      return true;
    case VK_END:
      if (!inside) return false;
      if (!hanging) view->OnLastPage();
      return true;
    case VK_HOME:
      // Unlike End, which is taken without effect, Home is left untaken in a hanging protocol.
      if (!inside || hanging) return false;
      view->OnFirstPage();
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      if (!inside) return false;
      if (hanging) {
        Command(key == VK_LEFT ? ID_PREVIOUS_HANGING_STEP : ID_NEXT_HANGING_STEP);
      } else if (!mammo) {
        if (key == VK_LEFT)
          view->OnPreviousImage(repeat);
        else
          view->OnNextImage(repeat);
      }
      return true;
    case VK_UP:
      if (partialView()) {
        view->OnPartialView(0);
        return false;
      }
      if (!inside || hanging) return false;
      // Film mode: the grid goes back one film while the active view is not on the first.
      if (app && app->IsFilmMode() && view->GetCurrentSerie() && view->GetSerieCount() > 0 &&
          view->GetCurrentSerieIndex() > view->GetGridColumn()) {
        // Showing the films moves the focus; the keys stay with the view they went to.
        HWND focus = ::GetFocus();
        // Every pane goes back one series together, which keeps the films in sequence. In a single
        // row, a view in column 1 gets here from series index 2 on; at index 1 the first film is
        // already leftmost, and Up scrolls an image instead.
        ForEachPane([](CVARNViewerView* pane, int, int) { pane->OnPreviousSerie(); });
        // The window may have been destroyed while the films changed, hence the check before the
        // focus is given back.
        if (focus && ::IsWindow(focus)) ::SetFocus(focus);
        return true;
      }
      if (!mammo) view->ScrollBackOneImage();
      return true;
    case VK_DOWN:
      if (partialView()) {
        view->OnPartialView(1);
        return false;
      }
      // Only the view itself, not a child of it, scrolls forward.
      if (!view || pMsg->hwnd != view->m_hWnd || hanging) return false;
      if (app && app->IsFilmMode()) {
        // The top left pane decides, since it holds the first film shown. With 5 series, index 3
        // still moves on to 4; at index 4 the key falls through to scrolling one image.
        auto* topLeft = dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetPane(0, 0));
        if (topLeft && topLeft->GetCurrentSerieIndex() < topLeft->GetSerieCount() - 1) {
          m_frame.PageByFilm(0);
          return true;
        }
      }
      if (!mammo) view->ScrollForwardOneImage();
      return true;
    case VK_DELETE:
      if (view) view->DeleteActiveAnnotation();
      return true;
    case 'A': return ctrlOnly && onView(&CVARNViewerView::OnActionArrow);
    case 'B':
    case 'C':
    case 'D': return ctrlOnly && onView(&CVARNViewerView::OnActionScroll);
    // Taken when there is a view, but nothing is done.
    case 'E':
    case 'F': return ctrlOnly && view;
    case 'G':
    case 'H': return ctrlOnly && onView(&CVARNViewerView::OnHorizontalFlip);
    case 'I':
      if (ctrlOnly) {
        if (view)
          view->OnActionInvertedMagnifier();
        else if (app)
          app->SetInteractionMode(CVARNViewerView::kInvertedMagnifierMode);
        return true;
      }
      if (ctrl && shift && view) {
        view->OnInvertImageOrder();
        return true;
      }
      return false;
    case 'J':
      // The letter needs Ctrl, with or without Shift; the keypad's divide key, which shares the
      // inversion below, needs no modifier.
      if (!ctrl) return false;
      [[fallthrough]];
    case VK_DIVIDE:
      if (view) view->OnContrastInversion();
      return true;
    case 'K': return ctrl && view;
    case 'L': return ctrlOnly && onView(&CVARNViewerView::OnActionMagnifier);
    case 'M':
      if (ctrlOnly) return onView(&CVARNViewerView::OnActionDistance);
      if (ctrl && shift && view) {
        view->ShowMiddleImage();
        return true;
      }
      return false;
    case 'N': return ctrlOnly && onView(&CVARNViewerView::OnActionNeutral);
    case 'P': return ctrlOnly && onView(&CVARNViewerView::OnActionPan);
    case 'R': return ctrl && onView(&CVARNViewerView::OnReset);
    case 'S': return ctrlOnly && onView(&CVARNViewerView::OnSynchroMagnifier);
    case 'T': return ctrlOnly && onView(&CVARNViewerView::OnActionText);
    case 'V': return ctrlOnly && onView(&CVARNViewerView::OnVerticalFlip);
    case 'W': return ctrlOnly && onView(&CVARNViewerView::OnActionWindowing);
    case 'Z':
      if (!ctrlOnly) return false;
      Command(ID_ZOOM_MODE);
      return true;
    case VK_NUMPAD0:
    // The keypad codes are consecutive, so the subtraction gives the digit: 0 for the first key
    // and 9 for the last.
    case VK_NUMPAD9: m_frame.SelectWindowingEntry(static_cast<int>(key - VK_NUMPAD0)); return true;
    case VK_NUMPAD1:
      if (ctrl && view)
        view->OnOneToOne();
      else
        m_frame.SelectWindowingEntry(1);
      return true;
    case VK_NUMPAD2:
    case VK_NUMPAD3:
    case VK_NUMPAD4:
    case VK_NUMPAD5:
    case VK_NUMPAD6:
    case VK_NUMPAD7:
    case VK_NUMPAD8:
      // Ctrl+Shift, or Ctrl without a view, falls to the windowing entries like the plain digit.
      if (ctrlOnly && view) {
        switch (key) {
          case VK_NUMPAD2: view->OnFitImageToWindow(); break;
          case VK_NUMPAD4: view->OnFitBreastToWindow(); break;
          case VK_NUMPAD6:
            if (!hanging) view->OnMammoCC();
            break;
          case VK_NUMPAD7:
            if (!hanging) view->OnMammoMLO();
            break;
          case VK_NUMPAD8:
            if (!hanging) view->OnMammoML();
            break;
          default: break;  // 3 and 5: nothing
        }
      } else {
        m_frame.SelectWindowingEntry(static_cast<int>(key - VK_NUMPAD0));
      }
      return true;
    case VK_MULTIPLY:
      // The windowing is reset, yet the key is reported as not taken.
      if (view) view->ResetActiveWindowing();
      return false;
    case VK_ADD:
    case VK_SUBTRACT:
      if (!view) return false;
      // In a hanging protocol these keys step through protocols, which Command runs directly and
      // which wrap round at both ends.
      if (key == VK_ADD)
        Command(hanging ? ID_NEXT_HANGING_PROTOCOL : ID_NEXT_SERIES);
      else
        Command(hanging ? ID_PREVIOUS_HANGING_PROTOCOL : ID_PREVIOUS_SERIES);
      return true;
    case VK_F1:
      // Cleared before the image is sent, so the flag is already false during that call. F1 to F3
      // act on the view under the cursor, which need not be the active one.
      if (app) app->FilmComposerPromptFlag() = false;
      if (CVARNViewerView* under = m_frame.GetViewUnderCursor())
        under->SendImageUnderCursorToFilmComposer(app && app->IsCareExportEnabled());
      return true;
    case VK_F2:
      if (CVARNViewerView* under = m_frame.GetViewUnderCursor()) under->SendDisplayedImagesToFilmComposer();
      return true;
    case VK_F3:
      if (CVARNViewerView* under = m_frame.GetViewUnderCursor()) under->OnPrintSerie();
      return true;
    case VK_F4:
      if (!shift) {
        if (view) view->CloseCurrentSerie();
        return true;
      }
      if (!view) return false;
      // Posted, so the loading starts after this key has been dealt with.
      view->PostMessage(UM_LOAD_SELECTION_TO_FILM_COMPOSER, 0, 0);
      return true;
    case VK_F5:
      if (app) app->ShowFilmComposer();
      return true;
    case VK_F6:
      if (!ctrl) {
        Command(ID_DICOM_EXPLORER);
        return true;
      }
      if (view && presentationStates) {
        view->PostMessage(UM_SWITCH_PRESENTATION_STATE, 0, 0);
        return true;
      }
      return false;
    case VK_F7: Command(ID_MIP_MPR); return true;
    case VK_F8: return true;
    case VK_F11:
      // Unlike Ctrl+F6, which asks for the same switch, F11 is never reported as taken.
      if (view && presentationStates) view->PostMessage(UM_SWITCH_PRESENTATION_STATE, 0, 0);
      return false;
    default: return false;
  }
}

