// The reader of the answers for a run: the line editor (editor/) on the terminal (base/) when
// standard input and output are a terminal that can take raw mode, with the earlier answers
// to each question for Up and Down; otherwise the line reading of a pipe (ConsoleReader).
#ifndef CCOMMIT_APP_TERMINAL_READER_H_
#define CCOMMIT_APP_TERMINAL_READER_H_

#include <memory>

#include "message/reader.h"

// Chooses the reader from standard input and output and the environment (TERM, and
// XDG_STATE_HOME or HOME for the history). Raw mode is on from here until the answers are
// complete or the reader is destroyed, whichever comes first.
std::unique_ptr<AnswerReader> OpenAnswerReader();

// The line editor's reader when OpenAnswerReader would give it, otherwise nothing.
std::unique_ptr<AnswerReader> OpenLineEditorReader();

#endif  // CCOMMIT_APP_TERMINAL_READER_H_
