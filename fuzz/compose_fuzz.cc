// Writer and checker agree: whatever the answers, the questionnaire ends in a message that the
// checker passes, with git's default comment character, with every character git may pick
// for core.commentChar=auto, and as a recorded message in which no line is a comment.
//
// Input: the bytes standard input gives the six questions (read from a file).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reference.h"
#include "fuzz/stream.h"
#include "message/check.h"
#include "message/layout.h"
#include "message/questions.h"
#include "message/reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The prompts go nowhere.
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, 1);
    close(null);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  stream::Source source = stream::Source::File(payload);
  ConsoleReader reader(source.fd());
  Expected<CommitAnswers> answers = AskQuestions(reader);
  if (!answers.ok()) return 0;
  const std::string message = GenerateCommit(answers.value());
  const std::vector<std::string> modes[] = {CommentPrefixes("#"), CommentPrefixes("auto"), {}};
  for (const std::vector<std::string>& comments : modes) {
    FUZZ_CHECK(CheckMessage(message, comments).empty(), "every composed message passes");
  }
  return 0;
}
