#include "engine/context/expr_binding.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "catalog/component_type.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/context/ac_system.h"
#include "engine/context/array_statement.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/generation_calls.h"
#include "engine/context/name_tries.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/devices/kit_binding.h"
#include "engine/devices/small_signal_fields.h"
#include "engine/devices/valued_device.h"
#include "expr/analysis_type.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

// The complex small-signal solution is kept as pairs of doubles; the
// evaluator reads it as complex values of the same layout.
static_assert(sizeof(ComplexValue) == 2 * sizeof(double), "complex values are two packed doubles");

ExprContext* LookupThreadContext(CThread* thread) { return thread ? &RefreshExprContext(*thread) : nullptr; }

// A device's complex power of the last AC point, kept by its family's value
// pass: dissipated ('D'), stored ('S') or generated ('G'); null for a
// record that keeps none.
void* ACPowerField(CDevice* record, char which) {
  if (which != 'D' && which != 'S' && which != 'G') return nullptr;
  // Records that keep one part (a dependent source generates, a switch
  // dissipates); their other parts are 0.
  if (void* value = nullptr; record->ExpressionValue(RecordRead::kAcPower, std::string_view(&which, 1), &value))
    return value;
  if (SmallSignalFields* f = SmallSignalFieldsOf(record))
    return which == 'D' ? &f->acDissipated : which == 'S' ? &f->acStored : &f->acGenerated;
  if (CDeviceOutputs* o = OutputsOf(record))
    return which == 'D' ? o->ac->dissipatedAc : which == 'S' ? o->ac->reactiveAc : o->ac->generatedAc;
  if (CGeneratedFields* g = GeneratedFieldsOf(record)) {
    CGeneratedFields::StateValues& v = *g->stateValues;
    return which == 'D' ? v.dissipatedAc : which == 'S' ? v.reactiveAc : v.generatedAc;
  }
  return nullptr;
}

// The power a real run's loads keep of a record (while it is marked).
void* PowerField(CDevice* record, char which) {
  if (which != 'D' && which != 'S' && which != 'G') return nullptr;
  // Sources keep the power they generate (their loads, while marked).
  if (void* value = nullptr; record->ExpressionValue(RecordRead::kPower, std::string_view(&which, 1), &value))
    return value;
  if (CDeviceOutputs* o = OutputsOf(record))
    return which == 'D' ? &o->powerDissipated : which == 'S' ? &o->reactivePower : &o->powerGenerated;
  if (CGeneratedFields* g = GeneratedFieldsOf(record)) {
    CGeneratedFields::StateValues& v = *g->stateValues;
    return which == 'D' ? &v.dissipated : which == 'S' ? &v.reactive : nullptr;
  }
  return nullptr;
}

}  // namespace

ExprContext& RefreshExprContext(CThread& thread) {
  ExprContext& c = thread.expression;
  c.thread = &thread;
  c.threadIndex = thread.threadIndex;

  const std::size_t realCount = thread.solution.size();
  const std::size_t complexCount = thread.smallSignal.size() / 2;
  c.realSolution = realCount ? thread.solution.data() : nullptr;
  c.complexSolution =
      complexCount ? reinterpret_cast<const ComplexValue*>(thread.smallSignal.data()) : nullptr;
  // One size bounds reads of both vectors: the shorter one when both exist.
  std::size_t size = std::max(realCount, complexCount);
  if (realCount && complexCount) size = std::min(realCount, complexCount);
  c.solutionSize = static_cast<int>(std::min<std::size_t>(size, INT32_MAX));
  c.stateVector = thread.state.empty() ? nullptr : thread.state.data();
  c.stateSize = static_cast<int>(std::min<std::size_t>(thread.state.size(), INT32_MAX));

  c.T = thread.time;
  // The expression variable TMAX is the end time of the run; the context's
  // own field of that name is the largest time step.
  c.TMAX = thread.stopTime;
  c.TSTART = thread.startTime;
  c.CASE = thread.caseValue;
  c.currentCase = thread.caseIndex;
  return c;
}

void InstallExprContextLookup() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetExprContextLookup(&LookupThreadContext);
    SetExprCircuitLookup([](CThread* t) { return t->exprCircuit.get(); });
  });
}

