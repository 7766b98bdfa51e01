#!/usr/bin/env bash
# The editor and batch recipes of the README, run for real: vim's :Braxo, Emacs's
# braxo-format-buffer, formatting many files in place with xargs -P, and the git pre-commit hook.
#   recipes_test.sh BRAXO_BINARY SOURCE_DIR
set -uo pipefail
binary=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln -s "$binary" "$work/bin/braxo"
export PATH="$work/bin:$PATH"
passed=0
failed=0
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

good=$'main()\n{\nwhile (a==1) x;\n}\n'
formatted=$'main()\r\n{\r\n    while (a == 1) x;\r\n}\r\n'
bad=$'main()\n{\nx;\n'

# vim: the buffer is replaced on success and left alone on failure.
if command -v vim >/dev/null; then
  printf '%s' "$good" > "$work/good.slt"
  printf '%s' "$bad" > "$work/bad.slt"
  vim_format() {
    vim -es -N -u NONE -i NONE -c "source $source/contrib/braxo.vim" -c Braxo -c 'wq' "$1" \
      </dev/null >/dev/null 2>&1
  }
  vim_format "$work/good.slt"
  check "vim formats the buffer" cmp -s "$work/good.slt" <(printf '%s' "$formatted")
  vim_format "$work/bad.slt"
  check "vim keeps the buffer when braxo fails" cmp -s "$work/bad.slt" <(printf '%s' "$bad")
  (cd "$work" && vim -es -N -u NONE -i NONE -c "source $source/contrib/braxo.vim" -c "redir! > $work/vim.msg" \
    -c Braxo -c 'redir END' -c 'q!' bad.slt </dev/null >/dev/null 2>&1)
  check "vim shows braxo's line with the buffer's name, without the banner or bells" \
    grep -q '^braxo failed (status 4): braxo: bad.slt:3: unbalanced braces[^'$'\a'']*$' "$work/vim.msg"
else
  echo "vim not installed: vim recipe not run"
fi

# vim's gq on a SALT buffer goes through braxo as well.
if command -v vim >/dev/null; then
  printf '%s' "$good" > "$work/gq.slt"
  vim -es -N -u NONE -i NONE -c "source $source/contrib/braxo.vim" -c 'set filetype=tsalt' -c 'normal! gggqG' \
    -c 'set fileformat=dos' -c 'wq' "$work/gq.slt" </dev/null >/dev/null 2>&1
  check "vim's gq formats with braxo" cmp -s "$work/gq.slt" <(printf '%s' "$formatted")
  # A script braxo refuses stays as it was: no message is put into the buffer.
  printf 'main()\n{\nprints("oops);\nx;\n}\n' > "$work/gqbad.slt"
  vim -es -N -u NONE -i NONE -c "source $source/contrib/braxo.vim" -c 'set filetype=tsalt' -c 'normal! gggqG' \
    -c 'wq' "$work/gqbad.slt" </dev/null >/dev/null 2>&1
  check "vim's gq keeps a script braxo refuses" cmp -s "$work/gqbad.slt" \
    <(printf 'main()\n{\nprints("oops);\nx;\n}\n')
  # gq over two lines inside a function formats those lines, in the context of the whole script.
  printf 'main()\n{\nwhile (a==1) x;\nif (b) {\ny;\n}\n}\n' > "$work/gqpart.slt"
  vim -es -N -u NONE -i NONE -c "source $source/contrib/braxo.vim" -c 'set filetype=tsalt' \
    -c 'normal! 3Ggqj' -c 'wq' "$work/gqpart.slt" </dev/null >/dev/null 2>&1
  # The buffer's LF line ends stay: the formatted lines take them too.
  check "vim's gq over part of a buffer formats those lines" cmp -s "$work/gqpart.slt" \
    <(printf 'main()\n{\n    while (a == 1) x;\n    if (b)\n    {\ny;\n}\n}\n')
  check "and only those" grep -q '^y;$' "$work/gqpart.slt"
fi

