#pragma once

// Writes ZIP archives byte by byte, so that tests can give an archive any directory they
// like: sizes that lie, wrong checksums, unknown methods, encrypted flags, raw name bytes.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/support.hpp"

namespace stylvane::testing {

/// One archive member as its headers and data will be written.
struct ZipMember {
  /// Raw name bytes (CP437 unless `flags` has bit 11).
  std::string name;
  /// The member's data exactly as stored in the archive (compressed when `method` is 8).
  std::string data;
  std::uint16_t method = 0;
  /// General-purpose flags: bit 0 encrypted, bit 11 UTF-8 name.
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  /// The declared uncompressed size.
  std::uint32_t size = 0;
  std::uint32_t local_signature = 0x04034b50;
  /// The extra field length in the local header (no extra field is written).
  std::uint16_t local_extra_length = 0;
  /// The name in the local header when it differs from `name`.
  std::optional<std::string> local_name;
};

inline std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

/// Raw deflate data (no zlib header) of `bytes`.
inline std::string deflate_raw(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

/// A stored member whose headers tell the truth about `content`.
inline ZipMember stored(std::string name, std::string_view content) {
  ZipMember member;
  member.name = std::move(name);
  member.data = std::string(content);
  member.crc = crc_of(content);
  member.size = static_cast<std::uint32_t>(content.size());
  return member;
}

/// A deflated member whose headers tell the truth about `content`.
inline ZipMember deflated(std::string name, std::string_view content) {
  ZipMember member = stored(std::move(name), content);
  member.data = deflate_raw(content);
  member.method = 8;
  return member;
}

/// A member that holds no data but declares `size` bytes.
inline ZipMember declared_only(std::string name, std::uint32_t size) {
  ZipMember member = stored(std::move(name), "");
  member.size = size;
  return member;
}

namespace zip_detail {
inline void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
}  // namespace zip_detail

/// The bytes of an archive holding `members` in this order, in both its local headers and
/// its central directory.
inline std::string zip_bytes(const std::vector<ZipMember>& members) {
  using zip_detail::put16;
  using zip_detail::put32;
  std::string out;
  std::string directory;
  for (const ZipMember& member : members) {
    auto offset = static_cast<std::uint32_t>(out.size());
    const std::string& local_name = member.local_name ? *member.local_name : member.name;
    auto name_size = static_cast<std::uint32_t>(member.name.size());
    auto data_size = static_cast<std::uint32_t>(member.data.size());
    put32(out, member.local_signature);
    put16(out, 20);
    put16(out, member.flags);
    put16(out, member.method);
    put16(out, 0);     // time
    put16(out, 0x21);  // date: 1980-01-01
    put32(out, member.crc);
    put32(out, data_size);
    put32(out, member.size);
    put16(out, static_cast<std::uint32_t>(local_name.size()));
    put16(out, member.local_extra_length);
    out += local_name;
    out += member.data;

    put32(directory, 0x02014b50);
    put16(directory, 0x031e);
    put16(directory, 20);
    put16(directory, member.flags);
    put16(directory, member.method);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, member.crc);
    put32(directory, data_size);
    put32(directory, member.size);
    put16(directory, name_size);
    put16(directory, 0);  // extra field
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += member.name;
  }
  auto directory_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(members.size()));
  put16(out, static_cast<std::uint32_t>(members.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_offset);
  put16(out, 0);
  return out;
}

/// Writes an archive of `members` to `path` and returns `path`.
inline std::filesystem::path write_zip(const std::filesystem::path& path,
                                       const std::vector<ZipMember>& members) {
  write_text(path, zip_bytes(members));
  return path;
}

/// One member of an archive as unzip reads it.
struct UnzippedMember {
  std::string name;
  std::string content;
};

namespace zip_detail {
inline std::uint32_t get(std::string_view bytes, std::size_t at, std::size_t width) {
  if (at + width > bytes.size()) throw std::runtime_error("ZIP record runs past the end");
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline std::string inflate_raw(std::string_view data, std::size_t size) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  std::string out(size, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  if (result != Z_STREAM_END || stream.total_out != size) {
    throw std::runtime_error("deflate data does not hold the declared size");
  }
  return out;
}
}  // namespace zip_detail

/// The members of an archive in the order of its central directory, stored or deflated, as
/// an independent check of archives that the engine writes. Throws std::runtime_error.
inline std::vector<UnzippedMember> unzip(std::string_view archive) {
  using zip_detail::get;
  if (archive.size() < 22) throw std::runtime_error("no ZIP end record");
  std::size_t end = archive.size() - 22;
  while (get(archive, end, 4) != 0x06054b50) {
    if (end == 0) throw std::runtime_error("no ZIP end record");
    --end;
  }
  std::vector<UnzippedMember> members;
  std::size_t at = get(archive, end + 16, 4);
  for (std::uint32_t n = get(archive, end + 10, 2); n > 0; --n) {
    if (get(archive, at, 4) != 0x02014b50) throw std::runtime_error("bad central record");
    std::uint32_t method = get(archive, at + 10, 2);
    std::uint32_t packed = get(archive, at + 20, 4);
    std::uint32_t size = get(archive, at + 24, 4);
    std::size_t name_size = get(archive, at + 28, 2);
    std::size_t local = get(archive, at + 42, 4);
    std::string name(archive.substr(at + 46, name_size));
    at += 46 + name_size + get(archive, at + 30, 2) + get(archive, at + 32, 2);
    std::size_t data = local + 30 + get(archive, local + 26, 2) + get(archive, local + 28, 2);
    std::string_view stored = archive.substr(data, packed);
    if (method == 0) {
      members.push_back({std::move(name), std::string(stored)});
    } else if (method == 8) {
      members.push_back({std::move(name), zip_detail::inflate_raw(stored, size)});
    } else {
      throw std::runtime_error("unknown ZIP method " + std::to_string(method));
    }
  }
  return members;
}

/// Packs the regular files below `folder` into a project archive at `path`: deflated
/// members named by their paths below the folder (UTF-8), in name order. Returns `path`.
inline std::filesystem::path zip_folder(const std::filesystem::path& folder,
                                        const std::filesystem::path& path) {
  std::vector<ZipMember> members;
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
    if (!file.is_regular_file()) continue;
    members.push_back(
        deflated(file.path().lexically_relative(folder).string(), read_text(file.path())));
    members.back().flags = 0x800;  // UTF-8 names
  }
  std::sort(members.begin(), members.end(),
            [](const ZipMember& a, const ZipMember& b) { return a.name < b.name; });
  return write_zip(path, members);
}

}  // namespace stylvane::testing
