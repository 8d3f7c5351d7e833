// The catalogue of commit types: the keyword that goes into a message header and the
// description shown in the list, in the order of their numbers.
#ifndef CCOMMIT_MESSAGE_CATALOGUE_H_
#define CCOMMIT_MESSAGE_CATALOGUE_H_

#include <array>
#include <string_view>

struct CommitType {
  std::string_view Name;         // keyword in the message header
  std::string_view Description;  // shown in the list
};

inline constexpr std::array<CommitType, 8> CommitTypes = {{
    {"feat", "新的功能"},
    {"fix", "修补错误"},
    {"docs", "文档修改"},
    {"style", "格式变化"},
    {"refactor", "重构代码"},
    {"perf", "性能提高"},
    {"test", "测试用例"},
    {"chore", "构建变动"},
}};

// The row whose keyword is exactly keyword (bytes, case included), or nullptr.
const CommitType* CommitTypeNamed(std::string_view keyword);

#endif  // CCOMMIT_MESSAGE_CATALOGUE_H_
