// The view's key object selection documents: commands 16180, 16298 and 16299 and message
// 1344 run the viewer's key-object flow (viewer::CreateKeySeries: the checks of the marks,
// the document, its upload) with the key-object title dialog asking the title, the author
// and the description. While the application's key-object switch is off the flow returns
// at once.
#include <koltoxu/VARNViewerView.h>

#include <dialogs/CKeyObjectDlg.h>
#include <viewer/KeyImages.h>

namespace {

// The title dialog over the view: the caller's title preselected (any but the first fixes
// it); OK gives the chosen title, the author and the description.
viewer::KeyObjectDialog TitleDialog(CWnd* parent) {
  return [parent](int preselected, viewer::KeyObjectChoice& choice) {
    CKeyObjectDlg dialog(parent);
    dialog.m_titleIndex = preselected;
    if (dialog.DoModal() != IDOK) return false;
    choice.titleIndex = dialog.m_titleIndex;
    choice.author = static_cast<const char*>(dialog.m_author);
    choice.description = static_cast<const char*>(dialog.m_description);
    return true;
  };
}

}  // namespace

void CVARNViewerView::CreateKeySeries(int titleIndex) {
  Record("CreateKeySeries", titleIndex);
  viewer::CreateKeySeries(GetCurrentExamen(), titleIndex, TitleDialog(this));
}

void CVARNViewerView::OnCreateKeySeries() { CreateKeySeries(0); }

// 16298: rejected for quality reasons (row 1); 16299: rejected for patient safety reasons
// (row 10).
void CVARNViewerView::OnCreateRejectedKeySeries(UINT id) { CreateKeySeries(id == 16298 ? 1 : 10); }

LRESULT CVARNViewerView::OnCreateKeySeriesMessage(WPARAM, LPARAM) {
  CreateKeySeries(0);
  return 0;
}
