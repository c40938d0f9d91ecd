// Start-up, shutdown and the registry of kit device definitions.
#include "devices/kit/kit_registry.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "devices/kit/kit_instance.h"
#include "devices/kit/kit_reports.h"

namespace orvx::kit {

namespace {

// The interface below holds the addresses of these values, not copies, so they need static
// storage.
const double kLimitingSlope = 2.0;
const double kForwardThreshold = -1.0;
const double kReverseStep = 10.0;
const double kProportionalStep = 10.0;
const double kMaximumVoltageStep = 5.0;
const double kReverseProportion = 0.19;
const double kMinimumConductance = 1e-12;
const double kReferenceCurrent = 2e-7;
const double kLimitingConductance = 1e-4;

// Does nothing, so under the program's own interface the texts sent through Message are dropped.
void IfaceMessage(const char* /*text*/) {}
void IfaceReport(int /*code*/, const char* /*source*/, const char* const* /*args*/) {}

// Filled by position: the entries must follow the field order of SimulatorInterface.
const SimulatorInterface kProgramInterface = {
    kSimulatorInterfaceVersion,
    KitIfaceCalloc,
    KitIfaceRealloc,
    KitIfaceFree,
    IfaceMessage,
    IfaceReport,
    &kLimitingSlope,
    &kForwardThreshold,
    &kReverseStep,
    &kProportionalStep,
    &kMaximumVoltageStep,
    &kReverseProportion,
    &kMinimumConductance,
    &kReferenceCurrent,
    &kLimitingConductance,
};

// Non-null also means that start-up has run, which is how InitKitBinding recognises a second call.
std::atomic<const SimulatorInterface*> g_kept{nullptr};
// Owns the array and the definitions in it until ReleaseKitBinding; g_count entries are in use out
// of g_capacity.
KitDeviceDef** g_registry = nullptr;
int g_count = 0;
int g_capacity = 0;

// The deferred start-up: armed by ArmKitBinding, run by the first reader.
// g_armed is cleared (release) only once the start-up and its after-routine
// are done, so a reader that sees it cleared (acquire) sees their results.
std::mutex g_startMutex;
std::atomic<bool> g_armed{false};
const SimulatorInterface* g_armedInterface = nullptr;
void (*g_afterStart)() = nullptr;
int g_startResult = kKitOk;
// Set while this thread runs the start-up. Readers called from within it then return at once
// instead of locking g_startMutex a second time, which would deadlock.
thread_local bool t_starting = false;

KitModelRecord* DefaultFinder(const char* name) { return kitlib::FindKitModelRecord(name); }
KitRecordFinder g_finder = DefaultFinder;

// Silent until an interface is kept, so start-up stores it before anything can fail with a text.
void Message(const char* text) {
  const SimulatorInterface* i = g_kept.load();
  if (i && i->message) i->message(text);
}

void Report(int code, const char* source) {
  const SimulatorInterface* i = g_kept.load();
  if (i && i->report) i->report(code, source, nullptr);
}

// The order of binding and registration: the table's, with the twelve MOS
// Model 20 rows before the eight MOS Model 31 and 40 rows.
const char* const* StartUpOrder() {
  static const char* order[kKitTypeCount];
  static bool built = false;
  if (!built) {
    KitTypeEntry* t = KitTypeTable();
    int n = 0;
    auto add = [&](int from, int to) {
      for (int i = from; i < to; ++i) order[n++] = t[i].typeName;
    };
    // Rows 48 to 59 land at places 40 to 51 of the order, and rows 40 to 47 follow at 52 to 59;
    // the rest keep their table position.
    add(0, 40);   // Juncap, Mextram, Modella, MOS Model 11
    add(48, 60);  // MOS Model 20
    add(40, 48);  // MOS Model 31 and 40
    add(60, kKitTypeCount);
    built = true;
  }
  return order;
}

// The exact comparison with 1.0 works because BuildKitParamLists writes that same literal.
bool IsTerminator(const KitParamEntry& e) {
  return e.name && e.name[0] == '\0' && e.hasDefault == 0 && e.defaultValue == 1.0;
}

// Frees the arrays but not the names in them, which point into the kit record. Null arrays are
// fine, as free ignores them.
void FreeDefinition(KitDeviceDef* d) {
  std::free(d->settable);
  std::free(d->listed);
  std::free(d->unlisted);
  std::free(d->nodeNames);
  std::free(d->outputNames);
  std::free(d);
}

}  // namespace

void* KitIfaceCalloc(std::size_t bytes) { return bytes == 0 ? nullptr : std::calloc(1, bytes); }
void* KitIfaceRealloc(void* block, std::size_t bytes) {
  // A size of zero frees the block and returns null. A null block gets zeroed memory, but the part
  // added when an existing block grows is not cleared.
  if (bytes == 0) {
    std::free(block);
    return nullptr;
  }
  return block ? std::realloc(block, bytes) : std::calloc(1, bytes);
}
void KitIfaceFree(void* block) { std::free(block); }

const SimulatorInterface& ProgramSimulatorInterface() { return kProgramInterface; }
const SimulatorInterface* KeptSimulatorInterface() { return g_kept.load(); }

// Takes effect only if called before BindKitModels runs; null restores the default finder.
void SetKitRecordFinder(KitRecordFinder finder) { g_finder = finder ? finder : DefaultFinder; }

// Every type's record is assigned again, and becomes null where the finder has none.
void BindKitModels() {
  const char* const* order = StartUpOrder();
  for (int i = 0; i < kKitTypeCount; ++i)
    if (KitTypeEntry* e = get_p_model_dependency(order[i])) e->record = g_finder(e->recordName);
}

int BuildKitParamLists(const KitModelRecord* record, int polarity, KitParamEntry** settable,
                       int* settableCount, KitParamEntry** listed, int* listedCount, KitParamEntry** unlisted,
                       int* unlistedCount) {
  // The descriptors hold the model parameters first, then the instance parameters; the outputs
  // that follow them are not walked.
  const int walked = record->modelParamCount + record->instanceParamCount;
  // Each list is sized for the worst case, all parameters walked plus a closing entry.
  const std::size_t size = sizeof(KitParamEntry) * (static_cast<std::size_t>(walked) + 1);
  auto* s = static_cast<KitParamEntry*>(KitCalloc(size));
  auto* l = static_cast<KitParamEntry*>(KitCalloc(size));
  auto* u = static_cast<KitParamEntry*>(KitCalloc(size));
  if (!s || !l || !u) {
    std::free(s);
    std::free(l);
    std::free(u);
    return kKitOutOfMemory;
  }
  int ns = 0, nl = 0, nu = 0;
  for (int i = 0; i < walked; ++i) {
    const kitlib::KitDescriptor& d = record->descriptors[static_cast<std::size_t>(i)];
    // The name is borrowed from the descriptor, so the record must outlive the lists. Polarity 1
    // takes the P default, any other value the N default.
    const KitParamEntry entry{d.name.c_str(), 1, polarity == 1 ? d.defaultP : d.defaultN, {0, 0, 0}};
    // Being settable does not depend on the two tests below, so LEVEL or MULT can end up in all
    // three lists.
    if (d.settable) s[ns++] = entry;
    // LEVEL and MULT belong to both the listed and the unlisted values. Another parameter goes to
    // one of them only if it is neither settable nor at model level.
    if (d.name == "LEVEL" || d.name == "MULT") {
      l[nl++] = entry;
      u[nu++] = entry;
    } else if (!d.settable && !d.modelLevel) {
      if (d.listed)
        l[nl++] = entry;
      else
        u[nu++] = entry;
    }
  }
  // The count leaves out this closing entry, so it sits exactly at index settableCount, where
  // MUT_add_device_def looks for it.
  s[ns] = KitParamEntry{"", 0, 1.0, {0, 0, 0}};
  *settable = s;
  *settableCount = ns;
  *listed = l;
  *listedCount = nl;
  *unlisted = u;
  *unlistedCount = nu;
  return kKitOk;
}

int MUT_add_device_def(KitDeviceDef* d) {
  if (!d) return kKitOk;
  d->operations = &KitOperationsTable();
  // A wrong closing entry is only reported; the definition is registered all the same.
  if (!d->settable || !IsTerminator(d->settable[d->settableCount])) {
    char text[256];
    std::snprintf(text, sizeof text, "the number of default arguments is incorrect in device: %s level %d",
                  d->kindKey ? d->kindKey : "", d->level);
    Message(text);
    Report(0, "MUT_add_device_def");
  }
  if (g_count >= g_capacity) {
    // Grows by ten places: the eleventh definition raises the capacity from 10 to 20. If that
    // fails, the old array stays in use and the caller still owns d.
    const int grown = g_capacity + 10;
    auto* registry = static_cast<KitDeviceDef**>(
        KitRealloc(g_registry, sizeof(KitDeviceDef*) * static_cast<std::size_t>(grown)));
    if (!registry) return kKitOutOfMemory;
    g_registry = registry;
    g_capacity = grown;
  }
  g_registry[g_count++] = d;
  return kKitOk;
}

int InitKitBinding(const SimulatorInterface* iface) {
  // A repeated call succeeds without registering anything, even when it passes a different
  // interface.
  if (const SimulatorInterface* kept = g_kept.load()) {
    if (kept->message) kept->message("Model library has already been initialised.\n");
    return kKitOk;
  }
  if (!iface) return kKitNoInterface;
  if (iface->version != kSimulatorInterfaceVersion) return kKitBadVersion;
  // Kept before the steps below because Message and Report read it from here.
  g_kept.store(iface);
  kitlib::SetKitHostCalls({sk_report_to_simulator, KitCheckFinite});
  BindKitModels();
  const char* const* order = StartUpOrder();
  for (int n = 0; n < kKitTypeCount; ++n) {
    KitTypeEntry* e = get_p_model_dependency(order[n]);
    if (!e) return kKitNoDefinition;
    KitModelRecord* r = e->record;
    if (!r) {
      char text[256];
      std::snprintf(text, sizeof text, "Model '%s' is not available in the model library.\n", e->typeName);
      Message(text);
      // A type without a record is not an error. It gets no definition, and FindKitDeviceDef later
      // answers kKitNoDefinition for it.
      continue;
    }
    if (!r->createModel) return kKitRefused;
    KitDeviceDef def{};
    int code = BuildKitParamLists(r, e->polarity, &def.settable, &def.settableCount, &def.listed,
                                  &def.listedCount, &def.unlisted, &def.unlistedCount);
    if (code != kKitOk) return code;
    const int outputs = r->outputCount;
    // Outputs come after both groups of parameters: with 30 model and 5 instance parameters the
    // first output is descriptor 35.
    const int firstOutput = r->modelParamCount + r->instanceParamCount;
    const int nodes = r->terminalCount + static_cast<int>(r->internalNodeNames.size());
    def.outputNames =
        static_cast<const char**>(KitCalloc(sizeof(char*) * (static_cast<std::size_t>(outputs) + 1)));
    def.nodeNames =
        static_cast<const char**>(KitCalloc(sizeof(char*) * (static_cast<std::size_t>(nodes) + 1)));
    auto* d = static_cast<KitDeviceDef*>(KitCalloc(sizeof(KitDeviceDef)));
    // Nothing is registered yet at this point, so the arrays held by the local def must be freed
    // here.
    if (!def.outputNames || !def.nodeNames || !d) {
      std::free(d);
      std::free(def.settable);
      std::free(def.listed);
      std::free(def.unlisted);
      std::free(def.outputNames);
      std::free(def.nodeNames);
      return kKitOutOfMemory;
    }
    for (int i = 0; i < outputs; ++i)
      def.outputNames[i] = r->descriptors[static_cast<std::size_t>(firstOutput + i)].name.c_str();
    def.outputNames[outputs] = "";
    // Terminals come first and inner nodes after them, so a node's index in this list equals its
    // kit node order.
    for (int i = 0; i < r->terminalCount; ++i)
      def.nodeNames[i] = r->terminalNames[static_cast<std::size_t>(i)].c_str();
    for (std::size_t j = 0; j < r->internalNodeNames.size(); ++j)
      def.nodeNames[static_cast<std::size_t>(r->terminalCount) + j] = r->internalNodeNames[j].c_str();
    def.version = kSimulatorInterfaceVersion;
    def.type = e;
    def.typeId = e->typeId;
    def.level = e->level;
    def.kindKey = e->kindKey;
    def.kitModelName = e->kitModelName;
    def.nodeCount = nodes;
    def.terminalCount = r->terminalCount;
    def.outputCount = outputs;
    *d = def;
    // The definition was not taken into the registry, so ReleaseKitBinding would not find it; it
    // is freed here.
    if (MUT_add_device_def(d) != kKitOk) {
      FreeDefinition(d);
      return kKitOutOfMemory;
    }
  }
  return kKitOk;
}

void ArmKitBinding(const SimulatorInterface* iface, void (*afterStart)()) {
  std::lock_guard<std::mutex> lock(g_startMutex);
  g_armedInterface = iface;
  g_afterStart = afterStart;
  g_startResult = kKitOk;
  // Stored last, with release order, so that a thread seeing the flag set also sees the interface
  // and the after-routine.
  g_armed.store(true, std::memory_order_release);
}

// Runs the armed start-up on first use, exactly one thread doing the work while others wait at the
// mutex. Without arming it returns kKitOk and starts nothing.
int EnsureKitBinding() {
  if (t_starting || !g_armed.load(std::memory_order_acquire)) return g_startResult;
  std::lock_guard<std::mutex> lock(g_startMutex);
  // Checked again under the lock, as another thread may have finished the start-up while this one
  // waited. The mutex already gives the ordering, so a relaxed load is enough.
  if (g_armed.load(std::memory_order_relaxed)) {
    t_starting = true;
    g_startResult = InitKitBinding(g_armedInterface);
    if (g_afterStart) g_afterStart();
    t_starting = false;
    // Disarmed whatever the result, so a failed start-up is not tried again: later callers get the
    // same code until the binding is armed anew.
    g_armed.store(false, std::memory_order_release);
  }
  return g_startResult;
}

// The definition pointer may be null when only the existence of the type matters; otherwise it is
// set to null on failure.
int FindKitDeviceDef(int typeId, KitDeviceDef** definition) {
  EnsureKitBinding();
  for (int i = 0; i < g_count; ++i)
    if (g_registry[i]->typeId == typeId) {
      if (definition) *definition = g_registry[i];
      return kKitOk;
    }
  if (definition) *definition = nullptr;
  return kKitNoDefinition;
}

KitModelRecord* GetKitModelOfType(int typeId) {
  EnsureKitBinding();
  KitDeviceDef* d = nullptr;
  return FindKitDeviceDef(typeId, &d) == kKitOk && d->type ? d->type->record : nullptr;
}

// Reads the static type table and does not trigger the start-up, so it also names types that have
// no definition.
const char* GetKitTypeName(int typeId) {
  KitTypeEntry* t = KitTypeTable();
  for (int i = 0; i < kKitTypeCount; ++i)
    if (t[i].typeId == typeId) return t[i].typeName;
  return nullptr;
}

const char* GetKitKindKey(const KitDeviceDef* definition) {
  return definition ? definition->kindKey : nullptr;
}

int ReleaseKitBinding() {
  {
    // Waits for a start-up in progress and disarms it, so that no reader starts the binding during
    // the teardown below.
    std::lock_guard<std::mutex> lock(g_startMutex);
    g_armed.store(false, std::memory_order_release);
    g_afterStart = nullptr;
    g_startResult = kKitOk;
  }
  while (g_count > 0) {
    KitDeviceDef* d = g_registry[--g_count];
    KitModelRecord* r = d->type ? d->type->record : nullptr;
    // Definitions can share a record. Clearing privateData after the first release keeps a second
    // one from releasing and freeing it again.
    if (r && r->privateData) {
      if (r->release) r->release(r, d);
      std::free(r->privateData);
      r->privateData = nullptr;
    }
    FreeDefinition(d);
  }
  std::free(g_registry);
  g_registry = nullptr;
  g_capacity = 0;
  // Cleared so that a later start-up registers the definitions again.
  g_kept.store(nullptr);
  return kKitOk;
}

// Like the two readers below, this runs a pending start-up first, so the answer reflects the
// filled registry.
int KitRegistryCount() {
  EnsureKitBinding();
  return g_count;
}
int KitRegistryCapacity() {
  EnsureKitBinding();
  return g_capacity;
}
KitDeviceDef* KitRegistryAt(int index) {
  EnsureKitBinding();
  return index >= 0 && index < g_count ? g_registry[index] : nullptr;
}

}  // namespace orvx::kit
