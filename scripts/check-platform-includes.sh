#!/usr/bin/env bash
# The platform layer (platform/) is the one place that talks to the system: POSIX's
# system interfaces (files, processes, sockets, threads, users, dynamic loading), X11,
# Qt and the embedded MariaDB server. This check fails on any such header included by
# the product's own sources outside platform/ (tests, test helpers, benchmarks and fuzz
# drivers drive the system themselves and are not checked). POSIX's additions to the C
# library's string and locale functions (<strings.h>, <locale.h>) are not system
# interfaces and stay allowed.
# usage: check-platform-includes.sh SOURCE_ROOT [ALLOW_LIST]
#   ALLOW_LIST: files (relative to SOURCE_ROOT) still allowed to include such headers, one
#   a line, '#' comments; empty when every call has moved behind the platform layer.
set -uo pipefail
root=$1 allow=${2:-}

# Header names (as written between < > or " ") that belong to the platform layer alone.
forbidden='((unistd|fcntl|dirent|poll|spawn|pthread|dlfcn|termios|pwd|grp|netdb|semaphore|sched|syslog|glob|fnmatch|wordexp|mqueue|aio|ftw|utmpx|ifaddrs|shadow|crypt|utime|mysql|mysqld_error|errmsg)\.h|(sys|netinet|arpa|net|linux|X11|xcb|xkbcommon|mysql|mariadb)/[^>"]+|GL/glx[^>"]*|Qt[A-Za-z]*(/[^>"]*)?|Q[A-Z][A-Za-z]*)'

declare -A allowed
if [ -n "$allow" ]; then
  while read -r line; do
    line=${line%%#*}; line=$(echo "$line" | xargs)
    [ -n "$line" ] && allowed[$line]=1
  done < "$allow"
fi

# The product's sources: every C and C++ file outside platform/, the test folders, the
# test helpers, the benchmarks, the fuzz drivers and build folders.
mapfile -d '' files < <(find "$root" \( -name 'build*' -o -name '.git' -o -path "$root/platform" \
    -o -path "$root/testsupport" -o -path "$root/bench" -o -path "$root/fuzz" -o -name tests \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \) -print0)
[ ${#files[@]} -gt 0 ] || { echo "check-platform-includes: no source under $root"; exit 1; }

failed=0
while IFS= read -r hit; do
  file=${hit%%:*}; rest=${hit#*:}; num=${rest%%:*}; text=${rest#*:}
  rel=${file#"$root"/}
  [ -n "${allowed[$rel]+x}" ] && continue
  header=${text#*[<\"]}; header=${header%%[>\"]*}
  echo "FAIL $rel:$num includes <$header>, which only platform/ may include"
  failed=$((failed+1))
done < <(grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]${forbidden}[>\"]" "${files[@]}")
echo "${#files[@]} files checked, $failed forbidden includes"
[ "$failed" -eq 0 ]
