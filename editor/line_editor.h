// A line editor as a small state machine with no terminal in it: bytes typed on a terminal go
// in (KeyDecoder turns them into keys), the line and the cursor come out (LineEditor), and the
// screen is drawn again from that state (RenderLine). The terminal's modes, its size and its
// signals are base/terminal.h's; app/ joins the two.
#ifndef CCOMMIT_EDITOR_LINE_EDITOR_H_
#define CCOMMIT_EDITOR_LINE_EDITOR_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One key, or one piece of text, typed on the terminal.
struct Key {
  enum class Kind {
    kText,        // text: printable characters (a paste's line breaks and tabs became spaces)
    kEnter,       // CR or LF outside a paste
    kLeft,        // Left, Ctrl-B
    kRight,       // Right, Ctrl-F
    kHome,        // Home, Ctrl-A
    kEnd,         // End, Ctrl-E
    kWordLeft,    // Alt-B, Ctrl-Left, Alt-Left
    kWordRight,   // Alt-F, Ctrl-Right, Alt-Right
    kBackspace,   // DEL (0x7f), Ctrl-H
    kDelete,      // Delete (ESC [ 3 ~)
    kEndOrDelete, // Ctrl-D: the end of input on an empty line, else Delete
    kKillToStart, // Ctrl-U
    kKillToEnd,   // Ctrl-K
    kKillWord,    // Ctrl-W: the word before the cursor, and the spaces after it
    kUp,          // Up, Ctrl-P: the earlier answer before the one shown
    kDown,        // Down, Ctrl-N: the later one
    kRedraw,      // Ctrl-L
  };
  Kind kind;
  std::string text;  // for kText only
};

// Turns typed bytes into keys. Escape sequences (CSI, SS3, Alt-<key>) may arrive split across
// reads: an unfinished one waits for the next Feed. A sequence the editor does not know is
// consumed whole and gives no key; so does every C0 control character without a meaning here.
// A bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~) gives its text as kText: its CR LF, CR, LF
// and tab become one space each, its other control characters are dropped. Bytes that are not
// valid UTF-8 pass through as text (the editor shows them, see RenderLine). Printable bytes
// that arrive together come as one kText.
//
// The sequences known, with ESC [ (CSI) or ESC O (SS3) before them: A B C D (Up, Down, Right,
// Left, also as CSI 1 A and so on), H and F (Home, End); CSI only: 1 ~ and 7 ~ (Home), 4 ~ and
// 8 ~ (End), 3 ~ (Delete), 1;5 C and 1;3 C (WordRight), 1;5 D and 1;3 D (WordLeft). ESC b or B
// is WordLeft, ESC f or F WordRight. A CSI or SS3 sequence is ESC [ or ESC O, any bytes
// 0x20-0x3F, and a final byte 0x40-0x7E. Inside one, as on a terminal, a control character
// acts on its own and the sequence goes on, CAN and SUB abandon it, ESC starts a new one, and
// a byte from 0x80 abandons it and is text. ESC and any other single byte is consumed; ESC
// and the lead byte of a UTF-8 character takes the whole character; ESC ESC drops the first
// ESC only, so that ESC ESC [ D is Left. An LF right after a CR, in the same read or the next
// one, is part of the same line break.
class KeyDecoder {
 public:
  // Appends to keys every key that bytes complete.
  void Feed(std::string_view bytes, std::vector<Key>& keys);
  // Whether an unfinished escape sequence waits for more bytes.
  bool pending() const;
  // No more bytes came in time after a lone ESC or an unfinished sequence: it is dropped. A
  // paste under way goes on (its end is a sequence that is still to come).
  void Expire();

 private:
  enum class State {
    kGround,      // no sequence begun
    kEscape,      // after ESC
    kEscapeChar,  // after ESC and the first byte of a UTF-8 character
    kCsi,         // after ESC [
    kSs3,         // after ESC O
  };
  // Takes one byte; false when the byte ended an unfinished sequence without being part of
  // it, and must be taken again.
  bool Step(char byte, std::string& text, std::vector<Key>& keys);
  // A byte outside any sequence.
  void Ground(char byte, bool after_cr, std::string& text, std::vector<Key>& keys);
  // The final byte of a CSI or SS3 sequence.
  void Finish(char final, std::string& text, std::vector<Key>& keys);
  // Appends the text gathered so far, then the key.
  static void Emit(Key::Kind kind, std::string& text, std::vector<Key>& keys);

