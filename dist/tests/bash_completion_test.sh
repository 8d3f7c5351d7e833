#!/usr/bin/env bash
# Loads the bash completion of ccommit and checks what it offers for a table of command lines.
# Usage: bash_completion_test.sh COMPLETION_FILE [CCOMMIT_BINARY]
# With the binary, the descriptions offered are also checked against its usage text.
set -uo pipefail
completion=$1
binary=${2-}

# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: cannot source $completion"; exit 1; }

failed=0
passed=0

# check NAME FUNCTION COMP_TYPE EXPECTED WORD...: completes the last WORD with FUNCTION and
# compares COMPREPLY, joined with "|", to EXPECTED.
check() {
  local name=$1 function=$2 type=$3 expected=$4
  shift 4
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMP_TYPE=$type
  COMPREPLY=(unset)
  "$function"
  local got
  got=$(IFS='|'; printf '%s' "${COMPREPLY[*]}")
  if [[ $got == "$expected" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL: %s\n  line:     %s\n  expected: %s\n  got:      %s\n' \
      "$name" "$COMP_LINE" "$expected" "$got"
  fi
}

tab=9     # COMP_TYPE of a plain Tab: the completion is inserted
list=63   # COMP_TYPE of a second Tab: the alternatives are listed

# Inserting: bare switches, in the order ccommit declares them, with -h last.
check "empty word offers every switch" _ccommit $tab "-amend|-S|-author|-retry|-edit|-dry-run|-signoff|-no-verify|-all|-version|-check|-check-range|-verbose|-install-hooks|-uninstall-hooks|-git-editor|-h" ccommit ""
check "a hyphen offers every switch" _ccommit $tab "-amend|-S|-author|-retry|-edit|-dry-run|-signoff|-no-verify|-all|-version|-check|-check-range|-verbose|-install-hooks|-uninstall-hooks|-git-editor|-h" ccommit -
check "prefix -a" _ccommit $tab "-amend|-author|-all" ccommit -a
check "prefix -am is unique" _ccommit $tab "-amend" ccommit -am
check "two hyphens keep two hyphens" _ccommit $tab "--amend|--author|--all" ccommit --a
check "switches are case-sensitive" _ccommit $tab "-S" ccommit -S
check "unknown prefix offers nothing" _ccommit $tab "" ccommit -x
check "after a switch" _ccommit $tab "-amend|-S|-author|-retry|-edit|-dry-run|-signoff|-no-verify|-all|-version|-check|-check-range|-verbose|-install-hooks|-uninstall-hooks|-git-editor|-h" ccommit -S -
check "after a switch with a value" _ccommit $tab "-amend|-author|-all" ccommit -S = false -a
check "completing a value" _ccommit $tab "" ccommit -S =

# Outside -check and -check-range an argument that is not a switch is an error: nothing is
# offered after one, a lone hyphen (the file of -check), or "--".
check "after a plain argument" _ccommit $tab "" ccommit notes.txt -
check "after --" _ccommit $tab "" ccommit -- -
check "after a lone hyphen" _ccommit $tab "" ccommit - -

# -check reads one file: files are offered after it, switches still when a hyphen is typed;
# -check-range reads revisions, which are not offered.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/msg-one" "$work/msg-two"
check "prefix -c" _ccommit $tab "-check|-check-range" ccommit -c
check "prefix -check-" _ccommit $tab "-check-range" ccommit -check-
check "a file after -check" _ccommit $tab "$work/msg-two" ccommit -check "$work/msg-t"
check "a file after --check --" _ccommit $tab "$work/msg-one" ccommit --check -- "$work/msg-o"
check "a switch after -check" _ccommit $tab "-amend|-author|-all" ccommit -check -a
check "nothing after the file" _ccommit $tab "" ccommit -check "$work/msg-one" ""
check "no revisions offered" _ccommit $tab "" ccommit -check-range ma
check "no file after -check-range" _ccommit $tab "" ccommit -check-range "$work/msg"
check "a file after -git-editor" _ccommit $tab "$work/msg-two" ccommit -git-editor "$work/msg-t"

# Listing: each switch with its description; a unique match stays bare.
check "listing shows descriptions" _ccommit $list \
  "-amend      覆盖上次提交信息|-author     关于本软件开发者|-all        自动暂存所有已跟踪文件的改动" \
  ccommit -a
check "listing all" _ccommit $list \
  "-amend      覆盖上次提交信息|-S          对commit进行签名|-author     关于本软件开发者|\
-retry      重新提交上次被拒绝的提交信息|-edit       提交前在编辑器中修改提交信息|\
-dry-run    只显示提交信息而不提交|-signoff    在提交信息末尾添加Signed-off-by行|\
-no-verify  跳过pre-commit和commit-msg钩子|-all        自动暂存所有已跟踪文件的改动|\
-version    显示版本号|-check      检查文件(缺省为标准输入)中的提交信息是否符合格式|\
-check-range 检查 git log 所列各提交的信息是否符合格式|\
-verbose    与 -check-range 同用: 为每个不符合格式的提交显示完整报告|\
-install-hooks 安装钩子, 让 git commit 也提问并检查提交信息|\
-uninstall-hooks 删除 ccommit 的钩子, 恢复原来的编辑器设置|\
-git-editor 供 git 作为编辑器调用(由 -install-hooks 设置)|-h          显示用法说明" \
  ccommit -
check "listing a unique match" _ccommit $list "-amend" ccommit -am
check "show-all-if-ambiguous lists too" _ccommit 33 \
  "-amend      覆盖上次提交信息|-author     关于本软件开发者|-all        自动暂存所有已跟踪文件的改动" \
  ccommit -a
check "listing with two hyphens" _ccommit $list \
  "--amend     覆盖上次提交信息|--author    关于本软件开发者|--all       自动暂存所有已跟踪文件的改动" ccommit --a
check "hyphenated names complete" _ccommit $tab "-dry-run" ccommit -d

# git's completion calls _git_ccommit for "git ccommit"; a unique switch brings its space.
-verbose    与 -check-range 同用: 为每个不符合格式的提交显示完整报告|\
-install-hooks 安装钩子, 让 git commit 也提问并检查提交信息|\
-uninstall-hooks 删除 ccommit 的钩子, 恢复原来的编辑器设置|\
-git-editor 供 git 作为编辑器调用(由 -install-hooks 设置)|-h          显示用法说明" \
check "git ccommit unique" _git_ccommit $tab "-amend " git ccommit -am
check "git options before the subcommand" _git_ccommit $tab "-S " git -C repo ccommit -S
check "git ccommit after a plain argument" _git_ccommit $tab "" git ccommit x -

# The completion is registered for both names of the program.
for command in ccommit git-ccommit; do
  if [[ $(complete -p "$command" 2>/dev/null) == "complete -F _ccommit $command" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: no completion registered for $command"
  fi
done

# The descriptions are the ones in the program's usage text.
if [[ -n $binary ]]; then
  usage=$("$binary" -h 2>&1)
  for description in 覆盖上次提交信息 对commit进行签名 关于本软件开发者 重新提交上次被拒绝的提交信息 \
    提交前在编辑器中修改提交信息 只显示提交信息而不提交 在提交信息末尾添加Signed-off-by行 \
    跳过pre-commit和commit-msg钩子 自动暂存所有已跟踪文件的改动 显示版本号 \
    "检查文件(缺省为标准输入)中的提交信息是否符合格式" "检查 git log 所列各提交的信息是否符合格式" \
    "安装钩子, 让 git commit 也提问并检查提交信息" "删除 ccommit 的钩子, 恢复原来的编辑器设置" \
    "供 git 作为编辑器调用(由 -install-hooks 设置)"; do
    if [[ $usage == *"$description"* ]]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAIL: description $description is not in the usage text of $binary"
    fi
  done
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
