// Part and node names of a generated circuit: two character tries (part
// name -> part, node name -> node number) over the 44-character name
// alphabet, the part lookup of the context, and the check of part and symbol
// names with its messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvx {

class CThread;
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

// 0 when the text starts with a letter or "_" and holds only letters,
// digits and "_"; 1 otherwise (also for null or empty).
int IsNotIdentifier(const char* text);
// 0 when the text is not empty and only of name characters ("." too with
// flags 0x40); 1 otherwise.
int HasNonNameCharacter(const char* text, int flags);

// Flags of CheckSymbolName.
inline constexpr int kSymbolRejectDuplicate = 0x02;
inline constexpr int kSymbolCheckCharacters = 0x08;
inline constexpr int kSymbolReport = 0x20;
inline constexpr int kSymbolAllowDot = 0x40;
inline constexpr int kSymbolLetterFirst = 0x80;
inline constexpr int kSymbolSkipBuiltins = 0x100;

// The part of that name: scope -1 the whole circuit, 1 the top level, 2 and
// up a macro instance.
DrawingItem* FindPart(CThread& context, std::string_view name, int scope);
// 1 when the name is rejected.
int CheckSymbolName(CThread& context, const char* name, int scope, int flags, DrawingItem* part);

// Program-wide switches the symbol check reads: the duplicate-collection
// mode, the suppression of question 10899 and the answer Yes to it (kept
// until a generation starts afresh and clears it).
void SetDuplicateCollection(int on);
void SetRenameQuestionSuppressed(int on);
int RenameQuestionAnsweredYes();
void ClearRenameQuestionAnswer();

}  // namespace orvx
