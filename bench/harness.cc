// The benchmark harness: a small, statically linked launcher that runs the commands of a plan
// in interleaved rounds and measures, for every run, the wall time from spawn to reaping and
// the peak resident memory of the child (ru_maxrss from wait4), then turns the samples into
// the rows of the published table.
//
// It is kept small on purpose: Linux counts the memory a child had before exec (a copy of,
// or shared with, its parent) in the child's peak, so the launcher's own peak is the floor
// under every figure; it is printed in the samples' header.
//
//   harness run PLAN ROUNDS WARMUP [JOB=STATUS...]
//                                           run the plan, print one sample per line
//   harness pair SAMPLES LABEL A B TARGET   time of A against B, paired per round
//   harness memory SAMPLES LABEL A B        peak memory of A against B, paired per round
//   harness difference SAMPLES LABEL A B LIMIT_MS
//                                           time of A minus time of B, paired per round
//   harness medians SAMPLES JOB             median time (ms), peak (MiB) and minor faults
//   harness probe                           the cost of a system call and of a page fault
//   harness scale SAMPLES FACTOR JOB=BYTES...
//                                           time and peak per size; time ratios between
//                                           consecutive sizes; peak bound FACTOR*N + 4 MiB
//
// A plan has one job per line, fields separated by tabs:
//   name  directory  stdin  environment  setup  program  argument...
// directory: where the job runs ("-": the harness's own);
// stdin: "-" for /dev/null, "pipe:FILE" for a pipe filled with FILE's bytes (at most 64 KiB)
//   and closed before the start, "file:FILE" for FILE itself;
// environment: "-", or KEY=VALUE entries separated by spaces, added to the harness's own;
// setup: "-", or a shell command run (untimed) in the directory before every timed run;
// program: an absolute path; standard output and error go to /dev/null.
// Every run must exit with status 0 (or the status given for its job on the command line, for
// a checker that finds faults on purpose), or the harness stops and names the job.
// A sample line is: name, round, wall time in ns, peak resident memory in KiB, minor page
// faults, exit status. Memory and faults are the child's together with those of its own
// children that it waited for (git, for ccommit), as wait4 reports them.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr unsigned kTimeoutSeconds = 120;
constexpr size_t kPipeLimit = 64 * 1024;

[[noreturn]] void Die(const std::string& text) {
  std::fprintf(stderr, "harness: %s\n", text.c_str());
  std::exit(1);
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

std::string ReadFile(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Die("cannot open " + path + ": " + std::strerror(errno));
  std::string data;
  char block[8192];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Die("cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    data.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return data;
}

int OpenOrDie(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Die(std::string("cannot open ") + path + ": " + std::strerror(errno));
  return fd;
}

struct Job {
  std::string name;
  std::string directory;
  std::string input;  // the stdin field
  std::string pipe_bytes;
  std::string setup;
  std::vector<std::string> environment;
  std::vector<std::string> argv;
};

Job ParseJob(const std::string& line) {
  const std::vector<std::string> fields = Split(line, '\t');
  if (fields.size() < 6) Die("a plan line needs at least six fields: " + line);
  Job job;
  job.name = fields[0];
  job.directory = fields[1];
  job.input = fields[2];
  job.setup = fields[4];
  job.argv.assign(fields.begin() + 5, fields.end());
  if (job.argv[0].empty() || job.argv[0][0] != '/') Die("program must be absolute: " + line);
  if (job.input.rfind("pipe:", 0) == 0) {
    job.pipe_bytes = ReadFile(job.input.substr(5));
    if (job.pipe_bytes.size() > kPipeLimit) Die("too much for a pipe, use file: " + job.input);
  } else if (job.input != "-" && job.input.rfind("file:", 0) != 0) {
    Die("unknown stdin field: " + job.input);
  }
  // The environment: the harness's own, with the job's entries replacing those of the same
  // name.
  std::vector<std::string> added;
  if (fields[3] != "-") added = Split(fields[3], ' ');
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::string& a) {
      return a.substr(0, a.find('=')) == name;
    });
    if (!replaced) job.environment.push_back(text);
  }
  job.environment.insert(job.environment.end(), added.begin(), added.end());
  return job;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

volatile sig_atomic_t g_child = 0;

extern "C" void OnAlarm(int) {
  if (g_child > 0) kill(g_child, SIGKILL);
}

struct Sample {
  long long wall_ns;
  long max_rss_kib;
  long minor_faults;
  int status;  // exit status, or 128 plus the signal number
};

