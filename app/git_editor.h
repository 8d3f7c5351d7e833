// ccommit -git-editor FILE: what git runs in its editor slot once -install-hooks has put
// ccommit there. A plain commit's message on a terminal is asked for with the questions and
// the line editor; every other file, and every session without the line editor, goes to the
// user's real editor, as git would have run it.
#ifndef CCOMMIT_APP_GIT_EDITOR_H_
#define CCOMMIT_APP_GIT_EDITOR_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "message/reader.h"

// Edits the file at path for git and gives the exit status git gets: 0 once the file holds the
// message; the real editor's own status after a hand-over; 1 after a failure line. Ctrl-C at
// a question, and the end of input before the required answers (after its line), end the
// program by SIGINT, on which git ends too, leaving the file as git wrote it: no commit.
// ask_and_compose asks the questions with the reader it is given and composes the message, as
// ccommit's own session does; for git commit --amend it is given the message amended, HEAD's.
// It is given the prefixes of the lines git will remove from the message as comments (none
// when git's commit.cleanup keeps them): answers that lay out such lines must be refused.
using AskAndComposeFunction = std::function<Expected<std::string>(
    AnswerReader& reader, const std::optional<std::string>& amended,
    const std::vector<std::string>& stripped)>;
int RunGitEditor(const std::string& path, const AskAndComposeFunction& ask_and_compose);

#endif  // CCOMMIT_APP_GIT_EDITOR_H_
