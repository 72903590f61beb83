#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are missing,
# then makes the comma-decimal locale the number-format tests switch to.
# A fresh machine has empty package lists, so they are updated once first.
# Nothing is updated or generated when everything is already there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

missing=()
while read -r pkg; do
  pkg=${pkg%%#*}; pkg=$(echo "$pkg" | xargs)
  [ -z "$pkg" ] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$here/debian-packages.txt"
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests prove numbers keep the point under a locale whose decimal mark is
# a comma; without one installed they can only skip. glibc lists the locale as
# de_DE.utf8 and accepts de_DE.UTF-8 for it.
comma_locale=de_DE.UTF-8
has_comma_locale() { locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; }
make_comma_locale() {
  local gen=/etc/locale.gen
  if [ -f "$gen" ] && grep -q "^[#[:space:]]*$comma_locale UTF-8" "$gen"; then
    $sudo sed -i "s/^[#[:space:]]*$comma_locale UTF-8.*/$comma_locale UTF-8/" "$gen" || return 1
  else
    echo "$comma_locale UTF-8" | $sudo tee -a "$gen" >/dev/null || return 1
  fi
  # --keep-existing generates only what is missing and keeps the rest.
  $sudo locale-gen --keep-existing
}
if ! has_comma_locale; then
  echo "Generating the $comma_locale locale for the number-format tests"
  if ! make_comma_locale || ! has_comma_locale; then
    echo "warning: could not make the $comma_locale locale; its tests will skip" >&2
  fi
fi
