#!/usr/bin/env bash
# The editor and batch recipes of the README, run for real: vim's :Braxo, formatting many files
# in place with xargs -P, and the git pre-commit hook.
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
else
  echo "vim not installed: vim recipe not run"
fi

# Many files in place: each through its own work file; a failure leaves that file untouched.
mkdir -p "$work/batch"
for n in 1 2 3; do printf '%s' "$good" > "$work/batch/S$n.SLT"; done
printf '%s' "$bad" > "$work/batch/BROKEN.SLT"
(cd "$work/batch" && find . -name '*.SLT' -print0 | xargs -0 -n1 -P4 sh -c 'braxo -R0 "$1" "$1" 2>/dev/null' sh)
batch_status=$?
check "xargs reports the failure" test "$batch_status" -eq 123
for n in 1 2 3; do
  check "S$n.SLT formatted in place" cmp -s "$work/batch/S$n.SLT" <(printf '%s' "$formatted")
done
check "the broken file is untouched" cmp -s "$work/batch/BROKEN.SLT" <(printf '%s' "$bad")

# The pre-commit hook refuses unformatted staged scripts and lets formatted ones through.
repo="$work/repo"
git init -q "$repo"
git -C "$repo" config user.email test@example.com
git -C "$repo" config user.name test
cp "$source/contrib/pre-commit" "$repo/.git/hooks/pre-commit"
printf '%s' "$good" > "$repo/login.slt"
git -C "$repo" add login.slt
check "hook refuses an unformatted script" test "$(git -C "$repo" commit -q -m one >/dev/null 2>&1; echo $?)" -ne 0
printf '%s' "$formatted" > "$repo/login.slt"
git -C "$repo" add login.slt
check "hook accepts a formatted script" git -C "$repo" commit -q -m two

echo "recipes: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
