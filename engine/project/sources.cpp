#include "project/sources.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "errors.hpp"
#include "json/access.hpp"
#include "json/reader.hpp"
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

/// A selected map entry of a project.
struct MapEntry {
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

/// Opens a regular file read-only as a ZIP archive; nullptr when that fails. Opening the
/// descriptor without blocking keeps a named pipe from stalling the run.
Archive open_archive(const std::filesystem::path& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  std::FILE* stream = ::fdopen(file.fd, "rb");
  if (stream == nullptr) return nullptr;
  file.fd = -1;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
  if (source == nullptr) {
    std::fclose(stream);
    zip_error_fini(&error);
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) zip_source_free(source);
  zip_error_fini(&error);
  return Archive(archive);
}

/// Translates a libzip failure while reading a map entry: the archive's own integrity
/// checks name a damaged entry, anything else cannot be explained to the user.
[[noreturn]] void fail_read(const std::string& name, zip_error_t* error) {
  int code = zip_error_code_zip(error);
  if (code == ZIP_ER_CRC || code == ZIP_ER_INCONS) throw ConversionError(invalid_entry(name));
  throw std::runtime_error("Cannot read APRX entry " + name + ": " + zip_error_strerror(error));
}

/// The bytes of a map entry in a buffer that is not zero-filled first.
struct EntryBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

/// The bytes of one map entry, never more than its declared size. The buffer has the
/// declared size but is left uninitialised: the system gives memory pages only where data
/// are written, so a directory that overstates a size costs address space, not memory.
EntryBytes read_entry(zip_t* archive, const MapEntry& entry) {
  if (entry.encryption != ZIP_EM_NONE) {
    throw std::runtime_error("Cannot read APRX entry " + entry.name + ": it is encrypted");
  }
  if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE) {
    throw std::runtime_error("Cannot read APRX entry " + entry.name +
                             ": unsupported compression method " + std::to_string(entry.method));
  }
  Member member(zip_fopen_index(archive, entry.index, 0));
  if (!member) fail_read(entry.name, zip_get_error(archive));
  EntryBytes bytes{std::unique_ptr<char[]>(new char[static_cast<std::size_t>(entry.size)]),
                   static_cast<std::size_t>(entry.size)};
  std::size_t have = 0;
  while (have < bytes.size) {
    zip_int64_t n = zip_fread(member.get(), bytes.data.get() + have, bytes.size - have);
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

/// The map entries of an open archive (names lower-cased begin with "map/" and end with
/// ".json"), in visiting order.
std::vector<MapEntry> select_map_entries(zip_t* archive) {
  std::vector<MapEntry> entries;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t info;
    zip_stat_init(&info);
    auto index = static_cast<zip_uint64_t>(i);
    if (zip_stat_index(archive, index, ZIP_FL_ENC_STRICT, &info) != 0) {
      throw std::runtime_error(std::string("Cannot read the APRX directory: ") +
                               zip_strerror(archive));
    }
    const zip_uint64_t needed =
        ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((info.valid & needed) != needed) {
      throw std::runtime_error("Cannot read the APRX directory entry " + std::to_string(i));
    }
    std::string name = info.name;
    std::string lower = text::to_lower(name);
    if (!lower.starts_with("map/") || !lower.ends_with(".json")) continue;
    entries.push_back({index, std::move(name), std::move(lower), info.size, info.comp_method,
                       info.encryption_method});
  }
  // Byte order of UTF-8 is code-point order; equal names keep their directory order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MapEntry& a, const MapEntry& b) { return a.lower < b.lower; });
  return entries;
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

/// The styled and unstyled lists while they are filled, with the keys they hold.
class DatasetLists {
 public:
  bool has_styled(const std::string& key) const { return styled_keys_.contains(key); }

  void add_styled(std::string dataset, std::string key, json::Value definition) {
    styled_keys_.insert(std::move(key));
    inventory_.styled.push_back({std::move(dataset), std::move(definition)});
  }

  void add_unstyled(std::string dataset, std::string key) {
    if (!unstyled_keys_.insert(key).second) return;
    unstyled_.emplace_back(std::move(key), std::move(dataset));
  }

  /// The inventory with `unsupported`; unstyled names that were also styled are dropped.
  LayerInventory finish(std::vector<json::Value> unsupported) && {
    for (auto& [key, dataset] : unstyled_) {
      if (!styled_keys_.contains(key)) inventory_.unstyled.push_back(std::move(dataset));
    }
    inventory_.unsupported = std::move(unsupported);
    return std::move(inventory_);
  }

 private:
  LayerInventory inventory_;
  std::unordered_set<std::string> styled_keys_;
  std::unordered_set<std::string> unstyled_keys_;
  std::vector<std::pair<std::string, std::string>> unstyled_;
};

/// Sorts the layer of one decoded map entry into the lists.
void sort_map_layer(json::Value root, DatasetLists& lists, std::vector<json::Value>& unsupported,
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
  std::string key = text::name_key(dataset->text());
  if (factory->is_text() && factory->text() == "FileGDB") {
    if (!json::is_set(root, "renderer")) {
      lists.add_unstyled(dataset->text(), std::move(key));
    } else if (!lists.has_styled(key)) {
      std::string name = dataset->text();
      lists.add_styled(std::move(name), std::move(key), std::move(root));
    }
    return;
  }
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

LayerInventory read_aprx_inventory(const std::filesystem::path& project) {
  Archive archive = open_archive(project);
  if (!archive) {
    throw ConversionError("Not a readable ArcGIS Pro project archive: " + project.string());
  }
  std::vector<MapEntry> entries = select_map_entries(archive.get());
  if (entries.empty()) throw ConversionError("The APRX contains no map CIM JSON entries.");
  std::uint64_t total = 0;
  for (const MapEntry& entry : entries) {
    // Each size is compared before it is added, so the sum cannot overflow.
    if (entry.size > MAX_PROJECT_MAP_BYTES - total) {
      throw ConversionError("Map CIM data exceeds the 512 MiB safety limit.");
    }
    total += entry.size;
  }

  DatasetLists lists;
  std::vector<json::Value> unsupported;
  std::map<std::pair<std::string, std::string>, std::size_t> unsupported_index;
  for (const MapEntry& entry : entries) {
    if (entry.size > MAX_MAP_JSON_BYTES) {
      throw ConversionError("Map CIM entry exceeds the 128 MiB safety limit: " + entry.name);
    }
    json::Value root;
    try {
      EntryBytes bytes = read_entry(archive.get(), entry);
      std::string converted;
      root = json::parse(json::decode_detected(bytes.view(), converted));
    } catch (const json::JsonError&) {
      throw ConversionError(invalid_entry(entry.name));
    }
    sort_map_layer(std::move(root), lists, unsupported, unsupported_index);
  }
  archive.reset();

  LayerInventory inventory = std::move(lists).finish(std::move(unsupported));
  if (inventory.styled.empty() && inventory.unsupported.empty()) {
    throw ConversionError(std::string(NO_DEFINITIONS));
  }
  return inventory;
}

LayerInventory read_lyrx_inventory(const std::filesystem::path& layer_file) {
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

  DatasetLists lists;
  std::vector<json::Value> unsupported;
  std::size_t position = 0;
  for (json::Value& element : definitions->array()) {
    ++position;
    if (!element.is_object()) continue;
    const json::Value* kind = element.find("type");
    if (kind != nullptr && kind->is_text() && kind->text() == "CIMGroupLayer") continue;
    const json::Object& table = set_object_or_empty(element.object(), "featureTable");
    const json::Object& connection = set_object_or_empty(table, "dataConnection");
    const json::Value* name = json::find(connection, "dataset");
    if (!json::is_set(name)) name = element.find("name");
    std::string dataset;
    if (json::is_set(name) && name->is_text() && !text::is_blank(name->text())) {
      dataset = text::trim(name->text());
    } else {
      dataset = "Layer " + std::to_string(position);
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
      if (lists.has_styled(key)) {
        throw ConversionError("The LYRX contains duplicate dataset names: " + dataset);
      }
      lists.add_styled(std::move(dataset), std::move(key), std::move(element));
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
