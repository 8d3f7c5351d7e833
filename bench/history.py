#!/usr/bin/env python3
"""Writes a git fast-import stream of a linear history of N commits whose messages are a
realistic mix: mostly Conventional Commits messages of every type (with and without scope,
body, breaking-change footer, closed issues, Chinese text), some that git writes itself
(merges, reverts, fixups), and some that break a rule (no type, a capitalised type, no space
after the colon, a body without an empty line, a bare BREAKING CHANGE: footer).

Usage: bench/history.py N [SEED] | git fast-import --quiet
The last line on standard error is the number of messages that break a rule."""
import random
import sys

TYPES = ["feat", "fix", "docs", "style", "refactor", "perf", "test", "chore"]
SCOPES = ["parser", "api", "ui", "build", "deps", "core", "cli", "db", "解析器", "文档"]
WORDS = ("add remove update handle parse render cache retry check split join report "
         "option flag message layout buffer stream commit range file input output error "
         "value table width column line page test case").split()
CHINESE = ["增加", "修复", "删除", "更新", "检查", "提交", "信息", "格式", "选项", "文件", "行", "列"]


def words(rng, low, high, chinese=False):
    pool = CHINESE if chinese else WORDS
    sep = "" if chinese else " "
    return sep.join(rng.choice(pool) for _ in range(rng.randint(low, high)))


def body(rng):
    paragraphs = []
    for _ in range(rng.randint(1, 3)):
        lines = [words(rng, 6, 11) for _ in range(rng.randint(1, 4))]
        paragraphs.append("\n".join(lines))
    return "\n\n".join(paragraphs)


def good(rng):
    kind = rng.choice(TYPES)
    scope = f"({rng.choice(SCOPES)})" if rng.random() < 0.7 else ""
    bang = "!" if rng.random() < 0.03 else ""
    subject = words(rng, 2, 7, chinese=rng.random() < 0.2)
    message = f"{kind}{scope}{bang}: {subject}\n"
    if rng.random() < 0.6:
        message += "\n" + body(rng) + "\n"
    if rng.random() < 0.05:
        message += "\nBREAKING CHANGE: " + words(rng, 3, 8) + "\n"
    if rng.random() < 0.2:
        message += f"\nCloses fix #{rng.randint(1, 5000)}\n"
    return message


def git_written(rng):
    pick = rng.random()
    if pick < 0.6:
        return f"Merge branch '{rng.choice(WORDS)}-{rng.randint(1, 999)}'\n"
    if pick < 0.85:
        return f'Revert "{rng.choice(TYPES)}: {words(rng, 2, 5)}"\n\nThis reverts commit {rng.getrandbits(160):040x}.\n'
    return f"fixup! {rng.choice(TYPES)}: {words(rng, 2, 5)}\n"


def bad(rng):
    subject = words(rng, 2, 6)
    return rng.choice([
        f"{subject.capitalize()}\n",
        f"{rng.choice(TYPES).capitalize()}: {subject}\n",
        f"{rng.choice(TYPES)}:{subject}\n",
        f"{rng.choice(TYPES)}: {subject}\n{body(rng)}\n",
        f"{rng.choice(TYPES)}(): {subject}\n",
        f"{rng.choice(TYPES)}: {subject}\n\nBREAKING CHANGE:\n",
    ])


def main():
    count = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 15)
    out = sys.stdout.buffer
    failing = 0
    for n in range(1, count + 1):
        pick = rng.random()
        if pick < 0.08:
            message = git_written(rng)
        elif pick < 0.18:
            message = bad(rng)
            failing += 1
        else:
            message = good(rng)
        data = message.encode()
        out.write(b"commit refs/heads/main\n")
        out.write(b"mark :%d\n" % n)
        out.write(b"committer Bench Mark <bench@example.org> %d +0000\n" % (1700000000 + n * 60))
        out.write(b"data %d\n" % len(data))
        out.write(data)
        if n > 1:
            out.write(b"from :%d\n" % (n - 1))
        out.write(b"\n")
    print(failing, file=sys.stderr)


main()
