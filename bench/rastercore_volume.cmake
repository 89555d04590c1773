# The volume core on a 512 x 512 x 512 16-bit volume: an oblique 512² trilinear plane,
# a 512² maximum-intensity projection along an oblique direction (shear-warp and slab
# reslice) and shear-warp volume rendering, on one thread and all threads. VTK 9 runs
# the same plane and slab maximum beside them as a yardstick only: it is linked into
# this benchmark program alone, and the program is built without it when it is absent.
if(TARGET rastercore)
  kx_bench(bench_rastercore_volume ${CMAKE_CURRENT_SOURCE_DIR}/rastercore_volume.cpp DEPS rastercore kx_openmp)
  target_include_directories(bench_rastercore_volume PRIVATE ${RASTERCORE_PRIVATE_HEADERS})
  find_package(VTK 9 QUIET COMPONENTS CommonCore CommonDataModel CommonMath ImagingCore)
  if(VTK_FOUND)
    target_link_libraries(bench_rastercore_volume PRIVATE ${VTK_LIBRARIES})
    target_compile_definitions(bench_rastercore_volume PRIVATE KX_BENCH_VTK=1)
    # VTK 9.1's vtkSMPTools.h (the thread count of VTK's rows) does not compile as C++20.
    set_target_properties(bench_rastercore_volume PROPERTIES CXX_STANDARD 17)
    vtk_module_autoinit(TARGETS bench_rastercore_volume MODULES ${VTK_LIBRARIES})
  else()
    message(STATUS "VTK 9 not found: the volume benchmark runs without its yardstick")
  endif()
endif()
