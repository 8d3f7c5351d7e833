// A test fixture with the real git: a throw-away repository per test, in the test's Sandbox,
// with its own HOME and configuration, and helpers to run git and ccommit in it.
#ifndef CCOMMIT_TESTS_REAL_GIT_H_
#define CCOMMIT_TESTS_REAL_GIT_H_

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace e2e {

// Gives each test a new repository driven by the real git, which is looked up in the absolute
// directories of PATH. SetUp must run first, as it fills git_ and repo_ and sets the identity that
// commits need. Git and Ccommit share Env(), so both see the same configuration; Git itself
// expects success, while Ccommit leaves the result for the test to judge.
inline std::string FindGit() {
  const char* path = std::getenv("PATH");
  std::string_view entries = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!entries.empty()) {
    const size_t colon = entries.find(':');
    const std::string dir(entries.substr(0, colon));
    if (!dir.empty() && dir.front() == '/' && access((dir + "/git").c_str(), X_OK) == 0) {
      return dir + "/git";
    }
    if (colon == std::string_view::npos) break;
    entries.remove_prefix(colon + 1);
  }
  return "";
}

inline std::string WithoutTrailingLineFeeds(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Once one kept character is found, the search from the end must find one too, so the length
// cannot underflow.
inline std::string TrimAscii(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

class RealGitTest : public E2ETest {
 protected:
  void SetUp() override {
    git_ = FindGit();
    // Returns from this SetUp only: a derived SetUp must check IsSkipped() before it uses the
    // repository.
    if (git_.empty()) GTEST_SKIP() << "git is not installed, so the tests with the real git are skipped";
    repo_ = sandbox_.Path("repo");
    // Runs in the sandbox root because repo_ does not exist until this command creates it.
    Git({"init", "-q", repo_}, sandbox_.root());
    Git({"config", "user.name", "Test User"});
    Git({"config", "user.email", "test.user@example.org"});
    Git({"config", "commit.gpgsign", "false"});
  }

  // HOME in the sandbox, no system configuration, no repository found above the sandbox,
  // and the real git's directory on PATH.
  std::vector<std::string> Env() const {
    return {"HOME=" + sandbox_.root(), "GIT_CONFIG_NOSYSTEM=1",
            "GIT_CEILING_DIRECTORIES=" + sandbox_.root().substr(0, sandbox_.root().rfind('/')),
            "PATH=" + git_.substr(0, git_.rfind('/')), "TMPDIR=" + sandbox_.root()};
  }

  Result Git(const std::vector<std::string>& args, const std::string& cwd = "") {
    Command command;
    command.program = git_;
    command.args = args;
    command.env = Env();
    command.cwd = cwd.empty() ? repo_ : cwd;
    command.stdin_kind = Input::kNull;
    command.wrapped = false;
    const Result result = RunCommand(command);
    // A failure is recorded but does not stop the test, and the result is still returned.
    EXPECT_EQ(result.Describe(), "exit 0") << "git " << testing::PrintToString(args) << ": "
                                           << result.err;
    return result;
  }

  Result Ccommit(const std::vector<std::string>& args, const std::string& answers,
                 const std::string& cwd = "") {
    Command command = sandbox_.Ccommit(args, answers);
    // Replaces the environment from the sandbox, so that ccommit finds the real git on PATH.
    command.env = Env();
    command.cwd = cwd.empty() ? repo_ : cwd;
    return RunCommand(command);
  }

  // The content must differ from what is committed, or there is nothing to commit.
  void ChangeFile(const std::string& content) {
    sandbox_.WriteFile("repo/notes.txt", content);
    Git({"add", "notes.txt"});
  }

  std::string LastMessage() { return Git({"log", "-1", "--format=%B"}).out; }

  std::string git_;
  std::string repo_;
};

}  // namespace e2e

#endif  // CCOMMIT_TESTS_REAL_GIT_H_
