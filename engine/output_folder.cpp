#include "output_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "files.hpp"

namespace stylvane {
namespace {

constexpr std::string_view TEMPORARY_PREFIX = ".stylvane-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
constexpr std::size_t TEMPORARY_DIGITS = 16;
constexpr std::string_view HEX_DIGITS = "0123456789abcdef";

constexpr std::string_view EARLIER_SUFFIX = ".tmp";
// What earlier versions wrote through a temporary file: documents, graphics, the manifest
// and, where the file system has no files without name, the scratch file.
constexpr std::array<std::string_view, 3> EARLIER_EXTENSIONS = {".sld", ".svg", ".png"};
constexpr std::array<std::string_view, 2> EARLIER_NAMES = {"manifest.json", ".scratch"};

bool is_new_form(std::string_view name) {
  if (name.size() != TEMPORARY_PREFIX.size() + TEMPORARY_DIGITS + TEMPORARY_SUFFIX.size() ||
      !name.starts_with(TEMPORARY_PREFIX) || !name.ends_with(TEMPORARY_SUFFIX)) {
    return false;
  }
  std::string_view digits = name.substr(TEMPORARY_PREFIX.size(), TEMPORARY_DIGITS);
  return digits.find_first_not_of(HEX_DIGITS) == std::string_view::npos;
}

bool is_earlier_form(std::string_view name) {
  std::size_t at = name.rfind(EARLIER_SUFFIX);
  if (at == std::string_view::npos) return false;
  std::string_view file = name.substr(0, at);
  std::string_view number = name.substr(at + EARLIER_SUFFIX.size());
  if (number.empty() || number.size() > 6 || (number.size() > 1 && number.front() == '0') ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  std::string_view extension = file.substr(extension_start(file));
  return std::find(EARLIER_EXTENSIONS.begin(), EARLIER_EXTENSIONS.end(), extension) !=
             EARLIER_EXTENSIONS.end() ||
         std::find(EARLIER_NAMES.begin(), EARLIER_NAMES.end(), file) != EARLIER_NAMES.end();
}

// Takes the lock on `fd`, after calling `waiting` when another run holds it. False where
// the file system refuses locks (NFS does on a folder, which opens for reading only).
bool take_lock(int fd, const std::function<void()>& waiting) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    if (waiting) waiting();
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }
  return true;
}

// Removes the leftover temporary files directly in the folder open as `fd`: regular files
// only, never what a link leads to. Whatever cannot be removed stays for a later run.
void remove_leftovers(int fd) {
  int listing = ::dup(fd);
  if (listing < 0) return;
  DIR* folder = ::fdopendir(listing);
  if (folder == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(folder)) {
    if (!is_leftover_temporary(entry->d_name)) continue;
    struct stat status {};
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode)) {
      ::unlinkat(fd, entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

// A name that can name a file of the folder and an archive entry: no NUL byte, and no
// unpaired surrogate that the JSON reader kept in its three-byte form (ED A0..BF xx).
bool is_storable(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto byte = static_cast<unsigned char>(name[i]);
    if (byte == 0) return false;
    if (byte == 0xED && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0xA0) {
      return false;
    }
  }
  return true;
}

bool is_inside(const std::filesystem::path& location, const std::filesystem::path& folder) {
  auto [folder_end, location_at] =
      std::mismatch(folder.begin(), folder.end(), location.begin(), location.end());
  return folder_end == folder.end() && location_at != location.end();
}

}  // namespace

std::filesystem::path resolved_path(const std::filesystem::path& path) {
  return std::filesystem::weakly_canonical(
      std::filesystem::absolute(path.empty() ? std::filesystem::path(".") : path));
}

bool is_bare_name(std::string_view name) {
  return name.find('/') == std::string_view::npos && is_storable(name);
}

std::optional<std::filesystem::path> file_in_folder(const std::filesystem::path& folder,
                                                    std::string_view name) {
  if (!is_bare_name(name)) return std::nullopt;
  std::error_code error;
  std::filesystem::path path = folder / std::filesystem::path(name);
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::filesystem::path location = std::filesystem::canonical(path, error);
  if (error || !is_inside(location, folder)) return std::nullopt;
  return location;
}

std::filesystem::path temporary_path(const std::filesystem::path& folder) {
  std::random_device random;
  std::uint64_t bits = static_cast<std::uint64_t>(random()) << 32 | random();
  std::string name(TEMPORARY_PREFIX);
  for (std::size_t i = 0; i < TEMPORARY_DIGITS; ++i, bits >>= 4) name += HEX_DIGITS[bits & 15];
  name += TEMPORARY_SUFFIX;
  return folder / name;
}

bool is_leftover_temporary(std::string_view name) {
  return is_new_form(name) || is_earlier_form(name);
}

OutputLock::OutputLock(const std::filesystem::path& folder, const std::function<void()>& waiting) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (!take_lock(fd_, waiting)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  remove_leftovers(fd_);
  const std::string packages(PACKAGE_FOLDER);
  int inner = ::openat(fd_, packages.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (inner >= 0) {
    remove_leftovers(inner);
    ::close(inner);
  }
}

OutputLock::~OutputLock() {
  // Closing the last descriptor of the folder releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace stylvane
