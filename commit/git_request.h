// What a commit asks of git besides the message: one flag per switch of git commit that
// ccommit passes on. GitArguments (commit.h) turns each flag into its switch.
#ifndef CCOMMIT_COMMIT_GIT_REQUEST_H_
#define CCOMMIT_COMMIT_GIT_REQUEST_H_

struct GitRequest {
  bool amend = false;      // --amend: rewrite the last commit
  bool sign = false;       // -S: sign the commit
  bool signoff = false;    // --signoff: add a Signed-off-by trailer
  bool no_verify = false;  // --no-verify: skip the pre-commit and commit-msg hooks
  bool all = false;        // --all: stage the changes of every tracked file first
  bool edit = false;       // -e: open the message in git's editor; git gets the terminal

  bool operator==(const GitRequest&) const = default;
};

#endif  // CCOMMIT_COMMIT_GIT_REQUEST_H_
