// The presentations of a viewer image: the display state and the graphic-element managers
// through which one image is shown. Every image owns a default presentation ("DEFAULT");
// presentation states and CAD reports wrap it as decorators made by a factory. The image
// side is CImageInfoForPresentation, which keeps the current and the default presentation.
#pragma once

#include <viewer/CParametresImage.h>

#include <boost/shared_ptr.hpp>
#include <shapekit/GE_Manager.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>

class CObject;
class CDICOMImage;
class CVARNSerie;
class Vwr_GE_Manager;

// A list of objects the callers of a presentation keep with it; the presentation only
// constructs, returns and destroys it.
using CObList = std::list<CObject*>;

// What a presentation asks to build the image-information texts of its image: the texts of
// the screen builder ("ImageInfos", layer 4) or the print builder ("PrintInfos", layer 32),
// made by the default image-information factory into the given manager. Each build first
// deletes the elements of its layer from the manager.
class IIBFacade {
 public:
  static constexpr int kScreenLayer = 4;
  static constexpr int kPrintLayer = 32;
  virtual ~IIBFacade() = default;
  virtual bool BuildInfos(int layer, GE_Manager& manager) = 0;
};

class CImagePresentation {
 public:
  // Kinds answered by IsOfKind: a presentation state, a CAD report.
  static constexpr int kKindPresentationState = 4;
  static constexpr int kKindCad = 6;

  virtual ~CImagePresentation() = default;
  virtual CObList& GetSecondObjectList() = 0;
  virtual const CParametresImage& GetSourceParametresImage() const = 0;
  virtual CParametresImage& GetSourceParametresImage() = 0;
  virtual const CParametresImage& GetParametresImage() const = 0;
  virtual CParametresImage& GetParametresImage() = 0;
  virtual boost::shared_ptr<GE_Manager> GetMeasureManager() const = 0;
  virtual boost::shared_ptr<GE_Manager> GetMeasureManager() = 0;
  virtual std::string GetTypeName() const = 0;
  virtual CObList& GetObjectList() = 0;
  virtual boost::shared_ptr<GE_Manager> GetAnnotationManager() const = 0;
  virtual boost::shared_ptr<GE_Manager> GetAnnotationManager() = 0;
  virtual boost::shared_ptr<GE_Manager> GetInfoManager() const = 0;
  virtual GE_ManagerArray GetAllManagers() const = 0;
  virtual GE_ManagerArray GetMeasureManagers() const = 0;
  virtual bool IsOfKind(int kind) const = 0;
  virtual void CopyDisplayState(const CParametresImage& source) = 0;
  virtual void SetImageSize(int width, int height) = 0;
  virtual void BuildImageInfos(IIBFacade& facade) = 0;
  // The texts built when they are first asked for (the information manager read to show,
  // print, film or export the image) rather than now; a presentation that does not wait
  // builds them now.
  virtual void DeferImageInfos(const std::shared_ptr<IIBFacade>& facade) {
    if (facade) BuildImageInfos(*facade);
  }
  // Texts still waiting are not built any more (the image they read is going).
  virtual void DropDeferredImageInfos() {}
  // Whether texts wait to be built.
  virtual bool AreImageInfosDeferred() const { return false; }
  virtual void OnLeave() = 0;
};

// The presentation every image owns: its own display state, an annotation manager, a
// measurement manager (Vwr_GE_Manager) and the manager of the image-information texts.
class CDefaultImagePresentation : public CImagePresentation {
 public:
  // Layers the measurement manager shows: every one but the print layer 32.
  static constexpr int kScreenLayers = 0x3FFFFFDF;

  CDefaultImagePresentation();
  CDefaultImagePresentation(const CDefaultImagePresentation&) = delete;
  CDefaultImagePresentation& operator=(const CDefaultImagePresentation&) = delete;
  ~CDefaultImagePresentation() override;

