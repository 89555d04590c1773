#include <viewgrid/Dsp_ImageInfoFactory.h>

#include <shapekit/GE_TextBox.h>

#include <utility>

namespace IIB {

IImageInfoFactory::~IImageInfoFactory() = default;

GE_StaticText* CDefaultImageInfoFactory::CreateText(const char* text, const char* position, int layers) {
  GE_StaticText* element = CreateStaticText(position);
  if (!element) return nullptr;
  element->SetText(text);
  element->SetLayers(layers);
  element->SetPriority(kTextPriority);
  return element;
}

GE_StaticText* CDefaultImageInfoFactory::CreateNonDicomText(const char* name, const char* position, int layers) {
  GE_StaticText* element = CreateStaticText(position);
  if (!element) return nullptr;
  BuildNonDicomString(name ? name : "", *element);
  element->SetLayers(layers);
  element->SetPriority(kTextPriority);
  return element;
}

}  // namespace IIB

Dsp_ImageInfoFactory::Dsp_ImageInfoFactory() = default;
Dsp_ImageInfoFactory::~Dsp_ImageInfoFactory() = default;

GE_Static* Dsp_ImageInfoFactory::CreateObject(const char*, const char*, int) const { return nullptr; }

GE_StaticText* Dsp_ImageInfoFactory::CreateStaticText(const char* position) const {
  bool turnsWithImage = false;
  const GE_Dir dir = GetPosition(position ? position : "", turnsWithImage);
  return new GE_StaticText(nullptr, dir, turnsWithImage);
}

bool Dsp_ImageInfoFactory::BuildNonDicomString(std::string, GE_StaticText&) const { return false; }

GE_Dir Dsp_ImageInfoFactory::GetPosition(std::string position, bool&) const {
  static const std::pair<const char*, int> names[] = {
      {"RightMiddle", 0}, {"TopRight", 1},   {"TopMiddle", 2},    {"TopLeft", 3},
      {"LeftMiddle", 4},  {"BottomLeft", 5}, {"BottomMiddle", 6}, {"BottomRight", 7},
  };
  for (const auto& [name, dir] : names)
    if (position == name) return static_cast<GE_Dir>(dir);
  return static_cast<GE_Dir>(8);
}
