// The process set-up the viewer performs before it loads images, for test programs and
// fuzz targets: the toolkit's codecs registered, the colour-to-grey tables made, frame-wise
// loading of multi-frame files, and the frame cache's private swap folder. Linked through
// kx_testsupport_imaging (which links the image library).
#pragma once

#include <imagebank/CDICOMImage.h>

namespace kxtest {

void SetUpImaging();
// Undoes SetUpImaging: codecs deregistered, the swap folder removed.
void TearDownImaging();

// The image object's loading mode (CDICOMImage::SetNewMultiFrame) set for a scope, and the
// mode it found put back at its end: a test that loads whole images leaves the process's
// frame-wise set-up to the tests after it.
class NewMultiFrameScope {
 public:
  explicit NewMultiFrameScope(bool on) : m_was(CDICOMImage::IsNewMultiFrame()) { CDICOMImage::SetNewMultiFrame(on); }
  ~NewMultiFrameScope() { CDICOMImage::SetNewMultiFrame(m_was); }
  NewMultiFrameScope(const NewMultiFrameScope&) = delete;
  NewMultiFrameScope& operator=(const NewMultiFrameScope&) = delete;

 private:
  bool m_was;
};

}  // namespace kxtest
