#!/usr/bin/python3
"""ccommit's verdicts against commitlint's, message by message.

Installs @commitlint/cli and @commitlint/config-conventional, at the exact versions of
tests/commitlint/package-lock.json, into the build directory (once: a second run needs no
network), then, in a throw-away repository, for each configuration below:
- commitlint's verdict on every message, from one Node process (tests/commitlint/lint.mjs),
  as `commitlint --from --to` gives it;
- ccommit's, from one `ccommit -check-range` over the same commits;
and compares them: pass, warnings only or errors, and the names of the rules broken. The
messages are three inputs: a generated corpus with each rule broken on each side of its edge,
the history of the repository the sources are in (when they are in one), and real-world
shapes (merges of every kind, reverts, autosquash commits, releases, CRLF, trailers).

A difference fails the test unless KNOWN_DIFFERENCES lists it with its reason (the same list
is in docs/commitlint.md). When npm or its registry cannot be reached the test is skipped
(exit 77) with the reason; so is it without Node or npm, except under CI=true, where
tools/test-preset.sh installs them and only an unreachable registry may skip it.

Usage: commitlint_diff_test.py CCOMMIT SOURCE_DIR WORK_DIR
  WORK_DIR: a directory of the build, which keeps the npm install between runs.
Environment: CCOMMIT_TEST_WRAPPER, a command put in front of ccommit (valgrind);
  COMMITLINT_DIFF_SHOW=N shows N differences of each kind (default 5).
"""

import hashlib
import json
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
NPM_FILES = ("package.json", "package-lock.json")
# What npm says when it cannot reach its registry.
NETWORK_FAILURES = re.compile(
    r"ENOTFOUND|EAI_AGAIN|ETIMEDOUT|ECONNREFUSED|ECONNRESET|EHOSTUNREACH|ENETUNREACH|"
    r"ESOCKETTIMEDOUT|network|socket hang up|request to \S+ failed|getaddrinfo", re.I)
NPM_TIMEOUT = 300


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def in_ci():
    return os.environ.get("CI", "").lower() == "true"


# ---------------------------------------------------------------------------------------------
# commitlint from npm


def install_commitlint(work):
    """The directory holding node_modules with commitlint, installed from the lock file."""
    node, npm = shutil.which("node") or shutil.which("nodejs"), shutil.which("npm")
    if node is None or npm is None:
        missing = " and ".join(n for n, p in (("node", node), ("npm", npm)) if p is None)
        if in_ci():
            print(f"FAILED: {missing} not found; tools/test-preset.sh installs Debian's nodejs and npm")
            sys.exit(1)
        skip(f"{missing} not found (Debian's nodejs and npm; tools/test-preset.sh installs them)")
    target = os.path.join(work, "npm")
    digest = hashlib.sha256()
    for name in NPM_FILES:
        with open(os.path.join(HERE, "commitlint", name), "rb") as f:
            digest.update(f.read())
    stamp = os.path.join(target, "installed")
    if os.path.exists(stamp) and open(stamp).read() == digest.hexdigest():
        return node, target
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    for name in NPM_FILES:
        shutil.copy(os.path.join(HERE, "commitlint", name), target)
    started = time.monotonic()
    command = [npm, "ci", "--no-audit", "--no-fund", "--prefer-offline", "--ignore-scripts",
               "--loglevel=error"]
    try:
        run = subprocess.run(command, cwd=target, stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=NPM_TIMEOUT)
    except subprocess.TimeoutExpired:
        skip(f"npm ci did not finish in {NPM_TIMEOUT} s: the npm registry cannot be reached")
    said = (run.stdout + run.stderr).strip()
    if run.returncode != 0:
        if NETWORK_FAILURES.search(said):
            lines = [l.removeprefix("npm error").strip() for l in said.splitlines()
                     if NETWORK_FAILURES.search(l)]
            skip("the npm registry cannot be reached: " + "; ".join(lines[:2]))
        print(f"FAILED: npm ci exited with {run.returncode}:\n{said}")
        sys.exit(1)
    with open(stamp, "w") as f:
        f.write(digest.hexdigest())
    print(f"installed commitlint with npm ci in {time.monotonic() - started:.1f} s")
    return node, target


