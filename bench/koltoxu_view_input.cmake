# The main view's mouse input: the time from a windowing mouse move to the repainted image
# window (a decodable CT in a 2 x 2 layout), and the cine rate the view sustains against
# the rate asked. Runs the application in the benchmark's own process, offscreen.
if(TARGET koltoxu_program AND TARGET kx_testsupport_user)
  kx_bench(bench_koltoxu_view_input ${CMAKE_CURRENT_SOURCE_DIR}/koltoxu_view_input.cpp
           DEPS koltoxu_program koltoxu_viewer kx_testsupport_user kx_testsupport platform_win32)
  target_include_directories(bench_koltoxu_view_input PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/src)
  target_compile_definitions(bench_koltoxu_view_input PRIVATE KX_LANGUAGES_DIR="${CMAKE_BINARY_DIR}/Languages")
endif()
