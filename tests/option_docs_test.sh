#!/usr/bin/env bash
# Checks that the documentation names exactly the options that ccommit has: the manual pages
# (synopsis and OPTIONS section), the options tables of the READMEs and the three shell
# completions. The options are those that the program's usage text lists, which is written
# from its option table; -h and -help, which the parser answers itself, are expected besides.
# Usage: option_docs_test.sh CCOMMIT_BINARY SOURCE_DIR
set -uo pipefail
binary=$1
source_dir=$2
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/checks.sh"

# sorted_words: the words of standard input (one per line or separated by spaces), sorted
# and without repeats.
sorted_words() { tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u; }

table=$("$binary" -h 2>&1 | sed -n 's/^  -\([^\t ]*\).*/\1/p' | sorted_words)
if [ -z "$table" ]; then
  fail "no option found in the usage text of $binary"
  checks_summary option_docs
  exit
fi
with_help=$(printf '%s\nh\nhelp\n' "$table" | sorted_words)
with_h=$(printf '%s\nh\n' "$table" | sorted_words)

# man_section FILE HEADING_REGEX: the lines of a manual page's section.
man_section() { awk -v want="$2" '/^\.SH/ { on = ($0 ~ want) ; next } on' "$1"; }
# man_option_words: the option names on standard input, written \-name in a manual page (with
# \- for every hyphen inside the name too).
man_option_words() { grep -o '\\-\([A-Za-z]\|\\-\)*' | sed 's/^\\-//; s/\\-/-/g'; }

for page in dist/man/ccommit.1 dist/man/zh_CN/ccommit.1; do
  file=$source_dir/$page
  synopsis=$(man_section "$file" '^\.SH (SYNOPSIS|概要)$' | man_option_words | sorted_words)
  expect_equal "$page: options in the synopsis" "$with_h" "$synopsis"
  options=$(man_section "$file" '^\.SH (OPTIONS|选项)$' | awk 'after_tp { print; after_tp = 0 }
      /^\.TP/ { after_tp = 1 }' | man_option_words | sorted_words)
  expect_equal "$page: options described in the OPTIONS section" "$with_help" "$options"
done

# The first column of the options table in the README section with the given heading.
for readme in "README.md:## Options" "README.zh-CN.md:## 选项"; do
  name=${readme%%:*}
  heading=${readme#*:}
  listed=$(awk -v heading="$heading" '$0 == heading { on = 1; next } /^## / { on = 0 }
      on && /^\| `/ { split($0, cells, "|"); print cells[2] }' "$source_dir/$name" |
    grep -o '`-[A-Za-z-]*`' | tr -d '`' | sed 's/^-//' | sorted_words)
  expect_equal "$name: options in the options table" "$with_help" "$listed"
done

completions=$source_dir/dist/completions
bash_names=$(sed -n 's/^ *local -a names=(\(.*\))$/\1/p' "$completions/ccommit.bash" | sorted_words)
expect_equal "bash completion: names" "$with_h" "$bash_names"
zsh_names=$(grep -o "^ *'([^)]*)-[A-Za-z-]*\[" "$completions/_ccommit" |
  sed 's/.*)-//; s/\[$//' | sorted_words)
expect_equal "zsh completion: names" "$with_h" "$zsh_names"
fish_names=$(sed -n 's/.*complete -c \$cmd -o \([A-Za-z-]*\) .*/\1/p' "$completions/ccommit.fish" |
  sorted_words)
expect_equal "fish completion: names" "$with_h" "$fish_names"

checks_summary option_docs
