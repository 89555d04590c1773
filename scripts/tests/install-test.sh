#!/usr/bin/env bash
# make install's tree, staged with DESTDIR under a prefix: the program, its libraries,
# catalogues and resources; the desktop entry passes desktop-file-validate and names the
# installed icon; the DICOM type (a .dcm file, a DICOMDIR of a medium) opens in the program
# (xdg-mime, on the staged tree's desktop caches); and the program starts from a copy that
# its user may not write: an ordinary user (account 65534), with only its own folders
# writable, gets its main window up, writes its configuration to its own data folder and
# nothing into the tree.
# usage: install-test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: install-test.sh BUILD_DIR}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kx-install-XXXXXX")
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
prefix=/opt/koltoxu
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
root=$stage$prefix

# The tree.
for f in lib/koltoxu/bin/KOLTOXU lib/koltoxu/lib/libplatform_win32.so lib/koltoxu/lib/libartpack.so \
         lib/koltoxu/Languages/fr/LC_MESSAGES/KoltOXU.mo lib/koltoxu/Languages/en/LC_MESSAGES/KoltOXU.mo \
         lib/koltoxu/bin/ConfigCodecMpeg share/applications/koltoxu.desktop \
         share/icons/hicolor/scalable/apps/koltoxu.svg share/mime/packages/koltoxu.xml; do
  [ -e "$root/$f" ] || fail "$f is not installed"
done
[ "$(readlink "$root/bin/koltoxu")" = ../lib/koltoxu/bin/KOLTOXU ] || fail "bin/koltoxu is not the program's link"
# The installed program and libraries look for their libraries in the tree, not the build.
if command -v readelf >/dev/null; then
  for f in "$root/lib/koltoxu/bin/KOLTOXU" "$root/lib/koltoxu/lib/libkoltoxu_program.so"; do
    rp=$(readelf -d "$f" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
    [ "$rp" = '$ORIGIN/../lib' ] || fail "$f has the library path '$rp'"
  done
fi
if ldd "$root/lib/koltoxu/bin/KOLTOXU" | grep -F "$build/" ; then fail "the installed program loads libraries of the build"; fi

# The desktop entry and the type.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/koltoxu.desktop" || fail "the desktop entry does not validate"
else
  echo "desktop-file-validate is not installed: the entry is not validated"
fi
grep -q '^Icon=koltoxu$' "$root/share/applications/koltoxu.desktop" || fail "the entry names no installed icon"
grep -q '^MimeType=application/dicom;$' "$root/share/applications/koltoxu.desktop" || fail "the entry opens no DICOM"
if command -v xdg-mime >/dev/null && command -v update-desktop-database >/dev/null && command -v update-mime-database >/dev/null; then
  XDG_DATA_DIRS="$root/share:/usr/share" update-mime-database "$root/share/mime"
  update-desktop-database "$root/share/applications"
  desktop=$work/desktop
  mkdir -p "$desktop/config" "$desktop/data"
  ask() { env -i PATH="$PATH" HOME="$desktop" XDG_CONFIG_HOME="$desktop/config" XDG_DATA_HOME="$desktop/data" \
            XDG_DATA_DIRS="$root/share:/usr/share" XDG_CURRENT_DESKTOP=X-Generic xdg-mime "$@"; }
  # A query that fails says nothing of its own (the answer is then empty, and said below).
  app=$(ask query default application/dicom || true)
  [ "$app" = koltoxu.desktop ] || fail "xdg-mime gives '$app' for application/dicom"
  medium=$work/medium
  mkdir -p "$medium"
  python3 - "$medium" <<'PY'
import sys
# A file with the DICOM preamble and mark and no extension, and a medium's DICOMDIR.
for name in ("IM000001", "DICOMDIR"):
    open(sys.argv[1] + "/" + name, "wb").write(b"\0" * 128 + b"DICM" + b"\x02\x00\x00\x00UL\x04\x00\x00\x00\x00\x00")
PY
  for f in IM000001 DICOMDIR; do
    type=$(ask query filetype "$medium/$f" || true)
    [ "$type" = application/dicom ] || {
      command -v file >/dev/null || fail "$f is of type '$type': xdg-mime reads the type with file, which is not installed"
      fail "$f is of type '$type'"
    }
  done
else
  echo "xdg-utils or the desktop's cache tools are not installed: the type's application is not asked"
fi

# The program from a copy its user may not write.
if [ "$(id -u)" != 0 ]; then echo "not root: the start as an ordinary user is left out"; exit 0; fi
d=$(dirname "$work")
while [ "$d" != / ]; do
  [ "$(stat -c %A "$d" | cut -c10)" = x ] || [ "$(stat -c %A "$d" | cut -c10)" = t ] ||
    { echo "SKIP: $d cannot be entered by other users: set TMPDIR to a folder they may enter"; exit 0; }
  d=$(dirname "$d")
done
chmod 0755 "$work" "$stage"
chmod -R a-w "$stage"
user=$work/user
mkdir -p "$user"/{home,runtime,registry}
chmod 0700 "$user/runtime"
chown -R 65534:65534 "$user"
before=$(find "$stage" | sort | md5sum)
# The program takes the place of the background job's shell (exec): the job's process id is
# the program's, which the end below signals (signalled, the shell died and left the program
# running after the test).
run() {
  exec setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin HOME="$user/home" \
    XDG_RUNTIME_DIR="$user/runtime" KX_MACHINE_REGISTRY_DIR="$user/registry" QT_QPA_PLATFORM=offscreen \
    "$@"
}
run "$root/bin/koltoxu" >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!
config=$user/home/.local/share/koltoxu/Program/Config
for _ in $(seq 1 600); do
  [ -f "$config/ImageInfos.xml" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
alive=yes
kill -0 $pid 2>/dev/null || alive=no
# The main window made, the program still runs: it started. Give it a moment to settle,
# then end it as the session would.
sleep 1
kill -0 $pid 2>/dev/null || alive=no
kill -TERM $pid 2>/dev/null || true
# The program has ended once it is gone or a zombie left for the wait below; one still
# running 30 s later is killed, and the test fails.
state() { cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null || echo gone; }
for _ in $(seq 1 300); do
  case $(state) in Z|gone) break ;; esac
  sleep 0.1
done
case $(state) in
  Z|gone) ;;
  *) kill -KILL $pid 2>/dev/null || true; wait $pid 2>/dev/null || true
     fail "the program did not end when the session asked it to" ;;
esac
wait $pid 2>/dev/null || true
[ -f "$config/ImageInfos.xml" ] || { cat "$work/stdout.txt" "$work/stderr.txt"; fail "the program wrote no configuration in the user's data folder"; }
[ $alive = yes ] || { cat "$work/stdout.txt" "$work/stderr.txt"; fail "the program ended at its start"; }
[ "$(find "$stage" | sort | md5sum)" = "$before" ] || fail "the program wrote into its installed tree"
ls "$config"
echo "the installed program starts from a read-only tree"
