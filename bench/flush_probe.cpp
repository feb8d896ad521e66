// Preloaded into a benchmarked process: times its fsync, fdatasync and syncfs calls and
// writes "{seconds} {calls}" to standard error when the process ends.

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

double flush_seconds = 0;
long flush_calls = 0;

template <class Call>
int timed(Call call) {
  auto start = std::chrono::steady_clock::now();
  int result = call();
  flush_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ++flush_calls;
  return result;
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Report {
  ~Report() {
    char line[64];
    int n = std::snprintf(line, sizeof line, "%.6f %ld\n", flush_seconds, flush_calls);
    if (n > 0) (void)!::write(2, line, static_cast<std::size_t>(n));
  }
} report;

}  // namespace

extern "C" int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  return timed([&] { return real(fd); });
}

extern "C" int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  return timed([&] { return real(fd); });
}

extern "C" int syncfs(int fd) {
  static auto real = next<int (*)(int)>("syncfs");
  return timed([&] { return real(fd); });
}
