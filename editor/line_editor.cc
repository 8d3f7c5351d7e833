#include "editor/line_editor.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "text/utf8.h"
#include "text/white_space.h"
#include "text/width.h"

// ---- KeyDecoder ----

namespace {

constexpr char kEsc = 0x1b;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kTab = '\t';
constexpr char kDel = 0x7f;
// Cancel and Substitute abandon an escape sequence, as a terminal does.
constexpr char kCan = 0x18;
constexpr char kSub = 0x1a;
// No sequence the editor knows has a longer body; a longer one is still consumed whole.
constexpr size_t kLongestSequence = 16;

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

Key Plain(Key::Kind kind) { return Key{kind, {}}; }

// The key of a C0 control character or DEL typed outside a paste; false for those that have
// no meaning here (CR, LF and ESC are the caller's).
bool ControlKey(char byte, Key::Kind* kind) {
  switch (byte) {
    case 0x01: *kind = Key::Kind::kHome; return true;           // Ctrl-A
    case 0x02: *kind = Key::Kind::kLeft; return true;           // Ctrl-B
    case 0x04: *kind = Key::Kind::kEndOrDelete; return true;    // Ctrl-D
    case 0x05: *kind = Key::Kind::kEnd; return true;            // Ctrl-E
    case 0x06: *kind = Key::Kind::kRight; return true;          // Ctrl-F
    case 0x08: *kind = Key::Kind::kBackspace; return true;      // Ctrl-H
    case 0x0b: *kind = Key::Kind::kKillToEnd; return true;      // Ctrl-K
    case 0x0c: *kind = Key::Kind::kRedraw; return true;         // Ctrl-L
    case 0x0e: *kind = Key::Kind::kDown; return true;           // Ctrl-N
    case 0x10: *kind = Key::Kind::kUp; return true;             // Ctrl-P
    case 0x15: *kind = Key::Kind::kKillToStart; return true;    // Ctrl-U
    case 0x17: *kind = Key::Kind::kKillWord; return true;       // Ctrl-W
    case kDel: *kind = Key::Kind::kBackspace; return true;      // Backspace
    default: return false;
  }
}

// The key of a complete CSI (ESC [ body final) or SS3 (ESC O body final) sequence.
bool SequenceKey(bool csi, std::string_view body, char final, Key::Kind* kind) {
  const bool plain = body.empty() || (csi && body == "1");
  // Ctrl (5) and Alt (3) with Left or Right move by words.
  const bool word = csi && (body == "1;5" || body == "1;3");
  switch (final) {
    case 'A': *kind = Key::Kind::kUp; return plain;
    case 'B': *kind = Key::Kind::kDown; return plain;
    case 'C': *kind = word ? Key::Kind::kWordRight : Key::Kind::kRight; return plain || word;
    case 'D': *kind = word ? Key::Kind::kWordLeft : Key::Kind::kLeft; return plain || word;
    case 'H': *kind = Key::Kind::kHome; return plain;
    case 'F': *kind = Key::Kind::kEnd; return plain;
    case '~':
      if (!csi) return false;
      if (body == "1" || body == "7") *kind = Key::Kind::kHome;
      else if (body == "4" || body == "8") *kind = Key::Kind::kEnd;
      else if (body == "3") *kind = Key::Kind::kDelete;
      else return false;
      return true;
    default: return false;
  }
}

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte that starts none.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<Key>& keys) {
  std::string text;
  for (size_t i = 0; i < bytes.size();) {
    if (Step(bytes[i], text, keys)) ++i;
  }
  if (!text.empty()) keys.push_back(Key{Key::Kind::kText, std::move(text)});
}

bool KeyDecoder::pending() const { return state_ != State::kGround; }

void KeyDecoder::Expire() {
  state_ = State::kGround;
  pending_.clear();
  after_cr_ = false;
}

void KeyDecoder::Emit(Key::Kind kind, std::string& text, std::vector<Key>& keys) {
  if (!text.empty()) keys.push_back(Key{Key::Kind::kText, std::exchange(text, {})});
  keys.push_back(Plain(kind));
}

