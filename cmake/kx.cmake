# Helpers shared by every library of the project.

# The sanitizer builds run every test several times slower (each memory access checked, Debug
# code, and under ThreadSanitizer the parallel loops on one thread): their tests' time-outs,
# guards against a test that hangs, are four times longer there.
if(KX_SANITIZE)
  set(KX_TIMEOUT_SCALE 4)
else()
  set(KX_TIMEOUT_SCALE 1)
endif()

# kx_timeout(VAR SECONDS): VAR is the time-out of a test that takes SECONDS in a plain build.
function(kx_timeout var seconds)
  math(EXPR scaled "${seconds} * ${KX_TIMEOUT_SCALE}")
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()

# kx_library(NAME [DEPS libs...] [PRIVATE_DEPS libs...] [INCLUDES dirs...])
# A shared library from every .cpp below the calling folder, except tests/ and bench/.
# Public headers live in INCLUDES (default: include/). The library knows its own
# module name (KX_MODULE_NAME), under which its embedded resources are found.
function(kx_library name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;INCLUDES;SOURCES" ${ARGN})
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    list(FILTER srcs EXCLUDE REGEX "/(tests|bench)/")
  endif()
  if(NOT srcs)
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  add_library(${name} SHARED ${srcs})
  if(NOT A_INCLUDES)
    set(A_INCLUDES include)
  endif()
  foreach(inc ${A_INCLUDES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${inc})
  endforeach()
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  target_compile_definitions(${name} PRIVATE KX_MODULE_NAME="${name}")
  # Every symbol a library uses must come from what it links (no undefined symbol left
  # for the program to supply), and only the libraries it really calls are recorded as
  # needed. Sanitizer and fuzzer builds with clang keep their run-time in the program,
  # so there the check is left to the plain build.
  target_link_options(${name} PRIVATE -Wl,--as-needed)
  if(NOT KX_SANITIZE AND NOT KX_FUZZ)
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
  set_property(GLOBAL APPEND PROPERTY KX_LIBRARIES ${name})
endfunction()

# kx_tests(LIB [OWN_OBJECTS] [DEPS libs...])
# One GoogleTest program LIB_tests from LIB/tests/*.cpp, each test registered with CTest.
# Tests find their fixtures through KX_SOURCE_DIR and write below their own temporary folder.
# OWN_OBJECTS: the program holds the library's own object files (and links what the library
# links) instead of the shared library, so that its tests reach what the library does not
# export (hidden visibility); nothing it links may then need the shared library.
function(kx_tests lib)
  cmake_parse_arguments(A "OWN_OBJECTS" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs OR NOT TARGET ${lib})
    return()
  endif()
  if(A_OWN_OBJECTS)
    add_executable(${lib}_tests ${srcs} $<TARGET_OBJECTS:${lib}>)
    get_target_property(own_includes ${lib} INTERFACE_INCLUDE_DIRECTORIES)
    target_include_directories(${lib}_tests PRIVATE ${own_includes})
    get_target_property(self ${lib} LINK_LIBRARIES)
  else()
    add_executable(${lib}_tests ${srcs})
    set(self ${lib})
  endif()
  target_link_libraries(${lib}_tests PRIVATE ${self} ${A_DEPS} "$<LINK_LIBRARY:WHOLE_ARCHIVE,kx_testsupport>" GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${lib}_tests PRIVATE
    KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KX_BINARY_DIR="${CMAKE_BINARY_DIR}" KX_MODULE_NAME="${lib}_tests")
  kx_timeout(listing 60)
  kx_timeout(timeout 300)
  gtest_discover_tests(${lib}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${listing}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${timeout})
endfunction()

# kx_shared_process_test(TARGET)
# Registers a GoogleTest program whose tests run together in one process (a program that
# starts its own display server, or a printing program), in a shuffled order: GoogleTest
# prints the seed it drew ("Randomizing tests' orders with a seed of N"), and
# `TARGET --gtest_shuffle --gtest_random_seed=N` runs that order again. The programs of
# kx_tests need none: each of their tests is a CTest test of its own, in its own process.
function(kx_shared_process_test target)
  add_test(NAME ${target} COMMAND ${target} --gtest_shuffle)
endfunction()

# kx_resources(TARGET MODULE_NAME [FILE name.cpp] ENTRIES "TYPE|NAME|file" ...)
# Embeds files into TARGET at build time, found at run time by module name, type and
# name (or number) through FindResource/LoadResource. NAME and TYPE are texts or numbers.
# FILE names the generated source, so that one target can fill more than one module.
function(kx_resources target module)
  cmake_parse_arguments(A "" "FILE" "ENTRIES" ${ARGN})
  set(gen ${target}_resources.cpp)
  if(A_FILE)
    set(gen ${A_FILE})
  endif()
  _kx_embed(${target} "${module}" ${gen} ENTRIES ${A_ENTRIES})
endfunction()

# kx_resource_script(TARGET script.rc [MODULE name | PROGRAM] [INCLUDES dirs...])
# Compiles a resource script (dialogs, menus, accelerators, string tables) with our tool
# kxrc at build time and embeds the templates in TARGET under RT_DIALOG (5), RT_MENU (4),
# RT_ACCELERATOR (9) and RT_STRING (6) with their numbers or names, in the module named
# after TARGET (or MODULE, or the main program's with PROGRAM). #include "..." is searched
# beside the including file, then in INCLUDES, the calling folder and its include/. An
# error in the script fails the build with its file and line.
function(kx_resource_script target script)
  cmake_parse_arguments(A "PROGRAM" "MODULE" "INCLUDES" ${ARGN})
  set(module ${target})
  if(A_MODULE)
    set(module ${A_MODULE})
  elseif(A_PROGRAM)
    set(module "")
  endif()
  get_filename_component(rc ${script} ABSOLUTE)
  get_filename_component(stem ${script} NAME_WE)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_rc)
  set(incs "")
  foreach(dir ${A_INCLUDES} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/include)
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND incs -I ${dir})
  endforeach()
  add_custom_command(OUTPUT ${base}.res ${base}.inc
    COMMAND kxrc -o ${base}.res -m ${base}.inc -d ${base}.d ${incs} ${rc}
    DEPENDS kxrc ${rc}
    DEPFILE ${base}.d
    COMMENT "Compiling resource script ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${base}.inc)
  _kx_embed(${target} "${module}" ${target}_${stem}_rc.cpp BLOBS "${base}.res|${base}.inc")
endfunction()

# The registration code of embedded resources: ENTRIES are single files ("TYPE|NAME|file"),
# BLOBS are "blob|manifest" pairs from kxrc, whose manifest lists each resource's type,
# name, offset and size in the blob.
function(_kx_embed target module genname)
  cmake_parse_arguments(A "" "" "ENTRIES;BLOBS" ${ARGN})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${genname})
  set(body "// Generated: embedded resources of module ${module}.\n#include <win32/resources.h>\n\n")
  set(regs "")
  set(deps "")
  set(i 0)
  foreach(entry ${A_ENTRIES})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 rtype)
    list(GET parts 1 rname)
    list(GET parts 2 rfile)
    if(NOT IS_ABSOLUTE ${rfile})
      set(rfile ${CMAKE_CURRENT_SOURCE_DIR}/${rfile})
    endif()
    list(APPEND deps ${rfile})
    set(sym kxres_${target}_${i})
    string(MAKE_C_IDENTIFIER ${sym} sym)
    _kx_incbin(${sym} ${rfile} decl)
    string(APPEND body "${decl}")
    string(APPEND regs "  win32res::Register(\"${module}\", \"${rtype}\", \"${rname}\", ${sym}, static_cast<unsigned long>(${sym}_end - ${sym}));\n")
    math(EXPR i "${i}+1")
  endforeach()
  foreach(pair ${A_BLOBS})
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 blob)
    list(GET parts 1 manifest)
    list(APPEND deps ${blob} ${manifest})
    set(sym kxres_${target}_${genname}_${i})
    string(MAKE_C_IDENTIFIER ${sym} sym)
    _kx_incbin(${sym} ${blob} decl)
    string(APPEND body "${decl}")
    string(APPEND regs
      "#define KX_RESOURCE_ENTRY(type, name, offset, size) win32res::Register(\"${module}\", type, name, ${sym} + (offset), (size));\n"
      "#include \"${manifest}\"\n#undef KX_RESOURCE_ENTRY\n")
    math(EXPR i "${i}+1")
  endforeach()
  string(APPEND body "\nnamespace {\nstruct Registrar {\n  Registrar() {\n${regs}  }\n} const registrar;\n}\n")
  file(GENERATE OUTPUT ${gen} CONTENT "${body}")
  target_sources(${target} PRIVATE ${gen})
  set_source_files_properties(${gen} PROPERTIES OBJECT_DEPENDS "${deps}")
  target_link_libraries(${target} PRIVATE platform_win32)
endfunction()

# The bytes of a file as a hidden array SYM (16-byte aligned) ending at SYM_end.
function(_kx_incbin sym file out)
  string(CONCAT text
    "__asm__(\".section .rodata\\n.balign 16\\n.local ${sym}\\n${sym}:\\n.incbin \\\"${file}\\\"\\n.local ${sym}_end\\n${sym}_end:\\n.byte 0\\n.previous\\n\");\n"
    "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char ${sym}[];\nextern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char ${sym}_end[];\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# kx_bench(NAME sources... DEPS libs...): a Google Benchmark program in bench/.
function(kx_bench name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${A_UNPARSED_ARGUMENTS})
  find_package(benchmark REQUIRED)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
