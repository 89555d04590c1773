#!/usr/bin/env bash
# Test helpers live once, in testsupport/: a library's tests folder (LIB/tests, with its
# sub-folders, where LIB is a folder of the build with a CMakeLists.txt) belongs to that
# library's tests alone. This check fails when anything else reaches into it:
#  - a source that includes a file of another library's tests folder, by a relative path
#    ("../../viewer/tests/ViewerFixture.h") or by a path from the source root;
#  - a CMake file that names another library's tests folder (an include directory, a
#    source compiled from there), whether from the source root (${CMAKE_SOURCE_DIR}/...,
#    ${PROJECT_SOURCE_DIR}/...) or by a relative path (${CMAKE_CURRENT_SOURCE_DIR}/../...).
# A library's own tests folder stays free to its own tests and to its own CMake file.
# usage: check-test-includes.sh SOURCE_ROOT
set -uo pipefail
root=$(cd "${1:?usage: check-test-includes.sh SOURCE_ROOT}" && pwd) || exit 1

# The tests folder (relative to the root) that a relative path lies in, or nothing: the
# first "tests" component whose parent folder is a library of the build.
tests_folder_of() {
  local path=$1 prefix= part
  local IFS=/
  for part in $path; do
    if [ "$part" = tests ] && [ -f "$root/${prefix:+$prefix/}CMakeLists.txt" ]; then
      echo "${prefix:+$prefix/}tests"; return
    fi
    prefix=${prefix:+$prefix/}$part
  done
}

# A path made relative to the root, with "." and ".." resolved as text (nothing needs to exist).
normalize() { realpath -m --relative-to="$root" "$root/$1"; }

failed=0 checked=0
fail() { echo "FAIL $1"; failed=$((failed+1)); }

# Sources: only include lines that can leave their own folder or name a tests folder.
mapfile -d '' sources < <(find "$root" \( -name 'build*' -o -name '.git' \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \) -print0)
checked=${#sources[@]}
while IFS= read -r hit; do
  file=${hit%%:*}; rest=${hit#*:}; num=${rest%%:*}; text=${rest#*:}
  rel=${file#"$root"/}
  inc=${text#*[<\"]}; inc=${inc%%[>\"]*}
  dir=$(dirname "$rel")
  # Found beside the including file first (as the compiler does for quoted names), else
  # taken as a path from the source root (reached through an include directory).
  if [[ $inc == .* ]] || [ -e "$root/$dir/$inc" ]; then
    target=$(normalize "$dir/$inc")
  else
    target=$(normalize "$inc")
  fi
  theirs=$(tests_folder_of "$target")
  [ -n "$theirs" ] || continue
  ours=$(tests_folder_of "$rel")
  [ "$theirs" = "$ours" ] && continue
  fail "$rel:$num includes $inc, from the tests folder $theirs (move it to testsupport/)"
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?(\.\.|tests)/' "${sources[@]}")

# CMake files: every path that names a folder called tests.
mapfile -d '' cmakes < <(find "$root" \( -name 'build*' -o -name '.git' \) -prune -o \
    -type f \( -name 'CMakeLists.txt' -o -name '*.cmake' \) -print0)
checked=$((checked + ${#cmakes[@]}))
while IFS= read -r hit; do
  file=${hit%%:*}; rest=${hit#*:}; num=${rest%%:*}; text=${rest#*:}
  rel=${file#"$root"/}
  dir=$(dirname "$rel")
  text=${text%%#*}  # not what a comment says
  while read -r path; do
    [ -n "$path" ] || continue
    case $path in
      '${CMAKE_SOURCE_DIR}/'*|'${PROJECT_SOURCE_DIR}/'*) target=$(normalize "${path#*\}/}") ;;
      '${CMAKE_CURRENT_SOURCE_DIR}/'*|'${CMAKE_CURRENT_LIST_DIR}/'*) target=$(normalize "$dir/${path#*\}/}") ;;
      *) target=$(normalize "$dir/$path") ;;
    esac
    theirs=$(tests_folder_of "$target")
    [ -n "$theirs" ] || continue
    # A library's CMake file may name its own tests folder (and so may a CMake file inside it).
    ours=$(tests_folder_of "$dir/tests")
    [ "$theirs" = "$ours" ] && continue
    [[ $dir/ == "$theirs"/* ]] && continue
    fail "$rel:$num names $path, the tests folder $theirs of another library (move it to testsupport/)"
  done < <(grep -oE '(\$\{[A-Z_]+\}/)?[A-Za-z0-9_./-]+' <<< "$text" | grep -E '(^|/)tests(/|$)')
done < <(grep -nHE '(^|[^A-Za-z0-9_])tests(/|[^A-Za-z0-9_]|$)' "${cmakes[@]}")

echo "${checked} files checked, $failed includes of another library's tests folder"
[ "$failed" -eq 0 ]
