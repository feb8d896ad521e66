#include "json/members.hpp"

namespace stylvane::json {
namespace {

/// Objects with more members than this get a hash index for repeated-key detection while
/// they are being built; smaller ones are scanned.
constexpr std::size_t LINEAR_KEY_SCAN = 24;

}  // namespace

std::size_t add_member(std::vector<Member>& members, std::size_t start,
                       std::unique_ptr<KeyIndex>& index, std::string key) {
  members.push_back(Member{std::move(key), Value()});
  const std::size_t position = members.size() - 1;
  std::size_t earlier = position;
  if (position - start <= LINEAR_KEY_SCAN) {
    const std::string& added = members[position].key;
    for (std::size_t i = start; i < position; ++i) {
      if (members[i].key == added) {
        earlier = i;
        break;
      }
    }
  } else {
    if (!index) {
      index = std::make_unique<KeyIndex>(members);
      for (std::size_t i = start; i < position; ++i) index->insert(i);
    }
    earlier = index->insert(position);
  }
  if (earlier != position) members.pop_back();
  return earlier;
}

}  // namespace stylvane::json
