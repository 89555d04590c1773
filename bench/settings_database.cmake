# The settings database: its first start (empty data folder, schema made and updated),
# a later start, and a preferences read against a plain file read of the same values.
if(TARGET koltoxu_settings)
  kx_bench(bench_settings_database ${CMAKE_CURRENT_SOURCE_DIR}/settings_database.cpp DEPS koltoxu_settings)
endif()