bool KeyDecoder::Step(char byte, std::string& text, std::vector<Key>& keys) {
  const bool after_cr = std::exchange(after_cr_, false);
  const auto u = static_cast<unsigned char>(byte);
  switch (state_) {
    case State::kGround: Ground(byte, after_cr, text, keys); return true;
    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::kCsi : State::kSs3;
        pending_.clear();
      } else if (byte == kEsc) {
        // ESC ESC: the first one stands alone and is dropped; the second may start a sequence.
      } else if (Utf8Length(u) != 0) {
        // Alt with a character beyond ASCII: the whole character goes with the ESC.
        state_ = State::kEscapeChar;
        utf8_left_ = Utf8Length(u) - 1;
      } else {
        state_ = State::kGround;
        if (!in_paste_ && (byte == 'b' || byte == 'B')) Emit(Key::Kind::kWordLeft, text, keys);
        if (!in_paste_ && (byte == 'f' || byte == 'F')) Emit(Key::Kind::kWordRight, text, keys);
      }
      return true;
    case State::kEscapeChar:
      if ((u & 0xc0) != 0x80) {
        state_ = State::kGround;
        return false;  // not part of the character: read it again on its own
      }
      if (--utf8_left_ == 0) state_ = State::kGround;
      return true;
    case State::kCsi:
    case State::kSs3:
      if (u >= 0x20 && u <= 0x3f) {
        // Parameters and intermediates; past the longest known key, more are not kept.
        if (pending_.size() <= kLongestSequence) pending_ += byte;
      } else if (u >= 0x40 && u <= 0x7e) {
        Finish(byte, text, keys);
      } else if (byte == kEsc) {
        state_ = State::kEscape;  // a new sequence replaces the unfinished one
      } else if (byte == kCan || byte == kSub) {
        state_ = State::kGround;
      } else if (byte == kDel) {
        // Ignored inside a sequence, as a terminal does.
      } else if (IsControl(u)) {
        // A control inside a sequence acts as a control; the sequence goes on.
        const State state = state_;
        state_ = State::kGround;
        Ground(byte, after_cr, text, keys);
        state_ = state;
      } else {
        state_ = State::kGround;
        return false;  // a byte beyond ASCII cannot be in a sequence: it is text
      }
      return true;
  }
  return true;
}

void KeyDecoder::Ground(char byte, bool after_cr, std::string& text, std::vector<Key>& keys) {
  const auto u = static_cast<unsigned char>(byte);
  if (!IsControl(u)) {
    text += byte;
  } else if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == kCr || byte == kLf) {
    after_cr_ = byte == kCr;
    // CR LF is one line break.
    if (byte == kLf && after_cr) return;
    if (in_paste_) text += ' ';
    else Emit(Key::Kind::kEnter, text, keys);
  } else if (in_paste_) {
    if (byte == kTab) text += ' ';
  } else if (Key::Kind kind; ControlKey(byte, &kind)) {
    Emit(kind, text, keys);
  }
}

void KeyDecoder::Finish(char final, std::string& text, std::vector<Key>& keys) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  if (csi && final == '~' && (pending_ == "200" || pending_ == "201")) {
    in_paste_ = pending_ == "200";
    return;
  }
  if (Key::Kind kind; !in_paste_ && SequenceKey(csi, pending_, final, &kind)) {
    Emit(kind, text, keys);
  }
}

// ---- LineEditor ----

namespace {

// Whether c is a character that takes no column of its own (a combining mark).
bool IsZeroWidth(std::string_view line, size_t at, const DecodedChar& c) {
  return c.valid && DisplayWidth(line.substr(at, c.length)) == 0;
}

// The end of the character that starts at `at` < line.size(): one code point and the
// zero-width ones after it.
size_t NextBoundary(std::string_view line, size_t at) {
  at += DecodeFirst(line.substr(at)).length;
  while (at < line.size()) {
    const DecodedChar c = DecodeFirst(line.substr(at));
    if (!IsZeroWidth(line, at, c)) break;
    at += c.length;
  }
  return at;
}

// The start of the character that ends at `at` > 0.
size_t PreviousBoundary(std::string_view line, size_t at) {
  while (at > 0) {
    const DecodedChar c = DecodeLast(line.substr(0, at));
    at -= c.length;
    if (!IsZeroWidth(line, at, c)) break;
  }
  return at;
}

// A character start at least four bytes before `at`, or 0. Decoding up to it never looks at a
// byte from `at` on (a UTF-8 sequence is at most four bytes long), so it stays a character
// start whatever an edit at `at` does.
size_t StartBefore(std::string_view line, size_t at) {
  size_t start = at;
  while (start > 0 && start + 4 > at) start = PreviousBoundary(line, start);
  return start;
}

// The first character start at or after `at`, counted from `start`, a character start before
// it. An edit can join bytes that were invalid apart into one character, or put a character
// before a combining mark; the cursor then goes past the whole character.
size_t AlignForward(std::string_view line, size_t start, size_t at) {
  while (start < at) start = NextBoundary(line, start);
  return start;
}

bool IsSpaceAt(std::string_view line, size_t at) {
  const DecodedChar c = DecodeFirst(line.substr(at));
  return c.valid && IsWhiteSpace(c.code_point);
}

// Where a word move to the left from `at` stops: back over white space, then over the word.
size_t WordStart(std::string_view line, size_t at) {
  while (at > 0 && IsSpaceAt(line, PreviousBoundary(line, at))) at = PreviousBoundary(line, at);
  while (at > 0 && !IsSpaceAt(line, PreviousBoundary(line, at))) at = PreviousBoundary(line, at);
  return at;
}

// Where a word move to the right from `at` stops: over white space, then to the word's end.
size_t WordEnd(std::string_view line, size_t at) {
  while (at < line.size() && IsSpaceAt(line, at)) at = NextBoundary(line, at);
  while (at < line.size() && !IsSpaceAt(line, at)) at = NextBoundary(line, at);
  return at;
}

}  // namespace

