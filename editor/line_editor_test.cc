#include "editor/line_editor.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Kind = Key::Kind;

// The keys as one readable string: names separated by spaces, adjacent text joined (how text
// is cut into keys depends on how the bytes were cut into reads).
std::string Describe(const std::vector<Key>& keys) {
  static const char* const kNames[] = {
      "Text",      "Enter",       "Left",        "Right",     "Home",   "End",
      "WordLeft",  "WordRight",   "Backspace",   "Delete",    "EndOrDelete",
      "KillToStart", "KillToEnd", "KillWord",    "Up",        "Down",   "Redraw",
  };
  std::string out;
  bool in_text = false;
  for (const Key& key : keys) {
    if (key.kind == Kind::kText) {
      if (!in_text) out += out.empty() ? "[" : " [";
      out += key.text;
      in_text = true;
      continue;
    }
    if (in_text) out += "]";
    in_text = false;
    if (!out.empty()) out += " ";
    out += kNames[static_cast<int>(key.kind)];
  }
  if (in_text) out += "]";
  return out;
}

std::string DecodeInPieces(const std::vector<std::string_view>& pieces) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (std::string_view piece : pieces) decoder.Feed(piece, keys);
  return Describe(keys);
}

TEST(KeyDecoder, TurnsBytesIntoKeysHoweverTheReadsCutThem) {
  const std::string long_csi = "\x1b[" + std::string(100, '1') + "~x";
  static const char kOtherControls[] =
      "a\0\x03\x07\t\x0f\x11\x12\x13\x14\x16\x18\x19\x1a\x1c\x1d\x1e\x1f" "b";
  struct Case {
    std::string bytes;
    const char* keys;
  };
  const Case cases[] = {
      // Arrows, CSI and SS3.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "Up Down Right Left"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "Up Down Right Left"},
      {"\x1b[1A\x1b[1D", "Up Left"},
      // Home and End in every form.
      {"\x1b[H\x1b[1~\x1b[7~\x1bOH", "Home Home Home Home"},
      {"\x1b[F\x1b[4~\x1b[8~\x1bOF", "End End End End"},
      {"\x1b[3~", "Delete"},
      // Word moves: Ctrl and Alt with Left and Right, Alt-B and Alt-F.
      {"\x1b[1;5D\x1b[1;3D\x1b" "b\x1b" "B", "WordLeft WordLeft WordLeft WordLeft"},
      {"\x1b[1;5C\x1b[1;3C\x1b" "f\x1b" "F", "WordRight WordRight WordRight WordRight"},
      // Control characters with a meaning.
      {"\x01\x02\x04\x05\x06\x08", "Home Left EndOrDelete End Right Backspace"},
      {"\x0b\x0c\x0e\x10\x15\x17\x7f", "KillToEnd Redraw Down Up KillToStart KillWord Backspace"},
      // Line breaks: CR LF is one Enter, LF CR and CR CR are two.
      {"\r", "Enter"},
      {"\n", "Enter"},
      {"a\r\nb", "[a] Enter [b]"},
      {"\n\r\r", "Enter Enter Enter"},
      // Text, gathered; bytes beyond ASCII pass through, valid or not.
      {"ab c~", "[ab c~]"},
      {"中文\xff\xe4\xb8", "[中文\xff\xe4\xb8]"},
      // Other controls are dropped, TAB too.
      {std::string(kOtherControls, sizeof kOtherControls - 1), "[ab]"},
      // Unknown sequences are consumed whole.
      {"a\x1b[5~\x1b[1;2A\x1b[3;5~\x1b[?25h\x1b[ q\x1b[>0;1;2cb", "[ab]"},
      {"a\x1bOP\x1bO5D\x1bxb", "[ab]"},
      {long_csi, "[x]"},
      // Alt with a character beyond ASCII takes the whole character.
      {"\x1b中a", "[a]"},
      {"\x1b\xe4" "a", "[a]"},
      // ESC ESC: the first one is dropped, the second starts a sequence.
      {"\x1b\x1b[D", "Left"},
      // Inside a sequence a control acts and the sequence goes on; CAN cancels it; a byte
      // beyond ASCII ends it and is text.
      {"\x1b[1\x02;5D", "Left WordLeft"},
      {"\x1b[1\x18" "D", "[D]"},
      {"\x1b[1\xe4\xb8\xad", "[中]"},
      // A paste: line breaks and tabs become spaces, other controls and sequences vanish,
      // keys mean nothing until it ends.
      {"\x1b[200~a\r\nb\nc\rd\te\x01\x7f\x1b[D\x1b" "b\x1b[200~ f\x1b[201~\r",
       "[a b c d e f] Enter"},
      {"\x1b[200~\r\n\r\n\x1b[201~\x01", "[  ] Home"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeInPieces({c.bytes}), c.keys) << Describe({{Kind::kText, c.bytes}});
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      const std::string_view bytes = c.bytes;
      EXPECT_EQ(DecodeInPieces({bytes.substr(0, cut), bytes.substr(cut)}), c.keys)
          << "cut at " << cut << " of " << Describe({{Kind::kText, c.bytes}});
    }
    std::vector<std::string_view> single_bytes;
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      single_bytes.push_back(std::string_view(c.bytes).substr(i, 1));
    }
    EXPECT_EQ(DecodeInPieces(single_bytes), c.keys) << "byte by byte";
  }
}

