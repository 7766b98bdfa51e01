#!/usr/bin/env bash
# Builds the Debian package and the tarball from a build tree, unpacks the .deb into a scratch
# root, and runs the installed binary on the example script; the man page must be in it too.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/braxo_*.deb)
ls "$scratch"/out/braxo-*.tar.gz >/dev/null
arch=$(dpkg-deb --field "$deb" Architecture)
[ "$arch" = "$(dpkg --print-architecture)" ] || { echo "wrong architecture: $arch"; exit 1; }
dpkg-deb -x "$deb" "$scratch/root"
# A static binary needs no other package; a dynamic one needs the C library's.
depends=$(dpkg-deb --field "$deb" Depends)
if ldd "$scratch/root/usr/bin/braxo" >/dev/null 2>&1; then
  grep -q libc6 <<<"$depends" || { echo "no libc6 dependency: '$depends'"; exit 1; }
else
  [ -z "$depends" ] || { echo "a static binary with dependencies: '$depends'"; exit 1; }
fi
[ -f "$scratch/root/usr/share/man/man1/braxo.1" ] || [ -f "$scratch/root/usr/share/man/man1/braxo.1.gz" ] || {
  echo "man page missing"; exit 1; }
# A name that starts with '/' would be read as an option: the script is named from its directory.
(cd "$source/examples" && "$scratch/root/usr/bin/braxo" DEMO.SLT > "$scratch/demo.out" 2>/dev/null)
cmp "$scratch/demo.out" "$source/examples/formatted/DEMO.SLT"
echo "package: 1 passed, 0 failed"
