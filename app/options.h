// The command line: the boolean switches, the usage text and the option errors.
#ifndef CCOMMIT_APP_OPTIONS_H_
#define CCOMMIT_APP_OPTIONS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

struct Options {
  bool amend = false;   // git commit --amend
  bool S = false;       // git commit -S
  bool author = false;  // print the about block instead
  bool check = false;        // check the message in a file or standard input instead
  bool check_range = false;  // check the messages of the commits git log lists instead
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
