// The study and series index texts of the running viewer during a study update: orange
// while the update is under way (the study's and the series' update states 1 to 3), in
// their own colour before and once the states are back at 0, as the screen shows them.
#include "StartedFrameFixture.h"

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/Vwr_GE_StaticText.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <viewer/CImagePresentation.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class IndexHighlightTest : public StartedFrameFixture {
 public:
  IndexHighlightTest() : StartedFrameFixture("kx-index-highlight") {}

  // The colours of the shown image's index texts by kind (1 series, 2 study).
  std::map<int, unsigned> IndexColours() {
    std::map<int, unsigned> colours;
    CViewerImage* image = view->GetActiveImage(true);
    if (!image || !image->GetPresentation()) return colours;
    const GE_ManagerArray managers = image->GetPresentation()->GetAllManagers();
    for (unsigned int m = 0; m < managers.Size(); ++m) {
      const std::shared_ptr<GE_Manager> manager = managers[m];
      GE_Container* container = manager ? manager->GetContainer() : nullptr;
      if (!container) continue;
      for (int i = 0; i < container->GetElementsNumber(); ++i) {
        auto* text = dynamic_cast<Vwr_GE_StaticText*>(container->GetElement(i));
        if (!text || !text->HaveCallback() || (text->GetCBParam() != 1 && text->GetCBParam() != 2)) continue;
        colours[text->GetCBParam()] = static_cast<unsigned>(text->GetColor());
      }
    }
    return colours;
  }
};

TEST_F(IndexHighlightTest, TheIndexTextsAreOrangeExactlyWhileTheStudyUpdates) {
  OpenSample("CT_small.dcm");
  ASSERT_NE(ActiveView(), nullptr);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  CVARNExamen* study = serie->GetStudy();
  ASSERT_NE(study, nullptr);
  Render();
  SavePicture("koltoxu_index_texts_before_update");
  const std::map<int, unsigned> plain = IndexColours();
  ASSERT_EQ(plain.size(), 2u) << "the configured texts show the study and series indices";
  for (const auto& [kind, colour] : plain) EXPECT_NE(colour, 0x0080FFu) << kind;

  // The update under way.
  study->SetUpdateState(2);
  serie->SetState(2);
  Render();
  SavePicture("koltoxu_index_texts_during_update");
  for (const auto& [kind, colour] : IndexColours()) EXPECT_EQ(colour, 0x0080FFu) << kind;

  // Done: both states back at 0, both texts in their own colour again.
  study->SetUpdateState(0);
  serie->SetState(0);
  Render();
  SavePicture("koltoxu_index_texts_after_update");
  EXPECT_EQ(IndexColours(), plain);
}

}  // namespace
