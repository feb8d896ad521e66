#include "project/sources.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "errors.hpp"
#include "heap.hpp"
#include "json/access.hpp"
#include "json/reader.hpp"
#include "project/cim_xml.hpp"
#include "sld/renderers.hpp"
#include "sld/scales.hpp"
#include "text/identifiers.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"

namespace stylvane::project {
namespace {

constexpr std::string_view NO_DEFINITIONS =
    "No renderer-bearing FileGDB layers were found in the APRX maps.";

struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

struct MemberClose {
  void operator()(zip_file_t* member) const { zip_fclose(member); }
};
using Member = std::unique_ptr<zip_file_t, MemberClose>;

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

/// A file member of a project archive, as the archive's directory describes it.
struct ArchiveMember {
  zip_uint64_t index;
  std::string name;
  std::string lower;
  std::uint64_t size;
  std::uint16_t method;
  std::uint16_t encryption;
};

std::string invalid_entry(const std::string& name) {
  return "Invalid map CIM JSON in APRX entry: " + name;
}

/// Translates a libzip failure while reading a map entry: the archive's own integrity
/// checks name a damaged entry, anything else cannot be explained to the user.
[[noreturn]] void fail_read(const std::string& name, zip_error_t* error) {
  int code = zip_error_code_zip(error);
  if (code == ZIP_ER_CRC || code == ZIP_ER_INCONS) throw ConversionError(invalid_entry(name));
  throw std::runtime_error("Cannot read APRX entry " + name + ": " + zip_error_strerror(error));
}

/// Entries from this size on get memory of their own, mapped in huge pages where the system
/// allows: one page fault per 2 MiB instead of one per 4 KiB.
constexpr std::size_t MAPPED_ENTRY_BYTES = HUGE_PAGE_BYTES;

/// The bytes of a map entry in a buffer that is not zero-filled first. Large buffers are
/// mapped memory, which the reader of their text can give back as it goes.
class EntryBytes : public json::ReadProgress {
 public:
  explicit EntryBytes(std::size_t size) : size_(size) {
    if (size >= MAPPED_ENTRY_BYTES) {
      void* mapped =
          ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      ::madvise(mapped, size, MADV_HUGEPAGE);
      data_ = static_cast<char*>(mapped);
      mapped_ = true;
      released_until_ = huge_page_ceil(reinterpret_cast<std::uintptr_t>(data_));
    } else {
      data_ = new char[size];
    }
  }
  ~EntryBytes() override {
    if (mapped_) {
      ::munmap(data_, size_);
    } else {
      delete[] data_;
    }
  }
  EntryBytes(const EntryBytes&) = delete;
  EntryBytes& operator=(const EntryBytes&) = delete;

