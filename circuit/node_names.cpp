/*
 * Translates between node numbers and node names, formats the number and value drawn at a node,
 * and carries moved node-number positions through circuit files. Names live in a vector of
 * entries; the optional hash index holds only hashes and positions into that vector, so it must be
 * rebuilt when entries move or change names. Number-to-name lookups scan the vector, while
 * name-to-number lookups qualify the name with its instance prefix and use the index when it is
 * built. Offsets read from a file become extra node-table entries, or wait until their section
 * exists.
 */
#include "circuit/node_names.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "circuit/cir_thread.h"
#include "circuit/section_file_context.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/mem/mem.h"
#include "core/numbers/engineering_numbers.h"
#include "expr/eval/digital_expressions.h"

namespace orvx {

// ---- The table -----------------------------------------------------------------

void NodeNameTable::Clear() {
  // The three go together: the index holds positions into the entries, and a set flag would make
  // lookups trust an index that no longer matches them.
  entries.clear();
  index.Clear();
  indexed = false;
}

void NodeNameTable::BuildIndex() {
  // Inserting in ascending order makes the first of several equal names win, the same entry a scan
  // from the front finds. Reserving beforehand keeps the loop from rehashing: 100 names get 256
  // slots at once.
  index.Clear();
  index.Reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) index.Insert(entries, static_cast<std::int32_t>(i));
  indexed = true;
}

// Folds the upper half of the hash into the lower, because the slot mask looks at low bits only.
// Find, Insert and Prefetch must all use this one function to start at the same slot.
std::uint32_t NodeNameIndex::HashOf(std::string_view name) {
  const std::size_t h = std::hash<std::string_view>{}(name);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void NodeNameIndex::Clear() {
  slots_.clear();
  used_ = 0;
}

// `slots` must be a power of two, since the mask replaces a modulo, and larger than the number of
// names held. The stored hashes are enough to place each record again, so neither the entries nor
// their names are read; used_ stays as it was.
void NodeNameIndex::Rehash(std::size_t slots) {
  std::vector<Slot> old(slots, Slot{});
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.entry < 0) continue;
    // The old records have distinct names, so the first empty slot from the home position is right
    // without comparing names.
    std::size_t at = s.hash & mask;
    while (slots_[at].entry >= 0) at = (at + 1) & mask;
    slots_[at] = s;
  }
}

void NodeNameIndex::Reserve(std::size_t count) {
  // At most half the slots in use keeps the probes short.
  std::size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  // The table only grows here; a smaller request leaves it alone.
  if (slots > slots_.size()) Rehash(slots);
}

// Linear probing from the hash's home slot, wrapping at the end. It needs a non-empty table with
// at least one free slot to stop; Insert provides that by never filling more than half.
std::size_t NodeNameIndex::SlotOf(const std::vector<NodeNameEntry>& entries, std::string_view name,
                                  std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& s = slots_[at];
    if (s.entry < 0) return at;
    // The full 32-bit hash is compared first, so names are read only on a likely match. A record
    // pointing past the end of `entries` counts as another name, and probing goes on.
    if (s.hash == hash && static_cast<std::size_t>(s.entry) < entries.size() &&
        entries[static_cast<std::size_t>(s.entry)].name == name)
      return at;
  }
}

std::int32_t NodeNameIndex::Find(const std::vector<NodeNameEntry>& entries, std::string_view name) const {
  // An empty table has no slot to probe, and its mask would wrap to all ones.
  if (slots_.empty()) return -1;
  return slots_[SlotOf(entries, name, HashOf(name))].entry;
}

// Only a hint to the processor: nothing is changed or returned, and a later Find gives the same
// answer without it.
void NodeNameIndex::Prefetch(std::string_view name) const {
  if (slots_.empty()) return;
  __builtin_prefetch(&slots_[HashOf(name) & (slots_.size() - 1)]);
}

void NodeNameIndex::Insert(const std::vector<NodeNameEntry>& entries, std::int32_t at) {
  if (at < 0 || static_cast<std::size_t>(at) >= entries.size()) return;
  // Growth comes before the slot search, because a rehash moves the records and would invalidate
  // the reference taken below. The first insertion makes 16 slots; the ninth name needs 18 and
  // doubles them to 32.
  if (2 * (used_ + 1) > slots_.size()) Rehash(std::max<std::size_t>(16, 2 * slots_.size()));
  const std::string& name = entries[static_cast<std::size_t>(at)].name;
  const std::uint32_t hash = HashOf(name);
  Slot& s = slots_[SlotOf(entries, name, hash)];
  if (s.entry >= 0) return;  // the first entry of the name stays
  s = Slot{hash, at};
  ++used_;
}

