# The MPR export engine: a 100-image parallel series of a 512 x 512 x 256 volume rendered
# through a clone of a view's pipeline (images per second, peak memory), on 2 threads;
# and the same series written as DICOM files, from a source image the test support writes.
if(TARGET reslicer AND TARGET kx_testsupport_series)
  kx_bench(bench_reslicer_export ${CMAKE_CURRENT_SOURCE_DIR}/reslicer_export.cpp
           DEPS reslicer catalog kx_testsupport_series kx_testsupport kx_openmp)
endif()