void* ContextVariableAddress(CThread& t, StoredVariable variable, bool integer) {
  using V = StoredVariable;
  SimulatorOptions& o = t.options;
  void* real = nullptr;
  void* whole = nullptr;
  switch (variable) {
    case V::kCase:
      real = &t.caseValue;
      break;
    case V::kDcInput1:
      real = &t.expression.dcSweep;
      break;
    case V::kTStart:
      real = &t.startTime;
      break;
    case V::kTMax:
      real = &t.stopTime;
      break;
    case V::kIter:
      whole = &t.iteration;
      break;
    case V::kTimeStep:
      real = &t.dt;
      break;
    case V::kThermalVoltage:
      real = &t.thermalVoltage;
      break;
    case V::kTemperature:
      // TEMP and TEMPER: the run temperature in degrees Celsius, the one the
      // model check and temperature update of the case take.
      real = &t.caseTemperature;
      break;
    case V::kTimePoint:
      real = &t.time;
      break;
    case V::kFrequencyPoint:
      real = &t.expression.F;
      break;
    // The loop-gain probe's values at the present point (complex).
    case V::kLoopGainVOl:
      real = &t.loopGain.vOl;
      break;
    case V::kLoopGainIVinj:
      real = &t.loopGain.iVinj;
      break;
    case V::kMiddlebrook:
      real = &t.loopGain.middlebrook;
      break;
    case V::kGmin:
      real = &o.GMIN;
      break;
    case V::kAbstol:
      real = &o.ABSTOL;
      break;
    case V::kChgtol:
      real = &o.CHGTOL;
      break;
    case V::kDefad:
      real = &o.DEFAD;
      break;
    case V::kDefas:
      real = &o.DEFAS;
      break;
    case V::kDefl:
      real = &o.DEFL;
      break;
    case V::kDefw:
      real = &o.DEFW;
      break;
    case V::kDigdrvf:
      real = &o.DIGDRVF;
      break;
    case V::kDigdrvz:
      real = &o.DIGDRVZ;
      break;
    case V::kDigerrdefault:
      whole = &o.DIGERRDEFAULT;
      break;
    case V::kDigerrlimit:
      whole = &o.DIGERRLIMIT;
      break;
    case V::kDigfreq:
      real = &o.DIGFREQ;
      break;
    case V::kDiginitstate:
      whole = &o.DIGINITSTATE;
      break;
    case V::kDigiolvl:
      whole = &o.DIGIOLVL;
      break;
    case V::kDigmntymx:
      whole = &o.DIGMNTYMX;
      break;
    case V::kDigmntyscale:
      real = &o.DIGMNTYSCALE;
      break;
    case V::kDigovrdrv:
      real = &o.DIGOVRDRV;
      break;
    case V::kDigtymxscale:
      real = &o.DIGTYMXSCALE;
      break;
    case V::kItl1:
      whole = &o.ITL1;
      break;
    case V::kItl2:
      whole = &o.ITL2;
      break;
    case V::kItl4:
      whole = &o.ITL4;
      break;
    case V::kPivrel:
      real = &o.PIVREL;
      break;
    case V::kPivtol:
      real = &o.PIVTOL;
      break;
    case V::kReltol:
      real = &o.RELTOL;
      break;
    case V::kSd:
      real = &o.SD;
      break;
    case V::kTnom:
      real = &o.TNOM;
      break;
    case V::kTrtol:
      real = &o.TRTOL;
      break;
    case V::kVntol:
      real = &o.VNTOL;
      break;
    case V::kPerformM:
      whole = &o.PERFORM_M;
      break;
    case V::kRmin:
      real = &o.RMIN;
      break;
    case V::kRNodeGnd:
      real = &o.R_NODE_GND;
      break;
    default:
      break;  // held elsewhere, or not by the context yet
  }
  return integer ? whole : real;
}

RandomContext& CThreadExprCircuit::Random() { return thread_.random; }

int CThreadExprCircuit::NodeCount(bool digital) { return digital ? thread_.digitalNodeCount : thread_.nodeCount; }

