#include "message/prefill.h"

#include "message/parse.h"
#include "message/questions.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace {

// The slots of the texts, in the order of Questions.
enum Slot : size_t { kType, kScope, kSubject, kBody, kBreakingChange, kCloses };
static_assert(Questions.size() == 6);

// Whether text can be a type's keyword: one word, with no white space (a revert's quoted
// header, a sentence with a colon) and nothing that is not UTF-8 or is a control character.
bool IsOneWord(std::string_view text) {
  if (text.empty()) return false;
  while (!text.empty()) {
    const DecodedChar c = DecodeFirst(text);
    if (!c.valid || c.code_point < 0x20 || (c.code_point >= 0x7f && c.code_point < 0xa0) ||
        IsWhiteSpace(c.code_point)) {
      return false;
    }
    text.remove_prefix(c.length);
  }
  return true;
}

bool IsBreakingChange(const MessageFooter& footer) {
  return footer.token == "BREAKING CHANGE" || footer.token == "BREAKING-CHANGE";
}

// A footer written back as a line: "Token: value", or "Token #value" when the message had it so.
std::string FooterText(const MessageFooter& footer, std::string_view message) {
  if (footer.value.starts_with('#')) {
    const std::string hash_form =
        footer.token + " " + footer.value.substr(0, footer.value.find('\n'));
    if (message.find(hash_form) != std::string_view::npos) {
      return footer.token + " " + footer.value;
    }
  }
  return footer.token + ": " + footer.value;
}

}  // namespace

std::vector<std::string> PrefilledAnswers(std::string_view message,
                                          std::string_view closes_prefix,
                                          std::span<const std::string> comment_prefixes) {
  std::vector<std::string> texts(Questions.size());
  const ParsedMessage parsed = ParseMessage(message, closes_prefix, comment_prefixes);
  if (parsed.shaped && IsOneWord(parsed.type)) {
    texts[kType] = parsed.type;
    texts[kScope] = TrimWhiteSpace(parsed.scope.value_or(""));
    texts[kSubject] = parsed.subject;
  } else {
    texts[kSubject] = TrimWhiteSpace(parsed.header);
  }
  std::string body = parsed.body;
  std::string trailers;
  for (const MessageFooter& footer : parsed.footers) {
    if (IsBreakingChange(footer) && texts[kBreakingChange].empty()) {
      texts[kBreakingChange] = TrimWhiteSpace(footer.value);
      continue;
    }
    if (!trailers.empty()) trailers += '\n';
    trailers += FooterText(footer, message);
  }
  if (!trailers.empty()) body += (body.empty() ? "" : "\n\n") + trailers;
  texts[kBody] = TrimWhiteSpace(body);
  if (parsed.closes) texts[kCloses] = *parsed.closes;
  if (parsed.bang && texts[kBreakingChange].empty()) texts[kBreakingChange] = texts[kSubject];
  return texts;
}
