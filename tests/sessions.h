// Sessions of ccommit for the sweeps that rerun one session many times with one fault each:
// how to start it, and how to see (and undo) the commit it made. With the fake git, the commit
// is what the fake recorded; with the real git, the branch's new commit, which is then undone
// so that every run starts from the same repository.
#ifndef CCOMMIT_TESTS_SESSIONS_H_
#define CCOMMIT_TESTS_SESSIONS_H_

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {

// The absolute path of name on this process's PATH, or an empty text.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view entries = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const size_t colon = entries.find(':');
    const std::string dir(entries.substr(0, colon));
    if (!dir.empty() && dir.front() == '/' && access((dir + "/" + name).c_str(), X_OK) == 0) {
      return dir + "/" + name;
    }
    if (colon == std::string_view::npos) return "";
    entries.remove_prefix(colon + 1);
  }
}

inline std::string ReadWhole(const std::string& path) {
  std::string content;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return content;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<size_t>(n));
  close(fd);
  return content;
}

inline double Seconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// At most limit bytes of text, for messages.
inline std::string Shorten(std::string_view text, size_t limit = 300) {
  if (text.size() <= limit) return std::string(text);
  return std::string(text.substr(0, limit / 2)) + "[... " +
         std::to_string(text.size() - limit) + " bytes ...]" +
         std::string(text.substr(text.size() - limit / 2));
}

// What a run of a session left: what ccommit showed, the commit it made, its leftovers.
struct Outcome {
  Result result;
  std::optional<std::string> commit;  // the message (and arguments) git got, if it committed
  std::vector<std::string> leftovers;
};

// A session to sweep: how to start ccommit, and how to see (and undo) the commit it made.
class Session {
 public:
  virtual ~Session() = default;
  virtual std::string name() const = 0;
  virtual Command Ccommit() const = 0;
  virtual std::string TemporaryDirectory() const = 0;
  // The commit of the last run, if one was made; then forgets it for the next run.
  virtual std::optional<std::string> TakeCommit() = 0;

  Outcome Run(const Command& command) {
    Outcome outcome;
    outcome.result = RunCommand(command);
    outcome.commit = TakeCommit();
    for (const std::string& name : sandbox_->MessageFiles(TemporaryDirectory())) {
      outcome.leftovers.push_back(name);
      unlink((TemporaryDirectory() + "/" + name).c_str());
    }
    return outcome;
  }

 protected:
  explicit Session(const Sandbox& sandbox) : sandbox_(&sandbox) {}
  const Sandbox* sandbox_;
};

class FakeGitSession : public Session {
 public:
  // env: entries added to the sandbox's environment.
  FakeGitSession(const Sandbox& sandbox, std::string name, std::string input, std::string actions,
                 std::vector<std::string> env = {})
      : Session(sandbox), name_(std::move(name)), input_(std::move(input)),
        actions_(std::move(actions)), env_(std::move(env)) {}

  std::string name() const override { return name_; }
  Command Ccommit() const override {
    Command command = sandbox_->Ccommit({}, input_, actions_);
    command.env.insert(command.env.end(), env_.begin(), env_.end());
    command.stdin_kind = Input::kFile;
    return command;
  }
  std::string TemporaryDirectory() const override { return sandbox_->root(); }
  std::optional<std::string> TakeCommit() override {
    const fake_git::Record record = sandbox_->Record();
    sandbox_->ClearRecord();
    if (!record.ran) return std::nullopt;
    // The message and the arguments, with the file's random name left out.
    std::string commit = record.message.value_or("<no message: " + record.message_error + ">");
    for (size_t i = 0; i < record.argv.size(); ++i) {
      const bool file = i > 0 && record.argv[i - 1] == "-F";
      commit += "\n[argument] " + (file ? std::string("<message file>") : record.argv[i]);
    }
    return commit;
  }

 private:
  std::string name_;
  std::string input_;
  std::string actions_;
  std::vector<std::string> env_;
};

class RealGitSession : public Session {
 public:
  RealGitSession(const Sandbox& sandbox, std::string git, std::string input)
      : Session(sandbox), git_(std::move(git)), input_(std::move(input)) {
    repo_ = sandbox_->Path("repo");
    sandbox_->MakeDir("tmp");
    Git({"init", "-q", "-b", "main", repo_});
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"user.name", "Test User"}, {"user.email", "test.user@example.org"},
             {"commit.gpgsign", "false"}, {"maintenance.auto", "false"}, {"gc.auto", "0"}}) {
      Git({"config", key, value});
    }
    sandbox_->WriteFile("repo/notes.txt", "first\n");
    Git({"add", "notes.txt"});
    Git({"commit", "-q", "-m", "first"});
    sandbox_->WriteFile("repo/notes.txt", "second\n");
    Git({"add", "notes.txt"});
    base_ = Head();
  }

  std::string name() const override { return "real git"; }
  Command Ccommit() const override {
    Command command = sandbox_->Ccommit({}, input_);
    command.stdin_kind = Input::kFile;
    command.env = Env();
    command.cwd = repo_;
    return command;
  }
  std::string TemporaryDirectory() const override { return sandbox_->Path("tmp"); }
  std::optional<std::string> TakeCommit() override {
    if (Head() == base_) return std::nullopt;
    std::string message = Git({"log", "-1", "--format=%B"});
    // What git reset --soft does, without starting git once more.
    sandbox_->WriteFile("repo/.git/refs/heads/main", base_ + "\n");
    return message;
  }

 private:
  // Fixed names and dates, so that every commit of the session has the same hash.
  std::vector<std::string> Env() const {
    return {"HOME=" + sandbox_->root(),
            "GIT_CONFIG_NOSYSTEM=1",
            "GIT_CEILING_DIRECTORIES=" + sandbox_->root().substr(0, sandbox_->root().rfind('/')),
            "GIT_AUTHOR_DATE=@1700000000 +0000",
            "GIT_COMMITTER_DATE=@1700000000 +0000",
            "PATH=" + git_.substr(0, git_.rfind('/')),
            "TMPDIR=" + TemporaryDirectory()};
  }

  std::string Git(const std::vector<std::string>& args) const {
    Command command;
    command.program = git_;
    command.args = args;
    command.env = Env();
    command.cwd = args.front() == "init" ? sandbox_->root() : repo_;
    command.stdin_kind = Input::kNull;
    command.wrapped = false;
    const Result result = RunCommand(command);
    EXPECT_EQ(result.Describe(), "exit 0") << "git " << testing::PrintToString(args) << ": "
                                           << result.err;
    return result.out;
  }

  // The commit the branch points to, read from its file (gc is off, so it is not packed).
  std::string Head() const {
    std::string head = ReadWhole(sandbox_->Path("repo/.git/refs/heads/main"));
    while (!head.empty() && head.back() == '\n') head.pop_back();
    return head;
  }

  std::string git_;
  std::string input_;
  std::string repo_;
  std::string base_;
};

}  // namespace e2e

#endif  // CCOMMIT_TESTS_SESSIONS_H_
