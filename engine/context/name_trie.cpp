/*
 * Keeps part names and node names in two character tries and finds them again without regard to
 * ASCII case. Adding and finding both go through Walk, which turns each byte into a slot index and
 * descends one level per character; levels missing on an insert come from NewNode, out of one
 * arena that both tries share. When Walk yields no slot, the name is stored or sought in a hash
 * map under its upper-cased form. Running out of memory travels as an exception inside and leaves
 * the two Add methods as an error code.
 */
#include "engine/context/name_trie.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/str/str.h"

namespace orvx {
namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ$%*+-/_.";
static_assert(kAlphabet.size() == kTrieAlphabetSize);
constexpr std::size_t kNodeBytes = sizeof(NameTrieSlot) * kTrieAlphabetSize;

char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

NameTries::NameTries() {
  // 255 cannot collide with a real position, since those run from 0 to 43.
  std::memset(map_, 255, sizeof map_);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    map_[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  blocks_.reserve(kTrieBlockTableStep);
  Reset();
}

void NameTries::Reset() {
  // Child numbers are only meaningful while the blocks exist, so the roots are emptied together
  // with the arena. The parts themselves are not deleted; just the pointers to them are dropped.
  for (NameTrieSlot& slot : partRoot_) slot = {0, -1};
  for (NameTrieSlot& slot : nodeRoot_) slot = {0, -1};
  for (NameTrieSlot* block : blocks_) std::free(block);
  blocks_.clear();
  levels_ = 0;
  parts_.clear();
  partNodes = nodeNodes = nodeNameCount = 0;
  otherParts_.clear();
  otherNodes_.clear();
}

std::uint32_t NameTries::NewNode(bool node) {
  constexpr std::uint32_t kLevelsPerBlock = std::uint32_t{1} << kTrieBlockLevelsShift;
  // Stops before the count can wrap, because a child number of 0 means that there is no level
  // below.
  if (levels_ == std::numeric_limits<std::uint32_t>::max() - 1) throw std::bad_alloc();
  // A block is due when the count is a multiple of 64: with 64 levels made, the next has index 64,
  // the first place of block 1.
  if ((levels_ & (kLevelsPerBlock - 1)) == 0) {
    // Growing the table before the malloc means push_back has room and cannot throw while the new
    // block is held by nothing else.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() + kTrieBlockTableStep);
    auto* block = static_cast<NameTrieSlot*>(std::malloc(kLevelsPerBlock * kNodeBytes));
    if (!block) throw std::bad_alloc();
    blocks_.push_back(block);
  }
  // The count rises only once the block is there, so a failed allocation leaves it unchanged.
  const std::uint32_t child = ++levels_;
  NameTrieSlot* slots = Level(child);
  for (int i = 0; i < kTrieAlphabetSize; ++i) slots[i] = {0, -1};
  ++(node ? nodeNodes : partNodes);
  return child;
}

// The child must not be 0. Child 66 has index 65, which is block 1, place 1, so its slots start 44
// into that block.
NameTrieSlot* NameTries::Level(std::uint32_t child) const {
  const std::uint32_t index = child - 1;
  constexpr std::uint32_t kMask = (std::uint32_t{1} << kTrieBlockLevelsShift) - 1;
  return blocks_[index >> kTrieBlockLevelsShift] +
         static_cast<std::size_t>(index & kMask) * kTrieAlphabetSize;
}

// The slot of the name's last character; null when a character is outside
// the alphabet (or, for lookups, the path does not exist).
NameTrieSlot* NameTries::Walk(NameTrieSlot* root, std::string_view name, bool insert, bool node) {
  // Guards name[0] below; callers test for an empty name themselves, as null also stands for other
  // outcomes.
  if (name.empty()) return nullptr;
  NameTrieSlot* level = root;
  for (std::size_t i = 0;; ++i) {
    const std::uint8_t at = map_[static_cast<unsigned char>(ToUpperAscii(name[i]))];
    if (at == 255) return nullptr;
    NameTrieSlot* slot = &level[at];
    // The last character needs a slot but no level below it: "R1" takes slot 27 of the root, then
    // slot 1 of the level under it.
    if (i + 1 == name.size()) return slot;
    if (!slot->child) {
      if (!insert) return nullptr;
      // The blocks never move: the slot stays where it is.
      slot->child = NewNode(node);
    }
    level = Level(slot->child);
  }
}

// Dropping const is sound because insert is false, so the shared walk changes nothing.
const NameTrieSlot* NameTries::Walk(const NameTrieSlot* root, std::string_view name) const {
  return const_cast<NameTries*>(this)->Walk(const_cast<NameTrieSlot*>(root), name, false, false);
}

int NameTries::AddPartName(std::string_view name, DrawingItem* part) {
  try {
    // A one-character name makes no level, so without this the count would stay 0 although a name
    // is stored.
    if (partNodes == 0) ++partNodes;  // the trie is in use from the first name on
    if (NameTrieSlot* slot = Walk(partRoot_, name, true, false)) {
      // A name added again, in whatever case, keeps its place in the table and the later part
      // replaces the earlier one.
      if (slot->value >= 0) {
        parts_[static_cast<std::size_t>(slot->value)] = part;
      } else {
        if (parts_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
          throw std::bad_alloc();
        slot->value = static_cast<std::int32_t>(parts_.size());
        parts_.push_back(part);
      }
    } else if (!name.empty()) {
      otherParts_[str_upper_copy(name)] = part;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

int NameTries::AddNodeName(std::string_view name, int node) {
  try {
    if (NameTrieSlot* slot = Walk(nodeRoot_, name, true, true))
      slot->value = node;
    else if (!name.empty())
      otherNodes_[str_upper_copy(name)] = node;
    // Counts calls that succeed, not distinct names.
    ++nodeNameCount;
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

DrawingItem* NameTries::FindPart(std::string_view name) const {
  // With only "R12" stored, "R1" still reaches a slot, but its value is -1 and the result is null.
  if (const NameTrieSlot* slot = Walk(partRoot_, name))
    return slot->value >= 0 ? parts_[static_cast<std::size_t>(slot->value)] : nullptr;
  // Null from Walk means a missing path or an outside character. Checking for an empty map first
  // spares ordinary misses the upper-cased copy.
  if (otherParts_.empty() || name.empty()) return nullptr;
  auto it = otherParts_.find(str_upper_copy(name));
  return it == otherParts_.end() ? nullptr : it->second;
}

int NameTries::FindNode(std::string_view name) const {
  // A slot that is merely the prefix of a longer name holds -1, which is also the answer for an
  // unknown node.
  if (const NameTrieSlot* slot = Walk(nodeRoot_, name)) return slot->value;
  if (otherNodes_.empty() || name.empty()) return -1;
  auto it = otherNodes_.find(str_upper_copy(name));
  return it == otherNodes_.end() ? -1 : it->second;
}

}  // namespace orvx
