// Independent reference implementations that the fuzz targets compare the program against.
// They are written from the rules, not from the program's code, and favour plainness over
// speed: a UTF-8 reader by the table of well-formed byte sequences, the White_Space list,
// trimming over a forward decoding, the number grammar with a 128-bit range check, and an
// unquoter for the double-quoted form of error messages.
#ifndef CCOMMIT_FUZZ_REFERENCE_H_
#define CCOMMIT_FUZZ_REFERENCE_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A property that does not hold ends the run with a message; libFuzzer reports it as a
// crash and keeps the input that caused it.
#define FUZZ_CHECK(condition, what)                                                         \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "property failed at %s:%d: %s\n  (%s)\n", __FILE__, __LINE__, \
                   what, #condition);                                                       \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace reference {

// One character of a forward reading: a well-formed UTF-8 sequence, or a single byte that
// does not start one.
struct Token {
  size_t begin;
  size_t length;
  char32_t code_point;  // the byte itself when !valid
  bool valid;
};

// Length of the well-formed sequence at s[i], or 0. Byte ranges as in the Unicode
// standard's table of well-formed UTF-8 byte sequences.
inline size_t WellFormedLength(std::string_view s, size_t i) {
  auto at = [&](size_t k) -> int { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : -1; };
  auto in = [](int b, int lo, int hi) { return b >= lo && b <= hi; };
  const int b0 = at(0);
  if (in(b0, 0x00, 0x7F)) return 1;
  if (in(b0, 0xC2, 0xDF)) return in(at(1), 0x80, 0xBF) ? 2 : 0;
  int lo1 = 0x80, hi1 = 0xBF;
  size_t length;
  if (b0 == 0xE0) {
    lo1 = 0xA0, length = 3;
  } else if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) {
    length = 3;
  } else if (b0 == 0xED) {
    hi1 = 0x9F, length = 3;
  } else if (b0 == 0xF0) {
    lo1 = 0x90, length = 4;
  } else if (in(b0, 0xF1, 0xF3)) {
    length = 4;
  } else if (b0 == 0xF4) {
    hi1 = 0x8F, length = 4;
  } else {
    return 0;
  }
  if (!in(at(1), lo1, hi1)) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (!in(at(k), 0x80, 0xBF)) return 0;
  }
  return length;
}

inline std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  tokens.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t length = WellFormedLength(s, i);
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (length == 0) {
      tokens.push_back({i, 1, b0, false});
      ++i;
      continue;
    }
    char32_t cp = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    tokens.push_back({i, length, cp, true});
    i += length;
  }
  return tokens;
}

inline bool IsValidUtf8(std::string_view s) {
  for (const Token& t : Tokenize(s)) {
    if (!t.valid) return false;
  }
  return true;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Unicode White_Space, listed out.
inline bool IsWhiteSpace(char32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// The bounds [begin, end) of s without white space at either end, over a forward reading.
struct Bounds {
  size_t begin;
  size_t end;
};

inline Bounds Trim(std::string_view s) {
  const std::vector<Token> tokens = Tokenize(s);
  auto white = [](const Token& t) { return t.valid && IsWhiteSpace(t.code_point); };
  size_t first = 0;
  while (first < tokens.size() && white(tokens[first])) ++first;
  size_t last = tokens.size();
  while (last > first && white(tokens[last - 1])) --last;
  if (first == last) return {s.size(), s.size()};  // only white space: nothing is left
  return {tokens[first].begin, tokens[last - 1].begin + tokens[last - 1].length};
}

// An optional sign and one or more ASCII digits, nothing else, within the signed 64-bit range.
inline std::optional<int64_t> Number(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  __int128 value = 0;
  const __int128 beyond = static_cast<__int128>(1) << 64;  // far past either limit
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');
    if (value > beyond) value = beyond;  // saturate; the text is still checked to its end
  }
  if (negative) value = -value;
  if (value < INT64_MIN || value > INT64_MAX) return std::nullopt;
  return static_cast<int64_t>(value);
}

// One piece of a quoted text, as the unquoter saw it.
struct Piece {
  enum class Kind { kRaw, kSimpleEscape, kByteEscape, kShortUnicode, kLongUnicode };
  Kind kind;
  size_t source_offset;  // where the piece's bytes start in the unquoted text
  size_t source_length;
  char32_t value;  // the byte or code point the piece stands for (first byte for kRaw)
};

struct Unquoted {
  bool ok = false;
  std::string text;
  std::vector<Piece> pieces;
  std::string problem;
};

// Reads a double-quoted text back: \" \\ \a \b \f \n \r \t \v, \xHH (one byte), \uHHHH and
// \UHHHHHHHH (a code point, written as UTF-8); hexadecimal digits in lower case only. Any
// other byte stands for itself, but a raw '"' or '\' inside is an error.
inline Unquoted Unquote(std::string_view q) {
  Unquoted out;
  auto fail = [&](std::string problem) {
    out.problem = std::move(problem);
    return out;
  };
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') return fail("not in double quotes");
  const std::string_view body = q.substr(1, q.size() - 2);
  auto hex = [&](size_t at, size_t digits, uint32_t& value) {
    if (at + digits > body.size()) return false;
    value = 0;
    for (size_t k = 0; k < digits; ++k) {
      const char c = body[at + k];
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else {
        return false;
      }
      value = value * 16 + static_cast<uint32_t>(d);
    }
    return true;
  };
  for (size_t i = 0; i < body.size();) {
    const size_t offset = out.text.size();
    const char c = body[i];
    if (c == '"') return fail("raw double quote inside");
    if (c != '\\') {
      out.text += c;
      out.pieces.push_back({Piece::Kind::kRaw, offset, 1, static_cast<unsigned char>(c)});
      ++i;
      continue;
    }
    if (i + 1 >= body.size()) return fail("backslash at the end");
    const char e = body[i + 1];
    static constexpr std::string_view kSimple = "\"\\abfnrtv";
    static constexpr std::string_view kSimpleValue = "\"\\\a\b\f\n\r\t\v";
    if (const size_t k = kSimple.find(e); k != std::string_view::npos) {
      out.text += kSimpleValue[k];
      out.pieces.push_back({Piece::Kind::kSimpleEscape, offset, 1, static_cast<unsigned char>(kSimpleValue[k])});
      i += 2;
      continue;
    }
    uint32_t value;
    if (e == 'x') {
      if (!hex(i + 2, 2, value)) return fail("bad \\x escape");
      out.text += static_cast<char>(value);
      out.pieces.push_back({Piece::Kind::kByteEscape, offset, 1, value});
      i += 4;
      continue;
    }
    if (e == 'u' || e == 'U') {
      const size_t digits = e == 'u' ? 4 : 8;
      if (!hex(i + 2, digits, value)) return fail("bad \\u or \\U escape");
      if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return fail("escape of a value that is no character");
      AppendUtf8(out.text, value);
      out.pieces.push_back({e == 'u' ? Piece::Kind::kShortUnicode : Piece::Kind::kLongUnicode, offset,
                            out.text.size() - offset, value});
      i += 2 + digits;
      continue;
    }
    return fail("unknown escape");
  }
  out.ok = true;
  return out;
}

}  // namespace reference

#endif  // CCOMMIT_FUZZ_REFERENCE_H_
