/*
 * Rewrites references to renamed names in part attributes, command grid texts and the command
 * lines of text pages. ReplaceNameInText does the matching for one pair, and ApplyNameMap runs it
 * for several pairs over a shared shadow. The grid-text and page passes take the rewrite as a
 * function, so one walk serves both the single-pair and the pair-list overloads. Texts are written
 * back only when they changed.
 */
#include "circuit/rename_references.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/node_numbering.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {

namespace {

// Characters that end a name; the end of the text ends one too.
bool IsNameDelimiter(char c) { return c != 0 && std::strchr(" ,;=()[]<>{}^~*/+-'!|&.\r\n\t", c) != nullptr; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Whether p is the first character of its line other than blanks.
bool StartsLine(const std::string& text, std::size_t p) {
  while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t')) --p;
  // A '+' or '*' after leading blanks still opens its line; in the middle of a line it is just a
  // delimiter.
  return p == 0 || IsLineEnd(text[p - 1]);
}

// Past the blanks, and with `comments` the comments and continuation marks,
// that start at p; p itself when there are none.
std::size_t SkipBlanks(const std::string& text, std::size_t p, bool comments) {
  while (p < text.size()) {
    const char c = text[p];
    if (HasClass(c, CC_BLANK)) {
      ++p;
    } else if (comments && (c == ';' || (c == '*' && StartsLine(text, p)))) {
      while (p < text.size() && !IsLineEnd(text[p])) ++p;
    } else if (comments && c == '+' && StartsLine(text, p)) {
      ++p;
    } else {
      break;
    }
  }
  return p;
}

// Past the end of the line that holds p, its line end included.
std::size_t PastLineEnd(const std::string& text, std::size_t p) {
  while (p < text.size() && !IsLineEnd(text[p])) ++p;
  // CR LF, a lone CR and a lone LF each count as one line end.
  if (p < text.size() && text[p] == '\r') ++p;
  if (p < text.size() && text[p] == '\n') ++p;
  return p;
}

// Whether the line starting at p continues the one before ("+" first).
bool ContinuesLine(const std::string& text, std::size_t p) {
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  return p < text.size() && text[p] == '+';
}

bool MatchesAt(const std::string& text, std::size_t p, const char* name, std::size_t length) {
  if (p + length > text.size()) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (ToUpperChar(text[p + i]) != ToUpperChar(name[i])) return false;
  return true;
}

// A rewrite of one text; true when it changed.
using Rewrite = std::function<bool(std::string*)>;

Rewrite PairRewrite(const char* old, const char* renamed, bool comments) {
  return [old, renamed, comments](std::string* text) {
    const std::string before = *text;
    ReplaceNameInText(text, nullptr, old, renamed, comments);
    return *text != before;
  };
}

// The pairs are held by reference, so the rewrite must not outlive the caller's list; the passes
// below use it within the same call.
Rewrite MapRewrite(const NamePairs& pairs, bool comments) {
  return [&pairs, comments](std::string* text) { return ApplyNameMap(text, pairs, comments); };
}

bool RewriteHeldText(char** holder, const Rewrite& rewrite) {
  if (!*holder) return false;
  std::string text = *holder;
  if (!rewrite(&text)) return false;
  // The copy is made before the old text is freed, so when it fails the holder keeps its text and
  // the result is false.
  char* copy = str_dup(text.c_str());
  if (!copy) return false;
  str_free(holder);
  *holder = copy;
  return true;
}

// The place test of the rename passes: a top-level record placed on an
// existing schematic page of the section (any section for -1).
bool OnSchematicPage(const CCirThread& c, const PlaceRecord& place, int section, int placeKind) {
  if (place.macroInstance != 1) return false;
  if (place.placeKind != placeKind) return true;
  if (section != -1 && place.section != section) return false;
  int pageCount = 0;
  const CircuitPage* pages = c.GetSectionPagesOf(1, place.section, &pageCount);
  return pages && place.page >= 0 && place.page < pageCount && pages[place.page].Type == kPageSchematic;
}

}  // namespace

// Scans left to right and tries a match only at token starts. A full stop is a delimiter, so it
// ends a name, but a name right after one is refused: renaming R1 to R9 turns R1.X into R9.X and
// leaves X.R1 alone.
void ReplaceNameInText(std::string* text, std::string* shadow, const char* old, const char* renamed,
                       bool comments) {
  // The comparison is exact, so a rename that only changes case still goes ahead.
  if (!text || !old || !*old || !renamed || std::strcmp(old, renamed) == 0) return;
  const std::size_t length = std::strlen(old), newLength = std::strlen(renamed);
  bool tokenStart = true;
  std::size_t p = 0;
  while (p < text->size()) {
    const std::string& t = *text;
    // A blank in the shadow marks a span an earlier pair wrote. To swap R1 and R2 in "R1+R2", the
    // first pair gives "R2+R2" and blanks the first two shadow characters, so the second pair
    // changes only the last name and gives "R2+R1".
    if (tokenStart && (!shadow || (p < shadow->size() && (*shadow)[p] != ' ')) &&
        MatchesAt(t, p, old, length) && (p == 0 || t[p - 1] != '.') &&
        (p + length == t.size() || IsNameDelimiter(t[p + length]))) {
      text->replace(p, length, renamed);
      // Blanks of the new name's length keep the shadow aligned with the text when the lengths
      // differ.
      if (shadow) shadow->replace(p, length, std::string(newLength, ' '));
      p += newLength;  // a replacement ends a name like a delimiter
      tokenStart = true;
      continue;
    }
    const bool delimiter = IsNameDelimiter(t[p]);
    const std::size_t next = SkipBlanks(t, p, comments);
    if (next > p) {
      p = next;
      tokenStart = true;
    } else {
      ++p;
      // A delimiter that was not skipped still opens a token; after any other character p is
      // inside a name.
      tokenStart = delimiter;
    }
  }
}

// Expects the command at the very first character; a caller that allows leading blanks steps over
// them itself. The character after the command is tested so that .ICE is not taken for .IC.
bool IsRenameCommandText(const char* text) {
  if (!text) return false;
  static const char* const kCommands[] = {".DEFINE", ".IC", ".NODESET", ".PARAM", ".WARNING"};
  for (const char* command : kCommands) {
    const std::size_t n = std::strlen(command);
    if (!str_starts_nocase(text, command)) continue;
    const char after = text[n];
    if (after == 0 || HasClass(after, CC_BLANK | CC_SEPARATOR)) return true;
  }
  return false;
}

void RenameRefsInComponentAttributes(CCirThread& c, int section, const char* old, const char* renamed) {
  if (!old || !renamed) return;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || IsSwitchedOff(item->style) || !HasNodeArray(item) ||
        !OnSchematicPage(c, item->place, section, kPlaceDrawingItem))
      continue;
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* node = static_cast<AttributeNode*>(a);
      if (node->identity == kAttrIdPart || !node->value || !*node->value) continue;
      std::string value = node->value;
      // Comment handling is off for attribute values, so text after ';' or a leading '*' is
      // rewritten too.
      ReplaceNameInText(&value, nullptr, old, renamed, false);
      if (value != node->value) SetValue(node, value.c_str());
    }
  }
}

