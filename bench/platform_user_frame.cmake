# The window layer: a frame with four 512 × 512 child views invalidated and repainted every
# frame (frames per second, composed and shown by the Qt view), and the time from a
# worker's PostMessage to its handler on the GUI thread waiting in GetMessage.
if(TARGET platform_user)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  kx_bench(bench_platform_user_frame ${CMAKE_CURRENT_SOURCE_DIR}/platform_user_frame.cpp
           DEPS platform_user Qt6::Widgets)
  target_include_directories(bench_platform_user_frame PRIVATE ${CMAKE_SOURCE_DIR}/platform/user/src)
endif()
