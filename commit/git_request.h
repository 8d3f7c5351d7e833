// What a commit asks of git besides the message: one flag per switch of git commit that
// ccommit passes on. GitArguments (commit.h) turns each flag into its switch.
#ifndef CCOMMIT_COMMIT_GIT_REQUEST_H_
#define CCOMMIT_COMMIT_GIT_REQUEST_H_

struct GitRequest {
  bool amend = false;  // --amend: rewrite the last commit
  bool sign = false;   // -S: sign the commit

  bool operator==(const GitRequest&) const = default;
};

#endif  // CCOMMIT_COMMIT_GIT_REQUEST_H_
