/*
 * Turns device noise at one AC frequency into output noise, gain and equivalent input noise. A run
 * first resolves the input source and output nodes and sizes the table. At each point the sources
 * are then rebuilt and, once the transposed system is solved, summed into totals. The steps share
 * the context's NoiseTable and its solution vector, where unknown n keeps its real part at 2n and
 * its imaginary part at 2n+1. Totals are only meaningful when the sources and the solution belong
 * to the same frequency.
 */
#include "engine/analysis/ac/noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "circuit/drawing_item.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/analysis/ac/ac_sweep.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/run/run_utilities.h"
#include "engine/spice/name_tries.h"

namespace orvx {
namespace {

// A function-local static is built on first use, so registration works even from another file's
// static initialiser. Entries start null, and SetupNoiseSources skips a family whose entry is
// still null.
std::array<NoiseFamilyRoutine, kFamilyCount>& Routines() {
  static std::array<NoiseFamilyRoutine, kFamilyCount> routines{};
  return routines;
}

// An empty function here selects DefaultLookup.
NoiseInputLookup& Lookup() {
  static NoiseInputLookup lookup;
  return lookup;
}

// Families in the order their sources enter the table.
constexpr int kNoiseOrder[] = {kFamResistor, kFamSwitch, kFamSDevice, kFamWDevice, kFamDiode,
                               kFamBipolar,  kFamMosfet, kFamBsim1,   kFamBsim2,   kFamBsim3,
                               kFamBsim4,    kFamEkv,    kFamJfet,    kFamGaAsFet, kFamFunctionSource};
// The compact-model kit families, whose noise the kit computes.
constexpr int kKitNoiseFamilies[] = {kFamMextram, kFamModella, kFamMos11,  kFamMos20,   kFamMos31,
                                     kFamMos40,   kFamPsp,     kFamPspNqs, kFamJuncap4, kFamJuncap200};

// The default lookup: the top-level part of that name among the generated
// independent sources. SPICE sources carry their kind (11 current, 30
// voltage); the other source families excite with a unit value.
bool DefaultLookup(CThread& context, const std::string& name, NoiseInputPart& out) {
  DrawingItem* item = FindPart(context, name, 1);
  if (!item) return false;
  // The second number is the reported kind. The 0 for SPICE sources is a placeholder that
  // sourceKind replaces below; left as 0, the part would be refused.
  const std::pair<int, int> families[] = {{kFamSpiceSource, 0},
                                          {kFamSineSource, 13},
                                          {kFamPulseSource, 16},
                                          {kFamUserSource, 17},
                                          {kFamWavSource, 154}};
  for (auto [family, kind] : families)
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      if (static_cast<DrawingItem*>(d->part) != item) continue;
      CTwoTerminalDevice* two = d->AsTwoTerminal();
      if (!two) continue;
      out.nodes[0] = two->node1;
      out.nodes[1] = two->node2;
      out.kind = kind;
      out.branch = 0;
      if (CSpiceSourceRecord* s = d->AsSpiceSourceRecord()) out.kind = s->sourceKind;
      // ResolveNoiseNodesOf keeps the branch for kind 30 alone, so one reported here for another
      // kind has no effect on the gain.
      if (CBranchRecord* b = BranchOf(d); b && out.kind != 11) out.branch = b->branch;
      return true;
    }
  // A part of another kind: found, but no accepted source.
  out.kind = -1;
  // Returning true with kind -1 leads to the same message as a name that was not found, because
  // the caller also checks the kind.
  return true;
}

bool Accepted(int kind) {
  return std::find(std::begin(kNoiseInputKinds), std::end(kNoiseInputKinds), kind) !=
         std::end(kNoiseInputKinds);
}

// A negative count is read as 0, so it cannot reduce the capacity computed for the other families.
int CountOf(const CThread& t, int family) { return std::max(0, t.families[family].count); }

}  // namespace

// A family number out of range is ignored without an error, and a second registration replaces the
// first.
void RegisterNoiseRoutine(int family, NoiseFamilyRoutine routine) {
  if (family >= 0 && family < kFamilyCount) Routines()[static_cast<std::size_t>(family)] = routine;
}

void SetNoiseInputLookup(NoiseInputLookup lookup) { Lookup() = std::move(lookup); }

