// The message of the commit that -amend replaces, so that the questions can start from its
// answers: one short git run, HEAD's message as git recorded it.
#ifndef CCOMMIT_COMMIT_AMENDED_H_
#define CCOMMIT_COMMIT_AMENDED_H_

#include <optional>
#include <string>
#include <vector>

// git log's arguments for HEAD's message alone: its raw subject and body (%B), in UTF-8
// whatever the commit's encoding or i18n.logOutputEncoding, with no signature check that
// log.showSignature would add to the output. "--" keeps a file named HEAD from being read
// as a path.
std::vector<std::string> HeadMessageArguments();

// HEAD's message, or nothing when it cannot be told (no commit on the branch, no git, a git
// that fails or whose output did not fit in memory): the questions then start from empty, and
// git says what is wrong after them.
std::optional<std::string> ReadHeadMessage();

#endif  // CCOMMIT_COMMIT_AMENDED_H_
