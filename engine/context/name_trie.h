// The two character tries of a generated circuit's names (part name ->
// part, node name -> node number) over the 44-character name alphabet. The
// context keeps them; the part lookup and the name checks over them are
// engine/context/name_tries.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvx {

struct DrawingItem;

inline constexpr int kTrieAlphabetSize = 44;
inline constexpr std::size_t kTrieArenaBlock = 20480;
inline constexpr std::size_t kTrieBlockTableStep = 1001;

struct NameTrieSlot {
  NameTrieSlot* child;  // kTrieAlphabetSize slots, or null
  union {
    DrawingItem* part;
    std::intptr_t node;
  };
};

// The tries of one context: roots embedded, children from an arena freed
// in one step. Names with a character outside the alphabet live in a map
// of their own, so they are found like any other name and a node name is
// never silently split into separate nodes.
class NameTries {
 public:
  NameTries();
  ~NameTries() { Reset(); }
  NameTries(const NameTries&) = delete;
  NameTries& operator=(const NameTries&) = delete;

  void Reset();
  int AddPartName(std::string_view name, DrawingItem* part);
  int AddNodeName(std::string_view name, int node);
  DrawingItem* FindPart(std::string_view name) const;
  int FindNode(std::string_view name) const;

  int partNodes = 0;  // non-zero: the part trie is in use
  int nodeNodes = 0;
  int nodeNameCount = 0;
  int alphabetSize = kTrieAlphabetSize;

 private:
  NameTrieSlot* NewNode(bool node);
  NameTrieSlot* Walk(NameTrieSlot* root, std::string_view name, bool insert, bool node);
  const NameTrieSlot* Walk(const NameTrieSlot* root, std::string_view name) const;

  std::uint8_t map_[256];  // byte -> alphabet position, 255 outside
  NameTrieSlot partRoot_[256];
  NameTrieSlot nodeRoot_[256];
  std::vector<char*> blocks_;
  std::size_t used_ = kTrieArenaBlock;  // bytes taken of the last block
  std::unordered_map<std::string, DrawingItem*> otherParts_;
  std::unordered_map<std::string, int> otherNodes_;
};

}  // namespace orvx
