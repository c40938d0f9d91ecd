// The context's walks over all 67 families: naming, node links, noise
// totals, device marks and the freeing of records.
#include <algorithm>
#include <unordered_set>

#include "engine/context/thread.h"

namespace orvx {
namespace {

ComponentRecordBinding g_binding{};

bool BindingReady() { return g_binding.get && g_binding.set; }

template <class Visit>
void ForEachComponent(CCirThread& circuit, Visit visit) {
  for (CNode* n = circuit.items.head; n;) {
    CNode* next = n->next;
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemComponent) visit(static_cast<ComponentItem*>(item));
    n = next;
  }
}

}  // namespace

void RegisterComponentRecordBinding(const ComponentRecordBinding& binding) { g_binding = binding; }

void CThread::InitDeviceHeaders() {
  for (int i = 0; i < kFamilyCount; ++i) {
    CFamilyHeader& header = families[i];
    header.familyIndex = i;
    header.owner = this;
    header.load = &loadContext;
    header.displayName = GetFamilyInfo(i).displayName;
    allFamilies[i] = &header;
  }
  allFamilyCount = kFamilyCount;
  for (CFamilyHeader& header : setAside) {
    header.owner = this;
    header.load = &loadContext;
  }
}

void CThread::DeclareAllNodeLinks(int pass) {
  for (int i = 0; i < allFamilyCount; ++i)
    if (allFamilies[i]->count != 0) allFamilies[i]->DeclareNodeLinks(pass);
}

double CThread::SumFamilyNoise() const {
  double sum = 0;
  for (int i = 0; i < allFamilyCount; ++i)
    if (allFamilies[i]->count != 0) sum += allFamilies[i]->noiseTotal;
  return sum;
}

void CThread::ClearFamilyNoise() {
  for (int i = 0; i < allFamilyCount; ++i) allFamilies[i]->noiseTotal = 0;
}

void CThread::MarkDeviceValues(CDevice* record, std::uint8_t mark) {
  if (!record) return;
  record->valueMark |= mark;
  if (record->header) record->header->valueMark |= mark;
  allMarks |= mark;
}

void CThread::MarkDeviceVariables(CDevice* record, std::uint8_t mark) {
  if (!record) return;
  record->variableMark |= mark;
  if (record->header) record->header->variableMark |= mark;
  MarkDeviceValues(record, mark);
}

void CThread::SetDeviceMarks(std::uint8_t mark) {
  for (int i = 0; i < allFamilyCount; ++i) {
    CDeviceHeader* header = allFamilies[i];
    header->valueMark |= mark;
    header->variableMark |= mark;
    for (CDevice* r = header->First(); r; r = CDeviceHeader::Next(r)) {
      r->valueMark |= mark;
      r->variableMark |= mark;
    }
  }
  allMarks |= mark;
}

void CThread::MaskDeviceMarks(std::uint8_t mask) {
  for (int i = 0; i < allFamilyCount; ++i) {
    CDeviceHeader* header = allFamilies[i];
    header->valueMark &= mask;
    header->variableMark &= mask;
    for (CDevice* r = header->First(); r; r = CDeviceHeader::Next(r)) {
      r->valueMark &= mask;
      r->variableMark &= mask;
    }
  }
  allMarks &= mask;
  secondMarks &= mask;
}

void CThread::ClearDeviceMarks() { MaskDeviceMarks(0); }

void CThread::NoteExpressionDevices() {
  int any = families[kFamSampleAndHold].secondExpressionDevices != 0;
  for (int i = 0; i < allFamilyCount && !any; ++i) any = allFamilies[i]->expressionDevices != 0;
  expressionDevices = any;
}

void CThread::DeleteItemDevices() {
  if (!BindingReady()) return;
  ForEachComponent(*this, [](ComponentItem* item) {
    CDevice* record = g_binding.get(item);
    if (!record) return;
    // A record still in its list is unlinked first, so no list keeps a
    // pointer to a deleted record.
    if (!record->detached && record->header && record->IsListed()) record->header->RemoveDevice(record);
    delete record;
    g_binding.set(item, nullptr);
  });
}

void CThread::FreeDevices(int keepComponents) {
  ++netlistSerial;
  std::unordered_set<const CDevice*> kept;
  // Items are visited before the lists are emptied, so no item pointer is
  // read after its record is gone.
  if (BindingReady()) {
    ForEachComponent(*this, [keepComponents, &kept](ComponentItem* item) {
      CDevice* record = g_binding.get(item);
      if (!record) return;
      if (keepComponents && item->place.macroInstance == 1) {
        if (!record->detached) {
          if (record->header) record->header->RemoveDevice(record);
          record->detached = 1;
          record->model = nullptr;  // the models are freed with the run
        }
        kept.insert(record);
        return;
      }
      // A detached record belongs to its item: once the item lets go of it,
      // nothing else would free it.
      if (record->detached) delete record;
      g_binding.set(item, nullptr);
    });
  }
  for (int i = 0; i < allFamilyCount; ++i) allFamilies[i]->DeleteAllDevices();
  breakpoints.Clear();
  // The parts' bindings to the records just deleted go with them: a lookup
  // before the next generation finds no device rather than a freed one.
  generation.partBindings.EraseIf(
      [&kept](const PartBinding& binding) { return binding.device && !kept.count(binding.device); });
}

}  // namespace orvx
