# The display chain on a 512 x 512 16-bit frame into a 1024 x 1024 8-bit output: a full
# render and a re-render after an element moved, on one thread and all threads; and the
# image cell's form (bicubic zoom, 24-bit element bitmap) with the zoom keeping its own
# raster or writing into the bitmap: a full render, an element moved, a window changed.
if(TARGET stagechain)
  kx_bench(bench_stagechain_render ${CMAKE_CURRENT_SOURCE_DIR}/stagechain_render.cpp DEPS stagechain kx_openmp)
endif()
