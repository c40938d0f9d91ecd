// The source-name table: every file and circuit page the program reads text
// from gets a small integer, its source index, by which drawing items, grid
// texts, netlist lines and messages refer to it. With each name the table
// keeps the password that opened a protected source and a protected flag.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace orvx {

// A length-counted byte buffer held under a fixed byte-wise transform (an
// addend, then an exclusive-or mask). The transform only keeps the bytes out
// of plain sight in memory dumps: it gives no confidentiality. Nothing turns
// the bytes back; holders compare scrambled values directly. The buffer is
// zeroed before it is freed.
class ScrambledText {
 public:
  ScrambledText() = default;
  explicit ScrambledText(const char* text);
  // Length n with an uninitialised buffer (none for 0), for code that fills
  // the scrambled bytes itself.
  explicit ScrambledText(std::uint64_t n);
  ~ScrambledText();
  ScrambledText(const ScrambledText& other);
  ScrambledText& operator=(const ScrambledText& other) { return Assign(other); }

  // Stores the text transformed; a null text (or a failed allocation) leaves
  // the value empty.
  void Set(const char* text);
  // Copies length and raw bytes; a failed allocation leaves the value empty.
  ScrambledText& Assign(const ScrambledText& other);
  // 1 when both hold the same length and bytes and both buffers exist; two
  // empty values are not equal.
  int Equals(const ScrambledText& other) const;
  void Clear();

  std::uint64_t length() const { return length_; }
  unsigned char* bytes() { return bytes_; }
  const unsigned char* bytes() const { return bytes_; }

  static unsigned char Transform(unsigned char plain);
  // The text as stored before the transform (for the one call that needs it
  // back, such as enciphering with the kept password).
  std::string Reveal() const;

 private:
  std::uint64_t length_ = 0;
  unsigned char* bytes_ = nullptr;
};

struct SourceNameEntry {
  std::string name;                // path or page name as first registered
  ScrambledText password;          // empty until a protected source is opened
  std::int32_t protectedFlag = 0;  // 1 while the source is a password-protected file
};

// Entries are only appended, never removed or reordered, so an index stays
// valid until the program ends and a name, once registered, never moves.
// Every member takes the source-name lock, so readers never race an append.
class SourceNameTable {
 public:
  // Index of the first entry whose name equals name without regard to case
  // (ASCII letters), or -1.
  int Find(const char* name) const;
  // Null: -1. Otherwise the index of name, appending an entry when it is new.
  // The last name looked up is remembered, so the same name registered many
  // times in a row costs one comparison.
  int FindOrAdd(const char* name);

  int Count() const;
  // The entry's name; "" for an index outside the table.
  const char* Name(int index) const;

  // Protected flag and password of an entry. An index outside the table
  // reads as 0 / an empty password and is ignored by the setters.
  int Flag(int index) const;
  void SetFlag(int index, int value);
  ScrambledText& Password(ScrambledText& out, int index) const;
  void SetPassword(int index, const ScrambledText& password);

  // The last-lookup cache, for tests.
  std::string LastName() const;
  int LastIndex() const;

 private:
  const SourceNameEntry* Entry(int index) const;
  SourceNameEntry* Entry(int index);

  std::deque<SourceNameEntry> entries_;  // a deque never moves its elements
  // Index of each name folded to upper case, so a search does not walk the
  // whole table when many sources are registered.
  std::unordered_map<std::string, int> byFoldedName_;
  std::string lastName_;
  int lastIndex_ = -1;
};

// The one program-wide table.
SourceNameTable& GetSourceNameTable();

// Registers a name in the program-wide table; returns its source index
// (-1 for a null name).
int AddSourceName(const char* name);
// Name of a source index; "" for -1, for any other negative index and for an
// index at or beyond the count. The text stays valid for the program's life.
const char* GetSourceName(int index);

// Entry fields, as the text reader and the SPICE reader use them.
int GetSourceFlag(int index);
void SetSourceFlag(int index, int value);
ScrambledText& GetSourcePassword(ScrambledText& out, int index);
void SetSourcePassword(int index, const ScrambledText& password);

}  // namespace orvx
