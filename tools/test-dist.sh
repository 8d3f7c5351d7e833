#!/usr/bin/env bash
# Checks what a user gets from an installation of ccommit: cmake --install into a temporary
# prefix (ccommit and git ccommit run from elsewhere, also after the prefix has been moved), the
# manual pages (lint, content against the program's own texts, git ccommit --help), the bash,
# zsh and fish completions in real shells, tools/try.sh, and the Debian package (its fields and
# contents, and lintian). Under CI as root the package is also installed with dpkg, tried and
# removed again. Builds into build-dist/, with a rights notice that holds quotes, a backslash
# and a semicolon, which must come out of -author and the copyright file unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$source_dir/build-dist

tools/ensure-packages.sh --build mandoc man-db groff-base dpkg-dev tmux \
  bash-completion zsh fish lintian
export LANG=C.UTF-8 LC_ALL=C.UTF-8

rights='(C) 2026 "Foo" Ltd; C:\dist\new, $HOME ${x} @CCOMMIT_EMAIL@'
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF "-DCCOMMIT_RIGHTS=$rights" \
  >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

work=$(mktemp -d)
tmux_socket=$work/tmux.socket  # removed with $work
cleanup() {
  tmux -S "$tmux_socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=tests/checks.sh
source "$source_dir/tests/checks.sh"

version=$(sed -n 's/^project(ccommit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
email=$(sed -n 's/^CCOMMIT_EMAIL:STRING=//p' "$build/CMakeCache.txt")
usage_entries=$'  -S\t对commit进行签名\n  -all\n    \t自动暂存所有已跟踪文件的改动\n  -amend\n    \t覆盖上次提交信息\n  -author\n    \t关于本软件开发者\n  -check\n    \t检查文件(缺省为标准输入)中的提交信息是否符合格式\n  -check-range\n    \t检查 git log 所列各提交的信息是否符合格式\n  -dry-run\n    \t只显示提交信息而不提交\n  -edit\n    \t提交前在编辑器中修改提交信息\n  -git-editor\n    \t供 git 作为编辑器调用(由 -install-hooks 设置)\n  -install-hooks\n    \t安装钩子, 让 git commit 也提问并检查提交信息\n  -no-verify\n    \t跳过pre-commit和commit-msg钩子\n  -retry\n    \t重新提交上次被拒绝的提交信息\n  -signoff\n    \t在提交信息末尾添加Signed-off-by行\n  -uninstall-hooks\n    \t删除 ccommit 的钩子, 恢复原来的编辑器设置\n  -verbose\n    \t与 -check-range 同用: 为每个不符合格式的提交显示完整报告\n  -version\n    \t显示版本号'

# --- Install into a temporary prefix -------------------------------------------------------

prefix=$work/install/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
installed_files=(
  bin/ccommit
  bin/git-ccommit
  share/bash-completion/completions/ccommit
  share/bash-completion/completions/git-ccommit
  share/doc/ccommit/changelog.gz
  share/doc/ccommit/copyright
  share/fish/vendor_completions.d/ccommit.fish
  share/fish/vendor_completions.d/git-ccommit.fish
  share/man/man1/ccommit.1.gz
  share/man/man1/git-ccommit.1.gz
  share/man/zh_CN/man1/ccommit.1.gz
  share/man/zh_CN/man1/git-ccommit.1.gz
  share/zsh/site-functions/_ccommit
  share/zsh/site-functions/_git-ccommit
)
expect_equal "installed files" "$(printf '%s\n' "${installed_files[@]}")" \
  "$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)"
for link in bin/git-ccommit share/man/man1/git-ccommit.1.gz share/man/zh_CN/man1/git-ccommit.1.gz \
  share/bash-completion/completions/git-ccommit share/zsh/site-functions/_git-ccommit \
  share/fish/vendor_completions.d/git-ccommit.fish; do
  target=$(readlink "$prefix/$link" || true)
  if [ -n "$target" ] && [[ $target != */* ]]; then pass; else
    fail "$link is not a link within its directory (target: '$target')"; fi
done
if grep -rlF "$source_dir" "$prefix" >/dev/null; then
  fail "build paths are baked into the installation" "$(grep -rlF "$source_dir" "$prefix")"
else pass; fi

# The installation still works after it has been moved, run from an unrelated directory.
mv "$work/install" "$work/moved"
prefix=$work/moved/usr
mkdir "$work/elsewhere"
cd "$work/elsewhere"
export PATH=$prefix/bin:$PATH

status=0
output=$(ccommit -h 2>&1 >/dev/null) || status=$?
expect_equal "ccommit -h status" 0 "$status"
expect_equal "ccommit -h usage" "Usage of ccommit:"$'\n'"$usage_entries" "$output"

status=0
output=$(git ccommit -h 2>&1 >/dev/null) || status=$?
expect_equal "git ccommit -h status" 0 "$status"
expect_equal "git ccommit -h usage" "$usage_entries" "$(printf '%s\n' "$output" | sed 1d)"
expect_contains "git ccommit -h runs git-ccommit" "$(printf '%s\n' "$output" | sed -n 1p)" \
  "git-ccommit:"

# The rights notice is printed exactly as it was given to the build.
expect_equal "ccommit -author, last line" "$rights" "$(ccommit -author | tail -n 1)"

# A real commit through git ccommit, answers piped in.
git init -q "$work/repo"
cd "$work/repo"
git config user.name "Dist Test"
git config user.email "dist@example.org"
echo one >file.txt
git add file.txt
status=0
output=$(printf 'chore\ndist\ninstall ccommit\n\n\n#5\n' | git ccommit 2>&1) || status=$?
expect_equal "git ccommit commits (exit status)" 0 "$status"
expect_equal "git ccommit commit message" $'chore(dist): install ccommit\n\nCloses fix #5' \
  "$(git log -1 --format=%B)"
status=0
output=$(printf '1\ndist\nnothing\n' | git ccommit 2>&1) || status=$?
expect_equal "nothing to commit gives git's status" 1 "$status"
expect_contains "nothing to commit shows git's output" "$output" "nothing to commit"
cd "$work/elsewhere"

# --- Manual pages ----------------------------------------------------------------------------

man_en=$prefix/share/man/man1/ccommit.1.gz
man_zh=$prefix/share/man/zh_CN/man1/ccommit.1.gz
for page in "$man_en" "$man_zh"; do
  name=${page#"$prefix/"}
  lint=$(mandoc -T lint -W style "$page" 2>&1 || true)
  expect_equal "mandoc -T lint $name" "" "$lint"
  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  expect_equal "man --warnings $name" "" "$warnings"
done

# render PAGE: the page as a reader sees it, on lines long enough never to be broken.
render() { mandoc -T utf8 -O width=500 "$1" | perl -CSD -pe 's/.\x08//g'; }

# Chinese text has no spaces between its characters or after its full-width punctuation: a line
# break in the page's source must not turn into one, with mandoc or with man (groff).
zh_gaps='[\p{Han}，、。；：！？）”] +[\p{Han}，、。；：！？（）“”]|[，、。；：！？）”] '
for renderer in mandoc man; do
  if [ $renderer == mandoc ]; then text=$(render "$man_zh")
  else text=$(MANWIDTH=500 man -E UTF-8 -l "$man_zh" 2>/dev/null | perl -CSD -pe 's/.\x08//g'); fi
  gaps=$(grep -P "$zh_gaps" <<<"$text" || true)
  expect_equal "zh_CN page rendered by $renderer: no space inside Chinese text" "" "$gaps"
done

# The program's own texts, as it prints them: the type list and the six prompts (git is not on
# the empty PATH, so nothing is committed), and the failures the pages quote.
empty_bin=$work/empty-bin
mkdir "$empty_bin"
dialogue=$(printf '1\nscope\nsubject\n\n\n\n' | PATH=$empty_bin "$prefix/bin/ccommit" || true)
not_found=$(printf '%s\n' "$dialogue" | tail -n 1)
ended=$(printf '' | PATH=$empty_bin "$prefix/bin/ccommit" | tail -n 1 || true)
mapfile -t type_lines < <(printf '%s\n' "$dialogue" | grep '^\[')
mapfile -t prompts < <(printf '%s\n' "$dialogue" | grep -v '^\[' | sed -n 's/: $/:/p')
expect_equal "the program lists 8 types" 8 "${#type_lines[@]}"
expect_equal "the program asks 6 questions" 6 "${#prompts[@]}"
# shellcheck disable=SC2016 # $PATH is part of the text
expect_equal "the program's failure without git" \
  'exec: "git": executable file not found in $PATH' "$not_found"

for page in "$man_en" "$man_zh"; do
  lang=${page#"$prefix/share/man/"}
  text=$(render "$page")
  for line in "${type_lines[@]}"; do
    pattern=$(printf '%s' "$line" | sed 's/[][]/\\&/g; s/\t/ +/')
    if grep -Eq "$pattern" <<<"$text"; then pass; else fail "$lang page lacks type line: $line"; fi
  done
  for prompt in "${prompts[@]}"; do expect_contains "$lang page, prompt" "$text" "$prompt"; done
  for needle in "$not_found" "$ended" "覆盖上次提交信息" "对commit进行签名" "关于本软件开发者" \
    "cannot run executable found relative to current directory" "BREAKING CHANGE: " \
    "Closes fix " "git_commit_" "TMPDIR" "ccommit $version" "-amend" "-author" "git ccommit" \
    "SIGINT" "0600" "flag provided but not defined: -x" "bad flag syntax: ---amend" \
    'invalid boolean value "yes" for -amend: parse error' "-check" "-check-range" \
    "检查文件(缺省为标准输入)中的提交信息是否符合格式" "检查 git log 所列各提交的信息是否符合格式" \
    "exec ccommit -check \"\$1\"" "breaking-change"; do
    expect_contains "$lang page" "$text" "$needle"
  done
done

# man finds the pages through PATH, and git ccommit --help opens them.
output=$(MANPAGER=cat MANWIDTH=100 git ccommit --help 2>&1 || true)
expect_contains "git ccommit --help" "$output" "ccommit - write a Conventional Commits message"
output=$(MANPAGER=cat MANWIDTH=100 man -L zh_CN ccommit 2>&1 || true)
expect_contains "man -L zh_CN ccommit" "$output" "编写 Conventional Commits"

# --- Completions -----------------------------------------------------------------------------

if output=$(bash "$source_dir/dist/tests/bash_completion_test.sh" \
  "$prefix/share/bash-completion/completions/ccommit" "$prefix/bin/ccommit" 2>&1); then
  pass
else fail "bash completion" "$output"; fi

# fish: the completions as fish computes them, with their descriptions.
fish_list=$'-all\t自动暂存所有已跟踪文件的改动\n-amend\t覆盖上次提交信息\n-author\t关于本软件开发者\n'\
$'-check\t检查文件(缺省为标准输入)中的提交信息是否符合格式\n-check-range\t检查 git log 所列各提交的信息是否符合格式\n'\
$'-dry-run\t只显示提交信息而不提交\n-edit\t提交前在编辑器中修改提交信息\n'\
$'-git-editor\t供 git 作为编辑器调用(由 -install-hooks 设置)\n-h\t显示用法说明\n'\
$'-install-hooks\t安装钩子, 让 git commit 也提问并检查提交信息\n-no-verify\t跳过pre-commit和commit-msg钩子\n-retry\t重新提交上次被拒绝的提交信息\n'\
$'-S\t对commit进行签名\n-signoff\t在提交信息末尾添加Signed-off-by行\n'\
$'-uninstall-hooks\t删除 ccommit 的钩子, 恢复原来的编辑器设置\n-verbose\t与 -check-range 同用: 为每个不符合格式的提交显示完整报告\n-version\t显示版本号'
output=$(HOME=$work XDG_DATA_DIRS=$prefix/share:/usr/share fish -c 'complete -C "ccommit -"')
expect_equal "fish: ccommit -" "$fish_list" "$output"
output=$(HOME=$work XDG_DATA_DIRS=$prefix/share:/usr/share fish -c 'complete -C "git-ccommit -au"')
expect_equal "fish: git-ccommit -au" $'-author\t关于本软件开发者' "$output"

# Interactive bash and zsh in tmux: type, press Tab, read the screen.
tmux_() { tmux -u -S "$tmux_socket" -f /dev/null "$@"; }
# screen_shows PATTERN: waits until the pane shows the extended regular expression PATTERN.
screen_shows() {
  local i
  for ((i = 0; i < 200; i++)); do
    tmux_ capture-pane -p -t shell | grep -Eq -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# screen_is_prompt: waits until the pane shows nothing but the prompt.
screen_is_prompt() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(tmux_ capture-pane -p -t shell | sed '/^$/d')" == "ready>" ] && return 0
    sleep 0.1
  done
  return 1
}
# shell_check NAME PATTERN KEYS...: types KEYS (text, or Tab) on a cleared screen and expects
# PATTERN on the screen.
shell_check() {
  local name=$1 pattern=$2
  shift 2
  tmux_ send-keys -t shell C-u C-l
  if ! screen_is_prompt; then
    fail "$name: the screen was not cleared" "$(tmux_ capture-pane -p -t shell)"
    return
  fi
  local key
  for key in "$@"; do
    if [ "$key" == Tab ]; then tmux_ send-keys -t shell Tab; else tmux_ send-keys -t shell -l "$key"; fi
  done
  if screen_shows "$pattern"; then pass; else
    fail "$name: screen does not show /$pattern/" "$(tmux_ capture-pane -p -t shell)"; fi
}
# start_shell COMMAND...: runs an interactive shell in a fresh tmux session named shell.
start_shell() {
  tmux_ kill-session -t shell 2>/dev/null || true
  tmux_ new-session -d -s shell -x 150 -y 30 \
    env HOME="$work" PATH="$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" "$@"
}

start_shell bash --norc --noprofile
tmux_ send-keys -t shell -l "PS1='ready> '; source /usr/share/bash-completion/bash_completion"
tmux_ send-keys -t shell Enter
if screen_shows '^ready> ?$'; then pass; else fail "bash did not start" "$(tmux_ capture-pane -p -t shell)"; fi
shell_check "bash: ccommit -a Tab Tab" '-amend +覆盖上次提交信息 +-author +关于本软件开发者' \
  "ccommit -a" Tab Tab
shell_check "bash: ccommit -am Tab" '^ready> ccommit -amend X$' "ccommit -am" Tab X
shell_check "bash: git ccommit -au Tab" '^ready> git ccommit -author X$' "git ccommit -au" Tab X
shell_check "bash: git ccommit -S=false -a Tab Tab" \
  '^-all +自动暂存所有已跟踪文件的改动 +-amend +覆盖上次提交信息 +-author' \
  "git ccommit -S=false -a" Tab Tab

start_shell zsh -f
tmux_ send-keys -t shell -l "PS1='ready> '; fpath=($prefix/share/zsh/site-functions \$fpath)"
tmux_ send-keys -t shell -l "; autoload -Uz compinit && compinit -u -D"
tmux_ send-keys -t shell Enter
if screen_shows '^ready> ?$'; then pass; else fail "zsh did not start" "$(tmux_ capture-pane -p -t shell)"; fi
shell_check "zsh: ccommit - Tab" '^-author +-- 关于本软件开发者' "ccommit -" Tab
for line in '^-S +-- 对commit进行签名' '^-amend +-- 覆盖上次提交信息' '^-h +-- 显示用法说明'; do
  if tmux_ capture-pane -p -t shell | grep -Eq -- "$line"; then pass; else
    fail "zsh: ccommit - Tab lacks /$line/" "$(tmux_ capture-pane -p -t shell)"; fi
done
shell_check "zsh: git ccommit -au Tab" '^ready> git ccommit -author X' "git ccommit -au" Tab X
tmux_ kill-server

# --- tools/try.sh --------------------------------------------------------------------------

# It commits in a throw-away repository of its own, removes it afterwards, and leaves the
# repository it was started from alone.
try_tmp=$work/try-tmp
mkdir "$try_tmp"
head_before=$(git -C "$source_dir" rev-parse HEAD)
status=0
output=$(printf 'docs\ntry\nfirst commit\n\n\n\n' |
  TMPDIR=$try_tmp "$source_dir/tools/try.sh" "$build" 2>&1) || status=$?
expect_equal "tools/try.sh status" 0 "$status"
expect_contains "tools/try.sh: git's report" "$output" "] docs(try): first commit"
expect_contains "tools/try.sh: the message shown" "$output" $'made:\n    docs(try): first commit\n'
expect_equal "tools/try.sh removes its repository" "" "$(ls -A "$try_tmp")"
expect_equal "tools/try.sh leaves the source repository alone" "$head_before" \
  "$(git -C "$source_dir" rev-parse HEAD)"

# --- Debian package --------------------------------------------------------------------------

cmake --build "$build" --target deb >/dev/null
arch=$(dpkg --print-architecture)
deb=$build/ccommit_${version}_${arch}.deb
if [ -f "$deb" ]; then
  pass
  field() { dpkg-deb -f "$deb" "$1"; }
  expect_equal "deb Package" ccommit "$(field Package)"
  expect_equal "deb Version" "$version" "$(field Version)"
  expect_equal "deb Architecture" "$arch" "$(field Architecture)"
  expect_equal "deb Section" vcs "$(field Section)"
  expect_equal "deb Maintainer" "ccommit maintainers <$email>" "$(field Maintainer)"
  expect_equal "deb Homepage" "$(sed -n 's/^CCOMMIT_WEBSITE:STRING=//p' "$build/CMakeCache.txt")" \
    "$(field Homepage)"
  if [[ ", $(field Depends)," == *", git,"* ]]; then pass; else
    fail "deb does not depend on git" "$(field Depends)"; fi
  expect_equal "deb Description" "Conventional Commits message helper for git" \
    "$(field Description | sed -n 1p)"
  contents=$(dpkg-deb -c "$deb")
  expect_equal "deb contents" \
    "$(printf './usr/%s\n' "${installed_files[@]}" share/lintian/overrides/ccommit | LC_ALL=C sort)" \
    "$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | LC_ALL=C sort)"
  expect_contains "deb: git-ccommit link" "$contents" "./usr/bin/git-ccommit -> ccommit"
  expect_contains "deb: ccommit executable" "$(grep ' ./usr/bin/ccommit$' <<<"$contents")" \
    "-rwxr-xr-x root/root"
  # Installed-Size counts as dpkg-gencontrol does: whole KiB per file, 1 per directory and link.
  expect_equal "deb Installed-Size" "$(awk '$6 != "./" {
      if ($1 ~ /^-/) sum += int(($3 + 1023) / 1024); else sum += 1
    } END {print sum}' <<<"$contents")" "$(field Installed-Size)"

  unpacked=$work/deb
  mkdir "$unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  sections=$(readelf -SW "$unpacked/usr/bin/ccommit")
  if grep -Eq ' \.comment | \.note ' <<<"$sections"; then
    fail "deb: ccommit keeps its .comment or .note section" "$sections"
  else pass; fi
  copyright=$(cat "$unpacked/usr/share/doc/ccommit/copyright")
  expect_equal "deb copyright: format" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$(sed -n 1p <<<"$copyright")"
  expect_contains "deb copyright: the rights notice" "$copyright" "Copyright: $rights"
  expect_equal "deb changelog: newest entry" "ccommit ($version) unstable; urgency=medium" \
    "$(zcat "$unpacked/usr/share/doc/ccommit/changelog.gz" | sed -n 1p)"

  # lintian at its default level: no error and no warning.
  status=0
  output=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
  output=$(grep -v '^running with root privileges' <<<"$output" || true)
  if [ "$status" -eq 0 ] && [ -z "$output" ]; then pass; else
    fail "lintian $(basename "$deb") (status $status)" "$output"; fi
else
  fail "the deb target did not make $deb" "$(ls "$build")"
fi

# Installing the package changes the machine, so it is done only by CI, as root.
if [ "${CI:-}" == true ] && [ "$(id -u)" -eq 0 ] && [ -f "$deb" ]; then
  if dpkg-query -W -f='${Status}' ccommit 2>/dev/null | grep -q 'install ok installed'; then
    echo "note: a ccommit package is installed already; dpkg -i is not tried"
  else
    if output=$(dpkg -i "$deb" 2>&1); then pass; else fail "dpkg -i" "$output"; fi
    system_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    output=$(PATH=$system_path ccommit -h 2>&1 >/dev/null || true)
    expect_equal "installed package: ccommit -h" "Usage of ccommit:"$'\n'"$usage_entries" "$output"
    output=$(PATH=$system_path git ccommit -h 2>&1 >/dev/null || true)
    expect_equal "installed package: git ccommit -h" "$usage_entries" \
      "$(printf '%s\n' "$output" | sed 1d)"
    expect_equal "installed package: man -w" /usr/share/man/man1/ccommit.1.gz \
      "$(PATH=$system_path man -w ccommit 2>&1 || true)"
    if output=$(dpkg -r ccommit 2>&1); then pass; else fail "dpkg -r" "$output"; fi
    if [ -e /usr/bin/ccommit ] || [ -L /usr/bin/git-ccommit ]; then
      fail "dpkg -r left /usr/bin/ccommit or /usr/bin/git-ccommit behind"
    else pass; fi
  fi
fi

checks_summary test-dist