def commitlint_verdicts(node, npm_dir, directories, messages, scratch):
    """{directory: [(errors, warnings)]} for messages under the configuration of each
    directory, each a frozenset of rule names, from one Node process."""
    path = os.path.join(scratch, "messages.json")
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        json.dump(messages, f)
    # ES modules are found next to the script, so it runs from the install's directory.
    shutil.copy(os.path.join(HERE, "commitlint", "lint.mjs"), npm_dir)
    run = subprocess.run([node, os.path.join(npm_dir, "lint.mjs"), path, *directories],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if run.returncode != 0:
        print(f"FAILED: commitlint exited with {run.returncode}:\n{run.stderr}")
        sys.exit(1)
    return {d: [(frozenset(e), frozenset(w)) for e, w in r["verdicts"]]
            for d, r in json.loads(run.stdout).items()}


# ---------------------------------------------------------------------------------------------
# The throw-away repository


class Repo:
    def __init__(self, root):
        self.root = root
        self.path = os.path.join(root, "repo")
        home = os.path.join(root, "home")
        os.makedirs(home)
        self.env = {
            "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "GIT_CONFIG_NOSYSTEM": "1", "GIT_CEILING_DIRECTORIES": root,
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8",
            "TMPDIR": root,
        }
        self.git("init", "-q", self.path, cwd=root)
        self.git("config", "core.commentChar", "#")
        self.marks = 0

    def git(self, *args, cwd=None, input=None):
        run = subprocess.run(["git", *args], cwd=cwd or self.path, env=self.env, input=input,
                             capture_output=True)
        if run.returncode != 0:
            raise RuntimeError(f"git {args[:3]} failed: {run.stderr.decode(errors='replace')}")
        return run.stdout

    def import_history(self, branch, entries):
        """Commits on branch, one per entry, oldest first. An entry is a message (bytes), or
        ("merge", message, side_message): a merge of a side commit into the branch."""
        stream = []
        time_stamp = 1_700_000_000

        def commit(ref, message, parents):
            nonlocal time_stamp
            self.marks += 1
            time_stamp += 60
            stream.append(f"commit {ref}\nmark :{self.marks}\n".encode())
            stream.append(f"committer T <t@example.org> {time_stamp} +0000\n".encode())
            stream.append(b"data %d\n" % len(message) + message + b"\n")
            if parents:
                stream.append(f"from :{parents[0]}\n".encode())
                for other in parents[1:]:
                    stream.append(f"merge :{other}\n".encode())
            stream.append(b"\n")
            return self.marks

        head = None
        for entry in entries:
            if isinstance(entry, tuple):
                _, message, side_message = entry
                side = commit("refs/heads/side", side_message, [head] if head else [])
                head = commit(f"refs/heads/{branch}", message, [head, side] if head else [side])
            else:
                head = commit(f"refs/heads/{branch}", entry, [head] if head else [])
        stream.append(b"done\n")
        self.git("fast-import", "--quiet", "--done", input=b"".join(stream))

    def messages(self, revisions):
        """(full hash, message) of every commit of revisions, in git log's order, as git log's
        %B gives them: the bytes that both ccommit -check-range and commitlint read."""
        out = self.git("log", "-z", "--format=%H%x00%B", *revisions, "--")
        fields = out.split(b"\0")
        if fields and fields[-1] == b"":
            fields.pop()
        return [(fields[i].decode().lstrip("\n"), fields[i + 1])
                for i in range(0, len(fields) - 1, 2)]

    def work_tree(self, name, files):
        """A directory that is a work tree of this repository (its .git file names the
        repository), holding files and a node_modules that commitlint's extends resolves in."""
        path = os.path.join(self.root, "configurations", name)
        os.makedirs(path)
        with open(os.path.join(path, ".git"), "w") as f:
            f.write("gitdir: " + os.path.join(self.path, ".git") + "\n")
        for file_name, text in files.items():
            with open(os.path.join(path, file_name), "w", encoding="utf-8") as f:
                f.write(text)
        return path


# ---------------------------------------------------------------------------------------------
# ccommit


def ccommit_verdicts(ccommit, repo, directory, revisions, hashes):
    """{full hash: (errors, warnings)} for the commits ccommit -check-range reports on, each a
    set of rule names; the others passed."""
    wrapper = shlex.split(os.environ.get("CCOMMIT_TEST_WRAPPER", ""))
    run = subprocess.run([*wrapper, ccommit, "-check-range", *revisions], cwd=directory,
                         env=repo.env, stdin=subprocess.DEVNULL, capture_output=True)
    out = run.stdout.decode("utf-8", "replace")
    if run.returncode not in (0, 1):
        print(f"FAILED: ccommit -check-range exited with {run.returncode}:\n{out}"
              f"{run.stderr.decode('utf-8', 'replace')}")
        sys.exit(1)
    by_short = {}
    for full in hashes:
        for length in range(7, 41):
            by_short.setdefault(full[:length], []).append(full)
    found = {}
    notes = []
    for line in out.splitlines():
        parsed = parse_range_line(line)
        if parsed is None:
            notes.append(line)
            continue
        short, errors, warnings = parsed
        fulls = by_short.get(short, [])
        if len(fulls) != 1:
            notes.append(line)
            continue
        found[fulls[0]] = (errors, warnings)
    return found, notes, run.returncode


def check_file_verdict(ccommit, repo, directory, path):
    """ccommit -check FILE's verdict: "error" (status 1), "warning" (status 0 and a report) or
    "pass"."""
    wrapper = shlex.split(os.environ.get("CCOMMIT_TEST_WRAPPER", ""))
    run = subprocess.run([*wrapper, ccommit, "-check", path], cwd=directory, env=repo.env,
                         stdin=subprocess.DEVNULL, capture_output=True)
    if run.returncode not in (0, 1):
        return f"status {run.returncode}"
    return "error" if run.returncode == 1 else "warning" if run.stdout.strip() else "pass"


RANGE_LINE = re.compile(r"^([0-9a-f]{7,40}) (.*?)(?: \[([^\[\]]*)\])?$")


WARNING_MARK = re.compile(r"\(?\b(warning|警告)\b\)?:?", re.I)


def parse_range_line(line):
    """(short hash, errors, warnings) of a line of -check-range's report on one commit, the
    names of the rules broken at each level, or None for another line. The names are in
    brackets at its end; a name marked as a warning is one."""
    match = RANGE_LINE.match(line)
    if match is None:
        return None
    errors, warnings = set(), set()
    for item in (match.group(3) or "").split(","):
        if WARNING_MARK.search(item):
            warnings.add(WARNING_MARK.sub("", item).strip())
        elif item.strip():
            errors.add(item.strip())
    return match.group(1), frozenset(errors), frozenset(warnings)


# ---------------------------------------------------------------------------------------------
# The configurations

CONVENTIONAL_TYPES = ["build", "chore", "ci", "docs", "feat", "fix", "perf", "refactor",
                      "revert", "style", "test"]
TEAM_TYPES = ["feat", "fix", "docs", "ops", "deps"]
TEAM_SCOPES = ["api", "ui", "core", "模块"]

OVERRIDES = {
    "type-enum": [2, "always", TEAM_TYPES],
    "scope-enum": [2, "always", TEAM_SCOPES],
    "header-max-length": [2, "always", 50],
    "subject-case": [2, "always", ["lower-case"]],
    "body-max-line-length": [1, "always", 72],
    "footer-max-line-length": [0],
    "footer-leading-blank": [0, "always"],
}


def yaml_of(config):
    """config as YAML in block style, as a team writes it (JSON's scalars are valid YAML)."""
    lines = []
    for key, value in config.items():
        if isinstance(value, dict):
            lines.append(f"{key}:")
            for rule, setting in value.items():
                lines.append(f"  {rule}: {json.dumps(setting, ensure_ascii=False)}")
        elif isinstance(value, list):
            lines.append(f"{key}:")
            lines.extend(f"  - {json.dumps(v, ensure_ascii=False)}" for v in value)
        else:
            lines.append(f"{key}: {json.dumps(value)}")
    return "\n".join(lines) + "\n"


def package_json(config):
    return json.dumps({"name": "team", "version": "1.0.0", "private": True,
                       "commitlint": config}, indent=2, ensure_ascii=False) + "\n"


def configurations():
    extends = {"extends": ["@commitlint/config-conventional"]}
    overrides = dict(extends, rules=OVERRIDES, defaultIgnores=False)
    warnings = dict(extends, rules={
        "type-enum": [1, "always", CONVENTIONAL_TYPES],
        "scope-enum": [1, "always", TEAM_SCOPES],
        "scope-empty": [2, "never"],
        "scope-case": [2, "always", "kebab-case"],
        "subject-max-length": [2, "always", 40],
        "subject-min-length": [2, "always", 4],
        "subject-full-stop": [2, "never", "!"],
        "subject-case": [1, "never", ["upper-case", "pascal-case"]],
        "header-max-length": [1, "always", 72],
        "body-leading-blank": [2, "always"],
        "footer-leading-blank": [2, "always"],
        "body-max-line-length": [0],
    })
    return [
        ("conventional, .commitlintrc.json", {".commitlintrc.json": json.dumps(extends)}),
        ("conventional, .commitlintrc.yaml", {".commitlintrc.yaml": yaml_of(extends)}),
        ("conventional, package.json", {"package.json": package_json(extends)}),
        ("overrides, .commitlintrc.json",
         {".commitlintrc.json": json.dumps(overrides, indent=2, ensure_ascii=False)}),
        ("overrides, .commitlintrc.yaml", {".commitlintrc.yaml": yaml_of(overrides)}),
        ("overrides, package.json", {"package.json": package_json(overrides)}),
        ("warnings and other rules, .commitlintrc.yml", {".commitlintrc.yml": yaml_of(warnings)}),
    ]


# ---------------------------------------------------------------------------------------------
# The inputs

def edges(limit):
    return (limit - 1, limit, limit + 1)


def fill(prefix, width, unit="a"):
    """prefix followed by copies of unit up to width UTF-16 units (commitlint's count)."""
    room = width - utf16_length(prefix)
    per = utf16_length(unit)
    text = prefix + unit * (room // per)
    return text + "a" * (width - utf16_length(text))


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


TYPES = CONVENTIONAL_TYPES + ["ops", "deps", "Feat", "FEAT", "fEAT", "feature", "Fix", "wip",
                              "build-deps", "feat2", "功能", ""]
SCOPES = [None, "api", "ui", "core", "模块", "API", "Api", "other", "", " ", " api ",
          "api,ui", "api/ui", "api ui", "my-scope", "my_scope", "myScope", "v2", "a" * 30]
SUBJECTS = [
    "add the thing", "Add the thing", "Add The Thing", "AddTheThing", "ADD THE THING",
    "addTheThing", "add-the-thing", "add_the_thing", "add the thing.", "add the thing...",
    "add the thing!", "add the thing?", "add the thing。", "add. the thing", "添加功能",
    "添加功能。", "1st thing", "v2 support", "x", "abc", "abcd", "", " ", "  two spaces",
    "add README", "use API", "fix #12", "émigré support", "Élan", "add 😀",
    "add the thing ", "add the thing\t", "`Eslint` configuration", "use `FooBar` here",
    "\"Quoted\" words", "'Single' quote", "ÉLAN", "Ωmega", "ßig", "123 Go", "1st Thing",
]
BODIES = [
    None, "the body", "The Body.", "a\n\nb", "a" * 71, "a" * 72, "a" * 73, "a" * 99,
    "a" * 100, "a" * 101, "宽" * 50, "宽" * 51, "宽" * 100, "宽" * 101, "😀" * 50, "😀" * 51,
    "see https://example.org/" + "a" * 100, "line one\n" + "b" * 101,
]
FOOTERS = [
    None, "Closes #12", "Closes fix #12", "Refs: #1, #2", "Signed-off-by: A <a@example.org>",
    "Co-authored-by: B <b@example.org>", "BREAKING CHANGE: the API changed",
    "BREAKING CHANGE:", "BREAKING CHANGE: ", "BREAKING CHANGE:\nthe API changed",
    "BREAKING CHANGE:\n\nthe API changed", "BREAKING-CHANGE: it changed",
    "BREAKING CHANGE: x\nmore text on a second line", "Closes: " + "#1, " * 30,
    "Signed-off-by: A <a@example.org>\nBREAKING CHANGE: gone", "Reviewed-by: " + "r" * 100,
]


def header(type_, scope, subject, bang=False):
    return f"{type_}{'' if scope is None else f'({scope})'}{'!' if bang else ''}: {subject}"


def message(head, body=None, footer=None, blank_body=True, blank_footer=True):
    text = head
    if body is not None:
        text += ("\n\n" if blank_body else "\n") + body
    if footer is not None:
        text += ("\n\n" if blank_footer else "\n") + footer
    return text


def corpus():
    """Messages that break each rule on each side of its edge, then random combinations."""
    out = []
    base_type, base_scope, base_subject = "feat", "api", "add the thing"
    for t in TYPES:
        for bang in (False, True):
            out.append(header(t, base_scope, base_subject, bang))
            out.append(header(t, None, base_subject, bang))
    for s in SCOPES:
        for t in ("feat", "Feat", "ops"):
            out.append(header(t, s, base_subject))
    for s in SUBJECTS:
        for scope in (None, "api"):
            out.append(header(base_type, scope, s))
            out.append(header("fix", scope, s, True))
    # The header's form: colons, spaces, parentheses.
    out += ["feat:add the thing", "feat:  add the thing", "feat :add", "feat : add",
            "feat(api):add", "feat(api) : add", "feat(api: add", "feat api): add",
            "feat(api)(ui): add", "feat(a(b)): add", "feat(a)b): add", "feat((api)): add",
            "feat(api)!!: add", "feat!(api): add", "feat!:add", "feat!", "feat", "feat:",
            "feat: ", "(api): add", ": add", "add the thing", "Add the thing", " feat: add",
            "\tfeat: add", "feat:\tadd", "feat: add\t", "feat:\u3000add", "feat\u3000: add",
            "feat(api)：add", "feat：add", "feat(api):: add", "feat: add: more",
            "feat(api): feat(ui): add", "WIP", "wip", "...", "-", "1.0", "v1.0", "v1.2.3-rc.1",
            "chore: release v1.2.3", "release 1.2.3", "Release v1.2.3", "chore(release): 1.2.3",
            "", " ", "\n", "\n\n", "\n\nfeat: add", "\n \nfeat: add"]
    # Lengths on each side of the limits: 100 and 50 and 72 (header), 40 and 4 (subject),
    # in ASCII, wide CJK and characters outside the Basic Multilingual Plane.
    for limit in (4, 40, 49, 50, 51, 72, 100):
        for width in edges(limit):
            for unit in ("a", "宽", "😀", "é"):
                out.append(fill("feat(api): ", width, unit))
                out.append(fill("feat: ", width, unit))
            subject_width = width
            out.append("feat: " + fill("", subject_width))
            out.append("feat: " + fill("", subject_width, "宽"))
    # Bodies and footers, with and without their blank lines.
    for body in BODIES:
        for blank in (True, False):
            out.append(message("feat(api): add the thing", body, None, blank))
            out.append(message("fix: add the thing", body, "Closes #12", blank, not blank))
    for footer in FOOTERS:
        for blank in (True, False):
            out.append(message("feat(api): add the thing", None, footer, True, blank))
            out.append(message("feat(api)!: add the thing", "the body", footer, True, blank))
    # Line ends and white space as they come from other editors and systems.
    for text in list(out[:200:7]) + ["feat: add\n\nbody\n\nCloses #1"]:
        out.append(text.replace("\n", "\r\n") + "\r\n")
        out.append(text + "   ")
        out.append(text + "\n\n\n")
    out += ["feat: add\n\n\n\nbody", "feat: add\n \nbody", "feat: add\n\t\nbody",
            "feat: add\r\nbody", "feat: add\n\n# a comment\nbody", "# a comment\nfeat: add",
            "feat: add\n\n------------------------ >8 ------------------------\nrest"]
    # The edges of commitlint's default ignores: release versions as the semver package reads
    # them, and merge lines that it finds on any line of the message.
    out += ["1.2.3", "v1.2.3", "V1.2.3", "=1.2.3", "v 1.2.3", "01.2.3", "1.2.3.4", "1.2",
            "1.2.3-0", "1.2.3+build.5", "v1.2.3-alpha.1+b", "1.2.3 [skip ci]", "[ci skip] 1.2.3",
            "1.2.3 (skip ci)", "chore: 1.2.3", "chore(): 1.2.3", "chore(release): 1.2.3 [ci-skip]",
            "Chore(release): 1.2.3", "chore(release):1.2.3", "feat: 1.2.3", "v1.2.3\n\nbody",
            "feat: add\n\nMerge branch 'main'", "bad header\n\nMerge branch 'main'",
            "bad header\n\nMerge pull request #2 from a/b", "bad header\n\nMerge a into b",
            "bad header\n\nMerge a into b and more", "bad header\n\nMerge tag 'v1'",
            "bad header\n\n  Merge branch 'main'", "bad header\n\nRevert x",
            "Merge pull requests are welcome", "Merge a into b", "Merge main", "Merged",
            "Merged the main branch", "Merged PR: x", "Merged PR 1:x", "Merged pull request",
            "Revert", "Revert x", "revert x", "Reverted x", "REVERT x", "Reapply x", "reapply",
            "Reapplying x", "fixup! x", "fixup!x", "Fixup! x", "FIXUP! x", "fixup x", "squash!",
            "amend!x", "Automatic merges are bad", "automatic merge", "Auto-merged a into b",
            "Auto-merged a", "Merge remote-tracking branch", "Merge remote-tracking branches x",
            "Merge tag", "Merge tag v1 extra", "Merge branch", "Merge branch 'a' of b into c"]
    rng = random.Random(19)
    for _ in range(4000):
        out.append(message(
            header(rng.choice(TYPES), rng.choice(SCOPES), rng.choice(SUBJECTS), rng.random() < 0.2),
            rng.choice(BODIES), rng.choice(FOOTERS), rng.random() < 0.85, rng.random() < 0.85))
    return out


def real_world_shapes():
    """What a real history holds besides conventional messages."""
    merges = [
        "Merge pull request #123 from someone/feature-branch\n\nfeat: the feature",
        "Merge pull request #7 from org/Fix-Things",
        "Merge branch 'main' into feature",
        "Merge branch 'release/2.0'",
        "Merge branches 'a' and 'b'",
        "Merge tag 'v1.2.3'",
        "Merge tag 'v2.0.0' into main\n\nRelease 2.0.0",
        "Merge remote-tracking branch 'origin/main'",
        "Merge remote-tracking branch 'upstream/main' into main",
        "Merge commit 'abc1234'",
        "Merged in feature/foo (pull request #12)\n\nfeat: foo\n\nApproved-by: Someone",
        "Merged feature/foo into main",
        "Merged PR 42: Add the widget",
        "Merged PR 42: add the widget\n\nRelated work items: #12",
        "Automatic merge from submit-queue",
        "Automatic merge of 'main' into 'release'",
        "Auto-merged main into feature",
        "Auto-merged release/1.0 into main on deploy",
        "Merge",
        "merge branch 'x'",
        "Merge pull request",
    ]
    others = [
        'Revert "feat: add the widget"\n\nThis reverts commit 0123456789abcdef0123456789abcdef01234567.',
        'Revert "Revert "feat: add the widget""',
        "revert: feat: add the widget\n\nThis reverts commit 0123456.",
        "revert(api): undo the widget",
        'Reapply "feat: add the widget"\n\nThis reverts commit 0123456.',
        "reapply the widget",
        "Revert the widget",
        "revert widget",
        "fixup! feat: add the widget",
        "squash! feat: add the widget\n\nmore words",
        "amend! feat: add the widget\n\nfeat: add the better widget",
        "fixup! fixup! feat: x",
        "fixup!feat: x",
        "v1.2.3", "1.0.0", "v21.2.2", "v1.2.3-beta.1", "2.0.0-rc.1", "v1.2",
        "chore(release): v2.1.1", "chore(release): 2.1.1", "chore(release): v2.1.1 [skip ci]",
        "chore(release): publish", "chore: release 1.2.3", "release: 1.2.3", "Release 1.2.3",
        "v1.2.3\n\nthe changes", "1.0.0 ", "chore(release): 1.0.0\n\nnotes",
        "feat: add the widget\r\n\r\nwith a CRLF body\r\n",
        "feat: add the widget\r\n\r\nBREAKING CHANGE:\r\nthe old one is gone\r\n",
        "Fix: the widget\r\n",
        "feat(api): add the widget\n\nSigned-off-by: A <a@example.org>\nCo-authored-by: B <b@example.org>",
        "fix: the crash\n\nSome text.\n\nReviewed-on: https://review.example.org/c/12\nChange-Id: I0123456789abcdef",
        "feat: the widget\n\nBREAKING CHANGE:\nThe old widget is gone; use the new one.\nNotes continue here.",
        "feat!: the widget\n\nBREAKING CHANGE:\n  indented notes on the next line",
        "feat: the widget\n\nNote: on following lines\n  more of the note\n  and more",
        "docs: the guide\n\n* item one\n* item two\n\nCloses #4, #5",
        "fix(deps): bump lodash from 4.17.20 to 4.17.21\n\nBumps [lodash](https://github.com/lodash/lodash) from 4.17.20 to 4.17.21.\n- [Release notes](https://github.com/lodash/lodash/releases)\n\n---\nupdated-dependencies:\n- dependency-name: lodash\n  dependency-type: direct:production\n...\n\nSigned-off-by: dependabot[bot] <support@github.com>",
        "build(deps): bump foo from 1 to 2",
        "ci: run the tests",
        "Initial commit", "initial commit", "WIP", "wip: half done", "Update README.md",
        "Update file.txt\n\n", "[skip ci] update", "feat: 添加配置文件\n\n说明：团队的约定。",
        "修复：崩溃", "fix：全角冒号",
    ]
    entries = []
    rng = random.Random(3)
    sides = ["feat: the side work", "fix(ui): the side fix", "Side work", "chore: tidy"]
    for text in others:
        entries.append(text.encode())
    for text in merges:
        entries.append(("merge", text.encode(), rng.choice(sides).encode()))
    return entries


def project_history(source):
    run = subprocess.run(["git", "-C", source, "rev-parse", "--is-inside-work-tree"],
                         capture_output=True, text=True)
    if run.returncode != 0 or run.stdout.strip() != "true":
        return None
    out = subprocess.run(["git", "-C", source, "log", "-z", "--format=%B", "HEAD"],
                         capture_output=True, check=True).stdout
    return [m for m in out.split(b"\0") if m]


# ---------------------------------------------------------------------------------------------
# Known differences: what is deliberate or cannot be matched, each with its reason. Each is a
# test on (configuration name, message, commitlint's verdict, ccommit's verdict).

def git_clean_up(message):
    """The message as git's clean-up keeps it (git commit's default, without comment lines):
    white space at line ends removed (space, tab, carriage return), runs of empty lines as
    one, none at the start or the end."""
    lines = [line.rstrip(" \t\r") for line in message.split("\n")]
    out = []
    for line in lines:
        if line == "" and (not out or out[-1] == ""):
            continue
        out.append(line)
    while out and out[-1] == "":
        out.pop()
    return "\n".join(out)


def cleaned_verdict(config_name, message, verdict, context):
    return context["cleaned"] if context["cleaned"] is not None else verdict


def empty_message(config_name, message, verdict, context):
    if message.strip() == "" and verdict == ({"input-required"}, set()):
        return ({"empty"}, set())
    return verdict


HEADER = re.compile(r"^(\w*)(?:\((.*)\))?!?: (.*)$")


def non_ascii_case(config_name, message, verdict, context):
    """The case rules of the header's parts that hold a letter outside ASCII with a case are
    left out of the comparison."""
    match = HEADER.match(git_clean_up(message).split("\n")[0])
    if match is None:
        return verdict
    for part, rule in zip(match.groups(), ("type-case", "scope-case", "subject-case")):
        if part and any(ord(c) > 127 and c.upper() != c.lower() for c in part):
            context["ignore"].add(rule)
    return verdict


KNOWN_DIFFERENCES = [
    {"name": "the clean-up",
     "reason": "ccommit checks a message as git keeps it, after git's clean-up: white space at "
               "line ends (a carriage return too) and extra empty lines removed. commitlint "
               "reads the bytes as they are, so that header-trim fails a header with white "
               "space at its end, and a full stop followed by a space is no full stop.",
     "adjust": cleaned_verdict},
    {"name": "an empty message",
     "reason": "commitlint's command line refuses a message that is only white space before "
               "any rule (\"[input] is required\") and leaves such a commit of a range out; "
               "ccommit fails it by its rule \"empty\", in -check and -check-range alike.",
     "adjust": empty_message},
    {"name": "letter cases outside ASCII",
     "reason": "ccommit's case rules know the cases of ASCII letters only, and take any other "
               "character for a lower-case letter; commitlint's use JavaScript's Unicode case "
               "mappings, so that \"Élan\" is in sentence case for it and not for ccommit. The "
               "case rules of a part with such a letter are not compared.",
     "adjust": non_ascii_case},
]


def verdict_class(errors, warnings):
    return "error" if errors else "warning" if warnings else "pass"


def describe(verdict):
    errors, warnings = verdict
    names = sorted(errors) + [n + " (warning)" for n in sorted(warnings)]
    return verdict_class(*verdict) + (" [" + ", ".join(names) + "]" if names else "")


# -check FILE, which a commit-msg hook runs, is compared with -check-range on a sample of the
# messages under these configurations.
CHECK_FILE_CONFIGURATIONS = ("overrides, .commitlintrc.yaml",
                             "warnings and other rules, .commitlintrc.yml")


def check_file_agrees(ccommit, repo, directory, hashes, texts, checked, scratch):
    """The messages of a sample on which ccommit -check FILE's verdict is not the one of
    -check-range, as (message, -check-range's, -check's); and the sample. Messages with comment
    lines are left out: -check leaves those out, as git commit does."""
    rng = random.Random(5)
    sample = [i for i in range(len(texts)) if not re.search(r"(^|\n)#", texts[i])]
    # Under a wrapper (valgrind) each run takes a second: a smaller sample.
    size = 20 if os.environ.get("CCOMMIT_TEST_WRAPPER") else 300
    sample = sorted(rng.sample(sample, min(size, len(sample))))
    path = os.path.join(scratch, "MESSAGE")
    apart = []
    for i in sample:
        with open(path, "wb") as f:
            f.write(texts[i][:-1].encode("utf-8", "surrogateescape"))
        ranged = checked.get(hashes[i], NOTHING)
        alone = check_file_verdict(ccommit, repo, directory, path)
        if alone != verdict_class(*ranged):
            apart.append((texts[i][:-1], ranged, alone))
    return apart, sample


NOTHING = (frozenset(), frozenset())


def compare(config_name, hashes, texts, linted, cleaned, checked):
    """The differences that KNOWN_DIFFERENCES does not explain, as (message, commitlint's
    verdict, ccommit's), and how often each known difference explained one. cleaned holds
    commitlint's verdicts on the messages that git's clean-up changes, as it keeps them."""
    differ = []
    known = {}
    for full, text, theirs in zip(hashes, texts, linted):
        ours = checked.get(full, NOTHING)
        if theirs == ours:
            continue
        message = text[:-1]
        expected, used, ignoring = theirs, [], []
        context = {"cleaned": cleaned.get(full), "ignore": set()}
        for k in KNOWN_DIFFERENCES:
            ignored = len(context["ignore"])
            adjusted = k["adjust"](config_name, message, expected, context)
            if adjusted != expected:
                used.append(k["name"])
                expected = tuple(frozenset(x) for x in adjusted)
            elif len(context["ignore"]) != ignored:
                ignoring.append(k["name"])
        if expected != ours and context["ignore"]:
            expected = tuple(x - context["ignore"] for x in expected)
            ours = tuple(x - context["ignore"] for x in ours)
            used += ignoring
        if expected != ours:
            differ.append((message, theirs, checked.get(full, NOTHING)))
            continue
        for name in used:
            known[name] = known.get(name, 0) + 1
    return differ, known


def agreement(hashes, linted, checked):
    """How often each pair of verdict classes came up: "commitlint/ccommit count" ..."""
    pairs = {}
    for full, theirs in zip(hashes, linted):
        pair = (verdict_class(*theirs), verdict_class(*checked.get(full, NOTHING)))
        pairs[pair] = pairs.get(pair, 0) + 1
    return " ".join(f"{a}/{b} {n}" for (a, b), n in sorted(pairs.items()))


MAX_KINDS = 12  # the pairs of verdicts shown for each configuration, the most frequent first


def print_differences(config_name, differ, show, labels=("commitlint", "ccommit")):
    print(f"\n== {config_name}: {len(differ)} messages differ")
    kinds = {}
    for text, theirs, ours in differ:
        kinds.setdefault((describe(theirs), ours if isinstance(ours, str) else describe(ours)),
                         []).append(text)
    ordered = sorted(kinds.items(), key=lambda k: -len(k[1]))
    for (theirs, ours), texts in ordered[:MAX_KINDS]:
        print(f"-- {len(texts)} times: {labels[0]} {theirs}; {labels[1]} {ours}")
        for text in sorted(texts, key=len)[:show]:
            print("   " + json.dumps(text, ensure_ascii=False)[:300])
    if len(ordered) > MAX_KINDS:
        print(f"-- and {len(ordered) - MAX_KINDS} other pairs of verdicts, on "
              f"{sum(len(t) for _, t in ordered[MAX_KINDS:])} messages")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    ccommit, source, work = (os.path.abspath(a) for a in sys.argv[1:])
    with open(os.path.join(source, "docs", "commitlint.md"), encoding="utf-8") as f:
        documented = set(re.findall(r"^### (.+)$", f.read(), re.M))
    undocumented = [k["name"] for k in KNOWN_DIFFERENCES if k["name"] not in documented]
    if undocumented:
        print("FAILED: docs/commitlint.md has no section (### NAME) on the known differences: "
              + ", ".join(undocumented))
        return 1
    started = time.monotonic()
    node, npm_dir = install_commitlint(work)
    show = int(os.environ.get("COMMITLINT_DIFF_SHOW", "5"))
    with tempfile.TemporaryDirectory(prefix="commitlint-diff.") as root:
        repo = Repo(root)
        inputs = [("corpus", [m.encode("utf-8", "surrogateescape") for m in corpus()]),
                  ("real-world", real_world_shapes())]
        history = project_history(source)
        if history is None:
            print("the sources are not in a git repository: their history is left out")
        else:
            inputs.append(("history", history))
        for name, entries in inputs:
            repo.import_history(name, entries)
        branches = [name for name, _ in inputs]
        commits = repo.messages(branches)
        hashes = [h for h, _ in commits]
        # commitlint reads a commit of a range as git log's %B and a line feed.
        texts = [m.decode("utf-8", "surrogateescape") + "\n" for _, m in commits]
        configs = configurations()
        node_modules = os.path.join(npm_dir, "node_modules")
        directories = []
        for i, (_, files) in enumerate(configs):
            directory = repo.work_tree(str(i), files)
            os.symlink(node_modules, os.path.join(directory, "node_modules"))
            directories.append(directory)
        print(f"{len(commits)} commits ({', '.join(branches)}) set up in "
              f"{time.monotonic() - started:.1f} s")
        # commitlint also judges the messages that git's clean-up changes as it keeps them.
        changed = [i for i, text in enumerate(texts) if git_clean_up(text[:-1]) != text[:-1]]
        t0 = time.monotonic()
        linted = commitlint_verdicts(node, npm_dir, directories,
                                     texts + [git_clean_up(texts[i][:-1]) + "\n" for i in changed],
                                     root)
        cleaned = {d: {hashes[i]: v[len(texts) + n] for n, i in enumerate(changed)}
                   for d, v in linted.items()}
        linted = {d: v[:len(texts)] for d, v in linted.items()}
        print(f"commitlint: {time.monotonic() - t0:.1f} s")
        failures = []
        known = {}
        for (config_name, _), directory in zip(configs, directories):
            t0 = time.monotonic()
            checked, others, _ = ccommit_verdicts(ccommit, repo, directory, branches, hashes)
            differ, known_here = compare(config_name, hashes, texts, linted[directory],
                                         cleaned[directory], checked)
            for name, count in known_here.items():
                known[name] = known.get(name, 0) + count
            print(f"{config_name}: {len(differ)} unexplained differences "
                  f"(ccommit {time.monotonic() - t0:.1f} s); {agreement(hashes, linted[directory], checked)}")
            if differ:
                failures.append((config_name, differ, others, ("commitlint", "ccommit")))
            if config_name in CHECK_FILE_CONFIGURATIONS:
                apart = check_file_agrees(ccommit, repo, directory, hashes, texts, checked, root)
                print(f"{config_name}: -check FILE on {len(apart[1])} messages, "
                      f"{len(apart[0])} verdicts apart from -check-range's")
                if apart[0]:
                    failures.append((config_name + ", -check FILE against -check-range",
                                     apart[0], [], ("-check-range", "-check FILE")))
        for name, count in sorted(known.items()):
            print(f"known difference, {count} times in all configurations: {name}")
        shown = {}
        for config_name, differ, others, labels in failures:
            key = (tuple(differ), labels)
            if key in shown:
                print(f"\n== {config_name}: the same {len(differ)} messages differ as under "
                      f"{shown[key]}")
                continue
            shown[key] = config_name
            print_differences(config_name, differ, show, labels)
            if others:
                print("   ccommit's other lines: " + " | ".join(others[:5]))
        print(f"took {time.monotonic() - started:.1f} s")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