namespace {

void RewriteGridTexts(CCirThread& c, int section, const Rewrite& rewrite) {
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (IsSwitchedOff(text->style) || (text->flags & kGridTextFlagMarker) ||
        !OnSchematicPage(c, text->place, section, kPlaceGridText) || !IsRenameCommandText(text->block.text))
      continue;
    if (RewriteHeldText(&text->block.text, rewrite)) text->UpdateFlags();
  }
}

// A failing page sets the result but does not stop the loop, and a later success does not clear
// it.
int RewriteTextPages(CCirThread& c, int section, const Rewrite& rewrite) {
  int result = 0;
  int count = 0;
  CircuitSection* sections = c.GetSectionsOf(1, &count);
  for (int s = 0; s < count; ++s) {
    if (section != -1 && s != section) continue;
    for (int p = 0; p < sections[s].pageCount; ++p) {
      CircuitPage& page = sections[s].pages[p];
      if (page.Type != kPageText) continue;
      try {
        // Logical lines: a line and the "+" lines that continue it, each
        // with its own line ends, so everything else stays byte for byte.
        const std::string text = CCirThread::GetPageText(page);
        std::string rewritten;
        bool changed = false;
        std::size_t start = 0;
        while (start < text.size()) {
          std::size_t end = start;
          // Takes one physical line, then each "+" line after it. For ".DEFINE A 1", "+ B" and "R1
          // 1 2" with CR LF ends, the first unit is 13 + 5 = 18 bytes and the last line is a unit
          // of its own.
          do {
            end = PastLineEnd(text, end);
          } while (end < text.size() && ContinuesLine(text, end));
          std::string line = text.substr(start, end - start);
          std::size_t first = 0;
          while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
          // Leading blanks are skipped only for the command test; the rewrite gets the line with
          // them.
          if (IsRenameCommandText(line.c_str() + first) && rewrite(&line)) {
            // Only a changed last line without a line end gains one here.
            if (end == text.size() && !IsLineEnd(line.back())) line += "\r\n";
            changed = true;
          }
          rewritten += line;
          start = end;
        }
        if (changed && CCirThread::SetPageText(page, rewritten)) result = kErrOutOfMemory;
      } catch (const std::bad_alloc&) {
        result = kErrOutOfMemory;  // this page stays as it was
      }
    }
  }
  return result;
}

}  // namespace

