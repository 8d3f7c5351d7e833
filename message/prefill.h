// The answers a recorded message gives back, so that amending a commit starts from them:
// each question shows its old answer ready to edit, and Enter keeps it.
#ifndef CCOMMIT_MESSAGE_PREFILL_H_
#define CCOMMIT_MESSAGE_PREFILL_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The texts the questions start from (by index of Questions, one for each), read from a
// message with the checker's own parsing (ParseMessage, message/parse.h; comment lines and
// everything from the scissors line on are left out when comment_prefixes are given, as for
// a message that git prepared). What the layout writes comes back as it was answered, so
// that a message laid out from answers gives those answers again and keeping every one lays
// out the same message:
// - the header "type(scope)!: subject": the type as written, even one that is not in the
//   catalogue (the person can correct it), the scope and the subject. A header of another
//   shape, or whose type is not one word, is the subject as a whole, the person's own summary
//   of the change; the type and scope are then asked from empty;
// - the body, its paragraphs and indentation kept (the line editor shows a line break as a
//   mark of its own), and after it the footers that are neither of the two below (trailers
//   such as Signed-off-by or Change-Id), so that they stay in the message;
// - the text of the first "BREAKING CHANGE" (or "BREAKING-CHANGE") footer; with none, a "!"
//   in the header gives the subject as the breaking change, so that the amended commit still
//   says it breaks;
// - the closed issues after closes_prefix.
std::vector<std::string> PrefilledAnswers(std::string_view message,
                                          std::string_view closes_prefix = "Closes fix ",
                                          std::span<const std::string> comment_prefixes = {});

#endif  // CCOMMIT_MESSAGE_PREFILL_H_
