#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace stylvane {

/// Replaces `path` with `bytes` so that a crash or a full disk never leaves a half-written
/// file: the bytes go to a temporary file in the same folder, are flushed, and the
/// temporary file is renamed over `path`. Throws std::filesystem::filesystem_error.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

/// The extension of a path's last component, lower-cased: its text from the last dot, when
/// that dot is neither the component's first nor its last character; empty otherwise.
/// Trailing slashes are ignored ("roads.LYRX/" gives ".lyrx").
std::string lowered_extension(std::string_view path);

/// Reads a whole regular file. Throws std::filesystem::filesystem_error.
std::string read_file(const std::filesystem::path& path);

}  // namespace stylvane
