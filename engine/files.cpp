#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "output_folder.hpp"
#include "text/unicode.hpp"

namespace stylvane {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

/// Writes all of `bytes` at the file position of `fd`; false with errno set on failure.
bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

/// Copies the first `size` bytes of `from` to the file position of `to`: in the kernel where
/// the file systems allow, else through a buffer. False with errno set on failure.
bool copy_all(int from, int to, std::uint64_t size) {
  loff_t offset = 0;
  bool kernel = true;
  while (static_cast<std::uint64_t>(offset) < size) {
    const std::uint64_t left = size - static_cast<std::uint64_t>(offset);
    if (kernel) {
      ssize_t n = ::copy_file_range(from, &offset, to, nullptr, left, 0);
      if (n > 0) continue;
      if (n == 0) {
        errno = EIO;
        return false;
      }
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
      }
      kernel = false;
    }
    char buffer[65536];
    ssize_t n = ::pread(from, buffer, std::min<std::uint64_t>(left, sizeof buffer), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    if (!write_all(to, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
    offset += n;
  }
  return true;
}

/// Writes `head`, the first `body_size` bytes of `body_fd` (none when negative) and `tail` to
/// a new file `temporary`; flushed to the disk when `flush` is set.
void write_new_file(const std::filesystem::path& temporary, const std::filesystem::path& path,
                    std::string_view head, int body_fd, std::uint64_t body_size,
                    std::string_view tail, bool flush) {
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot write file", path, errno);
  if (!write_all(fd, head) || (body_fd >= 0 && !copy_all(body_fd, fd, body_size)) ||
      !write_all(fd, tail)) {
    int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    fail("cannot write file", path, error);
  }
  if ((flush && ::fdatasync(fd) != 0) || ::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    fail("cannot write file", path, error);
  }
}

void rename_file(const std::filesystem::path& temporary, const std::filesystem::path& path) {
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    fail("cannot replace file", path, error);
  }
}

/// Opens `folder` and applies a flush call to it: fsync puts the renames in the folder on the
/// disk; syncfs puts the data and inodes of every file written on its file system there, in
/// one call however many there are.
void flush(const std::filesystem::path& folder, int (*call)(int)) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("cannot flush folder", folder, errno);
  if (call(fd) != 0) {
    int error = errno;
    ::close(fd);
    fail("cannot flush folder", folder, error);
  }
  ::close(fd);
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary = temporary_path(folder_of(path));
  write_new_file(temporary, path, bytes, -1, 0, {}, true);
  rename_file(temporary, path);
  flush(folder_of(path), ::fsync);
}

void WriteBatch::write(const std::filesystem::path& path, std::string_view bytes) {
  add(path, bytes, -1, 0, {});
}

void WriteBatch::write(const std::filesystem::path& path, std::string_view head,
                       const ScratchFile& body, std::string_view tail) {
  add(path, head, body.fd_, body.size_, tail);
}

void WriteBatch::add(const std::filesystem::path& path, std::string_view head, int body_fd,
                     std::uint64_t body_size, std::string_view tail) {
  std::filesystem::path temporary = temporary_path(folder_of(path));
  write_new_file(temporary, path, head, body_fd, body_size, tail, false);
  latest_[path.native()] = pending_.size();
  pending_.push_back({std::move(temporary), path});
}

std::optional<std::filesystem::path> WriteBatch::staged(const std::filesystem::path& path) const {
  auto latest = latest_.find(path.native());
  if (latest == latest_.end() || latest->second < renamed_) return std::nullopt;
  return pending_[latest->second].temporary;
}

std::optional<std::string> WriteBatch::read_back(const std::filesystem::path& path) const {
  std::optional<std::filesystem::path> temporary = staged(path);
  if (!temporary) return std::nullopt;
  return read_file(*temporary);
}

ScratchFile::ScratchFile(const std::filesystem::path& folder) : folder_(folder) {
  fd_ = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  // O_TMPFILE needs support of the file system; a named file serves where it has none.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    fail("cannot write file", folder, errno);
  }
  std::filesystem::path named = temporary_path(folder);
  fd_ = ::open(named.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) fail("cannot write file", named, errno);
  ::unlink(named.c_str());
}

ScratchFile::~ScratchFile() {
  ::close(fd_);
}

void ScratchFile::append(std::string_view bytes) {
  if (!write_all(fd_, bytes)) fail("cannot write file", folder_, errno);
  size_ += bytes.size();
}

void ScratchFile::truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
      ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
    fail("cannot write file", folder_, errno);
  }
  size_ = size;
}

WriteBatch::~WriteBatch() {
  try {
    if (!committing_) rename_all(pending_.size());
  } catch (const std::filesystem::filesystem_error&) {
    // The run has failed already; its own error is the one to report.
  }
  for (std::size_t i = renamed_; i < pending_.size(); ++i) {
    ::unlink(pending_[i].temporary.c_str());
  }
}

void WriteBatch::rename_all(std::size_t end) {
  while (renamed_ < end) {
    const Pending& file = pending_[renamed_++];
    rename_file(file.temporary, file.path);
  }
}

// Why this order is safe: a final name only ever appears by the rename of a temporary file
// whose data the file-system flush has put on the disk, so a crash at any moment leaves
// under a final name either the old file or the whole new one. The folders are flushed
// before the last file (the manifest of a run, the document of a lone call) is renamed, so
// once it is on the disk every file it names is there too.
void WriteBatch::commit() {
  if (pending_.empty()) return;
  committing_ = true;
  std::vector<std::filesystem::path> folders;
  for (const Pending& file : pending_) {
    std::filesystem::path folder = folder_of(file.path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(std::move(folder));
    }
  }
  // Usually one folder, so one flush; the files of other file systems would need their own.
  for (const std::filesystem::path& folder : folders) flush(folder, ::syncfs);
  rename_all(pending_.size() - 1);
  if (pending_.size() > 1) {
    for (const std::filesystem::path& folder : folders) flush(folder, ::fsync);
  }
  rename_all(pending_.size());
  flush(folder_of(pending_.back().path), ::fsync);
}

std::size_t extension_start(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return name.size();
  return dot;
}

std::string lowered_extension(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::string_view name = path.substr(path.rfind('/') + 1);
  return text::to_lower(name.substr(extension_start(name)));
}

std::string read_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot read file", path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    int error = errno != 0 ? errno : EINVAL;
    ::close(fd);
    fail("cannot read file", path, S_ISDIR(info.st_mode) ? EISDIR : error);
  }
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  // Once the size that fstat reported is read, the end is probed through a small buffer,
  // so that the string never keeps spare capacity for a file that did not grow.
  char probe[4096];
  for (;;) {
    bool full = done == bytes.size();
    ssize_t n = full ? ::read(fd, probe, sizeof probe)
                     : ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      fail("cannot read file", path, error);
    }
    if (n == 0) break;
    if (full) bytes.append(probe, static_cast<std::size_t>(n));
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

}  // namespace stylvane