// ---- Number to name -------------------------------------------------------------

int CCirThread::FindNodeNameEntry(int number, int instance, int nodeClass) const {
  // Searches from the back, so of several entries with the same number, instance and class the
  // latest one wins. The class is compared exactly here; kNodeClassAny is no wildcard.
  const auto& e = nodeNames.entries;
  for (int i = static_cast<int>(e.size()) - 1; i >= 0; --i) {
    const NodeNameEntry& n = e[static_cast<std::size_t>(i)];
    if (n.nodeClass == nodeClass && n.number == number && n.instance == instance) return i;
  }
  // No entry of this instance: the latest entry of any instance with that number and class stands
  // in.
  for (int i = static_cast<int>(e.size()) - 1; i >= 0; --i) {
    const NodeNameEntry& n = e[static_cast<std::size_t>(i)];
    if (n.nodeClass == nodeClass && n.number == number) return i;
  }
  return -1;
}

// The result points into the table's entry and holds only while the entries stay unchanged; an
// unknown node gives an empty string, not null.
const char* CCirThread::GetNodeFullName(int number, int instance, int nodeClass) const {
  int i = FindNodeNameEntry(number, instance, nodeClass);
  return i < 0 ? "" : nodeNames.entries[static_cast<std::size_t>(i)].name.c_str();
}

const char* CCirThread::GetNodeNameAtPoint(int number, int instance, int nodeClass, bool strip) const {
  int i = FindNodeNameEntry(number, instance, nodeClass);
  if (i < 0) return "";
  return StripNodeNamePrefix(nodeNames.entries[static_cast<std::size_t>(i)].name.c_str(), instance, strip);
}

// Takes the first matching entry, where GetNodeNameAtPoint takes the last. If node 5 has entries
// "A" and then "B" in the same instance, this gives "A" and the other "B".
const char* CCirThread::GetNodeNameByNumber(int number, int instance, int nodeClass, bool strip) const {
  const auto& e = nodeNames.entries;
  const NodeNameEntry* found = nullptr;
  for (const NodeNameEntry& n : e)
    if (n.nodeClass == nodeClass && n.number == number && n.instance == instance) {
      found = &n;
      break;
    }
  // The fallback to any instance runs only when the exact pass found nothing.
  for (std::size_t i = 0; !found && i < e.size(); ++i)
    if (e[i].nodeClass == nodeClass && e[i].number == number) found = &e[i];
  return found ? StripNodeNamePrefix(found->name.c_str(), instance, strip) : "";
}

// Element k of the result belongs to node number k and is null when no entry has it. One pass
// serves all numbers, instead of a scan of the table for each. The pointers refer to the table's
// own entries.
std::vector<const NodeNameEntry*> CCirThread::NodeEntriesByNumber(int count, int instance,
                                                                  int nodeClass) const {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  // The first entry of the instance, else the first of any instance.
  std::vector<const NodeNameEntry*> own(n, nullptr), any(n, nullptr);
  for (const NodeNameEntry& e : nodeNames.entries) {
    if (e.nodeClass != nodeClass || e.number < 0 || static_cast<std::size_t>(e.number) >= n) continue;
    const auto k = static_cast<std::size_t>(e.number);
    // Both lists keep the first hit, so the choice agrees with GetNodeNameByNumber.
    if (!any[k]) any[k] = &e;
    if (!own[k] && e.instance == instance) own[k] = &e;
  }
  for (std::size_t k = 0; k < n; ++k)
    if (!own[k]) own[k] = any[k];
  return own;
}

// Gives for each number below `count` what GetNodeNameByNumber would give, with an empty string
// where there is no entry.
std::vector<const char*> CCirThread::NodeNamesByNumber(int count, int instance, int nodeClass,
                                                       bool strip) const {
  const std::vector<const NodeNameEntry*> entries = NodeEntriesByNumber(count, instance, nodeClass);
  std::vector<const char*> names(entries.size(), "");
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (const NodeNameEntry* e = entries[k]) names[k] = StripNodeNamePrefix(e->name.c_str(), instance, strip);
  return names;
}

