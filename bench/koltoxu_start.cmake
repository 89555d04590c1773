# The program KOLTOXU: time from its start to the main window's first paint (cold: fresh
# settings database and configuration; warm: a later start), and its resident memory at
# rest; and from its start on a 512 x 512 CT to the image on the screen, beside Aeskulap
# (scripts/packages-bench.txt) on the same file. Runs under a private Xvfb (two monitors)
# started by the benchmark itself. Beside them, the memory floor of the program's fixed
# dependencies (koltoxu_floor: the settings server, the widget toolkit, the XML parser and DCMTK
# doing the least the program does to show the same CT and the same series).
if(TARGET KOLTOXU AND TARGET kx_testsupport)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  kx_bench(bench_koltoxu_start ${CMAKE_CURRENT_SOURCE_DIR}/koltoxu_start.cpp
           DEPS kx_testsupport kx_testsupport_x11 Qt6::Gui platform_win32)
  target_compile_definitions(bench_koltoxu_start PRIVATE KX_KOLTOXU="$<TARGET_FILE:KOLTOXU>"
    KX_LANGUAGES_DIR="${CMAKE_BINARY_DIR}/Languages" KX_AESKULAP="/usr/bin/aeskulap")
  add_dependencies(bench_koltoxu_start KOLTOXU)
  # The fixed dependencies' floor (koltoxu_floor.cpp), started by the same benchmark.
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  find_package(XercesC REQUIRED)
  find_package(DCMTK REQUIRED CONFIG)
  add_executable(koltoxu_floor ${CMAKE_CURRENT_SOURCE_DIR}/koltoxu_floor.cpp)
  target_link_libraries(koltoxu_floor PRIVATE platform_localdb Qt6::Widgets XercesC::XercesC DCMTK::dcmimgle
                        DCMTK::dcmdata)
  set_target_properties(koltoxu_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(bench_koltoxu_start PRIVATE KX_FLOOR="$<TARGET_FILE:koltoxu_floor>")
  add_dependencies(bench_koltoxu_start koltoxu_floor)
endif()
