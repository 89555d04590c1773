# Storing a 300-slice CT series to DCMTK's storescp: our store sender beside DCMTK's storescu
# sending the same files to the same peer.
if(TARGET storesender AND TARGET kx_testsupport)
  kx_bench(bench_storesender_store ${CMAKE_CURRENT_SOURCE_DIR}/storesender_store.cpp
           DEPS storesender kx_testsupport)
endif()
