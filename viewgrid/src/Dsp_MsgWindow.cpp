/*
 * Shows a text on a black picture: a black source feeds a stage that draws the elements, and
 * FinishPipeline adds the output stage.
 */
#include <viewgrid/Dsp_MsgWindow.h>
#include <viewgrid/Dsp_WndManager.h>

#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>

namespace {
constexpr GE_Mode kNoTool = static_cast<GE_Mode>(56);
}

Dsp_MsgWindow::Dsp_MsgWindow(Dsp_WndManager* manager) : Dsp_Window(manager), m_textAdded(false) {}
Dsp_MsgWindow::~Dsp_MsgWindow() = default;

void Dsp_MsgWindow::CreatePipeline(int index) {
  if (!ResetPipeline(index)) return;

  auto* black = new RPL_Black();
  black->SetColorBlack();
  auto* ge = new RPL_GE(black);

  // Made by whichever pipeline comes first and kept for the other. It has to exist before
  // FinishPipeline, which hands it to the drawing stage.
  if (!m_gem) {
    m_gem = std::make_shared<GE_Manager>();
    m_gem->SetWindowActive(m_active);
    m_gem->SetMode(kNoTool);
  }
  if (m_manager) m_manager->InitializeGEM(m_gem.get(), nullptr);
  FinishPipeline(index, ge);

  // One text element: both pipelines share the manager, so each picture shows it once.
  if (m_textAdded) return;
  m_textAdded = true;
  auto* text = new GE_TextButton(m_gem->GetContainer(), GE_MODE_TEXTBUTTON);
  text->SetRelativeXPos(0.1f);
  text->SetRelativeYPos(0.5f);
  text->SetText(0, m_text.c_str(), -1);
  m_gem->AddElement(text);
}
