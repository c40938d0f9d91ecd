/*
 * Turns the enabled digital parts of a circuit into the numbered gates, nodes and index tables
 * that the digital run works on. BuildDigitalNetwork first walks the item list to collect and
 * count the parts, allocates the network from those counts, and then hands both to NetworkBuilder.
 * The builder makes a second pass that writes each gate's pins, models and device records, and
 * derives output slots, driver rows and fan-out rows from that pin list. The two passes must
 * agree, so a change to what a gate writes also needs a change in PinShare. Failures travel upward
 * as nonzero codes.
 */
#include "digital/network_build.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "digital/converters.h"
#include "digital/digital_network.h"
#include "digital/digital_run.h"
#include "digital/digital_types.h"
#include "digital/interface_devices.h"
#include "digital/primitive_texts.h"
#include "digital/stimulus.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

constexpr int kMsgFuseBeyondMap = 13250;
// These hide the equal constants of the interface header inside this namespace. Both pairs have to
// keep the same values, because the device records are created in the families picked here.
constexpr int kFamAtoD = 42, kFamDtoA = 43;
constexpr int kTypeReadOnlyMemory = 113, kTypeReadWriteMemory = 114;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

AttributeId Attr(const char* name) { return LookupAttributeIndex(name); }

std::string TextOf(const DrawingItem* part, AttributeId id) {
  const char* text = GetAttributeText(part, id);
  return text ? text : "";
}

// This and the next three tests are range checks, so they hold only while the type constants of
// each group stay consecutive. A new type placed inside a range joins that group's handling.
bool IsProgrammable(int type) { return type >= kTypePland && type <= kTypePlnxorc; }
bool IsComplementForm(int type) { return type >= kTypePlandc && type <= kTypePlnxorc; }
bool IsAndOr(int type) { return type >= kTypeAo && type <= kTypeOai; }
bool IsFlipFlop(int type) { return type >= kTypeJkff && type <= kTypeDltch; }

// What the set-up needs of one digital part.
struct DigitalPart {
  ComponentItem* item = nullptr;
  int type = 0;
  int kind = kKindNone;
  int pins = 0;
  int inputs = 0;   // the definition's input count
  int outputs = 0;  // its output count
};

// Yields 0 for a pin outside the part, a part without a node list, or a negative node. Node 0
// therefore means no digital node, and the driver and fan-out tables skip it.
int PinNode(const DigitalPart& p, int pin) {
  if (pin < 0 || pin >= p.item->nodeCount || !p.item->nodes) return 0;
  return std::max(p.item->nodes[pin], 0);
}

// A part that takes part in the digital network.
bool CollectPart(CThread& context, CNode* n, DigitalPart* out) {
  auto* item = static_cast<DrawingItem*>(n);
  if (item->kind != kItemComponent) return false;
  auto* part = static_cast<ComponentItem*>(item);
  if (!part->definition || !IsDefinitionIndex(part->definition->type)) return false;
  if (!context.IsComponentEnabled(item, context.generation.currentSection)) return false;
  const ComponentTypeEntry& row = ComponentTypeRow(part->definition->type);
  if (row.digitalKind != 1) return false;
  out->item = part;
  out->type = part->definition->type;
  out->kind = row.modelType;
  // Without a node list the part counts as having no pins, so the loops over pins do nothing
  // instead of reading through a null pointer.
  out->pins = part->nodes ? part->nodeCount : 0;
  // For the and-or gates this is the size of one input group, not the total; OneGate divides the
  // input pins by it to get the number of groups.
  out->inputs = part->definition->data1;
  if (IsProgrammable(out->type))
    out->outputs = part->definition->data2;
  else
    out->outputs = std::max(0, part->definition->PinCount() - part->definition->inputPins);
  return true;
}

// The part's share of the pin list.
std::int64_t PinShare(const DigitalPart& p) {
  // Each output is a gate of its own that adds two entries, the output node and the trailing
  // count. The fuse count bounds the input entries, since a set fuse adds at most one.
  if (IsProgrammable(p.type))
    return 2 * static_cast<std::int64_t>(p.outputs) + FuseCount(p.type, p.inputs, p.outputs);
  // One entry per pin and one for the output count. This is an upper bound for the converters: a D
  // to A part has four pins and a share of 5, but writes only its digital node and the count.
  std::int64_t share = p.pins + 1;
  if (IsAndOr(p.type)) share += 2;
  // Room for the private output node that OneGate appends to a constraint.
  if (p.type == kTypeConstraint) share += 1;
  return share;
}

