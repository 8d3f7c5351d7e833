// The texts ccommit shows, byte for byte, as the end-to-end tests expect them.
#ifndef CCOMMIT_TESTS_E2E_TEXTS_H_
#define CCOMMIT_TESTS_E2E_TEXTS_H_

#include <string>
#include <string_view>

namespace e2e {

inline std::string Usage(std::string_view program) {
  return "Usage of " + std::string(program) +
         ":\n"
         "  -S\t对commit进行签名\n"
         "  -all\n    \t自动暂存所有已跟踪文件的改动\n"
         "  -amend\n    \t覆盖上次提交信息\n"
         "  -author\n    \t关于本软件开发者\n"
         "  -check\n    \t检查文件(缺省为标准输入)中的提交信息是否符合格式\n"
         "  -check-range\n    \t检查 git log 所列各提交的信息是否符合格式\n"
         "  -dry-run\n    \t只显示提交信息而不提交\n"
         "  -edit\n    \t提交前在编辑器中修改提交信息\n"
         "  -git-editor\n    \t供 git 作为编辑器调用(由 -install-hooks 设置)\n"
         "  -install-hooks\n    \t安装钩子, 让 git commit 也提问并检查提交信息\n"
         "  -no-verify\n    \t跳过pre-commit和commit-msg钩子\n"
         "  -retry\n    \t重新提交上次被拒绝的提交信息\n"
         "  -signoff\n    \t在提交信息末尾添加Signed-off-by行\n"
         "  -uninstall-hooks\n    \t删除 ccommit 的钩子, 恢复原来的编辑器设置\n"
         "  -verbose\n    \t与 -check-range 同用: 为每个不符合格式的提交显示完整报告\n"
         "  -version\n    \t显示版本号\n";
}

inline constexpr std::string_view kTypeList =
    "[1] feat:\t新的功能\n"
    "[2] fix:\t修补错误\n"
    "[3] docs:\t文档修改\n"
    "[4] style:\t格式变化\n"
    "[5] refactor:\t重构代码\n"
    "[6] perf:\t性能提高\n"
    "[7] test:\t测试用例\n"
    "[8] chore:\t构建变动\n";

inline constexpr std::string_view kTypePrompt = "选择或输入一个提交类型(必填): ";
inline constexpr std::string_view kScopePrompt = "说明本次提交的影响范围(必填): ";
inline constexpr std::string_view kSubjectPrompt = "对本次提交进行简短描述(必填): ";
inline constexpr std::string_view kBodyPrompt = "对本次提交进行完整描述(选填): ";
inline constexpr std::string_view kBreakingPrompt =
    "如果当前代码版本与上一版本不兼容, 对变动、变动的理由及迁移的方法进行描述(选填): ";
inline constexpr std::string_view kClosesPrompt =
    "如果本次提交针对某个issue, 列出关闭的issues(选填): ";

inline constexpr std::string_view kInputEnded =
    "input ended before the required answers were given\n";

// The line before a question asked again when standard input is a terminal: why.
inline constexpr std::string_view kTypeWanted = "请输入 1 到 8 之间的编号或类型名称\n";
inline constexpr std::string_view kAnswerRequired = "此项为必填, 请输入内容\n";

// A prompt followed by the empty line written once its answer has been read.
inline std::string Asked(std::string_view prompt) { return std::string(prompt) + "\n"; }

// The type question once: the list, the prompt and the empty line after the answer.
inline std::string TypeAsked() { return std::string(kTypeList) + Asked(kTypePrompt); }

// The questions after the type question, each asked once.
inline std::string RestAsked() {
  return Asked(kScopePrompt) + Asked(kSubjectPrompt) + Asked(kBodyPrompt) +
         Asked(kBreakingPrompt) + Asked(kClosesPrompt);
}

// A whole session in which every question is answered at the first try.
inline std::string SessionAsked() { return TypeAsked() + RestAsked(); }

// Answers that fill the three required questions and leave the others empty, and the message
// they give.
inline constexpr std::string_view kMinimalAnswers = "1\nscope\nsubject\n\n\n\n";
inline constexpr std::string_view kMinimalMessage = "feat(scope): subject\n\n";

}  // namespace e2e

#endif  // CCOMMIT_TESTS_E2E_TEXTS_H_