// With `strip` set for a real instance only that instance's own prefix goes; otherwise everything
// up to the last dot does. For an instance named "X1", "X1.X2.N5" becomes "X2.N5" in the first
// case and "N5" in the second. The result points into `name`.
const char* CCirThread::StripNodeNamePrefix(const char* name, int instance, bool strip) const {
  if (!name) return "";
  if (strip && instance > 0 && instanceCount > 0) {
    if (std::strcmp(name, "0") == 0 || instance == 1) return name;
    const char* prefix = (instances && instance < instanceCount) ? instances[instance].name : nullptr;
    // A length of 0 covers an unknown or unnamed instance. The dot required after the prefix keeps
    // "X1" from matching "X10.N5".
    std::size_t length = prefix ? std::strlen(prefix) : 0;
    // Only a name that carries the instance's prefix loses it.
    if (length == 0 || std::strncmp(name, prefix, length) != 0 || name[length] != '.') return name;
    return name + length + 1;
  }
  const char* dot = std::strrchr(name, '.');
  return dot ? dot + 1 : name;
}

// ---- Name to number -------------------------------------------------------------

namespace {
// Looks at the last part only: "X1.0" is ground inside an instance, "10" is not ground.
bool IsGroundName(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return std::strcmp(dot ? dot + 1 : name, "0") == 0;
}

// The tests run left to right and stop at the terminator, so names shorter than three characters
// are not read past their end.
bool HasGlobalPrefix(const char* name) {
  return (name[0] == '$') && std::toupper(static_cast<unsigned char>(name[1])) == 'G' && name[2] == '_';
}
}  // namespace

