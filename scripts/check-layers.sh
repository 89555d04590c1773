#!/usr/bin/env bash
# Checks the NEEDED entries of every library of the build against the layer table:
# a library may need only the libraries of the system that its row names (outside
# libraries are not checked here), and every library of the build has a row.
# usage: check-layers.sh LIBDIR TABLE
set -uo pipefail
libdir=$1 table=$2
declare -A allowed
while read -r line; do
  line=${line%%#*}
  [[ $line =~ ^[[:space:]]*$ ]] && continue
  lib=${line%%:*}; lib=$(echo "$lib" | xargs)
  allowed[$lib]=" $(echo "${line#*:}" | xargs) "
done < "$table"

ours=()
for f in "$libdir"/lib*.so; do
  [ -e "$f" ] || continue
  n=$(basename "$f" .so); ours+=("${n#lib}")
done
[ ${#ours[@]} -gt 0 ] || { echo "check-layers: no library in $libdir"; exit 1; }
declare -A isours
for n in "${ours[@]}"; do isours[$n]=1; done

passed=0 failed=0
for n in "${ours[@]}"; do
  if [ -z "${allowed[$n]+x}" ]; then
    echo "FAIL $n: no row in the layer table $table"; failed=$((failed+1)); continue
  fi
  bad=()
  while read -r needed; do
    dep=${needed#lib}; dep=${dep%%.so*}
    [ -n "${isours[$dep]+x}" ] || continue
    [[ ${allowed[$n]} == *" $dep "* ]] || bad+=("$dep")
  done < <(readelf -d "$libdir/lib$n.so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  if [ ${#bad[@]} -gt 0 ]; then
    echo "FAIL $n needs ${bad[*]}, which its layer may not call"; failed=$((failed+1))
  else
    passed=$((passed+1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
