# make install (cmake --install; PREFIX and DESTDIR as usual): the program in a folder of
# its own, lib/koltoxu below the prefix, laid out as in the build (bin/KOLTOXU beside its
# codec configuration, lib/ with the libraries it loads, Languages/ with the message
# catalogues, which the program finds at "../Languages" from its own folder), a koltoxu
# command in bin/, and the desktop files: the application menu's entry with the program's
# icon, and the DICOM type (with media's DICOMDIR files) opened by it. The installed tree
# is read-only to its users: what the program writes goes to their own folders.
set(KX_INSTALL_HOME lib/koltoxu)
if(TARGET KOLTOXU)
  install(TARGETS KOLTOXU RUNTIME DESTINATION ${KX_INSTALL_HOME}/bin)
  get_property(kx_libraries GLOBAL PROPERTY KX_LIBRARIES)
  install(TARGETS ${kx_libraries} msimg32 LIBRARY DESTINATION ${KX_INSTALL_HOME}/lib)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/clipwriter/codecconf/ DESTINATION ${KX_INSTALL_HOME}/bin/ConfigCodecMpeg)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/Languages/ DESTINATION ${KX_INSTALL_HOME}/Languages
          FILES_MATCHING PATTERN "*.mo")
  # The command on the path: a relative link, so that the tree works under DESTDIR and
  # wherever it is copied.
  install(CODE "
    set(kx_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${kx_bin}\")
    file(CREATE_LINK ../${KX_INSTALL_HOME}/bin/KOLTOXU \"\${kx_bin}/koltoxu\" SYMBOLIC)
    message(STATUS \"Installing: \${kx_bin}/koltoxu -> ../${KX_INSTALL_HOME}/bin/KOLTOXU\")")
  set(kx_desktop ${CMAKE_SOURCE_DIR}/app/koltoxu/desktop)
  install(FILES ${kx_desktop}/koltoxu.desktop DESTINATION share/applications)
  install(FILES ${kx_desktop}/koltoxu.svg DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES ${kx_desktop}/koltoxu-mime.xml DESTINATION share/mime/packages RENAME koltoxu.xml)
  # Installed for this machine (no DESTDIR): the desktop's caches learn the entry and the type.
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      find_program(kx_update_mime update-mime-database)
      find_program(kx_update_desktop update-desktop-database)
      find_program(kx_update_icons gtk-update-icon-cache)
      if(kx_update_mime)
        execute_process(COMMAND \${kx_update_mime} \"\${CMAKE_INSTALL_PREFIX}/share/mime\")
      endif()
      if(kx_update_desktop)
        execute_process(COMMAND \${kx_update_desktop} -q \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
      endif()
      if(kx_update_icons)
        execute_process(COMMAND \${kx_update_icons} -q -t \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor\" ERROR_QUIET)
      endif()
    endif()")
endif()

# The staged tree, its desktop files and a start of the installed program as an ordinary
# user (scripts/tests/install-test.sh).
if(TARGET KOLTOXU)
  add_test(NAME install.staged-tree-starts-read-only
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/install-test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.staged-tree-starts-read-only PROPERTIES TIMEOUT 300)
endif()
