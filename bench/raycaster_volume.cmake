# Building the volume of a 300-slice 512 x 512 CT series from the images the viewer holds
# (the volume base's group data, over the bridge's image data of the viewer's images),
# beside a plain copy of the same voxels into a volume of its own: milliseconds and heap
# against the voxel bytes.
if(TARGET raycaster AND TARGET wsbridge AND TARGET kx_testsupport_series)
  kx_bench(bench_raycaster_volume ${CMAKE_CURRENT_SOURCE_DIR}/raycaster_volume.cpp
           DEPS raycaster wsbridge imagebank catalog kx_testsupport kx_testsupport_series)
endif()