TEST(KeyDecoder, DropsAnUnfinishedSequenceThatExpires) {
  struct Case {
    const char* before;
    const char* after;
    const char* keys;
  };
  const Case cases[] = {
      {"\x1b", "b", "[b]"},
      {"\x1b[1;", "5D", "[5D]"},
      {"\x1bO", "A", "[A]"},
      {"\x1b\xe4", "\xb8\xad", "[\xb8\xad]"},
      {"a\r", "\n", "[a] Enter Enter"},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.Feed(c.before, keys);
    decoder.Expire();
    EXPECT_FALSE(decoder.pending()) << c.before;
    decoder.Feed(c.after, keys);
    EXPECT_EQ(Describe(keys), c.keys) << c.before;
  }
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.Feed("\x1b[1", keys);
  EXPECT_TRUE(decoder.pending());
  decoder.Feed("~", keys);
  EXPECT_FALSE(decoder.pending());
}

Key K(Kind kind) { return Key{kind, {}}; }
Key T(std::string text) { return Key{Kind::kText, std::move(text)}; }

// A line with its cursor shown as '|'.
std::string Show(const LineEditor& editor) {
  std::string shown = editor.line();
  shown.insert(editor.cursor(), "|");
  return shown;
}

TEST(LineEditor, EditsByCharactersAndWords) {
  struct Case {
    const char* start;  // the line, the cursor at '|'
    std::vector<Key> keys;
    const char* end;
    LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
  };
  const Case cases[] = {
      // Moving by characters: ASCII, wide, combining marks, invalid bytes.
      {"ab|c", {K(Kind::kLeft)}, "a|bc"},
      {"|abc", {K(Kind::kLeft), K(Kind::kBackspace)}, "|abc"},
      {"a|bc", {K(Kind::kRight), K(Kind::kRight), K(Kind::kRight)}, "abc|"},
      {"中文|", {K(Kind::kLeft)}, "中|文"},
      {"中|文", {K(Kind::kRight)}, "中文|"},
      {"e\u0301|x", {K(Kind::kLeft)}, "|e\u0301x"},
      {"|e\u0301x", {K(Kind::kRight)}, "e\u0301|x"},
      {"\u0301\u0301|a", {K(Kind::kLeft)}, "|\u0301\u0301a"},
      {"a\xff|", {K(Kind::kLeft)}, "a|\xff"},
      {"\xe4\xb8|", {K(Kind::kLeft)}, "\xe4|\xb8"},
      {"a|b", {K(Kind::kHome)}, "|ab"},
      {"a|b", {K(Kind::kEnd)}, "ab|"},
      // Deleting characters.
      {"ab|c", {K(Kind::kBackspace)}, "a|c"},
      {"中文|x", {K(Kind::kBackspace)}, "中|x"},
      {"e\u0301|", {K(Kind::kBackspace)}, "|"},
      {"a\xff|b", {K(Kind::kBackspace)}, "a|b"},
      {"a|bc", {K(Kind::kDelete)}, "a|c"},
      {"|中文", {K(Kind::kDelete)}, "|文"},
      {"|e\u0301x", {K(Kind::kDelete)}, "|x"},
      {"ab|", {K(Kind::kDelete)}, "ab|"},
      // Bytes that join into one character once what stood between them is gone.
      {"\xe4|a\xb8\xad", {K(Kind::kDelete)}, "中|"},
      // Ctrl-D deletes on a line that has text, ends the input on an empty one.
      {"a|b", {K(Kind::kEndOrDelete)}, "a|"},
      {"ab|", {K(Kind::kEndOrDelete)}, "ab|"},
      {"|", {K(Kind::kEndOrDelete)}, "|", LineEditor::Outcome::kEndOfInput},
      {"a|", {K(Kind::kBackspace), K(Kind::kEndOrDelete)}, "|",
       LineEditor::Outcome::kEndOfInput},
      {"a|b", {K(Kind::kEnter)}, "a|b", LineEditor::Outcome::kAccepted},
      {"|", {K(Kind::kEnter)}, "|", LineEditor::Outcome::kAccepted},
      // Inserting text; a control character never enters, whoever made the key.
      {"a|c", {T("b")}, "ab|c"},
      {"中|", {T("文字")}, "中文字|"},
      {"|\u0301", {T("e")}, "e\u0301|"},
      {"a|", {T("x\x1b[Dy\tz\x7f\r\n")}, "ax[Dyz|"},
      // Killing.
      {"ab|cd", {K(Kind::kKillToStart)}, "|cd"},
      {"ab|cd", {K(Kind::kKillToEnd)}, "ab|"},
      {"中文|测试", {K(Kind::kKillToEnd)}, "中文|"},
      {"foo bar  |baz", {K(Kind::kKillWord)}, "foo |baz"},
      {"foo|", {K(Kind::kKillWord)}, "|"},
      {"  |x", {K(Kind::kKillWord)}, "|x"},
      {"中文 测试|", {K(Kind::kKillWord)}, "中文 |"},
      {"a\xff\xfe|", {K(Kind::kKillWord)}, "|"},
      // Moving by words; white space is Unicode's (U+3000 is the ideographic space).
      {"foo bar  |", {K(Kind::kWordLeft)}, "foo |bar  "},
      {"foo b|ar", {K(Kind::kWordLeft)}, "foo |bar"},
      {"|foo", {K(Kind::kWordLeft)}, "|foo"},
      {"中文\u3000测|试", {K(Kind::kWordLeft)}, "中文\u3000|测试"},
      {"|  foo bar", {K(Kind::kWordRight)}, "  foo| bar"},
      {"fo|o bar", {K(Kind::kWordRight)}, "foo| bar"},
      {"中|文\u3000测试", {K(Kind::kWordRight), K(Kind::kWordRight)}, "中文\u3000测试|"},
      // Ctrl-L changes nothing.
      {"a|b", {K(Kind::kRedraw)}, "a|b"},
  };
  for (const Case& c : cases) {
    const std::string start = c.start;
    const size_t bar = start.find('|');
    LineEditor editor({}, start.substr(bar + 1));
    editor.Apply(K(Kind::kHome));
    editor.Apply(T(start.substr(0, bar)));
    ASSERT_EQ(Show(editor), start);
    LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
    for (const Key& key : c.keys) outcome = editor.Apply(key);
    EXPECT_EQ(Show(editor), c.end) << c.start;
    EXPECT_EQ(outcome, c.outcome) << c.start;
  }
}

