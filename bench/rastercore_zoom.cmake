# Display zooms of rastercore (16-bit bilinear and bicubic, 8-bit nearest neighbour, a
# 512 x 512 image into 2048 x 2048), one thread and all threads, beside QImage::scaled.
if(TARGET rastercore)
  find_package(Qt6 COMPONENTS Gui)
  if(Qt6Gui_FOUND)
    kx_bench(bench_rastercore_zoom ${CMAKE_CURRENT_SOURCE_DIR}/rastercore_zoom.cpp
             DEPS rastercore kx_openmp Qt6::Gui)
    target_include_directories(bench_rastercore_zoom PRIVATE ${RASTERCORE_PRIVATE_HEADERS})
  endif()
endif()