int ResolveNoiseNodesOf(CThread& context) {
  CG2DDoc* doc = context.runPlotDocument;
  if (!doc || !(doc->noiseFlag || doc->runNoiseFlag)) return 0;
  ACSystem& ac = context.ac;
  ACRunState& run = context.acRun;

  // Input: a source part of an accepted kind.
  const std::string input = doc->LimitFieldText(4);
  NoiseInputPart part;
  const bool found = Lookup() ? Lookup()(context, input, part) : DefaultLookup(context, input, part);
  if (!found || !Accepted(part.kind)) {
    ShowRunErrorCode(&context, 1, -1, 4, input.c_str(), kMsgNoiseInputNotSource);
    // The -2 marks an unresolved input. ComputeNoiseTotals skips unknowns at or below 0, so the
    // mark is never used as an index.
    run.noiseInputNodes[0] = run.noiseInputNodes[1] = -2;
    return kErrAlreadyReported;
  }
  run.noiseInputNodes[0] = part.nodes[0];
  // A second node equal to the first becomes 0, which the gain sum skips, so the same node is not
  // added twice.
  run.noiseInputNodes[1] = part.nodes[1] == part.nodes[0] ? 0 : part.nodes[1];
  // Branch 0 makes ComputeNoiseTotals take the gain from the two nodes instead of a branch row.
  ac.noiseTable.inputBranch = part.kind == 30 ? part.branch : 0;
  // Fixed-unit sources scale by 1; SPICE sources by the magnitude their AC
  // routine stores (1 until then).
  ac.noiseTable.inputScale = 1.0;

  // Output: "node" or "node+,node-".
  std::string output = doc->LimitFieldText(5);
  // The cut comes before the split, so a comma beyond the limit is not seen and the text counts as
  // one node name.
  if (output.size() > kNoiseOutputTextLimit) output.resize(kNoiseOutputTextLimit);
  std::string names[2] = {output, ""};
  // Splits at the first comma: "a, b" gives "a" and " b", and the loop below trims the blank. A
  // further comma stays in the second name and is looked up with it.
  if (const std::size_t comma = output.find(','); comma != std::string::npos) {
    names[0] = output.substr(0, comma);
    names[1] = output.substr(comma + 1);
  }
  int nodes[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    std::string& name = names[k];
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.front())) name.erase(name.begin());
    while (!name.empty() && blank(name.back())) name.pop_back();
    // A missing second name leaves node 0 as the reference. An empty first name does go to the
    // lookup.
    if (k == 1 && name.empty()) break;
    int number = context.FindNodeNumber(name.c_str(), 1, 0);
    // The nodes of a circuit read from SPICE text are found by the
    // expressions' lookup.
    if (number < 0 && context.exprCircuit) number = context.exprCircuit->FindNodeNumber(name, false, 1);
    if (number < 0 || number > context.nodeCount) {
      ShowRunErrorCode(&context, 1, -1, 5, name.c_str(), kMsgNoiseOutputNotNode);
      return kErrAlreadyReported;
    }
    nodes[k] = number;
  }
  if (nodes[1] == nodes[0]) nodes[1] = 0;
  // Doubling gives the index of the node's real part in the solution layout, so node 3 becomes 6.
  ac.noiseOutPlus = 2 * nodes[0];
  ac.noiseOutMinus = 2 * nodes[1];
  return 0;
}

int AllocateNoiseTables(CThread& context) {
  NoiseTable& table = context.ac.noiseTable;
  if (!context.ac.noise) return 0;
  const CThread& t = context;
  // Adds up an expected number of sources per device: 2 resistors, 3 bipolars and 1 diode give 2 +
  // 18 + 3 = 23. This is an estimate, not a limit, since AddNoiseSource can grow the table.
  const long long capacity = 1LL * CountOf(t, kFamResistor) +
                             6LL * (CountOf(t, kFamBipolar) + CountOf(t, kFamMosfet) + CountOf(t, kFamBsim1) +
                                    CountOf(t, kFamBsim2) + CountOf(t, kFamBsim3) + CountOf(t, kFamEkv)) +
                             3LL * CountOf(t, kFamDiode) + 4LL * CountOf(t, kFamJfet) +
                             5LL * CountOf(t, kFamGaAsFet) + 14LL * CountOf(t, kFamBsim4) +
                             CountOf(t, kFamSwitch) + CountOf(t, kFamSDevice) + CountOf(t, kFamWDevice) +
                             CountOf(t, kFamFunctionSource);
  try {
    // The extra entry keeps the vectors from being empty when no device is counted.
    const std::size_t n = static_cast<std::size_t>(capacity) + 1;
    table.density.assign(n, 0.0);
    table.first.assign(n, 0);
    table.second.assign(n, 0);
  } catch (const std::bad_alloc&) {
    FreeNoiseTables(context);
    return kErrOutOfMemory;
  }
  // The count starts at the capacity, over entries that are all zero and add nothing.
  // SetupNoiseSources must set it back to 0 before sources are added.
  table.capacity = table.count = static_cast<std::int32_t>(std::min<long long>(capacity, INT32_MAX - 1));
  return 0;
}

