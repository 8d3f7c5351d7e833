/*
 * Splits a commit message into header parts, body, footers and closed issues. ParseMessage pulls
 * lines from CleanLines, which only moves forward: the first goes through SplitHeader, the rest
 * are grouped into paragraphs. The run of paragraphs at the end that open with a footer goes to
 * AddFooterParagraph, and those before it become the body. Up to that point the pieces are views,
 * so the text they came from must stay alive and unchanged until they are copied into
 * ParsedMessage's strings.
 */
#include "message/parse.h"

#include "text/utf8.h"
#include "text/white_space.h"

namespace {

// Starts with a space because it is compared with what is left of a line once the comment prefix
// is cut off.
constexpr std::string_view kScissors = " ------------------------ >8 ------------------------";

constexpr std::string_view kBreakingTokens[] = {"BREAKING CHANGE", "BREAKING-CHANGE"};

// git's white space for trailing white space: space, tab, carriage return (and line feed).
bool IsGitSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool StartsWithWhiteSpace(std::string_view text) {
  if (text.empty()) return false;
  const DecodedChar c = DecodeFirst(text);
  return c.valid && IsWhiteSpace(c.code_point);
}

// The offset of the colon that follows a closing parenthesis at close, with an optional '!'
// between them; npos if no colon follows.
size_t ColonAfter(std::string_view header, size_t close) {
  size_t at = close + 1;
  if (at < header.size() && header[at] == '!') ++at;
  return at < header.size() && header[at] == ':' ? at : std::string_view::npos;
}

bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

// An empty line is only noted when read and given once a line with text follows, which is then
// kept in held_ for the next call. Empty lines at the end are therefore never given, and emitted_
// drops those at the start.
bool CleanLines::Next(MessageLine& line) {
  if (held_) {
    line = *held_;
    held_.reset();
    return true;
  }
  MessageLine raw;
  while (ReadRaw(raw)) {
    if (IsComment(raw.text)) continue;
    while (!raw.text.empty() && IsGitSpace(raw.text.back())) raw.text.remove_suffix(1);
    if (raw.text.empty()) {
      if (emitted_) pending_empty_ = true;
      continue;
    }
    emitted_ = true;
    if (pending_empty_) {
      held_ = raw;
      pending_empty_ = false;
      line = {std::string_view(), raw.number - 1};
      return true;
    }
    line = raw;
    return true;
  }
  return false;
}

// A newline at the very end of the text starts no further line, since position_ then equals the
// size.
bool CleanLines::ReadRaw(MessageLine& line) {
  if (stopped_ || position_ >= text_.size()) return false;
  const size_t end = text_.find('\n', position_);
  const size_t stop = end == std::string_view::npos ? text_.size() : end;
  line = {text_.substr(position_, stop - position_), ++number_};
  position_ = end == std::string_view::npos ? text_.size() : end + 1;
  return true;
}

bool CleanLines::IsComment(std::string_view line) {
  for (const std::string& prefix : comments_) {
    if (!line.starts_with(prefix)) continue;
    std::string_view rest = line.substr(prefix.size());
    // The comment test runs before trailing white space is removed, so a CRLF ending has to be cut
    // here for the scissors to match.
    if (rest.ends_with('\r')) rest.remove_suffix(1);
    if (rest == kScissors) stopped_ = true;
    return true;
  }
  return false;
}

std::optional<std::string_view> SpacedSubject(std::string_view rest) {
  if (rest.size() >= 2 && rest[0] == ' ' && !StartsWithWhiteSpace(rest.substr(1))) {
    return rest.substr(1);
  }
  return std::nullopt;
}

HeaderParts SplitHeader(std::string_view header) {
  HeaderParts parts;
  const size_t type_end = header.find_first_of("(!:");
  if (type_end == std::string_view::npos) {
    parts.broken_at = header.size();
    return parts;
  }
  size_t colon = type_end;
  if (header[type_end] == '(') {
    const size_t scope_start = type_end + 1;
    const std::string_view inside = header.substr(scope_start);
    // The offset of the first byte in the scope that is not white space. The subtraction needs
    // TrimWhiteSpace to return a view into inside.
    const size_t first_text =
        scope_start + static_cast<size_t>(TrimWhiteSpace(inside).data() - inside.data());
    size_t chosen = std::string_view::npos;
    for (size_t close = scope_start; close < header.size(); ++close) {
      if (header[close] != ')') continue;
      const size_t at = ColonAfter(header, close);
      if (at == std::string_view::npos) continue;
      if (chosen == std::string_view::npos) chosen = close;
      // A parenthesis at or before first_text would leave an empty or blank scope. In "fix(): a):
      // b" the one at 4 is only the fallback, as first_text is 4 too; the one at 8 is taken,
      // giving the scope "): a" and the subject "b".
      if (close > first_text && SpacedSubject(header.substr(at + 1))) {
        chosen = close;
        break;
      }
    }
    if (chosen == std::string_view::npos) {
      parts.broken_at = header.size();
      return parts;
    }
    parts.scope = header.substr(scope_start, chosen - scope_start);
    parts.scope_at = scope_start;
    colon = ColonAfter(header, chosen);
    // In range, because ColonAfter found a colon beyond chosen.
    parts.bang = header[chosen + 1] == '!';
  } else if (header[type_end] == '!') {
    colon = type_end + 1;
    if (colon >= header.size() || header[colon] != ':') {
      parts.broken_at = colon;
      return parts;
    }
    parts.bang = true;
  }
  parts.shaped = true;
  parts.type = header.substr(0, type_end);
  parts.colon = colon;
  parts.rest = header.substr(colon + 1);
  return parts;
}

std::optional<FooterStart> FooterStartOf(std::string_view line) {
  // Tried before the general form, which cannot match a token with a space and would give
  // "BREAKING-CHANGE: x" without the breaking mark.
  for (const std::string_view token : kBreakingTokens) {
    if (!line.starts_with(token) || line.size() == token.size() || line[token.size()] != ':') {
      continue;
    }
    const std::string_view after = line.substr(token.size() + 1);
    if (after.empty()) return FooterStart{token, after, true};
    if (after[0] == ' ') return FooterStart{token, after.substr(1), true};
  }
  size_t end = 0;
  while (end < line.size() && IsTokenChar(line[end])) ++end;
  if (end == 0 || line[0] == '-') return std::nullopt;
  const std::string_view after = line.substr(end);
  if (after.starts_with(": ") || after.starts_with(" #")) {
    // Skips both characters of ": " but only the space of " #", so "Refs #12" gives the value
    // "#12".
    return FooterStart{line.substr(0, end), after.substr(after[0] == ':' ? 2 : 1), false};
  }
  return std::nullopt;
}

namespace {

// The paragraphs after the header: each a run of lines without an empty one.
using Paragraph = std::vector<std::string_view>;

// The paragraph must hold at least one line; ParseMessage adds a line as soon as it opens one.
bool StartsFooter(const Paragraph& paragraph, std::string_view closes_prefix) {
  const std::string_view first = paragraph.front();
  return FooterStartOf(first) || (!closes_prefix.empty() && first.starts_with(closes_prefix));
}

void AddFooterParagraph(const Paragraph& paragraph, std::string_view closes_prefix,
                        ParsedMessage& parsed) {
  MessageFooter* open = nullptr;
  std::string* closes = nullptr;
  for (const std::string_view line : paragraph) {
    if (!closes_prefix.empty() && line.starts_with(closes_prefix)) {
      // Each further closed-issues line adds its issues to the first's, so that none is lost
      // when the message is read back into answers.
      const std::string_view issues = TrimWhiteSpace(line.substr(closes_prefix.size()));
      if (!parsed.closes) {
        parsed.closes.emplace(issues);
      } else if (!issues.empty()) {
        if (!parsed.closes->empty()) parsed.closes->append(", ");
        parsed.closes->append(issues);
      }
      closes = &*parsed.closes;
      open = nullptr;
    } else if (const std::optional<FooterStart> start = FooterStartOf(line)) {
      parsed.footers.push_back({std::string(start->token), std::string(start->value)});
      open = &parsed.footers.back();
      closes = nullptr;
    } else {
      // A line that starts nothing continues the value above it. One of the two pointers is set by
      // then, because StartsFooter accepted the paragraph's first line by the same tests. After a
      // bare "BREAKING CHANGE:" the value is still empty, so its text gets no leading newline.
      std::string& value = open != nullptr ? open->value : *closes;
      if (!value.empty()) value += '\n';
      value.append(line);
    }
  }
}

}  // namespace

ParsedMessage ParseMessage(std::string_view message, std::string_view closes_prefix,
                           std::span<const std::string> comment_prefixes) {
  ParsedMessage parsed;
  CleanLines lines(message, comment_prefixes);
  MessageLine line;
  if (!lines.Next(line)) return parsed;
  parsed.header = std::string(line.text);
  const HeaderParts parts = SplitHeader(parsed.header);
  if (parts.shaped) {
    parsed.shaped = true;
    parsed.type = std::string(parts.type);
    if (parts.scope) parsed.scope = std::string(*parts.scope);
    parsed.bang = parts.bang;
    parsed.subject = std::string(TrimWhiteSpace(parts.rest));
  }
  std::vector<Paragraph> paragraphs;
  // Starts as true so that text directly below the header, with no empty line between, still opens
  // a paragraph.
  bool new_paragraph = true;
  while (lines.Next(line)) {
    if (line.text.empty()) {
      new_paragraph = true;
      continue;
    }
    if (new_paragraph) paragraphs.emplace_back();
    new_paragraph = false;
    paragraphs.back().push_back(line.text);
  }
  size_t footers_from = paragraphs.size();
  // Walks back from the end and stops at the first paragraph that is not a footer, so a
  // footer-like paragraph with ordinary text after it stays in the body.
  while (footers_from > 0 && StartsFooter(paragraphs[footers_from - 1], closes_prefix)) {
    --footers_from;
  }
  for (size_t i = 0; i < footers_from; ++i) {
    for (const std::string_view text : paragraphs[i]) {
      if (!parsed.body.empty()) parsed.body += '\n';
      // Adds the second newline that makes the empty line between paragraphs: lines a and b, then
      // a paragraph c, give "a\nb\n\nc". Comparing data() finds a paragraph's first line, as no
      // two lines start at the same byte.
      if (i > 0 && text.data() == paragraphs[i].front().data()) parsed.body += '\n';
      parsed.body.append(text);
    }
  }
  for (size_t i = footers_from; i < paragraphs.size(); ++i) {
    AddFooterParagraph(paragraphs[i], closes_prefix, parsed);
  }
  return parsed;
}
