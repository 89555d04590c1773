#!/usr/bin/env bash
# The structure checks of the build catch what they exist for. Each case runs a check on
# a doctored input (a layer table missing a used link, a library folder with an upward
# link or a library without a row, a source tree with a system header outside platform/,
# tests that reach into another library's tests folder)
# and passes only when the check fails and names the fault.
# usage: structure-checks-test.sh CASE SOURCE_ROOT LIBDIR C_COMPILER
set -uo pipefail
case_name=$1 root=$2 libdir=$3 cc=$4
layers=$root/scripts/check-layers.sh table=$root/cmake/layers.txt
includes=$root/scripts/check-platform-includes.sh
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

# Runs a check that must fail with a line matching the pattern.
expect_failure() {
  local pattern=$1; shift
  local out status
  out=$("$@" 2>&1); status=$?
  if [ $status -eq 0 ]; then echo "the check passed, but must fail:"; echo "$out"; exit 1; fi
  if ! grep -qE "$pattern" <<< "$out"; then echo "the check failed without naming /$pattern/:"; echo "$out"; exit 1; fi
  grep -E "$pattern" <<< "$out"
}

# Our libraries needed by a built library (its NEEDED entries that name a library of the folder).
ours_needed() {
  readelf -d "$libdir/lib$1.so" | sed -n 's/.*(NEEDED).*\[lib\(.*\)\.so.*\]/\1/p' |
    while read -r dep; do [ -e "$libdir/lib$dep.so" ] && echo "$dep"; done
}

# A library folder of links to every built library.
link_folder() {
  mkdir -p "$tmp/lib"
  for f in "$libdir"/lib*.so; do ln -s "$f" "$tmp/lib/"; done
}