  char* data() { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

  /// Gives the whole pages of the buffer before `text` + `offset` back to the system, when
  /// `text` lies in the buffer; their bytes read as zeros afterwards.
  void passed(std::size_t offset) override {
    if (!mapped_ || text_ == nullptr) return;
    const std::uintptr_t end = huge_page_floor(reinterpret_cast<std::uintptr_t>(text_) + offset);
    if (end <= released_until_) return;
    ::madvise(reinterpret_cast<void*>(released_until_), end - released_until_, MADV_DONTNEED);
    released_until_ = end;
  }
  /// Where the text whose progress passed() hears of starts; none when it lies elsewhere.
  void set_text(const char* text) {
    text_ = text >= data_ && text <= data_ + size_ ? text : nullptr;
  }

 private:
  char* data_ = nullptr;
  std::size_t size_;
  bool mapped_ = false;
  const char* text_ = nullptr;
  // The pages before this address are given back already.
  std::uintptr_t released_until_ = 0;
};

/// The bytes of one map entry, never more than its declared size. The buffer has the
/// declared size but is left uninitialised: the system gives memory pages only where data
/// are written, so a directory that overstates a size costs address space, not memory.
std::unique_ptr<EntryBytes> read_entry(zip_t* archive, const ArchiveMember& entry) {
  if (entry.encryption != ZIP_EM_NONE) {
    throw std::runtime_error("Cannot read APRX entry " + entry.name + ": it is encrypted");
  }
  if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE) {
    throw std::runtime_error("Cannot read APRX entry " + entry.name +
                             ": unsupported compression method " + std::to_string(entry.method));
  }
  Member member(zip_fopen_index(archive, entry.index, 0));
  if (!member) fail_read(entry.name, zip_get_error(archive));
  auto bytes = std::make_unique<EntryBytes>(static_cast<std::size_t>(entry.size));
  std::size_t have = 0;
  while (have < bytes->size()) {
    zip_int64_t n = zip_fread(member.get(), bytes->data() + have, bytes->size() - have);
    if (n < 0) fail_read(entry.name, zip_file_get_error(member.get()));
    if (n == 0) throw ConversionError(invalid_entry(entry.name));
    have += static_cast<std::size_t>(n);
  }
  // One more read ends the entry: libzip checks the CRC at its end, and data beyond the
  // declared size mean the directory lies about this entry.
  char beyond;
  zip_int64_t n = zip_fread(member.get(), &beyond, 1);
  if (n < 0) fail_read(entry.name, zip_file_get_error(member.get()));
  if (n > 0) throw ConversionError(invalid_entry(entry.name));
  return bytes;
}

std::uint16_t le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t le32(std::string_view bytes, std::size_t at) {
  return le16(bytes, at) | static_cast<std::uint32_t>(le16(bytes, at + 2)) << 16;
}
std::uint64_t le64(std::string_view bytes, std::size_t at) {
  return le32(bytes, at) | static_cast<std::uint64_t>(le32(bytes, at + 4)) << 32;
}

/// `size` bytes of the file at `offset`, or nothing when the file ends before them.
std::optional<std::string> read_at(int fd, std::uint64_t offset, std::uint64_t size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    ssize_t n =
        ::pread(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    have += static_cast<std::size_t>(n);
  }
  return bytes;
}

/// Where a member's local header lies, and the name bytes the central directory gives it.
struct LocalHeaderPlace {
  std::uint64_t offset;
  std::string raw_name;
};

constexpr std::uint32_t LOCAL_HEADER_SIGNATURE = 0x04034b50;
constexpr std::uint32_t DIRECTORY_SIGNATURE = 0x02014b50;
constexpr std::uint32_t END_SIGNATURE = 0x06054b50;
constexpr std::uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr std::uint32_t ZIP64_END_SIGNATURE = 0x06064b50;
constexpr std::size_t END_RECORD_BYTES = 22;

/// The local header places of every member in central-directory order, which is the order
/// of libzip's indices. libzip reads the directory but never compares a local header with
/// it, so a damaged local header would go unnoticed. Empty when this walk cannot follow a
/// directory that libzip accepted; the entries are then read without the extra check.
std::vector<LocalHeaderPlace> local_header_places(int fd, std::uint64_t file_size,
                                                  std::uint64_t member_count) {
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, END_RECORD_BYTES + 65535);
  std::optional<std::string> tail = read_at(fd, file_size - tail_size, tail_size);
  if (!tail || tail->size() < END_RECORD_BYTES) return {};
  std::size_t end = tail->size() - END_RECORD_BYTES + 1;
  do {
    --end;
  } while (end > 0 && !(le32(*tail, end) == END_SIGNATURE &&
                        end + END_RECORD_BYTES + le16(*tail, end + 20) <= tail->size()));
  if (le32(*tail, end) != END_SIGNATURE) return {};
  std::uint64_t count = le16(*tail, end + 10);
  std::uint64_t directory_size = le32(*tail, end + 12);
  std::uint64_t directory_offset = le32(*tail, end + 16);
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    const std::uint64_t end_at = file_size - tail_size + end;
    std::optional<std::string> locator;
    if (end_at >= 20) locator = read_at(fd, end_at - 20, 20);
    if (!locator || le32(*locator, 0) != ZIP64_LOCATOR_SIGNATURE) return {};
    std::optional<std::string> record = read_at(fd, le64(*locator, 8), 56);
    if (!record || le32(*record, 0) != ZIP64_END_SIGNATURE) return {};
    count = le64(*record, 32);
    directory_size = le64(*record, 40);
    directory_offset = le64(*record, 48);
  }
  if (count != member_count || directory_size > file_size) return {};
  std::optional<std::string> directory = read_at(fd, directory_offset, directory_size);
  if (!directory) return {};

  std::vector<LocalHeaderPlace> places;
  places.reserve(static_cast<std::size_t>(count));
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (directory->size() - at < 46 || le32(*directory, at) != DIRECTORY_SIGNATURE) return {};
    const std::size_t name_size = le16(*directory, at + 28);
    const std::size_t extra_size = le16(*directory, at + 30);
    const std::size_t record_size = 46 + name_size + extra_size + le16(*directory, at + 32);
    if (directory->size() - at < record_size) return {};
    std::uint64_t offset = le32(*directory, at + 42);
    if (offset == 0xFFFFFFFF) {
      // The ZIP64 extra field holds the sizes that overflowed first, then the offset.
      std::size_t skip = (le32(*directory, at + 24) == 0xFFFFFFFF ? 8 : 0) +
                         (le32(*directory, at + 20) == 0xFFFFFFFF ? 8 : 0);
      std::size_t field = at + 46 + name_size;
      const std::size_t extra_end = field + extra_size;
      bool found = false;
      while (!found && extra_end - field >= 4) {
        const std::size_t length = le16(*directory, field + 2);
        if (le16(*directory, field) == 1 && length >= skip + 8 && extra_end - field - 4 >= length) {
          offset = le64(*directory, field + 4 + skip);
          found = true;
        }
        field += 4 + length;
        if (field > extra_end) break;
      }
      if (!found) return {};
    }
    places.push_back({offset, directory->substr(at + 46, name_size)});
    at += record_size;
  }
  return places;
}

