// What the checker asks git: the comment character of commit messages, and the messages of
// the commits that git log lists.
#ifndef CCOMMIT_COMMIT_LOG_H_
#define CCOMMIT_COMMIT_LOG_H_

#include <string>

// git's core.commentChar as git config gives it, or "#" when it is unset or git cannot be
// asked (no git, no repository, a git that fails).
std::string GitCommentChar();

#endif  // CCOMMIT_COMMIT_LOG_H_
