#!/usr/bin/env bash
# Runs the CI jobs that the READMEs give, as their CI would, against a throw-away repository
# reached by a file:// URL: a base branch main with a failing commit before and after the
# fork, and a pull request's branch topic with one failing commit of three. The jobs are read
# from each README's YAML (the block after the comment naming this script): the GitHub Actions
# job's checkout must fetch the whole history (fetch-depth: 0) and its check step is run; the
# GitLab job must set GIT_DEPTH: 0 and its script is run. The steps that install ccommit are
# not run: the built ccommit is first on PATH.
# Each job runs in three checkouts made as its CI makes them: shallow (depth 1, the CIs'
# default), single-branch (only the pull request's ref, whole history) and full. The shallow
# one must be refused with exit status 3 and the line saying the history is cut off; the other
# two must give the verdict of the original repository: the one failing commit of topic, none
# of main's.
# Usage: ci_recipes_test.sh CCOMMIT_BINARY README...
# Exit status 77 (skipped) without git or Python's yaml module.
set -uo pipefail
ccommit=$(realpath "$1")
shift
if ! command -v git >/dev/null || ! python3 -c 'import yaml' 2>/dev/null; then
  echo "git or python3-yaml is not installed, so the CI recipes cannot run"
  exit 77
fi
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$ccommit" "$work/bin/ccommit"
export PATH=$work/bin:$PATH HOME=$work LC_ALL=C.UTF-8 LANGUAGE=
export GIT_CONFIG_GLOBAL=$work/gitconfig GIT_CONFIG_NOSYSTEM=1
git config --global user.name "CI Recipe Test"
git config --global user.email "ci@example.org"
git config --global init.defaultBranch main
git config --global advice.detachedHead false

# --- The repository of the pull request ---------------------------------------------------
upstream=$work/upstream
url=file://$upstream
git init -q "$upstream"
commit() { git -C "$upstream" commit -q --allow-empty -m "$1"; }
commit "chore: start"
commit "first notes"  # fails, on main before the fork
git -C "$upstream" checkout -q -b topic
commit "feat(login): one"
commit "second notes"  # fails: the pull request's failing commit
failing=$(git -C "$upstream" rev-parse HEAD)
commit "fix(login): two"
git -C "$upstream" checkout -q main
commit "third notes"  # fails, on main after the fork
commit "docs: later"
# GitHub checks out a merge of the pull request into its base, under refs/pull/N/merge.
merge=$(git -C "$upstream" commit-tree -p main -p topic \
  -m "Merge $(git -C "$upstream" rev-parse topic) into $(git -C "$upstream" rev-parse main)" \
  "topic^{tree}")
git -C "$upstream" update-ref refs/pull/1/merge "$merge"

