// The generic operations of the compact-model kit families.
#include "engine/devices/kit_families.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <exception>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "circuit/drawing_item.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "engine/devices/device.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/model_record.h"
#include "engine/devices/part_source.h"
#include "engine/devices/state_exchange.h"

namespace orvx {

namespace {

std::atomic<IKitBinding*> g_binding{nullptr};

// Calls fn(slot) for every state slot of the instance: the values of every
// group in order, then the single slots. Slots outside the instance's state
// vector are skipped, so a damaged description never reaches past it.
template <class Fn>
void ForEachKitStateSlot(KitInstance& instance, Fn fn) {
  auto slotAt = [&instance](long long index) -> double* {
    if (index < 0 || static_cast<std::size_t>(index) >= instance.states.size()) return nullptr;
    return &instance.states[static_cast<std::size_t>(index)];
  };
  for (const KitStateGroup& group : instance.stateDescription.groups)
    for (std::int32_t offset : group.offsets) fn(slotAt(static_cast<long long>(group.base) + offset));
  for (std::int32_t single : instance.stateDescription.singles) fn(slotAt(single));
}

// Restores the context's load flag on every path out of a pass.
class LoadFlagScope {
 public:
  LoadFlagScope(LoadContext& t, int value) : flag_(t.kitLoadFlag), saved_(t.kitLoadFlag) { flag_ = value; }
  ~LoadFlagScope() { flag_ = saved_; }
  LoadFlagScope(const LoadFlagScope&) = delete;
  LoadFlagScope& operator=(const LoadFlagScope&) = delete;

 private:
  std::int32_t& flag_;
  std::int32_t saved_;
};

bool NamesEqual(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// A kit failure stops the walk: reported against the failing record, with the
// method's name on the stack text.
int ReportKitFailure(LoadContext& t, CDevice* record, const char* method) {
  try {
    throw;
  } catch (std::exception& e) {
    AppendErrorStack(e, method);
    return ReportRunException(t.errors, nullptr, e, LoadPartSource(record), record ? record->part : nullptr);
  } catch (...) {
    return GetExceptionText(t.errors.ErrorText, std::current_exception());
  }
}

KitInstance* KitInstanceOf(const CDevice* record) {
  return record ? reinterpret_cast<KitInstance*>(record->familyWord1) : nullptr;
}

void SetKitInstance(CDevice* record, KitInstance* instance) {
  if (record) record->familyWord1 = reinterpret_cast<std::intptr_t>(instance);
}

int KitTypeCodeOf(const CDevice* record) {
  const KitInstance* instance = KitInstanceOf(record);
  if (instance) return instance->definition ? instance->definition->typeCode : 0;
  IKitBinding* kit = GetKitBinding();
  return kit && record ? kit->RecordTypeCode(*record) : 0;
}

void RegisterKitBinding(IKitBinding* binding) { g_binding.store(binding, std::memory_order_release); }
IKitBinding* GetKitBinding() { return g_binding.load(std::memory_order_acquire); }

bool IsKitFamily(int family) { return family >= 0 && family < kFamilyCount && GetFamilyInfo(family).compactModelKit; }

// Set-up and load of a kit family (the base header's slots 3 and 2); -1 when
// no kit is registered (the caller refuses the family).
int KitSetup(CDeviceHeader& header) {
  IKitBinding* kit = GetKitBinding();
  if (!kit || !header.owner || !header.load) return -1;
  LoadContext& t = *header.load;
  LoadFlagScope loading(t, 0);
  CDevice* record = nullptr;
  try {
    for (record = header.First(); record; record = CDeviceHeader::Next(record)) {
      t.kitInterface.context = t.owner;
      t.kitInterface.elementList = t.handleList ? t.handleList : &t.elementHandles;
      kit->LoadRecord(*record, t.kitInterface);
    }
  } catch (...) {
    return ReportKitFailure(t, record, "CDeviceHeader::SetupDevices");
  }
  return 0;
}

int KitLoad(CDeviceHeader& header) {
  IKitBinding* kit = GetKitBinding();
  if (!kit || !header.owner || !header.load) return -1;
  LoadContext& t = *header.load;
  CDevice* record = nullptr;
  try {
    header.CheckKitConvergence();
    LoadFlagScope loading(t, 1);
    t.kitInterface.context = t.owner;
    t.kitInterface.iteration = t.iteration + 1;
    for (record = header.First(); record; record = CDeviceHeader::Next(record)) {
      kit->LoadRecord(*record, t.kitInterface);
      kit->RecordHook(*record);
    }
  } catch (...) {
    return ReportKitFailure(t, record, "CDeviceHeader::LoadDevices");
  }
  return 0;
}

void CDeviceHeader::CheckKitConvergence() {
  IKitBinding* kit = GetKitBinding();
  if (!kit || !owner || !load || !First()) return;
  kit->SetTerminalVoltages(*this);  // stops by itself at an instance that refuses
  const double threshold = std::min(load->options.RELTOL, 1e-5);
  for (CDevice* record = First(); record; record = Next(record)) {
    if (load->iteration < 1 || kit->RecordConvergenceMeasure(*record) > threshold) {
      ++load->nonConverged;
      return;  // one per family and iteration
    }
  }
}

double CDeviceHeader::AddKitNoise() {
  if (!owner || !load) return noiseTotal;
  const std::vector<double>& smallSignal = load->smallSignal;
  std::vector<double> real, imag;
  IKitBinding* kit = GetKitBinding();
  for (CDevice* record = First(); record; record = Next(record)) {
    KitInstance* instance = KitInstanceOf(record);
    if (!instance) {
      double power = 0;
      if (kit && kit->RecordNoise(*record, load->acFrequency, &power)) noiseTotal += power;
      continue;
    }
    if (!instance->definition || !instance->definition->operations.noise) continue;
    const KitOperationTable& ops = instance->definition->operations;
    const std::size_t terminals = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, instance->terminalCount)),
                                                        instance->terminalNodes.size());
    real.assign(terminals, 0.0);
    imag.assign(terminals, 0.0);
    for (std::size_t i = 0; i < terminals; ++i) {
      const long long node = instance->terminalNodes[i];
      if (node > 0 && static_cast<std::size_t>(2 * node + 1) < smallSignal.size()) {
        real[i] = smallSignal[static_cast<std::size_t>(2 * node)];
        imag[i] = smallSignal[static_cast<std::size_t>(2 * node + 1)];
      }
    }
    void* data = nullptr;
    double power = 0;
    ops.noise(*instance, real.data(), imag.data(), load->kitInterface, &data, &power);
    if (instance->noiseData && ops.freeNoise) ops.freeNoise(instance->noiseData);
    instance->noiseData = data;
    noiseTotal += power;
  }
  return noiseTotal;
}

