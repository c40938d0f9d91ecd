/*
 * Turns animated and display parts into simulator devices: a record of the part's own family, and
 * for parts with electrical behaviour also inner nodes, zero-volt sources, resistors, inductors, a
 * switch or a diode owned by that record. A generator usually takes the record, copies the pin
 * nodes, evaluates attributes, adds the helper devices and binds its own record last. One int code
 * runs through these steps; once it is non-zero the local wrappers add nothing more, so a
 * generator can test it after a whole group of calls. The switch generators keep their contact
 * resistors in the record, which lets ApplySwitchStateToRun find the record by part and change the
 * resistances during a run.
 */
#include "engine/gen/display_parts.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "circuit/analog_led_type.h"
#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/independent_sources.h"
#include "engine/gen/part_values.h"
#include "engine/gen/passives.h"
#include "engine/gen/semiconductors.h"
#include "engine/gen/sources.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// The entry index of a model copy no lookup may find.
constexpr int kPrivateModelEntry = -3;

// A zero or negative option counts as not set: 0 gives 1e12 ohms, while 1e9 is used as it stands.
double ShuntResistance(const CThread& context) {
  return context.options.R_NODE_GND > 0 ? context.options.R_NODE_GND : kDefaultRNodeGnd;
}

// Missing attribute text is no match, so a yes/no attribute that is absent reads as off. Blanks
// around the text and letter case do not count.
bool AttributeIs(const ComponentItem& part, std::uint64_t attribute, const char* word) {
  const char* text = GetAttributeText(&part, static_cast<AttributeId>(attribute));
  return text && str_equal_nocase(str_trim_blanks(text), word);
}

// Record pin i takes the node of part pin i, both counted from 0. A null result means the record
// could not be made, and the callers turn it into kErrOutOfMemory.
template <class Record>
Record* NewDisplay(CThread& context, int family, ComponentItem& part, int pins) {
  auto* record = NewDeviceRecord<Record>(context.families[family]);
  if (!record) return nullptr;
  // The copy stops at seven pins whatever the caller asks for.
  for (int pin = 0; pin < pins && pin < 7; ++pin) record->pins[pin] = PartPinNode(part, pin);
  return record;
}

// A zero-volt source whose current the display reads.
CDevice* Sense(CThread& context, CDevice* owner, int from, int to, const char* name, int* code) {
  // With an error pending nothing is added and null is returned, so the caller must test the code
  // before it relies on the pointer.
  if (*code) return nullptr;
  return AddAuxSource(context, kSourceKindVoltage, 0, from, to, code, owner, name);
}

// After an error the result is 0, which is also the number of the ground node. It does not reach a
// device, because the wrappers skip their work on the same code and the generators return before
// binding.
int Inner(CThread& context, ComponentItem& part, const char* suffix, int* code) {
  if (*code) return 0;
  return NewInternalNode(context, &part, suffix, code);
}

// The caller may drop the returned pointer, as the owner and name already tie the resistor to its
// part; switches, lamps and the motor winding keep it for later use.
CDevice* Resistor(CThread& context, CDevice* owner, double value, int from, int to, const char* name,
                  int* code) {
  if (*code) return nullptr;
  return AddAuxResistor(context, value, from, to, code, owner, name);
}

