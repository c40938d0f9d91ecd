/*
 * Cuts a line into tokens and stores them in a growing array of reusable text buffers. Split fills
 * the slots in order and puts an empty text after the last token; Count and InsertToken rely on
 * that empty slot to find the end. Each slot owns its buffer, and slots are moved as plain
 * structs, so exactly one slot may hold a given pointer. Buffers survive from one split to the
 * next until Trim or Destroy gives them back. Functions that return int give 0 on success and an
 * error code when memory runs out.
 */
#include "core/text/token_line.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"

namespace orvx {
namespace {

// Slots a fresh list gets, slots emptied before a split, and the size above
// which Trim gives a buffer back.
constexpr int kInitialSlots = 100;
constexpr int kEmptiedSlots = 10;
constexpr int kTrimAbove = 100;
// Spare slots added on top of the need, so that a long line does not reallocate for each token.
constexpr int kGrowStep = 100;

bool IsNameChar(char c) { return HasClass(c, CC_NAME_POINT); }
bool IsDigit(char c) { return HasClass(c, CC_DIGIT); }
bool IsSuffixChar(char c) { return HasClass(c, CC_IDENT); }
bool IsIdentStart(char c) { return HasClass(c, CC_UPPER | CC_LOWER) || c == '_' || c == '$'; }
bool IsIdentChar(char c) { return HasClass(c, CC_IDENT) || c == '.' || c == ':' || c == '$'; }
bool IsBlank(char c) { return HasClass(c, CC_BLANK); }

// End of a name token that starts at p: name characters, '#', '?' and ':',
// ending right after a ':'; a leading apostrophe belongs to it.
const char* NameTokenEnd(const char* p) {
  // Stopping after the colon makes "a:b" two tokens, "a:" and "b", whereas the identifier run in
  // Split keeps it whole.
  if (*p == '\'') ++p;
  while (*p && (IsNameChar(*p) || *p == '#' || *p == '?' || *p == ':')) {
    if (*p++ == ':') break;
  }
  return p;
}

// End of a number token: digits and dots, an exponent, then a suffix run
// (so 1.5K, 10MEG, 2.2E-3 and .MODEL are one token each).
const char* NumberTokenEnd(const char* p) {
  while (IsDigit(*p) || *p == '.') ++p;
  // The suffix run accepts no sign, so without this step "2E-3" would fall apart into "2E", "-"
  // and "3".
  if (*p == 'E' || *p == 'e') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    while (IsDigit(*p)) ++p;
  }
  while (IsSuffixChar(*p) || *p == '$' || *p == '%') ++p;
  return p;
}

}  // namespace

// --- TokenSlot

int TokenSlot::Reserve(int size) {
  // Capacity includes the terminator and never shrinks here. When the buffer is replaced the old
  // text is dropped, not copied; when memory runs out the slot stays as it was.
  if (capacity >= size) return 0;
  char* block = static_cast<char*>(MyMalloc(static_cast<std::uint64_t>(size)));
  if (!block) return kErrOutOfMemory;
  std::free(text);
  text = block;
  text[0] = '\0';
  capacity = size;
  return 0;
}

int TokenSlot::Set(const char* source) {
  if (!source) source = "";
  return SetN(source, static_cast<int>(std::strlen(source)));
}

int TokenSlot::SetN(const char* source, int length) {
  // A null source ends up as an empty text in a buffer of at least two bytes; a negative length
  // copies at most the first character.
  if (!source || length < 0) length = 1;
  if (!source) source = "";
  // Bounded by the source's own end, so a length that is too large copies no bytes past its NUL.
  const int copied =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(length), std::strlen(source)));
  if (int rc = Reserve(length + 1)) return rc;
  std::memmove(text, source, static_cast<std::size_t>(copied));
  text[copied] = '\0';
  return 0;
}

