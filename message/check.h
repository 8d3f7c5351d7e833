// The checker of the message layout: the rules a commit message must follow, and the clean-up
// that gives the message as git keeps it (comment lines, the scissors line and what follows it,
// trailing white space and extra empty lines removed) before the rules look at it. The rules
// are the contract's (contract/contract.h): ccommit's own layout rules, and commitlint's rules
// with their levels.
#ifndef CCOMMIT_MESSAGE_CHECK_H_
#define CCOMMIT_MESSAGE_CHECK_H_

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contract/contract.h"

// ccommit's layout rules, then one for each of commitlint's rules, in RuleId's order.
enum class Rule : uint8_t {
  kEmpty,           // nothing is left of the message
  kHeader,          // the first line is not type(scope): subject or type: subject
  kType,            // the type is not one of the contract's keywords (its type-enum rule)
  kScope,           // the scope in parentheses is empty
  kColonSpace,      // not exactly one space after the colon
  kSubject,         // the subject is empty
  kBlankLine,       // the body follows the first line without an empty line
  kBreakingChange,  // a BREAKING CHANGE: footer without text
  kCommitlintFirst,  // commitlint's rule RuleId(rule - kCommitlintFirst)
};
inline constexpr size_t kLayoutRuleCount = 8;

// The commitlint rule of id, and back.
inline Rule CommitlintRuleOf(RuleId id) {
  return static_cast<Rule>(static_cast<size_t>(Rule::kCommitlintFirst) + static_cast<size_t>(id));
}
inline bool IsCommitlintRule(Rule rule) { return rule >= Rule::kCommitlintFirst; }
inline RuleId RuleIdOf(Rule rule) {
  return static_cast<RuleId>(static_cast<size_t>(rule) - static_cast<size_t>(Rule::kCommitlintFirst));
}

struct RuleInfo {
  Rule rule;
  std::string_view name;         // short English name, shown with the explanation
  std::string_view explanation;  // what the rule asks for, in Chinese
};

// The layout rules, in the order a report lists them.
extern const std::array<RuleInfo, kLayoutRuleCount> kRules;

// A layout rule's row.
const RuleInfo& InfoOf(Rule rule);

// A broken rule and where: the line of the input it concerns (counted from 1; 0 for an empty
// message, which has none), that line's text as a view into the checked input (without its
// line feed and trailing white space), and the byte offset in it of the place where the rule
// breaks; and its level: an error fails the check, a warning is only reported.
struct Violation {
  Rule rule;
  size_t line;
  std::string_view text;
  size_t column;
  Level level = Level::kError;
};

// Whether any of violations is an error.
bool HasError(std::span<const Violation> violations);

// The comment character as git's core.commentChar gives it (its value may be a string of more
// than one character). "auto" means git picked, for the message it prepared, one of
// kAutoCommentChars that began no line of it: which one cannot be told afterwards, so every
// one of them marks a comment line.
inline constexpr std::string_view kAutoCommentChars = "#;@!$%^&|:";
std::vector<std::string> CommentPrefixes(std::string_view comment_char);

// The comment character git picks under core.commentChar=auto for the message it prepares
// (before the editor): '#' when the message holds no '#' at all, otherwise the first of
// kAutoCommentChars that begins none of its lines. Nothing when every one does (git then
// refuses to go on).
std::optional<char> AutoCommentChar(std::string_view prepared);

// Checks a message. Lines that begin with one of comment_prefixes are not part of it, nor is
// anything from a scissors line (a comment prefix, a space and
// "------------------------ >8 ------------------------") on; with no prefixes (a message
// already recorded), every line counts. Gives every rule broken, each once, at its first
// place, in the order of Rule; nothing when the message passes or is exempt (release, merge,
// revert and fixup messages, unless contract.default_ignores is off). The rules are the
// contract's; without one, the default contract's (the program without a configuration).
std::vector<Violation> CheckMessage(std::string_view message, const Contract& contract,
                                    std::span<const std::string> comment_prefixes = {});
std::vector<Violation> CheckMessage(std::string_view message,
                                    std::span<const std::string> comment_prefixes = {});

// Whether a line of message begins with a byte that can start a comment: anything but an ASCII
// letter, digit or white space. When none does, git's comment character cannot change the
// verdict, so git need not be asked for it (a comment character that is a letter or a digit
// is not supported: it would turn ordinary lines into comments).
bool MayHoldComments(std::string_view message);

// Whether a message is exempt from the rules as commitlint's default ignores have it (and,
// for ccommit's own form, as git writes first lines of its own). Used by CheckMessage.
// Whether a message's first line is one of the forms git itself writes (a merge's "Merge ...",
// "Revert \"...\"", "Reapply \"...\"", "fixup! ", "squash! ", "amend! "), which the layout's
// answers cannot give back.
bool IsGitWrittenMessage(std::string_view message);

bool IsExemptMessage(std::string_view message, MessageParser parser,
                     std::span<const std::string> comment_prefixes = {});

// Whether one line after the first would break the BREAKING CHANGE rule on its own: it is the
// footer keyword with its colon and nothing but white space after it. (The rule holds only
// when no text follows on the next line.)
bool IsBareBreakingChange(std::string_view line);

// The first line of the message after the clean-up (empty when nothing is left), for lists.
std::string_view FirstLine(std::string_view message);

// commitlint's length of a text: UTF-16 code units, as JavaScript counts a string.
size_t Utf16Length(std::string_view text);

// Whether text is in letter_case as commitlint's ensure-case tests it (quoted parts left out).
bool IsInCase(std::string_view text, LetterCase letter_case);

#endif  // CCOMMIT_MESSAGE_CHECK_H_
