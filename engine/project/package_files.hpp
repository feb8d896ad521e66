#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "files.hpp"
#include "project/zip_writer.hpp"

namespace stylvane::project {

/// Distinct file names in code-point order: UTF-8 compares byte-wise in that order.
using NameSet = std::set<std::string, std::less<>>;

/// What a package of an output folder may hold and how it holds it: only bare names of
/// regular files (symbolic links followed) that lie inside the folder and are not the
/// archive itself, each stored deflated under its name with the file's modification time
/// and mode bits.
class PackageFiles {
 public:
  /// `folder` is the output folder and `archive` the package to be written; both are
  /// resolved here. When `staged` is set, a file that the batch holds for `folder / name`
  /// and has not put in place yet stands for the folder's file of that name.
  PackageFiles(const std::filesystem::path& folder, const std::filesystem::path& archive,
               const WriteBatch* staged = nullptr);

  /// The resolved output folder.
  const std::filesystem::path& folder() const { return folder_; }
  /// The resolved archive path.
  const std::filesystem::path& archive() const { return archive_; }

  /// Where the bytes of `name` are read when it may be packed; none otherwise.
  std::optional<std::filesystem::path> locate(std::string_view name) const;

  /// Reads the SLD document at `location`, adds the bare local names that its
  /// OnlineResource elements refer to (not empty, without "/", so without a scheme) to
  /// `references` and returns its bytes. Throws xml::ParseError when it is not well-formed
  /// XML (`name` heads the message), std::filesystem::filesystem_error when it cannot be read.
  static std::string read_document(std::string_view name, const std::filesystem::path& location,
                                   NameSet& references);

  /// Adds the file at `location` to `writer` as `name`, holding `bytes` when given and the
  /// file's content otherwise. Throws ConversionError for a modification time the format
  /// cannot store, std::filesystem::filesystem_error when the file cannot be read.
  static void add(ZipWriter& writer, const std::string& name, const std::filesystem::path& location,
                  std::optional<std::string> bytes = std::nullopt);

 private:
  std::filesystem::path given_folder_;
  std::filesystem::path folder_;
  std::filesystem::path archive_;
  const WriteBatch* staged_;
};

}  // namespace stylvane::project
