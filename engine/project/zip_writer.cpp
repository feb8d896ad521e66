#include "project/zip_writer.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

#include "errors.hpp"
#include "files.hpp"

namespace stylvane::project {
namespace {

// The end-of-central-directory record of an archive without entries: libzip removes the
// file instead of writing one.
constexpr std::string_view EMPTY_ARCHIVE{"PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22};

// zlib's default level, the one Z_DEFAULT_COMPRESSION stands for; left to itself, libzip
// would deflate at level 9.
constexpr zip_uint32_t DEFLATE_LEVEL = 6;

struct DosTime {
  std::uint16_t time;
  std::uint16_t date;
};

// libzip would clamp an earlier year to 1980 and wrap a later one: both are refused here.
DosTime dos_time(std::time_t modified) {
  std::tm local{};
  if (localtime_r(&modified, &local) == nullptr || local.tm_year + 1900 < 1980) {
    throw ConversionError("ZIP does not support timestamps before 1980");
  }
  if (local.tm_year + 1900 > 2107) {
    throw ConversionError("ZIP does not support timestamps after 2107");
  }
  return {static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2),
          static_cast<std::uint16_t>((local.tm_year + 1900 - 1980) << 9 | (local.tm_mon + 1) << 5 |
                                     local.tm_mday)};
}

[[noreturn]] void fail(zip_t* archive, const std::filesystem::path& path) {
  zip_error_t* error = zip_get_error(archive);
  int system = zip_error_code_system(error);
  if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0) {
    throw std::filesystem::filesystem_error("cannot write archive", path,
                                            std::error_code(system, std::generic_category()));
  }
  throw std::runtime_error("cannot write archive " + path.string() + ": " +
                           zip_error_strerror(error));
}

// The whole content of the memory buffer of the archive at `path`.
std::string content(zip_source_t* buffer, const std::filesystem::path& path) {
  std::string bytes;
  zip_int64_t n = -1;
  if (zip_source_open(buffer) == 0) {
    char chunk[65536];
    while ((n = zip_source_read(buffer, chunk, sizeof chunk)) > 0) {
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
    zip_source_close(buffer);
  }
  if (n < 0) throw std::runtime_error("cannot write archive " + path.string());
  return bytes;
}

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& path) : ZipWriter(path, InMemory{}) {
  // libzip touches the disk only when closing; creating the file now reports a missing
  // folder, a folder at the path or a lack of permission before any entry is added.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    throw std::filesystem::filesystem_error("cannot create archive", path,
                                            std::error_code(errno, std::generic_category()));
  }
  ::close(fd);
}

ZipWriter ZipWriter::in_memory(const std::filesystem::path& name) {
  return ZipWriter(name, InMemory{});
}

ZipWriter::ZipWriter(const std::filesystem::path& path, InMemory) : path_(path) {
  // The archive is built in memory and then written as every other file of a run is, so
  // that a run killed meanwhile leaves no temporary file of libzip's own naming behind.
  zip_error_t error;
  zip_error_init(&error);
  buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer_ != nullptr) {
    archive_ = zip_open_from_source(buffer_, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive_ == nullptr) {
      zip_source_free(buffer_);
      buffer_ = nullptr;
    }
  }
  if (archive_ == nullptr) {
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("cannot write archive " + path.string() + ": " + message);
  }
  zip_error_fini(&error);
  // The archive frees the buffer when it is closed; its content is read after that.
  zip_source_keep(buffer_);
}

ZipWriter::~ZipWriter() {
  if (archive_ != nullptr) zip_discard(archive_);
  if (buffer_ != nullptr) zip_source_free(buffer_);
}

void ZipWriter::add(const std::string& name, std::string bytes, std::time_t modified, mode_t mode) {
  DosTime when = dos_time(modified);
  const std::string& stored = contents_.emplace_back(std::move(bytes));
  zip_source_t* source = zip_source_buffer(archive_, stored.data(), stored.size(), 0);
  if (source == nullptr) fail(archive_, path_);
  zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    fail(archive_, path_);
  }
  auto entry = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive_, entry, ZIP_CM_DEFLATE, DEFLATE_LEVEL) != 0 ||
      zip_file_set_dostime(archive_, entry, when.time, when.date, 0) != 0 ||
      zip_file_set_external_attributes(archive_, entry, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(mode & 0xFFFF) << 16) != 0) {
    fail(archive_, path_);
  }
  ++entries_;
}

std::string ZipWriter::finish() {
  if (entries_ == 0) {
    zip_discard(archive_);
    archive_ = nullptr;
    return std::string(EMPTY_ARCHIVE);
  }
  if (zip_close(archive_) != 0) fail(archive_, path_);
  archive_ = nullptr;
  contents_.clear();
  return content(buffer_, path_);
}

void ZipWriter::close() {
  write_file_atomically(path_, finish());
}

}  // namespace stylvane::project
