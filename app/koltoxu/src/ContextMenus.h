// The main view's two owner-drawn context menus: the tools menu (the toolbar's buttons, with
// the windowing lists of the active image) and the image menu (the selected annotation,
// saved presentations and CAD objects, hanging protocols, the studies and series of the
// document); which one a released button opens, the menu shown at the cursor and the entry
// chosen sent on as a command; the decoding of the list entries' command ids. The view keeps
// the cells and the mouse; this object asks it. User-interface thread only.
#pragma once

#include <win32/types.h>

#include <string>

class CVARNExamen;
class CVARNViewerView;
class ZRMFC_MenuXP;
struct ACCEL;

class ContextMenus {
 public:
  explicit ContextMenus(CVARNViewerView& view) : m_view(view) {}

  // The menus' captions in the interface language.
  void TranslateCaptions();
  // Which menu a released button opens (the view's kNoMenu, kToolsMenu, kImageMenu);
  // `wheel`: the middle release ends a wheel scroll.
  int Choose(UINT message, int kindBefore, UINT flags, bool wheel) const;
  // Builds the menus into an empty popup; the number of entries added.
  int BuildToolsMenu(ZRMFC_MenuXP& menu);
  int BuildImageMenu(ZRMFC_MenuXP& menu);
  // Opens a menu at the screen point, and carries out the chosen entry; its id (0 none).
  UINT Show(int which, POINT screenPoint);
  // Carries out a command chosen in a menu through the ordinary command routing.
  void Execute(UINT id);
  bool IsOpen() const { return m_open; }
  // A list entry's command (presets, VOI windows and LUTs, studies, annotations, protocols,
  // mammography history, close series); false for the ids of ordinary commands.
  bool RouteCommand(UINT id);

 private:
  // Appends toolbar button id with its text and images from the frame's toolbar
  // descriptions; false (nothing added) when either look-up fails.
  bool AppendToolButton(ZRMFC_MenuXP& menu, UINT id, bool checked, bool disabled, const ACCEL* accel = nullptr);
  int AppendWindowingSubmenus(ZRMFC_MenuXP& menu);
  bool ActiveImageShowsDefaultPresentation() const;
  bool ActiveImageIsFreelyOriented() const;
  // The study of the shown hanging-protocol series (it holds the history), else null.
  CVARNExamen* HangingProtocolStudy() const;

  CVARNViewerView& m_view;
  struct Captions {
    std::string deleteAnnotation, annotations, print, series, dicomPresets, dicomLut, userPresets, closeSerie, zoom,
        measurements, orientations, display, layouts, moreLayouts, exportMenu;
  } m_captions;
  bool m_open = false;
};
