# Display zooms of rastercore (nearest neighbour, bilinear, bicubic; 8- and 16-bit grey,
# planar and interleaved colour; enlargement and reduction) on one thread and on all,
# beside OpenCV's resize with the matching interpolation and a copy of the output, in one
# program and run. OpenCV is a yardstick only: nothing of the system links it.
if(TARGET rastercore)
  find_path(OPENCV_INCLUDE_DIR opencv2/imgproc.hpp PATH_SUFFIXES opencv4)
  find_library(OPENCV_CORE_LIBRARY opencv_core)
  find_library(OPENCV_IMGPROC_LIBRARY opencv_imgproc)
  if(OPENCV_INCLUDE_DIR AND OPENCV_CORE_LIBRARY AND OPENCV_IMGPROC_LIBRARY)
    kx_bench(bench_rastercore_zoom ${CMAKE_CURRENT_SOURCE_DIR}/rastercore_zoom.cpp
             DEPS rastercore platform_win32 kx_openmp ${OPENCV_IMGPROC_LIBRARY} ${OPENCV_CORE_LIBRARY})
    target_include_directories(bench_rastercore_zoom PRIVATE ${RASTERCORE_PRIVATE_HEADERS})
    target_include_directories(bench_rastercore_zoom SYSTEM PRIVATE ${OPENCV_INCLUDE_DIR})
  else()
    message(WARNING "OpenCV's imgproc (libopencv-imgproc-dev) not found: no zoom benchmark")
  endif()
endif()
