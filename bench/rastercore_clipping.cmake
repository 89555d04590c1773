# Clipping bounds and clipping masks of a 512 x 512 x 512 box, one thread and all threads.
if(TARGET rastercore)
  kx_bench(bench_rastercore_clipping ${CMAKE_CURRENT_SOURCE_DIR}/rastercore_clipping.cpp
           DEPS rastercore kx_openmp)
endif()