bool CThreadExprCircuit::HasSolution() { return !thread_.solution.empty(); }

void* CThreadExprCircuit::VariableAddress(int record, bool complex) {
  if (record < 0 || static_cast<std::size_t>(record) >= ExprSymbols().size()) return nullptr;
  const ExprSymbol& symbol = ExprSymbolAt(record);
  // The AC limits are the run document's: FMIN and FMAX read the sweep's
  // lower and upper frequency (of the document the context runs for).
  if (StorageHomeOf(symbol.flags) == StorageHome::kAnalysisDocument) {
    CG2DDoc* document = thread_.runPlotDocument;
    if (!document) return nullptr;
    switch (static_cast<StoredVariable>(symbol.storage)) {
      case StoredVariable::kFMin:
        return &document->lower;
      case StoredVariable::kFMax:
        return &document->upper;
      default:
        return nullptr;
    }
  }
  if (StorageHomeOf(symbol.flags) == StorageHome::kGlobal) {
    switch (static_cast<StoredVariable>(symbol.storage)) {
      case StoredVariable::kDcMin:
        return &DcSweepMinimum();
      case StoredVariable::kDcMax:
        return &DcSweepMaximum();
      default:
        return nullptr;
    }
  }
  if (StorageHomeOf(symbol.flags) != StorageHome::kSimulationContext) return nullptr;
  const bool integer = (symbol.flags & kSymbolStoredInt) != 0;
  if (!integer && !(symbol.flags & (kSymbolStoredDouble | kSymbolStoredComplex))) return nullptr;
  // The circuit's power totals of an AC-type run (PGT, PDT, PST): the
  // complex sums of the point's value pass. (The energy totals share their
  // storage and are not the AC run's.)
  if (complex && !integer && symbol.name && symbol.name[0] == 'P') {
    switch (static_cast<StoredVariable>(symbol.storage)) {
      case StoredVariable::kGeneratedTotal:
        return &thread_.ac.PGT;
      case StoredVariable::kDissipatedTotal:
        return &thread_.ac.PDT;
      case StoredVariable::kStoredTotal:
        return &thread_.ac.PST;
      default:
        break;
    }
  }
  return ContextVariableAddress(thread_, static_cast<StoredVariable>(symbol.storage), integer);
}

namespace {
SymbolicDerivativeRoutine g_symbolicDerivative = nullptr;
std::atomic<DigitalStateAddressRoutine> g_digitalStateAddress{nullptr};
}  // namespace

void RegisterSymbolicDerivative(SymbolicDerivativeRoutine routine) { g_symbolicDerivative = routine; }
void RegisterDigitalStateAddress(DigitalStateAddressRoutine routine) { g_digitalStateAddress.store(routine); }

void* CThreadExprCircuit::NodeStateAddress(int node) {
  const DigitalStateAddressRoutine routine = g_digitalStateAddress.load();
  return routine ? routine(thread_, node) : nullptr;
}

int CThreadExprCircuit::Differentiate(CRPNHeader& branch, const void* variable, std::string* error) {
  if (!g_symbolicDerivative) return IExprCircuit::Differentiate(branch, variable, error);
  // The derivative takes the place of the branch's own nodes.
  CRPNHeader derivative;
  const int code = g_symbolicDerivative(&thread_, branch, derivative, variable);
  if (code) {
    *error = "Unable to calculate the derivative.";
    return code;
  }
  branch.FreeNodes();
  for (const RPNNode* r = derivative.first; r; r = r->next)
    if (!AppendNodeCopy(branch, *r)) return kErrOutOfMemory;
  return 0;
}

int CThreadExprCircuit::InsertCurrentProbe(DrawingItem* part, void* device, int pin, bool fromOldNode,
                                           std::string_view suffix, bool insert) {
  return orvx::InsertCurrentProbe(thread_, part, static_cast<CDevice*>(device), pin, fromOldNode, suffix,
                                  insert);
}

}  // namespace orvx

