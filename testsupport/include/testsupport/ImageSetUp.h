// The process set-up the viewer performs before it loads images, for test programs and
// fuzz targets: the toolkit's codecs registered, the colour-to-grey tables made, frame-wise
// loading of multi-frame files, and the frame cache's private swap folder. Linked through
// kx_testsupport_imaging (which links the image library).
#pragma once

namespace kxtest {

void SetUpImaging();
// Undoes SetUpImaging: codecs deregistered, the swap folder removed.
void TearDownImaging();

}  // namespace kxtest