// Spawns argv in directory with the given standard input, standard output and error on
// /dev/null, and waits for it.
Sample Spawn(const std::string& directory, int input, std::vector<std::string>& argv,
             std::vector<std::string>& environment) {
  static const int null_output = OpenOrDie("/dev/null", O_WRONLY);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, null_output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, null_output, STDERR_FILENO);
  if (directory != "-") posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(environment);

  timespec start;
  timespec end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) Die("cannot start " + argv[0] + ": " + std::strerror(error));
  g_child = pid;
  alarm(kTimeoutSeconds);
  int status;
  rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) Die(std::string("wait4: ") + std::strerror(errno));
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  alarm(0);
  g_child = 0;
  Sample sample;
  sample.wall_ns = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
  sample.max_rss_kib = usage.ru_maxrss;
  sample.minor_faults = usage.ru_minflt;
  sample.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return sample;
}

int StandardInput(const Job& job) {
  if (job.input == "-") return OpenOrDie("/dev/null", O_RDONLY);
  if (job.input.rfind("file:", 0) == 0) return OpenOrDie(job.input.c_str() + 5, O_RDONLY);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) Die(std::string("pipe2: ") + std::strerror(errno));
  const char* p = job.pipe_bytes.data();
  size_t left = job.pipe_bytes.size();
  while (left > 0) {
    const ssize_t n = write(ends[1], p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Die(std::string("write to pipe: ") + std::strerror(errno));
    p += n;
    left -= static_cast<size_t>(n);
  }
  close(ends[1]);
  return ends[0];
}

int Run(const char* plan_path, int rounds, int warmup,
        const std::map<std::string, int>& expected_status) {
  std::vector<Job> jobs;
  for (const std::string& line : Split(ReadFile(plan_path), '\n')) {
    if (!line.empty() && line[0] != '#') jobs.push_back(ParseJob(line));
  }
  if (jobs.empty()) Die("empty plan");
  struct sigaction action = {};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);

  rusage self;
  getrusage(RUSAGE_SELF, &self);
  std::printf("# launcher_peak_kib\t%ld\n", self.ru_maxrss);
  const size_t count = jobs.size();
  for (int round = 0; round < warmup + rounds; ++round) {
    // Each round starts at another job, so that no job always runs right after the same one.
    for (size_t k = 0; k < count; ++k) {
      Job& job = jobs[(static_cast<size_t>(round) + k) % count];
      if (job.setup != "-") {
        std::vector<std::string> shell = {"/bin/sh", "-c", job.setup};
        const int input = OpenOrDie("/dev/null", O_RDONLY);
        const Sample setup = Spawn(job.directory, input, shell, environment);
        close(input);
        if (setup.status != 0) Die("setup of " + job.name + " failed: " + job.setup);
      }
      const int input = StandardInput(job);
      const Sample sample = Spawn(job.directory, input, job.argv, job.environment);
      close(input);
      const auto expected = expected_status.find(job.name);
      if (sample.status != (expected == expected_status.end() ? 0 : expected->second)) {
        Die(job.name + " ended with status " + std::to_string(sample.status));
      }
      if (round >= warmup) {
        std::printf("%s\t%d\t%lld\t%ld\t%ld\t%d\n", job.name.c_str(), round - warmup,
                    sample.wall_ns, sample.max_rss_kib, sample.minor_faults, sample.status);
      }
    }
    std::fflush(stdout);
  }
  return 0;
}

// Samples of one job, by round.
using Samples = std::map<std::string, std::map<int, Sample>>;

Samples ReadSamples(const char* path) {
  Samples samples;
  for (const std::string& line : Split(ReadFile(path), '\n')) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Split(line, '\t');
    if (f.size() != 6) Die("bad sample line: " + line);
    samples[f[0]][std::stoi(f[1])] =
        Sample{std::stoll(f[2]), std::stol(f[3]), std::stol(f[4]), std::stoi(f[5])};
  }
  return samples;
}

const std::map<int, Sample>& JobSamples(const Samples& samples, const std::string& name) {
  auto it = samples.find(name);
  if (it == samples.end()) Die("no samples for " + name);
  return it->second;
}