namespace orvx {
namespace {

ExprFamily FamilyOfIndex(int index) {
  static constexpr struct {
    int family;
    ExprFamily kind;
  } kFamilies[] = {
      {3, ExprFamily::kDiode},   {4, ExprFamily::kJuncap4},    {5, ExprFamily::kJuncap200},
      {8, ExprFamily::kBipolar}, {9, ExprFamily::kMextram},    {10, ExprFamily::kModella},
      {11, ExprFamily::kMos11},  {12, ExprFamily::kMos20},     {13, ExprFamily::kMos31},
      {14, ExprFamily::kMos40},  {15, ExprFamily::kMosfetPsp}, {16, ExprFamily::kMosfetPspNqs},
      {17, ExprFamily::kMosfet}, {18, ExprFamily::kBsim1},     {19, ExprFamily::kBsim2},
      {20, ExprFamily::kBsim3},  {21, ExprFamily::kBsim4},     {22, ExprFamily::kEkv},
      {23, ExprFamily::kJfet},   {37, ExprFamily::kGaAsFet},   {65, ExprFamily::kIgbt},
  };
  for (const auto& row : kFamilies)
    if (row.family == index) return row.kind;
  return ExprFamily::kOther;
}

// The record a part was generated for: its own, not an auxiliary one.
bool IsMainDevice(CDevice* device) {
  CGeneratedFields* fields = GeneratedFieldsOf(device);
  return device->part && (!fields || !fields->owner);
}

// The small-signal slot of the terminal current named, as the record's
// family names its phasor currents; -1 when the family keeps none by that
// name.
int AcCurrentSlot(const CDevice& record, std::string_view name) {
  const CFamilyHeader* header = record.header ? record.header->AsFamilyHeader() : nullptr;
  const FamilyDescriptor* family = header ? GetFamilyDescriptor(header->familyIndex) : nullptr;
  if (!family || !family->acCurrentNames) return -1;
  for (int slot = 0; family->acCurrentNames[slot]; ++slot)
    if (name == family->acCurrentNames[slot]) return slot;
  return -1;
}

}  // namespace

ExprDevice DescribeDevice(CDevice& device) {
  ExprDevice d;
  d.handle = &device;
  d.part = device.part;
  if (device.part) {
    d.partName = CopyPartName(device.part);
    if (device.part->definition) d.componentType = device.part->definition->type;
  }
  d.boundToPart = device.part != nullptr;
  d.classBits = ComponentTypeRow(d.componentType).deviceClasses;
  if (const CFamilyHeader* header = device.header ? device.header->AsFamilyHeader() : nullptr) {
    d.family = FamilyOfIndex(header->familyIndex);
    if (header->familyIndex >= 0 && header->familyIndex < kFamilyCount) {
      const FamilyInfo& info = GetFamilyInfo(header->familyIndex);
      d.familyName = info.displayName;
      d.kitModel = info.compactModelKit;
    }
  }
  d.diodeFamily = d.family == ExprFamily::kDiode;
  d.firstState = device.firstState;
  if (CBranchRecord* branch = BranchOf(&device)) d.branch = branch->branch;
  RecordTerminals terminals;
  device.ExpressionTerminals(terminals);
  for (int i = 0; i < terminals.count; ++i) {
    d.nodes[i] = terminals.outer[i];
    d.internal[i] = terminals.inner[i];
  }
  d.coupled = terminals.coupled;
  d.hasCore = terminals.hasCore;
  d.coreState = terminals.coreState;
  return d;
}

int CThreadExprCircuit::FindNodeNumber(std::string_view name, bool digital, int macroIndex) {
  const std::string text(name);
  const int number =
      thread_.FindNodeNumber(text.c_str(), macroIndex, digital ? kNodeClassDigital : kNodeClassAnalog);
  if (number >= 0 || digital) return number;
  // A name the circuit knows as a node of the other class is not an analog
  // node: the name tries number the generated table, not the analog nodes.
  if (thread_.FindNodeNumber(text.c_str(), macroIndex, kNodeClassDigital) >= 0) return -1;
  // The nodes of a circuit read from SPICE text are in the name tries; a
  // name numbered onto ground (a subcircuit pin grounded at its call) is
  // ground, not the index of its entry.
  try {
    const int entry = thread_.nameTries.FindNode(MakeScopedName(&thread_, text, macroIndex));
    if (GroundTiedEntryNumber(thread_.generatedNodes, entry) == 0) return 0;
    return entry;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

bool CThreadExprCircuit::PartOnSchematicPage(const DrawingItem* item) {
  // The place item creation gives a part of the drawing.
  return item && item->place.placeKind == kPlaceDrawingItem && item->place.macroInstance == 1;
}

bool CThreadExprCircuit::SchematicNodeNumber(int node, int* number) {
  // The schematic names its nodes by their numbers: the first analog
  // top-level name of the node is that number in decimal.
  for (const NodeNameEntry& entry : thread_.nodeNames.entries) {
    if (entry.nodeClass != kNodeClassAnalog || entry.instance != 1 || entry.number != node) continue;
    const long value = std::strtol(entry.name.c_str(), nullptr, 10);
    *number = static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    return true;
  }
  return false;
}

double* CThreadExprCircuit::NodeValueAddress(int node) {
  if (node < 0 || static_cast<std::size_t>(node) >= thread_.solution.size()) return nullptr;
  return &thread_.solution[static_cast<std::size_t>(node)];
}

bool CThreadExprCircuit::FindPart(std::string_view name, int macroIndex, ExprDevice* device) {
  // The name is scoped where the expression stands: "X6.R2" from the top
  // level is R2 of instance X6, as "R2" is from inside X6.
  if (DrawingItem* part = ::orvx::FindPart(thread_, name, macroIndex))
    for (CFamilyHeader& header : thread_.families)
      for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
        if (d->part == part && IsMainDevice(d)) {
          *device = DescribeDevice(*d);
          return true;
        }
  // A part the generated circuit's names do not hold: by its own name, in
  // the expression's instance.
  for (CFamilyHeader& header : thread_.families)
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      if (!IsMainDevice(d) || d->part->place.macroInstance != macroIndex) continue;
      if (!str_equal_nocase(CopyPartName(d->part), name)) continue;
      *device = DescribeDevice(*d);
      return true;
    }
  return false;
}

void CThreadExprCircuit::CollectTopLevelParts() {
  topLevel_.clear();
  std::unordered_map<const DrawingItem*, std::size_t> at;
  for (CNode* n = thread_.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || item->place.macroInstance != 1) continue;
    at.emplace(item, topLevel_.size());
    topLevel_.emplace_back(item, nullptr);
  }
  // A part's main device is the first of its records, in family order.
  for (CFamilyHeader& header : thread_.families)
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      if (!d->part || !IsMainDevice(d)) continue;
      const auto found = at.find(d->part);
      if (found != at.end() && !topLevel_[found->second].second) topLevel_[found->second].second = d;
    }
}

