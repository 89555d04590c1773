# Opening the workspace from the viewer's images of the 300-slice 512 x 512 CT phantom to
# the first painted view of its default layout (goal under 1 s).
if(TARGET wsbridge AND TARGET kx_testsupport_user)
  kx_bench(bench_wsbridge_open ${CMAKE_CURRENT_SOURCE_DIR}/wsbridge_open.cpp
           DEPS wsbridge advworkspace widgetkit catalog imagebank domkit platform_mfcui platform_user platform_win32
                kx_testsupport kx_testsupport_user)
  # The program loads its button images by name at start; so does the benchmark.
  add_dependencies(bench_wsbridge_open artpack)
  target_compile_definitions(bench_wsbridge_open PRIVATE KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KX_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()
