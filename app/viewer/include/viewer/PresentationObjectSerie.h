// What the presentation-state and CAD series do alike with the objects that apply to one
// image: the position of the one the image shows, their count, their context-menu entries
// and the presentation made for one of them (choosing the one shown switches it off). The
// series says which of its objects apply to an image, whether a presentation shows an
// object, the menu text of an object and how its presentation is made.
#pragma once

#include <viewer/CVARNPresentationSerie.h>
#include <viewer/CViewerImage.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

// Object: the presentation object's type; Pointer: the shared pointer the series hands out.
template <class Object, class Pointer>
class PresentationObjectSerie : public CVARNPresentationSerie {
 public:
  using CVARNPresentationSerie::CVARNPresentationSerie;

  int GetPresentationPosition(CViewerImage& image) override {
    boost::shared_ptr<CImagePresentation> current = image.GetPresentation();
    return ShownObjectIndex(ObjectsOf(image), [&](const Object& object) { return Shows(current.get(), object); });
  }

  int GetPresentationCount(CViewerImage& image) override { return static_cast<int>(ObjectsOf(image).size()); }

  bool FillMenu(ZRMFC_MenuXP& menu, CViewerImage& image, UINT& id) override {
    const std::vector<Pointer> objects = ObjectsOf(image);
    boost::shared_ptr<CImagePresentation> current = image.GetPresentation();
    return AppendObjectEntries(
        menu, id, objects.size(), [&](size_t i) { return Shows(current.get(), *objects[i]); },
        [&](size_t i) { return EntryText(static_cast<int>(i), *objects[i]); });
  }

  void CreatePresentation(boost::shared_ptr<CImagePresentation>& presentation, int index,
                          CImageInfoForPresentation& info) override {
    presentation.reset();
    auto* image = dynamic_cast<CViewerImage*>(&info);
    if (image == nullptr) return;
    boost::shared_ptr<CImagePresentation> current = image->GetPresentation();
    boost::shared_ptr<CImagePresentation> byDefault = image->GetDefaultPresentation();
    const std::vector<Pointer> objects = ObjectsOf(*image);
    if (index < 0 || index >= static_cast<int>(objects.size())) return;
    const Pointer& object = objects[static_cast<size_t>(index)];
    // Choosing the object already shown switches it off.
    if (Shows(current.get(), *object)) {
      presentation = byDefault;
      return;
    }
    Lock();
    CImagePresentation* created = NewPresentation(object, byDefault, *image);
    Unlock();
    presentation.reset(created);
    Created(*created, *image, index);
  }

 protected:
  // The series' objects that apply to the image.
  virtual std::vector<Pointer> ObjectsOf(CViewerImage& image) = 0;
  // The presentation is of this series' kind and shows that object.
  virtual bool Shows(const CImagePresentation* presentation, const Object& object) const = 0;
  // The menu text of the image's object `index`.
  virtual std::string EntryText(int index, const Object& object) const = 0;
  // The presentation of the object over the image's default one (under the series' lock).
  virtual CImagePresentation* NewPresentation(const Pointer& object,
                                              const boost::shared_ptr<CImagePresentation>& byDefault,
                                              CViewerImage& image) = 0;
  // After the presentation of the image's object `index` is made.
  virtual void Created(CImagePresentation& created, CViewerImage& image, int index) {
    (void)created;
    (void)image;
    (void)index;
  }
};