/// A project archive open for reading its CIM members.
class ProjectArchive {
 public:
  /// Opens a regular file read-only as a ZIP archive; false when that fails. Opening the
  /// descriptor without blocking keeps a named pipe from stalling the run.
  bool open(const std::filesystem::path& path) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::FILE* stream = ::fdopen(file.fd, "rb");
    if (stream == nullptr) return false;
    fd_ = file.fd;
    file.fd = -1;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
    if (source == nullptr) {
      std::fclose(stream);
      zip_error_fini(&error);
      return false;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) zip_source_free(source);
    zip_error_fini(&error);
    if (archive == nullptr) return false;
    archive_.reset(archive);
    list_members(static_cast<std::uint64_t>(info.st_size));
    return true;
  }

  /// The file members in directory order (folders left out).
  const std::vector<ArchiveMember>& members() const { return members_; }

  /// The position in members() of the member named `name`, letter case ignored (the first
  /// in directory order); nothing when there is none.
  std::optional<std::size_t> find(std::string_view name) const {
    auto found = positions_.find(text::to_lower(name));
    if (found == positions_.end()) return std::nullopt;
    return found->second;
  }

  /// Reads one member into a value: CIM XML when its first character other than white space
  /// is "<", JSON otherwise. Throws ConversionError for a damaged or undecodable member.
  json::Value read(const ArchiveMember& member) {
    if (!local_headers_.empty() && !local_header_matches(local_headers_[member.index])) {
      throw ConversionError(invalid_entry(member.name));
    }
    std::unique_ptr<EntryBytes> bytes = read_entry(archive_.get(), member);
    std::string converted;
    std::string_view text;
    try {
      text = json::decode_detected(bytes->view(), converted);
    } catch (const json::JsonError&) {
      throw ConversionError(invalid_entry(member.name));
    }
    // A converted text no longer needs the bytes it came from.
    if (!converted.empty()) bytes.reset();
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '<') {
      try {
        return read_cim_xml(text);
      } catch (const CimXmlError&) {
        throw ConversionError("Invalid map CIM XML in APRX entry: " + member.name);
      }
    }
    try {
      if (!bytes) return json::parse(text);
      bytes->set_text(text.data());
      return json::parse(text, *bytes);
    } catch (const json::JsonError&) {
      throw ConversionError(invalid_entry(member.name));
    }
  }

  void close() { archive_.reset(); }

 private:
  void list_members(std::uint64_t file_size) {
    zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t info;
      zip_stat_init(&info);
      auto index = static_cast<zip_uint64_t>(i);
      if (zip_stat_index(archive_.get(), index, ZIP_FL_ENC_STRICT, &info) != 0) {
        throw std::runtime_error(std::string("Cannot read the APRX directory: ") +
                                 zip_strerror(archive_.get()));
      }
      const zip_uint64_t needed =
          ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
      if ((info.valid & needed) != needed) {
        throw std::runtime_error("Cannot read the APRX directory entry " + std::to_string(i));
      }
      std::string name = info.name;
      if (name.ends_with('/')) continue;
      std::string lower = text::to_lower(name);
      positions_.try_emplace(lower, members_.size());
      members_.push_back({index, std::move(name), std::move(lower), info.size, info.comp_method,
                          info.encryption_method});
    }
    local_headers_ = local_header_places(fd_, file_size, static_cast<std::uint64_t>(count));
  }

  bool local_header_matches(const LocalHeaderPlace& place) const {
    std::optional<std::string> head = read_at(fd_, place.offset, 30);
    if (!head || le32(*head, 0) != LOCAL_HEADER_SIGNATURE ||
        le16(*head, 26) != place.raw_name.size()) {
      return false;
    }
    return read_at(fd_, place.offset + 30, place.raw_name.size()) == place.raw_name;
  }

  Archive archive_;
  // Owned by the archive's stream; read only with pread, which leaves the stream's position
  // alone.
  int fd_ = -1;
  std::vector<ArchiveMember> members_;
  std::unordered_map<std::string, std::size_t> positions_;
  std::vector<LocalHeaderPlace> local_headers_;
};

