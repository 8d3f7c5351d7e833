// The parts of a commit message's layout: the header's type, scope, "!" and subject, the body,
// the footers and the closed-issues footer. The checker splits headers and finds footers with
// these functions; ParsedMessage gives all the parts at once, for reading an old message back
// into the questions' answers.
#ifndef CCOMMIT_MESSAGE_PARSE_H_
#define CCOMMIT_MESSAGE_PARSE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One line of a message after git's clean-up, and its number in the input (from 1).
struct MessageLine {
  std::string_view text;
  size_t number = 0;
};

// The lines of a message as git's clean-up keeps them, one at a time: lines that begin with
// one of comment_prefixes left out, everything from a scissors line (a comment prefix, a
// space and "------------------------ >8 ------------------------") on left out, trailing
// white space removed, runs of empty lines given as one, no empty line at the start or the
// end. Needs no memory of its own, so any size of message is walked in one pass; the texts
// are views into the message.
class CleanLines {
 public:
  CleanLines(std::string_view text, std::span<const std::string> comments)
      : text_(text), comments_(comments) {}

  // The next line, or false at the end.
  bool Next(MessageLine& line);

 private:
  bool ReadRaw(MessageLine& line);
  bool IsComment(std::string_view line);

  std::string_view text_;
  std::span<const std::string> comments_;
  size_t position_ = 0;
  size_t number_ = 0;
  bool stopped_ = false;
  bool emitted_ = false;        // a line has been given
  bool pending_empty_ = false;  // empty lines seen since, to be given as one before the next
  std::optional<MessageLine> held_;  // the line that follows the pending empty line
};

// The header's form, type[(scope)][!]:rest, as ccommit's own rules read it. The scope may
// itself hold ")" or "): ": the closing parenthesis taken is the first that is followed by
// "[!]:" and leaves a scope with text and a subject after one space, or else the first that
// is followed by "[!]:" at all.
struct HeaderParts {
  bool shaped = false;    // the form was found; the fields below are set only then
  size_t broken_at = 0;   // when not: the byte offset where the form breaks
  std::string_view type;  // before "(", "!" or ":", as written (possibly empty)
  std::optional<std::string_view> scope;  // between the parentheses, as written
  size_t scope_at = 0;    // the offset of the scope's first byte
  bool bang = false;      // a "!" before the colon
  size_t colon = 0;       // the offset of the colon
  std::string_view rest;  // everything after the colon
};
HeaderParts SplitHeader(std::string_view header);

// The subject of a header's rest: what follows exactly one space, or nothing when the rest
// does not start with one space and a character that is not white space.
std::optional<std::string_view> SpacedSubject(std::string_view rest);

// A footer line's start: "Token: value", "Token #value" (a token is a letter or digit then
// letters, digits and "-"), or the breaking-change note "BREAKING CHANGE: value" (also
// "BREAKING-CHANGE"), whose value may instead start on the next line after a bare
// "BREAKING CHANGE:".
struct FooterStart {
  std::string_view token;
  std::string_view value;  // after ": " (empty for a bare note), or from the "#" on
  bool breaking = false;
};
std::optional<FooterStart> FooterStartOf(std::string_view line);

struct MessageFooter {
  std::string token;
  std::string value;  // its lines joined with "\n"
};

struct ParsedMessage {
  std::string header;     // the first line
  bool shaped = false;    // the header has the form above; the four below are set only then
  std::string type;
  std::optional<std::string> scope;  // as written between the parentheses
  bool bang = false;
  std::string subject;  // after the colon, without white space at either end
  std::string body;     // the paragraphs between the header and the footers, joined with "\n"
  // From the first paragraph on from which every paragraph starts with a footer or the
  // closed-issues line: each footer with its value, in order.
  std::vector<MessageFooter> footers;
  // The text after closes_prefix, when a footer paragraph's line starts with it; the texts of
  // several such lines joined with ", " in their order.
  std::optional<std::string> closes;
};

// Parses the message after git's clean-up (check.h: comment lines and everything from the
// scissors line on go when comment_prefixes are given). closes_prefix is the closed-issues
// footer's start, as the contract has it ("Closes fix ").
ParsedMessage ParseMessage(std::string_view message, std::string_view closes_prefix,
                           std::span<const std::string> comment_prefixes = {});

#endif  // CCOMMIT_MESSAGE_PARSE_H_