bool CThreadExprCircuit::TopLevelPart(int index, ExprPartEntry* entry) {
  std::lock_guard<std::mutex> hold(topLevelLock_);
  if (index == 0 || topLevel_.empty()) CollectTopLevelParts();
  if (index < 0 || static_cast<std::size_t>(index) >= topLevel_.size()) return false;
  const auto [item, device] = topLevel_[static_cast<std::size_t>(index)];
  entry->name = CopyPartName(item);
  entry->active = !IsSwitchedOff(item->style);
  entry->device = device ? DescribeDevice(*device) : ExprDevice();
  return true;
}

bool CThreadExprCircuit::ParasiticDevice(const ExprDevice& owner, int componentType, int which,
                                         ExprDevice* device) {
  static constexpr int kFamilyOfType[] = {-1, -1, 0, 2, 1};  // resistor, inductor, capacitor families
  if (componentType < 2 || componentType > 4) return false;
  CFamilyHeader& header = thread_.families[kFamilyOfType[componentType]];
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    CGeneratedFields* fields = GeneratedFieldsOf(d);
    if (!fields || fields->owner != owner.handle || which-- > 0) continue;
    *device = DescribeDevice(*d);
    device->componentType = componentType;
    return true;
  }
  return false;
}

bool CThreadExprCircuit::DeviceOfClass(uint32_t classBit, int index, ExprDevice* device) {
  // Resistors, capacitors and inductors (their parasitic sub-devices
  // included) and the two-terminal sources.
  static constexpr struct {
    uint32_t bit;
    int family;
  } kSearched[] = {{0x1, 0},   {0x2, 1},    {0x4, 2},     {0x8, 3},     {0x8, 4},        {0x8, 5},
                   {0x400, 6}, {0x100, 26}, {0x4000, 27}, {0x1000, 34}, {0x8000000, 35}, {0x800, 41}};
  for (const auto& row : kSearched) {
    if (row.bit != classBit) continue;
    for (CDevice* d = thread_.families[row.family].First(); d; d = CDeviceHeader::Next(d)) {
      if (index-- > 0) continue;
      *device = DescribeDevice(*d);
      CGeneratedFields* fields = GeneratedFieldsOf(d);
      device->boundToPart = d->part != nullptr || (fields && fields->owner && fields->owner->part);
      return true;
    }
  }
  return false;
}