# Emacs: the same, in batch mode; the buffer is saved as DOS text.
if command -v emacs >/dev/null; then
  printf '%s' "$good" > "$work/good.el.slt"
  printf '%s' "$bad" > "$work/bad.el.slt"
  emacs_format() {
    emacs -Q --batch -l "$source/contrib/braxo.el" "$1" \
      --eval '(progn (braxo-format-buffer) (save-buffer))' </dev/null >/dev/null 2>&1
  }
  emacs_format "$work/good.el.slt"
  check "emacs formats the buffer" cmp -s "$work/good.el.slt" <(printf '%s' "$formatted")
  emacs_format "$work/bad.el.slt"
  check "emacs keeps the buffer when braxo fails" cmp -s "$work/bad.el.slt" <(printf '%s' "$bad")
  printf 'main()\n{\nif (a) {\nif (b) x;\n}\n}\n' > "$work/spaces.el.slt"
  emacs -Q --batch -l "$source/contrib/braxo.el" "$work/spaces.el.slt" \
    --eval '(progn (setq braxo-options (list "--spaces" "-I4")) (braxo-format-buffer) (save-buffer))' </dev/null >/dev/null 2>&1
  check "emacs passes braxo-options" cmp -s "$work/spaces.el.slt" \
    <(printf 'main()\r\n{\r\n    if (a)\r\n    {\r\n        if (b) x;\r\n    }\r\n}\r\n')
  emacs_says=$(emacs -Q --batch -l "$source/contrib/braxo.el" "$work/bad.el.slt" --eval '(braxo-format-buffer)' \
    </dev/null 2>&1 >/dev/null)
  check "emacs shows braxo's line with the buffer's name" \
    grep -qx 'braxo failed (status 4): braxo: bad.el.slt:3: unbalanced braces.*' <<<"$emacs_says"
else
  echo "emacs not installed: Emacs recipe not run"
fi

# Format on save, in both helpers: a script is formatted as it is written, one braxo refuses is
# written as it stands; and a buffer keeps its LF line ends where braxo.toml says keep.
mkdir -p "$work/save" "$work/keep"
printf 'line-ends = "keep"\n' > "$work/keep/braxo.toml"
saves() {  # saves EDITOR SAVE_FUNCTION EXTENSION: the three cases of format on save
  printf '%s' "$good" > "$work/save/on.$3"
  "$2" "$work/save/on.$3"
  check "$1 formats on save" cmp -s "$work/save/on.$3" <(printf '%s' "$formatted")
  printf '%s' "$bad" > "$work/save/refused.$3"
  "$2" "$work/save/refused.$3"
  check "$1 saves a refused script as it stands" cmp -s "$work/save/refused.$3" <(printf '%s' "$bad")
  printf '%s' "$good" > "$work/keep/lf.$3"
  (cd "$work/keep" && "$2" "lf.$3")
  check "$1 keeps LF line ends where braxo.toml says keep" cmp -s "$work/keep/lf.$3" <(printf '%s' "$formatted" | tr -d '\r')
}
if command -v vim >/dev/null; then
  vim_save() {  # vim_save FILE: opened and written with format on save
    vim -es -N -u NONE -i NONE -c 'let g:braxo_format_on_save = 1' -c "source $source/contrib/braxo.vim" \
      -c 'wq' "$1" </dev/null >/dev/null 2>&1
  }
  saves vim vim_save Slt  # a DOS name of mixed case
  vim -es -N -u NONE -i NONE -c 'set filetype=tsalt' -c "source $source/contrib/braxo.vim" \
    -c "redir! > $work/save/fex.msg" -c 'echo &formatexpr' -c 'redir END' -c 'q!' "$work/save/on.slt" \
    </dev/null >/dev/null 2>&1
  check "vim's gq goes through braxo in a buffer loaded before the helper" grep -q BraxoFormatExpr "$work/save/fex.msg"
  # On a terminal (script(1) gives one), the refusal is what the screen shows after the write.
  if command -v script >/dev/null; then
    printf '%s' "$bad" > "$work/save/screen.slt"
    (cd "$work/save" && BRAXO_SOURCE=$source TERM=xterm timeout 30 script -qec \
      "stty cols 160 rows 30; vim -N -u NONE -i NONE -S $source/tests/recipes/vim_screen.vim screen.slt" /dev/null \
      </dev/null >/dev/null 2>&1)
    check "vim's save keeps braxo's refusal on the screen" \
      grep -q '^braxo failed (status 4): braxo: screen.slt:.*unbalanced braces' "$work/save/screen.got"
  fi
fi
if command -v emacs >/dev/null; then
  emacs_save() {  # emacs_save FILE: opened, changed by nothing, and saved with format on save
    emacs -Q --batch -l "$source/contrib/braxo.el" "$1" \
      --eval '(progn (braxo-format-on-save-mode 1) (set-buffer-modified-p t) (save-buffer))' </dev/null >/dev/null 2>&1
  }
  saves emacs emacs_save el.slt
fi

# Many files in place: each through its own work file; a failure leaves that file untouched.
mkdir -p "$work/batch"
# The names in any case, as README's recipe finds them.
for n in S1.SLT s2.slt S3.Slt; do printf '%s' "$good" > "$work/batch/$n"; done
printf '%s' "$bad" > "$work/batch/BROKEN.SLT"
(cd "$work/batch" && find . -iname '*.slt' -print0 | xargs -0 -n1 -P4 braxo --quiet --in-place 2>/dev/null)
batch_status=$?
check "xargs reports the failure" test "$batch_status" -eq 123
for n in S1.SLT s2.slt S3.Slt; do
  check "$n formatted in place" cmp -s "$work/batch/$n" <(printf '%s' "$formatted")