LineEditor::LineEditor(std::vector<std::string> history, std::string initial)
    : history_(std::move(history)), shown_(history_.size()), line_(std::move(initial)),
      cursor_(line_.size()) {}

void LineEditor::Replace(size_t from, size_t to, std::string_view text) {
  const size_t start = StartBefore(line_, from);
  line_.replace(from, to - from, text);
  cursor_ = AlignForward(line_, start, from + text.size());
  DropC1Controls(from);
}

void LineEditor::DropC1Controls(size_t at) {
  // U+0080 to U+009F (C2 80 to C2 9F) are controls as well (U+009B is a CSI). The pieces of
  // one may arrive in separate keys, or meet when what stood between them is deleted, so the
  // bytes on both sides of the change are looked at.
  size_t p = at > 0 ? at - 1 : 0;
  bool erased = false;
  size_t lowest = 0;  // where the first erased byte was
  while (p + 1 < line_.size() && p <= cursor_) {
    const auto second = static_cast<unsigned char>(line_[p + 1]);
    if (static_cast<unsigned char>(line_[p]) == 0xc2 && second >= 0x80 && second <= 0x9f) {
      line_.erase(p, 2);
      lowest = erased ? std::min(lowest, p) : p;
      erased = true;
      cursor_ = cursor_ >= p + 2 ? cursor_ - 2 : p;
      if (p > 0) --p;  // the bytes that now meet may make another
    } else {
      ++p;
    }
  }
  // Bytes that met may have become one character around the cursor: it goes past it.
  if (erased) {
    cursor_ = AlignForward(line_, StartBefore(line_, std::min(lowest, cursor_)), cursor_);
  }
}

void LineEditor::Show(size_t index) {
  if (shown_ == history_.size()) typed_ = line_;
  shown_ = index;
  line_ = shown_ == history_.size() ? typed_ : history_[shown_];
  cursor_ = line_.size();
}

LineEditor::Outcome LineEditor::Apply(const Key& key) {
  const size_t end = line_.size();
  switch (key.kind) {
    case Key::Kind::kText: {
      // Only printable text enters the line, whoever made the key.
      std::string text;
      std::copy_if(key.text.begin(), key.text.end(), std::back_inserter(text),
                   [](char c) { return !IsControl(static_cast<unsigned char>(c)); });
      Replace(cursor_, cursor_, text);
      break;
    }
    case Key::Kind::kEnter: return Outcome::kAccepted;
    case Key::Kind::kLeft:
      if (cursor_ > 0) cursor_ = PreviousBoundary(line_, cursor_);
      break;
    case Key::Kind::kRight:
      if (cursor_ < end) cursor_ = NextBoundary(line_, cursor_);
      break;
    case Key::Kind::kHome: cursor_ = 0; break;
    case Key::Kind::kEnd: cursor_ = end; break;
    case Key::Kind::kWordLeft: cursor_ = WordStart(line_, cursor_); break;
    case Key::Kind::kWordRight: cursor_ = WordEnd(line_, cursor_); break;
    case Key::Kind::kBackspace:
      if (cursor_ > 0) Replace(PreviousBoundary(line_, cursor_), cursor_, {});
      break;
    case Key::Kind::kEndOrDelete:
      if (line_.empty()) return Outcome::kEndOfInput;
      [[fallthrough]];
    case Key::Kind::kDelete:
      if (cursor_ < end) Replace(cursor_, NextBoundary(line_, cursor_), {});
      break;
    case Key::Kind::kKillToStart: Replace(0, cursor_, {}); break;
    case Key::Kind::kKillToEnd: Replace(cursor_, end, {}); break;
    case Key::Kind::kKillWord: Replace(WordStart(line_, cursor_), cursor_, {}); break;
    case Key::Kind::kUp:
      if (shown_ > 0) Show(shown_ - 1);
      break;
    case Key::Kind::kDown:
      if (shown_ < history_.size()) Show(shown_ + 1);
      break;
    case Key::Kind::kRedraw: break;
  }
  return Outcome::kEditing;
}

