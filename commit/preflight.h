// Telling, while the first question is answered, that git would refuse the commit whatever the
// answers: outside a working tree, or with nothing to commit under the switches given. Two
// short git runs find out, started before the first question and read after its answer, so
// that the person is not kept waiting for either. Only a certain refusal counts: whenever the
// state is unusual or cannot be told, git is left to decide after the questions.
#ifndef CCOMMIT_COMMIT_PREFLIGHT_H_
#define CCOMMIT_COMMIT_PREFLIGHT_H_

#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/run.h"
#include "commit/git_request.h"

// The lines printed, in place of the questions that would be wasted, before exit status 1.
inline constexpr std::string_view kOutsideWorkTreeLine =
    "当前目录不在 git 工作区内, 请在仓库的工作区中运行 ccommit";
inline constexpr std::string_view kNothingStagedLine =
    "没有已暂存的改动: 先用 git add 暂存, 或加 -all 提交已跟踪文件的改动";
inline constexpr std::string_view kNothingChangedLine =
    "已跟踪的文件都没有改动: 新文件先用 git add 暂存";
inline constexpr std::string_view kNothingToAmendLine =
    "当前分支还没有提交, 无法 -amend: 去掉 -amend 再运行";
// The same in English, for a contract whose language is English.
inline constexpr std::string_view kEnglishOutsideWorkTreeLine =
    "This directory is not in a git work tree: run ccommit in a repository's work tree";
inline constexpr std::string_view kEnglishNothingStagedLine =
    "Nothing is staged: stage changes with git add first, or add -all to commit the changes of "
    "tracked files";
inline constexpr std::string_view kEnglishNothingChangedLine =
    "No tracked file has changed: stage new files with git add first";
inline constexpr std::string_view kEnglishNothingToAmendLine =
    "The current branch has no commit yet, so there is nothing to amend: run again without -amend";

// The two git runs in the background, and the verdict once they have ended.
class Preflight {
 public:
  // Starts the runs and gives back at once. A run that cannot start counts as one whose
  // answer cannot be told. english: the refusal lines in English.
  static Preflight Start(const GitRequest& request, bool english = false);

  // Waits for the runs; fails with the refusal line when git would certainly refuse the
  // commit. Asked once.
  Error Verdict();

 private:
  Preflight(const GitRequest& request, bool english) : request_(request), english_(english) {}
  GitRequest request_;
  bool english_;
  std::optional<StartedProgram> repository_;
  std::optional<StartedProgram> changes_;
};

#endif  // CCOMMIT_COMMIT_PREFLIGHT_H_
