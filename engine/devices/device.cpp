/*
 * Keeps device records in one doubly linked list per family header and routes each header
 * operation to the code that carries it out. A family header first consults the family table: a
 * slot marked empty does nothing, a registered operation runs, and otherwise the compact-model kit
 * or the base behaviour takes over. Kit load and set-up turn a -1 result into a user-facing
 * refusal. Records are owned through their list, and the count moves with each link change,
 * because load and set-up use it to skip empty families.
 */
#include "engine/devices/device.h"

#include <atomic>

#include "circuit/attributes.h"
#include "core/errors/math_error.h"
#include "core/report/report_message.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/model_record.h"
#include "engine/devices/part_source.h"
#include "engine/devices/state_exchange.h"

namespace orvx {

int KitLoad(CDeviceHeader& header);
int KitSetup(CDeviceHeader& header);
void KitExchangeStates(CDeviceHeader& header);

DrawingItem* PartItemOf(const CDevice* device) { return device ? device->part : nullptr; }

namespace {
std::atomic<DevicePartNamer> g_partNamer{nullptr};
}  // namespace

// Returns the namer that was installed before, so a caller can put it back. The exchange releases
// and the reader acquires, so whatever the installer wrote beforehand is visible to a thread that
// calls the namer.
DevicePartNamer SetDevicePartNamer(DevicePartNamer namer) {
  return g_partNamer.exchange(namer, std::memory_order_acq_rel);
}

// Yields an empty string when no namer is installed or the device is null.
std::string LoadPartSource(const CDevice* device) {
  const DevicePartNamer namer = g_partNamer.load(std::memory_order_acquire);
  return namer && device ? namer(device) : std::string();
}

namespace {

std::int32_t LinkPosition(bool nextLink) {
  // Byte position of the link pair inside a record, measured on a record
  // rather than with offsetof, which a polymorphic class does not support.
  static const CDevice probe;
  const auto* base = reinterpret_cast<const char*>(&probe);
  const auto* link = reinterpret_cast<const char*>(nextLink ? &probe.next : &probe.previous);
  return static_cast<std::int32_t>(link - base);
}

// No compact-model kit is linked in: a kit family that holds records cannot
// be set up or loaded, and says so instead of running without its devices.
// The message names the first part of the family, its model and (through
// the part) the file and line, so the user sees which line needs a model
// type this program has.
int RefuseWithoutKit(CDeviceHeader& header) {
  const CDevice* first = header.First();
  ComponentItem* part = first ? first->part : nullptr;
  if (!part) {
    // Without a part there is nothing to mark in a report, so the text goes into the load context
    // and the return code says a message is waiting there.
    if (header.load) {
      header.load->errors.ErrorText = std::string("#EThe compact-model kit needed by the \"") +
                                      header.displayName + "\" devices is not available.";
    }
    return kErrMessageReady;
  }
  std::string model = first->model ? first->model->scopedName : std::string();
  // A record without a named model falls back to the model attribute of its part; if that is
  // missing too, the name in the message stays empty.
  if (model.empty())
    if (const char* text = GetAttributeText(part, kAttrIdModel)) model = text;
  const std::string text = "%EThe model " + model + " is a \"" + header.displayName +
                           "\" model, a model type this program cannot run yet (its compact-model kit is "
                           "not available).";
  ReportMessage(header.owner, 0, "N%SZ", static_cast<DrawingItem*>(part), text.c_str());
  return kErrAlreadyReported;
}

}  // namespace

CDevice::~CDevice() = default;

// A linear walk, so its cost grows with the family. A removed record keeps its header pointer but
// is no longer found, which gives 0.
int CDevice::IsListed() const {
  if (!header) return 0;
  for (const CDevice* r = header->First(); r; r = CDeviceHeader::Next(r))
    if (r == this) return 1;
  return 0;
}

// The slots point at this header's own head and tail, so a member-wise copy would still edit the
// original's list.
CDeviceHeader::CDeviceHeader()
    : headSlot(&head),
      tailSlot(&tail),
      nextLinkPosition(LinkPosition(true)),
      previousLinkPosition(LinkPosition(false)) {}

void CDeviceHeader::ExchangeStates(int) {}
void CDeviceHeader::DeclareNodeLinks(int) {}

int CDeviceHeader::LoadDevices() {
  // An empty family succeeds before the kit is asked, so only families that hold records can be
  // refused.
  if (count == 0) return 0;
  int code = KitLoad(*this);
  return code == -1 ? RefuseWithoutKit(*this) : code;
}

int CDeviceHeader::SetupDevices() {
  if (count == 0) return 0;
  int code = KitSetup(*this);
  return code == -1 ? RefuseWithoutKit(*this) : code;
}

// Appends at the tail, keeping creation order. The record must not be in a list already, since
// both its links are overwritten; its header field is left as the caller set it.
void CDeviceHeader::AddDevice(CDevice* record) {
  if (!record) return;
  record->next = nullptr;
  record->previous = *tailSlot;
  if (*tailSlot)
    (*tailSlot)->next = record;
  else
    *headSlot = record;
  *tailSlot = record;
  ++count;
}

// The record must belong to this list, as the count drops regardless. With A, B, C, removing B
// joins A to C and returns C, so a loop can carry on from the result; removing C makes B the tail
// and returns null.
CDevice* CDeviceHeader::RemoveDevice(CDevice* record) {
  if (!record) return nullptr;
  CDevice* successor = record->next;
  CDevice* predecessor = record->previous;
  if (*headSlot == record)
    *headSlot = successor;
  else if (predecessor)
    predecessor->next = successor;
  if (successor)
    successor->previous = predecessor;
  else if (*tailSlot == record)
    *tailSlot = predecessor;
  record->next = nullptr;
  record->previous = nullptr;
  --count;
  return successor;
}

// The source's list replaces this one rather than being appended to it, so this header should hold
// no records beforehand.
void CDeviceHeader::TakeOverDevices(CDeviceHeader& source) {
  if (&source == this) return;
  nextLinkPosition = source.nextLinkPosition;
  previousLinkPosition = source.previousLinkPosition;
  count = source.count;
  *headSlot = *source.headSlot;
  *tailSlot = *source.tailSlot;
  // Each record must point at its new header, because IsListed searches the list of the header the
  // record names.
  for (CDevice* r = *headSlot; r; r = Next(r)) r->header = this;
  *source.headSlot = nullptr;
  *source.tailSlot = nullptr;
  source.count = 0;
}

void CDeviceHeader::DeleteAllDevices() {
  CDevice* r = *headSlot;
  // Each record is unlinked and uncounted before its delete, so the head and count already exclude
  // it while its destructor runs.
  while (r) {
    CDevice* successor = r->next;
    *headSlot = successor;
    if (successor) successor->previous = nullptr;
    r->next = nullptr;
    r->previous = nullptr;
    --count;
    delete r;
    r = successor;
  }
  *headSlot = nullptr;
  *tailSlot = nullptr;
  count = 0;
}

void CFamilyHeader::ExchangeStates(int includeMarked) {
  if (GetFamilyInfo(familyIndex).emptySlots & kSlotExchangeStates) return;
  const FamilyOperations& ops = GetFamilyOperations(familyIndex);
  if (ops.exchangeStates)
    ops.exchangeStates(*this, includeMarked);
  else if (GetFamilyInfo(familyIndex).compactModelKit)
    KitExchangeStates(*this);  // kit_families.cpp
  else
    CDeviceHeader::ExchangeStates(includeMarked);
}

void CFamilyHeader::DeclareNodeLinks(int pass) {
  if (GetFamilyInfo(familyIndex).emptySlots & kSlotNodeLinks) return;
  const FamilyOperations& ops = GetFamilyOperations(familyIndex);
  if (ops.declareNodeLinks)
    ops.declareNodeLinks(*this, pass);
  else
    CDeviceHeader::DeclareNodeLinks(pass);
}

int CFamilyHeader::LoadDevices() {
  const FamilyInfo& info = GetFamilyInfo(familyIndex);
  // The empty mark is tested first, so such a family reports success even when it holds records
  // and never reaches the kit.
  if (info.emptySlots & kSlotLoad) return 0;
  const FamilyOperations& ops = GetFamilyOperations(familyIndex);
  return ops.loadDevices ? ops.loadDevices(*this) : CDeviceHeader::LoadDevices();
}

int CFamilyHeader::SetupDevices() {
  const FamilyInfo& info = GetFamilyInfo(familyIndex);
  if (info.emptySlots & kSlotSetup) return 0;
  const FamilyOperations& ops = GetFamilyOperations(familyIndex);
  return ops.setupDevices ? ops.setupDevices(*this) : CDeviceHeader::SetupDevices();
}

CDevice* AsPassiveRecord(CDevice* record, int componentType) {
  return (componentType == 2 || componentType == 3 || componentType == 4) ? record : nullptr;
}

// The order of the passes fixes the sequence of values: four per record, or twelve in AC-type
// analyses, grouped by quantity and not by block. Iterating also allocates the blocks of a record
// that had none.
void ExchangeDeviceRecordStates(CDevice& record) {
  for (DeviceStatistics& block : record.statistics) ExchangeStateValue(block.rms);
  SimStateBuffer* buffer = ActiveStateExchange();
  if (!buffer || !buffer->acType) return;
  for (DeviceStatistics& block : record.statistics) ExchangeStateValue(block.peak);
  for (DeviceStatistics& block : record.statistics) ExchangeStateValue(block.previous);
}

}  // namespace orvx
