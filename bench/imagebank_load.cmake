# Loading DICOM files up to the first frame's 8-bit picture: the image object beside DCMTK's
# DicomImage on the same files (pydicom's samples and files written with DCMTK's tools; the CT
# series by the test support's series writer).
if(TARGET imagebank AND TARGET kx_testsupport)
  find_package(DCMTK REQUIRED CONFIG)
  kx_bench(bench_imagebank_load ${CMAKE_CURRENT_SOURCE_DIR}/imagebank_load.cpp
           DEPS imagebank kx_testsupport DCMTK::dcmdata DCMTK::dcmimgle DCMTK::dcmimage)
endif()
