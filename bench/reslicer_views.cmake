# The MPR stages on a 512 x 512 x 512 volume: the quick pass of a 512² oblique view while
# the plane turns, the full-quality pass, a 20 mm maximum slab and the curved view of a
# 300-point curve, on 2 threads. Where VTK 9 is available, vtkImageReslice does the same
# plane and slab beside them as a yardstick (linked into this program alone).
if(TARGET reslicer)
  kx_bench(bench_reslicer_views ${CMAKE_CURRENT_SOURCE_DIR}/reslicer_views.cpp DEPS reslicer kx_openmp)
  find_package(VTK 9 QUIET COMPONENTS CommonCore CommonDataModel CommonMath ImagingCore)
  if(VTK_FOUND)
    target_link_libraries(bench_reslicer_views PRIVATE ${VTK_LIBRARIES})
    target_compile_definitions(bench_reslicer_views PRIVATE KX_BENCH_VTK=1)
    # VTK 9.1's vtkSMPTools.h does not compile as C++20.
    set_target_properties(bench_reslicer_views PROPERTIES CXX_STANDARD 17)
    vtk_module_autoinit(TARGETS bench_reslicer_views MODULES ${VTK_LIBRARIES})
  endif()
endif()