int AddNoiseSource(SmallSignalContext& context, int nodeA, int nodeB, double density) {
  // With both ends on one node the transfer difference is zero, so the source could add no noise.
  if (nodeA == nodeB) return -1;
  NoiseTable& table = context.ac.noiseTable;
  const std::size_t i = static_cast<std::size_t>(table.count);
  // A family may add more than its share of the capacity: the table grows
  // rather than being written past its end.
  try {
    if (i >= table.density.size()) {
      table.density.resize(i + 1);
      table.first.resize(i + 1);
      table.second.resize(i + 1);
    }
  } catch (const std::bad_alloc&) {
    // The returned -1 also means "no source", so the failure is kept in this flag, which
    // SetupNoiseSources turns into an error code.
    table.outOfMemory = 1;
    return -1;
  }
  // The density is an amplitude, not a power: NoiseContribution squares it.
  table.density[i] = density;
  // Negative nodes are stored as node 0. The equality test above saw the raw numbers, so a source
  // between -1 and 0 is stored but contributes 0.
  table.first[i] = std::max(0, nodeA);
  table.second[i] = std::max(0, nodeB);
  return table.count++;
}

int SetupNoiseSources(CThread& context) {
  CG2DDoc* doc = context.runPlotDocument;
  double f = context.ac.frequency;
  if (doc) ClampFrequency(*doc, f);
  // Cleared even when noise is off, because ComputeNoiseTotals adds these totals without checking
  // the flag.
  for (int family : kKitNoiseFamilies) context.families[family].noiseTotal = 0;
  if (!context.ac.noise) return GetMathError(&context);
  NoiseTable& table = context.ac.noiseTable;
  // Only the count is reset; old entries stay until they are overwritten, and nothing reads past
  // the count.
  table.count = 0;
  table.outOfMemory = 0;
  for (int family : kNoiseOrder) {
    NoiseFamilyRoutine routine = Routines()[static_cast<std::size_t>(family)];
    if (!routine) continue;
    // The first family that fails ends the rebuild, leaving the table partly filled and the kit
    // families not yet added.
    if (const int code = routine(context, f)) return code;
  }
  for (int family : kKitNoiseFamilies) context.families[family].AddKitNoise();
  // Running out of memory takes precedence over a math error, since the table then lacks sources.
  if (table.outOfMemory) return kErrOutOfMemory;
  return GetMathError(&context);
}

// Takes the difference of the complex transfers at the two nodes, scales it by the density and
// returns the squared magnitude. With 3+4i at the first node, 0 at the second and density 2, the
// parts are 6 and 8 and the result is 100.
double NoiseContribution(const SmallSignalContext& context, int index) {
  const NoiseTable& table = context.ac.noiseTable;
  if (index < 0 || index >= table.count) return 0;
  const std::size_t i = static_cast<std::size_t>(index);
  const std::vector<double>& x = context.solution;
  // Node 0 is the reference and reads as 0, as does a node beyond the end of the solution.
  const auto value = [&x](int node, int part) {
    const std::size_t k = 2 * static_cast<std::size_t>(node) + static_cast<std::size_t>(part);
    return node > 0 && k < x.size() ? x[k] : 0.0;
  };
  const double d = table.density[i];
  const double re = (value(table.first[i], 0) - value(table.second[i], 0)) * d;
  const double im = (value(table.first[i], 1) - value(table.second[i], 1)) * d;
  return re * re + im * im;
}