done
check "the broken file is untouched" cmp -s "$work/batch/BROKEN.SLT" <(printf '%s' "$bad")
check "and no work file is left" test -z "$(ls -A "$work/batch" | grep -v -i '\.slt$')"

# Every path gives the settled form: after --in-place, --check passes, also where the classic
# rules move a layout again on a second pass; vim's and Emacs's buffers pass it too.
two_pass=$'f()\n{\nif (a) {\nx;  \n} else {\ny;\n}\n}\n'
for opts in "" "-P0" "-B0" "-H1"; do
  printf '%s' "$two_pass" > "$work/two.slt"
  # shellcheck disable=SC2086
  braxo --quiet --in-place $opts "$work/two.slt"
  # shellcheck disable=SC2086
  check "--check passes after --in-place ${opts:-(defaults)}" braxo --quiet --check "$work/two.slt" $opts
done
if command -v vim >/dev/null; then
  printf '%s' "$two_pass" > "$work/two.vim.slt"
  vim_format "$work/two.vim.slt"
  check "--check passes after vim's :Braxo" braxo --quiet --check "$work/two.vim.slt"
fi
if command -v emacs >/dev/null; then
  printf '%s' "$two_pass" > "$work/two.el.slt"
  emacs_format "$work/two.el.slt"
  check "--check passes after Emacs's braxo-format-buffer" braxo --quiet --check "$work/two.el.slt"
fi

# --diff applied with patch gives the settled form, also for a last line without its line end
# and with the header and trailer of -H1.
if command -v patch >/dev/null; then
  mkdir -p "$work/diff"
  cp "$source"/examples/*.SLT "$work/diff/"
  for f in "$source"/tests/scripts/*.SLT; do cp "$f" "$work/diff/T${f##*/}"; done
  printf 'main()\n{\nx;  \n}' > "$work/diff/NOEOL.SLT"
  for opts in "" "-P0 -I2" "-B0 -H1"; do
    for f in "$work"/diff/*.SLT; do
      cp "$f" "$work/patched"
      # shellcheck disable=SC2086
      braxo --quiet --diff $opts "$f" > "$work/d" 2>/dev/null
      patch -s "$work/patched" < "$work/d" >/dev/null 2>&1
      # shellcheck disable=SC2086
      check "--diff $opts patches ${f##*/} to its settled form" cmp -s "$work/patched" <(braxo --quiet --settle $opts < "$f" 2>/dev/null | {
        if [[ $opts == *-H1* ]]; then sed "1s|Console Input|${f##*/}|"; else cat; fi
      })
    done
  done
else
  echo "patch not installed: --diff recipe not run"
fi

# The pre-commit hook refuses unformatted staged scripts and lets formatted ones through.
repo="$work/repo"
git init -q "$repo"
git -C "$repo" config user.email test@example.com
git -C "$repo" config user.name test
cp "$source/contrib/pre-commit" "$repo/.git/hooks/pre-commit"
printf '%s' "$good" > "$repo/login.slt"
git -C "$repo" add login.slt
check "hook refuses an unformatted script" test "$(git -C "$repo" commit -q -m one >/dev/null 2>&1; echo $?)" -ne 0
hook_says=$(git -C "$repo" commit -q -m one 2>&1 >/dev/null)
check "hook suggests the fix with the options" grep -q 'run: braxo -I2 --in-place login.slt' <<<"$(
  BRAXO_OPTIONS=-I2 git -C "$repo" commit -q -m one 2>&1 >/dev/null)"
check "hook names the file" grep -q 'login.slt is not formatted' <<<"$hook_says"
printf '%s' "$formatted" > "$repo/login.slt"
git -C "$repo" add login.slt
check "hook accepts a formatted script" git -C "$repo" commit -q -m two
# Round trips: an LF script formatted by each editor helper and saved, then committed.
for helper in vim emacs; do
  command -v "$helper" >/dev/null || continue
  printf 'main()\n{\nif (a) {\nx;   \n} else {\ny;\n}\n}\n' > "$repo/$helper.slt"
  if [ "$helper" = vim ]; then vim_format "$repo/$helper.slt"; else emacs_format "$repo/$helper.slt"; fi
  git -C "$repo" add "$helper.slt"
  check "the hook accepts what $helper formatted and saved" git -C "$repo" commit -q -m "$helper"
