# Bit-volume morphology on a 512 x 512 x 512 mask, with one thread and with all of them.
if(TARGET rastercore)
  kx_bench(bench_rastercore_bitvol ${CMAKE_CURRENT_SOURCE_DIR}/rastercore_bitvol.cpp DEPS rastercore)
endif()
