// Feeding a ConsoleReader from fuzz input: a temporary file, or a socket of packets that a
// writer thread sends, so that reads return short counts at chosen places and an empty
// packet makes one read return end of input, as a terminal user's end-of-input key does.
#ifndef CCOMMIT_FUZZ_STREAM_H_
#define CCOMMIT_FUZZ_STREAM_H_

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/fd_io.h"
#include "fuzz/reference.h"

namespace stream {

// A part of the input that one read returns; an empty packet ends one read with no bytes.
struct Packet {
  size_t offset;
  size_t length;
};

// Packet sizes from a small generator seeded by the fuzz input, weighted towards the
// reader's buffer size and its neighbours.
inline std::vector<Packet> PlanPackets(std::string_view payload, uint32_t seed, bool with_ends) {
  std::vector<Packet> packets;
  uint32_t state = seed | 1;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (size_t offset = 0; offset < payload.size();) {
    const uint32_t r = next();
    size_t length;
    switch (r % 8) {
      case 0: length = 4096; break;
      case 1: length = 4095; break;
      case 2: length = 1; break;
      case 3: length = 2 + (r >> 8) % 15; break;
      case 4: length = 1 + (r >> 8) % 4096; break;
      case 5:
        if (with_ends) {
          packets.push_back({offset, 0});
          continue;
        }
        length = 4094;
        break;
      case 6: length = 4094; break;
      default: length = 100 + (r >> 8) % 900; break;
    }
    length = std::min(length, payload.size() - offset);
    packets.push_back({offset, length});
    offset += length;
  }
  return packets;
}

// A descriptor to read payload from, and whatever keeps it fed.
class Source {
 public:
  // A memory-backed file holding the payload, read from its start.
  static Source File(std::string_view payload) {
    Source source;
    source.fd_ = memfd_create("fuzz-input", MFD_CLOEXEC);
    FUZZ_CHECK(source.fd_ >= 0, "memfd_create works");
    FUZZ_CHECK(!WriteAllOrErrno(source.fd_, payload).failed(), "the payload is written");
    FUZZ_CHECK(lseek(source.fd_, 0, SEEK_SET) == 0, "the file is rewound");
    return source;
  }

  // A packet socket fed by the writer thread; the writing end closes after the last packet.
  static Source Packets(std::string_view payload, std::vector<Packet> packets) {
    Source source;
    int ends[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0, "socketpair works");
    source.fd_ = ends[0];
    source.writing_ = true;
    Writer::Get().Start(payload, std::move(packets), ends[1]);
    return source;
  }

  Source(Source&& other) noexcept : fd_(other.fd_), writing_(other.writing_) {
    other.fd_ = -1;
    other.writing_ = false;
  }
  Source& operator=(Source&&) = delete;
  ~Source() {
    if (fd_ >= 0) close(fd_);  // unblocks the writer if the reader stopped early
    if (writing_) Writer::Get().Finish();
  }
  int fd() const { return fd_; }

 private:
  Source() = default;
  // One thread for the whole run, which sends the packets of one source at a time: a thread
  // for every input would cost more than the reading it feeds.
  class Writer {
   public:
    static Writer& Get() {
      static Writer* writer = new Writer;  // never destroyed: its thread runs until exit
      return *writer;
    }
    void Start(std::string_view payload, std::vector<Packet> packets, int fd) {
      std::lock_guard<std::mutex> lock(mutex_);
      payload_ = payload;
      packets_ = std::move(packets);
      fd_ = fd;
      busy_ = true;
      changed_.notify_all();
    }
    void Finish() {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return !busy_; });
    }

   private:
    Writer() { std::thread([this] { Run(); }).detach(); }
    void Run() {
      for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return busy_; });
        lock.unlock();
        for (const Packet& p : packets_) {
          ssize_t n;
          do {
            n = send(fd_, payload_.data() + p.offset, p.length, MSG_NOSIGNAL);
          } while (n < 0 && errno == EINTR);
          if (n != static_cast<ssize_t>(p.length)) break;  // the reader has gone
        }
        close(fd_);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
      }
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;
    std::string_view payload_;
    std::vector<Packet> packets_;
    int fd_ = -1;
  };

  int fd_ = -1;
  bool writing_ = false;
};

// A fuzz input: one mode byte (bit 0: packets instead of a file; bit 1: packets may be empty,
// ending a read with no bytes), four bytes that seed the packet sizes, then the bytes to read.
struct Input {
  std::string_view payload;
  std::vector<Packet> plan;
  bool packets;

  Source Open() const { return packets ? Source::Packets(payload, plan) : Source::File(payload); }
};

inline std::optional<Input> SplitInput(const uint8_t* data, size_t size) {
  if (size < 5) return std::nullopt;
  const uint8_t mode = data[0];
  uint32_t seed;
  std::memcpy(&seed, data + 1, sizeof seed);
  Input input;
  input.payload = std::string_view(reinterpret_cast<const char*>(data + 5), size - 5);
  input.packets = (mode & 1) != 0;
  if (input.packets) {
    input.plan = PlanPackets(input.payload, seed, (mode & 2) != 0);
  } else if (!input.payload.empty()) {
    input.plan = {{0, input.payload.size()}};
  }
  return input;
}

}  // namespace stream

#endif  // CCOMMIT_FUZZ_STREAM_H_