// The pair-list attribute pass calls this test, while the single-pair pass spells out the same
// conditions, so a change to the rule has to be made in both.
bool TakesPartInRename(const CCirThread& c, const DrawingItem* item, int section) {
  return item->kind == kItemComponent && !IsSwitchedOff(item->style) && HasNodeArray(item) &&
         OnSchematicPage(c, item->place, section, kPlaceDrawingItem);
}

bool ApplyNameMap(std::string* text, const NamePairs& pairs, bool comments) {
  if (!text) return false;
  const std::string before = *text;
  // One shadow serves all pairs; a fresh one for each pair would let a later pair rename what an
  // earlier one produced.
  std::string shadow = *text;
  for (const auto& [old, renamed] : pairs)
    if (!old.empty() && HasClass(old[0], CC_IDENT_START) && !renamed.empty())
      ReplaceNameInText(text, &shadow, old.c_str(), renamed.c_str(), comments);
  return *text != before;
}

void RenameRefsInGridTexts(CCirThread& c, int section, const char* old, const char* renamed) {
  if (old && renamed) RewriteGridTexts(c, section, PairRewrite(old, renamed, true));
}

int RenameRefsInTextPages(CCirThread& c, int section, const char* old, const char* renamed) {
  return old && renamed ? RewriteTextPages(c, section, PairRewrite(old, renamed, true)) : 0;
}

void RenameRefsInGridTexts(CCirThread& c, int section, const NamePairs& pairs) {
  RewriteGridTexts(c, section, MapRewrite(pairs, true));
}

int RenameRefsInTextPages(CCirThread& c, int section, const NamePairs& pairs) {
  return RewriteTextPages(c, section, MapRewrite(pairs, true));
}

// Narrower than the single-pair pass: only attributes treated as expressions are touched, so a
// matching name in another attribute stays. The attribute ids are looked up once, at the first
// call.
void RenameRefsInComponentAttributes(CCirThread& c, int section, const NamePairs& pairs) {
  static const AttributeId kExpressions[] = {LookupAttributeIndex("FREQ"), LookupAttributeIndex("LAPLACE"),
                                             kAttrIdInductors};
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!TakesPartInRename(c, item, section)) continue;
    const int valueIndex = GetValueAttributeIndex(static_cast<ComponentItem*>(item));
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* node = static_cast<AttributeNode*>(a);
      // A value index of 0 or less matches no attribute; the fixed ids are still tested.
      const bool expression = (valueIndex > 0 && node->identity == static_cast<AttributeId>(valueIndex)) ||
                              std::find(std::begin(kExpressions), std::end(kExpressions), node->identity) !=
                                  std::end(kExpressions);
      if (!expression || !node->value || !*node->value) continue;
      std::string value = node->value;
      if (ApplyNameMap(&value, pairs, false)) SetValue(node, value.c_str());
    }
  }
}

}  // namespace orvx