// A copy of the default diode model that only this LED uses: its RS, IS
// and CJO must not reach other diodes bound to the shared defaults.
ModelRecord* PrivateDiodeModel(CThread& context, ComponentItem& part, int* code) {
  ModelRecord* shared = FindModel(context, &part, kModelD, -1, false, true, code);
  if (!shared) {
    // A failed lookup may leave the code at 0. The caller returns that code as its own result, so
    // it has to become non-zero here or the LED would pass as generated.
    if (!*code) *code = kErrAlreadyReported;
    return nullptr;
  }
  // The shared model's list is set up for model records: the copy is made
  // and freed the way the list's own records are.
  CNodeList& list = context.modelLists[kModelD];
  // The node's storage comes from the list and the record is constructed in place below, so the
  // list owns the copy and no caller may delete it.
  CNode* node = list.NewNode(kModelD + 100);
  if (!node) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  auto* copy = new (node) ModelRecord();
  // The links are cleared before AddTail joins the record to the list.
  copy->next = copy->prev = nullptr;
  list.AddTail(copy);
  copy->Init(kModelD);
  // The value arrays are set up from the shared model's definitions row first; only then is there
  // room to copy the values into.
  copy->Allocate(shared->definitionsRow, kModelD);
  CopyModelValues(*copy, *shared, static_cast<int>(shared->ModelValues.size()));
  copy->ModelGiven = shared->ModelGiven;
  // The given flags must run parallel to the values. If the shared model has fewer flags, the rest
  // are filled as not given.
  copy->ModelGiven.resize(copy->ModelValues.size(), kNotGivenFlag);
  // The snapshot's vector is duplicated; copying the pointer alone would leave both models with
  // one vector.
  if (shared->ModelSnapshot)
    copy->ModelSnapshot = std::make_shared<std::vector<double>>(*shared->ModelSnapshot);
  copy->entryIndex = kPrivateModelEntry;
  // The copy keeps a link to the model it came from and shows the same scoped name.
  copy->sourceModel = shared;
  copy->scopedName = shared->scopedName;
  return copy;
}

// The animated switches: a contact resistor per pole (RON when the part's
// STATE is `closedWord`), its sense source and a shunt on every inner node.
int ContactResistance(CThread& context, ComponentItem& part, bool closed, int* code, double* ron,
                      double* roff) {
  *ron = EvaluatePartAttribute(context, &part, kAttrIdRon, code);
  *roff = EvaluatePartAttribute(context, &part, kAttrIdRoff, code);
  // The state is handed back unchanged. The real work is filling ron and roff, from which the
  // caller picks one for each pole.
  return closed ? 1 : 0;
}

}  // namespace

// The live state gets its new scale and autoscale only after the SCALE text has been read and
// checked, so a bad SCALE leaves the earlier values in place.
int ReadMeterDisplay(CThread& context, ComponentItem& part) {
  auto* display = MakeLiveState<MeterState>(&part);
  if (!display) return kErrOutOfMemory;
  int code = 0;
  const std::string scale = ReadPartText(context, &part, kAttrIdScale, &code);
  if (code) return code;
  // The scale is an engineering suffix: "1" followed by it must be a number.
  std::string error;
  // Only the error text matters here; the number is dropped. A scale of K is tested as 1K, and an
  // empty scale as plain 1, which passes.
  EvaluateTextWithResult(("1" + scale).c_str(), &error, &context, 0);
  if (!error.empty()) {
    ReportMessage(&context, 0, "NMF", &part, "Attribute:", "SCALE", "#E%s", error.c_str());
    return kErrAlreadyReported;
  }
  display->scale = scale;
  display->autoscale = AttributeIs(part, kAttrIdAutoscale, "On") ? 1 : 0;
  return 0;
}

int GenerateAnalogBar(CThread& context, ComponentItem& part) {
  auto* bar = NewDisplay<CDisplayRecord>(context, kFamAnalogBar, part, 2);
  if (!bar) return kErrOutOfMemory;
  int code = 0;
  bar->low = EvaluatePartAttribute(context, &part, kAttrIdLow, &code);
  bar->high = EvaluatePartAttribute(context, &part, kAttrIdHigh, &code);
  // This slot is not a part pin: NewDisplay filled slots 0 and 1, and slot 2 holds the inner node
  // behind the sense source.
  bar->pins[2] = Inner(context, part, "_BAR_INT", &code);
  bar->sense[0] = Sense(context, bar, bar->pins[0], bar->pins[2], "V", &code);
  if (code) return code;
  return BindDevice(context, bar, kTypeAnalogBar, nullptr, nullptr, &part);
}

