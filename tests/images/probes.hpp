#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace stylvane::testing {

/// Growth of the process's resident memory from construction to the highest point since,
/// read from /proc (Linux).
class PeakMemory {
 public:
  /// Resets the kernel's high-water mark of resident memory to the present size.
  PeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    available_ = clear.good();
    start_ = field("VmRSS:");
  }

  /// False where the high-water mark cannot be reset; the test is then skipped.
  bool available() const { return available_ && start_ && field("VmHWM:"); }

  /// Bytes by which the high-water mark rose above the resident size at construction.
  std::int64_t growth() const { return (*field("VmHWM:") - *start_) * 1024; }

 private:
  static std::optional<std::int64_t> field(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size()));
    }
    return std::nullopt;
  }

  bool available_ = false;
  std::optional<std::int64_t> start_;
};

/// Collects what is written to the standard error stream (file descriptor 2) while it lives.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    if (file_) ::dup2(::fileno(file_), 2);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  ~StderrCapture() {
    restore();
    if (file_) std::fclose(file_);
  }

  /// Restores the stream and returns everything written to it meanwhile.
  std::string text() {
    restore();
    std::string captured;
    if (!file_) return captured;
    std::rewind(file_);
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
      captured.append(buffer, count);
    }
    return captured;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  int saved_ = -1;
};

}  // namespace stylvane::testing
