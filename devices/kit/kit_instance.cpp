// Kit instances: making, parameter transfer by name, rescaling, topology,
// start values and freeing.
#include "devices/kit/kit_instance.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "devices/kit/kit_reports.h"
#include "engine/spice/model_binding.h"

namespace orvx::kit {

namespace {

// A count of 0 gives null without any allocation, so callers must not read null as out of memory
// unless they asked for at least one element. FreeKitInstance may meet a half-built record, so
// members not yet set have to read as null.
template <class T>
T* Alloc(std::size_t count) {
  return count == 0 ? nullptr : static_cast<T*>(KitCalloc(sizeof(T) * count));
}

// A pair for reading values outside an analysis.
double g_idlePair[2] = {27.0, 0};

// Asked anew at each use, so a kept interface takes over from the program's own as soon as there
// is one.
const SimulatorInterface& Iface() {
  const SimulatorInterface* kept = KeptSimulatorInterface();
  return kept ? *kept : ProgramSimulatorInterface();
}

// Null when any link from instance to type is missing; callers that may get an unfinished instance
// test for that before they use the descriptors.
const KitModelRecord* RecordOf(const KitInstance* instance) {
  return instance && instance->definition && instance->definition->type ? instance->definition->type->record
                                                                        : nullptr;
}

// Descriptors are numbered with the model parameters first and the instance parameters after them.
// With 50 model and 8 instance parameters, indexes 0 to 49 belong to the model object and 50 to 57
// to the instance object.
int WalkedCount(const KitModelRecord* r) { return r->modelParamCount + r->instanceParamCount; }

const kitlib::KitDescriptor& Descriptor(const KitModelRecord* r, int i) {
  return r->descriptors[static_cast<std::size_t>(i)];
}

// Reads descriptor i through the model object (model parameters) or the
// instance object.
bool ReadDescriptor(KitInstance* instance, int i, const double* pair, double* value) {
  const KitModelRecord* r = RecordOf(instance);
  // The index is passed on unshifted to either object. A missing object or a non-zero Get result
  // gives false, and callers then keep the value they had.
  if (i < r->modelParamCount) return instance->model && instance->model->Get(i, pair, value) == 0;
  KitInstanceObject* object = instance->handles ? instance->handles->instance : nullptr;
  return object && object->Get(i, pair, value) == 0;
}

// Step 6 of making a record: the kit's values of the settable entries (only
// the entry named `only` when given).
void ReadSettableValues(KitInstance* instance, const double* pair, const char* only) {
  const KitModelRecord* r = RecordOf(instance);
  const KitDeviceDef* d = instance->definition;
  const int walked = WalkedCount(r);
  // The search for the next name starts at the last match and wraps round. Tables in descriptor
  // order are thus matched in a few steps, yet an entry out of order is still found.
  int last = 0;
  for (int i = 0; i < d->settableCount; ++i) {
    const char* name = d->settable[i].name;
    if (only && std::strcmp(only, name) != 0) continue;
    for (int k = 0; k < walked; ++k) {
      const int at = (last + k) % walked;
      if (Descriptor(r, at).name != name) continue;
      last = at;
      double value = 0;
      // A failed read leaves the stored value as it was, and a name without a descriptor is passed
      // over.
      if (ReadDescriptor(instance, at, pair, &value)) instance->settableValues[i] = value;
      break;
    }
  }
}

// The start-value sign: n-type when the model's TYPE is above 0.5, or lies
// within -0.5..0.5 and the type is n-type.
bool IsNType(KitInstance* instance) {
  const KitModelRecord* r = RecordOf(instance);
  double type = 0;
  // TYPE is looked for among the model-level descriptors. Without one, or when it can't be read,
  // type stays 0 and the polarity of the type entry decides.
  for (int i = 0; i < r->modelParamCount; ++i)
    if (Descriptor(r, i).modelLevel && Descriptor(r, i).name == "TYPE") {
      if (instance->model->Get(i, g_idlePair, &type) != 0) type = 0;
      break;
    }
  if (type > 0.5) return true;
  // TYPE 1 gives true above and TYPE -1 gives false here; TYPE 0 gives true only if the polarity
  // is 0.
  return type >= -0.5 && type <= 0.5 && instance->definition->type->polarity == 0;
}

// Position of a kit node number through the node map (-1 for ground or a
// number outside the map).
std::int32_t PositionOf(const KitInstance* instance, int kitNode) {
  const KitHandles* h = instance->handles;
  // The map is shifted by one so that kit node -1, the ground, lands on entry 0. SetUpKitTopology
  // leaves that entry at -1, which makes ground come out as position -1.
  const int entry = kitNode + 1;
  if (!h || !h->nodeMap || entry < 0 || entry >= h->nodeMapCount) return -1;
  return h->nodeMap[entry];
}

// Pointers are nulled and counts cleared, so this can run repeatedly, and loops over branchCounts
// then do nothing. The name arrays hold borrowed strings; just the arrays are freed.
void FreeTopologyArrays(KitInstance* instance) {
  if (KitHandles* h = instance->handles) {
    std::free(h->nodeMap);
    h->nodeMap = nullptr;
    h->nodeMapCount = 0;
    std::free(h->noiseSourceNames);
    h->noiseSourceNames = nullptr;
  }
  std::free(instance->branches);
  instance->branches = nullptr;
  std::free(instance->voltages);
  instance->voltages = nullptr;
  std::free(instance->nodeValues);
  instance->nodeValues = nullptr;
  instance->branchCounts[0] = instance->branchCounts[1] = instance->branchCounts[2] = 0;
  instance->terminalCount = 0;
  instance->noiseSourceCount = 0;
}

// Fixed answers for operations table entries that need no work of their own.
int Nothing(KitInstance*) { return 0; }
int Eleven(KitInstance*) { return 11; }
void DoNothing(KitInstance*) {}
int Scale(KitInstance* i, KitAnalysisContext* c) { return MIN_scale_device_parameters(i, c); }

void JunctionLimitCallback(double is, double* v, double vprev, double c, double* offset, double* g, double vc,
                           double gm, int disable, int limitFlag, int iteration, int* limited,
                           double* current) {
  KitJunctionLimit(is, v, vprev, c, offset, g, vc, gm, disable, limitFlag, iteration, limited, current);
}

}  // namespace

// Built once, on the first call, and shared by all callers. The reference is not const, so a
// change made through it is seen everywhere.
KitOperations& KitOperationsTable() {
  static KitOperations table = [] {
    KitOperations t{};
    t.resetTopology = ResetKitTopology;
    t.scale = Scale;
    t.prepare = Nothing;
    t.selectStartValues = SelectKitStartValues;
    t.setInstanceName = SetKitInstanceName;
    t.constant = Eleven;
    t.nothing = DoNothing;
    t.setUpTopology = SetUpKitTopology;
    t.connectTerminals = ConnectKitTerminals;
    return t;
  }();
  return table;
}

// The same lookup as RecordOf, for callers outside this unit.
KitModelRecord* GetKitModelOfInstance(const KitInstance* instance) {
  return instance && instance->definition && instance->definition->type ? instance->definition->type->record
                                                                        : nullptr;
}

double* GetKitEvalContext(KitAnalysisContext* context) {
  return context ? context->evaluationPair : g_idlePair;
}

// Makes the bare record and its value arrays, sized by the type's definition, without any kit
// object. Success is kKitAllocated, not kKitOk, and NewKitInstance tests for exactly that; on
// failure the out pointer stays null.
int AllocKitInstance(CThread* /*context*/, int typeId, const char* name, KitInstance** out) {
  *out = nullptr;
  KitDeviceDef* d = nullptr;
  if (FindKitDeviceDef(typeId, &d) != kKitOk) return kKitNoDefinition;
  auto* k = Alloc<KitInstance>(1);
  if (!k) return kKitOutOfMemory;
  k->version = kSimulatorInterfaceVersion;
  k->definition = d;
  k->typeId = typeId;
  const char* text = name ? name : "";
  k->name = Alloc<char>(std::strlen(text) + 1);
  k->operatingPointValues = Alloc<double>(static_cast<std::size_t>(d->outputCount));
  k->settableValues = Alloc<double>(static_cast<std::size_t>(d->settableCount));
  k->listedValues = Alloc<double>(static_cast<std::size_t>(d->listedCount));
  k->unlistedValues = Alloc<double>(static_cast<std::size_t>(d->unlistedCount));
  // Alloc returns null for an empty list too, so a null array counts as a failure only when its
  // count is above 0.
  if (!k->name || (d->outputCount > 0 && !k->operatingPointValues) ||
      (d->settableCount > 0 && !k->settableValues) || (d->listedCount > 0 && !k->listedValues) ||
      (d->unlistedCount > 0 && !k->unlistedValues)) {
    FreeKitInstance(nullptr, k);
    return kKitOutOfMemory;
  }
  std::memcpy(k->name, text, std::strlen(text) + 1);
  *out = k;
  return kKitAllocated;
}

// Builds in a fixed order: record, model object, handles, instance object, noise names, first
// values, limiting callbacks. The out pointer is set last, so a caller never receives a partly
// built instance.
int NewKitInstance(CDevice* owner, int typeId, const char* name, KitInstance** out) {
  *out = nullptr;
  KitInstance* k = nullptr;
  int code = AllocKitInstance(nullptr, typeId, name, &k);
  if (code != kKitAllocated) return code;
  const KitModelRecord* r = RecordOf(k);
  const KitTypeEntry* type = k->definition->type;
  k->owner = owner;
  k->minimumConductance = r->defaultMinConductance;
  // Frees whatever exists so far; FreeKitInstance accepts a record whose later members are still
  // null.
  auto fail = [&](int result) {
    FreeKitInstance(nullptr, k);
    return result;
  };
  k->model =
      r->createModel
          ? r->createModel(r, k->name, type->polarity == 1 ? kitlib::kKitPolarityP : kitlib::kKitPolarityN)
          : nullptr;
  if (!k->model) return fail(kKitOutOfMemory);
  k->handles = Alloc<KitHandles>(1);
  if (!k->handles) return fail(kKitRefused);
  // The model object creates the instance object, so the model has to exist first. The call also
  // gets the address of kitPrivate, which FreeKitInstance later releases with free.
  k->handles->instance = k->model->CreateInstance(owner, k->name, 0, &k->kitPrivate);
  if (!k->handles->instance) return fail(kKitRefused);
  // The type's noise group names, closed by an empty name.
  k->noiseGroupCount = type->noiseGroupCount;
  k->handles->noiseGroupNames = Alloc<const char*>(static_cast<std::size_t>(type->noiseGroupCount) + 1);
  if (!k->handles->noiseGroupNames) return fail(kKitOutOfMemory);
  // Stops early at a null name in the type's list. The closing empty name goes at index
  // noiseGroupCount, for which the extra slot was allocated.
  for (int g = 0; g < type->noiseGroupCount && type->noiseGroupNames[g]; ++g)
    k->handles->noiseGroupNames[g] = type->noiseGroupNames[g];
  k->handles->noiseGroupNames[type->noiseGroupCount] = "";
  // Takes over the kit's own starting values. MIN_scale_device_parameters writes settableValues
  // back to the kit, so without this read the first scaling would overwrite the kit's values with
  // unfilled ones.
  ReadSettableValues(k, g_idlePair, nullptr);
  // Types without a limiting record skip this; the others get the engine's functions for the kit
  // to call.
  if (kitlib::KitLimitingRecord* limiting = k->handles->instance->limiting) {
    limiting->referenceCurrent = *Iface().referenceCurrent;
    limiting->junctionLimit = JunctionLimitCallback;
    limiting->exp = MUT_pstar_exp;
    limiting->criticalVoltage = KitCriticalVoltage;
    limiting->voltageStepLimit = KitVoltageStepLimit;
    limiting->junctionSetup = KitJunctionSetup;
    limiting->expLim = MUT_pstar_explim;
    limiting->junctionLimitCharge = KitJunctionLimitCharge;
  }
  *out = k;
  return kKitOk;
}

// Sets the first settable descriptor of the name, ignoring case, from index first on; a negative
// first counts as 0. An unknown name and a refused value both give kKitNotTaken, but only the
// refusal is reported, so callers that need the difference must look the name up themselves.
int SetKitParameter(KitInstance* instance, const char* name, double value, int first) {
  const KitModelRecord* r = RecordOf(instance);
  if (!r || !name || !instance->handles || !instance->handles->instance) return kKitNotTaken;
  const int walked = WalkedCount(r);
  int found = -1;
  for (int i = first < 0 ? 0 : first; i < walked; ++i)
    if (Descriptor(r, i).settable && strcasecmp(Descriptor(r, i).name.c_str(), name) == 0) {
      found = i;
      break;
    }
  if (found < 0) return kKitNotTaken;
  KitInstanceObject* object = instance->handles->instance;
  // modelLevel of the descriptor chooses the object that takes the value; the index stays the same
  // for both.
  const int result =
      Descriptor(r, found).modelLevel ? instance->model->Set(found, value) : object->Set(found, value);
  if (result == 0) return kKitOk;
  const char* who = object->name().empty() ? "<unknown>" : object->name().c_str();
  char text[1024];
  // A value that would alter the topology goes through the report function with a null-terminated
  // argument list; other refusals go out as a plain message. Either is dropped when the interface
  // lacks that function.
  if (result == kitlib::kKitTopologyChange) {
    char number[64];
    std::snprintf(number, sizeof number, "%e", value);
    std::snprintf(
        text, sizeof text,
        "Parameter '%s' of instance '%s' cannot be set to %s, because this will change the topology of "
        "the device",
        name, who, number);
    const char* args[] = {text, nullptr};
    if (Iface().report) Iface().report(3, "SK_report_to_simulator", args);
  } else {
    std::snprintf(text, sizeof text, "Parameter '%s' of instance '%s' cannot be set to %e.\n", name, who,
                  value);
    if (Iface().message) Iface().message(text);
  }
  return kKitNotTaken;
}

// Passes the model's values and then the device line's, so a value given on the line wins. Index
// -1 sends everything, another index just that parameter. The result is kKitOk even after a
// refusal; refusals show in *refused.
int PushKitParameters(KitInstance* instance, const ModelRecord* model, std::span<const KitLineValue> line,
                      int index, bool* refused) {
  if (refused) *refused = false;
  if (!instance || !model) return kKitOk;
  // A name the kit has no settable descriptor of is passed over quietly; a
  // value the kit refuses for a parameter it knows is told to the caller.
  auto set = [instance, refused](const char* name, double value) {
    // Since SetKitParameter answers alike for unknown and refused, the name is searched again: if
    // a settable descriptor exists, the value was refused.
    if (SetKitParameter(instance, name, value, 0) == kKitOk || !refused) return;
    const KitModelRecord* r = RecordOf(instance);
    const int walked = r ? WalkedCount(r) : 0;
    for (int i = 0; i < walked; ++i)
      if (Descriptor(r, i).settable && strcasecmp(Descriptor(r, i).name.c_str(), name) == 0) {
        *refused = true;
        return;
      }
  };
  const int count = ListedParamCount(model->modelType);
  for (int i = 0; i < count; ++i) {
    if (index != -1 && i != index) continue;
    // The model may hold fewer values than the type lists; the rest is not sent.
    if (static_cast<std::size_t>(i) >= model->ModelValues.size()) break;
    set(ModelParamRecord(model->modelType, i)->Name, model->ModelValues[static_cast<std::size_t>(i)]);
  }
  std::size_t next = 0;
  for (int i = 0; i < count && next < line.size(); ++i) {
    const ModelParameter* p = ModelParamRecord(model->modelType, i);
    if (!(p->Flags & kParamKitInstance)) continue;
    // Line values are stored in the order of the flagged parameters, not by parameter index, so
    // next must advance even for entries that are not sent. With flagged parameters at 2, 5 and 9,
    // index 5 takes line[1].
    const KitLineValue& entry = line[next++];
    if ((index == -1 || i == index) && entry.given) set(p->Name, entry.value);
  }
  const char* only = index >= 0 && index < count ? ModelParamRecord(model->modelType, index)->Name : nullptr;
  // Reads back what the kit now holds. Otherwise the next scaling would write the old
  // settableValues over the values just passed. An index outside the list sets nothing and reads
  // nothing.
  if (index == -1 || only) ReadSettableValues(instance, g_idlePair, only);
  return kKitOk;
}

// The reverse of PushKitParameters for the model record: names are matched without regard to case,
// and a value the kit can't give leaves the record's entry unchanged.
void ReadBackKitModelValues(KitInstance* instance, ModelRecord* model) {
  const KitModelRecord* r = RecordOf(instance);
  if (!r || !model || !instance->model) return;
  const int count = ListedParamCount(model->modelType);
  const int walked = WalkedCount(r);
  for (int i = 0; i < count && static_cast<std::size_t>(i) < model->ModelValues.size(); ++i) {
    const char* name = ModelParamRecord(model->modelType, i)->Name;
    for (int k = 0; k < walked; ++k) {
      if (!Descriptor(r, k).settable || strcasecmp(Descriptor(r, k).name.c_str(), name) != 0) continue;
      double value = 0;
      if (instance->model->Get(k, g_idlePair, &value) == 0)
        model->ModelValues[static_cast<std::size_t>(i)] = value;
      break;
    }
  }
}

// Writes settableValues to the kit, lets it scale, then reads the settable, listed and unlisted
// values back, in that order because the values read must be the scaled ones. Returns the result
// of the last entry set, or kKitOk when there are no entries.
int MIN_scale_device_parameters(KitInstance* instance, KitAnalysisContext* context) {
  const KitModelRecord* r = RecordOf(instance);
  if (!r || !instance->handles || !instance->handles->instance) return kKitNotTaken;
  double* pair = GetKitEvalContext(context);
  // With a context its temperature goes into the pair before scaling; without one the idle pair is
  // used as it stands.
  if (context) pair[0] = context->temperature;
  const KitDeviceDef* d = instance->definition;
  int last = kKitOk;
  for (int i = 0; i < d->settableCount; ++i) {
    double value = instance->settableValues[i];
    if (value == kKitNotGiven) {
      if (d->settable[i].hasDefault)
        value = d->settable[i].defaultValue;
      else if (Iface().report)
        Iface().report(15, "MIN_scale_device_parameters", nullptr);
    }
    // The search begins at descriptor i for entry i, so a settable entry must not come later in
    // its table than its descriptor does in the kit's list.
    last = SetKitParameter(instance, d->settable[i].name, value, i);
  }
  KitInstanceObject* object = instance->handles->instance;
  object->Scale(pair, 15);
  if (object->limiting) object->limiting->scaledValue = 1.7e36;
  ReadSettableValues(instance, pair, nullptr);
  const int first = r->modelParamCount, end = WalkedCount(r);
  // LEVEL sits among the model parameters, outside the range readList walks, so it needs its own
  // search.
  auto readLevel = [&](double* slot) {
    for (int k = 0; k < first; ++k)
      if (Descriptor(r, k).name == "LEVEL") {
        ReadDescriptor(instance, k, pair, slot);
        return;
      }
  };
  // Listed and unlisted entries from the next instance-level descriptor of
  // the same name, searching on from the last one found.
  auto readList = [&](const KitParamEntry* list, int count, double* values, bool listed) {
    // The search only moves forward: after a match at descriptor 62 the next entry is looked for
    // from 63. The tables must therefore follow the descriptor order. An entry not found keeps its
    // old value and leaves the starting point alone.
    int from = first;
    for (int i = 0; i < count; ++i) {
      if (std::strcmp(list[i].name, "LEVEL") == 0) {
        readLevel(&values[i]);
        continue;
      }
      for (int k = from; k < end; ++k) {
        const kitlib::KitDescriptor& desc = Descriptor(r, k);
        // MULT is accepted in the unlisted table even when its descriptor is marked as listed.
        const bool fits = listed ? desc.listed : (!desc.listed || desc.name == "MULT");
        if (!fits || desc.name != list[i].name) continue;
        ReadDescriptor(instance, k, pair, &values[i]);
        from = k + 1;
        break;
      }
    }
  };
  readList(d->listed, d->listedCount, instance->listedValues, true);
  readList(d->unlisted, d->unlistedCount, instance->unlistedValues, false);
  return last;
}

// Results 6 and 7 count as a refusal; other results are taken as success.
int ConnectKitTerminals(KitInstance* instance, int terminals) {
  if (!instance || !instance->handles || !instance->handles->instance) return kKitRefused;
  const int result = instance->handles->instance->Connect(terminals);
  return result == 6 || result == 7 ? kKitRefused : kKitOk;
}

// Asks the kit object for its nodes and branches and builds the engine's arrays from them. A
// failure after the old arrays are freed can leave some new ones in place; the next set-up,
// ResetKitTopology or FreeKitInstance releases them.
int SetUpKitTopology(KitInstance* instance) {
  if (!instance || !instance->handles || !instance->handles->instance) return kKitRefused;
  KitInstanceObject* object = instance->handles->instance;
  if (object->SetUpTopology() != 0) return kKitRefused;
  // Setting up a second time would leak the former arrays without this.
  FreeTopologyArrays(instance);
  KitHandles* h = instance->handles;
  const int terminals = static_cast<int>(object->externalNodes.size());
  const int nodes = terminals + static_cast<int>(object->internalNodes.size());
  // More nodes than a record can address would stamp on wrong equations.
  if (nodes > kKitMaxNodePositions) return kKitRefused;
  // One entry more than there are nodes, for ground at entry 0. With 3 external and 2 internal
  // nodes the map has 6 entries, and the positions run from 0 to 2 for the terminals and from 3 to
  // 4 for the internal nodes.
  h->nodeMapCount = nodes + 1;
  h->nodeMap = Alloc<std::int32_t>(static_cast<std::size_t>(h->nodeMapCount));
  if (!h->nodeMap) return kKitOutOfMemory;
  for (int i = 0; i < h->nodeMapCount; ++i) h->nodeMap[i] = -1;
  auto place = [&](int kitNode, int position) {
    // Refuses ground and numbers beyond the node count, which would write outside the map or over
    // the ground entry.
    if (kitNode + 1 <= 0 || kitNode + 1 >= h->nodeMapCount) return false;
    h->nodeMap[kitNode + 1] = position;
    return true;
  };
  for (int k = 0; k < terminals; ++k)
    if (!place(object->externalNodes[static_cast<std::size_t>(k)], k)) return kKitRefused;
  for (std::size_t j = 0; j < object->internalNodes.size(); ++j)
    if (!place(object->internalNodes[j], terminals + static_cast<int>(j))) return kKitRefused;
  instance->terminalCount = terminals;
  instance->noiseSourceCount = static_cast<int>(object->noiseSources.size());
  const KitTypeEntry* type = instance->definition->type;
  // One list holds the names of the groups and of the single sources, so its length is the sum of
  // both.
  const int names = type->noiseGroupCount + instance->noiseSourceCount;
  if (names > 0) {
    if (!type->noiseSourceNames || !type->noiseSourceNames[0]) return kKitRefused;
    h->noiseSourceNames = Alloc<const char*>(static_cast<std::size_t>(names) + 1);
    if (!h->noiseSourceNames) return kKitOutOfMemory;
    for (int i = 0; i < names && type->noiseSourceNames[i]; ++i)
      h->noiseSourceNames[i] = type->noiseSourceNames[i];
  }
  const int count = static_cast<int>(object->branches.size());
  const bool nType = IsNType(instance);
  instance->branches = Alloc<BranchDescription>(static_cast<std::size_t>(count) + 1);
  // At least one element is asked for, so that null in the test below means out of memory even for
  // a device without branches.
  instance->voltages = Alloc<ControllingVoltage>(static_cast<std::size_t>(count > 0 ? count : 1));
  instance->nodeValues = Alloc<double>(static_cast<std::size_t>(nodes) + 1);
  if (!instance->branches || !instance->voltages || !instance->nodeValues) return kKitOutOfMemory;
  // The code list ends at its first 0 and is not read past it. Codes 5, 7, 0 for four branches
  // give 5, 7, 0 and 0.
  bool codesLeft = type->branchCodes != nullptr;
  for (int b = 0; b < count; ++b) {
    const kitlib::KitBranch& kb = object->branches[static_cast<std::size_t>(b)];
    BranchDescription& bd = instance->branches[b];
    bd.number = b;
    if (codesLeft && type->branchCodes[b] == 0) codesLeft = false;
    bd.code = codesLeft ? type->branchCodes[b] : 0;
    bd.name = "";
    for (std::size_t k = 0; k < object->externalNodes.size(); ++k)
      if (object->externalNodes[k] == kb.posNode) bd.name = object->externalNodeNames[k].c_str();
    // Runs after the external nodes, so an internal match wins. The name points into the kit
    // object's own string and is valid no longer than that string.
    for (std::size_t k = 0; k < object->internalNodes.size(); ++k)
      if (object->internalNodes[k] == kb.posNode) bd.name = object->internalNodeNames[k].c_str();
    // Start values are mirrored for p-type: 0.7 becomes -0.7. SelectKitStartValues copies them
    // without a further sign change.
    for (int s = 0; s < 3; ++s) bd.start[s] = nType ? kb.start[s] : -kb.start[s];
    bd.posNode = kb.posNode;
    // The description writes ground as 0, whereas the voltage entry below uses the kit's own
    // number and gets position -1 for it.
    bd.negNode = kb.negNode == -1 ? 0 : kb.negNode;
    ControllingVoltage& cv = instance->voltages[b];
    cv.posPosition = PositionOf(instance, kb.posNode);
    cv.negPosition = PositionOf(instance, kb.negNode);
    cv.previous = 0;
    cv.forced = 0;
    cv.kind = kb.negNode == -1 ? kKitVoltageNode : kKitVoltageDifference;
    cv.present = bd.start[0];
  }
  // A closing entry after the last branch, numbered count; the array was allocated one longer for
  // it.
  BranchDescription& end = instance->branches[count];
  end = BranchDescription{count, 0, "", {0, 0, 0}, 0, 0};
  instance->branchCounts[0] = instance->branchCounts[1] = instance->branchCounts[2] = count;
  return kKitOk;
}

// The kit object lets go of its topology and the engine's arrays follow; parameters and the
// objects themselves stay, so SetUpKitTopology can run again.
int ResetKitTopology(KitInstance* instance) {
  if (!instance) return kKitRefused;
  if (instance->handles && instance->handles->instance) instance->handles->instance->ReleaseTopology();
  FreeTopologyArrays(instance);
  return kKitOk;
}

// The three start codes pick start[0] to start[2]; another code leaves the present voltages alone.
// Before the topology is set up there is nothing to fill, and that counts as success.
int SelectKitStartValues(KitInstance* instance, int code) {
  if (!instance || !instance->voltages || !instance->handles || !instance->handles->instance) return kKitOk;
  const auto& kitBranches = instance->handles->instance->branches;
  for (int b = 0; b < instance->branchCounts[0]; ++b) {
    ControllingVoltage& cv = instance->voltages[b];
    if (code >= kKitStartFirst && code <= kKitStartThird)
      cv.present = instance->branches[b].start[code - kKitStartFirst];
    if (static_cast<std::size_t>(b) < kitBranches.size() &&
        kitBranches[static_cast<std::size_t>(b)].negNode == -1)
      cv.kind = kKitVoltageNode;
  }
  return kKitOk;
}

// The copy is stored in kitPrivate, and the name given at allocation stays unchanged. The old text
// is freed only once the new one exists, so running out of memory loses nothing.
int SetKitInstanceName(KitInstance* instance, const char* name) {
  if (!instance) return kKitRefused;
  const char* text = name ? name : "";
  char* copy = Alloc<char>(std::strlen(text) + 1);
  if (!copy) return kKitOutOfMemory;
  std::memcpy(copy, text, std::strlen(text) + 1);
  std::free(instance->kitPrivate);
  instance->kitPrivate = copy;
  return kKitOk;
}

// Accepts null and partly built records. The arrays reached through handles go before handles
// itself, and the instance object goes before the model that created it. The owner is not touched.
void FreeKitInstance(CThread* /*context*/, KitInstance* instance) {
  if (!instance) return;
  FreeTopologyArrays(instance);
  if (KitHandles* h = instance->handles) {
    delete h->instance;
    std::free(h->noiseGroupNames);
  }
  delete instance->model;
  std::free(instance->handles);
  std::free(instance->kitPrivate);
  std::free(instance->settableValues);
  std::free(instance->listedValues);
  std::free(instance->unlistedValues);
  std::free(instance->operatingPointValues);
  std::free(instance->name);
  std::free(instance->noise);
  std::free(instance);
}

}  // namespace orvx::kit