// SCALE is checked before any device is made, so a bad one stops the expansion with no record
// added to the family.
int GenerateAnimatedMeter(CThread& context, ComponentItem& part) {
  if (const int code = ReadMeterDisplay(context, part)) return code;
  auto* meter = NewDisplay<CDisplayRecord>(context, kFamAnimatedMeter, part, 2);
  if (!meter) return kErrOutOfMemory;
  int code = 0;
  meter->low = EvaluatePartAttribute(context, &part, kAttrIdLow, &code);
  // The default input resistance follows the meter's kind. An ammeter gets 0.001 ohm, so 10 A
  // drops 10 mV; a voltmeter gets 1/GMIN, which is 1e12 ohms at a GMIN of 1e-12. The
  // INPUT_RESISTANCE attribute takes precedence over this default.
  const double input = IsAmpsDisplay(&part) ? kMeterAmpsResistance : 1 / GminConductance(context);
  const double resistance = EvaluateOptionalAttribute(context, &part, kAttrIdInputResistance, input, &code);
  const int inner = Inner(context, part, "_NodeM", &code);
  // Source and resistor are in series between the two pins, so the source carries the resistor's
  // whole current, and that current times the resistance is the voltage across the meter.
  meter->sense[0] = Sense(context, meter, meter->pins[0], inner, "V", &code);
  Resistor(context, meter, resistance, inner, meter->pins[1], "R", &code);
  meter->high = EvaluatePartAttribute(context, &part, kAttrIdHigh, &code);
  if (code) return code;
  return BindDevice(context, meter, kTypeAnimatedMeter, nullptr, nullptr, &part);
}

int GenerateRelay(CThread& context, ComponentItem& part) {
  auto* relay = NewDeviceRecord<CRelayRecord>(context.families[kFamRelay]);
  if (!relay) return kErrOutOfMemory;
  // Coil on pins 3 and 4, contact on pins 1 and 2.
  const int order[4] = {2, 3, 0, 1};
  // Record pins 0 and 1 become the coil and 2 and 3 the contact: record pin 0 takes part pin index
  // 2, record pin 2 takes index 0. All later uses of relay->pins rely on this order.
  for (int i = 0; i < 4; ++i) relay->pins[i] = PartPinNode(part, order[i]);
  int code = 0;
  relay->lin = EvaluatePartAttribute(context, &part, kAttrIdLin, &code);
  relay->ion = EvaluatePartAttribute(context, &part, kAttrIdIon, &code);
  relay->ioff = EvaluatePartAttribute(context, &part, kAttrIdIoff, &code);
  relay->ron = EvaluatePartAttribute(context, &part, kAttrIdRon, &code);
  relay->roff = EvaluatePartAttribute(context, &part, kAttrIdRoff, &code);
  relay->rin = EvaluatePartAttribute(context, &part, kAttrIdRin, &code);
  relay->bidirectional = AttributeIs(part, kAttrIdBidirectional, "Yes") ? 1 : 0;
  // The coil is one series path: pins[0], V1, coilInner, inductor, inductorInner, resistor,
  // pins[1]. V1 therefore carries the coil current that controls the contact.
  const int coilInner = Inner(context, part, "_R_INT", &code);
  const int inductorInner = Inner(context, part, "_L_INT", &code);
  relay->sense[0] = Sense(context, relay, relay->pins[0], coilInner, "V1", &code);
  // AddAuxInductor is called without a local wrapper, so the pending-error test has to be written
  // out here.
  if (!code) relay->coil = AddAuxInductor(context, relay->lin, coilInner, inductorInner, &code, relay, "L");
  Resistor(context, relay, relay->rin, inductorInner, relay->pins[1], "R", &code);
  if (code) return code;

  // The contact: a current-controlled switch driven by the coil's current.
  auto* contact = NewDeviceRecord<CSWSwitchRecord>(context.families[kFamWDevice]);
  if (!contact) return kErrOutOfMemory;
  // The contact is not made by one of the AddAux calls, so its owner and name are set by hand.
  contact->owner = relay;
  contact->name = "W";
  relay->contact = contact;
  // The contact path runs pins[2], V2, contactInner, switch, pins[3], so V2 reads the contact's
  // own current apart from the coil's.
  const int contactInner = Inner(context, part, "_V_INT", &code);
  relay->sense[1] = Sense(context, relay, relay->pins[2], contactInner, "V2", &code);
  if (code) return code;
  contact->nodePlus = contactInner;
  contact->nodeMinus = relay->pins[3];
  contact->controlSource = relay->sense[0];  // already bound: REF binding passes it by

  // Each relay reads a switch model of its own.
  char name[64];
  // The number of relay records in the family at this moment goes into the model name. A count of
  // 2 gives $$$_$$$_WW_$_$_$2.
  int relays = 0;
  for (CDevice* d = context.families[kFamRelay].First(); d; d = d->next) ++relays;
  std::snprintf(name, sizeof name, kRelaySwitchModelName, relays);
  char statement[256];
  // The four values pass through text, and %g keeps six significant digits: 0.12345678 arrives in
  // the model as 0.123457. Four such numbers and the name fit well within the 256 characters.
  std::snprintf(statement, sizeof statement, kRelaySwitchModelText, name, relay->ron, relay->roff, relay->ion,
                relay->ioff);
  SourcePos place;
  // The generated statement has no source line of its own, so it takes the part's place.
  static_cast<PlaceRecord&>(place) = part.place;
  int entry = -1;
  if ((code = ReadModelStatement(context, context.definitionsRow, statement, place, 0, &entry))) return code;
  // When reading the statement yields no entry index, the model is looked up by name in the part's
  // macro instance.
  if (entry < 0) entry = FindModelEntryForPart(context, &part, kModelIswitch, part.place.macroInstance, name);
  ModelRecord* model = entry >= 0 ? FindModel(context, &part, -1, entry, false, false, &code) : nullptr;
  // A missing model must not return 0, which would count as success for a relay whose contact has
  // no model.
  if (!model) return code ? code : kErrAlreadyReported;
  contact->model = model;
  contact->modelKind = model->modelType;
  return BindDevice(context, relay, kTypeRelay, nullptr, nullptr, &part);
}

