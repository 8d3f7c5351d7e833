// What a commit asks of git besides the message: one flag per switch of git commit that
// ccommit passes on, and the table that names each flag's switch for git and for the user.
#ifndef CCOMMIT_COMMIT_GIT_REQUEST_H_
#define CCOMMIT_COMMIT_GIT_REQUEST_H_

#include <string_view>

struct GitRequest {
  bool amend = false;      // --amend: rewrite the last commit
  bool sign = false;       // -S: sign the commit
  bool signoff = false;    // --signoff: add a Signed-off-by trailer
  bool no_verify = false;  // --no-verify: skip the pre-commit and commit-msg hooks
  bool all = false;        // --all: stage the changes of every tracked file first
  bool edit = false;       // -e: open the message in git's editor; git gets the terminal

  bool operator==(const GitRequest&) const = default;
};

// One switch of a GitRequest.
struct GitSwitch {
  bool GitRequest::*flag;
  std::string_view argument;  // what git gets
  std::string_view name;      // ccommit's option, without its dash, as the user types it
};

// In the order git gets them (GitArguments, commit.h), which is also the order in which the
// kept file and the retry hint name them.
inline constexpr GitSwitch kGitSwitches[] = {
    {&GitRequest::amend, "--amend", "amend"},
    {&GitRequest::sign, "-S", "S"},
    {&GitRequest::signoff, "--signoff", "signoff"},
    {&GitRequest::no_verify, "--no-verify", "no-verify"},
    {&GitRequest::all, "--all", "all"},
    {&GitRequest::edit, "-e", "edit"},
};

#endif  // CCOMMIT_COMMIT_GIT_REQUEST_H_