/// A member read while the project's index was followed, kept until its turn comes so that
/// nothing is read twice; a failure is raised at that turn, as if the member were read then.
struct EarlyRead {
  json::Value value;
  std::exception_ptr error;
};

/// The member that a "CIMPATH=" reference names, if the archive has it.
std::optional<std::size_t> referenced_member(const ProjectArchive& archive,
                                             const json::Value& reference) {
  static constexpr std::string_view PREFIX = "CIMPATH=";
  if (!reference.is_text() || !reference.text().starts_with(PREFIX)) return std::nullopt;
  return archive.find(std::string_view(reference.text()).substr(PREFIX.size()));
}

/// Where a layer sits in its source's table of contents.
struct TreePlace {
  /// Whether a map or group layer names it.
  bool reached = false;
  /// Its place in the table of contents read from the top, over the whole source: ArcGIS
  /// draws a larger one first.
  std::size_t order = 0;
  /// The scale range that the group layers holding it allow (see StyledLayer).
  json::Value group_scales;
};

/// `outer` narrowed by the own range of the group layer `group`, in the form of a layer's
/// "minScale" / "maxScale"; null when neither bounds anything.
json::Value group_scales(const json::Value& outer, const json::Value& group) {
  sld::ScaleRange range = sld::layer_scale_range(group);
  if (!outer.is_null()) range = sld::narrowed(range, sld::layer_scale_range(outer));
  if (range.min_denominator == nullptr && range.max_denominator == nullptr) return json::Value();
  json::Value scales{json::Object{}};
  if (range.max_denominator != nullptr) scales.set("minScale", *range.max_denominator);
  if (range.min_denominator != nullptr) scales.set("maxScale", *range.min_denominator);
  return scales;
}

/// Walks the layers that `holder` (a map, a layer document or a group layer) names, and theirs,
/// in table-of-contents order, and sets their places. `resolve(reference)` gives the position
/// of the layer that a "CIMPATH=" reference names with its value (null when it cannot be read),
/// or nothing. A layer met twice keeps its first place; cycles end there.
template <class Resolve>
void walk_layers(const json::Value& holder, std::vector<TreePlace>& places, std::size_t& counter,
                 Resolve resolve) {
  struct Visit {
    std::size_t position;
    const json::Value* value;
    json::Value scales;
  };
  std::vector<Visit> pending;
  auto push_members = [&](const json::Value& from, const json::Value& scales) {
    // Maps and group layers list theirs in "layers", subtype group layers in "subtypeLayers";
    // pushed last to first, so that they are visited first to last.
    for (std::string_view list : {"subtypeLayers", "layers"}) {
      const json::Value* layers = from.find(list);
      if (layers == nullptr || !layers->is_array()) continue;
      const json::Array& references = layers->array();
      for (auto it = references.rbegin(); it != references.rend(); ++it) {
        std::optional<std::pair<std::size_t, const json::Value*>> layer = resolve(*it);
        if (layer && !places[layer->first].reached) {
          pending.push_back({layer->first, layer->second, scales});
        }
      }
    }
  };
  push_members(holder, json::Value());
  while (!pending.empty()) {
    Visit visit = std::move(pending.back());
    pending.pop_back();
    TreePlace& place = places[visit.position];
    if (place.reached) continue;
    place.reached = true;
    place.order = counter++;
    if (visit.value == nullptr || !visit.value->is_object()) continue;
    place.group_scales = visit.scales;
    push_members(*visit.value, group_scales(visit.scales, *visit.value));
  }
}

