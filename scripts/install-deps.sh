#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt, and in the extra lists
# named on the command line (bench, fuzz: scripts/packages-NAME.txt), that are not
# installed yet. Idempotent: when everything is present it does nothing and needs no network.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt")
for extra in "$@"; do
  [ -f "$here/packages-$extra.txt" ] || { echo "install-deps: no package list '$extra'" >&2; exit 2; }
  lists+=("$here/packages-$extra.txt")
done

missing=()
while read -r pkg; do
  pkg=${pkg%%#*}; pkg=$(echo "$pkg" | xargs)
  [ -z "$pkg" ] && continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < <(cat "${lists[@]}")

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests also run under the French locale (a decimal comma), and the user interface
# switches each thread between French and English messages: generate both once.
locales=$(locale -a 2>/dev/null || true)
for wanted in fr_FR en_US; do
  if ! grep -qix "${wanted}\.utf-\?8" <<<"$locales"; then
    echo "install-deps: generating the ${wanted}.UTF-8 locale"
    if grep -q "^# *${wanted}.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      "${sudo[@]}" sed -i "s/^# *${wanted}.UTF-8 UTF-8/${wanted}.UTF-8 UTF-8/" /etc/locale.gen
    elif ! grep -q "^${wanted}.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "${wanted}.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo[@]}" locale-gen
  fi
done
