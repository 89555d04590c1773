/*
 * Serves the text named "Thickness" through a callback of MPR_WndManager that fires at drawing
 * time, and leaves other names to the base factory.
 */
#include <reslicer/MPR_ImageInfoFactory.h>

#include <reslicer/MPR_WndManager.h>

#include <shapekit/GE_TextBox.h>

MPR_ImageInfoFactory::~MPR_ImageInfoFactory() = default;

bool MPR_ImageInfoFactory::BuildNonDicomString(std::string name, GE_StaticText& element) const {
  if (name != "Thickness") return Dsp_ImageInfoFactory::BuildNonDicomString(name, element);
  element.SetCallback(&MPR_WndManager::ThicknessTextCallback, m_manager, 0);
  element.SetFireCallbackWhenDrawn(true);
  return true;
}
