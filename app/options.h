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

  bool operator==(const Options&) const = default;
};

// What the command line asks for.
struct CommandLine {
  bool help = false;  // -h or -help: print the usage text and stop
  Options options;
  // The arguments after the options: from the first that is not an option, or after "--".
  std::vector<std::string_view> operands;
};

// Scans the arguments after the program name. Either dash form (-amend, --amend) works;
// a value may follow '='. Scanning stops at the first argument that is not an option and
// after "--". The failure's text is the option error's message line, without a line feed.
Expected<CommandLine> ScanArguments(std::span<const std::string_view> arguments);

// "Usage of <program>:" and one entry per switch.
std::string UsageText(std::string_view program);

#endif  // CCOMMIT_APP_OPTIONS_H_
