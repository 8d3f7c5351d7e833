#include "text/white_space.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct TrimCase {
  const char* name;
  std::string input;
  std::string expected;
};

const TrimCase kTrimCases[] = {
      {"empty", "", ""},
      {"only spaces", "   \t ", ""},
      {"inner spaces kept", "  fix login page \t", "fix login page"},
      {"CR LF line end", "docs\r\n", "docs"},
      {"all ASCII white space", "\t\n\v\f\r x \t\n\v\f\r", "x"},
      {"NEL and no-break space", "\u0085\u00A0x\u00A0\u0085", "x"},
      {"ogham, en quad..hair space", "\u1680\u2000\u200Ax\u2005", "x"},
      {"line and paragraph separators", "\u2028x\u2029", "x"},
      {"narrow no-break, math space", "\u202Fx\u205F", "x"},
      {"ideographic space", "\u3000\u3000提交\u3000", "提交"},
      {"zero width space is not white space", "\u200Bx\u200B", "\u200Bx\u200B"},
      {"BOM is not white space", "\uFEFFx", "\uFEFFx"},
      {"mongolian vowel separator is not", "\u180Ex", "\u180Ex"},
      {"information separators are not", "\x1C\x1Fx\x1F", "\x1C\x1Fx\x1F"},
      {"invalid byte stops trimming", " \xFF x \xFF ", "\xFF x \xFF"},
      {"truncated sequence stops trimming", " \xE3\x80", "\xE3\x80"},
      {"overlong space is not white space", "\xC0\xA0x", "\xC0\xA0x"},
      {"stray continuation before NEL", "x\x80\xC2\x85", "x\x80"},
      {"NUL is not white space", " \0 "s, "\0"s},
      {"four-byte characters around space", "\U0001F600 \U0001F600 ", "\U0001F600 \U0001F600"},
      {"cut-off sequence after white space", "x \xF0\x9F", "x \xF0\x9F"},
};

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  for (const TrimCase& c : kTrimCases) {
    EXPECT_EQ(TrimWhiteSpace(c.input), c.expected) << c.name;
    // Trimming twice changes nothing.
    EXPECT_EQ(TrimWhiteSpace(TrimWhiteSpace(c.input)), c.expected) << c.name;
  }
}

// Whatever the pieces, the trimmer gives what trimming the whole text gives: split once at
// every byte, and cut into single bytes (every UTF-8 sequence cut apart).
TEST(WhiteSpaceTrimmer, GivesTheTrimmedTextHoweverItIsCut) {
  for (const TrimCase& c : kTrimCases) {
    std::vector<std::vector<std::string>> cuts;
    for (size_t at = 0; at <= c.input.size(); ++at) {
      cuts.push_back({c.input.substr(0, at), c.input.substr(at)});
    }
    std::vector<std::string> bytes;
    for (const char byte : c.input) bytes.emplace_back(1, byte);
    cuts.push_back(bytes);
    for (const std::vector<std::string>& pieces : cuts) {
      WhiteSpaceTrimmer trimmer;
      std::string given;
      for (const std::string& piece : pieces) given += trimmer.Take(piece);
      given += trimmer.End();
      EXPECT_EQ(given, c.expected) << c.name << ", cut into " << pieces.size() << " pieces, first "
                                   << pieces[0].size() << " bytes";
    }
  }
}

// Nothing is held back longer than it must be: text is given as soon as it is certain, trailing
// white space and a cut-off sequence only once something follows them.
TEST(WhiteSpaceTrimmer, GivesTextAsSoonAsItIsCertain) {
  WhiteSpaceTrimmer trimmer;
  EXPECT_EQ(trimmer.Take("\n  \xE3\x80"), "");
  EXPECT_EQ(trimmer.Take("\x80running linters... \xE3"), "running linters...");
  EXPECT_EQ(trimmer.Take("\x80\x80\n"), "");
  EXPECT_EQ(trimmer.Take("done"), " \u3000\ndone");
  EXPECT_EQ(trimmer.End(), "");
}

}  // namespace