void* CThreadExprCircuit::DeviceValue(const ExprDevice& device, ExprValue kind, std::string_view name,
                                      bool complex) {
  auto* record = static_cast<CDevice*>(device.handle);
  if (!record) return nullptr;
  // The kit families keep their results in the binding's records.
  if (IKitBinding* kit = GetKitBinding(); kit && (kind == ExprValue::kCurrent || kind == ExprValue::kPower))
    if (void* value = kit->RecordValue(*record, kind == ExprValue::kCurrent ? kKitValueCurrent : kKitValuePower,
                                       std::string(name), complex))
      return value;
  if (complex && kind == ExprValue::kPower && !name.empty()) return ACPowerField(record, name[0]);
  if (kind == ExprValue::kPower && !name.empty()) return PowerField(record, name[0]);
  // In AC-type runs the value pass keeps the complex current (real and
  // imaginary part side by side) of the records that keep their current.
  if (complex && kind == ExprValue::kCurrent) {
    if (name == "I") {
      if (CDeviceOutputs* outputs = OutputsOf(record)) return &outputs->ac->currentAc[0];
      if (void* value = nullptr; record->ExpressionValue(RecordRead::kAcCurrent, name, &value)) return value;
    }
    // The semiconductors keep their terminal currents as phasors, in their
    // family's terminal order.
    if (SmallSignalFields* fields = SmallSignalFieldsOf(record)) {
      const int terminal = AcCurrentSlot(*record, name);
      if (terminal >= 0) return &fields->acCurrent[terminal];
    }
  }
  if (kind == ExprValue::kCurrent && name == "I") {
    // Sources, switches, diodes, function and table sources keep their own
    // current (no class of them keeps the shared outputs).
    if (void* value = nullptr; record->ExpressionValue(RecordRead::kCurrent, name, &value)) return value;
    // Resistors, capacitors, inductors and op-amps keep their terminal
    // current while they are marked for it (MarkNeeds).
    if (CDeviceOutputs* outputs = OutputsOf(record)) return &outputs->current;
    return nullptr;
  }
  // The terminal currents of the transistors, kept while they are marked.
  if (kind == ExprValue::kCurrent) {
    void* value = nullptr;
    return record->ExpressionValue(RecordRead::kTerminalCurrent, name, &value) ? value : nullptr;
  }
  if (kind != ExprValue::kField) return nullptr;
  void* value = nullptr;
  return record->ExpressionValue(RecordRead::kField, name, &value) ? value : nullptr;
}

void CThreadExprCircuit::MarkNeeds(const ExprDevice& device, uint64_t mask) {
  // The record's marks are one byte wide: the needs of plots, probes and
  // reports. Marking its variables asks its family for current and power.
  thread_.MarkDeviceVariables(static_cast<CDevice*>(device.handle), static_cast<std::uint8_t>(mask & 0xff));
}

ExprDefinition CThreadExprCircuit::FindDefinition(std::string_view name, int macroIndex) {
  return FindArrayDefinition(thread_, name, macroIndex);
}

ExprDefinition CThreadExprCircuit::DefinitionAt(int index) { return ArrayDefinitionAt(thread_, index); }

}  // namespace orvx
