// The block is laid out section by section in a byte buffer through one
// cursor type, used by both directions so that writing and reading can never
// disagree on an offset. Sizes come from the present circuit; on reading,
// the byte count and the event count are checked against them before the
// block is allocated, and every event's node, gate and strengths are checked
// before one is scheduled.
#include "digital/state_variables_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/report/report_message.h"
#include "digital/converters.h"
#include "digital/digital_network.h"
#include "digital/interface_devices.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/devices/source_records.h"

namespace orvx {

// One set of hooks serves the whole program, created at the first call. The code here tests each
// hook before calling it, so a family that sets none simply has no part in the block.
StateFileFamilyHooks& StateFileHooks() {
  static StateFileFamilyHooks hooks;
  return hooks;
}

// "/a/b.cir" becomes "/a/b" plus the state file's extension. An empty path gives an empty name,
// which StateVariablesFile reports.
std::string DefaultStateVariablesName(const std::string& circuitPath) {
  if (circuitPath.empty()) return {};
  const std::size_t slash = circuitPath.find_last_of('/');
  const std::size_t dot = circuitPath.find_last_of('.');
  // A dot counts only when it comes after the last slash; otherwise "/a.b/c" would be cut inside
  // its directory name. A name without an extension is kept whole.
  const std::size_t stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : circuitPath.size();
  return circuitPath.substr(0, stem) + "." + kStateVariablesExtension;
}

namespace {

// Four 32-bit integers and two strength bytes, packed. The size of StoredEvent can be larger
// because of padding, so it must not be used here.
constexpr std::size_t kEventBytes = 18;
constexpr std::size_t kPinFirstEntryBytes = 24;   // 3 ints, a double, an int
constexpr std::size_t kPinSecondEntryBytes = 24;  // 6 ints
constexpr std::uint8_t kMaxStrength = 63;

// Lists the family's devices in list order, leaving out those the cast refuses. The size count,
// the writer and the reader all go through this function, which keeps the number and the order of
// the records equal among them. The records carry no device name, so their position alone ties
// them to a device.
template <class Record>
std::vector<Record*> DevicesOf(CThread& t, int family) {
  std::vector<Record*> list;
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
    if (auto* r = DeviceCast<Record>(d)) list.push_back(r);
  return list;
}

// Gates whose object is missing or of another type are passed over. The order is that of
// GateObject, and the pin entries of the file follow it.
std::vector<PinDelayRecord*> PinDelayGates(DigitalNetwork* net) {
  std::vector<PinDelayRecord*> list;
  if (!net) return list;
  for (const auto& object : net->GateObject)
    if (auto* r = dynamic_cast<PinDelayRecord*>(object.get())) list.push_back(r);
  return list;
}

// Gives pointers to the live breakpoints, not copies: FillBlock changes their times through them.
// Breakpoints of other kinds do not go into the file.
std::vector<TimeBreakpoint*> PendingEvents(CThread& t) {
  std::vector<TimeBreakpoint*> list;
  for (TimeBreakpoint* b = t.breakpoints.First(); b; b = BreakpointList::Next(b))
    if (b->breakKind == kBreakDigitalEvent) list.push_back(b);
  return list;
}

// Everything the block's size depends on, taken from the present context.
struct BlockShape {
  std::size_t vectorDoubles = 0;
  std::size_t histories = 0;
  std::size_t stateDoubles = 0;
  std::size_t dtoa = 0, atod = 0, dac = 0, adc = 0;
  // Each is the network's count plus one, as entry 0 of the arrays is stored too. Without a
  // network both stay 0 and the digital words take no room.
  std::size_t nodeWords = 0, slotWords = 0;
  std::size_t pinEntries = 0;

