// Writer and checker agree under any contract: whatever the answers, a message that the
// questions accept under a contract passes the checker under the same contract (warnings
// allowed, no error), with git's default comment character, with every character git may
// pick for core.commentChar=auto, and as a recorded message in which no line is a comment.
//
// Input: a first line that chooses the contract (an empty one is the default contract), then
// the bytes standard input gives the six questions. The contract is written as a
// .ccommit.toml and read as one, so that it is made as a team's file makes it: its types
// and scopes, drawn from small pools (wide characters and case variants among them), whether
// a scope is required and other text allowed, the two length limits, the closes prefix, the
// "!", the language, and commitlint rules of every kind at either level.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/read.h"
#include "fuzz/reference.h"
#include "fuzz/stream.h"
#include "message/check.h"
#include "message/layout.h"
#include "message/questions.h"
#include "message/reader.h"

namespace {

constexpr std::string_view kTypes[] = {"feat", "fix", "build", "ci", "Feat", "wip-2", "类型", "a"};
constexpr std::string_view kScopes[] = {"api", "UI", "core-db", "数据库", "1", "x_y"};
constexpr std::string_view kCases[] = {"lower-case",  "upper-case",    "camel-case",
                                        "kebab-case",  "pascal-case",   "sentence-case",
                                        "snake-case",  "start-case"};
constexpr std::string_view kStops[] = {".", "!", "。"};

// The rules [rules] may set (the others follow from the tables), with their value's kind.
struct RuleChoice {
  std::string_view name;
  char value;  // 'c' cases, 'n' a length, 't' a text, '-' none
};
constexpr RuleChoice kRules[] = {
    {"type-case", 'c'},         {"type-empty", '-'},         {"type-max-length", 'n'},
    {"type-min-length", 'n'},   {"scope-case", 'c'},         {"scope-max-length", 'n'},
    {"scope-min-length", 'n'},  {"subject-case", 'c'},       {"subject-empty", '-'},
    {"subject-full-stop", 't'}, {"subject-max-length", 'n'}, {"subject-min-length", 'n'},
    {"header-min-length", 'n'}, {"header-trim", '-'},        {"body-leading-blank", '-'},
    {"footer-leading-blank", '-'}, {"footer-max-line-length", 'n'},
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The .ccommit.toml that the bytes of choice describe; the contract is chosen byte by byte,
// a missing byte counting as 0.
std::string ContractFile(std::string_view choice) {
  const auto byte = [&](size_t i) -> uint8_t {
    return i < choice.size() ? static_cast<uint8_t>(choice[i]) : 0;
  };
  const uint8_t flags = byte(0);
  std::string toml;
  if (flags & 0x08) toml += "language = \"en\"\n";
  if (flags & 0x80) toml += "default_exemptions = false\n";
  size_t widest = 8;  // "refactor", of the default types
  if (byte(1) != 0) {
    widest = 0;
    for (size_t i = 0; i < std::size(kTypes); ++i) {
      if ((byte(1) >> i & 1) == 0) continue;
      toml += "[[types]]\nkeyword = " + Quoted(kTypes[i]) + "\n";
      if (i % 2 == 0) toml += "description = \"d\"\n";
      widest = std::max(widest, kTypes[i] == "类型" ? size_t{4} : kTypes[i].size());
    }
  }
  std::string list;
  for (size_t i = 0; i < std::size(kScopes); ++i) {
    if ((byte(2) >> i & 1) == 0) continue;
    list += (list.empty() ? "" : ", ") + Quoted(kScopes[i]);
  }
  const bool other = (flags & 0x02) == 0 || list.empty();
  toml += "[scopes]\nlist = [" + list + "]\nother = " + (other ? "true" : "false") +
          "\nrequired = " + ((flags & 0x04) ? "false" : "true") + "\n";
  if (flags & 0x30) {
    toml += "[limits]\n";
    // Room for the widest type, "!" when a breaking change writes one, ": " and a subject.
    const size_t least = widest + ((flags & 0x01) ? 4 : 3);
    if (flags & 0x10) toml += "header = " + std::to_string(least + byte(3) % 60) + "\n";
    if (flags & 0x20) toml += "body_line = " + std::to_string(1 + byte(4) % 60) + "\n";
  }
  if (flags & 0x40) toml += "[footer]\ncloses_prefix = \"Closes \"\n";
  if (flags & 0x01) toml += "[breaking]\nbang = true\n";
  toml += "[rules]\n";
  for (size_t i = 0; i < std::size(kRules); ++i) {
    const uint8_t b = byte(5 + i);
    if ((b & 1) == 0) continue;
    toml += std::string(kRules[i].name) + " = [" + ((b & 4) ? "1" : "2") + ", " +
            ((b & 2) ? "\"never\"" : "\"always\"");
    const size_t pick = b >> 3;
    switch (kRules[i].value) {
      case 'c': toml += ", [" + Quoted(kCases[pick % 8]) + (pick >= 16 ? ", \"lower-case\"" : "") + "]"; break;
      case 'n': toml += ", " + std::to_string(pick); break;
      case 't': toml += ", " + Quoted(kStops[pick % 3]); break;
      default: break;
    }
    toml += "]\n";
  }
  return toml;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The prompts go nowhere.
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, 1);
    close(null);
  }
  return 0;
}

