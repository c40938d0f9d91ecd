// The line tokenizer of the text readers (netlists, SPICE text, circuit files,
// libraries, translators): cuts one line into names, numbers with their
// suffixes, quoted texts and operator characters. The list of token buffers
// is kept from line to line, so splitting a line normally allocates nothing.
#pragma once

namespace orvx {

// Options of TokenLine::Split.
inline constexpr int kTokenSkipComments = 1;  // skip blanks, ';' comments, '*' lines and '+' marks
inline constexpr int kTokenAnyNameChar = 2;   // any name character starts a name token

// One token buffer: an owned byte buffer and its capacity (null and 0 when
// not allocated).
struct TokenSlot {
  char* text = nullptr;
  int capacity = 0;

  // When the capacity is below size, replaces the buffer by an empty one of
  // that size. 0 or 15002.
  int Reserve(int size);
  // Copies the text (null copies ""). 0 or 15002.
  int Set(const char* source);
  // Copies length characters; a null text or a negative length gives length
  // 1, a null text an empty string. 0 or 15002.
  int SetN(const char* source, int length);
  // The slot's text followed by source, in a new buffer of exactly that size.
  int Append(const char* source);
  void Free();
};

// The reusable list of token buffers. After Split the tokens are slots 0 to
// n-1; slot n holds "" and marks the end.
class TokenLine {
 public:
  TokenLine() = default;
  ~TokenLine() { Destroy(); }
  TokenLine(const TokenLine&) = delete;
  TokenLine& operator=(const TokenLine&) = delete;

  // Makes sure 100 slots exist and empties the first 10. 0 or 15002.
  int Reset();
  // Enlarges the slot array to at least count slots, keeping the buffers;
  // new slots are empty. 0 or 15002.
  int Grow(int count);
  // Gives back buffers that grew beyond 100 bytes (up to the first slot
  // that was never allocated): each becomes an empty 1-byte buffer.
  void Trim();
  // Frees every buffer and the slot array.
  void Destroy();

  // Splits the line into the slots (options: kTokenSkipComments,
  // kTokenAnyNameChar). 0, or 15002 when memory runs out; after a failure
  // the list must not be used until the next successful Split.
  int Split(const char* line, int options);

  // Inserts a token before position; the later tokens and the end mark move
  // up one slot. 0 or 15002.
  int InsertToken(int position, const char* text);
  // Copies the text into that slot (growing the list when needed); the
  // slot's buffer, or null when memory runs out.
  char* SetToken(int position, const char* text);

  // Token i of the last split; "" at and after the end mark.
  const char* Token(int i) const;
  const char* operator[](int i) const { return Token(i); }
  // Number of tokens before the end mark.
  int Count() const;
  int SlotCount() const { return slotCount; }

  TokenSlot* slots = nullptr;
  int slotCount = 0;
};

// Reset, then Split with kTokenAnyNameChar when nameFlag is set, else 0.
int SplitLine(TokenLine& list, const char* line, int nameFlag);

}  // namespace orvx