double Median(std::vector<double> values) {
  if (values.empty()) Die("no values");
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Spread {
  double median, min, max;
};

Spread SpreadOf(const std::vector<double>& values) {
  return {Median(values), *std::min_element(values.begin(), values.end()),
          *std::max_element(values.begin(), values.end())};
}

// Ratios a/b of a measure, one per round in which both jobs ran.
template <typename Measure>
std::vector<double> PairedRatios(const Samples& samples, const std::string& a,
                                 const std::string& b, Measure measure) {
  const auto& sa = JobSamples(samples, a);
  const auto& sb = JobSamples(samples, b);
  std::vector<double> ratios;
  for (const auto& [round, sample] : sa) {
    auto other = sb.find(round);
    if (other != sb.end()) ratios.push_back(measure(sample) / measure(other->second));
  }
  return ratios;
}

template <typename Measure>
double MedianOf(const Samples& samples, const std::string& name, Measure measure) {
  std::vector<double> values;
  for (const auto& [round, sample] : JobSamples(samples, name)) values.push_back(measure(sample));
  return Median(values);
}

double Milliseconds(const Sample& s) { return static_cast<double>(s.wall_ns) / 1e6; }
double Mebibytes(const Sample& s) { return static_cast<double>(s.max_rss_kib) / 1024; }
double Faults(const Sample& s) { return static_cast<double>(s.minor_faults); }

// The medians of one job: time in ms, peak in MiB, minor faults.
int Medians(const char* path, const char* name) {
  const Samples samples = ReadSamples(path);
  std::printf("%.3f %.3f %.0f\n", MedianOf(samples, name, Milliseconds),
              MedianOf(samples, name, Mebibytes), MedianOf(samples, name, Faults));
  return 0;
}

// | label | A ms | B ms | ratio median | min | max | target | met |
int Pair(const char* path, const char* label, const char* a, const char* b, const char* target) {
  const Samples samples = ReadSamples(path);
  const Spread r = SpreadOf(PairedRatios(samples, a, b, Milliseconds));
  const double goal = std::atof(target);
  std::printf("| %s | %.2f ms | %.2f ms | %.3f | %.3f | %.3f | %s | %s |\n", label,
              MedianOf(samples, a, Milliseconds), MedianOf(samples, b, Milliseconds), r.median,
              r.min, r.max, goal > 0 ? (std::string("≤ ") + target).c_str() : "",
              goal > 0 ? (r.median <= goal ? "met" : "missed") : "");
  return 0;
}

// | label | A ms | B ms | difference median | 10th and 90th percentile | ratio median | limit |
// met |: for a small extra cost (a file read at start-up) that a ratio of two noisy start-ups
// hides. The difference is taken within each round, so load that comes and goes falls on both.
int Difference(const char* path, const char* label, const char* a, const char* b,
               const char* limit) {
  const Samples samples = ReadSamples(path);
  const auto& sa = JobSamples(samples, a);
  const auto& sb = JobSamples(samples, b);
  std::vector<double> differences;
  for (const auto& [round, sample] : sa) {
    auto other = sb.find(round);
    if (other != sb.end()) {
      differences.push_back(Milliseconds(sample) - Milliseconds(other->second));
    }
  }
  std::vector<double> sorted = differences;
  std::sort(sorted.begin(), sorted.end());
  const auto percentile = [&sorted](double p) {
    return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))];
  };
  const double median = Median(differences);
  const double goal = std::atof(limit);
  const Spread r = SpreadOf(PairedRatios(samples, a, b, Milliseconds));
  std::printf("| %s | %.3f ms | %.3f ms | %+.3f ms | %+.3f to %+.3f ms | %.3f | %s | %s |\n", label,
              MedianOf(samples, a, Milliseconds), MedianOf(samples, b, Milliseconds), median,
              percentile(0.1), percentile(0.9), r.median,
              goal > 0 ? (std::string("< ") + limit + " ms").c_str() : "",
              goal > 0 ? (median < goal ? "met" : "missed") : "");
  return 0;
}

// | label | A MiB | B MiB | ratio median | min | max |
int Memory(const char* path, const char* label, const char* a, const char* b) {
  const Samples samples = ReadSamples(path);
  const Spread r = SpreadOf(PairedRatios(samples, a, b, Mebibytes));
  std::printf("| %s | %.2f MiB | %.2f MiB | %.3f | %.3f | %.3f |\n", label,
              MedianOf(samples, a, Mebibytes), MedianOf(samples, b, Mebibytes), r.median, r.min,
              r.max);
  return 0;
}

std::string SizeText(double bytes) {
  char text[32];
  if (bytes >= 1024.0 * 1024) {
    std::snprintf(text, sizeof text, "%g MiB", bytes / 1024 / 1024);
  } else {
    std::snprintf(text, sizeof text, "%g KiB", bytes / 1024);
  }
  return text;
}