  CObList& GetSecondObjectList() override { return m_secondList; }
  const CParametresImage& GetSourceParametresImage() const override { return m_displayState; }
  CParametresImage& GetSourceParametresImage() override { return m_displayState; }
  const CParametresImage& GetParametresImage() const override { return m_displayState; }
  CParametresImage& GetParametresImage() override { return m_displayState; }
  boost::shared_ptr<GE_Manager> GetMeasureManager() const override;
  boost::shared_ptr<GE_Manager> GetMeasureManager() override;
  std::string GetTypeName() const override { return "DEFAULT"; }
  CObList& GetObjectList() override { return m_firstList; }
  // The annotation and information managers are made when first asked for (an image that
  // is never shown needs neither); the information texts waiting are built first.
  boost::shared_ptr<GE_Manager> GetAnnotationManager() const override;
  boost::shared_ptr<GE_Manager> GetAnnotationManager() override;
  boost::shared_ptr<GE_Manager> GetInfoManager() const override;
  GE_ManagerArray GetAllManagers() const override;
  GE_ManagerArray GetMeasureManagers() const override;
  bool IsOfKind(int) const override { return false; }
  void CopyDisplayState(const CParametresImage& source) override { m_displayState.Copy(source); }
  void SetImageSize(int width, int height) override { m_displayState.SetImageSize(width, height); }
  void BuildImageInfos(IIBFacade& facade) override;
  // Both layers' texts are built at the first read of the information manager (or of all
  // managers), on the reading thread; once built, a deferral builds them again at once.
  void DeferImageInfos(const std::shared_ptr<IIBFacade>& facade) override;
  void DropDeferredImageInfos() override;
  bool AreImageInfosDeferred() const override { return m_infosDeferred.load(std::memory_order_acquire); }
  void OnLeave() override {}

 private:
  void BuildDeferredInfos() const;
  void MakeAnnotationManager() const;
  void MakeInfoManager() const;

  CObList m_firstList;
  CObList m_secondList;
  CParametresImage m_displayState;
  mutable boost::shared_ptr<GE_Manager> m_annotationManager;
  boost::shared_ptr<Vwr_GE_Manager> m_measureManager;
  mutable boost::shared_ptr<GE_Manager> m_infoManager;
  mutable std::once_flag m_annotationMade, m_infoMade;
  // The facade of the texts still to build (null once built); guarded by the mutex, which
  // a build holds (a reader on another thread waits for the texts).
  mutable std::recursive_mutex m_infosMutex;
  mutable std::shared_ptr<IIBFacade> m_deferredInfos;
  mutable std::atomic<bool> m_infosDeferred{false};
  mutable bool m_infosMade = false;  // texts were built once (guarded by the mutex)
};

// A presentation over another one: every operation but the type name goes to the
// decorated presentation; concrete decorators override what they change.
class CImagePresentationDecorator : public CImagePresentation {
 public:
  explicit CImagePresentationDecorator(boost::shared_ptr<CImagePresentation> decorated)
      : m_decorated(std::move(decorated)) {}

  CObList& GetSecondObjectList() override { return m_decorated->GetSecondObjectList(); }
  const CParametresImage& GetSourceParametresImage() const override {
    return static_cast<const CImagePresentation&>(*m_decorated).GetSourceParametresImage();
  }
  CParametresImage& GetSourceParametresImage() override { return m_decorated->GetSourceParametresImage(); }
  const CParametresImage& GetParametresImage() const override {
    return static_cast<const CImagePresentation&>(*m_decorated).GetParametresImage();
  }
  CParametresImage& GetParametresImage() override { return m_decorated->GetParametresImage(); }
  boost::shared_ptr<GE_Manager> GetMeasureManager() const override {
    return static_cast<const CImagePresentation&>(*m_decorated).GetMeasureManager();
  }
  boost::shared_ptr<GE_Manager> GetMeasureManager() override { return m_decorated->GetMeasureManager(); }
  CObList& GetObjectList() override { return m_decorated->GetObjectList(); }
  boost::shared_ptr<GE_Manager> GetAnnotationManager() const override {
    return static_cast<const CImagePresentation&>(*m_decorated).GetAnnotationManager();
  }
  boost::shared_ptr<GE_Manager> GetAnnotationManager() override { return m_decorated->GetAnnotationManager(); }
  boost::shared_ptr<GE_Manager> GetInfoManager() const override { return m_decorated->GetInfoManager(); }
  GE_ManagerArray GetAllManagers() const override { return m_decorated->GetAllManagers(); }
  GE_ManagerArray GetMeasureManagers() const override { return m_decorated->GetMeasureManagers(); }
  bool IsOfKind(int kind) const override { return m_decorated->IsOfKind(kind); }
  void CopyDisplayState(const CParametresImage& source) override { m_decorated->CopyDisplayState(source); }
  void SetImageSize(int width, int height) override { m_decorated->SetImageSize(width, height); }
  void BuildImageInfos(IIBFacade& facade) override { m_decorated->BuildImageInfos(facade); }
  void OnLeave() override { m_decorated->OnLeave(); }

