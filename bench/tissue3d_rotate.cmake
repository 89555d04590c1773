# Rotating the 3D view by dragging on the 300-slice 512 x 512 CT phantom: quick and full
# pictures of the maximum projection, the average projection and the volume rendering on
# a 512 x 512 output, beside the volume core's own projections of the same volume; and the
# workspace's 3D window itself dragged by the mouse.
if(TARGET tissue3d AND TARGET kx_testsupport_user)
  kx_bench(bench_tissue3d_rotate ${CMAKE_CURRENT_SOURCE_DIR}/tissue3d_rotate.cpp
           DEPS tissue3d viewgrid rastercore platform_mfcui platform_user kx_testsupport kx_testsupport_user kx_openmp)
endif()
