#!/usr/bin/python3
"""What a person sees on a terminal: ccommit run from an interactive bash on a pseudo-terminal
of 120x40 (TERM=xterm-256color), its output read through a terminal emulator (pyte), keys typed
as a person types them. Asserts the rendered lines, the cursor's column, the committed message
bytes, and that the terminal's state (stty -g) after every way out, and the one git's hook
sees, is the state before.

Every wait polls the terminal until the screen shows what is expected, or fails after 10 s
(60 s under CCOMMIT_TEST_WRAPPER, which is put in front of ccommit) with the screen in the
message.

Usage: terminal_screen_test.py CCOMMIT_BINARY
Exit status 77 (skipped), with the reason printed, when pyte, bash, git or stty is missing, or
under qemu-user.
"""

import fcntl
import os
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata
import unittest


def skip(reason):
    print("skipped: " + reason)
    sys.exit(77)


try:
    import pyte
except ImportError:
    skip("python3-pyte is not installed (the Debian package, for /usr/bin/python3)")

CCOMMIT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
WRAPPER = os.environ.get("CCOMMIT_TEST_WRAPPER", "")
DEADLINE = 10.0 if not WRAPPER else 60.0
COLUMNS, ROWS = 120, 40

TYPE_PROMPT = "选择或输入一个提交类型(必填): "
SCOPE_PROMPT = "说明本次提交的影响范围(必填): "
SUBJECT_PROMPT = "对本次提交进行简短描述(必填): "
BODY_PROMPT = "对本次提交进行完整描述(选填): "
BREAKING_PROMPT = "如果当前代码版本与上一版本不兼容"
CLOSES_PROMPT = "如果本次提交针对某个issue, 列出关闭的issues(选填): "

LEFT, RIGHT, UP, HOME = "\x1b[D", "\x1b[C", "\x1b[A", "\x1b[H"
CTRL_C, CTRL_D, CTRL_Z = "\x03", "\x04", "\x1a"


def width(text):
    """Terminal columns of text: East Asian wide and full-width characters take two, combining
    marks none."""
    total = 0
    for char in text:
        if unicodedata.combining(char):
            continue
        total += 2 if unicodedata.east_asian_width(char) in "WF" else 1
    return total


# The shell runs ccommit through this script, which records the terminal's state before and
# after, and ccommit's exit status. It catches SIGINT (which Ctrl-C sends to the whole
# foreground group) so that it lives on to record them; ccommit itself gets SIGINT's default
# action, as a trapped signal is reset on exec.
RUN_SCRIPT = """\
trap : INT
echo $$ > "$D/runner.pid"
stty -g > "$D/before"
"$@"
echo $? > "$D/status"
stty -g > "$D/after"
"""


