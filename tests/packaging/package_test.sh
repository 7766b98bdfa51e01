#!/usr/bin/env bash
# Builds the Debian package and the tarball from a build tree, unpacks the .deb into a scratch
# root, and runs the installed binary on the example script; the man page must be in it too.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
# Without Debian's package tools there is nothing to build the package with: skipped (77).
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "$tool not installed: the package test is skipped"; exit 77; }
done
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
for f in usr/share/man/man1/braxo.1.gz usr/share/doc/braxo/copyright usr/share/doc/braxo/changelog.gz \
  usr/share/doc/braxo/LICENSE usr/share/braxo/braxo.vim usr/share/braxo/braxo.el usr/share/braxo/pre-commit usr/share/braxo/lsp/braxo.lua \
  usr/share/vim/vimfiles/plugin/braxo.vim usr/share/nvim/site/plugin/braxo.lua usr/share/emacs/site-lisp/braxo.el \
  usr/share/emacs/site-lisp/braxo-eglot.el usr/share/emacs/site-lisp/braxo-autoloads.el etc/emacs/site-start.d/50braxo.el; do
  [ -f "$scratch/root/$f" ] || { echo "missing from the package: /$f"; exit 1; }
done
[ -x "$scratch/root/usr/share/braxo/pre-commit" ] || { echo "the pre-commit hook is not executable"; exit 1; }
# A distribution takes the package only if lintian finds no error and no warning in it.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2) || { echo "lintian rejects $deb"; exit 1; }
else
  echo "lintian not installed: the package was not checked by it (Debian: lintian)"
fi
# A name that starts with '/' would be read as an option: the script is named from its directory.
(cd "$source/examples" && "$scratch/root/usr/bin/braxo" --settle DEMO.SLT > "$scratch/demo.out" 2>/dev/null)
cmp "$scratch/demo.out" "$source/examples/formatted/DEMO.SLT"
# A tree checked out or unpacked with umask 0002 (files 0664, folders 0775) makes a package
# lintian takes too: the control files get Debian's modes whatever the tree's are.
if command -v lintian >/dev/null && git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  mkdir "$scratch/tree"
  git -C "$source" ls-files -z | tar -C "$source" --null -T - -c | tar -x -C "$scratch/tree"
  chmod -R g+w "$scratch/tree"
  [ "$(stat -c %a "$scratch/tree/packaging/50braxo.el")" = 664 ] || { echo "the tree was not unpacked with umask 0002"; exit 1; }
  (umask 0002 && cmake -S "$scratch/tree" -B "$scratch/tree-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRAXO_TESTS=OFF >/dev/null && cmake --build "$scratch/tree-build" >/dev/null &&
    cd "$scratch/tree-build" && cpack -G DEB -B "$scratch/tree-out" >/dev/null)
  lintian --fail-on error,warning "$scratch"/tree-out/braxo_*.deb 2> >(grep -v 'root privileges' >&2) ||
    { echo "lintian rejects the package of a tree unpacked with umask 0002"; exit 1; }
fi
echo "package: 1 passed, 0 failed"
