// The generated tables against the Unicode Character Database they come from, at every code
// point, so that both edges of every range, of the data's and of the tables', are compared.
// The expected values come from the database's derived files, which give each property for
// every code point (their "@missing" lines give the defaults, such as Wide for the unassigned
// code points of the CJK blocks), not from the generator's own reading of EastAsianWidth.txt
// and UnicodeData.txt: a slip there shows here.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/quote.h"
#include "text/white_space.h"
#include "text/width.h"

namespace {

constexpr char32_t kCodePoints = 0x110000;
constexpr std::string_view kDataDir = "/usr/share/unicode";  // Debian's unicode-data

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Calls take(first, last, value) for each line "<first>[..<last>] ; <value> # ..." of a data
// file, and for each default "# @missing: <first>..<last>; <value>", in the file's order (the
// defaults come first). Gives false when the file cannot be read.
bool ReadProperty(const std::string& path,
                  const std::function<void(char32_t, char32_t, std::string_view)>& take) {
  std::ifstream in(path);
  if (!in) return false;
  constexpr std::string_view kMissing = "# @missing:";
  std::string line;
  while (std::getline(in, line)) {
    std::string_view rest = line;
    if (rest.starts_with(kMissing)) {
      rest.remove_prefix(kMissing.size());
    } else {
      rest = rest.substr(0, rest.find('#'));
    }
    const size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) continue;
    const std::string_view points = Trim(rest.substr(0, semicolon));
    const size_t dots = points.find("..");
    const auto hex = [](std::string_view digits) {
      return static_cast<char32_t>(std::stoul(std::string(digits), nullptr, 16));
    };
    const char32_t first = hex(points.substr(0, dots));
    const char32_t last = dots == std::string_view::npos ? first : hex(points.substr(dots + 2));
    take(first, last, Trim(rest.substr(semicolon + 1)));
  }
  return true;
}

// The version of the database that a generated table names in its header ("Database 15.0.0"),
// or of the installed one in its ReadMe.txt ("Version 15.0.0").
std::string VersionAfter(const std::string& path, std::string_view word) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(word);
    if (at == std::string::npos) continue;
    std::string_view rest = std::string_view(line).substr(at + word.size());
    return std::string(rest.substr(0, rest.find_first_not_of("0123456789.")));
  }
  return "";
}

// Where actual and expected differ, range by range ("U+9FA6..U+9FFF: 1, the data says 2"), at
// most the first twenty ranges.
std::string Differences(const std::function<int(char32_t)>& actual,
                        const std::function<int(char32_t)>& expected) {
  std::ostringstream out;
  int ranges = 0;
  char32_t cp = 0;
  while (cp < kCodePoints && ranges < 20) {
    if (IsSurrogate(cp) || actual(cp) == expected(cp)) {
      ++cp;
      continue;
    }
    const int got = actual(cp);
    const int want = expected(cp);
    const char32_t first = cp;
    while (cp + 1 < kCodePoints && !IsSurrogate(cp + 1) && actual(cp + 1) == got &&
           expected(cp + 1) == want) {
      ++cp;
    }
    out << std::hex << std::uppercase << std::setfill('0') << "U+" << std::setw(4)
        << static_cast<uint32_t>(first) << "..U+" << std::setw(4) << static_cast<uint32_t>(cp)
        << std::dec << ": " << got << ", the data says " << want << "\n";
    ++ranges;
    ++cp;
  }
  return out.str();
}

TEST(UnicodeTables, AgreeWithTheUnicodeDataAtEveryCodePoint) {
  const std::string dir(kDataDir);
  const std::string width_file = dir + "/extracted/DerivedEastAsianWidth.txt";
  const std::string category_file = dir + "/extracted/DerivedGeneralCategory.txt";
  const std::string property_file = dir + "/PropList.txt";
  std::vector<bool> wide(kCodePoints, false);
  std::vector<std::string> category(kCodePoints);
  std::vector<bool> white_space(kCodePoints, false);
  const bool read =
      ReadProperty(width_file,
                   [&](char32_t first, char32_t last, std::string_view value) {
                     const bool is_wide = value == "W" || value == "F" || value == "Wide" ||
                                          value == "Fullwidth";
                     for (char32_t cp = first; cp <= last; ++cp) wide[cp] = is_wide;
                   }) &&
      ReadProperty(category_file,
                   [&](char32_t first, char32_t last, std::string_view value) {
                     for (char32_t cp = first; cp <= last; ++cp) category[cp] = value;
                   }) &&
      ReadProperty(property_file, [&](char32_t first, char32_t last, std::string_view value) {
        if (value != "White_Space") return;
        for (char32_t cp = first; cp <= last; ++cp) white_space[cp] = true;
      });
  if (!read) {
    GTEST_SKIP() << "the Unicode Character Database is not installed in " << dir
                 << " (Debian package unicode-data)";
  }
  const std::string installed = VersionAfter(dir + "/ReadMe.txt", "Version ");
  for (const char* table : {"width_table.inc", "white_space_table.inc", "printable_table.inc"}) {
    const std::string generated =
        VersionAfter(std::string(CCOMMIT_TEXT_SOURCE_DIR) + "/" + table, "Database ");
    if (generated != installed) {
      GTEST_SKIP() << "text/" << table << " comes from Unicode " << generated << ", " << dir
                   << " holds " << installed << ": tools/gen_unicode_tables.py makes it anew";
    }
  }

  // Combining marks and format characters but the soft hyphen take no column, Wide and
  // Fullwidth characters two, everything else one.
  const auto expected_width = [&](char32_t cp) {
    const std::string& c = category[cp];
    if ((c == "Mn" || c == "Me" || c == "Cf") && cp != 0xAD) return 0;
    return wide[cp] ? 2 : 1;
  };
  EXPECT_EQ(Differences([](char32_t cp) { return static_cast<int>(DisplayWidth(Utf8(cp))); },
                        expected_width),
            "")
      << "columns per code point";
  EXPECT_EQ(Differences([](char32_t cp) { return static_cast<int>(IsWhiteSpace(cp)); },
                        [&](char32_t cp) { return static_cast<int>(white_space[cp]); }),
            "")
      << "White_Space";
  // Letters, marks, numbers, punctuation, symbols and the space.
  EXPECT_EQ(Differences([](char32_t cp) { return static_cast<int>(IsPrintable(cp)); },
                        [&](char32_t cp) {
                          const char kind = category[cp].empty() ? ' ' : category[cp][0];
                          return static_cast<int>(cp == 0x20 ||
                                                  std::string_view("LMNPS").find(kind) !=
                                                      std::string_view::npos);
                        }),
            "")
      << "printable";
}

}  // namespace
