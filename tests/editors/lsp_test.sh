#!/usr/bin/env bash
# Real clients of braxo --lsp: Neovim (its own client) or Emacs (eglot) opens each fixture, formats
# it through the server, writes it, and the bytes must be the command line's settled form: a
# CR-LF script and an LF script, a range, a code page 437 script opened as that editor opens one,
# and a refused script, whose diagnostic must stand on its line while its buffer stays as it was.
# Then the editor as a user has it after `cmake --install` into a prefix, with the set-up files
# where the install puts them and the one line for format on save: Menu.Slt (refused) shows its
# diagnostic at once, LOGON.SLT is formatted as it is saved; and with no braxo to run, one
# message and no error.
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
echo "3 the string that begins here is not closed" >diagnostic.want
# DOS names, for the installed set-up.
cp crlf.slt LOGON.SLT
cp crlf.want LOGON.want
cp refused.slt Menu.Slt
cp refused.slt Menu.want
cp diagnostic.want menu.want
prefix=$work/prefix
cmake --install "$(dirname "$braxo")" --prefix "$prefix" >install.log 2>&1 || { echo "FAIL: cmake --install"; cat install.log; exit 1; }
export BRAXO=$braxo BRAXO_SOURCE=$src
# The editors keep their state in a home of their own, which goes with the folder.
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_STATE_HOME=$work/home/.local/state XDG_CACHE_HOME=$work/home/.cache
fail=0
ran() {  # ran WHAT STATUS
  if [ "$2" -ne 0 ]; then
    echo "FAIL: $editor ($1) ended with status $2"
    fail=1
  fi
}
case $editor in
  nvim) timeout 120 nvim --headless --clean -c "luafile $src/tests/editors/lsp_client.lua" </dev/null >client.log 2>&1 ;;
  emacs) timeout 120 emacs --batch -l "$src/tests/editors/lsp_client.el" </dev/null >client.log 2>&1 ;;
esac
ran "its own client" $?
# As installed: Neovim reads its site folders from XDG_DATA_DIRS (/usr/local/share and
# /usr/share when unset), Emacs the start-up line README gives; braxo is found on PATH.
mkdir -p "$XDG_CONFIG_HOME/nvim"
echo "vim.g.braxo_format_on_save = true" >"$XDG_CONFIG_HOME/nvim/init.lua"
installed() {
  case $editor in
    nvim) XDG_DATA_DIRS=$prefix/share PATH=$prefix/bin:$PATH timeout 120 nvim --headless -i NONE \
      -c "luafile $src/tests/editors/installed.lua" </dev/null ;;
    emacs) PATH=$prefix/bin:$PATH timeout 120 emacs --batch -l "$prefix/share/emacs/site-lisp/braxo-autoloads" \
      -l "$src/tests/editors/installed.el" </dev/null ;;
  esac
}
installed >>client.log 2>&1
ran "installed" $?
# Without braxo: as the Debian package's start-up file has it, for Emacs.
case $editor in
  nvim) MISSING=$work/no-braxo installed >missing.log 2>&1 ;;
  emacs) MISSING=$work/no-braxo PATH=$prefix/bin:$PATH timeout 120 emacs --batch -L "$prefix/share/emacs/site-lisp" \
    -l "$src/packaging/50braxo.el" -l "$src/tests/editors/installed.el" </dev/null >missing.log 2>&1 ;;
esac
ran "without braxo" $?
# Neovim keeps what it said in its message history (and says it on standard error too).
said=missing.log
[ "$editor" = nvim ] && said=messages.got
touch messages.got
if [ "$(grep -c "cannot be run" "$said")" -ne 1 ] || grep -Eiq "traceback|E5108|error|debugger" missing.log messages.got; then
  echo "FAIL: $editor without braxo: want one message and no error, got:"
  cat missing.log messages.got
  fail=1
fi
if ! cmp -s menu.got menu.want; then
  echo "FAIL: $editor as installed: Menu.Slt's diagnostic: $(cat menu.got 2>/dev/null), want $(cat menu.want)"
  fail=1
fi
for got in crlf.slt lf.slt range.slt cp437.slt refused.slt LOGON.SLT Menu.Slt; do
  f=${got%.*}
  if ! cmp -s "$got" "$f.want"; then
    echo "FAIL: $editor: $got is not the settled form braxo gives on the command line"
    diff <(od -c "$got") <(od -c "$f.want") | head -n 10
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
echo "$editor: all seven scripts as the command line formats them, the diagnostics on their lines, and one message without braxo"
