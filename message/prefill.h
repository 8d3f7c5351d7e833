// The answers a recorded message gives back, so that amending a commit starts from them:
// each question shows its old answer ready to edit, and Enter keeps it.
#ifndef CCOMMIT_MESSAGE_PREFILL_H_
#define CCOMMIT_MESSAGE_PREFILL_H_

#include <string>
#include <string_view>
#include <vector>

// The texts the questions start from (by index of Questions, one for each) for a message as
// git recorded it (no comment lines), with line ends LF or CR LF. What the layout writes comes
// back as it was answered, so that a message laid out from answers gives those answers again
// and keeping every one lays out the same message:
// - the header "type(scope)!: subject": the type's keyword as written, even one that is not in
//   the catalogue (the person can correct it), the scope and the subject. A header that does
//   not have that shape is the subject as a whole, the person's own summary of the change;
//   the type and scope are then asked from empty;
// - the body: every line that is not part of the two footers below, its paragraphs and
//   indentation kept (the line editor shows a line break as a mark of its own), so that
//   other trailers such as Signed-off-by stay in the message;
// - "BREAKING CHANGE: " (or "BREAKING-CHANGE: ") and its text, which may go on over the
//   following lines up to an empty line; with none, a "!" in the header gives the subject as
//   the breaking change, so that the amended commit still says it breaks;
// - closes_prefix and the closed issues.
// A footer given twice: the first one fills the question, the others stay in the body.
std::vector<std::string> PrefilledAnswers(std::string_view message,
                                          std::string_view closes_prefix = "Closes fix ");

#endif  // CCOMMIT_MESSAGE_PREFILL_H_