done
printf '%s' "$good" | braxo --settle -I2 2>/dev/null > "$repo/login.slt"
git -C "$repo" add login.slt
check "hook checks with the options" env BRAXO_OPTIONS=-I2 git -C "$repo" commit -q -m three
mkdir -p "$repo/scripts"
printf '%s' "$bad" > "$repo/scripts/broken.slt"
git -C "$repo" add scripts/broken.slt
hook_says=$(git -C "$repo" commit -q -m four 2>&1 >/dev/null)
check "hook refuses a script braxo cannot format, with braxo's message" \
  grep -q 'braxo: .*broken.slt:3: unbalanced braces' <<<"$hook_says"

# A repository that stores scripts with LF and checks them out with CR-LF: the hook checks what
# the checkout holds, so the fix it suggests makes it pass; also with -H1.
for setting in attributes autocrlf; do
  for opts in "" "-H1"; do
    eol="$work/eol-$setting${opts:+-h}"
    git init -q "$eol"
    git -C "$eol" config user.email test@example.com
    git -C "$eol" config user.name test
    if [ "$setting" = attributes ]; then
      printf '*.slt text eol=crlf\n' > "$eol/.gitattributes"
      git -C "$eol" add .gitattributes
    else
      git -C "$eol" config core.autocrlf true
    fi
    cp "$source/contrib/pre-commit" "$eol/.git/hooks/pre-commit"
    printf '%s' "$good" > "$eol/m.slt"
    # shellcheck disable=SC2086
    (cd "$eol" && braxo --quiet $opts --in-place m.slt && braxo --quiet $opts --check m.slt)
    git -C "$eol" add m.slt 2>/dev/null
    check "the hook accepts what --in-place wrote ($setting${opts:+, $opts})" \
      env BRAXO_OPTIONS="$opts" git -C "$eol" commit -q -m eol
  done
done

# A braxo.toml in the repository applies to the hook's check as to the fix it suggests.
toml="$work/toml"
git init -q "$toml"
git -C "$toml" config user.email test@example.com
git -C "$toml" config user.name test
cp "$source/contrib/pre-commit" "$toml/.git/hooks/pre-commit"
mkdir -p "$toml/sub"
printf 'indent = 2\n' > "$toml/braxo.toml"
printf '%s' "$good" | braxo --settle -I2 2>/dev/null > "$toml/sub/a.slt"
git -C "$toml" add braxo.toml sub/a.slt
check "the hook reads the repository's braxo.toml" git -C "$toml" commit -q -m toml
printf '%s%s' "$good" $'f()\n{\ny;\n}\n' | braxo --settle -I4 2>/dev/null > "$toml/sub/a.slt"
git -C "$toml" add sub/a.slt
check "the hook refuses what braxo.toml would change" test "$(git -C "$toml" commit -q -m four >/dev/null 2>&1; echo $?)" -ne 0
(cd "$toml" && braxo --quiet --in-place sub/a.slt)
git -C "$toml" add sub/a.slt
check "the fix it suggests, with braxo.toml, makes it pass" git -C "$toml" commit -q -m fixed

# The pre-commit framework, offline: try-repo takes the hooks from this checkout.
if command -v pre-commit >/dev/null && git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  pc="$work/pc"
  git init -q "$pc"
  git -C "$pc" config user.email test@example.com
  git -C "$pc" config user.name test
  printf '%s' "$good" > "$pc/LOGON.SLT"
  printf '%s' "$formatted" > "$pc/menu.slt"
  printf 'x\n' > "$pc/notes.txt"
  git -C "$pc" add LOGON.SLT menu.slt notes.txt
  try() { (cd "$pc" && PRE_COMMIT_HOME="$work/pc-home" pre-commit try-repo "$source" "$1" --all-files 2>&1); }
  said=$(try braxo-check)
  check "pre-commit's braxo-check fails on the script that is not settled, and names it" \
    grep -q 'LOGON.SLT: not formatted' <<<"$said"
  check "pre-commit's braxo-check leaves the settled one alone" test "$(grep -c 'menu.slt' <<<"$said")" -eq 0
  check "pre-commit's braxo-check changes nothing" cmp -s "$pc/LOGON.SLT" <(printf '%s' "$good")
  try braxo-format >/dev/null
  check "pre-commit's braxo-format writes the settled form" cmp -s "$pc/LOGON.SLT" <(printf '%s' "$formatted")
  git -C "$pc" add LOGON.SLT
  check "pre-commit's braxo-check passes then" eval 'try braxo-check >/dev/null'
else
  echo "pre-commit not installed, or the source is no git checkout: pre-commit hooks not tried (Debian: pre-commit)"
fi

echo "recipes: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
