// The properties of a quoted text (the %q form of option errors), shared by the quoting and
// option targets.
#ifndef CCOMMIT_FUZZ_QUOTE_CHECK_H_
#define CCOMMIT_FUZZ_QUOTE_CHECK_H_

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reference.h"
#include "text/quote.h"

namespace quote_check {

// Letters, marks, numbers, punctuation and symbols (general categories L*, M*, N*, P*, S*)
// and the ASCII space, read from the Unicode Character Database when it is installed
// (Debian's unicode-data) and of the version the program's tables were made from.
class PrintableOracle {
 public:
  static const PrintableOracle& Get() {
    static const PrintableOracle oracle;
    return oracle;
  }
  bool loaded() const { return !printable_.empty(); }
  bool IsPrintable(char32_t cp) const { return cp < printable_.size() && printable_[cp]; }

 private:
  PrintableOracle() {
    const std::string directory = "/usr/share/unicode/";
    std::ifstream readme(directory + "ReadMe.txt");
    std::stringstream text;
    text << readme.rdbuf();
    if (text.str().find("Version 15.0.0") == std::string::npos) {
      std::fprintf(stderr, "quote_check: no Unicode 15.0.0 data in %s, printable classes unchecked\n",
                   directory.c_str());
      return;
    }
    std::ifstream data(directory + "UnicodeData.txt");
    std::vector<bool> printable(0x110000, false);
    std::string line;
    long first = -1;
    while (std::getline(data, line)) {
      std::vector<std::string> fields;
      std::stringstream row(line);
      for (std::string field; std::getline(row, field, ';');) fields.push_back(field);
      if (fields.size() < 3) continue;
      const long cp = std::stol(fields[0], nullptr, 16);
      const std::string& name = fields[1];
      const char category = fields[2][0];
      const bool shows = category == 'L' || category == 'M' || category == 'N' ||
                         category == 'P' || category == 'S';
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ", First>") == 0) {
        first = cp;
        continue;
      }
      const long from = name.size() > 7 && name.compare(name.size() - 7, 7, ", Last>") == 0 ? first : cp;
      for (long c = from; c <= cp; ++c) printable[static_cast<size_t>(c)] = shows;
    }
    printable[0x20] = true;
    printable_ = std::move(printable);
  }
  std::vector<bool> printable_;
};

// Compares the program's printable classes with the database for every code point.
inline void CheckPrintableTable() {
  const PrintableOracle& oracle = PrintableOracle::Get();
  if (!oracle.loaded()) return;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (IsPrintable(cp) != oracle.IsPrintable(cp)) {
      std::fprintf(stderr, "IsPrintable(U+%04X) is %d, the database says %d\n", static_cast<unsigned>(cp),
                   IsPrintable(cp), oracle.IsPrintable(cp));
      std::abort();
    }
  }
}

inline bool ShouldShow(char32_t cp) {
  const PrintableOracle& oracle = PrintableOracle::Get();
  return oracle.loaded() ? oracle.IsPrintable(cp) : IsPrintable(cp);
}

// quoted must be valid UTF-8 with no control byte, read back to exactly input, and use
// for each character of input the one form that the quoting rules give it.
inline void CheckQuoted(std::string_view input, std::string_view quoted) {
  using reference::Piece;
  FUZZ_CHECK(reference::IsValidUtf8(quoted), "quoted text is valid UTF-8");
  for (const char c : quoted) {
    const auto b = static_cast<unsigned char>(c);
    FUZZ_CHECK(b >= 0x20 && b != 0x7F, "quoted text holds no control byte");
  }
  const reference::Unquoted back = reference::Unquote(quoted);
  if (!back.ok) std::fprintf(stderr, "unquoting failed: %s\n", back.problem.c_str());
  FUZZ_CHECK(back.ok, "quoted text reads back");
  FUZZ_CHECK(back.text == input, "quoted text reads back to the input");

  size_t p = 0;
  for (const reference::Token& t : reference::Tokenize(input)) {
    FUZZ_CHECK(p < back.pieces.size() && back.pieces[p].source_offset == t.begin,
               "each character of the input starts a piece of the quoted text");
    const Piece& piece = back.pieces[p];
    const char32_t cp = t.code_point;
    Piece::Kind expected;
    if (!t.valid) {
      expected = Piece::Kind::kByteEscape;  // a byte that is not part of valid UTF-8
    } else if (cp == '"' || cp == '\\' || cp == '\a' || cp == '\b' || cp == '\f' || cp == '\n' ||
               cp == '\r' || cp == '\t' || cp == '\v') {
      expected = Piece::Kind::kSimpleEscape;
    } else if (cp < 0x20 || cp == 0x7F) {
      expected = Piece::Kind::kByteEscape;
    } else if (ShouldShow(cp)) {
      expected = Piece::Kind::kRaw;
    } else {
      expected = cp < 0x10000 ? Piece::Kind::kShortUnicode : Piece::Kind::kLongUnicode;
    }
    FUZZ_CHECK(piece.kind == expected, "each character is quoted in the form its class gives");
    if (expected == Piece::Kind::kRaw) {
      p += t.length;  // one raw piece per byte
    } else {
      FUZZ_CHECK(piece.source_length == t.length, "an escape stands for one whole character");
      ++p;
    }
  }
  FUZZ_CHECK(p == back.pieces.size(), "nothing follows the last character");
}

}  // namespace quote_check

#endif  // CCOMMIT_FUZZ_QUOTE_CHECK_H_
