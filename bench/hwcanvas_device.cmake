# The OpenGL screen device against the GDI screen device: frames per second of a
# 1024 x 1024 16-bit image windowed and drawn on a window, with a measuring line.
if(TARGET hwcanvas AND TARGET widgetkit)
  kx_bench(bench_hwcanvas_device ${CMAKE_CURRENT_SOURCE_DIR}/hwcanvas_device.cpp
           DEPS hwcanvas widgetkit kx_testsupport_user)
endif()
