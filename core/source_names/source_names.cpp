#include "core/source_names/source_names.h"

#include <cstring>
#include <new>

#include "core/mem/mem.h"
#include "core/text/char_class.h"
#include "core/sys/global_locks.h"

namespace orvx {

namespace {

// The transform's two constants. Every ScrambledText of the program is made
// with them, so scrambled values compare byte for byte.
constexpr unsigned char kScrambleAdd = 0x3B;
constexpr unsigned char kScrambleXor = 0xA5;

bool SameNameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (ToUpperChar(*a) != ToUpperChar(*b)) return false;
  return *a == *b;
}

void WipeAndFree(unsigned char* bytes, std::uint64_t n) {
  if (!bytes) return;
  // volatile so the wipe is not dropped as a dead store before the free.
  volatile unsigned char* v = bytes;
  for (std::uint64_t i = 0; i < n; ++i) v[i] = 0;
  delete[] bytes;
}

std::string Folded(const char* name) {
  std::string key = name;
  for (char& c : key) c = ToUpperChar(c);
  return key;
}

using Guard = sys::GlobalLockGuard;
constexpr sys::GlobalLock kLock = sys::GlobalLock::SourceNames;

}  // namespace

unsigned char ScrambledText::Transform(unsigned char plain) {
  return static_cast<unsigned char>(static_cast<unsigned char>(plain + kScrambleAdd) ^ kScrambleXor);
}

ScrambledText::ScrambledText(const char* text) { Set(text); }

std::string ScrambledText::Reveal() const {
  std::string text(length_, '\0');
  for (std::size_t k = 0; k < length_; ++k)
    text[k] = static_cast<char>(static_cast<unsigned char>((bytes_[k] ^ kScrambleXor) - kScrambleAdd));
  return text;
}

ScrambledText::ScrambledText(std::uint64_t n) {
  if (n == 0) return;
  bytes_ = new (std::nothrow) unsigned char[n];
  if (bytes_) length_ = n;
}

ScrambledText::~ScrambledText() { Clear(); }

ScrambledText::ScrambledText(const ScrambledText& other) { Assign(other); }

void ScrambledText::Clear() {
  WipeAndFree(bytes_, length_);
  bytes_ = nullptr;
  length_ = 0;
}

void ScrambledText::Set(const char* text) {
  Clear();
  if (!text) return;
  const std::size_t n = std::strlen(text);
  if (n == 0) return;
  bytes_ = new (std::nothrow) unsigned char[n];
  if (!bytes_) return;
  for (std::size_t k = 0; k < n; ++k) bytes_[k] = Transform(static_cast<unsigned char>(text[k]));
  length_ = n;
}

ScrambledText& ScrambledText::Assign(const ScrambledText& other) {
  if (&other == this) return *this;
  Clear();
  if (other.length_ == 0 || !other.bytes_) return *this;
  bytes_ = new (std::nothrow) unsigned char[other.length_];
  if (!bytes_) return *this;
  std::memcpy(bytes_, other.bytes_, other.length_);
  length_ = other.length_;
  return *this;
}

int ScrambledText::Equals(const ScrambledText& other) const {
  if (length_ != other.length_ || !bytes_ || !other.bytes_) return 0;
  return std::memcmp(bytes_, other.bytes_, length_) == 0 ? 1 : 0;
}

const SourceNameEntry* SourceNameTable::Entry(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
  return &entries_[static_cast<std::size_t>(index)];
}

SourceNameEntry* SourceNameTable::Entry(int index) {
  return const_cast<SourceNameEntry*>(static_cast<const SourceNameTable*>(this)->Entry(index));
}

int SourceNameTable::Find(const char* name) const {
  if (!name) return -1;
  Guard hold(kLock);
  auto it = byFoldedName_.find(Folded(name));
  return it == byFoldedName_.end() ? -1 : it->second;
}

int SourceNameTable::FindOrAdd(const char* name) {
  if (!name) return -1;
  Guard hold(kLock);
  if (lastIndex_ >= 0 && SameNameNoCase(lastName_.c_str(), name)) return lastIndex_;
  int index = Find(name);
  lastName_ = name;
  if (index < 0) {
    index = static_cast<int>(entries_.size());
    entries_.emplace_back();
    entries_.back().name = name;
    byFoldedName_.emplace(Folded(name), index);
  }
  lastIndex_ = index;
  return index;
}

int SourceNameTable::Count() const {
  Guard hold(kLock);
  return static_cast<int>(entries_.size());
}

const char* SourceNameTable::Name(int index) const {
  Guard hold(kLock);
  const SourceNameEntry* e = Entry(index);
  // The name of an entry is never changed after it was appended, and the
  // deque never moves it, so its text may be used after the lock is gone.
  return e ? e->name.c_str() : EmptyString();
}

int SourceNameTable::Flag(int index) const {
  Guard hold(kLock);
  const SourceNameEntry* e = Entry(index);
  return e ? e->protectedFlag : 0;
}

void SourceNameTable::SetFlag(int index, int value) {
  Guard hold(kLock);
  if (SourceNameEntry* e = Entry(index)) e->protectedFlag = value;
}

ScrambledText& SourceNameTable::Password(ScrambledText& out, int index) const {
  Guard hold(kLock);
  out.Clear();
  if (const SourceNameEntry* e = Entry(index)) out.Assign(e->password);
  return out;
}

void SourceNameTable::SetPassword(int index, const ScrambledText& password) {
  Guard hold(kLock);
  if (SourceNameEntry* e = Entry(index)) e->password.Assign(password);
}

std::string SourceNameTable::LastName() const {
  Guard hold(kLock);
  return lastName_;
}

int SourceNameTable::LastIndex() const {
  Guard hold(kLock);
  return lastIndex_;
}

SourceNameTable& GetSourceNameTable() {
  static SourceNameTable table;
  return table;
}

int AddSourceName(const char* name) {
  Guard hold(kLock);
  return GetSourceNameTable().FindOrAdd(name);
}

const char* GetSourceName(int index) { return GetSourceNameTable().Name(index); }

int GetSourceFlag(int index) { return GetSourceNameTable().Flag(index); }
void SetSourceFlag(int index, int value) { GetSourceNameTable().SetFlag(index, value); }

ScrambledText& GetSourcePassword(ScrambledText& out, int index) {
  return GetSourceNameTable().Password(out, index);
}

void SetSourcePassword(int index, const ScrambledText& password) {
  GetSourceNameTable().SetPassword(index, password);
}

}  // namespace orvx
