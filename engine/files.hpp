#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace stylvane {

/// Replaces `path` with `bytes` so that a crash or a full disk never leaves a half-written
/// file: the bytes go to a temporary file in the same folder, are flushed, and the
/// temporary file is renamed over `path`. While a WriteBatch is open on this thread, the
/// flush and the rename wait for its commit. Throws std::filesystem::filesystem_error.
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
  /// The number of bytes appended.
  std::uint64_t size() const { return size_; }

 private:
  friend void write_file_atomically(const std::filesystem::path&, std::string_view,
                                    const ScratchFile&, std::string_view);
  std::filesystem::path folder_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

/// As write_file_atomically above, with the bytes of `head`, then the whole content of
/// `body`, then `tail`. The body is copied by the kernel, without passing through memory of
/// the process where the file system allows.
void write_file_atomically(const std::filesystem::path& path, std::string_view head,
                           const ScratchFile& body, std::string_view tail);

/// Gathers the files that this thread writes with write_file_atomically while the batch is
/// open, so that they reach the disk together: one flush of the file system for all of
/// them instead of one per file. A batch opened while another is open joins it, and only
/// the outer one commits. The engine opens one per run (convert_project) and one per lone
/// convert or convert_annotation call.
class WriteBatch {
 public:
  WriteBatch();
  /// A batch left without commit (the run failed) still gives the files written so far
  /// their final names, as a run without batch would have, but without waiting for the disk.
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  /// Makes every gathered file durable under its final name, the last one written only
  /// after all others. Does nothing in a joined batch. Throws
  /// std::filesystem::filesystem_error.
  void commit();

 private:
  friend void write_file_atomically(const std::filesystem::path&, std::string_view);
  friend void write_file_atomically(const std::filesystem::path&, std::string_view,
                                    const ScratchFile&, std::string_view);
  /// Replaces `path` by `head`, the first `body_size` bytes of the file `body_fd` (none when
  /// negative) and `tail`, through a temporary file that joins the open batch, if any.
  static void replace(const std::filesystem::path& path, std::string_view head, int body_fd,
                      std::uint64_t body_size, std::string_view tail);
  struct Pending {
    std::filesystem::path temporary;
    std::filesystem::path path;
  };
  void rename_all(std::size_t end);

  WriteBatch* outer_;
  std::vector<Pending> pending_;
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