int CDeviceHeader::StartKitCase() {
  for (CDevice* record = First(); record; record = Next(record)) {
    KitInstance* instance = KitInstanceOf(record);
    if (!instance || !instance->definition) continue;
    const KitOperationTable& ops = instance->definition->operations;
    if (ops.caseStart)
      if (int code = ops.caseStart(*instance)) return code;
    if (ops.setMode) ops.setMode(*instance, kKitCaseMode);
  }
  // Records that keep their own instance start through the binding.
  if (IKitBinding* kit = GetKitBinding())
    for (CDevice* record = First(); record; record = Next(record))
      if (!KitInstanceOf(record))
        if (const int code = kit->RecordStartCase(*record)) return code;
  return 0;
}

void CDevice::ExchangeKitStates(CDevice* record, int direction, double* buffer, std::size_t* cursor) {
  KitInstance* instance = KitInstanceOf(record);
  if (!cursor) return;
  if (!instance) {
    IKitBinding* kit = GetKitBinding();
    if (!kit || !record) return;
    struct Exchange {
      int direction;
      double* buffer;
      std::size_t* cursor;
    } e{direction, buffer, cursor};
    kit->ForEachRecordState(
        *record,
        [](double& slot, void* data) {
          auto& x = *static_cast<Exchange*>(data);
          if (x.buffer) {
            if (x.direction == kExchangeRestore)
              slot = x.buffer[*x.cursor];
            else if (x.direction == kExchangeSave)
              x.buffer[*x.cursor] = slot;
          }
          ++*x.cursor;
        },
        &e);
    return;
  }
  ForEachKitStateSlot(*instance, [&](double* slot) {
    if (slot && buffer) {
      if (direction == kExchangeRestore)
        *slot = buffer[*cursor];
      else if (direction == kExchangeSave)
        buffer[*cursor] = *slot;
    }
    ++*cursor;
  });
}

// The kit families' state exchange: each record's own words, then its
// instance's state slots.
void KitExchangeStates(CDeviceHeader& header) {
  for (CDevice* record = header.First(); record; record = CDeviceHeader::Next(record)) {
    ExchangeDeviceRecordStates(*record);
    if (KitInstance* instance = KitInstanceOf(record)) {
      double missing = 0;
      ForEachKitStateSlot(*instance, [&missing](double* slot) { ExchangeStateValue(slot ? *slot : missing); });
    } else if (IKitBinding* kit = GetKitBinding()) {
      kit->ForEachRecordState(
          *record, [](double& slot, void*) { ExchangeStateValue(slot); }, nullptr);
    }
  }
}

double* FindKitValue(const CDevice* record, const char* name) {
  KitInstance* instance = KitInstanceOf(record);
  if (!instance && record && name)
    if (IKitBinding* kit = GetKitBinding()) return kit->RecordValueNamed(*const_cast<CDevice*>(record), name);
  if (!instance || !instance->definition || !name) return nullptr;
  const KitDefinition& def = *instance->definition;
  auto value = [instance](std::int32_t index) -> double* {
    if (index < 0 || static_cast<std::size_t>(index) >= instance->values.size()) return nullptr;
    return &instance->values[static_cast<std::size_t>(index)];
  };
  auto terminal = [&def](std::int32_t index) -> std::string {
    return index >= 0 && static_cast<std::size_t>(index) < def.terminalNames.size()
               ? def.terminalNames[static_cast<std::size_t>(index)]
               : std::string();
  };
  for (const KitValueGroup& group : def.valueGroups) {
    if (group.members.size() == 1) {
      if (NamesEqual(group.name, name)) return value(group.members[0].value);
      continue;
    }
    for (const KitValueMember& member : group.members)
      if (NamesEqual(group.name + terminal(member.terminal1) + terminal(member.terminal2), name))
        return value(member.value);
  }
  for (const KitSingleValue& single : def.singleValues)
    if (NamesEqual(single.name, name)) return value(single.value);
  return nullptr;
}

void AddKitStepParameters(int modelType, std::vector<StepChoice>& list, const char* partName) {
  const ModelTypeEntry& row = ModelTypeRow(modelType);
  if (!(row.TypeFlags & kTypeKit) || !row.Params) return;
  const int count = ListedParamCount(modelType);
  for (int i = 0; i < count; ++i) {
    const ModelParameter& p = row.Params[i];
    if (!(p.Flags & kParamKitInstance) || !p.Name) continue;
    std::string name = std::string("value.") + p.Name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    list.push_back({std::move(name), kStepChoiceKitValue, partName ? partName : ""});
  }
}

}  // namespace orvx
