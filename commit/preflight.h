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

// The two git runs in the background, and the verdict once they have ended.
class Preflight {
 public:
  // Starts the runs and gives back at once. A run that cannot start counts as one whose
  // answer cannot be told.
  static Preflight Start(const GitRequest& request);

  // Waits for the runs; fails with the refusal line when git would certainly refuse the
  // commit. Asked once.
  Error Verdict();

 private:
  explicit Preflight(const GitRequest& request) : request_(request) {}
  GitRequest request_;
  std::optional<StartedProgram> repository_;
  std::optional<StartedProgram> changes_;
};

#endif  // CCOMMIT_COMMIT_PREFLIGHT_H_
