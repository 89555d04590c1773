// What the cardiac result windows (graph and text) read of the image window that owns them
// and of the image it shows. The viewer's image window and image implement these; the
// windows find the interface on their parent window when they are created, so any parent
// window that implements it can host them.
#pragma once

#include <win32/types.h>

#include <memory>
#include <string>

class CDC;
class CQCAParam;
class CVGParam;
class CQCAGraph;
class CVGGraph;
class CTextResult;
class GE_Manager;

// The patient data of the image object that the ventriculography lines show.
struct CardioPatientData {
  float size = -1.0f;         // metres; -1 unknown
  float weight = -1.0f;       // kilograms; -1 unknown
  float bodySurface = -1.0f;  // m²; -1 unknown
};

class ICardioResultImage {
 public:
  virtual ~ICardioResultImage() = default;

  // The image has been loaded and no reload is in progress.
  virtual bool IsAvailable() const = 0;
  // The image's current presentation has its image object loaded.
  virtual bool HasLoadedPresentation() const = 0;
  // The patient data of the loaded image object; false when no image object is loaded.
  virtual bool GetPatientData(CardioPatientData& data) const = 0;
  // The pixel spacing used for measurements, in mm per pixel (not positive: uncalibrated).
  virtual float GetPixelSpacing() const = 0;
  virtual bool IsWallMotionActive() const = 0;

  // The image's analysis blocks and result objects, owned by the image.
  virtual CQCAParam& GetQCAParam() = 0;
  virtual CVGParam& GetVGParam() = 0;
  virtual CQCAGraph& GetQCAGraph() = 0;
  virtual CVGGraph& GetVGGraph() = 0;
  virtual CTextResult& GetTextResult() = 0;
  // Fills the vessel centre line and profile of the QCA block on the analysed frame.
  virtual void ComputeVesselCenterline() = 0;
  // The managers of the graph elements and of the text-result element, built on first use.
  virtual std::shared_ptr<GE_Manager> GetCardioGraphManager() = 0;
  virtual std::shared_ptr<GE_Manager> GetTextResultManager() = 0;
};

class ICardioResultHost {
 public:
  virtual ~ICardioResultHost() = default;

  // The image shown by the window; null when none.
  virtual ICardioResultImage* GetCardioResultImage() = 0;
  // The frame colour of the layout cell.
  virtual COLORREF GetFrameColor() const = 0;
  // Selects the cell's text font scaled to the context (the host keeps the font alive
  // until the next call); false when the host has no cell.
  virtual bool SelectScaledFont(CDC* dc, float scale, int weight) = 0;
  // The widest sample line of the cardiac results.
  virtual std::string GetResultTextSample() const = 0;
  // Re-renders the image window of the layout cell.
  virtual void UpdateCellWindow() = 0;
};
