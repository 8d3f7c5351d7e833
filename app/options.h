// The command line: boolean switches, the usage text and the option errors. Every switch is
// one row of the table in options.cc, which drives both the scan and the usage text.
#ifndef CCOMMIT_APP_OPTIONS_H_
#define CCOMMIT_APP_OPTIONS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "commit/git_request.h"

// The switches passed on to git (the GitRequest part: -amend, -S, ...) and the program's own.
// Deriving from GitRequest lets a row of the option table name a git switch's flag directly.
struct Options : GitRequest {
  bool author = false;   // print the about block instead
  bool version = false;  // print "ccommit <version>" instead
  bool retry = false;    // commit the message kept after a refused commit, asking nothing
  bool dry_run = false;  // print the message instead of committing it
  bool check = false;        // check the message in a file or standard input instead
  bool check_range = false;  // check the messages of the commits git log lists instead
  bool install_hooks = false;    // put the hooks and the editor slot into the repository's git
  bool uninstall_hooks = false;  // take them out again
  bool git_editor = false;       // edit the file git hands over, in git's editor slot
  bool verbose = false;      // with -check-range, the full report of every failing commit

  bool operator==(const Options&) const = default;
};

// What the command line asks for.
struct CommandLine {
  bool help = false;  // -h or -help: print the usage text and stop
  Options options;
  // The switches named on the command line, whatever their value: a switch given with -retry
  // replaces the kept one, and only such a switch.
  Options given;
  // The arguments that are not options, for -check and -git-editor (the file) and
  // -check-range (git log's).
  std::vector<std::string_view> operands;
};

// Scans the arguments after the program name. Either dash form (-amend, --amend) works;
// a value may follow '='. Options are recognised anywhere up to "--", except that once
// -check, -check-range or -git-editor is on, the first argument that is not an option ends
// them (the rest are the file or git log's arguments, whatever they look like). Only those
// take operands: any other run with one is an option error, so that a stray word can never
// hide the options after it. The failure's text is the option error's message line, without
// a line feed.
Expected<CommandLine> ScanArguments(std::span<const std::string_view> arguments);

// "Usage of <program>:" and one entry per switch.
std::string UsageText(std::string_view program);

#endif  // CCOMMIT_APP_OPTIONS_H_