/// The places of the project's members in the tables of contents of the maps that the
/// project's own index (GISProject.json, or GISProject.xml of older projects) lists, in its
/// order. An index or reference that is missing, unreadable or not what it claims adds
/// nothing; a map that cannot be read is marked reached itself, as its layers would be, so
/// that its failure is raised at its turn.
/// Members read on the way are kept in `early`; together they stay within the project's size
/// limit.
std::vector<TreePlace> follow_index(ProjectArchive& archive,
                                    std::unordered_map<std::size_t, EarlyRead>& early) {
  const std::vector<ArchiveMember>& members = archive.members();
  std::vector<TreePlace> places(members.size());
  std::uint64_t budget = MAX_PROJECT_MAP_BYTES;
  auto read = [&](std::size_t position) -> const EarlyRead* {
    if (auto known = early.find(position); known != early.end()) return &known->second;
    const ArchiveMember& member = members[position];
    if (member.size > MAX_MAP_JSON_BYTES || member.size > budget) return nullptr;
    budget -= member.size;
    EarlyRead result;
    try {
      result.value = archive.read(member);
    } catch (...) {
      result.error = std::current_exception();
    }
    return &early.insert_or_assign(position, std::move(result)).first->second;
  };

  std::optional<std::size_t> index_member = archive.find("GISProject.json");
  if (!index_member) index_member = archive.find("GISProject.xml");
  if (!index_member) return places;
  const EarlyRead* index = read(*index_member);
  std::vector<std::size_t> maps;
  if (index != nullptr && !index->error) {
    const json::Value* items = index->value.find("projectItems");
    if (items != nullptr && items->is_array()) {
      for (const json::Value& item : items->array()) {
        const json::Value* type = item.find("itemType");
        const json::Value* path = item.find("catalogPath");
        if (type == nullptr || !type->is_text() || type->text() != "Map" || path == nullptr) {
          continue;
        }
        std::optional<std::size_t> map = referenced_member(archive, *path);
        if (map && std::find(maps.begin(), maps.end(), *map) == maps.end()) maps.push_back(*map);
      }
    }
  }
  early.erase(*index_member);

  std::size_t counter = 0;
  auto resolve = [&](const json::Value& reference)
      -> std::optional<std::pair<std::size_t, const json::Value*>> {
    std::optional<std::size_t> layer = referenced_member(archive, reference);
    if (!layer) return std::nullopt;
    const EarlyRead* holder = read(*layer);
    return std::make_pair(*layer, holder != nullptr && !holder->error ? &holder->value : nullptr);
  };
  for (std::size_t map : maps) {
    const EarlyRead* holder = read(map);
    if (holder == nullptr) continue;
    if (holder->error) {
      // A damaged map fails the run at its turn, as a damaged layer does, instead of
      // silently taking its layers with it.
      places[map].reached = true;
      continue;
    }
    walk_layers(holder->value, places, counter, resolve);
  }
  return places;
}

void append_json_text(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_value_text(std::string& out, const json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::NUL:
      out += "null";
      break;
    case json::Value::Kind::BOOLEAN:
      out += value.boolean() ? "true" : "false";
      break;
    case json::Value::Kind::INTEGER:
    case json::Value::Kind::REAL:
      out += text::number_text(value);
      break;
    case json::Value::Kind::TEXT:
      append_json_text(out, value.text());
      break;
    case json::Value::Kind::ARRAY: {
      out += '[';
      bool first = true;
      for (const json::Value& element : value.array()) {
        if (!first) out += ',';
        first = false;
        append_value_text(out, element);
      }
      out += ']';
      break;
    }
    case json::Value::Kind::OBJECT: {
      out += '{';
      bool first = true;
      for (const json::Member& member : value.object()) {
        if (!first) out += ',';
        first = false;
        append_json_text(out, member.key);
        out += ':';
        append_value_text(out, member.value);
      }
      out += '}';
      break;
    }
  }
}

const json::Object EMPTY_OBJECT;

/// The member `key` of `object` as an object when set, else an empty object; a set member
/// of another kind is a malformed CIM structure.
const json::Object& set_object_or_empty(const json::Object& object, std::string_view key) {
  const json::Value* member = json::find(object, key);
  if (!json::is_set(member)) return EMPTY_OBJECT;
  return json::expect<json::Object>(*member, key);
}

