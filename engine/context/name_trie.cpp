#include "engine/context/name_trie.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
  std::memset(map_, 255, sizeof map_);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    map_[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  blocks_.reserve(kTrieBlockTableStep);
  Reset();
}

void NameTries::Reset() {
  for (NameTrieSlot& slot : partRoot_) {
    slot.child = nullptr;
    slot.part = nullptr;
  }
  for (NameTrieSlot& slot : nodeRoot_) {
    slot.child = nullptr;
    slot.node = -1;
  }
  for (char* block : blocks_) std::free(block);
  blocks_.clear();
  used_ = kTrieArenaBlock;
  partNodes = nodeNodes = nodeNameCount = 0;
  otherParts_.clear();
  otherNodes_.clear();
}

NameTrieSlot* NameTries::NewNode(bool node) {
  if (used_ + kNodeBytes > kTrieArenaBlock) {
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() + kTrieBlockTableStep);
    char* block = static_cast<char*>(std::malloc(kTrieArenaBlock));
    if (!block) return nullptr;
    blocks_.push_back(block);
    used_ = 0;
  }
  auto* slots = reinterpret_cast<NameTrieSlot*>(blocks_.back() + used_);
  used_ += kNodeBytes;
  for (int i = 0; i < kTrieAlphabetSize; ++i) {
    slots[i].child = nullptr;
    if (node)
      slots[i].node = -1;
    else
      slots[i].part = nullptr;
  }
  ++(node ? nodeNodes : partNodes);
  return slots;
}

// The slot of the name's last character; null when a character is outside
// the alphabet (or, for lookups, the path does not exist).
NameTrieSlot* NameTries::Walk(NameTrieSlot* root, std::string_view name, bool insert, bool node) {
  if (name.empty()) return nullptr;
  NameTrieSlot* level = root;
  for (std::size_t i = 0;; ++i) {
    const std::uint8_t at = map_[static_cast<unsigned char>(ToUpperAscii(name[i]))];
    if (at == 255) return nullptr;
    NameTrieSlot* slot = &level[at];
    if (i + 1 == name.size()) return slot;
    if (!slot->child) {
      if (!insert) return nullptr;
      slot->child = NewNode(node);
      if (!slot->child) throw std::bad_alloc();
    }
    level = slot->child;
  }
}

const NameTrieSlot* NameTries::Walk(const NameTrieSlot* root, std::string_view name) const {
  return const_cast<NameTries*>(this)->Walk(const_cast<NameTrieSlot*>(root), name, false, false);
}

int NameTries::AddPartName(std::string_view name, DrawingItem* part) {
  try {
    if (partNodes == 0) ++partNodes;  // the trie is in use from the first name on
    if (NameTrieSlot* slot = Walk(partRoot_, name, true, false))
      slot->part = part;
    else if (!name.empty())
      otherParts_[str_upper_copy(name)] = part;
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

int NameTries::AddNodeName(std::string_view name, int node) {
  try {
    if (NameTrieSlot* slot = Walk(nodeRoot_, name, true, true))
      slot->node = node;
    else if (!name.empty())
      otherNodes_[str_upper_copy(name)] = node;
    ++nodeNameCount;
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

DrawingItem* NameTries::FindPart(std::string_view name) const {
  if (const NameTrieSlot* slot = Walk(partRoot_, name)) return slot->part;
  if (otherParts_.empty() || name.empty()) return nullptr;
  auto it = otherParts_.find(str_upper_copy(name));
  return it == otherParts_.end() ? nullptr : it->second;
}

int NameTries::FindNode(std::string_view name) const {
  if (const NameTrieSlot* slot = Walk(nodeRoot_, name)) return static_cast<int>(slot->node);
  if (otherNodes_.empty() || name.empty()) return -1;
  auto it = otherNodes_.find(str_upper_copy(name));
  return it == otherNodes_.end() ? -1 : it->second;
}

}  // namespace orvx
