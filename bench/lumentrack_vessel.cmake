# The vessel analysis along a 150 mm vessel on a 512 x 512 x 400 CT volume: the path
# search and the lumen measurement (mask and the three curves) of the vessel model.
if(TARGET lumentrack)
  kx_bench(bench_lumentrack_vessel ${CMAKE_CURRENT_SOURCE_DIR}/lumentrack_vessel.cpp DEPS lumentrack rastercore kx_openmp)
endif()
