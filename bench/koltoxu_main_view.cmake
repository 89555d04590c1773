# The main view on a 300-slice 512 x 512 CT series written with DCMTK's dump2dcm and read
# from its folder through a served link file: time from the open command to the first image
# painted, time until every image is loaded, peak memory against the pixel data's size, and
# images painted per second paging through the series in a 2 x 2 layout. The application
# runs in the benchmark's process (offscreen).
if(TARGET koltoxu_program AND TARGET kx_testsupport_user)
  kx_bench(bench_koltoxu_main_view ${CMAKE_CURRENT_SOURCE_DIR}/koltoxu_main_view.cpp
           DEPS koltoxu_program koltoxu_viewer kx_testsupport_user "$<LINK_LIBRARY:WHOLE_ARCHIVE,kx_testsupport>")
  target_compile_definitions(bench_koltoxu_main_view PRIVATE KX_LANGUAGES_DIR="${CMAKE_BINARY_DIR}/Languages")
  add_dependencies(bench_koltoxu_main_view koltoxu_catalogues artpack)
endif()
