#include "message/prefill.h"

#include <optional>

#include "message/questions.h"
#include "text/white_space.h"

namespace {

// The slots of the texts, in the order of Questions.
enum Slot : size_t { kType, kScope, kSubject, kBody, kBreakingChange, kCloses };
static_assert(Questions.size() == 6);

std::string_view TrimEnd(std::string_view line) {
  const std::string_view trimmed = TrimWhiteSpace(line);
  return line.substr(0, trimmed.empty() ? 0 : trimmed.data() + trimmed.size() - line.data());
}

// The lines of message without their line ends and trailing white space (a CR among it).
std::vector<std::string_view> Lines(std::string_view message) {
  std::vector<std::string_view> lines;
  while (!message.empty()) {
    const size_t feed = message.find('\n');
    lines.push_back(TrimEnd(message.substr(0, feed)));
    if (feed == std::string_view::npos) break;
    message.remove_prefix(feed + 1);
  }
  return lines;
}

// A byte of a type keyword: none of white space, controls and the header's own punctuation.
bool IsTypeByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte != 0x7f && c != '(' && c != ')' && c != ':' && c != '!';
}

struct Header {
  std::string_view type, scope, subject;
  bool bang = false;
};

// "type(scope)!: subject", the scope and the "!" optional; nothing for another shape.
std::optional<Header> ReadHeader(std::string_view line) {
  Header header;
  size_t at = 0;
  while (at < line.size() && IsTypeByte(line[at])) ++at;
  if (at == 0) return std::nullopt;
  header.type = line.substr(0, at);
  if (at < line.size() && line[at] == '(') {
    const size_t close = line.find(')', at);
    if (close == std::string_view::npos) return std::nullopt;
    header.scope = TrimWhiteSpace(line.substr(at + 1, close - at - 1));
    at = close + 1;
  }
  if (at < line.size() && line[at] == '!') {
    header.bang = true;
    ++at;
  }
  if (at >= line.size() || line[at] != ':') return std::nullopt;
  header.subject = TrimWhiteSpace(line.substr(at + 1));
  return header;
}

bool IsAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr std::string_view kBreakingKeywords[] = {"BREAKING CHANGE:", "BREAKING-CHANGE:"};

// The text after the breaking-change keyword when line starts with it.
std::optional<std::string_view> BreakingChangeText(std::string_view line) {
  for (const std::string_view keyword : kBreakingKeywords) {
    if (line.starts_with(keyword)) return line.substr(keyword.size());
  }
  return std::nullopt;
}

// Whether line starts a footer of its own, which ends the text of the one before it: the
// breaking change, the closed issues, or a trailer ("Token: value", "Token #value").
bool StartsFooter(std::string_view line, std::string_view closes_prefix) {
  if (BreakingChangeText(line) || line.starts_with(closes_prefix)) return true;
  size_t at = 0;
  while (at < line.size() && (IsAsciiAlphanumeric(line[at]) || line[at] == '-')) ++at;
  return at > 0 && (line.substr(at).starts_with(": ") || line.substr(at).starts_with(" #"));
}

// lines joined by line feeds, runs of empty lines made one, white space trimmed around.
std::string JoinParagraphs(const std::vector<std::string_view>& lines) {
  std::string text;
  bool gap = false;
  for (const std::string_view line : lines) {
    if (line.empty()) {
      gap = !text.empty();
      continue;
    }
    if (!text.empty()) text += gap ? "\n\n" : "\n";
    text += line;
    gap = false;
  }
  return std::string(TrimWhiteSpace(text));
}

}  // namespace

std::vector<std::string> PrefilledAnswers(std::string_view message,
                                          std::string_view closes_prefix) {
  std::vector<std::string> texts(Questions.size());
  const std::vector<std::string_view> lines = Lines(message);
  size_t at = 0;
  while (at < lines.size() && lines[at].empty()) ++at;
  if (at == lines.size()) return texts;
  const std::optional<Header> header = ReadHeader(lines[at]);
  if (header) {
    texts[kType] = header->type;
    texts[kScope] = header->scope;
    texts[kSubject] = header->subject;
  } else {
    texts[kSubject] = TrimWhiteSpace(lines[at]);
  }
  std::vector<std::string_view> body;
  bool have_breaking = false;
  bool have_closes = false;
  for (++at; at < lines.size(); ++at) {
    const std::string_view line = lines[at];
    if (const std::optional<std::string_view> text = BreakingChangeText(line);
        text && !have_breaking) {
      std::vector<std::string_view> breaking = {*text};
      while (at + 1 < lines.size() && !lines[at + 1].empty() &&
             !StartsFooter(lines[at + 1], closes_prefix)) {
        breaking.push_back(lines[++at]);
      }
      texts[kBreakingChange] = JoinParagraphs(breaking);
      have_breaking = true;
    } else if (line.starts_with(closes_prefix) && !have_closes) {
      texts[kCloses] = TrimWhiteSpace(line.substr(closes_prefix.size()));
      have_closes = true;
    } else {
      body.push_back(line);
    }
  }
  texts[kBody] = JoinParagraphs(body);
  if (header && header->bang && texts[kBreakingChange].empty()) {
    texts[kBreakingChange] = texts[kSubject];
  }
  return texts;
}
