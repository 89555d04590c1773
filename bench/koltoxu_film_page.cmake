# The film composer's page: a 4 x 5 page of 512 x 512 CT cells drawn at the resolution of a
# 14 x 17 inch film (300 dpi: 4200 x 5100 pixels), and the memory the drawing takes.
if(TARGET koltoxu_film AND TARGET kx_testsupport_imaging)
  kx_bench(bench_koltoxu_film_page ${CMAKE_CURRENT_SOURCE_DIR}/koltoxu_film_page.cpp
           DEPS koltoxu_film koltoxu_viewer imagebank stagechain kx_testsupport_imaging kx_testsupport platform_win32)
endif()