/// The name of a hosted layer's dataset, "{service}_{layer number}", from the service's URL
/// in the connection (".../services/Hosted/Trails/FeatureServer" and "0" give "Trails_0",
/// so does ".../Trails/MapServer"):
/// a feature service names its layers by their number, which repeats in every service.
/// Nothing when the connection is not a feature service's, the dataset is not a layer
/// number or the URL names no service.
std::optional<std::string> hosted_dataset(const json::Object& connection,
                                          std::string_view dataset) {
  const json::Value* factory = json::find(connection, "workspaceFactory");
  const json::Value* connection_text = json::find(connection, "workspaceConnectionString");
  if (factory == nullptr || !factory->is_text() || factory->text() != "FeatureService" ||
      connection_text == nullptr || !connection_text->is_text() || dataset.empty() ||
      !std::all_of(dataset.begin(), dataset.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // "URL=...;KEY=value;...": the URL is the value of the item named URL.
  std::string_view items = connection_text->text();
  std::string_view url;
  while (!items.empty()) {
    std::string_view item = items.substr(0, items.find(';'));
    items.remove_prefix(std::min(items.size(), item.size() + 1));
    if (item.size() > 4 && text::equal_ignoring_ascii_case(item.substr(0, 4), "URL=")) {
      url = item.substr(4);
      break;
    }
  }
  url = url.substr(0, url.find_first_of("?#"));
  // The service is the path step before "FeatureServer" ("MapServer" when the layers are
  // reached through the service's map).
  std::string_view service;
  while (!url.empty()) {
    std::size_t slash = url.rfind('/');
    std::string_view step = slash == std::string_view::npos ? url : url.substr(slash + 1);
    url = slash == std::string_view::npos ? std::string_view() : url.substr(0, slash);
    if (text::equal_ignoring_ascii_case(step, "FeatureServer") ||
        text::equal_ignoring_ascii_case(step, "MapServer")) {
      service = url.substr(url.rfind('/') + 1);
      break;
    }
  }
  if (service.empty() || text::is_blank(service)) return std::nullopt;
  return std::string(service) + "_" + std::string(dataset);
}

/// The styled and unstyled lists while they are filled, with the keys they hold.
class DatasetLists {
 public:
  explicit DatasetLists(bool every_layer) : every_layer_(every_layer) {}

  bool has_styled(const std::string& key) const { return styled_keys_.contains(key); }

  /// Adds a styled layer that sits at `place` of the table of contents: the first of its
  /// dataset starts an entry; a later one joins it with every layer, else only its name is
  /// noted as left out.
  void add_styled(std::string dataset, std::string key, json::Value definition, TreePlace place) {
    auto [found, added] = styled_keys_.try_emplace(std::move(key), inventory_.styled.size());
    if (added) {
      inventory_.styled.push_back({std::move(dataset), {}, {}});
      orders_.emplace_back();
    }
    StyledDefinition& styled = inventory_.styled[found->second];
    if (!added && !every_layer_) {
      styled.left_out.push_back(sld::layer_name(definition, dataset));
      return;
    }
    styled.layers.push_back({std::move(definition), std::move(place.group_scales)});
    orders_[found->second].push_back(place.order);
  }

  void add_unstyled(std::string dataset, std::string key) {
    if (!unstyled_keys_.insert(key).second) return;
    unstyled_.emplace_back(std::move(key), std::move(dataset));
  }

  /// The inventory with `unsupported`; unstyled names that were also styled are dropped, and
  /// the layers of each dataset stand in drawing order.
  LayerInventory finish(std::vector<json::Value> unsupported) && {
    for (auto& [key, dataset] : unstyled_) {
      if (!styled_keys_.contains(key)) inventory_.unstyled.push_back(std::move(dataset));
    }
    for (std::size_t i = 0; i < inventory_.styled.size(); ++i) {
      std::vector<StyledLayer>& layers = inventory_.styled[i].layers;
      if (layers.size() < 2) continue;
      // The layer lowest in the table of contents is drawn first.
      std::vector<std::size_t> sequence(layers.size());
      for (std::size_t k = 0; k < sequence.size(); ++k) sequence[k] = k;
      const std::vector<std::size_t>& orders = orders_[i];
      std::stable_sort(sequence.begin(), sequence.end(),
                       [&](std::size_t a, std::size_t b) { return orders[a] > orders[b]; });
      std::vector<StyledLayer> drawn;
      drawn.reserve(layers.size());
      for (std::size_t k : sequence) drawn.push_back(std::move(layers[k]));
      layers = std::move(drawn);
    }
    inventory_.unsupported = std::move(unsupported);
    return std::move(inventory_);
  }

 private:
  bool every_layer_;
  LayerInventory inventory_;
  // The place in inventory_.styled of each styled key.
  std::unordered_map<std::string, std::size_t> styled_keys_;
  // The table-of-contents order of each styled layer, parallel to the layers.
  std::vector<std::vector<std::size_t>> orders_;
  std::unordered_set<std::string> unstyled_keys_;
  std::vector<std::pair<std::string, std::string>> unstyled_;
};

/// Sorts the layer of one decoded map entry, at `place` in its map, into the lists.
void sort_map_layer(json::Value root, TreePlace place, const ReadOptions& options,
                    DatasetLists& lists, std::vector<json::Value>& unsupported,
                    std::map<std::pair<std::string, std::string>, std::size_t>& unsupported_index) {
  if (!root.is_object()) return;
  const json::Object& table = set_object_or_empty(root.object(), "featureTable");
  const json::Object& connection = set_object_or_empty(table, "dataConnection");
  const json::Value* factory = json::find(connection, "workspaceFactory");
  const json::Value* dataset = json::find(connection, "dataset");
  if (dataset == nullptr || !dataset->is_text() || text::is_blank(dataset->text()) ||
      !json::is_set(factory)) {
    return;
  }
  if (options.every_workspace || (factory->is_text() && factory->text() == "FileGDB")) {
    std::string name = dataset->text();
    if (options.every_workspace) {
      if (std::optional<std::string> hosted = hosted_dataset(connection, name)) name = *hosted;
    }
    std::string key = text::name_key(name);
    if (!json::is_set(root, "renderer")) {
      lists.add_unstyled(std::move(name), std::move(key));
    } else {
      lists.add_styled(std::move(name), std::move(key), std::move(root), std::move(place));
    }
    return;
  }
  std::string key = text::name_key(dataset->text());
  auto pair = std::make_pair(text::name_key(source_value_text(*factory)), std::move(key));
  auto [found, added] = unsupported_index.try_emplace(std::move(pair), unsupported.size());
  if (added) {
    json::Value record{json::Object{}};
    record.set("dataset", dataset->text());
    record.set("workspaceFactory", *factory);
    record.set("mapLayerCount", 0);
    unsupported.push_back(std::move(record));
  }
  json::Value& record = unsupported[found->second];
  record.set("mapLayerCount", record.find("mapLayerCount")->integer() + 1);
}

/// Reads a whole regular file of at most `limit` bytes (as the file system reports its size
/// before reading). Returns false when the file cannot be read; sets `too_large` instead when
/// it is larger than the limit, also when it grows while it is read.
bool read_bounded(const std::filesystem::path& path, std::uint64_t limit, std::string& bytes,
                  bool& too_large) {
  too_large = false;
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    too_large = true;
    return false;
  }
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (have > limit) {
        too_large = true;
        return false;
      }
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit + 1, 2 * have)));
    }
    ssize_t n = ::read(file.fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit) {
    too_large = true;
    return false;
  }
  bytes.resize(have);
  return true;
}

}  // namespace

