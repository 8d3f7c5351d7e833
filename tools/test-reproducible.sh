#!/usr/bin/env bash
# Checks that the build is reproducible: the last commit is cloned into two directories of
# different names and depths and built twice, one after the other, under different umasks, time
# zones and locales; the ccommit executable and the Debian package of both builds must be
# byte-identical. Uncommitted changes are not part of the check.
# Usage: tools/test-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh --build
commit=$(git rev-parse HEAD)
version=$(sed -n 's/^project(ccommit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build DIRECTORY BUILD_DIRECTORY: clones the commit into DIRECTORY and builds the executable
# and the package there.
build() {
  local source=$1 binary=$1/$2
  git clone -q --no-hardlinks . "$source"
  git -C "$source" checkout -q --detach "$commit"
  cmake -S "$source" -B "$binary" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
  nice -n 10 cmake --build "$binary" -j"$(nproc)" --target deb >/dev/null
}

(umask 022 && TZ=UTC LC_ALL=C build "$work/first" build)
# The second clone is made after the first build, so all its files are newer.
sleep 2
(umask 002 && TZ=Asia/Shanghai LC_ALL=C.UTF-8 build "$work/second/a/longer/path" out/deb)

first=$work/first/build
second=$work/second/a/longer/path/out/deb
arch=$(ls "$first" | sed -n "s/^ccommit_${version}_\(.*\)\.deb$/\1/p")
failed=0
for file in ccommit "ccommit_${version}_${arch}.deb"; do
  a=$(sha256sum <"$first/$file" | cut -d' ' -f1)
  b=$(sha256sum <"$second/$file" | cut -d' ' -f1)
  if [ "$a" == "$b" ]; then
    echo "same: $file $a"
  else
    failed=1
    echo "FAIL: $file differs between the two builds: $a and $b"
    cmp "$first/$file" "$second/$file" | head -n 5 || true
  fi
done
if [ "$failed" -ne 0 ]; then
  deb=ccommit_${version}_${arch}.deb
  diff <(dpkg-deb -I "$first/$deb"; dpkg-deb -c "$first/$deb") \
    <(dpkg-deb -I "$second/$deb"; dpkg-deb -c "$second/$deb") || true
  exit 1
fi
echo "reproducible: 2 passed, 0 failed"