  // Reads the context as it is now, so the shape must be taken after the circuit is set up and
  // used before any of these counts change.
  explicit BlockShape(CThread& t) {
    vectorDoubles = t.solution.size();
    const StateFileFamilyHooks& hooks = StateFileHooks();
    histories = hooks.historyCount ? static_cast<std::size_t>(std::max(0, hooks.historyCount(t))) : 0;
    // Four doubles for each state, in each of the two state arrays; a negative count is taken as
    // 0.
    stateDoubles = static_cast<std::size_t>(std::max(0, t.stateCount)) * 4;
    dtoa = DevicesOf<DtoAInterfaceDevice>(t, kFamDtoA).size();
    atod = DevicesOf<AtoDInterfaceDevice>(t, kFamAtoD).size();
    dac = DevicesOf<CDacRecord>(t, kFamDac).size();
    adc = DevicesOf<AdcDevice>(t, kFamAdc).size();
    if (DigitalNetwork* net = t.digitalNetwork.get()) {
      nodeWords = static_cast<std::size_t>(net->NodeCount) + 1;
      slotWords = static_cast<std::size_t>(net->OutputSlotCount) + 1;
    }
    for (const PinDelayRecord* r : PinDelayGates(t.digitalNetwork.get())) pinEntries += r->outputs.size();
  }