int TokenSlot::Append(const char* source) {
  if (!source) source = "";
  const std::size_t have = text ? std::strlen(text) : 0;
  const std::size_t add = std::strlen(source);
  // The joined text is built before the old buffer is freed, so source may point into this slot,
  // and a failure leaves the slot unchanged.
  char* block = static_cast<char*>(MyMalloc(have + add + 1));
  if (!block) return kErrOutOfMemory;
  if (have) std::memcpy(block, text, have);
  std::memcpy(block + have, source, add + 1);
  std::free(text);
  text = block;
  capacity = static_cast<int>(have + add + 1);
  return 0;
}

void TokenSlot::Free() {
  std::free(text);
  text = nullptr;
  capacity = 0;
}

// --- TokenLine

int TokenLine::Grow(int count) {
  if (count <= slotCount) return 0;
  auto* grown = static_cast<TokenSlot*>(MyMalloc(static_cast<std::uint64_t>(count) * sizeof(TokenSlot)));
  if (!grown) return kErrOutOfMemory;
  // Copies the text pointers, not the texts. Ownership passes to the new array, which is why only
  // the old array block is freed below.
  for (int i = 0; i < count; ++i) grown[i] = i < slotCount ? slots[i] : TokenSlot{};
  std::free(slots);
  slots = grown;
  slotCount = count;
  return 0;
}

int TokenLine::Reset() {
  if (int rc = Grow(kInitialSlots)) return rc;
  for (int i = 0; i < kEmptiedSlots; ++i)
    if (int rc = slots[i].Set("")) return rc;
  return 0;
}

void TokenLine::Trim() {
  // The first slot without a buffer ends the walk, so slots behind it are not looked at.
  for (int i = 0; i < slotCount && slots[i].capacity != 0; ++i) {
    if (slots[i].capacity <= kTrimAbove) continue;
    slots[i].Free();
    // Leaves a one-byte empty text, so the capacity is not 0 and a later Trim can walk past this
    // slot. The token's text is lost.
    slots[i].Reserve(1);  // a failure leaves the slot unallocated, which is valid
  }
}

void TokenLine::Destroy() {
  for (int i = 0; i < slotCount; ++i) slots[i].Free();
  std::free(slots);
  slots = nullptr;
  slotCount = 0;
}

const char* TokenLine::Token(int i) const {
  // Any index outside the list reads as an empty token, which also ends the loop in Count when
  // every slot is in use.
  if (i < 0 || i >= slotCount || !slots[i].text) return "";
  return slots[i].text;
}

int TokenLine::Count() const {
  int n = 0;
  while (*Token(n)) ++n;
  return n;
}