case $case_name in
  layers-unplanned)
    # The table without one link that a library really needs.
    for f in "$libdir"/lib*.so; do
      lib=$(basename "$f" .so); lib=${lib#lib}
      dep=$(ours_needed "$lib" | head -1)
      [ -n "$dep" ] && grep -qE "^$lib:" "$table" && break
      dep=
    done
    [ -n "$dep" ] || { echo "no library of $libdir needs another one"; exit 1; }
    sed -E "/^$lib:/ s/([: ])$dep( |\$)/\1\2/" "$table" > "$tmp/layers.txt"
    echo "row of $lib without $dep:"; grep -E "^$lib:" "$tmp/layers.txt"
    expect_failure "^FAIL $lib needs .*\\b$dep\\b" "$layers" "$libdir" "$tmp/layers.txt"
    ;;
  layers-upward)
    # The ground floor of the platform made to need a library of the program's top.
    link_folder
    top=koltoxu_program; [ -e "$libdir/lib$top.so" ] || top=viewgrid
    rm "$tmp/lib/libplatform_win32.so"
    echo 'int kx_upward_probe(void) { return 0; }' > "$tmp/probe.c"
    "$cc" -shared -fPIC -o "$tmp/lib/libplatform_win32.so" "$tmp/probe.c" -L"$libdir" -Wl,--no-as-needed -l"$top" \
      -Wl,--allow-shlib-undefined -Wl,-rpath-link,"$libdir" || exit 1
    expect_failure "^FAIL platform_win32 needs .*\\b$top\\b" "$layers" "$tmp/lib" "$table"
    ;;
  layers-unlisted)
    # A new library of the build that the table does not know.
    link_folder
    ln -s "$libdir/libplatform_win32.so" "$tmp/lib/libkx_unlisted_probe.so"
    expect_failure "^FAIL kx_unlisted_probe: no row" "$layers" "$tmp/lib" "$table"
    ;;
  includes-outside-platform)
    # System headers in a product source outside platform/: caught; the same in platform/,
    # in a test folder and in an allowed file: not.
    mkdir -p "$tmp/src/corekit/src" "$tmp/src/corekit/tests" "$tmp/src/platform/win32/src" "$tmp/src/app/x/src"
    printf '#include <cstdio>\n#include <unistd.h>\n' > "$tmp/src/corekit/src/Probe.cpp"
    printf '#  include <QImage>\n#include "QuickLook.h"\n' > "$tmp/src/app/x/src/Probe.h"
    printf '#include <sys/stat.h>\n' > "$tmp/src/app/x/src/Allowed.cpp"
    printf '#include <unistd.h>\n#include <X11/Xlib.h>\n' > "$tmp/src/platform/win32/src/Probe.cpp"
    printf '#include <unistd.h>\n' > "$tmp/src/corekit/tests/ProbeTest.cpp"
    echo "app/x/src/Allowed.cpp  # still to move" > "$tmp/allowed.txt"
    out=$("$includes" "$tmp/src" "$tmp/allowed.txt"); status=$?
    echo "$out"
    [ $status -ne 0 ] || { echo "the check passed, but must fail"; exit 1; }
    [ "$(grep -c '^FAIL' <<< "$out")" -eq 2 ] || { echo "expected exactly two findings"; exit 1; }
    grep -q '^FAIL corekit/src/Probe.cpp:2 includes <unistd.h>' <<< "$out" || exit 1
    grep -q '^FAIL app/x/src/Probe.h:1 includes <QImage>' <<< "$out" || exit 1
    # The product as it stands passes with the real allow-list.
    "$includes" "$root" "$root/cmake/platform-includes-allowed.txt" || exit 1
    ;;
  tests-include-other)
    # Another library's tests folder reached by a relative include, an include from the
    # root, an include directory and a compiled source: caught; a library's own tests folder
    # (from its sub-folders and its CMake file), testsupport and a folder that is no library
    # (scripts/tests): not.
    src=$tmp/src
    mkdir -p "$src/a/tests/xvfb" "$src/b/tests" "$src/c/tests" "$src/testsupport/include/testsupport" "$src/scripts/tests"
    for d in "" a b c testsupport; do touch "$src/$d/CMakeLists.txt"; done
    touch "$src/a/tests/Fixture.h" "$src/a/tests/Helper.cpp" "$src/testsupport/include/testsupport/Shared.h"
    printf '#include "../Fixture.h"\n#include <testsupport/Shared.h>\n' > "$src/a/tests/xvfb/OwnTest.cpp"
    printf '#include "../src/Private.h"\n#include "../../a/tests/Fixture.h"\n' > "$src/b/tests/RelativeTest.cpp"
    printf '#include <gtest/gtest.h>\n#  include "a/tests/Fixture.h"\n' > "$src/c/tests/RootTest.cpp"
    printf 'add_executable(a_xvfb_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/xvfb/OwnTest.cpp tests/Helper.cpp)\n' > "$src/a/CMakeLists.txt"
    printf 'kx_tests(b)\ntarget_include_directories(b_tests PRIVATE ${CMAKE_SOURCE_DIR}/a/tests)  # a/tests\n' > "$src/b/CMakeLists.txt"
    printf 'add_executable(c_tests ${CMAKE_CURRENT_SOURCE_DIR}/../a/tests/Helper.cpp)\n' > "$src/c/CMakeLists.txt"
    printf 'set(KX_DIRS testsupport a b c)\nadd_test(NAME s COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/s.sh)\n' > "$src/CMakeLists.txt"
    out=$("$root/scripts/check-test-includes.sh" "$src"); status=$?
    echo "$out"
    [ $status -ne 0 ] || { echo "the check passed, but must fail"; exit 1; }
    [ "$(grep -c '^FAIL' <<< "$out")" -eq 4 ] || { echo "expected exactly four findings"; exit 1; }
    grep -q '^FAIL b/tests/RelativeTest.cpp:2 includes ../../a/tests/Fixture.h, from the tests folder a/tests' <<< "$out" || exit 1
    grep -q '^FAIL c/tests/RootTest.cpp:2 includes a/tests/Fixture.h, from the tests folder a/tests' <<< "$out" || exit 1
    grep -q '^FAIL b/CMakeLists.txt:2 names ${CMAKE_SOURCE_DIR}/a/tests, the tests folder a/tests' <<< "$out" || exit 1
    grep -q '^FAIL c/CMakeLists.txt:1 names ${CMAKE_CURRENT_SOURCE_DIR}/../a/tests/Helper.cpp, the tests folder a/tests' <<< "$out" || exit 1
    # The tests as they stand pass.
    "$root/scripts/check-test-includes.sh" "$root" || exit 1
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "caught as expected"
