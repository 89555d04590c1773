# Loading DICOM files up to the first frame's 8-bit picture: the image object beside DCMTK's
# DicomImage on the same files (pydicom's samples and files written with DCMTK's tools).
if(TARGET imagebank)
  find_package(DCMTK REQUIRED CONFIG)
  kx_bench(bench_imagebank_load ${CMAKE_CURRENT_SOURCE_DIR}/imagebank_load.cpp
           DEPS imagebank DCMTK::dcmdata DCMTK::dcmimgle DCMTK::dcmimage)
endif()
