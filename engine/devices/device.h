// Device records and the family headers that hold them. Every primitive
// device of a generated circuit is a record derived from CDevice, linked
// into the list of its family's header; a simulation context embeds one
// header per family for its whole life. The engine drives a family only
// through the four operations of its header, in a fixed family order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace orvx {

class CThread;
struct LoadContext;
class CDeviceHeader;
class CDisplayRecord;
class CFamilyHeader;
class CFunctionSourceRecord;
class CIndependentSourceRecord;
class CInductorRecord;
class CLoopGainProbeRecord;
class CMutualInductorRecord;
class CPassiveValue;
class CRPNHeader;
class CResistorRecord;
class CSpiceSourceRecord;
class CTableSourceRecord;
class CTwoTerminalDevice;
struct ComponentItem;
struct DrawingItem;
struct ModelRecord;

// Run statistics of one device quantity: running RMS, running average,
// peak, previous and present value, then three doubles of the family's use.
struct DeviceStatistics {
  double rms = 0;
  double average = 0;
  double peak = 0;
  double previous = 0;
  double present = 0;
  double familyUse[3] = {0, 0, 0};
};

// The four statistics blocks of a record. Most runs never read or write
// them, and a large circuit has tens of thousands of records, so the blocks
// are allocated (zeroed) the first time any of them is reached; until then
// a record holds one pointer. Reaching them allocates, so every reader and
// writer sees the same zeroed start as a record that always held them.
class DeviceStatisticsBlocks {
 public:
  static constexpr int kCount = 4;
  DeviceStatistics& operator[](int index) { return Blocks()[index]; }
  DeviceStatistics* begin() { return Blocks(); }
  DeviceStatistics* end() { return Blocks() + kCount; }
  // 1 once the blocks exist.
  int Allocated() const { return blocks_ != nullptr; }

 private:
  DeviceStatistics* Blocks() {
    if (!blocks_) blocks_ = std::make_unique<DeviceStatistics[]>(kCount);
    return blocks_.get();
  }
  std::unique_ptr<DeviceStatistics[]> blocks_;
};

// Mark bits of compiled expressions (the compiler gives each expression a
// bit set; 2 for plot views). Bit value 4 means "every record".
inline constexpr std::uint8_t kMarkEveryRecord = 4;
// Set by a compiled curve or measurement on each device whose current or
// power it reads.
inline constexpr std::uint8_t kMarkExpressionReads = 2;
// Set on every device by the operating-point report, which reads device
// values without compiling an expression for each (printed rows read theirs
// through compiled curves, which mark with kMarkExpressionReads). An AC
// sweep's listings read the operating point only, so this mark alone asks
// for no AC device values.
inline constexpr std::uint8_t kMarkOperatingPointReport = 0x80;

// What an expression reads of a record by name, in the order the
// expression binding asks: each read goes first to the record's own class
// (CDevice::ExpressionValue), then to the value blocks classes share.
enum class RecordRead : int {
  kAcPower,          // a power part of the last AC point, by its letter (D, S, G)
  kPower,            // a power part of the real run, by its letter
  kAcCurrent,        // the complex current I of the last AC point
  kCurrent,          // the current I
  kTerminalCurrent,  // a terminal current by its name (IB, IC, ID, ...)
  kField,            // a value of the record by its name (R, C, L, RSWITCH)
};

// A record's terminals as an expression's device functions see them: the
// node each terminal connects to and the node inside its series
// resistance, in the family's terminal order; and for an inductor, what
// its current is tied to.
struct RecordTerminals {
  int count = 0;
  std::int32_t outer[4] = {};
  std::int32_t inner[4] = {};
  bool coupled = false;  // an inductor coupled to another: its current is the coupling's
  bool hasCore = false;  // an inductor with a magnetic core
  // That core's state for the field operands (B, H, M...): a CoreState.
  void* coreState = nullptr;
};

// The node fields of one of a record's pins, for a current probe moved in
// front of it: the terminal, and the internal nodes behind it, which move
// with the terminal where they are its node (the record then has no series
// resistance there).
struct RecordPinFields {
  std::int32_t* terminal = nullptr;
  std::int32_t* inner[2] = {nullptr, nullptr};
};

// The source a DC sweep takes a part for: a DC source, or the pulse, sine
// or file source whose value it holds instead of its waveform.
enum class SweptSource : int { kDc, kPulse, kSine, kFile };

class CDevice {
 public:
  CDevice() = default;
  virtual ~CDevice();
  CDevice(const CDevice&) = delete;
  CDevice& operator=(const CDevice&) = delete;

