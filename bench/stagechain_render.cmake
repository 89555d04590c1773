# The display chain on a 512 x 512 16-bit frame into a 1024 x 1024 8-bit output: a full
# render and a re-render after an element moved, on one thread and all threads.
if(TARGET stagechain)
  kx_bench(bench_stagechain_render ${CMAKE_CURRENT_SOURCE_DIR}/stagechain_render.cpp DEPS stagechain kx_openmp)
endif()