TEST(LineEditor, WalksTheHistoryAndKeepsTheTypedLine) {
  struct Step {
    Key key;
    const char* shown;
  };
  const Step steps[] = {
      {K(Kind::kDown), "dr|aft"},  // nothing later than the typed line
      {K(Kind::kUp), "two|"},
      {K(Kind::kUp), "one|"},
      {K(Kind::kUp), "one|"},  // nothing earlier
      {K(Kind::kDown), "two|"},
      {T("!"), "two!|"},  // an answer shown is edited as a copy
      {K(Kind::kUp), "one|"},
      {K(Kind::kDown), "two|"},
      {K(Kind::kDown), "draft|"},  // the typed line comes back
      {K(Kind::kDown), "draft|"},
  };
  LineEditor editor({"one", "two"}, "aft");
  editor.Apply(K(Kind::kHome));
  editor.Apply(T("dr"));
  for (const Step& step : steps) {
    editor.Apply(step.key);
    EXPECT_EQ(Show(editor), step.shown);
  }
  LineEditor no_history({}, "x");
  no_history.Apply(K(Kind::kUp));
  EXPECT_EQ(Show(no_history), "x|");
}

bool HasControl(std::string_view text) {
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

// A C0 control, DEL, or a C1 control (U+0080 to U+009F) encoded in UTF-8.
bool HasAnyControl(std::string_view text) {
  if (HasControl(text)) return true;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (static_cast<unsigned char>(text[i]) == 0xc2 && second >= 0x80 && second <= 0x9f) {
      return true;
    }
  }
  return false;
}

