#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "json/value.hpp"

namespace stylvane::json {

/// The members of an object being built, hashed by key: the set holds their positions in
/// the member buffer that the readers share among all open objects.
class KeyIndex {
 public:
  explicit KeyIndex(const std::vector<Member>& members)
      : set_(64, Hash{&members}, Equal{&members}) {}

  /// Adds the member at `position`; returns the position of an earlier member with the
  /// same key, or `position` itself when the key is new.
  std::size_t insert(std::size_t position) { return *set_.insert(position).first; }

 private:
  struct Hash {
    const std::vector<Member>* members;
    std::size_t operator()(std::size_t i) const {
      return std::hash<std::string_view>{}((*members)[i].key);
    }
  };
  struct Equal {
    const std::vector<Member>* members;
    bool operator()(std::size_t a, std::size_t b) const {
      return (*members)[a].key == (*members)[b].key;
    }
  };
  std::unordered_set<std::size_t, Hash, Equal> set_;
};

/// Adds a member `key` to the open object whose members start at `start` in `members` and
/// returns the position that takes its value: a repeated key keeps its first place (the
/// new member is dropped again), a new key goes last. Large objects get `index` on the way.
std::size_t add_member(std::vector<Member>& members, std::size_t start,
                       std::unique_ptr<KeyIndex>& index, std::string key);

}  // namespace stylvane::json