# --- The jobs, from the READMEs -------------------------------------------------------------
# extract README KIND: the shell script of the job of that kind (github or gitlab), with the
# settings its CI would give it, or a line starting with "error:".
extract() {
  python3 - "$1" "$2" <<'PYTHON'
import re
import shlex
import sys

import yaml

readme, kind = sys.argv[1], sys.argv[2]
lines = open(readme, encoding="utf-8").read().split("\n")
jobs = []
for i, line in enumerate(lines):
    if "ci_recipes_test.sh" in line and line.startswith("<!--"):
        start = next(j for j in range(i + 1, len(lines)) if lines[j].startswith("```"))
        end = next(j for j in range(start + 1, len(lines)) if lines[j] == "```")
        jobs.append(yaml.safe_load("\n".join(lines[start + 1:end])))

# What GitHub puts in ${{ }} and GitLab in its variables, for this repository.
github_values = {"github.base_ref": "main"}
gitlab_values = {"CI_MERGE_REQUEST_TARGET_BRANCH_NAME": "main",
                 "CI_MERGE_REQUEST_SOURCE_BRANCH_NAME": "topic",
                 "CI_PIPELINE_SOURCE": "merge_request_event"}


def fail(text):
    print("error: " + text)
    sys.exit(0)


def github_expression(value):
    def one(match):
        name = match.group(1).strip()
        if name not in github_values:
            fail("no value for ${{ %s }}" % name)
        return github_values[name]
    return re.sub(r"\$\{\{(.*?)\}\}", one, str(value))


script = ["set -eo pipefail"]
if kind == "github":
    found = [j for j in jobs if isinstance(j, dict) and "jobs" in j]
    if len(found) != 1:
        fail("%d GitHub Actions workflows" % len(found))
    (job,) = found[0]["jobs"].values()
    checkouts = [s for s in job["steps"] if str(s.get("uses", "")).startswith("actions/checkout@")]
    if len(checkouts) != 1 or checkouts[0].get("with", {}).get("fetch-depth") != 0:
        fail("the checkout does not fetch the whole history (fetch-depth: 0)")
    checks = [s for s in job["steps"] if "ccommit -check-range" in s.get("run", "")]
    if not checks:
        fail("no step runs ccommit -check-range")
    for step in checks:
        for name, value in step.get("env", {}).items():
            script.append("export %s=%s" % (name, shlex.quote(github_expression(value))))
        script.append(step["run"])
else:
    found = [j for j in jobs if isinstance(j, dict) and "jobs" not in j]
    if len(found) != 1 or len(found[0]) != 1:
        fail("%d GitLab CI files of one job" % len(found))
    (job,) = found[0].values()
    if str(job.get("variables", {}).get("GIT_DEPTH")) != "0":
        fail("the job does not fetch the whole history (GIT_DEPTH: 0)")
    for name, value in gitlab_values.items():
        script.append("export %s=%s" % (name, shlex.quote(value)))
    script.extend(job["script"])
print("\n".join(script))
PYTHON
}

# checkout KIND DEPTH DIR: what the CI of KIND does before the job's steps, with DEPTH "full"
# (every branch, the whole history), "single" (only the ref of the pull request) or "1".
checkout() {
  local kind=$1 depth=$2 dir=$3 ref
  git init -q "$dir"
  git -C "$dir" remote add origin "$url"
  if [ "$kind" = github ]; then
    ref=+refs/pull/1/merge:refs/remotes/pull/1/merge
  else
    ref=+refs/heads/topic:refs/remotes/origin/topic
  fi
  case $depth in
    full) git -C "$dir" fetch -q --no-tags origin "$ref" "+refs/heads/*:refs/remotes/origin/*" ;;
    single) git -C "$dir" fetch -q --no-tags origin "$ref" ;;
    *) git -C "$dir" fetch -q --no-tags --depth="$depth" origin "$ref" ;;
  esac
  git -C "$dir" checkout -q --detach "${ref#*:}"
}

cut_off="the history is cut off at commit "
fetch_hint="fetch all of it: git fetch --unshallow"
for readme in "$@"; do
  name=$(basename "$readme")
  for kind in github gitlab; do
    steps=$(extract "$readme" "$kind")
    if [[ $steps == error:* ]]; then
      fail "$name, $kind job: ${steps#error: }"
      continue
    fi
    for depth in 1 single full; do
      what="$name, $kind job, checkout $depth"
      dir=$work/$kind-$depth-$name
      checkout "$kind" "$depth" "$dir"
      status=0
      output=$(cd "$dir" && bash --noprofile --norc -c "$steps" 2>&1) ||
        status=$?
      if [ "$depth" = 1 ]; then
        expect_equal "$what: exit status" 3 "$status"
        expect_contains "$what: the refusal" "$output" "$cut_off"
        expect_contains "$what: how to fetch" "$output" "$fetch_hint"
      else
        expect_equal "$what: exit status" 1 "$status"
        # One line for the failing commit of the pull request, and none for main's.
        lines=$(grep -E '^[0-9a-f]{7,} ' <<<"$output")
        expect_equal "$what: the failing commits" "${failing:0:7}" \
          "$(cut -c1-7 <<<"$lines")"
        expect_contains "$what: its first line" "$lines" " second notes [header]"
      fi
    done
  done
done
checks_summary ci_recipes