namespace {
// Ground gives index 0 without a look at the table, so a caller must not take that 0 as proof of
// an entry. For other names, scope 2 with prefix "X1" turns "n5" into "X1.N5" before the search.
int FindNodeNameIndexOf(const CCirThread& c, const char* name, int scope, int nodeClass) {
  if (!name) return -1;
  if (IsGroundName(name)) return 0;
  std::string wanted = name;
  if (!HasGlobalPrefix(name)) {
    if (scope >= 2) {
      // Inside a macro instance the name is qualified with its prefix.
      const char* prefix = (c.instances && scope < c.instanceCount) ? c.instances[scope].name : nullptr;
      if (prefix && *prefix) wanted = std::string(prefix) + "." + name;
    }
    // Capitals, digits and marks are their own capitals in every locale: only
    // small letters and bytes above ASCII are asked of it (a million lookups
    // of names like "R123" ask nothing).
    for (char& ch : wanted) {
      const auto u = static_cast<unsigned char>(ch);
      if ((u >= 'a' && u <= 'z') || u >= 0x80) ch = static_cast<char>(std::toupper(u));
    }
  }
  auto matches = [&](const NodeNameEntry& e) {
    return nodeClass == kNodeClassAny || e.nodeClass == nodeClass;
  };
  const auto& entries = c.nodeNames.entries;
  // The index knows every name, so a miss is final for all classes. It keeps just the first entry
  // of a name, though: with "A" analog at 3 and digital at 7, a digital search hits 3, fails the
  // class test and finds 7 in the scan below.
  if (c.nodeNames.indexed) {
    const std::int32_t found = c.nodeNames.index.Find(entries, wanted);
    if (found < 0) return -1;
    if (matches(entries[static_cast<std::size_t>(found)])) return found;
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (matches(entries[i]) && entries[i].name == wanted) return static_cast<int>(i);
  return -1;
}
}  // namespace

int CCirThread::FindNodeNameIndex(const char* name, int scope, int nodeClass) const {
  try {
    return FindNodeNameIndexOf(*this, name, scope, nodeClass);
  } catch (const std::bad_alloc&) {
    return -1;  // a lookup never fails: no memory for the name is no match
  }
}

int CCirThread::FindNodeNumber(const char* name, int scope, int nodeClass) const {
  int i = FindNodeNameIndex(name, scope, nodeClass);
  if (i < 0) return -1;
  // Ground is answered before the table is indexed, because its index 0 does not depend on any
  // entry being there.
  if (name && IsGroundName(name)) return 0;
  return nodeNames.entries[static_cast<std::size_t>(i)].number;
}

// ---- Texts drawn at a node ----------------------------------------------------------

void AppendInterfaceSuffix(char* text, std::size_t size, int interfaceKind) {
  // `text` must already be a terminated string. With room for 8 bytes, "123" becomes "123$DTO",
  // cut but still terminated.
  if (!text || size == 0) return;
  std::size_t used = std::strlen(text);
  if (used >= size) return;
  std::snprintf(text + used, size - used, "%s", interfaceKind == kInterfaceDtoA ? "$DTOA" : "$ATOD");
}

std::string INodeValueSource::FormatNodeValue(double real, double imaginary) {
  auto format = [](double v) {
    std::string text = FormatNumber(v, 4, 'N', kNumTrim);
    while (!text.empty() && text.back() == ' ') text.pop_back();  // the blank unit suffix
    return text;
  };
  return imaginary != 0 ? format(real) + "," + format(imaginary) : format(real);
}

// Sources are tried in order: the run's value, the digital state, then the stored number. A
// negative sequence gives false with `out` empty.
bool SchematicNode::GetValue(std::string* out, INodeValueSource* values) const {
  out->clear();
  if (sequence < 0) return false;
  if (values && values->ValueText(*this, out)) return true;
  if (kind == kNodeDigital) {
    // The stored value of a digital entry is its state.
    const double state = value[0];
    // The range is tested before the conversion to an index, so a negative, too large or
    // not-a-number state shows "?".
    const bool known = state >= 0 && state < sizeof kDigitalStateLetters - 1;
    *out = std::string(1, known ? kDigitalStateLetters[static_cast<int>(state)] : '?');
    return true;
  }
  *out = values ? values->FormatStoredValue(value[0], value[1])
                : INodeValueSource::FormatNodeValue(value[0], value[1]);
  return true;
}

void SchematicNode::FormatName(std::string* numberText, std::string* valueText, bool showNumber,
                               bool showValue, INodeValueSource* values) const {
  if (numberText) {
    numberText->clear();
    if (showNumber) {
      // An int takes at most 11 characters and the suffix 5, so 48 bytes hold both uncut.
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "%d", number);
      if (interfaceKind != 0) AppendInterfaceSuffix(buffer, sizeof buffer, interfaceKind);
      *numberText = buffer;
    }
  }
  if (!valueText) return;
  valueText->clear();
  std::string text;
  if (!showValue || !GetValue(&text, values)) return;
  // Trailing zeros of a fraction say nothing on a schematic.
  std::size_t dot = text.find('.');
  if (dot != std::string::npos && text.find_first_of("eE", dot) == std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  *valueText = text;
}

// ---- The "Node Offsets" section ------------------------------------------------------

namespace {

constexpr const char* kNodeOffsetsSection = "Node Offsets";

// Only top-level sections are written, and only nodes whose number was moved; a section without
// any leaves no trace in the file.
int WriteNodeOffsets(SectionFileContext& file, CCirThread& circuit) {
  int count = 0;
  CircuitSection* sections = circuit.GetSectionsOf(1, &count);
  if (!sections || count == 0) return 0;
  const int active = circuit.GetActiveSectionIndexOf(1);
  for (int i = 0; i < count; ++i) {
    // Before version 9 only the active section's offsets go into the file.
    if (file.version < kFileVersion9 && i != active) continue;
    const CircuitSection& s = sections[i];
    if (!s.nodeTable || s.nodeCount <= 0 || !s.Enable || s.Type == kSectionPlaceholder) continue;
    bool header = false;
    // Node tables count from 1; entry 0 is not used. The capacity bounds the loop as well as the
    // count.
    for (int n = 1; n <= s.nodeCount && n < s.nodeCapacity; ++n) {
      const SchematicNode& e = s.nodeTable[n];
      if (e.offsetX == 0 && e.offsetY == 0) continue;
      if (!header) {
        file.Printf("\n[%s]\n", kNodeOffsetsSection);
        file.WriteInt("Section", i);
        // The reader skips this column line by its leading semicolon.
        file.Printf(";Node,Page,GridX,GridY,OffsetX,OffsetY\n");
        header = true;
      }
      file.Printf("Offset=%d,%d,%d,%d,%d,%d\n", e.number, e.page, e.referenceX, e.referenceY, e.offsetX,
                  e.offsetY);
    }
  }
  return file.status;
}

// Strict decimal integer in the int32 range; the text past it in *end.
bool ParseInt32(const char* text, std::int32_t* out, const char** end) {
  while (*text == ' ' || *text == '\t') ++text;
  if (!*text) return false;
  // strtoll sets errno only on failure, so an old ERANGE left there would reject a good number.
  errno = 0;
  char* stop = nullptr;
  long long v = std::strtoll(text, &stop, 10);
  if (stop == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  while (*stop == ' ' || *stop == '\t') ++stop;
  *out = static_cast<std::int32_t>(v);
  *end = stop;
  return true;
}

// The six fields of an "Offset=" value; false for fewer or a bad field.
bool ParseOffsetFields(const char* value, std::int32_t fields[6]) {
  // On false some of the fields may already be filled; the caller drops them all.
  const char* p = value;
  for (int i = 0; i < 6; ++i) {
    if (!ParseInt32(p, &fields[i], &p)) return false;
    if (i < 5) {
      if (*p != ',') return false;
      ++p;
    }
  }
  // A comma after the sixth field is accepted, so further fields are ignored, while "6x" is
  // refused.
  return *p == 0 || *p == ',';
}

// Appends one read entry to a section's table; it is not yet at its node
// number's position: the next numbering carries its offset over.
int AppendOffsetEntry(CCirThread& circuit, CircuitSection& s, const SchematicNode& read) {
  // The count goes up only after the table has room, so a failed growth leaves the section as it
  // was.
  const int index = s.nodeCount + 1;
  if (circuit.GrowNodeTable(&s, index)) return kErrOutOfMemory;
  s.nodeTable[index] = read;
  s.nodeCount = index;
  return 0;
}

int ReadNodeOffsets(SectionFileContext& file, CCirThread& circuit) {
  // Offsets before any "Section" line belong to the active section.
  int section = circuit.GetActiveSectionIndexOf(1);
  bool sectionValid = section >= 0;
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || key[0] == ';') continue;
    if (std::strcmp(key, "SECTION") == 0) {
      std::int32_t n = 0;
      const char* end = nullptr;
      // A bad section number disables the offset lines after it until a good "Section" line
      // follows, so they cannot land in the wrong section.
      sectionValid = ParseInt32(value, &n, &end) && *end == 0 && n >= 0;
      if (sectionValid) section = n;
      continue;
    }
    if (std::strcmp(key, "OFFSET") != 0 || !sectionValid) continue;
    std::int32_t f[6];
    if (!ParseOffsetFields(value, f)) continue;
    SchematicNode e{};
    e.number = f[0];
    e.page = f[1];
    e.referenceX = f[2];
    e.referenceY = f[3];
    e.offsetX = f[4];
    e.offsetY = f[5];
    // Made as a plain entry so that the next numbering can match it.
    e.kind = kNodeAnalog;
    if (section < circuit.sectionCount) {
      if (AppendOffsetEntry(circuit, circuit.sections[section], e)) return kErrOutOfMemory;
      continue;
    }
    // The file's sections come after this one: the entry waits for the end
    // of the read. No section is ever made here.
    try {
      file.heldNodeOffsets.emplace_back(section, e);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
  }
  // Running out of entries is the normal end of the section, not an error.
  return file.status == kEndOfData ? 0 : file.status;
}

}  // namespace

void PlaceHeldNodeOffsets(SectionFileContext& file) {
  if (file.circuit)
    for (const auto& [section, entry] : file.heldNodeOffsets)
      if (section < file.circuit->sectionCount &&
          AppendOffsetEntry(*file.circuit, file.circuit->sections[section], entry))
        break;  // out of memory: the rest are dropped like the unplaced ones
  // Cleared in every case, so nothing held from this read can reach a later one.
  file.heldNodeOffsets.clear();
}

int ReadWriteNodeOffsets(SectionFileContext& file) {
  if (!file.circuit) return 0;
  return file.Writing() ? WriteNodeOffsets(file, *file.circuit) : ReadNodeOffsets(file, *file.circuit);
}

}  // namespace orvx