// Pins 0 and 1 are the winding and pin 2 is the speed output, a voltage to ground computed from
// the winding voltage.
int GenerateDcMotor(CThread& context, ComponentItem& part) {
  auto* display = MakeLiveState<MotorState>(&part);
  if (!display) return kErrOutOfMemory;
  int code = 0;
  // The factor is stored in the live state and read back from there for the speed expression, so
  // display and circuit use the same number.
  display->rpspv = EvaluatePartAttribute(context, &part, kAttrIdRpspv, &code);
  auto* motor = NewDisplay<CMotorRecord>(context, kFamMotor, part, 3);
  if (!motor) return kErrOutOfMemory;
  const double rmotor = EvaluatePartAttribute(context, &part, kAttrIdRmotor, &code);
  const double lmotor = EvaluatePartAttribute(context, &part, kAttrIdLmotor, &code);
  const int resistorInner = Inner(context, part, "_R_INT", &code);
  const int inductorInner = Inner(context, part, "_L_INT", &code);
  // The winding is a series path from pins[0] through V1, the resistor and the inductor to
  // pins[1], so V1 reads the motor current.
  motor->sense[0] = Sense(context, motor, motor->pins[0], resistorInner, "V1", &code);
  motor->winding[0] = Resistor(context, motor, rmotor, resistorInner, inductorInner, "R", &code);
  if (!code)
    motor->winding[1] = AddAuxInductor(context, lmotor, inductorInner, motor->pins[1], &code, motor, "L");
  // This ties the speed output to ground through 1/GMIN, a very light load beside the source that
  // drives the pin.
  Resistor(context, motor, 1 / GminConductance(context), motor->pins[2], 0, "R", &code);
  if (code) return code;
  // The speed output: the winding voltage times the speed factor.
  const int scope = part.place.macroInstance;
  // Node 0 is written as 0 without a lookup; other nodes are named within the part's macro
  // instance.
  const std::string plus =
      motor->pins[0] ? context.GetNodeNameByNumber(motor->pins[0], scope, kNodeClassAnalog, true) : "0";
  const std::string minus =
      motor->pins[1] ? context.GetNodeNameByNumber(motor->pins[1], scope, kNodeClassAnalog, true) : "0";
  // The 64 spare characters cover the fixed text, the %g number and the terminating null. The
  // second resize cuts the string to the length written: nodes A and 0 with a factor of 2.5 give
  // V(A,0)*2.5.
  std::string expression(plus.size() + minus.size() + 64, '\0');
  expression.resize(
      static_cast<std::size_t>(std::snprintf(expression.data(), expression.size(), kMotorSpeedExpression,
                                             plus.c_str(), minus.c_str(), display->rpspv)));
  motor->speed = CreateFunctionSource(context, &part, kTypeNfv, motor->pins[2], 0, expression, &code, motor,
                                      "NFVVelocity", false, false);
  if (code) return code;
  // The source pointer can be null even with the code at 0, so it is tested before the part is
  // attached.
  if (motor->speed) motor->speed->part = &part;
  return BindDevice(context, motor, kTypeDcMotor, nullptr, nullptr, &part);
}