std::string source_value_text(const json::Value& value) {
  if (value.is_text()) return value.text();
  std::string out;
  append_value_text(out, value);
  return out;
}

LayerInventory read_aprx_inventory(const std::filesystem::path& project, ReadOptions options) {
  ProjectArchive archive;
  if (!archive.open(project)) {
    throw ConversionError("Not a readable ArcGIS Pro project archive: " + project.string());
  }
  std::unordered_map<std::size_t, EarlyRead> early;
  std::vector<TreePlace> places = follow_index(archive, early);
  const std::vector<ArchiveMember>& members = archive.members();
  std::vector<std::size_t> entries;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& lower = members[i].lower;
    if (places[i].reached || (lower.starts_with("map/") && lower.ends_with(".json"))) {
      entries.push_back(i);
    } else {
      early.erase(i);
    }
  }
  // Byte order of UTF-8 is code-point order; equal names keep their directory order.
  std::stable_sort(entries.begin(), entries.end(), [&](std::size_t a, std::size_t b) {
    return members[a].lower < members[b].lower;
  });
  if (entries.empty()) throw ConversionError("The APRX contains no map CIM JSON entries.");
  std::uint64_t total = 0;
  for (std::size_t position : entries) {
    // Each size is compared before it is added, so the sum cannot overflow.
    if (members[position].size > MAX_PROJECT_MAP_BYTES - total) {
      throw ConversionError("Map CIM data exceeds the 512 MiB safety limit.");
    }
    total += members[position].size;
  }

  DatasetLists lists(options.every_layer);
  std::vector<json::Value> unsupported;
  std::map<std::pair<std::string, std::string>, std::size_t> unsupported_index;
  // Members that no map names come after all others in the table of contents, in name order.
  std::size_t unreached = members.size();
  for (std::size_t position : entries) {
    const ArchiveMember& entry = members[position];
    if (entry.size > MAX_MAP_JSON_BYTES) {
      throw ConversionError("Map CIM entry exceeds the 128 MiB safety limit: " + entry.name);
    }
    json::Value root;
    if (auto read = early.find(position); read != early.end()) {
      if (read->second.error) std::rethrow_exception(read->second.error);
      root = std::move(read->second.value);
      early.erase(read);
    } else {
      root = archive.read(entry);
    }
    TreePlace& place = places[position];
    if (!place.reached) place.order = unreached++;
    sort_map_layer(std::move(root), std::move(place), options, lists, unsupported,
                   unsupported_index);
  }
  archive.close();

  LayerInventory inventory = std::move(lists).finish(std::move(unsupported));
  if (inventory.styled.empty() && inventory.unsupported.empty()) {
    throw ConversionError(std::string(NO_DEFINITIONS));
  }
  return inventory;
}

