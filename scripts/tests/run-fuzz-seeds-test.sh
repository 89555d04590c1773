#!/usr/bin/env bash
# fuzz/run-fuzz.sh gives every fuzz target of fuzz/CMakeLists.txt a seed folder: each
# target is stood in for by a script that fails, as libFuzzer does, when its seed folder
# does not exist, and the targets whose seeds are written by run-fuzz.sh itself (layout,
# settings files, presentation, the MPR export protocols) find seeds there.
# usage: run-fuzz-seeds-test.sh SOURCE_ROOT
set -euo pipefail
root=$(cd "${1:?usage: run-fuzz-seeds-test.sh SOURCE_ROOT}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kx-fuzz-seeds-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fuzz"
mapfile -t targets < <(sed -n 's/^[[:space:]]*kx_fuzz_target(\(fuzz_[a-z_0-9]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt" | sort -u)
[ ${#targets[@]} -ge 19 ] || { echo "FAIL: only ${#targets[@]} fuzz targets found in fuzz/CMakeLists.txt"; exit 1; }
for t in "${targets[@]}"; do
  cat > "$work/fuzz/$t" <<'STUB'
#!/usr/bin/env bash
# A stand-in fuzz target: the seed-making runs (-runs=0) pass; a run needs its corpus and
# seed folders as libFuzzer does.
for a in "$@"; do [ "$a" = -runs=0 ] && exit 0; done
for d in "$1" "$2"; do [ -d "$d" ] || { echo "ERROR: The required directory \"$d\" does not exist" >&2; exit 1; }; done
echo "stat::number_of_executed_units: $(find "$2" -type f | wc -l)" >&2
STUB
  chmod +x "$work/fuzz/$t"
done
if ! out=$("$root/fuzz/run-fuzz.sh" "$work" 1 2>&1); then
  echo "$out"
  echo "FAIL: run-fuzz.sh failed on the stand-in targets"
  exit 1
fi
failed=0
for t in "${targets[@]}"; do
  grep -q "^$t: .* no finding$" <<<"$out" || { echo "FAIL: $t did not run"; failed=1; }
done
for kind in layout settings_files presentation mpr_protocols; do
  n=$(find "$work/fuzz-work/seeds/$kind" -type f | wc -l)
  [ "$n" -gt 0 ] || { echo "FAIL: no seed for fuzz_$kind"; failed=1; }
  echo "fuzz_$kind: $n seeds"
done
[ $failed -eq 0 ] && echo "every one of the ${#targets[@]} targets has its seed folder"
exit $failed
