# bash completion for ccommit                                  -*- shell-script -*-
#
# Offers the switches of ccommit. bash-completion loads this file for the commands ccommit and
# git-ccommit, and git's own completion loads it (as git-ccommit) for "git ccommit".
#
# The Chinese descriptions are shown when bash lists the alternatives (the second Tab, or the
# first one with show-all-if-ambiguous); a completion that is inserted is the bare switch.

# _ccommit_offer FIRST: completes COMP_WORDS[COMP_CWORD] for a command line whose arguments start
# at COMP_WORDS[FIRST]. Sets COMPREPLY.
_ccommit_offer() {
  local first=$1 cur=${COMP_WORDS[COMP_CWORD]} i word check=0
  COMPREPLY=()
  # The only arguments that are not switches are the file of -check (and of -git-editor, which
  # git runs) and the revisions of -check-range (which are not offered); any other is an error, so nothing is offered after
  # one, nor after "--", which only comes before such a file or revisions.
  for ((i = first; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == = ]]; then
      ((i++))  # bash splits -S=false into -S, = and false
      continue
    fi
    [[ $word == -check || $word == --check || $word == -git-editor || $word == --git-editor ]] &&
      check=1
    if [[ $word == -- && $check == 1 && $i == $((COMP_CWORD - 1)) ]]; then
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return 0
    fi
    [[ $word == -?* && $word != -- ]] || return 0
  done
  if [[ $check == 1 && $cur != -?* ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
  fi

  local -a names=(amend S author retry edit dry-run signoff no-verify all version check check-range verbose install-hooks uninstall-hooks git-editor h)
  local -a descriptions=(覆盖上次提交信息 对commit进行签名 关于本软件开发者
    重新提交上次被拒绝的提交信息 提交前在编辑器中修改提交信息 只显示提交信息而不提交
    在提交信息末尾添加Signed-off-by行 跳过pre-commit和commit-msg钩子 自动暂存所有已跟踪文件的改动
    显示版本号 "检查文件(缺省为标准输入)中的提交信息是否符合格式"
    "检查 git log 所列各提交的信息是否符合格式" "与 -check-range 同用: 为每个不符合格式的提交显示完整报告"
    "安装钩子, 让 git commit 也提问并检查提交信息" "删除 ccommit 的钩子, 恢复原来的编辑器设置"
    "供 git 作为编辑器调用(由 -install-hooks 设置)" 显示用法说明)
  local dashes=-
  [[ $cur == --* ]] && dashes=--
  local -a matches=() listed=()
  for i in "${!names[@]}"; do
    word=$dashes${names[i]}
    [[ $word == "$cur"* ]] || continue
    matches+=("$word")
    listed+=("$(printf '%-11s %s' "$word" "${descriptions[i]}")")
  done

  # COMP_TYPE 63 ('?') and 33 ('!') mean that bash is about to list the alternatives.
  if ((${#matches[@]} > 1)) && [[ ${COMP_TYPE-} == 63 || ${COMP_TYPE-} == 33 ]]; then
    COMPREPLY=("${listed[@]}")
  else
    COMPREPLY=("${matches[@]}")
  fi
}

_ccommit() { _ccommit_offer 1; }

# Called by git's completion for "git ccommit ..."; the arguments start after the subcommand.
# git registers its completion with -o nospace, so a switch brings its own space, as git's
# own completions do.
_git_ccommit() {
  local i
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == ccommit ]] || continue
    _ccommit_offer $((i + 1))
    if ((${#COMPREPLY[@]} == 1)); then
      COMPREPLY=("${COMPREPLY[0]} ")
    fi
    return
  done
}

complete -F _ccommit ccommit git-ccommit