// Random bytes, heavy in what starts and fills escape sequences and pastes, never put a
// control character into the line nor leave the cursor inside a character.
TEST(LineEditor, RandomInputNeverPutsAControlIntoTheLine) {
  static const char* const kPieces[] = {
      "\x1b", "\x1b", "[", "O", "0", "1", "2", "3", ";", "~", "A", "D", "H", "b", " ", "a",
      "\r", "\n", "\t", "\x01", "\x04", "\x08", "\x17", "\x7f", "\x18", "\x1b[200~",
      "\x1b[201~", "\xe4", "\xb8", "\xad", "\xcc\x81", "\xff", "\xc2", "\x9b", "\xc2\x85",
  };
  std::mt19937 random(20261215);
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<size_t> length(1, 8);
  for (int run = 0; run < 200; ++run) {
    KeyDecoder decoder;
    LineEditor editor({"old\xff", "中文"});
    for (int read = 0; read < 50; ++read) {
      std::string bytes;
      for (size_t n = length(random); n > 0; --n) bytes += kPieces[pick(random)];
      std::vector<Key> keys;
      decoder.Feed(bytes, keys);
      if (read % 7 == 0) decoder.Expire();
      for (const Key& key : keys) {
        ASSERT_FALSE(HasControl(key.text)) << Describe({key});
        if (editor.Apply(key) != LineEditor::Outcome::kEditing) editor = LineEditor();
        ASSERT_FALSE(HasAnyControl(editor.line()))
            << testing::PrintToString(key.text) << " gives " << testing::PrintToString(editor.line());
        // Left then Right comes back only from the start of a character.
        if (editor.cursor() > 0) {
          LineEditor moved = editor;
          moved.Apply(K(Kind::kLeft));
          moved.Apply(K(Kind::kRight));
          ASSERT_EQ(moved.cursor(), editor.cursor()) << Describe({{Kind::kText, editor.line()}});
        }
      }
    }
  }
}