// An option raised to 1 when below it.
int AtLeastOne(std::int32_t& option) {
  // The reference is to the context's option, so the raised value stays there for later readers as
  // well.
  if (option < 1) option = 1;
  return option;
}

// Gives 0 for a blank, failing or non-finite text, which the callers take as not set. The fraction
// is dropped, so 2.7 gives 2, while 0.5 gives 0 and also counts as not set.
int AttributeNumber(CThread& context, DrawingItem* part, const char* name) {
  const std::string text = TextOf(part, Attr(name));
  if (text.find_first_not_of(" \t") == std::string::npos) return 0;
  std::string error;
  const double value = EvaluateTextWithResult(text.c_str(), &error, &context, 0);
  if (!error.empty() || !std::isfinite(value)) return 0;
  // The clamp comes before the cast because converting a double beyond the range of int is
  // undefined.
  return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

// A missing model or an index outside its values reads as 0, so callers need no check when a
// parameter name is not found or the part has no timing model.
double ModelValue(const ModelRecord* model, int index) {
  if (!model || index < 0 || At(index) >= model->ModelValues.size()) return 0;
  return model->ModelValues[At(index)];
}

// Works with two cursors that only move forward: the current gate number and the next free pin
// entry. A gate's entries are its inputs, then its outputs, then the output count. The and-or
// gates put group size and group count between inputs and outputs.
class NetworkBuilder {
 public:
  NetworkBuilder(CThread& context, DigitalNetwork& net, std::vector<DigitalPart> parts, int circuitNodes)
      : t_(context), n_(net), parts_(std::move(parts)), circuitNodes_(circuitNodes) {}

  // The steps depend on each other: OutputSlots counts the drivers of each node, DriverRows sizes
  // its rows from those counts, and the closing loop reads the first driver slot of each node. The
  // builder is good for one run, as nothing resets its cursors.
  int Build(int pinListLength) {
    int constraints = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      DigitalPart& p = parts_[i];
      const int rc = IsProgrammable(p.type) ? Programmable(p) : OneGate(p, &constraints);
      if (rc) return rc;
    }
    // Closes the pin range of the last gate, which has no following StartGate to mark where its
    // entries end.
    if (gate_ + 1 < static_cast<int>(n_.GatePinStart.size()))
      n_.GatePinStart[At(gate_ + 1)] = static_cast<std::int16_t>(at_);
    // Pin entries beyond the counted length mean the counts disagree.
    if (at_ > pinListLength + 1) return kErrAlreadyReported;
    for (int node : interfaceNodes_)
      if (node > 0 && node <= n_.NodeCount) n_.NodeHasInterface[At(node)] = 1;
    Strengths();
    if (const int rc = OutputSlots()) return rc;
    if (const int rc = DriverRows()) return rc;
    if (const int rc = FanoutRows()) return rc;
    // Each node starts at level X with the strength of its first driver. The read of the first
    // slot is valid because DriverRows gives even an undriven node one slot, holding gate 0.
    for (int node = 1; node <= n_.NodeCount; ++node) {
      const int slot = n_.NodeDriverStart[At(node)];
      const int word = MakeWord(kLevelX, n_.DriverStrength(slot, node, kLevelX, n_.DriverGates[At(slot)]));
      n_.SetNodeWord(node, word);
    }
    return 0;
  }

 private:
  // Past the end of the list the value is dropped but the cursor still advances, so Build can see
  // the overrun afterwards and no memory is overwritten.
  void Put(int value) {
    if (at_ < static_cast<int>(n_.GatePins.size())) n_.GatePins[At(at_)] = static_cast<std::int16_t>(value);
    ++at_;
  }

  // The type-specific step: the gate's own record.
  int OwnRecord(DigitalPart& p, int gate) {
    // Runs before StartGate, so the gate number is passed in and the gate's part and type entries
    // are not filled yet. Code called from here must not read them.
    DrawingItem* part = p.item;
    std::vector<std::string> names;
    auto pinNames = [&] {
      PrimitivePins pins;
      for (int pin = 0; pin < p.pins; ++pin) pins.names.emplace_back(p.item->definition->StoredPinName(pin));
      pins.inputs = p.item->definition->inputPins;
      if (p.type == kTypePindly) {
        // Paths, enables and references come before the outputs.
        pins.inputs = p.pins - p.outputs;
        pins.enables = p.item->definition->data2;
        // Of the pins, one path and one output belong to each output, and the enables are counted
        // by the definition; the rest are references. With 7 pins, 2 outputs and 1 enable, 5 pins
        // precede the outputs and 7 - 4 - 1 = 2 are references.
        pins.references = std::max(0, p.pins - 2 * p.outputs - pins.enables);
      }
      return pins;
    };
    try {
      if (IsFlipFlop(p.type)) {
        n_.GateObject[At(gate)] = std::make_shared<FlipFlopRecord>();
        return 0;
      }
      switch (p.type) {
        case kTypeStim: {
          std::string command = TextOf(part, Attr("COMMAND"));
          const auto a = command.find_first_not_of(' '), b = command.find_last_not_of(' ');
          // Braces are removed only as a pair around the whole command, together with the spaces
          // outside them: "  {0 1} " becomes "0 1". A command without the pair is passed on
          // unchanged.
          if (a != std::string::npos && command[a] == '{' && command[b] == '}')
            command = command.substr(a + 1, b - a - 1);
          return GetStim(t_, part, p.pins, command, TextOf(part, Attr("FORMAT")));
        }
        case kTypeDigitalSwitch:
          // A switch is a stimulus with a fixed command, and a state part below is one whose
          // single value comes from its attribute, so both share the stimulus path.
          return GetStim(t_, part, p.pins, "0 1", "1");
        case kTypeDigitalState:
          return GetStim(t_, part, p.pins, "0 " + TextOf(part, kAttrIdValue), "1");
        case kTypeFileStim: {
          std::string file = TextOf(part, kAttrIdFile);
          std::erase(file, '"');
          std::vector<std::string> nodes;
          for (int pin = 0; pin < p.pins; ++pin) {
            const int node = PinNode(p, pin);
            // A pin on node 0 gets an empty name rather than being left out, which keeps the list
            // in step with the pins. The names must have been set by NameDigitalNodes before the
            // build.
            nodes.push_back(node > 0 && At(node) < t_.digitalNames.size() ? t_.digitalNames[At(node)]
                                                                          : std::string());
          }
          return ReadStimulusFile(t_, part, nodes, file, TextOf(part, Attr("SIGNAMES")));
        }
        case kTypeLogicexp:
          return ParseLogicText(n_, part, TextOf(part, Attr("LOGIC")), gate, pinNames());
        case kTypePindly:
          return ParsePinDelayText(n_, part, TextOf(part, Attr("PINDELAY")), gate, pinNames());
        case kTypeConstraint:
          return ParseConstraintText(n_, part, TextOf(part, Attr("CONSTRAINT")), gate, pinNames());
        default:
          return 0;
      }
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
  }

  // A failure of a part's own record: reported once with the part's place.
  int RecordFailure(DigitalPart& p, int code) {
    // Running out of memory is passed up unchanged, without a message or location. A failure that
    // already has its message only gets the location added.
    if (code == kErrOutOfMemory) return code;
    if (code != kErrAlreadyReported)
      ReportMessage(&t_, 0, "dLE", static_cast<CMDIView*>(nullptr), p.item->place.macroInstance, code);
    SetErrorLocation(t_, p.item);
    return kErrAlreadyReported;
  }

  // The timing model (MODEL for the interfaces, else TIMING MODEL) and the
  // I/O model; a missing one ends the set-up with the lookup's code.
  int Models(DigitalPart& p, ModelRecord** timing, ModelRecord** io) {
    *timing = *io = nullptr;
    int rc = 0;
    // A part of no model kind has no timing model and leaves the pointer null, but the I/O model
    // below is still required of it.
    if (p.kind != kKindNone) {
      const AttributeId attr =
          p.kind == kKindDoutput || p.kind == kKindDinput ? kAttrIdModel : Attr("TIMING MODEL");
      const int entry = AttachPartModel(t_, p.item, static_cast<int>(attr));
      if (entry < 0) return kErrAlreadyReported;
      *timing = LookupModel(t_, p.item, -1, entry, &rc);
      if (!*timing) return rc ? rc : kErrAlreadyReported;
      // A DOUTPUT without a load resistance loads its node with 1/GMIN.
      if (p.kind == kKindDoutput && t_.options.GMIN != 0 && ModelValue(*timing, 0) == 0)
        SetModelParameter(**timing, 0, 1.0 / t_.options.GMIN);
    }
    const int entry = AttachPartModel(t_, p.item, static_cast<int>(kAttrIdIoModel));
    if (entry < 0) return kErrAlreadyReported;
    *io = LookupModel(t_, p.item, kModelUio, entry, &rc);
    if (!*io) return rc ? rc : kErrAlreadyReported;
    return 0;
  }

  // The increment comes first, so gates are numbered from 1 and gate 0 never exists. The driver
  // and fan-out tables rely on this to use 0 for no gate.
  int StartGate(DigitalPart& p) {
    ++gate_;
    const auto g = At(gate_);
    n_.GatePinStart[g] = static_cast<std::int16_t>(at_);
    n_.GatePart[g] = p.item;
    n_.GateComponentType[g] = static_cast<std::int16_t>(p.type);
    n_.GateModelKind[g] = static_cast<std::int16_t>(p.kind);
    return gate_;
  }

  int OneGate(DigitalPart& p, int* constraints) {
    const int gate = gate_ + 1;
    if (const int rc = OwnRecord(p, gate)) return RecordFailure(p, rc);
    StartGate(p);
    const auto g = At(gate);
    ModelRecord *timing = nullptr, *io = nullptr;
    if (const int rc = Models(p, &timing, &io)) return rc;
    n_.GateTimingModel[g] = timing;
    n_.GateIoModel[g] = io;
    // One zeroed delay per value of the timing model, so the delays can be indexed like the
    // model's parameters.
    if (timing) n_.GateDelays[g].assign(timing->ModelValues.size(), 0);
    n_.GateDelaySelect[g] = static_cast<std::int16_t>(GateDelaySelectOf(t_, p.item));
    CDevice* device = nullptr;
    int count = 1;
    switch (p.type) {
      case kRowDigitalInput: {  // D to A: the digital node only
        Put(PinNode(p, 3));
        // With no outputs the single entry counts as an input, so the gate appears in the fan-out
        // row of its digital node and not among its drivers.
        count = 0;
        int rc = 0;
        auto* d = NewDeviceRecord<DtoAInterfaceDevice>(t_.families[kFamDtoA]);
        if (!d) return kErrOutOfMemory;
        d->digitalNode = PinNode(p, 3);
        d->interfaceNode = PinNode(p, 0);
        d->lowNode = PinNode(p, 1);
        d->highNode = PinNode(p, 2);
        // The output stage is two resistors meeting at the interface node, one from the high node
        // and one from the low node. LoadDtoA sets their values during the run, so the device
        // keeps both pointers.
        d->rhigh = static_cast<CResistorRecord*>(
            AddAuxResistor(t_, 1, d->highNode, d->interfaceNode, &rc, d, "rhigh"));
        if (!d->rhigh) return rc ? rc : kErrOutOfMemory;
        d->rlow = static_cast<CResistorRecord*>(
            AddAuxResistor(t_, 1, d->lowNode, d->interfaceNode, &rc, d, "rlow"));
        if (!d->rlow) return rc ? rc : kErrOutOfMemory;
        d->gate = gate;
        interfaceNodes_.push_back(d->digitalNode);
        device = d;
        break;
      }
      case kRowDigitalOutput: {  // A to D: its digital node is the output
        // The output count stays 1, so this entry makes the gate a driver of the digital node; the
        // analog pins never enter the pin list.
        Put(PinNode(p, 2));
        auto* d = NewDeviceRecord<AtoDInterfaceDevice>(t_.families[kFamAtoD]);
        if (!d) return kErrOutOfMemory;
        d->digitalNode = PinNode(p, 2);
        d->analogNode = PinNode(p, 0);
        d->referenceNode = PinNode(p, 1);
        d->gate = gate;
        device = d;
        break;
      }
      case kRowAdc: {
        for (int pin = 3; pin < p.pins; ++pin) Put(PinNode(p, pin));
        auto* d = NewDeviceRecord<AdcDevice>(t_.families[kFamAdc]);
        if (!d) return kErrOutOfMemory;
        d->inputNode = PinNode(p, 0);
        d->referenceNode = PinNode(p, 1);
        d->groundNode = PinNode(p, 2);
        d->statusNode = PinNode(p, 4);
        d->overRangeNode = PinNode(p, 5);
        d->bitCount = p.inputs;
        try {
          // The data nodes are stored from the last pin back to pin 6. With 8 data pins, pin 13
          // becomes element 0 and pin 6 element 7.
          for (int pin = p.pins - 1; pin >= 6; --pin) d->dataNodes.push_back(PinNode(p, pin));
        } catch (const std::bad_alloc&) {
          return kErrOutOfMemory;
        }
        d->gate = gate;
        d->selector = n_.GateDelaySelect[g];
        device = d;
        break;
      }
      case kRowDac: {
        for (int pin = 3; pin < p.pins; ++pin) Put(PinNode(p, pin));
        count = 0;
        auto* d = NewDeviceRecord<CDacRecord>(t_.families[kFamDac]);
        if (!d) return kErrOutOfMemory;
        d->output = PinNode(p, 0);
        d->reference = PinNode(p, 1);
        d->ground = PinNode(p, 2);
        d->bitCount = p.inputs;
        try {
          for (int pin = 3; pin < p.pins; ++pin) {
            d->inputs.push_back(PinNode(p, pin));
            // The digital inputs feed an analog output, so their nodes are flagged later, like the
            // digital node of a D to A device.
            interfaceNodes_.push_back(PinNode(p, pin));
          }
        } catch (const std::bad_alloc&) {
          return kErrOutOfMemory;
        }
        d->gate = gate;
        d->selector = n_.GateDelaySelect[g];
        device = d;
        break;
      }
      default:
        if (IsAndOr(p.type)) {
          // Inputs, then the group size and count, then the output.
          for (int pin = 0; pin + 1 < p.pins; ++pin) Put(PinNode(p, pin));
          const int size = std::max(p.inputs, 1);
          Put(size);
          // The last pin is the output and the others divide evenly into groups. With 5 pins and 2
          // inputs per group this is 4 / 2 = 2 groups, and the entries are four inputs, 2, 2, the
          // output and the count 1.
          Put((p.pins - 1) / size);
          Put(PinNode(p, p.pins - 1));
        } else {
          for (int pin = 0; pin < p.pins; ++pin) Put(PinNode(p, pin));
          if (IsFlipFlop(p.type) && at_ >= 2 && at_ <= static_cast<int>(n_.GatePins.size())) {
            // The last two pins are the outputs, and the list holds them in the opposite order to
            // the part. The swap must come before the output count is appended, since it addresses
            // the last two entries.
            std::swap(n_.GatePins[At(at_ - 1)], n_.GatePins[At(at_ - 2)]);
            count = 2;
          } else if (p.type == kTypeStim || p.type == kTypeFileStim) {
            count = p.pins;
          } else if (p.type == kTypeLogicexp || p.type == kTypePindly) {
            count = p.outputs;
          } else if (p.type == kTypeConstraint) {
            // A constraint drives no circuit node, so it gets one of its own, numbered after the
            // circuit's nodes. With 40 circuit nodes the second constraint drives node 42. Its
            // pins all remain inputs.
            Put(circuitNodes_ + ++*constraints);
          }
        }
        break;
    }
    Put(count);
    // Purely digital gates arrive here with a null device.
    if (const int rc = BindDevice(t_, device, p.type, timing, nullptr, p.item)) return rc;
    return 0;
  }

  // One gate per output, sharing the part's fuse map.
  int Programmable(DigitalPart& p) {
    const int first = gate_ + 1;
    // The map is read once and left with the first gate, from where it is fetched and shared with
    // the gates of the other outputs.
    if (const int rc = ReadFuseMap(n_, p.item, first, FuseCount(p.type, p.inputs, p.outputs)))
      return RecordFailure(p, rc);
    std::shared_ptr<GateRecord> record = n_.GateObject[At(first)];
    const auto* map = dynamic_cast<const FuseMap*>(record.get());
    if (!map) return kErrAlreadyReported;
    ModelRecord *timing = nullptr, *io = nullptr;
    if (const int rc = Models(p, &timing, &io)) return rc;
    const int stride0 = IsComplementForm(p.type) ? 2 : 1;
    // The default layout is one row per output with the inputs in order, each complement fuse
    // right after its true fuse. For a complement form with 3 inputs, input 2 of output 1 is at 1
    // * 6 + 2 * 2 = 10 and its complement at 11.
    std::int64_t s0 = 0, c = 1, stride = stride0, rowLength = stride0 * static_cast<std::int64_t>(p.inputs);
    if (map->fromJedec) {
      s0 = static_cast<std::int64_t>(ModelValue(timing, ModelParamIndex(kKindProgrammable, "OFFSET")));
      // Kept as a distance from the true fuse, because it is added to an address that already
      // contains the offset.
      c = static_cast<std::int64_t>(ModelValue(timing, ModelParamIndex(kKindProgrammable, "COMPOFFSET"))) -
          s0;
      const double inScale = ModelValue(timing, ModelParamIndex(kKindProgrammable, "INSCALE"));
      const double outScale = ModelValue(timing, ModelParamIndex(kKindProgrammable, "OUTSCALE"));
      // The input scale also resets the row length, and a positive output scale then overrides it,
      // so the order matters. With 10 inputs, an input scale of 4 gives rows of 40; an output
      // scale of 44 makes them 44.
      if (inScale > 0) {
        stride = static_cast<std::int64_t>(inScale);
        rowLength = stride * p.inputs;
      }
      if (outScale > 0) rowLength = static_cast<std::int64_t>(outScale);
    }
    const auto size = static_cast<std::int64_t>(map->fuses.size());
    auto fuse = [&](std::int64_t at, bool* set) {
      // The model's offsets and scales can place a fuse before or after the map, so both ends are
      // checked. One such address ends the build with a message at the part.
      if (at < 0 || at >= size) {
        ReportMessage(&t_, 0, "dNE", static_cast<CMDIView*>(nullptr), static_cast<DrawingItem*>(p.item),
                      kMsgFuseBeyondMap);
        SetErrorLocation(t_, p.item);
        return false;
      }
      *set = map->fuses[At(static_cast<int>(at))] != 0;
      return true;
    };
    for (int r = 0; r < p.outputs; ++r) {
      const int gate = StartGate(p);
      const auto g = At(gate);
      n_.GateObject[g] = record;
      n_.GateTimingModel[g] = timing;
      n_.GateIoModel[g] = io;
      const std::int64_t rowStart = s0 + r * rowLength;
      for (int i = 0; i < p.inputs; ++i) {
        bool on = false, complement = false;
        const std::int64_t at = rowStart + i * stride;
        if (!fuse(at, &on)) return kErrAlreadyReported;
        if (on) Put(PinNode(p, i));
        if (IsComplementForm(p.type)) {
          if (!fuse(at + c, &complement)) return kErrAlreadyReported;
          // A negative node marks a complemented input. When both fuses are set only the true one
          // is listed, which keeps to the one entry per input that PinShare allows for.
          if (complement && !on) Put(-PinNode(p, i));
        }
      }
      Put(PinNode(p, p.inputs + r));
      Put(1);
      n_.GateDelaySelect[g] = static_cast<std::int16_t>(GateDelaySelectOf(t_, p.item));
      if (timing) n_.GateDelays[g].assign(timing->ModelValues.size(), 0);
    }
    return BindDevice(t_, nullptr, p.type, timing, nullptr, p.item);
  }

  void Strengths() {
    double& digdrvf = t_.options.DIGDRVF;
    double& digdrvz = t_.options.DIGDRVZ;
    const int drvl = ModelParamIndex(kKindIo, "DRVL"), drvh = ModelParamIndex(kKindIo, "DRVH");
    for (int gate = 1; gate <= n_.GateCount; ++gate) {
      const auto g = At(gate);
      const auto* io = static_cast<const ModelRecord*>(n_.GateIoModel[g]);
      // A gate without an I/O model is given 50 for both drive values.
      const double low = io ? ModelValue(io, drvl) : 50, high = io ? ModelValue(io, drvh) : 50;
      n_.GateLowStrength[g] = n_.GateDriveLow[g] =
          static_cast<std::uint8_t>(DriveStrength(low, digdrvf, digdrvz));
      n_.GateHighStrength[g] = n_.GateDriveHigh[g] =
          static_cast<std::uint8_t>(DriveStrength(high, digdrvf, digdrvz));
    }
  }

  int OutputSlots() {
    int total = 0;
    drivers_.assign(At(n_.NodeCount) + 2, 0);
    for (int gate = 1; gate <= n_.GateCount; ++gate) {
      const int outputs = n_.OutputCount(gate);
      total += outputs;
      // The running total is the end of each gate's slots: gates with 1, 2 and 1 outputs get the
      // ends 1, 3 and 4.
      n_.GateOutputEnd[At(gate)] = static_cast<std::int16_t>(total);
      for (int k = 1; k <= outputs; ++k) {
        const int node = std::abs(n_.OutputNode(gate, k));
        if (node > n_.NodeCount) return kErrAlreadyReported;
        // Outputs on node 0 are counted in element 0, which DriverRows never reads.
        ++drivers_[At(node)];
      }
    }
    if (total > kMaxDigitalIndex) return kErrAlreadyReported;
    n_.OutputSlotCount = total;
    try {
      const std::size_t s = At(total) + 2;
      for (auto* a : {&n_.OutputProjected, &n_.OutputDriven}) a->assign(s, 0);
      for (auto* a : {&n_.OutputEventTime, &n_.OutputRiseLoadDelay, &n_.OutputFallLoadDelay}) a->assign(s, 0);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    return 0;
  }

  int DriverRows() {
    int total = 0;
    for (int node = 1; node <= n_.NodeCount; ++node) {
      n_.NodeDriverStart[At(node)] = static_cast<std::int16_t>(total);
      // A node without drivers still takes one slot. Driver counts of 2, 0 and 1 give the row
      // starts 0, 2 and 3, with 4 closing the last row.
      total += std::max(1, drivers_[At(node)]);
      if (total > kMaxDigitalIndex) return kErrAlreadyReported;
    }
    n_.NodeDriverStart[At(n_.NodeCount) + 1] = static_cast<std::int16_t>(total);
    try {
      n_.DriverGates.assign(At(total) + 1, -1);
      n_.DriverTypes.assign(At(total) + 1, 0);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    for (int gate = 1; gate <= n_.GateCount; ++gate)
      for (int k = 1; k <= n_.OutputCount(gate); ++k) {
        const int node = std::abs(n_.OutputNode(gate, k));
        if (node == 0) continue;
        // Takes the first free slot of the row. One is left for each output because the rows were
        // sized from the same outputs, so drivers stand in gate order.
        for (int s = n_.NodeDriverStart[At(node)]; s < n_.NodeDriverStart[At(node) + 1]; ++s)
          if (n_.DriverGates[At(s)] == -1) {
            n_.DriverGates[At(s)] = static_cast<std::int16_t>(gate);
            n_.DriverTypes[At(s)] = n_.GateComponentType[At(gate)];
            break;
          }
      }
    for (std::int16_t& slot : n_.DriverGates)
      if (slot == -1) slot = 0;
    return 0;
  }

  // The input entries of a gate: everything before its outputs, less the
  // group size and count of the and-or gates.
  template <class Visit>
  void EachInput(int gate, Visit visit) {
    // PinEnd lies behind the output count, so the count and the outputs are taken off. In the
    // and-or example with 8 entries this leaves 6, and dropping the group size and count leaves
    // the 4 inputs.
    const int start = n_.PinStart(gate), end = n_.PinEnd(gate) - 1 - n_.OutputCount(gate);
    const int last = IsAndOr(n_.GateComponentType[At(gate)]) ? end - 2 : end;
    // The sign only marks a complemented input, so it is removed to get the node.
    for (int at = start; at < last; ++at) visit(std::abs(static_cast<int>(n_.GatePins[At(at)])));
  }

  int FanoutRows() {
    std::vector<int> readers(At(n_.NodeCount) + 2, 0);
    bool beyond = false;
    for (int gate = 1; gate <= n_.GateCount; ++gate)
      EachInput(gate, [&](int node) {
        if (node > n_.NodeCount)
          beyond = true;
        else
          ++readers[At(node)];
      });
    if (beyond) return kErrAlreadyReported;
    int total = 0;
    for (int node = 1; node <= n_.NodeCount; ++node) {
      n_.NodeFanoutStart[At(node)] = static_cast<std::int16_t>(total);
      // Counts entries, not distinct gates, so a gate reading a node twice reserves two slots; a
      // node that nobody reads still gets one.
      total += std::max(1, readers[At(node)]);
      if (total > kMaxDigitalIndex) return kErrAlreadyReported;
    }
    n_.NodeFanoutStart[At(n_.NodeCount) + 1] = static_cast<std::int16_t>(total);
    try {
      n_.FanoutGates.assign(At(total) + 1, -1);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    for (int gate = 1; gate <= n_.GateCount; ++gate)
      EachInput(gate, [&](int node) {
        if (node == 0) return;
        const int begin = n_.NodeFanoutStart[At(node)], end = n_.NodeFanoutStart[At(node) + 1];
        bool listed = false;
        for (int s = begin; s < end; ++s) listed = listed || n_.FanoutGates[At(s)] == gate;
        for (int s = begin; s < end; ++s)
          if (n_.FanoutGates[At(s)] == -1) {
            // A repeated reader fills its slot with 0 so the gate is listed once. With both inputs
            // of gate 5 on one node the row becomes 5, 0. This is why free slots are marked -1
            // while the rows are filled.
            n_.FanoutGates[At(s)] = static_cast<std::int16_t>(listed ? 0 : gate);
            break;
          }
      });
    for (std::int16_t& slot : n_.FanoutGates)
      if (slot == -1) slot = 0;
    return 0;
  }

  CThread& t_;
  DigitalNetwork& n_;
  std::vector<DigitalPart> parts_;
  int circuitNodes_ = 0;
  // The last gate started; 0 before the first one.
  int gate_ = 0;
  // The next pin entry to write; it can run past the list's size, see Put.
  int at_ = 0;
  // The number of outputs on each node, filled by OutputSlots for DriverRows.
  std::vector<int> drivers_;
  // Digital nodes read by D to A devices and converters; repeats and zeros may occur, as Build
  // only sets a flag for the valid ones.
  std::vector<int> interfaceNodes_;
};

// The names of the digital nodes by number, for messages and the file
// stimuli.
void NameDigitalNodes(CThread& context, int count) {
  context.digitalNames.assign(At(count) + 1, std::string());
  const GeneratedNodeTable& table = context.generatedNodes;
  for (int i = 0; i < table.used; ++i) {
    const GeneratedNode& entry = table.entries[At(i)];
    // The first named entry for a number wins. Nodes without an entry, and element 0, keep an
    // empty name.
    if (entry.kind == 1 && entry.number > 0 && entry.number <= count &&
        context.digitalNames[At(entry.number)].empty())
      context.digitalNames[At(entry.number)] = entry.name;
  }
}

}  // namespace

int GateDelaySelectOf(CThread& context, DrawingItem* part) {
  const int value = AttributeNumber(context, part, "MNTYMXDLY");
  // The part's own attribute takes precedence, and the option is only read, and raised if need be,
  // when the attribute gives 0.
  return value != 0 ? value : AtLeastOne(context.options.DIGMNTYMX);
}

int GateIoLevelOf(CThread& context, DrawingItem* part) {
  const int value = AttributeNumber(context, part, "IO_LEVEL");
  return value != 0 ? value : AtLeastOne(context.options.DIGIOLVL);
}

int BuildDigitalNetwork(CThread& context) {
  try {
    auto net = std::make_shared<DigitalNetwork>(context);
    // With RELTOL at 1e-3 the formula gives 1 / max(20, 20) = 0.05, and with 1e-6 it gives 1 / 38.
    net->Interfaces.DtoAStepFactor = DtoAStepFactorFor(context.options.RELTOL);
    // The preference as generation took it, so a run never sees it change.
    net->InertialCancellation = context.generation.inertialCancellation;
    std::vector<DigitalPart> parts;
    std::int64_t gates = 0, pinListLength = 0, constraints = 0;
    for (CNode* n = context.items.head; n; n = n->next) {
      DigitalPart p;
      if (!CollectPart(context, n, &p)) continue;
      // A programmable part becomes one gate per output, so the gate count can exceed the number
      // of parts.
      gates += IsProgrammable(p.type) ? p.outputs : 1;
      pinListLength += PinShare(p);
      if (p.type == kTypeConstraint) ++constraints;
      parts.push_back(p);
    }
    const int circuitNodes = std::max(context.generatedNodes.digitalCount, 0);
    const std::int64_t nodes = circuitNodes + constraints;
    // The sums are kept in 64 bits and checked here, before they are narrowed to int and later
    // stored in 16-bit table entries.
    if (nodes > kMaxDigitalIndex || gates > kMaxDigitalIndex || pinListLength > kMaxDigitalIndex)
      return kErrAlreadyReported;
    // The context holds the network from here on, so a failure further down returns a code but
    // leaves the partly built network in place.
    context.digitalNetwork = net;
    if (const int rc = net->Allocate(static_cast<int>(nodes), static_cast<int>(gates),
                                     static_cast<int>(pinListLength), 0))
      return rc;
    context.digitalNodeCount = static_cast<std::int32_t>(nodes);
    context.digitalDevices = static_cast<std::int32_t>(gates);
    // One word more than there are nodes, because nodes count from 1. The saved copy starts out
    // equal to the present states.
    context.digitalNodeStates.assign(At(static_cast<int>(nodes)) + 1, kStrongXWord);
    context.savedDigitalNodeStates = context.digitalNodeStates;
    NameDigitalNodes(context, static_cast<int>(nodes));
    NetworkBuilder builder(context, *net, std::move(parts), circuitNodes);
    if (const int rc = builder.Build(static_cast<int>(pinListLength))) return rc;
    // Comes last because the run needs the finished tables, and its code becomes the result of the
    // whole build.
    return StartDigitalRun(context, 1);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

}  // namespace orvx
