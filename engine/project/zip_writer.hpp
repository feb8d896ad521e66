#pragma once

#include <sys/types.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <string>

struct zip;
struct zip_source;

namespace stylvane::project {

/// Writes a new ZIP archive of flat, deflated entries that carry a modification time and
/// Unix mode bits. The entries reach the disk when the archive is closed.
class ZipWriter {
 public:
  /// Creates the archive file at `path`, replacing any file there (it stays empty until
  /// close). Throws std::filesystem::filesystem_error when it cannot be created.
  explicit ZipWriter(const std::filesystem::path& path);
  /// A writer that builds the archive in memory only and hands it over by finish; `name`
  /// names the archive in error messages. Throws std::runtime_error.
  static ZipWriter in_memory(const std::filesystem::path& name);
  /// Discards the entries of an archive that was not closed.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  /// Adds an entry `name` (UTF-8; flagged as such only when it is not ASCII) holding
  /// `bytes`, with the local time of `modified` and the file mode `mode`. Throws
  /// ConversionError for a time that the ZIP format cannot store (before 1980 or after
  /// 2107), before anything is added.
  void add(const std::string& name, std::string bytes, std::time_t modified, mode_t mode);

  /// The bytes of the archive with the entries added so far; no entry may be added after.
  /// Throws std::runtime_error.
  std::string finish();

  /// Writes the archive with the entries added so far, through a temporary file of its
  /// folder (see write_file_atomically). Throws
  /// std::filesystem::filesystem_error for a system error, std::runtime_error otherwise.
  void close();

 private:
  struct InMemory {};
  ZipWriter(const std::filesystem::path& path, InMemory);

  std::filesystem::path path_;
  zip* archive_ = nullptr;
  // Where the archive is built, in memory.
  zip_source* buffer_ = nullptr;
  std::size_t entries_ = 0;
  // The entries' bytes, kept unmoved until the archive is written.
  std::deque<std::string> contents_;
};

}  // namespace stylvane::project
