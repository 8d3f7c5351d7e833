#!/usr/bin/env bash
# Makes docs/session.png, the picture of a ccommit session shown in the READMEs: builds and
# installs ccommit into a temporary prefix, runs "git ccommit" in a throw-away repository inside
# tmux, types the answers as a user would, captures the terminal with its colours and draws it
# with ImageMagick (DejaVu Sans Mono for Latin text, WenQuanYi Micro Hei for Chinese). The
# picture shows what the terminal shows: the only colour is the shell's green prompt, since
# ccommit prints none.
# Usage: tools/screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
output=${1:-$source_dir/docs/session.png}
build=$source_dir/build-dist

tools/ensure-packages.sh --build tmux imagemagick python3 fonts-dejavu-core \
  fonts-wqy-microhei
export LANG=C.UTF-8 LC_ALL=C.UTF-8
latin_font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
work=$(mktemp -d)
socket=$work/tmux.socket  # removed with $work
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cmake --install "$build" --prefix "$work/usr" >/dev/null

# A repository with one earlier commit and a staged change. Fixed names and dates make the
# commit ids, and so the picture, the same on every run.
export GIT_AUTHOR_NAME="Li Hua" GIT_AUTHOR_EMAIL="lihua@example.org"
export GIT_COMMITTER_NAME="Li Hua" GIT_COMMITTER_EMAIL="lihua@example.org"
export GIT_AUTHOR_DATE="2026-03-01T10:00:00+0800" GIT_COMMITTER_DATE="2026-03-01T10:00:00+0800"
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
repo=$work/parser
git init -q -b main "$repo"
mkdir "$repo/src"
printf 'int parse(const char *text);\n' >"$repo/src/parser.h"
git -C "$repo" add src/parser.h
git -C "$repo" commit -q -m "feat(parser): first parser"
printf 'int parse(const char *text);\nint parse_strict(const char *text);\n' >"$repo/src/parser.h"

columns=100
tmux_() { tmux -u -S "$socket" -f /dev/null "$@"; }
tmux_ new-session -d -s shot -x "$columns" -y 40 -c "$repo" \
  env HOME="$work" PATH="$work/usr/bin:/usr/bin:/bin" TERM=tmux-256color \
  PS1='\[\e[32m\]$\[\e[0m\] ' bash --norc --noprofile

# wait_for TEXT: waits until the last non-empty line of the screen ends with TEXT.
wait_for() {
  local i last
  for ((i = 0; i < 200; i++)); do
    last=$(tmux_ capture-pane -p -t shot | sed '/^$/d' | tail -n 1)
    [[ $last == *"$1" ]] && return 0
    sleep 0.1
  done
  echo "screenshot: the screen never showed \"$1\"" >&2
  tmux_ capture-pane -p -t shot >&2
  return 1
}
# type_line TEXT: types TEXT and Enter.
type_line() {
  tmux_ send-keys -t shot -l "$1"
  tmux_ send-keys -t shot Enter
}

wait_for '$'
type_line 'git add src/parser.h'
wait_for '$'
type_line 'git ccommit'
wait_for '(必填):'
type_line '1'
wait_for '(必填):'
type_line 'parser'
wait_for '(必填):'
type_line '新增严格模式 parse_strict'
wait_for '(选填):'
type_line '遇到未知字段时报错，而不是跳过。'
wait_for '(选填):'
type_line ''
wait_for '(选填):'
type_line '#12'
wait_for '$'
type_line 'git log -1 --format=%B'
wait_for '$'
screen=$work/screen.txt
tmux_ capture-pane -p -e -t shot >"$screen"
tmux_ kill-server

# Draw the screen: one text cell per column, Chinese characters two cells wide as in the
# terminal, each in the colour that the terminal gave it (capture-pane -e keeps the colour
# escapes).
mapfile -d '' draw < <(python3 - "$screen" "$latin_font" "$cjk_font" <<'EOF'
import re
import sys
import unicodedata

screen, latin_font, cjk_font = sys.argv[1:4]
lines = open(screen, encoding="utf-8").read().split("\n")
sgr = re.compile(r"\x1b\[([0-9;]*)m")
while lines and not sgr.sub("", lines[-1]).strip():
    lines.pop()

point, cell, line_height = 17, 10.24, 25  # DejaVu Sans Mono advances 0.602 em
cjk_point = 19.5
margin, bar = 22, 34


def width_of(c):
    return 2 if unicodedata.east_asian_width(c) in "WF" else 1


columns = max(sum(width_of(c) for c in sgr.sub("", l)) for l in lines)
width = int(margin * 2 + max(columns, 80) * cell)
height = int(bar + margin * 2 + len(lines) * line_height)
default = "#d8dee9"
# The terminal's eight colours (30-37), also for their bright forms (90-97).
palette = ["#3b4252", "#bf616a", "#a3be8c", "#ebcb8b", "#81a1c1", "#b48ead", "#88c0d0", "#e5e9f0"]
args = ["-size", f"{width}x{height}", "xc:#2e3440",
        "-fill", "#3b4252", "-draw", f"rectangle 0,0 {width},{bar}"]
for i, color in enumerate(["#bf616a", "#ebcb8b", "#a3be8c"]):
    x = 20 + i * 20
    args += ["-fill", color, "-draw", f"circle {x},{bar // 2} {x + 6},{bar // 2}"]
args += ["-font", latin_font, "-pointsize", "14", "-fill", "#9aa3b5",
         "-gravity", "North", "-annotate", "+0+9", "git ccommit", "-gravity", "NorthWest",
         "-pointsize", str(point)]


def segments(line, color):
    """Splits a captured line into (text, colour) parts at its colour escapes."""
    parts, position = [], 0
    for m in sgr.finditer(line):
        parts.append((line[position:m.start()], color))
        position = m.end()
        for code in [int(c) for c in m.group(1).split(";") if c] or [0]:
            if code in (0, 39):
                color = default
            elif 30 <= code <= 37:
                color = palette[code - 30]
            elif 90 <= code <= 97:
                color = palette[code - 90]
    parts.append((line[position:], color))
    return parts, color


def escape(text):
    return text.replace("\\", "\\\\").replace("%", "%%")


def draw_latin(text, column, top):
    # ImageMagick drops leading spaces, so the text starts at its first visible character.
    stripped = text.lstrip(" ")
    if stripped.strip():
        column += len(text) - len(stripped)
        args.extend(["-font", latin_font, "-pointsize", str(point),
                     "-annotate", f"+{margin + column * cell:.2f}+{top:.2f}", escape(stripped)])


def draw_wide(char, column, top):
    # Centred in its two cells, and as large as they allow, as a terminal draws it.
    x = margin + column * cell + (2 * cell - cjk_point) / 2
    args.extend(["-font", cjk_font, "-pointsize", str(cjk_point),
                 "-annotate", f"+{x:.2f}+{top - 2:.2f}", escape(char)])


color = default
for row, line in enumerate(lines):
    top = bar + margin + row * line_height
    column = 0
    parts, color = segments(line, color)
    for text, part_color in parts:
        args += ["-fill", part_color]
        run, run_column = "", column
        for c in text:
            if width_of(c) == 2:
                draw_latin(run, run_column, top)
                draw_wide(c, column, top)
                column += 2
                run, run_column = "", column
            else:
                run += c
                column += 1
        draw_latin(run, run_column, top)
sys.stdout.write("".join(a + "\0" for a in args))
EOF
)
mkdir -p "$(dirname "$output")"
convert "${draw[@]}" -strip -define png:exclude-chunks=date,time "$output"
echo "wrote $output"