// ---- Drawing ----

namespace {

// Where the drawing's cursor is: a row from the prompt's first one, a column from the left.
struct Spot {
  size_t row = 0;
  size_t column = 0;
};

// ESC [ n <final>: a cursor move by n, nothing for 0.
void AppendMove(std::string& out, size_t n, char final) {
  if (n == 0) return;
  out += "\x1b[";
  out += std::to_string(n);
  out += final;
}

// Writes texts one after the other from the start of a row, breaking rows before a character
// that would pass `columns` (at least 2), and keeps the spot where the next one would go.
class Drawer {
 public:
  Drawer(std::string& out, size_t columns) : out_(out), columns_(columns) {}

  // Draws text; if mark is not npos, notes where the character that holds that offset lands.
  void Draw(std::string_view text, size_t mark, Spot* marked) {
    for (size_t at = 0; at < text.size();) {
      const DecodedChar c = DecodeFirst(text.substr(at));
      // Bytes that are not UTF-8, and controls (C0, DEL, C1), are shown, not sent.
      const bool shown_as_is = c.valid && c.code_point >= 0x20 &&
                               !(c.code_point >= 0x7f && c.code_point < 0xa0);
      const size_t width = shown_as_is ? DisplayWidth(text.substr(at, c.length)) : 1;
      if (width > 0 && spot_.column + width > columns_) BreakRow();
      if (at <= mark && mark < at + c.length) *marked = spot_;
      if (shown_as_is) {
        out_.append(text.substr(at, c.length));
      } else if (text[at] == '\n') {
        // A line break of a text given to the editor (an amended body's paragraphs): a mark
        // of its own, so that it is not taken for a damaged byte.
        out_ += "\x1b[7m\xe2\x86\xb5\x1b[27m";
      } else {
        out_ += "\x1b[7m\xef\xbf\xbd\x1b[27m";
      }
      spot_.column += width;
      at += c.length;
    }
    if (mark == text.size()) {
      // After the last character of a full row the cursor is on the next one.
      if (spot_.column >= columns_) BreakRow();
      *marked = spot_;
    }
  }

  Spot spot() const { return spot_; }

 private:
  void BreakRow() {
    out_ += "\r\n";
    ++spot_.row;
    spot_.column = 0;
  }

  std::string& out_;
  const size_t columns_;
  Spot spot_;
};

}  // namespace

std::string RenderLine(std::string_view prompt, std::string_view line, size_t cursor,
                       size_t columns, const ScreenPlace& previous, ScreenPlace* place) {
  std::string out;
  AppendMove(out, previous.cursor_row, 'A');
  out += "\r\x1b[J";
  // A wide character needs two columns: a narrower terminal is drawn as if it had two.
  Drawer drawer(out, std::max<size_t>(columns, 2));
  Spot cursor_spot;
  drawer.Draw(prompt, std::string_view::npos, nullptr);
  drawer.Draw(line, std::min(cursor, line.size()), &cursor_spot);
  const Spot end = drawer.spot();
  if (cursor_spot.row != end.row || cursor_spot.column != end.column) {
    AppendMove(out, end.row - cursor_spot.row, 'A');
    out += '\r';
    AppendMove(out, cursor_spot.column, 'C');
  }
  *place = ScreenPlace{end.row + 1, cursor_spot.row, end.column == 0 && end.row > 0};
  return out;
}

std::string LeaveLine(const ScreenPlace& place) {
  std::string out;
  AppendMove(out, place.rows - 1 - std::min(place.cursor_row, place.rows - 1), 'B');
  out += place.last_row_empty ? "\r" : "\r\n";
  return out;
}