  // The words first, then the narrow fields together: a large circuit has
  // a record per part, and every record starts with these.
  CDeviceHeader* header = nullptr;  // set by the creator before AddDevice
  ComponentItem* part = nullptr;    // the component the record was generated for, or null
  CDevice* related = nullptr;       // e.g. an inductor's mutual-coupling record
  ModelRecord* model = nullptr;
  DeviceStatisticsBlocks statistics;

  // The list links. Every record type has exactly one pair; the header's
  // link positions record where it is.
  CDevice* next = nullptr;
  CDevice* previous = nullptr;

  std::int32_t modelKind = 0;
  std::int32_t spareWord = 0;
  std::int32_t firstState = 0;  // first slot of the record's block in the state vectors
  std::uint8_t valueMark = 0;
  std::uint8_t variableMark = 0;
  std::uint8_t detached = 0;  // out of its list, kept alive by its component

  // 1 when the record is found walking its own header's list, else 0.
  int IsListed() const;

  // The working value of a resistor, capacitor, inductor or coupling, null
  // for other records. The loads ask for it at every evaluation, so it is a
  // virtual call rather than a cross-cast: every class that derives from
  // CPassiveValue overrides it.
  virtual CPassiveValue* AsPassive() { return nullptr; }
  // The record as an independent SPICE source (its source description), null
  // for other records: what the Monte Carlo draws, the stepping quantities
  // and the distortion limits read of a source.
  virtual CIndependentSourceRecord* AsIndependentSource() { return nullptr; }
  // The record as the class whose fields generation, the probes and the
  // run views read, null for records of any other class (and for a class
  // deriving from it, the record itself): the classes answer for
  // themselves, so other layers need no cross-cast to each record class.
  virtual CTwoTerminalDevice* AsTwoTerminal() { return nullptr; }
  virtual CResistorRecord* AsResistorRecord() { return nullptr; }
  virtual CInductorRecord* AsInductorRecord() { return nullptr; }
  virtual CMutualInductorRecord* AsMutualInductorRecord() { return nullptr; }
  virtual CSpiceSourceRecord* AsSpiceSourceRecord() { return nullptr; }
  virtual CFunctionSourceRecord* AsFunctionSourceRecord() { return nullptr; }
  virtual CTableSourceRecord* AsTableSourceRecord() { return nullptr; }
  virtual CLoopGainProbeRecord* AsLoopGainProbeRecord() { return nullptr; }
  virtual const CDisplayRecord* AsDisplayRecord() const { return nullptr; }
  // The drawn length and width a binned model is chosen by; false for a
  // record that keeps none.
  virtual bool DrawnSize(double* length, double* width) const;

  // The address of the value named `name` an expression reads of the
  // record: true with *address (null when the record keeps none by that
  // name) when the record's own class answers, false to leave the read to
  // the value blocks classes share. Asked when an expression is bound, not
  // per evaluation, so a virtual call replaces the cross-casts to each
  // record class.
  virtual bool ExpressionValue(RecordRead read, std::string_view name, void** address);
  // The record's terminals; none (count 0) unless its class names them.
  virtual void ExpressionTerminals(RecordTerminals& terminals) const;
  // The node fields of pin `pin`; false when the record's pins cannot take
  // a current probe.
  virtual bool ProbePinFields(int pin, RecordPinFields& fields);
  // The value a DC sweep writes when it sweeps the record as that source;
  // null when the record is no such source.
  virtual double* SweptCell(SweptSource source);
  // The noise table's row of the record's noise source `source`, in the
  // order the noise report lists its sources; -1 when it keeps none.
  virtual int NoiseSourceIndex(int source) const;
  // The output pair of a source whose output is a current (where a source
  // resistor goes across it, never the controlling pair); false for any
  // other record.
  virtual bool CurrentOutputPair(std::int32_t* plus, std::int32_t* minus);
  // The pair a source holds a voltage across: `which` 0 its output, 1 the
  // zero-volt branch a current-controlled source senses through; false
  // when the record holds none there.
  virtual bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const;
  // The compiled expression the record holds at `place` (0, or 1 for the
  // second of a sample and hold); null when it holds none there.
  virtual CRPNHeader* HeldExpression(int place) const;
  // Asks the record's load to keep the currents and the power the
  // operating-point report lists (a junction's, a controlled source's);
  // nothing for a record that keeps none of its own.
  virtual void KeepReportedValues();

  // A kit record's instance state slots (groups first, then single slots):
  // direction 0 copies buffer[cursor] into each slot, 1 each slot into
  // buffer[cursor], any other only counts; the cursor advances per slot.
  static void ExchangeKitStates(CDevice* record, int direction, double* buffer, std::size_t* cursor);
};

// The part a record was generated for as the drawing item a failure report
// marks; null for none.
DrawingItem* PartItemOf(const CDevice* device);