  State state_ = State::kGround;
  std::string pending_;     // the body of an unfinished CSI or SS3 sequence (after ESC [ or O)
  size_t utf8_left_ = 0;    // in kEscapeChar, the continuation bytes still expected
  bool after_cr_ = false;   // the last byte was CR: an LF right after it is the same break
  bool in_paste_ = false;   // between ESC [ 200 ~ and ESC [ 201 ~
};

// The answer being edited: its text (UTF-8, which may hold invalid bytes typed on a terminal
// that is not UTF-8) and the cursor, a byte offset into it that is always at the start of a
// character. Movements and deletions act on one character together with the zero-width
// characters (combining marks) that follow it. A word is a run of characters that are not
// white space.
class LineEditor {
 public:
  enum class Outcome {
    kEditing,     // the answer is not finished
    kAccepted,    // Enter: line() is the answer
    kEndOfInput,  // Ctrl-D on an empty line
  };

  // history: the earlier answers to the same question, oldest first; Up shows them from the
  // newest back, Down comes forward again to the text being typed, kept as it was. An answer
  // shown is edited as a copy, which is forgotten when Up or Down shows another; the cursor
  // goes to the end of what is shown. initial: the text the line starts with, the cursor at
  // its end.
  explicit LineEditor(std::vector<std::string> history = {}, std::string initial = {});

  Outcome Apply(const Key& key);

  const std::string& line() const { return line_; }
  size_t cursor() const { return cursor_; }

 private:
  // Replaces the bytes [from, to) with text and puts the cursor after it.
  void Replace(size_t from, size_t to, std::string_view text);
  // Shows history_[index], or the line being typed for index == history_.size().
  // Removes the C1 control characters that a change at byte at may have completed.
  void DropC1Controls(size_t at);
  void Show(size_t index);

  std::vector<std::string> history_;
  size_t shown_;        // index into history_, history_.size() for the line being typed
  std::string typed_;   // the line being typed, kept while an earlier answer is shown
  std::string line_;
  size_t cursor_ = 0;
};

// Where drawing left the cursor, relative to the first row of the prompt.
struct ScreenPlace {
  size_t rows = 1;        // rows the prompt and the line take
  size_t cursor_row = 0;  // the row the cursor is on, 0 the prompt's first row
  // The last row is empty: the cursor went there after a full row. Leaving needs no new line.
  bool last_row_empty = false;
};

// The bytes that draw prompt and line again from the start of the prompt's first row (the
// cursor being at previous.cursor_row of what was drawn before; a fresh place for the first
// drawing, or after the terminal was given away and taken back), clear what the previous
// drawing left below, and put the cursor at its place. Lines longer than columns wrap onto
// further rows: a wide character that does not fit on a row starts the next one. Columns are
// counted with the text library's display widths; every byte that is not valid UTF-8, and
// every control character (C0, DEL, C1) that a line given to the editor might hold, is shown
// as U+FFFD in reverse video and takes one column, but a line feed (the paragraphs of an
// amended body) as U+21B5 (a return arrow) in reverse video: nothing in the line can act on
// the terminal. The prompt holds no control character. Rows end with an explicit CR LF, so that
// the drawing does not depend on the terminal's automatic margins; when the cursor is after
// the last character of a full row, a CR LF puts it at the start of the next one, where the
// terminal would put the next character. Fewer than 2 columns are drawn as 2, the least that
// holds a wide character (the terminal's own wrapping then breaks the rows further). Gives
// the bytes and sets *place to where the cursor is now.
std::string RenderLine(std::string_view prompt, std::string_view line, size_t cursor,
                       size_t columns, const ScreenPlace& previous, ScreenPlace* place);

// The bytes that leave the drawing, the cursor below its last row at the start of a fresh
// line, as the terminal's own echo of Enter would: after an answer, and before the terminal
// is given away (Ctrl-Z, a signal).
std::string LeaveLine(const ScreenPlace& place);

#endif  // CCOMMIT_EDITOR_LINE_EDITOR_H_