// An open switch is still a resistor, of ROFF instead of RON. The circuit has the same nodes and
// devices in both states, which is why a flip during a run needs only a new resistance.
int GenerateSpstSwitch(CThread& context, ComponentItem& part) {
  auto* spst = NewDisplay<CAnimatedSwitchRecord>(context, kFamSpstSwitch, part, 2);
  if (!spst) return kErrOutOfMemory;
  LinkPartAndDevice(context, &part, spst);
  int code = 0;
  double ron = 0, roff = 0;
  const bool closed = ContactResistance(context, part, IsStateClosed(&part), &code, &ron, &roff);
  const int inner = Inner(context, part, "_S_INT", &code);
  // The contact's place in the array matters: ApplySwitchStateToRun rewrites contacts[0] when the
  // state changes.
  spst->contacts[0] = Resistor(context, spst, closed ? ron : roff, inner, spst->pins[1], "R1", &code);
  spst->sense[0] = Sense(context, spst, spst->pins[0], inner, "V1", &code);
  spst->shunts[0] = Resistor(context, spst, ShuntResistance(context), inner, 0, "R2", &code);
  if (code) return code;
  return BindDevice(context, spst, kTypeSpstSwitch, nullptr, nullptr, &part);
}

int GenerateSpdtSwitch(CThread& context, ComponentItem& part) {
  auto* spdt = NewDisplay<CAnimatedSwitchRecord>(context, kFamSpdtSwitch, part, 3);
  if (!spdt) return kErrOutOfMemory;
  int code = 0;
  double ron = 0, roff = 0;
  const bool up = ContactResistance(context, part, IsStateUp(&part), &code, &ron, &roff);
  // Elements in a braced list are evaluated from left to right, so the inner nodes are made in the
  // order R1, R2, R3.
  const int inner[3] = {Inner(context, part, "_R1_INT", &code), Inner(context, part, "_R2_INT", &code),
                        Inner(context, part, "_R3_INT", &code)};
  // inner[2] is the common side. With RON 0.01, ROFF 1e7 and the state up, R1 is 0.01 and R2 is
  // 1e7; down swaps them, so one throw is on at a time.
  spdt->contacts[0] = Resistor(context, spdt, up ? ron : roff, inner[0], inner[2], "R1", &code);
  spdt->contacts[1] = Resistor(context, spdt, up ? roff : ron, inner[1], inner[2], "R2", &code);
  const char* senses[3] = {"V1", "V2", "V3"};
  const char* shunts[3] = {"R3", "R4", "R5"};
  // Each pin reaches its inner node only through its own source, so the currents of the two throws
  // and of the common pin are read separately.
  for (int i = 0; i < 3; ++i)
    spdt->sense[i] = Sense(context, spdt, spdt->pins[i], inner[i], senses[i], &code);
  for (int i = 0; i < 3; ++i)
    spdt->shunts[i] = Resistor(context, spdt, ShuntResistance(context), inner[i], 0, shunts[i], &code);
  if (code) return code;
  return BindDevice(context, spdt, kTypeSpdtSwitch, nullptr, nullptr, &part);
}