class Session:
    """bash -i on a new pseudo-terminal, in a throw-away git repository, and its screen."""

    def __init__(self, test):
        self.test = test
        self.dir = tempfile.mkdtemp(prefix="ccommit-screen-")
        self.repo = os.path.join(self.dir, "repo")
        os.mkdir(self.repo)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        with open(os.path.join(self.dir, "run.sh"), "w") as script:
            script.write(RUN_SCRIPT)
        # ccommit as the shell finds it: the binary, or a script that runs it under the
        # wrapper (valgrind), which passes the signals on and ends as the program ends.
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "ccommit"), "w") as script:
            script.write('#!/bin/sh\nexec %s %s "$@"\n' % (WRAPPER, shlex.quote(CCOMMIT)))
        os.chmod(os.path.join(bin_dir, "ccommit"), 0o755)
        # git as the shell and ccommit find it: the real one, each run's arguments recorded.
        self.runs_file = os.path.join(self.dir, "git-runs")
        with open(os.path.join(bin_dir, "git"), "w") as script:
            script.write('#!/bin/sh\necho "$*" >> %s\nexec %s "$@"\n'
                         % (shlex.quote(self.runs_file), shlex.quote(shutil.which("git"))))
        os.chmod(os.path.join(bin_dir, "git"), 0o755)
        self.env = {
            "PATH": bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "TERM": "xterm-256color",
            "HOME": self.home,
            "XDG_STATE_HOME": os.path.join(self.home, "state"),
            "PS1": "[exit $?]$ ",
            "HISTFILE": "/dev/null",
            "D": self.dir,
            "GIT_CONFIG_NOSYSTEM": "1",
            "LC_ALL": "C.UTF-8",
        }
        self.git("init", "-q")
        self.git("config", "user.name", "Screen Test")
        self.git("config", "user.email", "screen@example.org")
        with open(os.path.join(self.repo, "file"), "w") as f:
            f.write("content\n")
        self.git("add", "file")
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.pid, self.fd = os.forkpty() if hasattr(os, "forkpty") else __import__("pty").fork()
        if self.pid == 0:
            os.chdir(self.repo)
            os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], self.env)
        self.resize(COLUMNS, ROWS)
        self.wait_prompt()

    def git(self, *args):
        return subprocess.run(["git", "-C", self.repo, *args], env=self.env, check=True,
                              capture_output=True).stdout

    def git_runs(self):
        """The arguments of every git run so far, one text each."""
        try:
            with open(self.runs_file) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        shutil.rmtree(self.dir, ignore_errors=True)

    def resize(self, columns, rows):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.screen.resize(rows, columns)

    def type(self, keys):
        os.write(self.fd, keys.encode() if isinstance(keys, str) else keys)

    def pump(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if ready:
            try:
                self.stream.feed(os.read(self.fd, 65536))
            except OSError:
                pass

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def cursor_line(self):
        return self.screen.display[self.screen.cursor.y].rstrip()

    def dump(self):
        shown = "\n".join("%2d|%s" % (i, line) for i, line in enumerate(self.lines()) if line)
        return "screen (cursor at row %d, column %d):\n%s" % (
            self.screen.cursor.y, self.screen.cursor.x, shown)

    def wait(self, what, ready):
        deadline = time.monotonic() + DEADLINE
        while not ready():
            if time.monotonic() > deadline:
                self.test.fail("waited %d s for %s\n%s" % (DEADLINE, what, self.dump()))
            self.pump(0.05)

    def wait_text(self, text):
        text = unicodedata.normalize("NFC", text)
        self.wait(repr(text), lambda: any(text in line for line in self.lines()))

    def wait_edit(self, line, column):
        """Waits until the cursor's row reads line (composed, as the emulator keeps it) and the
        cursor is at column."""
        line = unicodedata.normalize("NFC", line)
        self.wait("the row %r with the cursor at column %d" % (line, column),
                  lambda: self.cursor_line() == line and self.screen.cursor.x == column)

    def wait_prompt(self):
        """Waits for the shell's prompt on the cursor's row and gives the status it shows."""
        pattern = re.compile(r"^\[exit (\d+)\]\$$")
        self.wait("the shell's prompt", lambda: pattern.match(self.cursor_line()))
        return int(pattern.match(self.cursor_line()).group(1))

    def run(self, *args, direct=False, term=None):
        """Starts ccommit with args from the shell: through the recording script, or, direct,
        as a job of its own (the script's shell would be a second process of the job, which
        Ctrl-Z stops first: the shell takes the terminal back before ccommit has given it
        back), recording the state before with a command line of its own."""
        for name in ("status", "before", "after", "runner.pid"):
            if os.path.exists(os.path.join(self.dir, name)):
                os.remove(os.path.join(self.dir, name))
        self.direct = direct
        command = ("TERM=%s " % term if term else "") + "ccommit " + " ".join(args)
        if direct:
            self.type('clear; stty -g > "$D/before"\r')
            self.wait_prompt()
            self.type(command + "\r")
        else:
            self.type('clear; sh "$D/run.sh" env %s\r' % command)

    def recorded(self, name):
        """Whether the file name holds a whole line."""
        try:
            with open(os.path.join(self.dir, name)) as f:
                return f.read().endswith("\n")
        except OSError:
            return False

    def read(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read().strip()

    def finished(self):
        """Waits for the end of the run and gives ccommit's status, after checking that the
        terminal's state after it is the state before it. After a direct run, ended with an
        exit status, the shell has kept the state ccommit left."""
        if self.direct:
            self.wait_prompt()
            self.type('echo $? > "$D/status"; stty -g > "$D/after"\r')
        self.wait("the end of the run", lambda: self.recorded("after"))
        self.wait_prompt()
        self.test.assertEqual(self.read("after"), self.read("before"),
                              "stty -g after the run\n" + self.dump())
        return int(self.read("status"))

    def ccommit_pid(self):
        """The ccommit process that the recording script started."""
        runner = self.read("runner.pid")
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[1] == runner:
                return int(entry)
        self.test.fail("no ccommit process found")

    def answer(self, prompt, keys):
        """Waits for prompt on the cursor's row, then types keys."""
        self.wait("the prompt %r" % prompt, lambda: self.cursor_line().startswith(prompt.rstrip()))
        self.type(keys)

    def message(self):
        """The message of the commit HEAD names, as git recorded its bytes."""
        return self.git("cat-file", "commit", "HEAD").decode().split("\n\n", 1)[1]


def skip_stops_under_wrapper(test):
    if WRAPPER:
        test.skipTest("under a wrapper (%s): valgrind does not stop the program when its SIGTSTP "
                      "handler raises SIGTSTP with the default action, so Ctrl-Z never returns "
                      "to the shell" % WRAPPER.split()[0])


class ScreenTest(unittest.TestCase):
    def setUp(self):
        self.s = Session(self)
        self.addCleanup(self.s.close)

    def test_edits_over_chinese_text_place_the_cursor_by_display_width(self):
        s = self.s
        s.run("-dry-run")
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, "解析器" + LEFT + LEFT)
        s.wait_edit(SCOPE_PROMPT + "解析器", width(SCOPE_PROMPT + "解"))
        s.type("x")
        s.wait_edit(SCOPE_PROMPT + "解x析器", width(SCOPE_PROMPT + "解x"))
        s.type(HOME + "\x1b[3~")  # Home, Delete
        s.wait_edit(SCOPE_PROMPT + "x析器", width(SCOPE_PROMPT))
        s.type("\r")
        s.answer(SUBJECT_PROMPT, "e\u0301t\u00e9 " + LEFT + LEFT)  # a combining mark takes no column
        s.wait_edit(SUBJECT_PROMPT + "e\u0301t\u00e9", width(SUBJECT_PROMPT + "e\u0301t"))
        s.type("\r\r\r\r")
        s.wait_text("feat(x析器): e\u0301t\u00e9")
        self.assertEqual(s.finished(), 0)

    def test_long_lines_wrap_also_with_a_wide_character_at_the_edge(self):
        s = self.s
        s.run("-dry-run")
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, "scope\r")
        room = COLUMNS - width(SUBJECT_PROMPT)
        # ASCII up to one column before the edge: the wide character goes to the next row.
        line = "a" * (room - 1) + "中" + "b" * 10
        s.answer(SUBJECT_PROMPT, line)
        s.wait_edit("中" + "b" * 10, 2 + 10)
        row = s.screen.cursor.y
        self.assertEqual(s.lines()[row - 1], SUBJECT_PROMPT + "a" * (room - 1), s.dump())
        s.type(HOME)
        s.wait_edit(SUBJECT_PROMPT + "a" * (room - 1), width(SUBJECT_PROMPT))
        s.type("\r\r\r\r")
        s.wait_text("feat(scope): " + line[:60])
        self.assertEqual(s.finished(), 0)

    def test_a_pasted_line_feed_does_not_end_the_answer(self):
        s = self.s
        s.run("-dry-run")
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, "\x1b[200~pasted\nscope\x1b[201~")
        s.wait_edit(SCOPE_PROMPT + "pasted scope", width(SCOPE_PROMPT + "pasted scope"))
        s.type(b"\xff")  # not UTF-8: shown as a replacement character of one column
        s.wait_edit(SCOPE_PROMPT + "pasted scope\ufffd", width(SCOPE_PROMPT + "pasted scope") + 1)
        s.type("\x7f\r")
        s.answer(SUBJECT_PROMPT, "subject\r\r\r\r")
        s.wait_text("feat(pasted scope): subject")
        self.assertEqual(s.finished(), 0)

    def test_a_resize_draws_the_line_again_at_the_new_width(self):
        s = self.s
        s.run("-dry-run")
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, "scope\r")
        line = "".join(chr(ord("a") + i % 26) for i in range(140))
        s.answer(SUBJECT_PROMPT, line)
        s.wait_edit(line[COLUMNS - width(SUBJECT_PROMPT):], len(line) + width(SUBJECT_PROMPT) - COLUMNS)
        narrow = 50
        s.resize(narrow, ROWS)
        first = narrow - width(SUBJECT_PROMPT)
        rows = [line[:first]] + [line[i:i + narrow] for i in range(first, len(line), narrow)]
        s.wait_edit(rows[-1], len(rows[-1]))
        top = s.screen.cursor.y - (len(rows) - 1)
        self.assertEqual(s.lines()[top - 1:top + len(rows) + 1],
                         [""] + [SUBJECT_PROMPT + rows[0]] + rows[1:] + [""], s.dump())
        s.type("\r\r\r\r")
        s.wait_text("feat(scope): ")
        self.assertEqual(s.finished(), 0)

    def test_ctrl_z_then_fg_draws_the_line_again(self):
        skip_stops_under_wrapper(self)
        s = self.s
        s.run("-dry-run", direct=True)
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, "abc" + LEFT)
        s.wait_edit(SCOPE_PROMPT + "abc", width(SCOPE_PROMPT + "ab"))
        s.type(CTRL_Z)
        self.assertEqual(s.wait_prompt(), 148)
        s.type("fg\r")
        s.wait_edit(SCOPE_PROMPT + "abc", width(SCOPE_PROMPT + "ab"))
        s.type("X\r")
        s.answer(SUBJECT_PROMPT, "subject\r\r\r\r")
        s.wait_text("feat(abXc): subject")
        self.assertEqual(s.finished(), 0)

    def test_arrows_never_enter_the_message_and_git_gets_the_original_terminal(self):
        s = self.s
        hook = os.path.join(s.repo, ".git", "hooks", "pre-commit")
        with open(hook, "w") as f:
            f.write('#!/bin/sh\nstty -g < /dev/tty > "$D/hook"\n')
        os.chmod(hook, 0o755)
        s.run()
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, "cre" + LEFT + LEFT + "o\r")
        s.answer(SUBJECT_PROMPT, "subject\r")
        s.answer(BODY_PROMPT, "\r")
        s.wait_text(BREAKING_PROMPT)
        s.type("\r")
        s.answer(CLOSES_PROMPT, "\r")
        self.assertEqual(s.finished(), 0)
        # Left, Left moved the cursor: "cre" became "core", with no escape sequence in it.
        self.assertEqual(s.message(), "feat(core): subject\n")
        self.assertEqual(s.read("hook"), s.read("before"))

    def test_re_asks_say_why_and_up_shows_an_earlier_answer(self):
        s = self.s
        s.run()
        s.answer(TYPE_PROMPT, "9\r")
        s.wait_text("请输入 1 到 8 之间的编号或类型名称")
        # Up brings back the answer just refused, to be mended rather than typed again.
        s.answer(TYPE_PROMPT, UP)
        s.wait_edit(TYPE_PROMPT + "9", width(TYPE_PROMPT + "9"))
        s.type("\x15fix\r")  # Ctrl-U empties the line
        s.answer(SCOPE_PROMPT, " \r")
        s.wait_text("此项为必填, 请输入内容")
        s.answer(SCOPE_PROMPT, "remembered\r")
        s.answer(SUBJECT_PROMPT, "first\r")
        s.answer(BODY_PROMPT, "BREAKING CHANGE:\r")
        s.wait_text("不兼容的变动请在下一个问题中描述")
        s.answer(BODY_PROMPT, "\r")
        s.wait_text(BREAKING_PROMPT)
        s.type("\r")
        s.answer(CLOSES_PROMPT, "\r")
        self.assertEqual(s.finished(), 0)
        history = os.path.join(s.env["XDG_STATE_HOME"], "ccommit", "history")
        # The last line given to each question; the body asked again ended empty.
        with open(history) as f:
            self.assertEqual(f.read(), "1 fix\n2 remembered\n3 first\n")
        self.assertEqual(os.stat(history).st_mode & 0o777, 0o600)
        self.assertEqual(os.stat(os.path.dirname(history)).st_mode & 0o777, 0o700)

        s.run("-dry-run")
        s.answer(TYPE_PROMPT, UP)
        s.wait_edit(TYPE_PROMPT + "fix", width(TYPE_PROMPT + "fix"))
        s.type("\r")
        s.answer(SCOPE_PROMPT, "typed" + UP)
        s.wait_edit(SCOPE_PROMPT + "remembered", width(SCOPE_PROMPT + "remembered"))
        s.type("\x1b[B")  # Down: back to the line being typed
        s.wait_edit(SCOPE_PROMPT + "typed", width(SCOPE_PROMPT + "typed"))
        s.type("\r")
        s.answer(SUBJECT_PROMPT, "second\r\r\r\r")
        s.wait_text("fix(typed): second")
        self.assertEqual(s.finished(), 0)

    def test_a_header_over_the_teams_limit_asks_again_with_its_width(self):
        s = self.s
        with open(os.path.join(s.repo, ".ccommit.toml"), "w") as f:
            f.write("[limits]\nheader = 20\n")
        s.run("-dry-run")
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, "ui\r")
        s.answer(SUBJECT_PROMPT, "解析器的选项\r")
        s.wait_text("第一行宽 22 列, 超过了 20 列的上限")
        s.answer(SUBJECT_PROMPT, "add it\r\r\r\r")
        s.wait_text("feat(ui): add it")
        self.assertEqual(s.finished(), 0)

    def test_ctrl_d_ends_a_required_question_and_skips_an_optional_one(self):
        s = self.s
        s.run("-dry-run")
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, "scope\r")
        s.answer(SUBJECT_PROMPT, "subject\r")
        s.answer(BODY_PROMPT, "abc" + HOME + CTRL_D)  # deletes on a line that is not empty
        s.wait_edit(BODY_PROMPT + "bc", width(BODY_PROMPT))
        s.type("\x0b" + CTRL_D)  # Ctrl-K empties the line, then Ctrl-D ends the input
        s.wait_text(BREAKING_PROMPT)
        s.type("\r")
        s.answer(CLOSES_PROMPT, "\r")
        s.wait_text("feat(scope): subject")
        self.assertEqual(s.finished(), 0)

        s.run("-dry-run")
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, CTRL_D)
        s.wait_text("input ended before the required answers were given")
        self.assertEqual(s.finished(), 1)

    def test_without_a_usable_terminal_lines_are_read_as_before(self):
        s = self.s
        s.run("-dry-run", term="dumb")
        s.answer(TYPE_PROMPT, "1\r")
        s.answer(SCOPE_PROMPT, CTRL_D)  # the terminal's own end of input: asked again
        s.wait_text("此项为必填, 请输入内容")
        s.answer(SCOPE_PROMPT, "scope\rsubject\r\r\r\r")
        s.wait_text("feat(scope): subject")
        self.assertEqual(s.finished(), 0)

    def commit_to_amend(self, message):
        """Commits message with git itself, then stages a change for the amended commit."""
        s = self.s
        with open(os.path.join(s.dir, "old-message"), "w") as f:
            f.write(message)
        s.git("commit", "-q", "-F", os.path.join(s.dir, "old-message"))
        with open(os.path.join(s.repo, "file"), "a") as f:
            f.write("more\n")
        s.git("add", "file")
        return s.message()

    def keep(self, prompt, old):
        """Waits for prompt with the old answer ready to edit, the cursor at its end, and keeps
        it with Enter."""
        s = self.s
        s.wait_edit(prompt + old, width(prompt + old))
        s.type("\r")

    def test_amend_keeps_every_old_answer_with_enter(self):
        s = self.s
        old = self.commit_to_amend(
            "fix(解析器): keep quotes\n\nfirst paragraph\n\n    indented second\n\n"
            "BREAKING CHANGE: no more --raw\n\nCloses fix #12, #13")
        s.run("-amend")
        self.keep(TYPE_PROMPT, "fix")
        self.keep(SCOPE_PROMPT, "解析器")
        self.keep(SUBJECT_PROMPT, "keep quotes")
        # The paragraphs' line breaks are drawn as return arrows, in reverse video.
        self.keep(BODY_PROMPT, "first paragraph\u21b5\u21b5    indented second")
        s.wait_text(BREAKING_PROMPT)
        s.wait("the breaking change ready to edit",
               lambda: s.cursor_line().endswith("(选填): no more --raw"))
        s.type("\r")
        self.keep(CLOSES_PROMPT, "#12, #13")
        self.assertEqual(s.finished(), 0)
        self.assertEqual(s.message(), old)
        self.assertEqual(s.git("show", "-s", "--format=%s", "HEAD~0").decode(),
                         "fix(解析器): keep quotes\n")
        self.assertEqual(s.git("cat-file", "-p", "HEAD:file").decode(), "content\nmore\n")
        # One git run read the old message, before the commit; piped answers need none.
        os.remove(s.runs_file)
        s.type('clear; printf "1\\nx\\ny\\n\\n\\n\\n" | ccommit -amend -dry-run\r')
        s.wait_text("feat(x): y")
        self.assertEqual(s.wait_prompt(), 0)
        self.assertEqual([run for run in s.git_runs() if run.startswith("log")], [])

    def test_amend_changes_one_answer_and_up_still_walks_the_history(self):
        s = self.s
        self.commit_to_amend("feat(ui): dark mode\n\nSigned-off-by: A <a@example.org>\n")
        history = os.path.join(s.env["XDG_STATE_HOME"], "ccommit")
        os.makedirs(history)
        with open(os.path.join(history, "history"), "w") as f:
            f.write("2 remembered\n")
        s.run("-amend")
        self.keep(TYPE_PROMPT, "feat")
        s.wait_edit(SCOPE_PROMPT + "ui", width(SCOPE_PROMPT + "ui"))
        s.type(UP)
        s.wait_edit(SCOPE_PROMPT + "remembered", width(SCOPE_PROMPT + "remembered"))
        s.type("\x1b[B")  # Down: back to the old answer
        self.keep(SCOPE_PROMPT, "ui")
        s.wait_edit(SUBJECT_PROMPT + "dark mode", width(SUBJECT_PROMPT + "dark mode"))
        s.type("\x15light mode\r")  # Ctrl-U empties the line
        self.keep(BODY_PROMPT, "Signed-off-by: A <a@example.org>")
        s.answer(BREAKING_PROMPT, "\r")
        s.answer(CLOSES_PROMPT, "\r")
        self.assertEqual(s.finished(), 0)
        self.assertEqual(s.message(),
                         "feat(ui): light mode\n\nSigned-off-by: A <a@example.org>\n")
        self.assertEqual(len([run for run in s.git_runs() if run.startswith("log")]), 1)

    def test_amend_offers_a_type_out_of_the_list_and_a_header_of_another_shape(self):
        s = self.s
        self.commit_to_amend("build(ci): cache the toolchain\n")
        s.run("-amend", "-dry-run")
        self.keep(TYPE_PROMPT, "build")
        s.wait_text("请输入 1 到 8 之间的编号或类型名称")
        # Asked again, it starts from the old text again, to be corrected.
        s.wait_edit(TYPE_PROMPT + "build", width(TYPE_PROMPT + "build"))
        s.type("\x15chore\r")
        self.keep(SCOPE_PROMPT, "ci")
        self.keep(SUBJECT_PROMPT, "cache the toolchain")
        s.type("\r\r\r")
        s.wait_text("chore(ci): cache the toolchain")
        self.assertEqual(s.finished(), 0)

        s.git("commit", "-q", "--amend", "-m", "Update the toolchain")
        s.run("-amend", "-dry-run")
        s.answer(TYPE_PROMPT, "5\r")
        s.answer(SCOPE_PROMPT, "ci\r")  # asked from empty
        self.keep(SUBJECT_PROMPT, "Update the toolchain")
        s.type("\r\r\r")
        s.wait_text("refactor(ci): Update the toolchain")
        self.assertEqual(s.finished(), 0)

    def test_every_way_out_leaves_the_terminal_as_it_was(self):
        def terminate(s):
            os.kill(s.ccommit_pid(), signal.SIGTERM)

        def stop_and_continue(s):
            s.type(CTRL_Z)
            s.wait_prompt()
            s.type("fg\r")
            s.answer(SCOPE_PROMPT, "scope\r")
            s.answer(SUBJECT_PROMPT, "subject\r\r\r\r")

        cases = [
            ("a normal end", ["-dry-run"], lambda s: s.type("scope\rsubject\r\r\r\r"), 0),
            ("an option error", ["-no-such-option"], None, 2),
            ("input ended", ["-dry-run"], lambda s: s.type(CTRL_D), 1),
            ("Ctrl-C", ["-dry-run"], lambda s: s.type(CTRL_C), 128 + signal.SIGINT),
            ("SIGTERM", ["-dry-run"], terminate, 128 + signal.SIGTERM),
            ("Ctrl-Z, fg, then the answers", ["-dry-run"], stop_and_continue, 0),
        ]
        for name, args, at_scope, status in cases:
            with self.subTest(name):
                if at_scope is stop_and_continue:
                    skip_stops_under_wrapper(self)
                s = self.s
                s.run(*args, direct=at_scope is stop_and_continue)
                if at_scope:
                    s.answer(TYPE_PROMPT, "1\r")
                    s.answer(SCOPE_PROMPT, "")
                    at_scope(s)
                self.assertEqual(s.finished(), status, s.dump())


def main():
    if not CCOMMIT or not os.access(CCOMMIT, os.X_OK):
        print("usage: terminal_screen_test.py CCOMMIT_BINARY")
        return 2
    if os.environ.get("CCOMMIT_TEST_UNDER_QEMU") == "1":
        skip("under qemu-user: job control and terminal signals reach the emulator, and the "
             "native builds test the same code")
    for program in ("/bin/bash", shutil.which("git"), shutil.which("stty")):
        if not program or not os.access(program, os.X_OK):
            skip("bash, git and stty are needed")
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