namespace {

// Whether a line of message begins with one of prefixes.
bool BeginsALine(std::string_view message, const std::vector<std::string>& prefixes) {
  for (size_t start = 0; start < message.size();) {
    const size_t end = std::min(message.find('\n', start), message.size());
    const std::string_view line = message.substr(start, end - start);
    for (const std::string& prefix : prefixes) {
      if (line.starts_with(prefix)) return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::string_view choice = input.substr(0, line_end);
  Contract contract = DefaultContract();
  if (!choice.empty()) {
    const std::string file = ContractFile(choice);
    Expected<Contract> read = ReadCcommitToml(".ccommit.toml", file);
    FUZZ_CHECK(read.ok(), "every contract the input describes can be read");
    contract = std::move(read.value());
  }
  // In git's editor slot the questions refuse the lines git would strip as comments: what they
  // accept there keeps every line through git's clean-up, and passes the checker that reads it
  // as git leaves it.
  {
    stream::Source source = stream::Source::File(input.substr(line_end + 1));
    ConsoleReader reader(source.fd());
    Questionnaire slot(contract);
    const std::vector<std::string> stripped = CommentPrefixes("#");
    slot.RefuseLinesBeginning(stripped);
    Expected<CommitAnswers> answers = slot.AskAll(reader);
    if (answers.ok()) {
      const std::string message = slot.Compose(answers.value());
      FUZZ_CHECK(!BeginsALine(message, stripped), "no composed line is one git would strip");
      for (const Violation& violation : CheckMessage(message, contract, stripped)) {
        FUZZ_CHECK(violation.level != Level::kError, "every message composed for git's editor passes");
      }
    }
  }
  stream::Source source = stream::Source::File(input.substr(line_end + 1));
  ConsoleReader reader(source.fd());
  const Questionnaire questionnaire(contract);
  Expected<CommitAnswers> answers = questionnaire.AskAll(reader);
  if (!answers.ok()) return 0;
  const std::string message = questionnaire.Compose(answers.value());
  const std::vector<std::string> modes[] = {CommentPrefixes("#"), CommentPrefixes("auto"), {}};
  for (const std::vector<std::string>& comments : modes) {
    // A line that begins with a comment prefix is kept by git commit -F, which records the
    // message; only a reader that strips comments (a commit-msg hook) would drop it, and then
    // the message it checks is not the one composed.
    if (BeginsALine(message, comments)) continue;
    for (const Violation& violation : CheckMessage(message, contract, comments)) {
      FUZZ_CHECK(violation.level != Level::kError, "every composed message passes");
    }
  }
  return 0;
}
