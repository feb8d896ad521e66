#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace stylvane {

/// The folder inside an output folder that holds one style package per document.
inline constexpr std::string_view PACKAGE_FOLDER = "packages";

/// A fresh name for a temporary file in `folder`: hidden, of fixed length whatever the name
/// of the file it will replace, and recognised by is_leftover_temporary.
std::filesystem::path temporary_path(const std::filesystem::path& folder);

/// Whether `name` is the name of a temporary file that this program writes beside its
/// output: the form temporary_path gives, or the form of earlier versions, "{file}.tmp{n}"
/// where {file} is a document, a graphic or the manifest (".sld", ".svg", ".png",
/// "manifest.json", or the scratch file ".scratch") and {n} a number below 1000000 written
/// without leading zeros. A user's "notes.tmp2024" is none of these.
bool is_leftover_temporary(std::string_view name);

/// The absolute form of a path with symbolic links resolved as far as it exists; an empty
/// path names the working folder, as "." does.
std::filesystem::path resolved_path(const std::filesystem::path& path);

/// Whether `name` may name a file of the output folder and an archive entry: no "/", no NUL
/// byte, and no unpaired surrogate that the JSON reader kept in its three-byte form.
bool is_bare_name(std::string_view name);

/// Where the file `name` of the output folder `folder` (resolved, see resolved_path)
/// really lies, when it may be read as part of the folder's output: `name` is a bare name
/// (no "/", no NUL byte, no unpaired surrogate that the JSON reader kept), the path is an
/// existing regular file (symbolic links followed), and its resolved location lies inside
/// the folder. None otherwise.
std::optional<std::filesystem::path> file_in_folder(const std::filesystem::path& folder,
                                                    std::string_view name);

/// Keeps other runs out of an output folder while it lives: an advisory lock (flock) on the
/// folder itself, so nothing is added to the folder. When another run holds the folder,
/// `waiting` (if set) is called once and the constructor waits for it. Once the lock is
/// held, the temporary files that killed runs left directly in the folder or in its
/// PACKAGE_FOLDER are removed.
/// Where the folder cannot be opened or its file system cannot lock it, the run goes on
/// without lock and removes nothing; the failure, if any, shows when the run uses the folder.
class OutputLock {
 public:
  OutputLock(const std::filesystem::path& folder, const std::function<void()>& waiting);
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace stylvane
