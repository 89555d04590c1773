#include <testsupport/ImageSetUp.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGLUT.h>

namespace kxtest {

void SetUpImaging() {
  ibdcm::RegisterCodecs();
  CGLUT::InitRGB2GrayScaleBuffers();
  CDICOMImage::SetNewMultiFrame(true);
  CGDicomFrame::CreateTempPath("ZVIEWER");
}

void TearDownImaging() {
  ibdcm::DeregisterCodecs();
  CGDicomFrame::RemoveTempPath();
}

}  // namespace kxtest
