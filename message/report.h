// What a user reads about a message that breaks the rules of message/check.h: each broken rule
// with its explanation, the line it concerns and a caret under the place, then the expected
// shape with an example; and the one-line summaries of a check of many commits.
#ifndef CCOMMIT_MESSAGE_REPORT_H_
#define CCOMMIT_MESSAGE_REPORT_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "message/check.h"

// The reports are in the contract's language; without a contract, the default contract's
// (Chinese, the eight types).

// A rule's name as reports show it: commitlint's name for commitlint's rules.
std::string_view RuleName(Rule rule);

// What a rule asks for, with its values from the contract.
std::string Explanation(Rule rule, const Contract& contract);

// The report of a message that broke the rules (violations is not empty); a warning is
// marked as one.
std::string FormatReport(std::span<const Violation> violations, const Contract& contract);
std::string FormatReport(std::span<const Violation> violations);

// The line on a commit that broke the rules: its short hash, its first line (quoted, and cut
// when long) and the names of the rules it broke, a warning marked as one.
std::string FormatRangeLine(std::string_view hash, std::string_view first_line,
                            std::span<const Violation> violations, const Contract& contract);
std::string FormatRangeLine(std::string_view hash, std::string_view first_line,
                            std::span<const Violation> violations);

// The last line of a check of many commits.
std::string FormatRangeSummary(size_t checked, size_t failed, const Contract& contract);
std::string FormatRangeSummary(size_t checked, size_t failed);

// The line as shown under a report: control characters and bytes that are not UTF-8 as '?', a
// tab as one space, and at most about kContextWidth columns on either side of the place,
// with "..." where it was cut. column is a byte offset in line; *caret is set to the display
// column of that place in the shown text.
inline constexpr size_t kContextWidth = 60;
std::string ShownLine(std::string_view line, size_t column, size_t* caret);

#endif  // CCOMMIT_MESSAGE_REPORT_H_
