# Opening the workspace from the viewer's images of the 300-slice 512 x 512 CT phantom to
# the first painted view of its default layout (goal under 1 s). Where VTK 9 is available,
# the yardstick beside it: the same images into a vtkImageData and the layout's three
# reformats by vtkImageReslice (its own C++17 objects: VTK 9.1's headers do not compile as
# C++20; VTK is linked into this program alone).
if(TARGET wsbridge AND TARGET kx_testsupport_user)
  kx_bench(bench_wsbridge_open ${CMAKE_CURRENT_SOURCE_DIR}/wsbridge_open.cpp
           DEPS wsbridge advworkspace reslicer shapekit viewgrid widgetkit catalog imagebank rastercore domkit platform_mfcui platform_user
                platform_win32 kx_testsupport kx_testsupport_user)
  # The program loads its button images by name at start; so does the benchmark.
  add_dependencies(bench_wsbridge_open artpack)
  target_compile_definitions(bench_wsbridge_open PRIVATE KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  find_package(VTK 9 QUIET COMPONENTS CommonCore CommonDataModel CommonMath ImagingCore)
  if(VTK_FOUND)
    add_library(bench_wsbridge_open_vtk OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/wsbridge_open_vtk.cpp)
    target_link_libraries(bench_wsbridge_open_vtk PRIVATE ${VTK_LIBRARIES})
    set_target_properties(bench_wsbridge_open_vtk PROPERTIES CXX_STANDARD 17)
    target_link_libraries(bench_wsbridge_open PRIVATE bench_wsbridge_open_vtk ${VTK_LIBRARIES})
    target_compile_definitions(bench_wsbridge_open PRIVATE KX_BENCH_VTK=1)
    vtk_module_autoinit(TARGETS bench_wsbridge_open MODULES ${VTK_LIBRARIES})
  endif()
endif()