// The poles are pins 0 and 1 and pins 2 and 3. One state drives both, so the two contacts get the
// same resistance.
int GenerateDpstSwitch(CThread& context, ComponentItem& part) {
  auto* dpst = NewDisplay<CAnimatedSwitchRecord>(context, kFamDpstSwitch, part, 4);
  if (!dpst) return kErrOutOfMemory;
  int code = 0;
  double ron = 0, roff = 0;
  const bool closed = ContactResistance(context, part, IsStateClosed(&part), &code, &ron, &roff);
  const int inner[2] = {Inner(context, part, "_R1_INT", &code), Inner(context, part, "_R2_INT", &code)};
  dpst->contacts[0] = Resistor(context, dpst, closed ? ron : roff, inner[0], dpst->pins[1], "R1", &code);
  dpst->contacts[1] = Resistor(context, dpst, closed ? ron : roff, inner[1], dpst->pins[3], "R2", &code);
  dpst->sense[0] = Sense(context, dpst, dpst->pins[0], inner[0], "V", &code);
  dpst->sense[1] = Sense(context, dpst, dpst->pins[2], inner[1], "V", &code);
  dpst->shunts[0] = Resistor(context, dpst, ShuntResistance(context), inner[0], 0, "R3", &code);
  dpst->shunts[1] = Resistor(context, dpst, ShuntResistance(context), inner[1], 0, "R4", &code);
  if (code) return code;
  return BindDevice(context, dpst, kTypeDpstSwitch, nullptr, nullptr, &part);
}

namespace {

// A null contact is passed over. The cast is unchecked, so the pointer must be one that the
// Resistor wrapper returned.
void SetContactResistance(CDevice* contact, double value) {
  auto* r = static_cast<CResistorRecord*>(contact);
  if (!r) return;
  // The resistance is held in three fields, which have to change together.
  r->resistance = value;
  // The load reads the passive value, so the new resistance counts from the
  // next iteration on.
  r->value = r->nominalValue = value;
}

}  // namespace

// False also covers a RON or ROFF that cannot be evaluated, not only a part without a device in
// this context.
bool ApplySwitchStateToRun(CThread& context, ComponentItem& part) {
  const int families[3] = {kFamSpstSwitch, kFamSpdtSwitch, kFamDpstSwitch};
  for (const int family : families)
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      // The match is by the address of the part, not by its name, and the search ends at the first
      // device that belongs to it.
      if (d->part != &part) continue;
      auto* sw = static_cast<CAnimatedSwitchRecord*>(d);
      int code = 0;
      double ron = 0, roff = 0;
      // The SPDT switch has an up state where the other two have a closed one. This choice must
      // agree with the generators, or a flip would set the contacts against the part's STATE.
      const bool on =
          ContactResistance(context, part, family == kFamSpdtSwitch ? IsStateUp(&part) : IsStateClosed(&part),
                            &code, &ron, &roff);
      // RON or ROFF no longer a number: the run keeps what it has.
      if (code) return false;
      // Both values were evaluated before this first write, so an error cannot leave one pole
      // changed and the other not.
      SetContactResistance(sw->contacts[0], on ? ron : roff);
      // The second pole of an SPDT takes the opposite value and that of a DPST the same one; an
      // SPST has no second pole.
      if (family == kFamSpdtSwitch) SetContactResistance(sw->contacts[1], on ? roff : ron);
      if (family == kFamDpstSwitch) SetContactResistance(sw->contacts[1], on ? ron : roff);
      return true;
    }
  return false;
}

int GenerateTrafficLight(CThread& context, ComponentItem& part) {
  auto* light = NewDisplay<CTrafficLightRecord>(context, kFamTrafficLight, part, 3);
  if (!light) return kErrOutOfMemory;
  int code = 0;
  light->turnOnVoltage = EvaluatePartAttribute(context, &part, kAttrIdTurnOnVoltages, &code);
  const char* nodes[3] = {"_NodeR", "_NodeY", "_NodeG"};
  const char* senses[3] = {"V1", "V2", "V3"};
  const char* lamps[3] = {"R1", "R2", "R3"};
  // Each lamp is a source in series with a resistor to ground. At the default 1e12 ohms a 5 V
  // input draws 5e-12 A, so the lamps hardly load the circuit that drives them.
  for (int lamp = 0; lamp < 3; ++lamp) {
    const int inner = Inner(context, part, nodes[lamp], &code);
    light->sense[lamp] = Sense(context, light, light->pins[lamp], inner, senses[lamp], &code);
    light->lamps[lamp] = Resistor(context, light, ShuntResistance(context), inner, 0, lamps[lamp], &code);
  }
  if (code) return code;
  return BindDevice(context, light, kTypeTrafficLight, nullptr, nullptr, &part);
}

