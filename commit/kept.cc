#include "commit/kept.h"

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/fd_io.h"
#include "base/run.h"
#include "base/safe_file.h"
#include "commit/commit.h"
#include "text/white_space.h"

namespace {

constexpr std::string_view kHeadLine = "HEAD";
constexpr std::string_view kRetryCommand = "ccommit -retry";
constexpr std::string_view kKeepOutOfMemoryLine = "keep: cannot allocate memory\n";

// The kept message's path and the commit HEAD names now.
struct Place {
  std::string path;
  std::string head;  // empty on a branch without commits
};

bool IsObjectName(std::string_view text) {
  if (text.size() != 40 && text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The switch that a word of the kept file's first line names ("-amend"); null for any other
// word.
const GitSwitch* FindSwitch(std::string_view word) {
  if (!word.starts_with('-')) return nullptr;
  word.remove_prefix(1);
  for (const GitSwitch& option : kGitSwitches) {
    if (option.name == word) return &option;
  }
  return nullptr;
}

// One short git run answers both: the path of the kept message in this working tree's git
// directory, and HEAD's object name, on a line of its own after it. On a branch without
// commits, --verify -q prints nothing for HEAD and git exits with status 1. The failure is
// the first line of what git said (outside a repository: "fatal: not a git repository ...").
Expected<Place> FindPlace() {
  Expected<Finished> git = RunProgram(
      "git", {"rev-parse", "--git-path", std::string(kKeptMessageName), "--verify", "-q", "HEAD"});
  if (!git.ok()) return git.error();
  if (git.value().output.cut_short()) return Error::Failure(OutOfMemoryText("read"));
  std::string_view output = git.value().output.view();
  const int status = git.value().status;
  if ((status == 0 || status == 1) && output.ends_with('\n')) {
    output.remove_suffix(1);
    Place place;
    if (status == 0) {
      const size_t feed = output.rfind('\n');
      if (feed != std::string_view::npos) {
        place.head = output.substr(feed + 1);
        output = output.substr(0, feed);
      }
    }
    place.path = output;
    // Anything else (more lines, a message) is not an answer to this question.
    if (!place.path.empty() && place.path.find('\n') == std::string::npos &&
        (status == 1 || IsObjectName(place.head))) {
      return place;
    }
  }
  const std::string_view said = TrimWhiteSpace(git.value().output.view());
  if (said.empty()) return Error::Failure("git rev-parse: exit status " + std::to_string(status));
  return Error::Failure(std::string(said.substr(0, said.find('\n'))));
}

Error KeepAt(std::string_view message, const GitRequest& request) {
  Expected<Place> place = FindPlace();
  if (!place.ok()) return place.error();
  const std::string& path = place.value().path;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    if (Error failure = MakePrivateDirectory(path.substr(0, slash))) return failure;
  }
  return ReplaceFile(path, KeptFileText(place.value().head, request, message));
}

// Whether a refused commit's message was kept, and if not, why.
struct KeepOutcome {
  Error failure;               // the reason it was not kept
  bool out_of_memory = false;  // or memory ran out, which needs no text made to say so
  GitRequest request;          // the switches kept with it
};

// Keeps message and request for -retry. git has already ended, and its status must stand
// whatever happens here, so running out of memory is one more reason the message could not
// be kept; saying so allocates nothing.
KeepOutcome Keep(std::string_view message, const GitRequest& request) {
  KeepOutcome outcome;
  outcome.request = request;
  try {
    outcome.failure = KeepAt(message, request);
  } catch (const std::bad_alloc&) {
    outcome.out_of_memory = true;
  }
  return outcome;
}

// The line that says the message is kept and which command commits it again. Without the
// memory to join it, its pieces go out one by one.
void TellKeptHint(const GitRequest& request, const KeptTexts& texts) {
  const std::string_view note = request.edit ? "" : texts.hint_edit_note;
  try {
    WriteOut(std::string(texts.hint_start) + RetryCommand(request) + std::string(texts.hint_end) +
             std::string(note) + "\n");
  } catch (const std::bad_alloc&) {
    WriteOut(texts.hint_start);
    WriteOut(kRetryCommand);
    for (const GitSwitch& option : kGitSwitches) {
      if (!(request.*(option.flag))) continue;
      WriteOut(" -");
      WriteOut(option.name);
    }
    WriteOut(texts.hint_end);
    WriteOut(note);
    WriteOut("\n");
  }
}

// On a terminal, says whether the message of a refused commit is kept. Without the memory to
// join a line, its pieces go out one by one.
void TellKept(const KeepOutcome& outcome, const KeptTexts& texts) {
  if (!IsTerminal(0)) return;
  if (outcome.out_of_memory) {
    WriteOut(texts.not_kept_prefix);
    WriteOut(kKeepOutOfMemoryLine);
    return;
  }
  if (!outcome.failure) {
    TellKeptHint(outcome.request, texts);
    return;
  }
  const std::string& reason = outcome.failure.text();
  try {
    WriteOut(std::string(texts.not_kept_prefix) + reason + "\n");
  } catch (const std::bad_alloc&) {
    WriteOut(texts.not_kept_prefix);
    WriteOut(reason);
    WriteOut("\n");
  }
}

// After a retry that git refused again: the message stays kept, with the switches of this
// run when they differ from the kept ones, so that the hint's command repeats this run. When
// they cannot be written, even for want of memory, the kept file is as it was, and so is the
// hint.
KeepOutcome KeepAgain(const std::string& path, const KeptMessage& kept,
                      const GitRequest& request) {
  KeepOutcome outcome;
  outcome.request = kept.request;
  if (request == kept.request) return outcome;
  try {
    if (!ReplaceFile(path, KeptFileText(kept.head, request, kept.message))) {
      outcome.request = request;
    }
  } catch (const std::bad_alloc&) {
  }
  return outcome;
}

// Removes the kept message once it has been committed. Should that fail, even for want of
// memory, HEAD has moved and -retry refuses the message all the same.
void Forget(const std::string& path) {
  try {
    (void)RemoveFile(path);
  } catch (const std::bad_alloc&) {
  }
}

struct Loaded {
  std::string path;
  std::string head_now;
  KeptMessage kept;
};

Expected<Loaded> Load() {
  Expected<Place> place = FindPlace();
  if (!place.ok()) return Error::Failure("retry: " + place.error().text());
  Expected<std::optional<std::string>> text = ReadFileIfAny(place.value().path);
  if (!text.ok()) return text.error();
  if (!text.value()) return Error::Failure("retry: no kept message in " + place.value().path);
  std::optional<KeptMessage> kept = ParseKeptFile(*text.value());
  if (!kept) return Error::Failure("retry: " + place.value().path + " is not a kept message");
  return Loaded{std::move(place.value().path), std::move(place.value().head), std::move(*kept)};
}

}  // namespace

std::string SwitchNames(const GitRequest& request) {
  std::string names;
  for (const GitSwitch& option : kGitSwitches) {
    if (!(request.*(option.flag))) continue;
    if (!names.empty()) names += ' ';
    names.append("-").append(option.name);
  }
  return names;
}

std::string RetryCommand(const GitRequest& request) {
  const std::string names = SwitchNames(request);
  return names.empty() ? std::string(kRetryCommand) : std::string(kRetryCommand) + " " + names;
}

GitRequest RetryRequest(const GitRequest& kept, const GitRequest& values,
                        const GitRequest& given) {
  GitRequest request = kept;
  for (const GitSwitch& option : kGitSwitches) {
    if (given.*(option.flag)) request.*(option.flag) = values.*(option.flag);
  }
  return request;
}

std::string RetryUsesLine(const GitRequest& request, bool english) {
  const KeptTexts& texts = KeptTextsIn(english);
  const std::string names = SwitchNames(request);
  return std::string(texts.retry_uses_prefix) +
         (names.empty() ? std::string(texts.no_switches) : names) + "\n";
}

std::string KeptFileText(std::string_view head, const GitRequest& request,
                         std::string_view message) {
  std::string text(kHeadLine);
  if (!head.empty()) text.append(" ").append(head);
  const std::string names = SwitchNames(request);
  if (!names.empty()) text.append(" ").append(names);
  text.append("\n").append(message);
  return text;
}

std::optional<KeptMessage> ParseKeptFile(std::string_view text) {
  const size_t feed = text.find('\n');
  if (feed == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(0, feed);
  if (!line.starts_with(kHeadLine)) return std::nullopt;
  line.remove_prefix(kHeadLine.size());
  KeptMessage kept;
  // Words after "HEAD", each after one space: the object name first, if any, then switches.
  bool first = true;
  while (!line.empty()) {
    if (!line.starts_with(' ')) return std::nullopt;
    line.remove_prefix(1);
    const std::string_view word = line.substr(0, line.find(' '));
    line.remove_prefix(word.size());
    if (first && IsObjectName(word)) {
      kept.head = word;
    } else if (const GitSwitch* option = FindSwitch(word)) {
      kept.request.*(option->flag) = true;
    } else {
      return std::nullopt;
    }
    first = false;
  }
  kept.message = text.substr(feed + 1);
  return kept;
}

Expected<int> CommitKeepingMessage(std::string_view message, const GitRequest& request,
                                   bool english) {
  Expected<Finished> git = RunGitCommit(message, request);
  if (!git.ok()) return git.error();
  const int status = git.value().status;
  const KeepOutcome outcome = status != 0 ? Keep(message, request) : KeepOutcome();
  PrintGitOutput(git.value().output, request);
  if (status != 0) TellKept(outcome, KeptTextsIn(english));
  return status;
}

Expected<int> CommitKeptMessage(const GitRequest& values, const GitRequest& given, bool english) {
  Expected<Loaded> loaded = Load();
  if (!loaded.ok()) return loaded.error();
  const KeptMessage& kept = loaded.value().kept;
  if (kept.head != loaded.value().head_now) {
    return Error::Failure("retry: HEAD has moved since the message was kept; "
                          "ccommit -retry -dry-run shows it");
  }
  const GitRequest request = RetryRequest(kept.request, values, given);
  Expected<Finished> git = RunGitCommit(kept.message, request);
  if (!git.ok()) return git.error();
  const int status = git.value().status;
  KeepOutcome outcome;
  if (status == 0) {
    Forget(loaded.value().path);
  } else {
    outcome = KeepAgain(loaded.value().path, kept, request);
  }
  PrintGitOutput(git.value().output, request);
  if (status != 0) TellKept(outcome, KeptTextsIn(english));
  return status;
}

Expected<KeptMessage> ReadKeptMessage() {
  Expected<Loaded> loaded = Load();
  if (!loaded.ok()) return loaded.error();
  return std::move(loaded.value().kept);
}
