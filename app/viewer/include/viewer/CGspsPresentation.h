// One grayscale softcopy presentation state shown on one image: a decorator of the image's
// default presentation with a display state of its own, set up from the state (displayed
// area and zoom, rotation and flip, pixel spacing and aspect, modality, VOI and presentation
// LUTs, window), and two managers that receive the state's texts, graphics and overlay
// bitmap (graphics manager) and its shutters (shutter manager) through the applier
// interface.
#pragma once

#include <viewer/CImagePresentation.h>

#include <presentation/ElementReceiver.h>

#include <boost/shared_ptr.hpp>

#include <list>
#include <memory>
#include <string>

class CDICOMImage;
class CViewerImage;
class RPL_BaseWindowing;
class CGDicomLut;
class CGsps;
class TI_Overlay;

class CGspsPresentation : public CImagePresentationDecorator, public ElementReceiver {
 public:
  // The display state of a presentation state.
  class CParametresImageGsps : public CParametresImage {
   public:
    CParametresImageGsps() = default;
    CParametresImageGsps(const CParametresImageGsps& other) = default;
    CParametresImageGsps& operator=(const CParametresImageGsps& other) = default;
    ~CParametresImageGsps() override;

    // Sets the state up from the presentation state for the image and frame (0-based);
    // nothing happens when that state is already held or the image is null.
    void SetGsps(CDICOMImage* image, boost::shared_ptr<CGsps> gsps, int frame);
    boost::shared_ptr<CGsps> GetGsps() const { return m_gsps; }
    // The presentation state's overlay planes (none without a state).
    std::list<TI_Overlay*> GetOverlays() const;
    CGDicomLut* GetPresentationLut() const { return m_presentationLut; }
    // Windowing (1, 2), pan (4) and the modes 6 and 7 would change what the state fixes.
    bool AllowsWorkingMode() const override;
    static bool AcceptsWorkingMode(int mode);

   private:
    boost::shared_ptr<CGsps> m_gsps;
    CGDicomLut* m_presentationLut = nullptr;  // the state's, not owned
    // The state's rescale as a table over the frame's samples (shared by copies).
    std::shared_ptr<CGDicomLut> m_frameModalityLut;
  };

  CGspsPresentation(boost::shared_ptr<CGsps> gsps, boost::shared_ptr<CImagePresentation> defaultPresentation,
                    CDICOMImage* image);
  ~CGspsPresentation() override;
  CGspsPresentation(const CGspsPresentation&) = delete;
  CGspsPresentation& operator=(const CGspsPresentation&) = delete;

  // --- presentation ---
  CObList& GetSecondObjectList() override { return m_secondList; }
  const CParametresImage& GetParametresImage() const override { return m_displayState; }
  CParametresImage& GetParametresImage() override { return m_displayState; }
  boost::shared_ptr<GE_Manager> GetMeasureManager() const override { return m_graphicsManager; }
  boost::shared_ptr<GE_Manager> GetMeasureManager() override { return m_graphicsManager; }
  std::string GetTypeName() const override { return "GSPS"; }
  CObList& GetObjectList() override { return m_firstList; }
  boost::shared_ptr<GE_Manager> GetAnnotationManager() const override { return m_shutterManager; }
  boost::shared_ptr<GE_Manager> GetAnnotationManager() override { return m_shutterManager; }
  // Shutters, graphics, then the default presentation's image-information texts.
  GE_ManagerArray GetAllManagers() const override;
  bool IsOfKind(int kind) const override;
  void SetImageSize(int width, int height) override;
  void BuildImageInfos(IIBFacade&) override {}
  void OnLeave() override {}

  boost::shared_ptr<CGsps> GetGsps() const { return m_displayState.GetGsps(); }
  const CParametresImageGsps& GetGspsDisplayState() const { return m_displayState; }

  // The program's overlay display switch: 1 (the default) shows the image's own overlay
  // planes under a presentation state.
  static void SetOverlayDisplaySwitch(int value);
  static int GetOverlayDisplaySwitch();

 protected:
  // --- applier: texts, graphics and the overlay bitmap go to the graphics manager, shutters
  // to the shutter manager; the CAD kinds (cluster, failure) are refused ---
  bool Receive(Kind kind, GE_Base* element) override;

 private:
  void AddImageOverlays(CDICOMImage* image);

  CObList m_firstList;
  CObList m_secondList;
  CParametresImageGsps m_displayState;
  boost::shared_ptr<GE_Manager> m_graphicsManager;
  boost::shared_ptr<GE_Manager> m_shutterManager;
  // The SOP Instance UID of the image the state was attached to: the image may go before
  // the presentation (a cell may hold it longer).
  std::string m_imageUid;
};

// The presentation's type name is "GSPS".
bool IsGspsPresentation(const CImagePresentation* presentation);

// Gives a windowing stage the presentation LUT table of the state shown with this display
// state (the window's grey levels pass through it), or takes it away. A copy of the display
// state, as printing and the magnifier make, finds the table with the image's own display
// state.
void FeedPresentationTable(RPL_BaseWindowing& windowing, const CParametresImage* state, CViewerImage* image);