int GenerateAnalogLed(CThread& context, ComponentItem& part) {
  try {
    auto* led = NewDisplay<CAnalogLedRecord>(context, kFamAnalogLed, part, 2);
    if (!led) return kErrOutOfMemory;
    int code = 0;
    const int inner = Inner(context, part, "_PLUS_INT", &code);
    // The code is tested early because the colour steps below do not look at it.
    if (code) return code;
    const AnalogLedType type = AnalogLedType::FromPart(&part);
    led->colourName = type.name;
    const std::string reference = GetAttributeText(&part, static_cast<AttributeId>(kAttrIdColorRef));
    // An empty colour reference is replaced by the default colour's number written as text.
    led->colourRef = reference.empty() ? std::to_string(kLedDefaultDisplayColour) : reference;
    double values[4] = {0, 0, 0, 0};
    const std::string* texts[4] = {&type.voltage, &type.current, &type.resistance, &type.capacitance};
    for (int i = 0; i < 4; ++i) {
      double result[2] = {0, 0};
      // The colour type holds its values as texts, which may be expressions. The first one that
      // fails is reported against COLOR and ends the expansion.
      if (const auto error = EvaluateText(result, texts[i]->c_str(), &context, 1, 0)) {
        ReportMessage(&context, 0, "NMF", &part, "Attribute:", "COLOR", "#E%s", error->c_str());
        return kErrAlreadyReported;
      }
      values[i] = result[0];
    }
    const double v = values[0], i = values[1], r = values[2], c = values[3];
    ModelRecord* model = PrivateDiodeModel(context, part, &code);
    if (!model) return code;
    // RS is in the model before ExpandDiode receives it; the leakage, CJO and IS are written only
    // after the expansion.
    SetModelParameter(*model, kDiodeParamRS, r);
    CDiodeRecord* diode = ExpandDiode(context, &part, inner, led->pins[1], std::string(), model, &code);
    if (code) return code;
    // The diode may be null without an error, so its owner and name are set only when it exists.
    led->diode = diode;
    if (diode) {
      diode->owner = led;
      diode->name = "D";
    }
    // The diode carries I at V.
    SetModelParameter(*model, kDiodeParamLeakage, kLedLeakageResistance);
    SetModelParameter(*model, kDiodeParamCJO, c);
    // The diode equation solved for IS, with the drop over RS taken off first. For V 1.5, I 0.02
    // and R 5 the junction has 1.4 V, the exponent is about 54.13 and IS about 6.2e-26. V has to
    // be greater than R times I, since at equality the divisor is zero.
    SetModelParameter(*model, kDiodeParamIS, i / (std::exp((v - r * i) * kLedInverseThermalVoltage) - 1));
    // The lit threshold lies 0.1 percent above the rated voltage: 2 V gives 2.002 V.
    led->litVoltage = v * kLedLitVoltageFactor;
    led->litCurrent = i;
    led->sense[0] = Sense(context, led, led->pins[0], inner, "V", &code);
    if (code) return code;
    return BindDevice(context, led, kTypeAnalogLed, nullptr, nullptr, &part);
  } catch (const CNewError& error) {
    // A CNewError raised during the expansion is reported on the part's COLOR attribute, and its
    // result becomes this function's return code.
    return ReportExpansionException(context, error, &part, static_cast<int>(kAttrIdColor));
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// The record has one pin and no helper devices, so the LED adds no resistor or source to the
// circuit.
int GenerateDigitalLed(CThread& context, ComponentItem& part) {
  auto* led = NewDisplay<CDisplayRecord>(context, kFamLed, part, 1);
  if (!led) return kErrOutOfMemory;
  return BindDevice(context, led, kTypeDigitalLed, nullptr, nullptr, &part);
}

// The record takes seven pins and is linked with its part but not passed to BindDevice, so running
// out of memory for the record is the only failure returned here.
int GenerateSevenSegment(CThread& context, ComponentItem& part) {
  auto* display = NewDisplay<CDisplayRecord>(context, kFamSevenSeg, part, 7);
  if (!display) return kErrOutOfMemory;
  LinkPartAndDevice(context, &part, display);
  return 0;
}

}  // namespace orvx
