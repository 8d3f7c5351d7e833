// Scripting the fake git and reading its record (see fake_git.h).

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fake_git.h"

namespace fake_git {

namespace {

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for any other character, so a result
// of 0 or more doubles as the test for a digit in Decode.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// nullopt means only that the file could not be opened, which lets ReadRecord tell an absent file
// from an empty one. A read error ends the loop like the end of the file, and the bytes read so
// far are returned.
std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return content;
}

// NUL ends an item rather than separating two: "a\0\0b\0" gives "a", "" and "b", with no empty
// item after the last NUL. A tail without its NUL is kept as the last item.
std::vector<std::string> SplitNul(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\0', start);
    if (end == std::string::npos) {
      items.push_back(text.substr(start));
      break;
    }
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

std::map<int, std::string> ParseDescriptors(const std::string& text) {
  std::map<int, std::string> fds;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t space = line.find(' ');
    // Lines that do not start with a number, such as "unavailable", are skipped. Only the first
    // space splits, so a target may itself contain spaces.
    if (space != std::string::npos && line[0] >= '0' && line[0] <= '9') {
      fds[std::atoi(line.c_str())] = line.substr(space + 1);
    }
    start = end + 1;
  }
  return fds;
}

uint64_t MaskAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  // Without the label every bit is set, so Record::Has reports each signal as present.
  if (at == std::string::npos) return ~uint64_t{0};
  // strtoull skips the tab after the label and stops at the line's end. A mask of 0000000000000200
  // has bit 9 set, which is signal 10.
  return std::strtoull(text.c_str() + at + label.size(), nullptr, 16);
}

}  // namespace

std::string Encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // A plain char may be negative, and the shift below would then index before kHex. As unsigned,
    // 0xE3 gives 14 and 3, hence "%E3".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

std::string Decode(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

std::string Out(std::string_view text) { return "out:" + Encode(text); }
std::string Err(std::string_view text) { return "err:" + Encode(text); }
std::string OutBytes(size_t count) { return "outbytes:" + std::to_string(count); }
std::string Exit(int status) { return "exit:" + std::to_string(status); }
// The signal is not encoded, so it must not contain a comma, which would start another action.
std::string Kill(std::string_view signal) { return "kill:" + std::string(signal); }
std::string KillCore(std::string_view signal) { return "killcore:" + std::string(signal); }
std::string Background(int milliseconds, std::string_view text) {
  // Encode turns a colon in the text into %3A, so the second colon always marks the end of the
  // number.
  return "background:" + std::to_string(milliseconds) + ":" + Encode(text);
}
std::string Sleep(int milliseconds) { return "sleep:" + std::to_string(milliseconds); }
std::string Ready(std::string_view fifo) { return "ready:" + Encode(fifo); }
std::string Hold() { return "hold"; }
std::string MessageToDir() { return "message-to-dir"; }

// Joins without escaping: the builders have already encoded commas within texts as %2C. An empty
// list gives an empty string.
std::string Actions(const std::vector<std::string>& actions) {
  std::string joined;
  for (const std::string& action : actions) {
    if (!joined.empty()) joined += ',';
    joined += action;
  }
  return joined;
}

std::string PatternBytes(size_t count) {
  std::string bytes;
  bytes.reserve(count);
  for (size_t i = 0; i < count; ++i) bytes += kPattern[i % kPattern.size()];
  return bytes;
}

Record ReadRecord(const std::string& dir) {
  Record record;
  // Read before the check of argv, so it is filled even when no commit run left a complete record.
  record.rev_parse_argv = SplitNul(ReadFile(dir + "/rev_parse_argv").value_or(""));
  const std::optional<std::string> argv = ReadFile(dir + "/argv");
  if (!argv) return record;
  record.ran = true;
  record.argv = SplitNul(*argv);
  record.environ = SplitNul(ReadFile(dir + "/environ").value_or(""));
  const std::string fds = ReadFile(dir + "/fds").value_or("");
  // An absent fds file reads as empty and leaves this true, with an empty map.
  record.descriptors_known = fds != "unavailable\n";
  record.fds = ParseDescriptors(fds);
  record.parent_fds = ParseDescriptors(ReadFile(dir + "/parent_fds").value_or(""));
  const std::string signals = ReadFile(dir + "/signals").value_or("");
  record.blocked = MaskAfter(signals, "SigBlk:");
  record.ignored = MaskAfter(signals, "SigIgn:");
  std::istringstream state(ReadFile(dir + "/state").value_or(""));
  for (std::string line; std::getline(state, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "limit") {
      int resource = -1;
      uint64_t soft = 0;
      uint64_t hard = 0;
      // A line lacking any of the three numbers adds no entry.
      if (words >> resource >> soft >> hard) record.limits[resource] = {soft, hard};
    } else if (key == "umask") {
      // The octal setting ends with this line's stream: "0022" is stored as 18, and later lines
      // are read as decimal again.
      words >> std::oct >> record.umask;
    } else if (key == "group") {
      words >> record.group;
    } else if (key == "session") {
      words >> record.session;
    } else if (key == "terminal") {
      words >> record.terminal;
    } else if (key == "nonblocking") {
      int fd = -1;
      if (words >> fd) record.nonblocking.insert(fd);
    }
  }
  record.cwd = ReadFile(dir + "/cwd").value_or("");
  // Stays an optional, so an empty message differs from one that was not recorded.
  record.message = ReadFile(dir + "/message");
  if (const std::optional<std::string> mode = ReadFile(dir + "/message_mode")) {
    // Base 8 turns "600\n" into 384, which equals 0600 and compares directly with mode constants.
    record.message_mode = static_cast<int>(std::strtol(mode->c_str(), nullptr, 8));
  }
  record.message_error = ReadFile(dir + "/message_error").value_or("");
  return record;
}

}  // namespace fake_git
