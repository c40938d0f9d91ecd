// Run statistics of device and node values.
#include "engine/run/value_statistics.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "catalog/component_type.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/devices/valued_device.h"

namespace orvx {

namespace {

// Entries hold plain pointers to blocks they do not own, while the node blocks live inside the
// table itself.
StatisticsTable g_table;

// Blocks the families keep in every record: the fourth holds the record's
// current, the first two its powers, the third the extra power of sources.
double* BlockOf(CDevice* record, int index) { return &record->statistics[index].rms; }

// Names other than "I" give null, and CollectStatistics then enters no block for them.
double* DefaultDeviceCurrent(CThread&, CDevice* record, int, const char* name, int*) {
  return std::strcmp(name, "I") == 0 ? BlockOf(record, 3) : nullptr;
}

int DefaultFamilyCurrents(CDevice* record, int, double** blocks, int capacity) {
  if (capacity < 1) return 0;
  blocks[0] = BlockOf(record, 3);
  return 1;
}

int NoVoltageBlocks(CDevice*, int, double**, int) { return 0; }
void NoVoltages(CThread&, CDevice*, int) {}

// The top-level circuit is always followed; an instance when it is a macro
// instance (its component type, 22).
bool DefaultFollowsInstance(CThread& context, int instance) {
  if (instance <= 1) return true;
  // The range and null tests come first because the instance number is used as an index.
  return instance < context.instanceCount && context.instances && context.instances[instance].kind == kRowMacro;
}

// The word is written only on success. On false the caller leaves the RMS of the power block as it
// is.
bool PassiveScaleWord(CDevice* record, int family, double* word) {
  if (family != kFamResistor && family != kFamCapacitor && family != kFamInductor) return false;
  ValuedDevice* valued = ValuedOf(record);
  if (!valued) return false;
  *word = valued->effectiveValue;
  return true;
}

// Kept as a function so that SetRunStatisticsHooks can take a fresh set to fill members left null.
RunStatisticsHooks Defaults() {
  RunStatisticsHooks h;
  h.findDeviceCurrent = DefaultDeviceCurrent;
  h.familyCurrentBlocks = DefaultFamilyCurrents;
  h.voltageBlocks = NoVoltageBlocks;
  h.computeVoltages = NoVoltages;
  h.followsInstance = DefaultFollowsInstance;
  h.scaleWord = PassiveScaleWord;
  return h;
}

RunStatisticsHooks g_hooks = Defaults();

// What the family's descriptor says of its value blocks; a family without
// one follows two blocks and rescales none.
bool HasExtraBlock(int family) {
  const FamilyDescriptor* d = GetFamilyDescriptor(family);
  return d && d->followsThirdBlock;
}

// Families whose power RMS is a value word times the RMS of the fourth
// block: the passives (first block) and the sources (third block, the last
// four with their second value word, which the hook hands over).
int ScaledBlock(int family) {
  // A family without a descriptor gives -1, which makes UpdateRunStatistics skip it.
  const FamilyDescriptor* d = GetFamilyDescriptor(family);
  return d ? d->powerScaledBlock : -1;
}

// Chooses how CollectStatistics finds the currents: true asks the family for its blocks, false
// looks them up by pin current name.
bool IsSemiconductorOrSource(GenerateOp op) {
  switch (op) {
    case GenerateOp::kDiode:
    case GenerateOp::kBipolar:
    case GenerateOp::kMosfet:
    case GenerateOp::kJfet:
    case GenerateOp::kGaAsFet:
    case GenerateOp::kIgbt:
    case GenerateOp::kBattery:
    case GenerateOp::kSpiceSource:
    case GenerateOp::kPulseSource:
    case GenerateOp::kUserSource:
    case GenerateOp::kSineSource:
    case GenerateOp::kIsource:
      return true;
    default:
      return false;
  }
}

// The pin currents named for a component type (null-terminated).
const char* const* PinCurrentNames(GenerateOp op) {
  static const char* const line[] = {"IA", "IB", nullptr};
  static const char* const dpst[] = {"IAB", "ICD", nullptr};
  static const char* const relay[] = {"IIN", "IOUT", nullptr};
  static const char* const light[] = {"IR", "IY", "IG", nullptr};
  static const char* const single[] = {"I", nullptr};
  switch (op) {
    case GenerateOp::kTline:
      return line;
    case GenerateOp::kAnimatedDpstSwitch:
      return dpst;
    case GenerateOp::kAnimatedRelay:
      return relay;
    case GenerateOp::kAnimatedTrafficLight:
      return light;
    default:
      return single;
  }
}

// The component type a record is followed under; -1 when it is not followed.
int FollowedType(CThread& context, int family, CDevice* record) {
  // This test must stay first, since the tests below read through the part pointer.
  if (!record->part) {
    // Only an inductor coupled to a mutual inductor is followed without a part.
    return family == kFamInductor && record->related ? kRowInductor : -1;
  }
  if (!g_hooks.followsInstance(context, record->part->place.macroInstance)) return -1;
  // A part that shows none of its run values (current, power, condition) is
  // not followed.
  const ComponentItem* part = record->part;
  if (!part->showCurrent && !part->showPower && !part->showCondition) return -1;
  return context.GetEffectiveType(record->part);
}

// The previous and present values stay, so the next average starts from the previous value still
// in the block.
void ClearBlock(double* block) { block[kStatRms] = block[kStatAverage] = block[kStatPeak] = 0; }

double AwayFromZero(double v) {
  if (v == 0) return 0;
  // A tiny value such as 1e-200 would underflow to zero when squared; raised to 1e-50 its square
  // is 1e-100. Exact zero stays zero.
  if (std::fabs(v) < 1e-50) return v < 0 ? -1e-50 : 1e-50;
  return v;
}

}  // namespace

StatisticsTable& RunStatisticsTable() { return g_table; }

// Clearing alone would keep the capacity, so shrinking asks for the memory back. Pointers got from
// FindNodeStatistics are invalid afterwards.
void FreeStatisticsTable() {
  g_table.entries.clear();
  g_table.entries.shrink_to_fit();
  g_table.nodes.clear();
  g_table.nodes.shrink_to_fit();
}

// Searches linearly by the pair of instance and node table index. The pointer leads into the
// table's vector and holds until the table is rebuilt or freed.
double* FindNodeStatistics(int instance, int node) {
  for (NodeStatistics& n : g_table.nodes)
    if (n.instance == instance && n.node == node) return n.block;
  return nullptr;
}

// Members left null are replaced by the defaults, so the callers in this file call hooks without
// testing them. The returned set has no null members either and can be passed back to restore the
// former state.
RunStatisticsHooks SetRunStatisticsHooks(const RunStatisticsHooks& hooks) {
  RunStatisticsHooks previous = g_hooks;
  RunStatisticsHooks base = Defaults();
  g_hooks = hooks;
  if (!g_hooks.findDeviceCurrent) g_hooks.findDeviceCurrent = base.findDeviceCurrent;
  if (!g_hooks.familyCurrentBlocks) g_hooks.familyCurrentBlocks = base.familyCurrentBlocks;
  if (!g_hooks.voltageBlocks) g_hooks.voltageBlocks = base.voltageBlocks;
  if (!g_hooks.computeVoltages) g_hooks.computeVoltages = base.computeVoltages;
  if (!g_hooks.followsInstance) g_hooks.followsInstance = base.followsInstance;
  if (!g_hooks.scaleWord) g_hooks.scaleWord = base.scaleWord;
  return previous;
}

// Folds the present value of the block into its running results, so the caller must have that
// value stored beforehand. No history is kept: the old result, weighted by t0, stands for
// everything before this step.
void UpdateStatisticsBlock(double* b, int kind, bool rms, bool average, bool peak, double t, double t0) {
  const double v = b[kStatPresent];
  if (kind == 1 && rms && t != 0) {
    const double r = AwayFromZero(b[kStatRms]);
    const double p = AwayFromZero(v);
    // The new value counts for the whole step. With an old RMS of 3 at t0 = 1 and a value of 4 at
    // t = 2, s is 9 + 16 = 25 and the RMS becomes sqrt(12.5), about 3.54.
    const double s = r * r * t0 + p * p * (t - t0);
    // A negative or NaN sum cannot go through the root, so the present value is stored instead.
    b[kStatRms] = s >= 0 ? std::sqrt(s / t) : p;
  }
  // The step is added as a trapezoid. With previous value 2, present value 4, t0 = 1, t = 2 and an
  // old average of 1, the result is (3 + 1) / 2 = 2. At t = 0 the division is skipped.
  if (average && t != 0) b[kStatAverage] = ((v + b[kStatPrevious]) / 2 * (t - t0) + t0 * b[kStatAverage]) / t;
  // Must follow the average, which still needs the old previous value.
  b[kStatPrevious] = v;
  // Magnitudes are compared but the sign is kept: -5 replaces 3, while -3 does not.
  if (peak && std::fabs(v) > std::fabs(b[kStatPeak])) b[kStatPeak] = v;
}

void CThread::CheckStatisticsSelector(CCTDoc* document) {
  if (!document) return;
  StatisticsSettings& s = document->statistics;
  const std::int32_t on[4] = {1, s.rms, s.average, s.peak};
  // The range tests guard the index into the array. Choice 0 is valid with every switch off, so it
  // is the fallback: a choice of 2 with the average off becomes 0.
  if (s.shown < 0 || s.shown > 3 || !on[s.shown]) s.shown = 0;
  if (s.rms) s.branchVoltageRequest = 1;
}

// Prepares a run: copies the switches to the threads, drops the old table, then sizes, fills and
// clears the new one. Needs a schematic thread with an owner document, otherwise nothing changes.
void CThread::SetupRunStatistics() {
  auto* self = dynamic_cast<CSchematicThread*>(this);
  CCTDoc* document = ownerDocument;
  if (!self || !document) return;
  const StatisticsSettings& s = document->statistics;
  // CollectStatistics and UpdateRunStatistics read the switches from the thread, not from the
  // document, so they must be copied before either is called.
  for (CThread* target : {GetDocThread(document), static_cast<CThread*>(this)})
    if (auto* c = dynamic_cast<CSchematicThread*>(target)) {
      c->statisticsRms = s.rms;
      c->statisticsAverage = s.average;
      c->statisticsPeak = s.peak;
    }
  // Freed ahead of the early return below, so a run with all three switches off leaves no entries
  // of an earlier run behind.
  FreeStatisticsTable();
  CheckStatisticsSelector(document);
  if (!s.rms && !s.average && !s.peak) return;
  self->lastStatisticsTime = 0;
  // The first pass only counts; the second fills the table sized from that count. The followed
  // records and hooks must not change between the two.
  const int count = CollectStatistics(0);
  g_table.entries.assign(static_cast<std::size_t>(count), StatisticsEntry{nullptr, 1});
  CollectStatistics(1);
  UpdateRunStatistics(1);
}

// One walk over the records serves three modes: 0 counts the blocks, 1 also stores them and
// rebuilds the node list, 2 only computes voltages and returns 0. Sharing the walk keeps the count
// and the fill in step.
int CThread::CollectStatistics(int mode) {
  auto* self = dynamic_cast<CSchematicThread*>(this);
  const bool rms = self && self->statisticsRms;
  int count = 0;
  auto enter = [&](double* block, int kind) {
    // The size test keeps a fill pass that finds more blocks than were counted from writing past
    // the table.
    if (mode == 1 && static_cast<std::size_t>(count) < g_table.entries.size())
      g_table.entries[static_cast<std::size_t>(count)] = {block, kind};
    ++count;
  };
  double* blocks[8];
  for (int family = 0; family < kFamilyCount; ++family) {
    for (CDevice* record = families[family].First(); record; record = CDeviceHeader::Next(record)) {
      const int type = FollowedType(*this, family, record);
      // The digital interface types end the walk of their family.
      if (type == kRowDigitalInput || type == kRowDigitalOutput) break;
      if (type < 0) continue;
      if (mode == 2) {
        g_hooks.computeVoltages(*this, record, type);
        continue;
      }
      const GenerateOp op = ComponentTypeRow(type).generate;
      if (IsSemiconductorOrSource(op)) {
        // The hook's count is capped at the capacity passed to it, so the loop cannot read beyond
        // the blocks asked for.
        const int n = std::min(g_hooks.familyCurrentBlocks(record, type, blocks, 6), 6);
        for (int i = 0; i < n; ++i) enter(blocks[i], 1);
      } else {
        for (const char* const* name = PinCurrentNames(op); *name; ++name) {
          int node = 0;
          if (double* block = g_hooks.findDeviceCurrent(*this, record, type, *name, &node)) enter(block, 1);
        }
      }
      // Voltage blocks are entered only with RMS on, so the entry count depends on that switch.
      if (rms) {
        const int n = std::min(g_hooks.voltageBlocks(record, type, blocks, 8), 8);
        for (int i = 0; i < n; ++i) enter(blocks[i], 1);
      }
      // Power blocks are of kind 0: their RMS is not accumulated. For families with a scaled
      // block, UpdateRunStatistics derives it from the current.
      enter(BlockOf(record, 0), 0);
      enter(BlockOf(record, 1), 0);
      if (HasExtraBlock(family)) enter(BlockOf(record, 2), 0);
    }
  }
  if (mode == 1) {
    // The node blocks of the followed instances.
    g_table.nodes.clear();
    const std::size_t length = solution.size();
    // The upper bound of at least 2 lets instance 1, the top-level circuit, be visited even when
    // the instance count is 0.
    for (int instance = 1; instance < std::max(2, instanceCount); ++instance) {
      if (instance >= 2 && !g_hooks.followsInstance(*this, instance)) continue;
      if (instance == 1 && !g_hooks.followsInstance(*this, 1)) continue;
      CircuitSection* section = nullptr;
      if (instance == 1) {
        // A negative section number is taken as section 0; one past the end leaves the section
        // null and the instance is skipped.
        const int active = std::max(0, currentSection[0]);
        if (sections && active < sectionCount) section = &sections[active];
      } else if (instances && instances[instance].sections) {
        const int shown = std::max(0, instances[instance].shownSection);
        if (shown < instances[instance].sectionCount) section = &instances[instance].sections[shown];
      }
      if (!section || !section->nodeTable) continue;
      for (int n = 0; n < section->nodeCount; ++n) {
        const SchematicNode& node = section->nodeTable[n];
        // Only nodes of kind 0 whose sequence is a valid solution index above 0 are kept. With a
        // solution of 10 values, sequences 1 to 9 pass.
        if (node.kind != 0 || node.sequence < 1 || static_cast<std::size_t>(node.sequence) >= length) continue;
        NodeStatistics entry;
        entry.instance = instance;
        entry.node = n;
        entry.equation = node.sequence;
        g_table.nodes.push_back(entry);
      }
    }
  }
  return count;
}

// UpdateRunStatistics does not call this, so voltage blocks see a new time point only if this runs
// before it. The default hook computes nothing.
void CThread::ComputeStatisticsVoltages() { CollectStatistics(2); }

// With clear set, zeroes the results and returns without touching the last time. Otherwise takes
// the current time and solution as a new point, so it should be called once the solution for that
// time is in place.
void CThread::UpdateRunStatistics(int clear) {
  auto* self = dynamic_cast<CSchematicThread*>(this);
  if (!self) return;
  const bool rms = self->statisticsRms, average = self->statisticsAverage, peak = self->statisticsPeak;
  if (!rms && !average && !peak) return;
  if (clear) {
    for (StatisticsEntry& e : g_table.entries)
      if (e.block) ClearBlock(e.block);
    for (NodeStatistics& n : g_table.nodes) ClearBlock(n.block);
    return;
  }
  const double t = time, t0 = self->lastStatisticsTime;
  for (StatisticsEntry& e : g_table.entries)
    if (e.block) UpdateStatisticsBlock(e.block, e.kind, rms, average, peak, t, t0);
  for (NodeStatistics& n : g_table.nodes) {
    // An index beyond the solution leaves the old present value in the block, and the update below
    // uses that.
    if (static_cast<std::size_t>(n.equation) < solution.size())
      n.block[kStatPresent] = solution[static_cast<std::size_t>(n.equation)];
    UpdateStatisticsBlock(n.block, 1, rms, average, peak, t, t0);
  }
  // Runs after the entry loop because it multiplies the fourth block's RMS, just brought up to
  // date there. A word of 50 and an RMS of 0.2 store 10.
  if (rms) {
    for (int family = 0; family < kFamilyCount; ++family) {
      const int scaled = ScaledBlock(family);
      if (scaled < 0) continue;
      for (CDevice* record = families[family].First(); record; record = CDeviceHeader::Next(record)) {
        double word = 0;
        if (g_hooks.scaleWord(record, family, &word))
          record->statistics[scaled].rms = word * record->statistics[3].rms;
      }
    }
  }
  // Set last, as each block above needs the old time as the start of its step.
  self->lastStatisticsTime = t;
}

}  // namespace orvx
