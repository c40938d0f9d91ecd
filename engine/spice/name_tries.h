// Part and node names of a generated circuit: two character tries (part
// name -> part, node name -> node number) over the 44-character name
// alphabet, the part lookup of the context, and the check of part and symbol
// names with its messages.
#pragma once

#include <string_view>

#include "engine/context/name_trie.h"

namespace orvx {

class CThread;
struct DrawingItem;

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