  const boost::shared_ptr<CImagePresentation>& GetDecorated() const { return m_decorated; }

 private:
  boost::shared_ptr<CImagePresentation> m_decorated;
};

class CImageInfoForPresentation;

// Made by the presentation-state and CAD series: the presentation of an index for an
// image, built over the image's default presentation, or an empty pointer.
class IImagePresentationFactory {
 public:
  virtual ~IImagePresentationFactory() = default;
  virtual void CreatePresentation(boost::shared_ptr<CImagePresentation>& presentation, int index,
                                  CImageInfoForPresentation& image) = 0;
};

// What the study answers about the presentation-state and CAD report series that refer to an
// image (by its SOP instance UID).
class IPresentationSeriesLookup {
 public:
  virtual ~IPresentationSeriesLookup() = default;
  virtual bool HasPresentationStateFor(const std::string& sopInstanceUid) const = 0;
  virtual bool HasCadReportFor(const std::string& sopInstanceUid) const = 0;
};

// The image side of presentations: the current and the default presentation.
class CImageInfoForPresentation {
 public:
  // Kinds of HasPresentationOfKind beyond IsOfKind: a presentation state exists for the
  // image (5), a CAD report exists for it (7).
  static constexpr int kKindHasPresentationState = 5;
  static constexpr int kKindHasCadReport = 7;

  CImageInfoForPresentation();
  CImageInfoForPresentation(const CImageInfoForPresentation&) = delete;
  CImageInfoForPresentation& operator=(const CImageInfoForPresentation&) = delete;
  virtual ~CImageInfoForPresentation();

  virtual void SetPresentation(boost::shared_ptr<CImagePresentation> presentation);
  // A null factory returns to the default presentation (the current one is told OnLeave);
  // else the factory's presentation of the index becomes current unless it made none.
  virtual void ApplyPresentation(IImagePresentationFactory* factory, int index);
  void RestoreDefaultPresentation();

  // The default presentation (and with it the current one) is made when first asked for:
  // a listed image that never loads spends nothing on its managers.
  boost::shared_ptr<CImagePresentation> GetPresentation() const { return Presentation(); }
  boost::shared_ptr<CImagePresentation> GetDefaultPresentation() const {
    MakeDefaultPresentation();
    return m_defaultPresentation;
  }
  bool HasPresentationOfKind(int kind) const;

  const std::string& GetSOPInstanceUIDText() const { return m_sopInstanceUid; }

 protected:
  // The study's answers about presentation series; null without study.
  virtual const IPresentationSeriesLookup* GetPresentationLookup() const { return nullptr; }
  // The current presentation, the default one made first if it is not yet (once, whichever
  // thread asks first).
  const boost::shared_ptr<CImagePresentation>& Presentation() const {
    MakeDefaultPresentation();
    return m_presentation;
  }
  void MakeDefaultPresentation() const;

  // Null until the default presentation is made (then the current one is never null
  // unless a caller sets a null one).
  mutable boost::shared_ptr<CImagePresentation> m_presentation;
  mutable boost::shared_ptr<CImagePresentation> m_defaultPresentation;
  mutable std::once_flag m_defaultMade;
  std::string m_sopInstanceUid;
  CVARNSerie* m_presentationSeries = nullptr;
  void* m_window = nullptr;
  CDICOMImage* m_imageObject = nullptr;
};
