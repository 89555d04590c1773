// The image-information texts of a viewer image: the factory that makes its text elements
// (each non-DICOM item filled by the image's text callback when drawn) and the facade
// through which its presentations build them with the screen and print builders. The
// builders are loaded once by the main frame and only read afterwards.
#pragma once

#include <viewer/CCadPresentation.h>
#include <viewer/CImagePresentation.h>

#include <viewgrid/IIB_ImageInfoFactory.h>

#include <memory>
#include <string>

class CViewerImage;
class GE_Scale;
namespace IIB {
class CImageInfoBuilder;
}

class CViewerImageInfoFactory : public IIB::CDefaultImageInfoFactory {
 public:
  explicit CViewerImageInfoFactory(CViewerImage& image) : m_image(image) {}

  // The item kind of a non-DICOM item name (-1 for a name the viewer does not know).
  static int GetItemKind(const std::string& name);

  // A scale for the kind "scale" (CreateScale); no other objects.
  GE_Static* CreateObject(const char* kind, const char* position, int layers) const override;
  // The scale bar at a middle anchor: none at the corners; at the top, bottom or no anchor
  // only for a single-frame image; at the sides it turns with a mammography image.
  GE_Scale* CreateScale(const char* position, int layers) const;
  // A viewer corner text at the image's position code of the name; a top-left one is
  // given the image as its cell, so that it moves aside for the cell's side controls.
  GE_StaticText* CreateStaticText(const char* position) const override;
  // Registers the image's text callback with the item's kind; false for an unknown name
  // (the element then stays empty), and for the frame number and frame rate of a
  // single-frame image. "DicomProperty:<key>" sets the text once to the key's value in the
  // image's DICOM properties, without callback.
  bool BuildNonDicomString(std::string name, GE_StaticText& element) const override;

 protected:
  CViewerImage& m_image;

 private:
  GE_Dir GetPosition(std::string position, bool& turnsWithImage) const override;
};

// The texts of the "CAD" configuration for one CAD presentation: the counts, sensitivities
// and tooltip filled by the presentation when drawn, the report's manufacturer, model,
// content date and time and summaries; every other name as for the image.
class CViewerCadImageInfoFactory : public CViewerImageInfoFactory {
 public:
  CViewerCadImageInfoFactory(CViewerImage& image, CCadPresentation& presentation)
      : CViewerImageInfoFactory(image), m_presentation(presentation) {}

  bool BuildNonDicomString(std::string name, GE_StaticText& element) const override;
  // The text of a report name ("Manufacturer", "CAD:ModelInfo", "ContentDate",
  // "ContentTime", "CAD:SummaryOfAnalyses", "CAD:SummaryOfDetections"); false for another
  // name, or for the model line when neither model nor version is known.
  bool GetReportText(const std::string& name, std::string& text) const;

 private:
  CCadPresentation& m_presentation;
};

// A DICOM date (YYYYMMDD) in the display form, left-trimmed; empty when not a valid date.
std::string FormatDicomDate(const std::string& date);

class CViewerImageInfoFacade : public IIBFacade, public ICadInfoFacade {
 public:
  explicit CViewerImageInfoFacade(CViewerImage& image) : m_image(image) {}

  // Deletes the layer's elements from the manager, then builds the texts of the builder of
  // that layer (4 screen, 32 print) with the configuration matching the image, else the one
  // named "default". False without builder, image object or configuration.
  bool BuildInfos(int layer, GE_Manager& manager) override;

  // Builds the texts of the configuration named "CAD" into the CAD presentation's own
  // information manager, replacing the layer's earlier texts there. False without builder,
  // image object or "CAD" configuration.
  bool BuildCadInfos(CCadPresentation& presentation, int layer) override;

  // The process-wide builders (set by the main frame at start; null removes them).
  static void SetBuilders(std::shared_ptr<const IIB::CImageInfoBuilder> screen,
                          std::shared_ptr<const IIB::CImageInfoBuilder> print);

 private:
  CViewerImage& m_image;
};
