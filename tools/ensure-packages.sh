#!/usr/bin/env bash
# Installs the named Debian packages that are not installed yet: as root directly, otherwise
# through sudo when it is there. Without either it names the missing packages and the command
# that installs them, and fails.
# A package named with an architecture (libyaml-dev:arm64) is of another architecture: that
# architecture is added to dpkg's foreign ones first where it is not there (Debian multiarch).
# --build stands for what building ccommit needs: the compiler, CMake, make, git and the
# parser libraries of the contract (contract/CMakeLists.txt), so that every script that builds
# ccommit works on a fresh machine.
# Usage: tools/ensure-packages.sh [--build] package...
set -euo pipefail
if [ "${1:-}" = --build ]; then
  shift
  set -- g++ cmake make git libtomlplusplus-dev nlohmann-json3-dev libyaml-dev "$@"
fi
if ! command -v dpkg-query >/dev/null; then
  echo "ensure-packages: not a Debian system (no dpkg-query); this needs: $*" >&2
  exit 0
fi
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "missing Debian packages: ${missing[*]}" >&2
    echo "install them as root, then run this again:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
native=$(dpkg --print-architecture)
for package in "${missing[@]}"; do
  case $package in
    *:*)
      architecture=${package##*:}
      if [ "$architecture" != "$native" ] &&
        ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        "${sudo[@]}" dpkg --add-architecture "$architecture"
      fi
      ;;
  esac
done
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