LayerInventory read_lyrx_inventory(const std::filesystem::path& layer_file, ReadOptions options) {
  std::string bytes;
  bool too_large = false;
  if (!read_bounded(layer_file, MAX_MAP_JSON_BYTES, bytes, too_large)) {
    if (too_large) throw ConversionError("LYRX exceeds the 128 MiB safety limit.");
    throw ConversionError("Not a readable ArcGIS Pro layer file: " + layer_file.string());
  }
  json::Value document;
  try {
    document = json::parse(json::drop_utf8_bom(bytes));
  } catch (const json::JsonError&) {
    throw ConversionError("Not a readable ArcGIS Pro layer file: " + layer_file.string());
  }
  bytes = std::string();

  const json::Value* type = document.find("type");
  if (type == nullptr || !type->is_text() || type->text() != "CIMLayerDocument") {
    throw ConversionError("The LYRX is not a CIMLayerDocument.");
  }
  json::Value* definitions = nullptr;
  for (json::Member& member : document.object()) {
    if (member.key == "layerDefinitions") {
      definitions = &member.value;
      break;
    }
  }
  if (definitions == nullptr || !definitions->is_array()) {
    throw ConversionError("The LYRX has no layerDefinitions list.");
  }

  // The document names its top layers in "layers" as a map does, and group layers theirs, by
  // the "uRI" of their definitions.
  json::Array& elements = definitions->array();
  std::unordered_map<std::string, std::size_t> uris;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const json::Value* uri = elements[i].find("uRI");
    if (uri != nullptr && uri->is_text()) uris.try_emplace(text::to_lower(uri->text()), i);
  }
  std::vector<TreePlace> places(elements.size());
  std::size_t counter = 0;
  walk_layers(document, places, counter,
              [&](const json::Value& reference)
                  -> std::optional<std::pair<std::size_t, const json::Value*>> {
                if (!reference.is_text()) return std::nullopt;
                auto found = uris.find(text::to_lower(reference.text()));
                if (found == uris.end()) return std::nullopt;
                return std::make_pair(found->second, &elements[found->second]);
              });

  DatasetLists lists(options.every_layer);
  std::vector<json::Value> unsupported;
  std::size_t position = 0;
  for (json::Value& element : elements) {
    TreePlace& place = places[position];
    // Definitions that no layer list names come after the others, in the order they stand.
    if (!place.reached) place.order = counter + position;
    ++position;
    if (!element.is_object()) continue;
    const json::Value* kind = element.find("type");
    if (kind != nullptr && kind->is_text() && kind->text() == "CIMGroupLayer") continue;
    const json::Object& table = set_object_or_empty(element.object(), "featureTable");
    const json::Object& connection = set_object_or_empty(table, "dataConnection");
    const json::Value* connection_dataset = json::find(connection, "dataset");
    const json::Value* name = connection_dataset;
    if (!json::is_set(name)) name = element.find("name");
    std::string dataset;
    if (json::is_set(name) && name->is_text() && !text::is_blank(name->text())) {
      dataset = text::trim(name->text());
    } else {
      dataset = "Layer " + std::to_string(position);
    }
    if (options.every_workspace && name == connection_dataset) {
      if (std::optional<std::string> hosted = hosted_dataset(connection, dataset)) {
        dataset = std::move(*hosted);
      }
    }

    if (kind == nullptr || !kind->is_text() || kind->text() != "CIMFeatureLayer") {
      json::Value record{json::Object{}};
      record.set("dataset", std::move(dataset));
      record.set("layerType", json::is_set(kind) ? source_value_text(*kind) : "unknown");
      unsupported.push_back(std::move(record));
      continue;
    }
    std::string key = text::name_key(dataset);
    if (json::is_set(element, "renderer")) {
      if (!options.every_layer && lists.has_styled(key)) {
        throw ConversionError("The LYRX contains duplicate dataset names: " + dataset);
      }
      lists.add_styled(std::move(dataset), std::move(key), std::move(element), std::move(place));
    } else {
      lists.add_unstyled(std::move(dataset), std::move(key));
    }
  }

  LayerInventory inventory = std::move(lists).finish(std::move(unsupported));
  if (inventory.styled.empty() && inventory.unstyled.empty() && inventory.unsupported.empty()) {
    throw ConversionError("The LYRX contains no convertible feature layers.");
  }
  return inventory;
}

std::vector<StyledDefinition> read_aprx_definitions(const std::filesystem::path& project) {
  LayerInventory inventory = read_aprx_inventory(project);
  if (inventory.styled.empty()) throw ConversionError(std::string(NO_DEFINITIONS));
  return std::move(inventory.styled);
}

}  // namespace stylvane::project
