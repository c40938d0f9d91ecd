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

int KitTypeCodeOf(const CDevice* record) {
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
  if (IKitBinding* kit = GetKitBinding())
    for (CDevice* record = First(); record; record = Next(record)) {
      double power = 0;
      if (kit->RecordNoise(*record, load->acFrequency, &power)) noiseTotal += power;
    }
  return noiseTotal;
}

int CDeviceHeader::StartKitCase() {
  if (IKitBinding* kit = GetKitBinding())
    for (CDevice* record = First(); record; record = Next(record))
      if (const int code = kit->RecordStartCase(*record)) return code;
  return 0;
}

void CDevice::ExchangeKitStates(CDevice* record, int direction, double* buffer, std::size_t* cursor) {
  IKitBinding* kit = GetKitBinding();
  if (!cursor || !kit || !record) return;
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
}

// The kit families' state exchange: each record's own words, then its
// instance's state slots.
void KitExchangeStates(CDeviceHeader& header) {
  for (CDevice* record = header.First(); record; record = CDeviceHeader::Next(record)) {
    ExchangeDeviceRecordStates(*record);
    if (IKitBinding* kit = GetKitBinding())
      kit->ForEachRecordState(
          *record, [](double& slot, void*) { ExchangeStateValue(slot); }, nullptr);
  }
}

double* FindKitValue(const CDevice* record, const char* name) {
  IKitBinding* kit = GetKitBinding();
  return kit && record && name ? kit->RecordValueNamed(*const_cast<CDevice*>(record), name) : nullptr;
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
