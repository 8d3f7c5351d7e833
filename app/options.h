// The command line: three boolean switches, the usage text and the option errors.
#ifndef CCOMMIT_APP_OPTIONS_H_
#define CCOMMIT_APP_OPTIONS_H_

#include <span>
#include <string>
#include <string_view>

struct Options {
  bool amend = false;   // git commit --amend
  bool S = false;       // git commit -S
  bool author = false;  // print the about block instead
};

struct ScanResult {
  enum class Kind { kRun, kHelp, kError };
  Kind kind = Kind::kRun;
  Options options;
  std::string error;  // with kError: the message line, without its line feed
};

// Scans the arguments after the program name. Either dash form (-amend, --amend) works;
// a value may follow '='. Scanning stops at the first argument that is not an option and
// after "--".
ScanResult ScanArguments(std::span<const std::string_view> arguments);

// "Usage of <program>:" and one entry per switch.
std::string UsageText(std::string_view program);

#endif  // CCOMMIT_APP_OPTIONS_H_