TEST(RenderLine, DrawsWrappedRowsAndPlacesTheCursor) {
  struct Case {
    const char* name;
    const char* prompt;
    std::string line;
    size_t cursor, columns;
    ScreenPlace previous;
    std::string bytes;
    ScreenPlace place;
  };
  const Case cases[] = {
      {"short line, cursor at the end", "> ", "abc", 3, 10, {}, "\r\x1b[J> abc", {1, 0}},
      {"short line, cursor inside", "> ", "abc", 1, 10, {}, "\r\x1b[J> abc\r\x1b[3C", {1, 0}},
      {"cursor on the first column", "", "abc", 0, 10, {}, "\r\x1b[Jabc\r", {1, 0}},
      {"exact fit, cursor at the end: a fresh row", "> ", "abc", 3, 5, {},
       "\r\x1b[J> abc\r\n", {2, 1, true}},
      {"prompt fills the row, empty line", "> ", "", 0, 2, {}, "\r\x1b[J> \r\n", {2, 1, true}},
      {"exact fit, cursor inside", "> ", "abc", 0, 5, {}, "\r\x1b[J> abc\r\x1b[2C", {1, 0}},
      {"wide character fits the last two columns", "> ", "ab中文", 2, 6, {},
       "\r\x1b[J> ab中\r\n文\x1b[1A\r\x1b[4C", {2, 0}},
      {"wide character at the last column starts the next row", "范围：", "a中", 1, 8, {},
       "\r\x1b[J范围：a\r\n中\r", {2, 1}},
      {"wrap, cursor on the second row", "> ", "abcdefghij", 5, 5, {},
       "\r\x1b[J> abc\r\ndefgh\r\nij\x1b[1A\r\x1b[2C", {3, 1}},
      {"redraw from the third row", "> ", "abcdefghij", 10, 5, {3, 2},
       "\x1b[2A\r\x1b[J> abc\r\ndefgh\r\nij", {3, 2}},
      {"combining mark stays on its row", "> ", "ab\u0301c", 5, 4, {},
       "\r\x1b[J> ab\u0301\r\nc", {2, 1}},
      {"invalid bytes and controls shown in reverse video", "", "a\xff\x01", 3, 10, {},
       "\r\x1b[Ja\x1b[7m\xef\xbf\xbd\x1b[27m\x1b[7m\xef\xbf\xbd\x1b[27m", {1, 0}},
      {"a line feed shown as a return arrow in reverse video", "", "a\n\nb", 4, 10, {},
       "\r\x1b[Ja\x1b[7m\u21b5\x1b[27m\x1b[7m\u21b5\x1b[27mb", {1, 0}},
      {"one column is drawn as two", "", "中a", 4, 1, {}, "\r\x1b[J中\r\na", {2, 1}},
      {"no columns are drawn as two", "", "ab", 2, 0, {}, "\r\x1b[Jab\r\n", {2, 1, true}},
  };
  for (const Case& c : cases) {
    ScreenPlace place{99, 99};
    EXPECT_EQ(RenderLine(c.prompt, c.line, c.cursor, c.columns, c.previous, &place), c.bytes)
        << c.name;
    EXPECT_EQ(place.rows, c.place.rows) << c.name;
    EXPECT_EQ(place.cursor_row, c.place.cursor_row) << c.name;
    EXPECT_EQ(place.last_row_empty, c.place.last_row_empty) << c.name;
  }
}

TEST(LeaveLine, EndsAtTheStartOfTheRowBelowTheText) {
  struct Case {
    ScreenPlace place;
    const char* bytes;
  };
  const Case cases[] = {
      {{1, 0}, "\r\n"},
      {{2, 1}, "\r\n"},
      {{3, 1}, "\x1b[1B\r\n"},
      {{3, 0}, "\x1b[2B\r\n"},
      // The cursor went to an empty row after a full one: that row is the fresh one.
      {{2, 1, true}, "\r"},
      {{3, 0, true}, "\x1b[2B\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeaveLine(c.place), c.bytes) << c.place.rows << " " << c.place.cursor_row;
  }
}

}  // namespace
