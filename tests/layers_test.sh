#!/usr/bin/env bash
# Checks the include lines that keep the layers apart (docs/design.md): outside base/, the
# program's sources include no system header, only the C++ standard library's (which have no
# ".h") and the project's own; text/ includes nothing of the project but text/; message/ and
# commit/ are siblings and include nothing of each other, nor of app/, nor the line editor or
# the terminal, which app/ joins; editor/ includes only text/ and itself; contract/ includes
# base/, text/ and itself, and is the only code that includes the parser libraries' headers
# (toml++, nlohmann-json, libyaml). Unit tests may include what they need.
# Usage: layers_test.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
failed=0
# complain FILE LINE REASON
complain() {
  echo "$1: $2: $3"
  failed=1
}
for dir in app message commit editor text contract base; do
  for file in "$dir"/*.cc "$dir"/*.h; do
    [ -e "$file" ] || continue
    case "$file" in *_test.cc) continue ;; esac
    while IFS= read -r line; do
      case "$dir:$line" in
        contract:'#include <yaml.h>'* | contract:'#include <toml++/'* | contract:'#include <nlohmann/'*) ;;
        *:'#include <yaml.h>'* | *:'#include <toml++/'* | *:'#include <nlohmann/'*)
          complain "$file" "$line" "only contract/ sees the parser libraries" ;;
        base:*) ;;
        *:'#include <'*'.h>'* | *:'#include <sys/'*) complain "$file" "$line" "a system header" ;;
      esac
      case "$dir:$line" in
        text:'#include "text/'*) ;;
        text:'#include "'*) complain "$file" "$line" "text/ uses only the standard library" ;;
        editor:'#include "text/'* | editor:'#include "editor/'*) ;;
        editor:'#include "'*) complain "$file" "$line" "editor/ uses only text/ and itself" ;;
        contract:'#include "base/'* | contract:'#include "text/'* | contract:'#include "contract/'*) ;;
        contract:'#include "'*) complain "$file" "$line" "contract/ uses only base/, text/ and itself" ;;
        message:'#include "commit/'* | commit:'#include "message/'*)
          complain "$file" "$line" "message/ and commit/ do not use each other" ;;
        message:'#include "app/'* | commit:'#include "app/'*)
          complain "$file" "$line" "app/ is above message/ and commit/" ;;
        message:'#include "editor/'* | message:'#include "base/terminal.h"'* | \
          commit:'#include "editor/'* | commit:'#include "base/terminal.h"'*)
          complain "$file" "$line" "only app/ joins the line editor and the terminal" ;;
      esac
    done < <(grep '^#include' "$file")
  done
done
[ "$failed" -eq 0 ] && echo "the layers include only what they may"
exit "$failed"