int ComputeNoiseTotals(CThread& context) {
  ACSystem& ac = context.ac;
  NoiseTable& table = ac.noiseTable;
  double sum = 0;
  // Powers are added, not amplitudes, which treats the sources as uncorrelated.
  for (int i = 0; i < table.count; ++i) sum += NoiseContribution(context, i);
  for (int family : kKitNoiseFamilies) sum += context.families[family].noiseTotal;
  // The floor keeps onoise at 1e-25 or so when there is no noise. A NaN sum fails the comparison
  // and gives the floor too.
  table.onoise = std::sqrt(sum > 0 ? sum : 1e-50);

  // The transfer from the input source: the adjoint solution weighted by
  // that source's own excitation, summed as complex values (a voltage
  // source excites its branch row, a current source its two nodes).
  const std::vector<double>& x = context.solution;
  const std::vector<double>& e = ac.savedExcitation;
  double re = 0, im = 0;
  const auto add = [&](int unknown) {
    const std::size_t k = 2 * static_cast<std::size_t>(unknown);
    if (unknown <= 0 || k + 1 >= x.size() || k + 1 >= e.size()) return;
    // A plain complex product, without conjugation: x = 1+2i and e = 3+4i add -5 to re and 10 to
    // im.
    re += x[k] * e[k] - x[k + 1] * e[k + 1];
    im += x[k] * e[k + 1] + x[k + 1] * e[k];
  };
  if (table.inputBranch > 0) {
    add(table.inputBranch);
  } else {
    add(context.acRun.noiseInputNodes[0]);
    if (context.acRun.noiseInputNodes[1] != context.acRun.noiseInputNodes[0])
      add(context.acRun.noiseInputNodes[1]);
  }
  // Dividing by the source's own magnitude gives the gain per unit of input: a transfer of 2 with
  // an excitation of 5 sums to 10, and 10 / 5 is 2 again.
  const double scale = table.inputScale != 0 ? table.inputScale : 1;
  table.gain = std::hypot(re, im) / scale;
  // A zero gain is replaced by 1e-30 here only, so inoise becomes very large but finite while the
  // stored gain stays 0.
  table.inoise = table.onoise / (table.gain != 0 ? table.gain : 1e-30);
  context.expression.onoise = table.onoise;
  context.expression.inoise = table.inoise;
  return 0;
}

void FreeNoiseTables(CThread& context) {
  NoiseTable& table = context.ac.noiseTable;
  table.density = {};
  table.first = {};
  table.second = {};
  table.count = table.capacity = 0;
  // This also happens when AllocateNoiseTables fails, as it cleans up through this function.
  context.breakpoints.Clear();
}

// Only these four hooks are set. FreeNoiseTables is not among them, so it has to be called
// directly.
void InstallNoiseAnalysis() {
  ACRunHooks& hooks = ACHooks();
  hooks.resolveNoiseNodes = ResolveNoiseNodesOf;
  hooks.allocateNoiseTables = AllocateNoiseTables;
  hooks.setupNoiseSources = SetupNoiseSources;
  hooks.computeNoiseTotals = ComputeNoiseTotals;
}

// Returns a power, so a caller must take the square root before passing it to AddNoiseSource. For
// nlev 1 with kf 2, af 1, id -3, cox 1, weff 2, leff 3 and f 1 the result is 2 x 3 / 6 = 1.
double MosfetFlickerPower(int nlev, double kf, double af, double id, double gm, double cox, double weff,
                          double leff, double f) {
  double x = 0, area = 0, exponent = 1;
  switch (nlev) {
    case 0:
      // The absolute value is needed because pow of a negative current with a fractional af is
      // NaN.
      x = std::pow(std::fabs(id), af);
      area = leff * leff;
      break;
    case 1:
      x = std::pow(std::fabs(id), af);
      area = weff * leff;
      break;
    case 2:
    case 3:
    // -1 shares the rule of 2 and 3, where af is the exponent of the frequency rather than of the
    // current. Other negative values return 0.
    case -1:
      x = gm * gm;
      area = weff * leff;
      exponent = af;
      break;
    default:
      return 0;
  }
  // Written as negated comparisons so that NaN returns 0 as well.
  if (!(cox > 0) || !(area > 0) || !(f > 0)) return 0;
  return kf * x / (cox * area * std::pow(f, exponent));
}

}  // namespace orvx