int TokenLine::Split(const char* line, int options) {
  if (slotCount == 0)
    if (int rc = Reset()) return rc;
  for (int i = 0; i < kEmptiedSlots; ++i)
    if (int rc = slots[i].Set("")) return rc;
  if (!line) line = "";
  int i = 0;
  // Takes the next slot without checking for room; the test at the top of the loop has to provide
  // it.
  auto add = [&](const char* start, const char* end) {
    return slots[i++].SetN(start, static_cast<int>(end - start));
  };
  bool afterImport = false;
  // A line whose first character is "*" is a comment and yields no tokens.
  const char* p = *line == '*' ? "" : line;
  for (;;) {
    if (options & kTokenSkipComments) SkipBlanksAndComments(&p, 1);
    if (*p == '\0' || *p == ';') break;
    // One pass adds at most five tokens, in the import form, so ten free slots cover it.
    if (slotCount < i + 10)
      if (int rc = Grow(std::max(slotCount, i) + kGrowStep)) return rc;

    if (afterImport) {
      // Cleared at once, so the special form applies only directly after the word import.
      afterImport = false;
      while (IsBlank(*p)) ++p;
      if (*p == '(') {
        // import(file, waveform): the file name is taken whole up to the first
        // ',' and the waveform up to the matching ')'.
        if (int rc = add(p, p + 1)) return rc;
        const char* comma = std::strchr(p + 1, ',');
        if (!comma) {
          ++p;
          continue;
        }
        if (int rc = add(p + 1, comma)) return rc;
        if (int rc = add(comma, comma + 1)) return rc;
        const char* q = comma + 1;
        // The bracket before the file name is already open. "import(a.dat,v(1))" therefore gives
        // import, "(", a.dat, the comma, v(1) and ")".
        int depth = 1;
        for (; *q; ++q) {
          if (*q == '(') ++depth;
          if (*q == ')' && --depth == 0) break;
        }
        if (int rc = add(comma + 1, q)) return rc;
        if (*q != ')') {
          p = q;  // unclosed: the four tokens stay and the line ends
          continue;
        }
        if (int rc = add(q, q + 1)) return rc;
        p = q + 1;
        continue;
      }
      // Blanks were skipped since the test at the top of the loop, so the end of the line has to
      // be checked again before p is classified.
      if (*p == '\0' || *p == ';') break;
    }

    const char* start = p;
    bool word = false;
    // Comes before the number and identifier tests, so with kTokenAnyNameChar any name character
    // starts a name token.
    if (((options & kTokenAnyNameChar) && IsNameChar(*p)) || *p == '#' || *p == '\'' || *p == '?') {
      p = NameTokenEnd(p);
      word = true;
    } else if (IsDigit(*p) || *p == '.') {
      p = NumberTokenEnd(p);
    } else if (IsIdentStart(*p)) {
      while (IsIdentChar(*p)) ++p;
      word = true;
    } else if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      // The quotes stay in the token; an unclosed one takes the rest of the line.
      p = close ? close + 1 : p + std::strlen(p);
    } else if (IsBlank(*p)) {
      ++p;
      continue;
    } else {
      // "**" is kept together as one token; any other remaining character stands alone.
      p += (p[0] == '*' && p[1] == '*') ? 2 : 1;
    }
    if (int rc = add(start, p)) return rc;
    // The token is not terminated inside line, so its length is compared as well; "imports" has 7
    // characters and does not count.
    if (word && p - start == 6 && strncasecmp(start, "import", 6) == 0) afterImport = true;
  }
  if (slotCount < i + 1)
    if (int rc = Grow(i + kGrowStep)) return rc;
  // Ends the list. Slots further on may still hold tokens of an earlier, longer line, and Count
  // must not reach them.
  return slots[i].Set("");
}

int TokenLine::InsertToken(int position, const char* text) {
  const int n = Count();
  if (int rc = Grow(n + 3)) return rc;
  position = std::clamp(position, 0, n);
  // The shift overwrites this slot, so its buffer has to be freed first. With 2 tokens, slot 3 is
  // freed, slot 2 (the empty end) moves there, and the tokens from position on follow.
  slots[n + 1].Free();
  for (int k = n + 1; k > position; --k) slots[k] = slots[k - 1];
  // After the shift this slot and the next hold the same pointer. It is reset without freeing,
  // since the buffer now belongs to the next slot.
  slots[position] = TokenSlot{};
  return slots[position].Set(text);
}

// Returns the slot's own buffer, which stays valid until that slot is given a larger text or
// freed. Slots skipped by a position past the end stay empty, so Count stops before them.
char* TokenLine::SetToken(int position, const char* text) {
  if (position < 0) return nullptr;
  if (position >= slotCount && Grow(position + kGrowStep) != 0) return nullptr;
  return slots[position].Set(text) == 0 ? slots[position].text : nullptr;
}

int SplitLine(TokenLine& list, const char* line, int nameFlag) {
  if (int rc = list.Reset()) return rc;
  // Comment skipping is never switched on here; callers that want it must use Split with
  // kTokenSkipComments.
  return list.Split(line, nameFlag ? kTokenAnyNameChar : 0);
}

}  // namespace orvx
