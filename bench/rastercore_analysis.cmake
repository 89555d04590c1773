# The vessel centre-line search on a 512 x 512 x 512 CT volume, one thread and all threads.
if(TARGET rastercore)
  kx_bench(bench_rastercore_analysis ${CMAKE_CURRENT_SOURCE_DIR}/rastercore_analysis.cpp
           DEPS rastercore kx_openmp)
endif()
