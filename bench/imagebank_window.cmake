# Windowing a 512 × 512 16-bit CT frame into an 8-bit output bitmap: the image library's
# road (zoom buffer, display LUT, output bitmap) beside DCMTK's DicomImage at the same window.
if(TARGET imagebank)
  find_package(DCMTK REQUIRED CONFIG)
  kx_bench(bench_imagebank_window ${CMAKE_CURRENT_SOURCE_DIR}/imagebank_window.cpp
           DEPS imagebank DCMTK::dcmdata DCMTK::dcmimgle DCMTK::dcmimage)
endif()