  // 64-bit sum: no count can overflow it.
  std::uint64_t Bytes(std::uint64_t events) const {
    // Every term mirrors a section that FillBlock writes and RestoreBlock reads, so a field added
    // to one needs the same change in all three. With every count at 0 the sum is 112 bytes, and
    // each event adds 18.
    std::uint64_t n = 4;                 // event count
    n += 3 * vectorDoubles * 8 + 2 * 8;  // solution copies and their trailers
    n += histories * 6 * 8;              // device histories
    n += 2 * stateDoubles * 8;           // state histories
    n += (dtoa * 8 + atod * 3 + dac * 5 + adc * 2) * 8;
    n += 3 * nodeWords * 2 + 2 * slotWords * 2;  // digital words
    n += 8 + 8 * 8;                              // step value and history
    n += 4 + events * kEventBytes;               // events
    n += 16 + pinEntries * (kPinFirstEntryBytes + kPinSecondEntryBytes);
    return n;
  }
};

// A cursor over the block: Put writes, Get reads, both little-endian.
class Cursor {
 public:
  // Holds a reference, so the block must outlive the cursor and keep its size. Put and Get do not
  // check the end; the block has to be allocated from BlockShape::Bytes with the right event count
  // beforehand.
  explicit Cursor(std::vector<unsigned char>& block) : block_(block) {}
  template <class T>
  void Put(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::memcpy(block_.data() + at_, bytes, sizeof(T));
    at_ += sizeof(T);
  }
  template <class T>
  T Get() {
    T value{};
    // Copied byte by byte because fields have no alignment: the first double already lies at
    // offset 4, and 18-byte events shift what follows them.
    std::memcpy(&value, block_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  // When writing, the bytes passed over keep the zeros the block was filled with; when reading,
  // the stored values are ignored.
  void Skip(std::size_t n) { at_ += n; }
  std::size_t At() const { return at_; }

 private:
  std::vector<unsigned char>& block_;
  std::size_t at_ = 0;
};

// A vector written as `count` doubles (missing entries as 0).
void PutDoubles(Cursor& c, const std::vector<double>& v, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) c.Put<double>(i < v.size() ? v[i] : 0.0);
}
void GetDoubles(Cursor& c, std::vector<double>& v, std::size_t count) {
  // The vector may grow but never shrinks, and entries past the count keep their values.
  if (v.size() < count) v.resize(count, 0.0);
  for (std::size_t i = 0; i < count; ++i) v[i] = c.Get<double>();
}

// A state-history array in the halves' order of a version 3 file: its
// second half first.
void GetStateHistory(Cursor& c, std::vector<double>& v, std::size_t count, int version) {
  if (v.size() < count) v.resize(count, 0.0);
  const std::size_t half = count / 2;
  // With a count of 8, the first four doubles of a version 3 file go to entries 4 to 7 and the
  // next four to entries 0 to 3. Version 4 stores them in plain order.
  if (version == 3) {
    for (std::size_t i = half; i < count; ++i) v[i] = c.Get<double>();
    for (std::size_t i = 0; i < half; ++i) v[i] = c.Get<double>();
  } else {
    for (std::size_t i = 0; i < count; ++i) v[i] = c.Get<double>();
  }
}

void PutWords(Cursor& c, const std::vector<std::int16_t>& v, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) c.Put<std::int16_t>(i < v.size() ? v[i] : 0);
}
void GetWords(Cursor& c, std::vector<std::int16_t>& v, std::size_t count) {
  if (v.size() < count) v.resize(count, 0);
  for (std::size_t i = 0; i < count; ++i) v[i] = c.Get<std::int16_t>();
}

// Drops the fraction toward zero, 2.9 to 2 and -2.9 to -2. Values beyond the 32-bit range stop at
// its ends and a NaN gives INT32_MIN, since the first test is written to fail for it; a plain cast
// of such values would be undefined.
std::int32_t Truncate(double x) {
  if (!(x > -2147483648.0)) return INT32_MIN;
  if (!(x < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(x);
}

// A time in steps counted from the end of the run.
std::int32_t StepsAfterEnd(double units, double step, double end) {
  // A time of 1500 units at a step of 1 ns in a run ending at 1 us gives 500. The added 0.5 keeps
  // a quotient of 499.9999 from becoming 499. A step that is not positive gives 0 and avoids the
  // division.
  if (!(step > 0)) return 0;
  return Truncate((units * step - end) / step + 0.5);
}

// Writes the sections in the order RestoreBlock reads them. The block must have been sized from
// this same shape and this same list of events, as nothing checks the end.
void FillBlock(CThread& t, const BlockShape& shape, std::vector<unsigned char>& block,
               const std::vector<TimeBreakpoint*>& events) {
  Cursor c(block);
  // The count stands at the head so that ReadFile can work out the expected size before it
  // allocates. It is written again in front of the events, and the two must agree on reading.
  c.Put<std::int32_t>(static_cast<std::int32_t>(events.size()));
  PutDoubles(c, t.solution, shape.vectorDoubles);
  // The times after the first two solution copies are written for the layout; RestoreBlock passes
  // over them.
  c.Put<double>(t.time);
  PutDoubles(c, t.acceptedSolution[0], shape.vectorDoubles);
  c.Put<double>(t.lastTimePoint);
  PutDoubles(c, t.acceptedSolution[1], shape.vectorDoubles);
  if (const StateFileFamilyHooks& hooks = StateFileHooks(); hooks.saveHistory)
    for (std::size_t i = 0; i < shape.histories; ++i) {
      // Starts as zeros, so an entry the hook leaves alone is stored as 0.
      double values[6] = {};
      hooks.saveHistory(t, static_cast<int>(i), values);
      for (double v : values) c.Put<double>(v);
    }
  else
    c.Skip(shape.histories * 6 * 8);
  PutDoubles(c, t.state, shape.stateDoubles);
  PutDoubles(c, t.stateDerivative, shape.stateDoubles);
  for (DtoAInterfaceDevice* d : DevicesOf<DtoAInterfaceDevice>(t, kFamDtoA)) {
    for (double v : {d->switchTime, d->switchStart, d->rlowNew, d->rlowOld, d->rhighNew, d->rhighOld})
      c.Put<double>(v);
    // Device states go out as doubles like the rest of the record, and Truncate turns them back
    // into integers on reading. The applied state after it is stored but not restored.
    c.Put<double>(d->presentState);
    c.Put<double>(d->appliedState);
  }
  for (AtoDInterfaceDevice* d : DevicesOf<AtoDInterfaceDevice>(t, kFamAtoD)) {
    c.Put<double>(d->presentState);
    c.Put<double>(d->newState);
    c.Put<double>(d->lastState);
  }
  for (CDacRecord* d : DevicesOf<CDacRecord>(t, kFamDac)) {
    c.Put<double>(d->previousCode);
    c.Put<double>(d->newCode);
    c.Put<double>(d->codeBeforeChange);
    c.Put<double>(d->lastChange);
    c.Put<double>(d->outputValue);
  }
  for (AdcDevice* d : DevicesOf<AdcDevice>(t, kFamAdc)) {
    c.Put<double>(d->code);
    c.Put<double>(d->previousCode);
  }
  // Stands in for the network's arrays when there is none, so that no null pointer is followed;
  // the word counts are then 0 and nothing is written.
  static const std::vector<std::int16_t> kNone;
  DigitalNetwork* net = t.digitalNetwork.get();
  PutWords(c, net ? net->NodeState : kNone, shape.nodeWords);
  PutWords(c, net ? net->NodeProjected : kNone, shape.nodeWords);
  PutWords(c, net ? net->NodePrevious : kNone, shape.nodeWords);
  PutWords(c, net ? net->OutputDriven : kNone, shape.slotWords);
  PutWords(c, net ? net->OutputProjected : kNone, shape.slotWords);
  c.Put<double>(t.dt);
  c.Put<double>(t.time);
  for (double s : t.stepSizes) c.Put<double>(s);
  const double step = t.digitalTimeStep, end = t.stopTime;
  c.Put<std::int32_t>(static_cast<std::int32_t>(events.size()));
  for (TimeBreakpoint* e : events) {
    // Times are stored relative to the end of this run, so a later run that starts from the file
    // counts them from its own beginning.
    const std::int32_t time = StepsAfterEnd(e->time, step, end);
    // The live event takes the same time, as the file gives it to the next run.
    e->time = static_cast<std::uint32_t>(std::max<std::int32_t>(time, 0));
    c.Put<std::int32_t>(time);
    c.Put<std::int32_t>(e->firstId);
    c.Put<std::int32_t>(e->secondId);
    c.Put<std::int32_t>(e->value);
    c.Put<std::uint8_t>(e->strengthLow);
    c.Put<std::uint8_t>(e->strengthHigh);
  }
  // The step goes with the data because pin transition times are counted in it; the reader needs
  // it to convert them to its own step.
  c.Put<double>(step);
  c.Put<double>(end);
  // Each gate takes two passes over its outputs: first the present words and delays of all of
  // them, then all their transitions. Joining the loops would interleave the two kinds and change
  // the file's layout.
  for (PinDelayRecord* r : PinDelayGates(net)) {
    for (const PinDelayRecord::Output& o : r->outputs) {
      c.Put<std::int32_t>(o.word);
      c.Put<std::int32_t>(o.low);
      c.Put<std::int32_t>(o.high);
      // Fills eight bytes of the entry that carry no value here; the reader skips them.
      c.Put<double>(0.0);
      c.Put<std::int32_t>(o.delay[1]);
    }
    for (const PinDelayRecord::Output& o : r->outputs) {
      const PinTransitionRecord& p = o.transition;
      // A transition before the end of the run would come out negative, so it is stored as 0, the
      // start of the next run.
      c.Put<std::int32_t>(std::max(0, StepsAfterEnd(p.previousTime, step, end)));
      c.Put<std::int32_t>(p.previousWord);
      c.Put<std::int32_t>(p.previousKind);
      c.Put<std::int32_t>(std::max(0, StepsAfterEnd(p.time, step, end)));
      c.Put<std::int32_t>(p.word);
      c.Put<std::int32_t>(p.kind);
    }
  }
}

// One event as read from the block. Events are gathered in a list and scheduled by ReadFile only
// after the whole block has been accepted.
struct StoredEvent {
  std::int32_t time, node, gate, word;
  std::uint8_t low, high;
};

// Copies the block back; false when a stored event names a node or gate the
// circuit does not have.
bool RestoreBlock(CThread& t, const BlockShape& shape, std::vector<unsigned char>& block, int version,
                  std::vector<StoredEvent>& events) {
  Cursor c(block);
  // Passes the leading event count, which is picked up from the block's start when the events are
  // reached.
  c.Skip(4);
  GetDoubles(c, t.solution, shape.vectorDoubles);
  c.Skip(8);
  GetDoubles(c, t.acceptedSolution[0], shape.vectorDoubles);
  c.Skip(8);
  GetDoubles(c, t.acceptedSolution[1], shape.vectorDoubles);
  // Must move on by six doubles per history whether or not the hook is set, or every later section
  // would be read from the wrong offset.
  if (const StateFileFamilyHooks& hooks = StateFileHooks(); hooks.restoreHistory)
    for (std::size_t i = 0; i < shape.histories; ++i) {
      double values[6];
      for (double& v : values) v = c.Get<double>();
      hooks.restoreHistory(t, static_cast<int>(i), values);
    }
  else
    c.Skip(shape.histories * 6 * 8);
  GetStateHistory(c, t.state, shape.stateDoubles, version);
  GetStateHistory(c, t.stateDerivative, shape.stateDoubles, version);
  for (DtoAInterfaceDevice* d : DevicesOf<DtoAInterfaceDevice>(t, kFamDtoA)) {
    for (double* v : {&d->switchTime, &d->switchStart, &d->rlowNew, &d->rlowOld, &d->rhighNew, &d->rhighOld})
      *v = c.Get<double>();
    // Truncate also covers a stored double that no integer can hold. The skip after it passes the
    // applied state, so the device keeps the one it has.
    d->presentState = Truncate(c.Get<double>());
    c.Skip(8);
  }
  for (AtoDInterfaceDevice* d : DevicesOf<AtoDInterfaceDevice>(t, kFamAtoD)) {
    d->presentState = Truncate(c.Get<double>());
    d->newState = Truncate(c.Get<double>());
    // Passes the stored last state, which the device does not take back.
    c.Skip(8);
  }
  // These fields are taken as doubles without conversion, in the order FillBlock put them.
  for (CDacRecord* d : DevicesOf<CDacRecord>(t, kFamDac)) {
    d->previousCode = c.Get<double>();
    d->newCode = c.Get<double>();
    d->codeBeforeChange = c.Get<double>();
    d->lastChange = c.Get<double>();
    d->outputValue = c.Get<double>();
  }
  for (AdcDevice* d : DevicesOf<AdcDevice>(t, kFamAdc)) {
    d->code = Truncate(c.Get<double>());
    d->previousCode = Truncate(c.Get<double>());
  }
  DigitalNetwork* net = t.digitalNetwork.get();
  if (net) {
    GetWords(c, net->NodeState, shape.nodeWords);
    GetWords(c, net->NodeProjected, shape.nodeWords);
    GetWords(c, net->NodePrevious, shape.nodeWords);
    GetWords(c, net->OutputDriven, shape.slotWords);
    GetWords(c, net->OutputProjected, shape.slotWords);
  } else {
    c.Skip((3 * shape.nodeWords + 2 * shape.slotWords) * 2);
  }
  t.dt = c.Get<double>();
  // The saved time is passed over, so the context's own time is left alone.
  c.Skip(8);
  for (double& s : t.stepSizes) s = c.Get<double>();
  std::int32_t leading = 0;
  std::memcpy(&leading, block.data(), 4);
  const std::int32_t count = c.Get<std::int32_t>();
  // The block's size was checked for the leading count only.
  if (count != leading) return false;
  // Without a network both limits are 0, and only events with node 0 and gate 0 are accepted.
  const int nodes = net ? net->NodeCount : 0, gates = net ? net->GateCount : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    StoredEvent e{};
    e.time = c.Get<std::int32_t>();
    e.node = c.Get<std::int32_t>();
    e.gate = c.Get<std::int32_t>();
    e.word = c.Get<std::int32_t>();
    e.low = c.Get<std::uint8_t>();
    e.high = c.Get<std::uint8_t>();
    // Zero is allowed for both numbers, and the upper limits are inclusive. One event out of range
    // ends the reading, so none of the list is scheduled.
    if (e.node < 0 || e.node > nodes || e.gate < 0 || e.gate > gates || e.low > kMaxStrength ||
        e.high > kMaxStrength)
      return false;
    events.push_back(e);
  }
  const double savedStep = c.Get<double>();
  c.Skip(8);
  const double step = t.digitalTimeStep;
  // Turns a count of saved steps into present ones: 500 steps of 1 ns become 1000 steps of 0.5 ns.
  // If either step is not positive there is no ratio to use and the count stays as it is.
  auto scale = [&](std::int32_t steps) {
    if (!(step > 0) || !(savedStep > 0)) return steps;
    return Truncate(steps * savedStep / step + 0.5);
  };
  for (PinDelayRecord* r : PinDelayGates(net)) {
    for (PinDelayRecord::Output& o : r->outputs) {
      o.word = static_cast<std::int16_t>(c.Get<std::int32_t>());
      // Strengths outside 0 to 63 are brought to the nearest end, so 70 becomes 63, whereas for an
      // event they refuse the file. The clamp comes before the cast to eight bits, which would
      // otherwise wrap 256 to 0.
      o.low = static_cast<std::uint8_t>(std::clamp<std::int32_t>(c.Get<std::int32_t>(), 0, kMaxStrength));
      o.high = static_cast<std::uint8_t>(std::clamp<std::int32_t>(c.Get<std::int32_t>(), 0, kMaxStrength));
      c.Skip(8);
      o.delay[1] = c.Get<std::int32_t>();
    }
    for (PinDelayRecord::Output& o : r->outputs) {
      PinTransitionRecord& p = o.transition;
      p.previousTime = scale(c.Get<std::int32_t>());
      p.previousWord = static_cast<std::int16_t>(c.Get<std::int32_t>());
      p.previousKind = static_cast<std::int16_t>(c.Get<std::int32_t>());
      p.time = scale(c.Get<std::int32_t>());
      p.word = static_cast<std::int16_t>(c.Get<std::int32_t>());
      p.kind = static_cast<std::int16_t>(c.Get<std::int32_t>());
    }
  }
  return true;
}

// The largest step of the history stands in for every zero in it; with
// none at all the largest step of the analysis does.
void FillStepHistory(CThread& t) {
  // A present step of 0 with a history of 2 ns, 0 and 1 ns gives 2 ns for both zeros. TMAX is used
  // only if no step is above 0.
  double u = std::max(0.0, t.dt);
  for (double s : t.stepSizes) u = std::max(u, s);
  if (u == 0) u = t.TMAX;
  if (t.dt == 0) t.dt = u;
  for (double& s : t.stepSizes)
    if (s == 0) s = u;
}

// Gives the message here and returns kErrAlreadyReported in place of the file code.
int ReportFileProblem(CThread& t, const std::string& name, int code) {
  ReportMessage(&t, 0, "dME", static_cast<CMDIView*>(nullptr), "File:", name.c_str(), code);
  return kErrAlreadyReported;
}

// Used wherever the file opened but does not fit: another version, a size that differs from the
// circuit's, a block cut short or an event out of range.
int ReportMismatch(CThread& t, const std::string& name) {
  ReportMessage(&t, 0, "E", kMsgStateVariablesMismatch, name.c_str());
  return kErrAlreadyReported;
}

int WriteFile(CThread& t, const std::string& name) {
  const BlockShape shape(t);
  // Collected once and used for both the size and the contents, so the two cannot differ.
  std::vector<TimeBreakpoint*> events = PendingEvents(t);
  const std::uint64_t bytes = shape.Bytes(events.size());
  // The byte count is stored as a signed 32-bit integer, and the reader refuses a negative one.
  if (bytes > 0x7FFFFFFFu) return kErrOutOfMemory;
  std::vector<unsigned char> block;
  try {
    // The zero fill matters: sections passed with Skip go to the file as they are here.
    block.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  FillBlock(t, shape, block, events);
  CBinFile file;
  // File codes are returned without a message on this path, while ReadFile reports them itself.
  if (const int code = file.OpenWrite(name.c_str())) return code;
  file.WriteHeader(kStateVariablesTag, kStateVariablesWriteVersion);
  file.WriteInt(static_cast<std::int32_t>(bytes));
  file.Write(block.data(), block.size());
  // Close renames the finished file over the old one; a failure leaves it.
  return file.Close();
}

int ReadFile(CThread& t, const std::string& name) {
  CBinFile file;
  std::int32_t version = 0;
  if (file.OpenRead(name.c_str()) || file.ReadHeader(kStateVariablesTag, &version)) {
    // The status is taken before Close, here and after the block is read, so that closing has no
    // influence on the code that is reported.
    const int code = file.status;
    file.Close();
    return ReportFileProblem(t, name, code);
  }
  if (version != 3 && version != 4) {
    file.Close();
    return ReportMismatch(t, name);
  }
  const std::int32_t stored = file.ReadInt();
  // These are the first four bytes of the block itself, read ahead because the expected size
  // depends on them.
  const std::int32_t eventCount = file.ReadInt();
  const BlockShape shape(t);
  // The signs are tested before the casts, which would turn -1 into a huge count. The size must
  // match exactly: one more solution entry in the circuit means 24 more bytes, and the file is
  // refused.
  if (file.status != 0 || stored < 0 || eventCount < 0 ||
      shape.Bytes(static_cast<std::uint64_t>(eventCount)) != static_cast<std::uint64_t>(stored)) {
    file.Close();
    return ReportMismatch(t, name);
  }
  std::vector<unsigned char> block;
  try {
    block.assign(static_cast<std::size_t>(stored), 0);
  } catch (const std::bad_alloc&) {
    file.Close();
    return kErrOutOfMemory;
  }
  // Puts the count read ahead back in its place, so the offsets are those FillBlock used. The
  // remaining length cannot go below zero, because an accepted size is at least 112.
  std::memcpy(block.data(), &eventCount, 4);
  file.Read(block.data() + 4, block.size() - 4);
  const int status = file.status;
  file.Close();
  if (status != 0) return ReportMismatch(t, name);
  std::vector<StoredEvent> events;
  if (!RestoreBlock(t, shape, block, version, events)) return ReportMismatch(t, name);
  // Only a transient run gets the events; other analyses take the restored values alone. A
  // negative stored time is scheduled at 0.
  if (t.analysisKind == kAnalysisTransient)
    for (const StoredEvent& e : events)
      if (const int code = t.AddBreakpoint(static_cast<std::uint32_t>(std::max(e.time, 0)), e.low, e.high,
                                           kBreakDigitalEvent, e.node, e.gate, e.word))
        return code;
  // Runs last, when the devices, the network and the events are all in place; a nonzero code from
  // it becomes the result.
  if (StateFileHooks().setupAfterRead)
    if (const int code = StateFileHooks().setupAfterRead(t)) return code;
  return 0;
}

}  // namespace

// A given name wins; an empty one is replaced by the name derived from the owner document's path.
// If that is empty too, the problem is reported and no file is touched. Any direction other than
// kStateFileWrite reads.
int StateVariablesFile(CThread& t, int direction, const std::string& name) {
  std::string path = name;
  if (path.empty() && t.ownerDocument) path = DefaultStateVariablesName(t.ownerDocument->pathName);
  if (path.empty()) return ReportFileProblem(t, path, kNoFileName);
  const int code = direction == kStateFileWrite ? WriteFile(t, path) : ReadFile(t, path);
  // Has to follow the transfer: a read replaces the step and its history, and a write stores them
  // with their zeros still in place. A failed transfer skips it.
  if (code == 0) FillStepHistory(t);
  return code;
}

}  // namespace orvx
