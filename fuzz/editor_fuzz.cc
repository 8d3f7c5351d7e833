// The line editor over any typed bytes: the keys do not depend on how the bytes were cut into
// reads, no control byte reaches a key's text or the line, the cursor stays at the start of a
// character, and the drawing holds only its own sequences, in rows no wider than the terminal.
// Input: one byte of terminal width (0-39), one byte that says where to cut the reads, then
// the bytes typed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/line_editor.h"
#include "fuzz/reference.h"
#include "text/width.h"

namespace {

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

// The keys with adjacent text joined, as a string that compares whole key lists.
std::string Joined(const std::vector<Key>& keys) {
  std::string out;
  bool in_text = false;
  for (const Key& key : keys) {
    if (key.kind == Key::Kind::kText) {
      if (!in_text) out += '\0';
      out += key.text;
      in_text = true;
    } else {
      out += '\x01';
      out += static_cast<char>('A' + static_cast<int>(key.kind));
      in_text = false;
    }
  }
  return out;
}

std::vector<Key> Decode(const std::vector<std::string_view>& reads) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (std::string_view read : reads) decoder.Feed(read, keys);
  return keys;
}

// Checks a drawing: after CR ESC [ J, rows of text separated by CR LF, where ESC appears only
// in ESC [ 7 m, ESC [ 27 m and the final moves ESC [ n A and ESC [ n C, each row no wider than
// columns (at least 2).
void CheckDrawing(std::string_view bytes, size_t columns, const ScreenPlace& place) {
  FUZZ_CHECK(bytes.substr(0, 4) == "\r\x1b[J", "a fresh drawing starts with CR and a clear");
  bytes.remove_prefix(4);
  size_t rows = 1;
  std::string row;
  auto end_row = [&] {
    FUZZ_CHECK(DisplayWidth(row) <= std::max<size_t>(columns, 2), "no row is too wide");
    row.clear();
  };
  while (!bytes.empty()) {
    if (bytes.substr(0, 2) == "\r\n") {
      end_row();
      ++rows;
      bytes.remove_prefix(2);
    } else if (bytes[0] == '\x1b') {
      const size_t end = bytes.find_first_not_of("0123456789", 2);
      FUZZ_CHECK(bytes.substr(0, 2) == "\x1b[" && end != std::string_view::npos,
                 "only CSI sequences are drawn");
      const std::string_view sequence = bytes.substr(0, end + 1);
      FUZZ_CHECK(sequence == "\x1b[7m" || sequence == "\x1b[27m" || sequence.back() == 'A' ||
                     sequence.back() == 'C',
                 "only reverse video and cursor moves");
      bytes.remove_prefix(sequence.size());
    } else if (bytes[0] == '\r') {
      bytes.remove_prefix(1);
    } else {
      FUZZ_CHECK(!HasControl(bytes.substr(0, 1)), "no control byte is drawn");
      row += bytes[0];
      bytes.remove_prefix(1);
    }
  }
  end_row();
  FUZZ_CHECK(rows == place.rows && place.cursor_row < place.rows, "the place counts the rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t columns = data[0] % 40;
  const std::string_view typed(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t cut = typed.empty() ? 0 : data[1] % (typed.size() + 1);

  const std::vector<Key> keys = Decode({typed});
  FUZZ_CHECK(Joined(keys) == Joined(Decode({typed.substr(0, cut), typed.substr(cut)})),
             "the keys do not depend on where the reads are cut");

  LineEditor editor({"earlier \xff answer", "中文"});
  ScreenPlace place;
  for (const Key& key : keys) {
    FUZZ_CHECK(!HasControl(key.text), "no control byte in a key's text");
    if (editor.Apply(key) != LineEditor::Outcome::kEditing) editor = LineEditor();
    FUZZ_CHECK(!HasControl(editor.line()), "no control byte in the line");
    FUZZ_CHECK(editor.cursor() <= editor.line().size(), "the cursor is in the line");
    if (editor.cursor() > 0) {
      LineEditor moved = editor;
      moved.Apply(Key{Key::Kind::kLeft, {}});
      moved.Apply(Key{Key::Kind::kRight, {}});
      FUZZ_CHECK(moved.cursor() == editor.cursor(), "the cursor is at a character's start");
    }
  }
  const std::string drawing =
      RenderLine("范围：", editor.line(), editor.cursor(), columns, ScreenPlace{}, &place);
  CheckDrawing(drawing, columns, place);
  return 0;
}
