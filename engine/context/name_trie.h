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
// Levels (kTrieAlphabetSize slots each) per block of the arena: a power of
// two, so that a level's number names its block and its place by shifts.
inline constexpr int kTrieBlockLevelsShift = 6;
inline constexpr std::size_t kTrieBlockTableStep = 1001;

// A slot of a level: the level below it and the value of the name ending
// there. A large circuit's tries hold a level for nearly every tenth name
// of each trie, so a slot is two 32-bit numbers rather than two pointers.
struct NameTrieSlot {
  std::uint32_t child;  // the level below: its number + 1; 0 for none
  // The node number (node trie), or the part's place in the part table
  // (part trie); -1 for none.
  std::int32_t value;
};
static_assert(sizeof(NameTrieSlot) == 8);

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
  // A new level, its slots empty: its number + 1 (never 0).
  std::uint32_t NewNode(bool node);
  NameTrieSlot* Level(std::uint32_t child) const;
  NameTrieSlot* Walk(NameTrieSlot* root, std::string_view name, bool insert, bool node);
  const NameTrieSlot* Walk(const NameTrieSlot* root, std::string_view name) const;

  std::uint8_t map_[256];  // byte -> alphabet position, 255 outside
  NameTrieSlot partRoot_[256];
  NameTrieSlot nodeRoot_[256];
  std::vector<NameTrieSlot*> blocks_;  // 1 << kTrieBlockLevelsShift levels each
  std::uint32_t levels_ = 0;           // levels made in the blocks
  std::vector<DrawingItem*> parts_;    // the part trie's values
  std::unordered_map<std::string, DrawingItem*> otherParts_;
  std::unordered_map<std::string, int> otherNodes_;
};

}  // namespace orvx
