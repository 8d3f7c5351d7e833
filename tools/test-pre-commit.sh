#!/usr/bin/env bash
# Tries the repository's .pre-commit-hooks.yaml with Debian's pre-commit package, without the
# network: the hooks' language is "system", so pre-commit installs nothing and only clones this
# repository from its local path. In a throw-away repository it runs both hooks with
# `pre-commit try-repo`: ccommit-check on a failing and a passing message, ccommit-check-push on
# a range with a failing commit and one without. Then it installs the configuration that
# README.md gives (its `rev` must name a commit reachable from HEAD; only the repository's URL
# is replaced by its local path) with a plain `pre-commit install`, and shows plain
# `git commit -m` refused and accepted and `git push` refused and accepted.
# Uncommitted changes to the manifest are seen by try-repo, not by the installed hooks (which
# use the README's rev).
# Usage: tools/test-pre-commit.sh [CCOMMIT_BINARY]   (default: built in build-pre-commit/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/ensure-packages.sh --build pre-commit
if [ $# -gt 0 ]; then
  ccommit=$(realpath "$1")
else
  cmake -S . -B build-pre-commit -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
  cmake --build build-pre-commit -j2 --target ccommit >/dev/null
  ccommit=$root/build-pre-commit/ccommit
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home"
ln -s "$ccommit" "$work/bin/ccommit"
export PATH=$work/bin:$PATH HOME=$work/home PRE_COMMIT_HOME=$work/cache GIT_CONFIG_NOSYSTEM=1
export LC_ALL=C.UTF-8
git config --global user.name "Pre Commit Test"
git config --global user.email "pre-commit@example.org"
git config --global init.defaultBranch main
git config --global commit.gpgsign false

failed=0
# expect NAME STATUS COMMAND...: runs COMMAND, expects its exit status to be 0 (STATUS ok) or
# not (STATUS refused).
expect() {
  local name=$1 want=$2 status=0
  shift 2
  "$@" >"$work/out" 2>&1 || status=$?
  if { [ "$want" = ok ] && [ $status -eq 0 ]; } || { [ "$want" = refused ] && [ $status -ne 0 ]; }; then
    echo "ok: $name"
  else
    echo "FAIL: $name (exit status $status)"
    sed 's/^/  | /' "$work/out"
    failed=1
  fi
}

repo=$work/repo
git init -q "$repo"
cd "$repo"
echo one >notes.txt
git add notes.txt

printf 'update notes\n' >"$work/bad-message"
printf 'docs(notes): 第一条\n\n# a comment\n' >"$work/good-message"
expect "try-repo refuses a message without a type" refused \
  pre-commit try-repo "$root" ccommit-check --hook-stage commit-msg \
  --commit-msg-filename "$work/bad-message"
grep -q 'header: ' "$work/out" || { echo "FAIL: try-repo does not show the report"; failed=1; }
expect "try-repo passes a message in the layout" ok \
  pre-commit try-repo "$root" ccommit-check --hook-stage commit-msg \
  --commit-msg-filename "$work/good-message"

# ccommit-check-push on a range of commits of its own repository.
git init -q "$work/pushed"
for message in "docs(notes): 第一条" "update notes" "fix(notes): 第二条"; do
  git -C "$work/pushed" commit -q --allow-empty -m "$message"
done
expect "try-repo refuses pushed commits with one failing" refused \
  sh -c 'cd "$1/pushed" && pre-commit try-repo "$2" ccommit-check-push --hook-stage push \
    --from-ref HEAD~2 --to-ref HEAD' - "$work" "$root"
grep -q "update notes \[header\]" "$work/out" || { echo "FAIL: try-repo does not name the commit"; failed=1; }
expect "try-repo passes pushed commits that pass" ok \
  sh -c 'cd "$1/pushed" && pre-commit try-repo "$2" ccommit-check-push --hook-stage push \
    --from-ref HEAD~1 --to-ref HEAD' - "$work" "$root"

# The configuration that README.md gives, with this repository's path for its URL.
config=$(awk '/test-pre-commit.sh installs this configuration/ { on = 1; next }
  on && /^```yaml$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$root/README.md")
rev=$(sed -n 's/^ *rev: *\([0-9a-f]*\).*/\1/p' <<<"$config")
if [ -z "$rev" ] || ! git -C "$root" merge-base --is-ancestor "$rev" HEAD 2>/dev/null; then
  echo "FAIL: the README's rev '$rev' is not a commit reachable from HEAD"
  failed=1
fi
grep -q "^    rev: $rev  # a commit of main$" "$root/README.zh-CN.md" ||
  { echo "FAIL: README.zh-CN.md names another rev"; failed=1; }
grep -q '^default_install_hook_types: \[commit-msg, pre-push\]$' <<<"$config" ||
  { echo "FAIL: the README's configuration does not install both hook types"; failed=1; }
sed "s|^\( *- repo: \).*|\1$root|" <<<"$config" >.pre-commit-config.yaml
git add .pre-commit-config.yaml
expect "pre-commit install" ok pre-commit install
for hook in commit-msg pre-push; do
  [ -x .git/hooks/$hook ] || { echo "FAIL: no $hook hook installed"; failed=1; }
done
expect "git commit -m refused" refused git commit -q -m "update notes"
expect "git commit -m accepted" ok git commit -q -m "docs(notes): 第一条"
[ "$(git log -1 --format=%s)" = "docs(notes): 第一条" ] || { echo "FAIL: nothing committed"; failed=1; }

# The pre-push hook: the first push checks the whole branch, later ones what the remote lacks.
git init -q --bare "$work/remote.git"
git remote add origin "file://$work/remote.git"
expect "git push of the first commit" ok git push -q origin main
git commit -q --no-verify --allow-empty -m "update notes"
git commit -q --no-verify --allow-empty -m "fix(notes): 第二条"
expect "git push refused" refused git push -q origin main
grep -q "update notes \[header\]" "$work/out" || { echo "FAIL: the push's refusal does not name the commit"; failed=1; }
[ "$(git -C "$work/remote.git" rev-list --count main)" = 1 ] || { echo "FAIL: pushed"; failed=1; }
git reset -q --hard HEAD~2
git commit -q --no-verify --allow-empty -m "docs(notes): 第二条"
expect "git push accepted" ok git push -q origin main
[ "$(git -C "$work/remote.git" rev-list --count main)" = 2 ] || { echo "FAIL: not pushed"; failed=1; }
exit $failed