// Two-terminal records continue with their terminal node numbers.
class CTwoTerminalDevice : public CDevice {
 public:
  CTwoTerminalDevice* AsTwoTerminal() override { return this; }
  void ExpressionTerminals(RecordTerminals& terminals) const override;
  bool ProbePinFields(int pin, RecordPinFields& fields) override;
  std::int32_t node1 = 0;
  std::int32_t node2 = 0;
};

// The four operations of a family, in slot order. A family that leaves a
// slot empty gets the base behaviour (see family_table.h).
struct FamilyOperations {
  void (*exchangeStates)(CDeviceHeader& header, int includeMarked) = nullptr;  // slot 0
  void (*declareNodeLinks)(CDeviceHeader& header, int pass) = nullptr;         // slot 1 (0 count, 1 fill)
  int (*loadDevices)(CDeviceHeader& header) = nullptr;                         // slot 2
  int (*setupDevices)(CDeviceHeader& header) = nullptr;                        // slot 3
};

class CDeviceHeader {
 public:
  CDeviceHeader();
  virtual ~CDeviceHeader() = default;
  CDeviceHeader(const CDeviceHeader&) = delete;
  CDeviceHeader& operator=(const CDeviceHeader&) = delete;

  // Slot 0: copy the state words of every record to or from the state file's
  // exchange buffer; the base does nothing.
  virtual void ExchangeStates(int includeMarked);
  // Slot 1: report each node pair a record connects; the base does nothing.
  virtual void DeclareNodeLinks(int pass);
  // Slot 2 and 3: the base is the compact-model kit load and set-up.
  virtual int LoadDevices();
  virtual int SetupDevices();
  // The header as a context's family header, null for any other header.
  virtual const CFamilyHeader* AsFamilyHeader() const { return nullptr; }

  // ---- compact-model kit families (engine/devices/kit_families.cpp)
  // Terminal voltages to every instance, then 1 more non-converged device in
  // the context when an instance changed by more than min(RELTOL, 1e-5) or
  // ITER is below 1: at most 1 per family and iteration.
  void CheckKitConvergence();
  // Noise of every instance from the small-signal solution at its terminals,
  // added to the family's noise total; returns the total.
  double AddKitNoise();
  // Case start of every instance, each followed by the mode operation 240;
  // stops at (and returns) the first refusal.
  int StartKitCase();

  // List operations. Null records are ignored.
  void AddDevice(CDevice* record);
  CDevice* RemoveDevice(CDevice* record);  // the former successor
  void TakeOverDevices(CDeviceHeader& source);
  void DeleteAllDevices();

  CDevice* First() const { return *headSlot; }
  CDevice* Last() const { return *tailSlot; }
  // The successor of a record, through the next-link position.
  static CDevice* Next(const CDevice* record) { return record->next; }

  CDevice** headSlot;  // always &head
  CDevice** tailSlot;  // always &tail
  std::int32_t nextLinkPosition;
  std::int32_t previousLinkPosition;
  std::int32_t count = 0;
  std::uint32_t listMark = 0;  // bit 4: already listed by the device-list dialog
  CThread* owner = nullptr;
  // What the family's loads see of the owner's run (set with owner).
  LoadContext* load = nullptr;
  std::int32_t expressionDevices = 0;
  double noiseTotal = 0;
  const char* displayName = "";
  std::uint8_t valueMark = 0;
  std::uint8_t variableMark = 0;
  // Only the Sample and Hold family uses it: its records' second expression.
  std::int32_t secondExpressionDevices = 0;
  // Some record's expression draws random values (RND, RNDR, RNDC, RNDI);
  // written only by CThread::SurveyRandomFunctions.
  std::int32_t randomFunctions = 0;
  // State layout: the first slot of the family's block and the states each
  // record keeps (four slots per state).
  std::int32_t firstState = 0;
  std::int32_t statesPerDevice = 0;

  CDevice* head = nullptr;
  CDevice* tail = nullptr;
};

// The family headers a context embeds: one class for all 67, the family's
// operations taken from the family table (registered by the device layer).
class CFamilyHeader : public CDeviceHeader {
 public:
  CFamilyHeader() = default;
  void ExchangeStates(int includeMarked) override;
  void DeclareNodeLinks(int pass) override;
  int LoadDevices() override;
  int SetupDevices() override;
  const CFamilyHeader* AsFamilyHeader() const override { return this; }

  int familyIndex = -1;
};

// A record of the component types 2, 3 and 4 (resistor, inductor and
// capacitor) as read by the expression compiler; null for any other type.
CDevice* AsPassiveRecord(CDevice* record, int componentType);

// A record's shared form in the state exchange in progress: the first value
// of each of the record's four sub-records, and in AC-type analyses their
// third values, then their fourth.
void ExchangeDeviceRecordStates(CDevice& record);

}  // namespace orvx
