#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace stylvane {

/// Replaces `path` with `bytes` so that a crash or a full disk never leaves a half-written
/// file: the bytes go to a temporary file in the same folder, are flushed, and the
/// temporary file is renamed over `path`. For a lone file; the files of a run go through
/// its WriteBatch. Throws std::filesystem::filesystem_error.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

/// A file without name in a folder for data that another file takes over later: it vanishes
/// when it is closed, also when the process dies. Where the file system cannot make a file
/// without name, a named one is made and its name removed at once.
class ScratchFile {
 public:
  /// Throws std::filesystem::filesystem_error.
  explicit ScratchFile(const std::filesystem::path& folder);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  /// Appends `bytes` at the end. Throws std::filesystem::filesystem_error.
  void append(std::string_view bytes);
  /// Drops every byte after the first `size`; appending goes on from there. Throws
  /// std::filesystem::filesystem_error.
  void truncate(std::uint64_t size);
  /// The number of bytes appended.
  std::uint64_t size() const { return size_; }

 private:
  friend class WriteBatch;
  std::filesystem::path folder_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

/// Gathers the files of one run so that they reach the disk together: one flush of the file
/// system for all of them instead of one per file. Each file replaces its final name as
/// write_file_atomically would, but only at commit. The engine holds one per run
/// (convert_project) and one per lone convert or convert_annotation call, in the run's
/// context; nothing else can reach it.
class WriteBatch {
 public:
  WriteBatch() = default;
  /// A batch left without commit (the run failed) still gives the files written so far
  /// their final names, as a run without batch would have, but without waiting for the disk.
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  /// Writes `bytes` to a temporary file beside `path` that takes the name `path` at commit.
  /// Throws std::filesystem::filesystem_error.
  void write(const std::filesystem::path& path, std::string_view bytes);
  /// As above, with the bytes of `head`, then the whole content of `body`, then `tail`. The
  /// body is copied by the kernel, without passing through memory of the process where the
  /// file system allows.
  void write(const std::filesystem::path& path, std::string_view head, const ScratchFile& body,
             std::string_view tail);

  /// The temporary file that holds the bytes last written for `path` while they have not
  /// taken that name yet; none when the batch holds nothing for it. `path` is compared as
  /// written, so it must be spelled as it was given to write.
  std::optional<std::filesystem::path> staged(const std::filesystem::path& path) const;
  /// The bytes last written for `path` through this batch, read back from its temporary
  /// file; none when the batch holds no file for `path`. Throws
  /// std::filesystem::filesystem_error.
  std::optional<std::string> read_back(const std::filesystem::path& path) const;

  /// Makes every gathered file durable under its final name, the last one written only
  /// after all others. Throws std::filesystem::filesystem_error.
  void commit();

 private:
  void add(const std::filesystem::path& path, std::string_view head, int body_fd,
           std::uint64_t body_size, std::string_view tail);
  struct Pending {
    std::filesystem::path temporary;
    std::filesystem::path path;
  };
  void rename_all(std::size_t end);

  std::vector<Pending> pending_;
  // The place in pending_ of the last file written for each path.
  std::unordered_map<std::string, std::size_t> latest_;
  std::size_t renamed_ = 0;
  bool committing_ = false;
};

/// Where the extension of a file name starts: at its last dot, when that dot is neither the
/// name's first nor its last character; at the name's end otherwise.
std::size_t extension_start(std::string_view name);

/// The extension of a path's last component, lower-cased (see extension_start); empty when
/// it has none. Trailing slashes are ignored ("roads.LYRX/" gives ".lyrx").
std::string lowered_extension(std::string_view path);

/// Reads a whole regular file. Throws std::filesystem::filesystem_error.
std::string read_file(const std::filesystem::path& path);

}  // namespace stylvane
