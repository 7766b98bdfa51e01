#!/usr/bin/env bash
# Real clients of braxo --lsp: Neovim (its own client) or Emacs (eglot) opens each fixture, formats
# it through the server, writes it, and the bytes must be the command line's settled form: a
# CR-LF script and an LF script, a range, a code page 437 script opened as that editor opens one,
# and a refused script, whose diagnostic must stand on its line while its buffer stays as it was;
# and a script saved through contrib/lsp's set-up for that editor, which formats on save.
#   lsp_test.sh nvim|emacs BRAXO SOURCE_DIR      exit 77 when the editor or its client is missing
set -uo pipefail
editor=$1 braxo=$2 src=$3
case $editor in
  nvim)
    command -v nvim >/dev/null || { echo "skipped: Neovim is not installed (Debian: neovim)"; exit 77; }
    ;;
  emacs)
    command -v emacs >/dev/null && emacs --batch --eval '(progn (package-initialize) (require (quote eglot)))' 2>/dev/null ||
      { echo "skipped: Emacs with eglot is not installed (Debian: emacs-nox elpa-eglot)"; exit 77; }
    ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src"/tests/editors/fixtures/*.slt "$work"/
cd "$work" || exit 1
# What the command line makes of each: the settled form in the script's own line ends.
"$braxo" --settle --line-ends=keep <crlf.slt >crlf.want
"$braxo" --settle --line-ends=keep <lf.slt >lf.want
"$braxo" --settle --line-ends=keep --lines 3:4 <range.slt >range.want
"$braxo" --settle --line-ends=keep <cp437.slt >cp437.want
cp refused.slt refused.want
# Saved through the set-up in contrib/lsp, which formats on save.
cp crlf.slt save.slt
cp crlf.want save.want
echo "3 the string that begins here is not closed" >diagnostic.want
export BRAXO=$braxo BRAXO_SOURCE=$src
# The editors keep their state in a home of their own, which goes with the folder.
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_STATE_HOME=$work/home/.local/state XDG_CACHE_HOME=$work/home/.cache
case $editor in
  nvim) timeout 120 nvim --headless --clean -c "luafile $src/tests/editors/lsp_client.lua" </dev/null >client.log 2>&1 ;;
  emacs) timeout 120 emacs --batch -l "$src/tests/editors/lsp_client.el" </dev/null >client.log 2>&1 ;;
esac
status=$?
fail=0
if [ $status -ne 0 ]; then
  echo "FAIL: $editor ended with status $status"
  fail=1
fi
for f in crlf lf range cp437 refused save; do
  if ! cmp -s "$f.slt" "$f.want"; then
    echo "FAIL: $editor: $f.slt is not the settled form braxo gives on the command line"
    diff <(od -c "$f.slt") <(od -c "$f.want") | head -n 10
    fail=1
  fi
done
if ! cmp -s diagnostic.got diagnostic.want; then
  echo "FAIL: $editor: the refused script's diagnostic: $(cat diagnostic.got 2>/dev/null), want $(cat diagnostic.want)"
  fail=1
fi
if [ $fail -ne 0 ]; then
  echo "---- $editor's output"
  tail -n 30 client.log
  exit 1
fi
echo "$editor: all six scripts as the command line formats them, and the diagnostic on its line"
