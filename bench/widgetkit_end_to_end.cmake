# A CT frame from disk to a window context: imagebank's window table, the display chain
# zooming it, a measuring line and a text drawn by the GDI surface, and the blit.
if(TARGET widgetkit)
  find_package(DCMTK REQUIRED CONFIG)
  kx_bench(bench_widgetkit_end_to_end ${CMAKE_CURRENT_SOURCE_DIR}/widgetkit_end_to_end.cpp
           DEPS widgetkit kx_testsupport DCMTK::dcmdata)
endif()
