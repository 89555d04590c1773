# Raster conversions of rastercore on a 2048 × 2048 raster, one thread and all threads.
if(TARGET rastercore)
  kx_bench(bench_rastercore_raster ${CMAKE_CURRENT_SOURCE_DIR}/rastercore_raster.cpp
           DEPS rastercore kx_openmp)
endif()
