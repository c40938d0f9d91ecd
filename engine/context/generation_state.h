// What netlist generation keeps in a simulation context between its passes:
// the flags of the driver, the texts it collects for its closing reports,
// the model libraries registered for the section and the marks the
// document's exports and tools set around a generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace orvx {

class CDevice;
struct DrawingItem;
struct ModelRecord;

// What binding stored on a part: its device, model, type number and owner
// data. Its scoped name is the part's name in its macro instance, made
// again where it is asked for (`GetScopedPartName`): a million parts kept
// it twice, here and in the name tries.
struct PartBinding {
  CDevice* device = nullptr;
  ModelRecord* model = nullptr;
  void* owner = nullptr;
  int typeNumber = 0;
  bool named = false;  // the name passed its checks and is in the name tries
};

// The parts' bindings, found by the part. A large circuit binds one part
// per device, so the bindings sit in blocks in binding order (a binding in
// hand stays where it is while others are added) and are found through one
// flat index of slots kept at most half full; a map node per part cost a
// heap block each, more than the binding, and as many frees at the end.
class PartBindingTable {
 public:
  using Entry = std::pair<const DrawingItem*, PartBinding>;

  const PartBinding* Find(const DrawingItem* part) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t s = SlotOf(part);; s = (s + 1) & mask_) {
      const std::int32_t e = slots_[s];
      if (e < 0) return nullptr;
      if (entries_[static_cast<std::size_t>(e)].first == part)
        return &entries_[static_cast<std::size_t>(e)].second;
    }
  }
  PartBinding* Find(const DrawingItem* part) {
    return const_cast<PartBinding*>(static_cast<const PartBindingTable*>(this)->Find(part));
  }
  // The part's binding, an empty one added when it has none.
  PartBinding& operator[](const DrawingItem* part) {
    if (2 * (entries_.size() + 1) > slots_.size()) Rehash(2 * (entries_.size() + 1));
    std::size_t s = SlotOf(part);
    for (; slots_[s] >= 0; s = (s + 1) & mask_)
      if (entries_[static_cast<std::size_t>(slots_[s])].first == part)
        return entries_[static_cast<std::size_t>(slots_[s])].second;
    slots_[s] = static_cast<std::int32_t>(entries_.size());
    entries_.emplace_back(part, PartBinding{});
    return entries_.back().second;
  }
  void reserve(std::size_t count) {
    if (2 * count > slots_.size()) Rehash(2 * count);
  }
  void clear() {
    entries_.clear();
    slots_.clear();
    mask_ = 0;
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::deque<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::deque<Entry>::const_iterator end() const { return entries_.end(); }
  // Drops every binding `drop` is true of; the others keep their order.
  template <class Predicate>
  void EraseIf(Predicate drop) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (drop(entries_[i].second)) continue;
      if (kept != i) entries_[kept] = std::move(entries_[i]);
      ++kept;
    }
    if (kept == entries_.size()) return;
    entries_.resize(kept);
    Rehash(slots_.size());
  }

 private:
  std::size_t SlotOf(const DrawingItem* part) const {
    // Heap addresses share their low bits: a multiplicative hash spreads them.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(part));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
  }
  void Rehash(std::size_t wanted) {
    std::size_t count = 16;
    while (count < wanted) count *= 2;
    slots_.assign(count, -1);
    mask_ = count - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      std::size_t s = SlotOf(entries_[i].first);
      while (slots_[s] >= 0) s = (s + 1) & mask_;
      slots_[s] = static_cast<std::int32_t>(i);
    }
  }

  std::deque<Entry> entries_;
  std::vector<std::int32_t> slots_;  // entry index, -1 free
  std::size_t mask_ = 0;
};

// One model library registered for the section being generated.
struct ModelLibraryEntry {
  std::string path;
  int level = 0;
  int global = 0;
};

struct GenerationState {
  // ---- driver
  int currentSection = 0;  // the section being generated
  int generating = 0;
  int lastFailed = 0;
  int groundFound = 0;
  int isTextDocument = 0;
  int variationCase = 0;  // varied parameters: no topology checks, no second vector set
  int initialConditionFlags[2] = {};
  int nodeCountCopy = 0, branchCountCopy = 0;
  int noNodes = 0;
  int documentCounters[2] = {};
  double runValues[2] = {};
  double smoothingFraction = 0.1;
  double couplingLeakResistance = 0;
  int inertialCancellation = 0;
  // The run the circuit is generated for takes more than one temperature
  // (a list, or a DC sweep of TEMP): values read once at generation do not
  // follow it.
  int severalTemperatures = 0;
  int triggerSources = 0;
  int macroWarningShown = 0;  // warning 10876 of macro expansion, once per generation
  std::vector<std::string> duplicateNameLines;
  std::string collectedLines;
  int collectedIndex = -1;
  int realComponents = 0;

  // ---- section set-up and text reading
  int embeddedSpice = 0;    // a text page holds a .SPICE block
  int embeddedDevices = 0;  // an embedded block produced device lines
  int formulaObjects = 0;
  int includeOnly = 0;     // second pass over the text pages: include lines only
  int macroTextPages = 0;  // the text pages being read are a macro circuit's
  int conditionalText = 0;
  int skipDocumentLibrary = 0;  // circuits made by the filter designer
  // A copied circuit's own library: the file of the circuit it copies, whose
  // models its text names (empty: none).
  std::string copiedDocumentLibrary;
  int textsRead = 0;
  int macroInstanceCount = -1;  // macro instances of the generated circuit, -1 none
  int secondInstanceCount = 0;
  int sectionModelsMark = 0;
  std::vector<std::pair<int, int>> pagesRead;  // (section, page) of the text pages read
  std::vector<int> includeList;
  // The program's "ORVX.INC" was read into the definitions: a later change
  // of that file calls for a new generation (CheckFilesChanged).
  int programIncludeRead = 0;
  std::vector<std::string> embeddedIncludes;  // files of .SPICE blocks being read, outermost first  // source
                                              // indexes of the section's include files
  std::vector<ModelLibraryEntry> libraries;
  std::vector<std::string> changedNames;       // "%s changed to %s"
  int changedNameCount = 0;                    // every change, also those not listed
  std::vector<std::string> digitalPowerNames;  // DIGPOWER supplies placed by the interface pass
  std::vector<std::string> nameRecords;
  std::string scratch;

  // ---- marks the document's exports and tools set around a generation
  int netlistExport = 0;
  int skipChecks = 0;
  int keepSections = 0;  // the document keeps the generated data of its sections
  int displayParts = 0;  // the document shows display or animated parts
  int pathToGroundShown = 0;
  int nodeTableCurrent = 0;
  int holdCount = 0;  // holds of the top document by modal tools

  // ---- component expansion
  PartBindingTable partBindings;
  // Node connectivity: start offset of each node's neighbour list in the
  // flat array (each list ends with -1); between the passes the counts.
  std::vector<std::int32_t> nodeLinkStarts;
  std::vector<std::int32_t> nodeLinks;
  // The loop-gain probe named by the stability settings, once expanded.
  std::string activeProbeName;
  int probeActive = 0;
};

}  // namespace orvx