// One row per size: median time; against the previous size the paired time ratio (median,
// min, max), the size ratio, the growth exponent log(time ratio)/log(size ratio) of the
// median (1 for linear growth once fixed costs are negligible, 2 for quadratic) and the
// marginal time per MiB; the median peak and its bound factor*N + 4 MiB. A row meets the
// targets when its peak is within the bound and its exponent is below 1.5, nearer to linear
// than to quadratic.
int Scale(const char* path, double factor, int count, char** jobs) {
  constexpr double kLinearLimit = 1.5;
  const Samples samples = ReadSamples(path);
  std::string previous;
  double previous_bytes = 0;
  double previous_ms = 0;
  for (int i = 0; i < count; ++i) {
    const std::vector<std::string> job = Split(jobs[i], '=');
    if (job.size() != 2) Die(std::string("expected JOB=BYTES: ") + jobs[i]);
    const std::string& name = job[0];
    const double bytes = std::atof(job[1].c_str());
    const double ms = MedianOf(samples, name, Milliseconds);
    const double peak = MedianOf(samples, name, Mebibytes);
    const double bound = factor * bytes / 1024 / 1024 + 4;
    bool linear = true;
    std::printf("| %s | %.2f ms |", SizeText(bytes).c_str(), ms);
    if (previous.empty()) {
      std::printf(" | | | |");
    } else {
      const Spread r = SpreadOf(PairedRatios(samples, name, previous, Milliseconds));
      const double size_ratio = bytes / previous_bytes;
      const double exponent = std::log(r.median) / std::log(size_ratio);
      linear = exponent < kLinearLimit;
      const double per_mib = (ms - previous_ms) / ((bytes - previous_bytes) / 1024 / 1024);
      std::printf(" %.3f (%.3f–%.3f) | ×%g | %.2f | %.2f ms |", r.median, r.min, r.max,
                  size_ratio, exponent, per_mib);
    }
    const char* result = peak > bound ? (linear ? "missed (memory)" : "missed (memory, time)")
                                      : (linear ? "met" : "missed (time)");
    std::printf(" %.2f MiB | %.2f MiB | %s |\n", peak, bound, result);
    previous = name;
    previous_bytes = bytes;
    previous_ms = ms;
  }
  return 0;
}

double SecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// What the two kernel operations that dominate a short run cost on this machine: a system
// call that does nothing (reading a signal's action) and the first touch of a fresh page of
// anonymous memory. Medians of several repetitions.
int Probe() {
  constexpr int kCalls = 20000;
  constexpr size_t kPages = 16384;  // 64 MiB
  const long page = sysconf(_SC_PAGESIZE);
  std::vector<double> call_us;
  std::vector<double> fault_us;
  for (int repetition = 0; repetition < 7; ++repetition) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    struct sigaction action;
    for (int i = 0; i < kCalls; ++i) sigaction(SIGQUIT, nullptr, &action);
    call_us.push_back(SecondsSince(start) * 1e6 / kCalls);

    const size_t size = kPages * static_cast<size_t>(page);
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) Die(std::string("mmap: ") + std::strerror(errno));
    madvise(memory, size, MADV_NOHUGEPAGE);  // one fault per 4 KiB page, as small buffers get
    volatile char* bytes = static_cast<volatile char*>(memory);
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (size_t i = 0; i < kPages; ++i) bytes[i * static_cast<size_t>(page)] = 1;
    fault_us.push_back(SecondsSince(start) * 1e6 / kPages);
    munmap(memory, size);
  }
  std::printf("| a system call (sigaction, reading only) | %.2f µs |\n", Median(call_us));
  std::printf("| a page fault (first write to a fresh %ld-byte page) | %.2f µs |\n", page,
              Median(fault_us));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc >= 5) {
    std::map<std::string, int> expected_status;
    for (int i = 5; i < argc; ++i) {
      const std::string entry = argv[i];
      const size_t equals = entry.rfind('=');
      if (equals == std::string::npos) Die("not JOB=STATUS: " + entry);
      expected_status[entry.substr(0, equals)] = std::atoi(entry.c_str() + equals + 1);
    }
    return Run(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), expected_status);
  }
  if (mode == "pair" && argc == 7) return Pair(argv[2], argv[3], argv[4], argv[5], argv[6]);
  if (mode == "memory" && argc == 6) return Memory(argv[2], argv[3], argv[4], argv[5]);
  if (mode == "difference" && argc == 7) {
    return Difference(argv[2], argv[3], argv[4], argv[5], argv[6]);
  }
  if (mode == "medians" && argc == 4) return Medians(argv[2], argv[3]);
  if (mode == "probe" && argc == 2) return Probe();
  if (mode == "scale" && argc >= 5) return Scale(argv[2], std::atof(argv[3]), argc - 4, argv + 4);
  std::fprintf(stderr,
               "usage: harness run PLAN ROUNDS WARMUP [JOB=STATUS...]\n"
               "       harness pair SAMPLES LABEL A B TARGET\n"
               "       harness memory SAMPLES LABEL A B\n"
               "       harness difference SAMPLES LABEL A B LIMIT_MS\n"
               "       harness medians SAMPLES JOB\n"
               "       harness probe\n"
               "       harness scale SAMPLES FACTOR JOB=BYTES...\n");
  return 2;
}
