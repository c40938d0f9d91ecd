// Node names: the circuit's node-name table filled by netlist generation,
// the lookups between node numbers and names, the text drawn at a node and
// the "Node Offsets" section of circuit files, which keeps where the user
// moved the number of a node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/sections.h"
#include "core/str/compact_text.h"

namespace orvx {

class CCirThread;
class SectionFileContext;

// Node classes of the name table.
inline constexpr std::int32_t kNodeClassAnalog = 0;
inline constexpr std::int32_t kNodeClassDigital = 1;
inline constexpr std::int32_t kNodeClassAny = -1;

// A generated circuit holds an entry per node: the name is compact (names
// of up to six characters take no block of their own).
struct NodeNameEntry {
  CompactText name;  // "0" ground; "$G_" global; "X1.N5" inside instance X1
  std::int32_t number = 0;
  std::int32_t instance = 1;  // 1 the top level
  std::int32_t word = 0;
  std::int32_t nodeClass = kNodeClassAnalog;
};

// A hashed index from a name to the first entry of the table that has it:
// open addressing over slots of a name's hash and its entry, which compare
// the entry's own name, so the index keeps no copy of the names.
class NodeNameIndex {
 public:
  void Clear();
  // Room for `count` names without growing.
  void Reserve(std::size_t count);
  // The first entry named `name`, -1 for none.
  std::int32_t Find(const std::vector<NodeNameEntry>& entries, std::string_view name) const;
  // Indexes entries[at] under its name unless an earlier entry has it.
  void Insert(const std::vector<NodeNameEntry>& entries, std::int32_t at);
  // Asks the memory for the slot a later lookup of `name` starts at, so that
  // a run of lookups over a large index waits for its slots side by side.
  void Prefetch(std::string_view name) const;
  std::size_t Size() const { return used_; }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::int32_t entry = -1;  // -1: empty
  };
  static std::uint32_t HashOf(std::string_view name);
  // The slot holding the name, else the empty slot where it would go.
  std::size_t SlotOf(const std::vector<NodeNameEntry>& entries, std::string_view name, std::uint32_t hash) const;
  void Rehash(std::size_t slots);
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// The circuit's node-name table, with the hashed index generation may build.
struct NodeNameTable {
  std::vector<NodeNameEntry> entries;
  NodeNameIndex index;
  bool indexed = false;

  void Clear();
  // Builds the hashed index over the entries.
  void BuildIndex();
};

// Appends "$DTOA" for interface kind 2 and "$ATOD" otherwise (truncated to
// the buffer).
void AppendInterfaceSuffix(char* text, std::size_t size, int interfaceKind);

// The value shown at a node: while a run's values are at hand the engine
// gives it (it knows the run and its display quantity); otherwise it is the
// entry's stored value, formatted by the circuit's display formatter.
class INodeValueSource {
 public:
  virtual ~INodeValueSource() = default;
  // The entry's value in the run, formatted for display; false when no run
  // value applies (the stored value is shown then).
  virtual bool ValueText(const SchematicNode& entry, std::string* out) = 0;
  // A stored value as the circuit's display formats it.
  virtual std::string FormatStoredValue(double real, double imaginary) {
    return FormatNodeValue(real, imaginary);
  }
  // The formatter without a run: engineering notation, four digits, the
  // imaginary part after a comma when there is one.
  static std::string FormatNodeValue(double real, double imaginary);
};

// Handler of the circuit-file section "Node Offsets": writes or reads
// depending on the context's direction. 0, or 15002 when memory ran out.
// Offsets of a section the circuit does not have yet are held in the file
// context (the file's sections are written after this one).
int ReadWriteNodeOffsets(SectionFileContext& file);
// At the end of a read: the held offsets go to their sections when these
// exist by now; the others are dropped.
void PlaceHeldNodeOffsets(SectionFileContext& file);

// Version 9.0 as files store it (major << 16 | minor).
inline constexpr std::uint32_t kFileVersion9 = 9u << 16;

}  // namespace orvx
