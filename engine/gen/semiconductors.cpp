/*
 * Turns semiconductor parts into device records and hands the finished records to BindDevice. A
 * Generate callback reads the part's pins and value text. For diodes, bipolars and JFETs it then
 * calls an Expand function that can also build a sub-device for another owner, while the GaAsFET
 * and IGBT are built in their callback directly. Model parameters decide which extra nodes a
 * diode, bipolar, JFET or GaAsFET gets, and these are numbered by raising the context's node
 * count. Results travel as a code, where 0 is success, so a null record with code 0 means there is
 * nothing to bind here and not that something failed.
 */
#include "engine/gen/semiconductors.h"

#include <atomic>
#include <new>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/template_scanner.h"

namespace orvx {
namespace {

// The four creators start out null, and until one is registered its models end in
// ReportMissingKit. Being atomic, each pointer can be stored and loaded from different threads
// without a torn read.
std::atomic<KitDiodeCreator> g_juncap{nullptr};
std::atomic<KitDiodeCreator> g_juncap2{nullptr};
std::atomic<KitBipolarCreator> g_mextram{nullptr};
std::atomic<KitBipolarCreator> g_modella{nullptr};

// These types are accepted only with a kit model, so ExpandBipolar asks this after its kit branch
// has returned.
bool IsThermalBipolar(int type) {
  return type == kTypeNpnT || type == kTypeNpn4T || type == kTypePnpT || type == kTypePnp4T;
}

// The model given, else the part's MODEL bound; null with the code.
ModelRecord* ResolveModel(CThread& context, DrawingItem* part, ModelRecord* model, int* code) {
  if (model) return model;
  model = FindPartModel(context, part, code);
  // A lookup that finds nothing yet leaves code 0 would look like success to callers that just
  // return the code, so it is turned into a failure here.
  if (!model && *code == 0) *code = kErrAlreadyReported;
  return model;
}

// The instance parameters of the bipolar and JFET template: area (the
// positional value or AREA=, times M), OFF, two initial values and TEMP.
struct TransistorInstance {
  double area = 1;
  int off = 0;
  double initial[2] = {0, 0};
  int initialGiven = 0;
  double temperature = 0;
  int temperatureGiven = 0;
};

// Shared by the bipolar and the JFET, which use the same template text. The meaning of the two
// initial values is left to the caller: Vbe and Vce for a bipolar, Vds and Vgs for a JFET.
int ReadTransistorInstance(CThread& context, DrawingItem* part, const std::string& value,
                           TransistorInstance& out) {
  // The targets passed to the scan must stand in the order of the template's fields, with an int
  // for OFF%d and a GivenValue for each %t.
  GivenValue positional, area, multiplier, first, second, temperature;
  int off = 0;
  if (const int code =
          ScanPartTemplate(context, part, value, kBipolarTemplate,
                           {&positional, &area, &multiplier, &off, &first, &second, &temperature}))
    return code;
  if (temperature.given) WarnInstanceTemp(context, part);
  // The positional area wins over AREA=, and with neither the area is 1.
  const double areaValue = positional.given ? positional.value : area.given ? area.value : 1.0;
  if (areaValue == 0) {
    ReportMessage(&context, 0, "NE", part, kMsgZeroArea);
    return kErrAlreadyReported;
  }
  // A value of "2 AREA=5 M=3" gives 2 * 3 = 6, since the positional 2 hides the 5.
  out.area = areaValue * (multiplier.given ? multiplier.value : 1.0);
  out.off = off;
  out.initial[0] = first.value;
  out.initial[1] = second.value;
  // Bit 0 marks the first initial value and bit 1 the second: IC=0.7 alone gives 1, IC=0.7,5 gives
  // 3.
  out.initialGiven = first.given | (second.given << 1);
  out.temperature = temperature.value;
  out.temperatureGiven = temperature.given;
  return 0;
}

// The part's VALUE through the definitions, one level of outer parentheses
// removed.
int ReadSemiconductorValue(CThread& context, ComponentItem& part, std::string& value) {
  int code = 0;
  value = GetPartAttribute(context, &part, kAttrIdValue, &code);
  if (!code) StripOuterParens(value);
  return code;
}

// A new internal node named by the part and the suffix; 0 on failure.
int InternalNode(CThread& context, DrawingItem* part, const char* suffix, int* code) {
  // The count is raised first, so the number is new: with 10 nodes the next one is 11. Callers
  // judge success by the code, not by the returned number.
  const int node = ++context.nodeCount;
  *code = MakeNodeName(context, part, suffix, node, nullptr);
  return node;
}

// An index beyond the model's value list reads as 0, which the expansions take as "no such
// resistance", so no internal node is added for it.
double ModelValue(const ModelRecord& model, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < model.ModelValues.size()
             ? model.ModelValues[static_cast<std::size_t>(index)]
             : 0.0;
}

// A pin the part does not have reads as node 0, the ground node. This lets GenerateBipolar ask for
// four pins on a three-pin part.
int PinNode(const DrawingItem& part, int pin) {
  return part.nodes && pin < part.nodeCount ? part.nodes[pin] : 0;
}

}  // namespace

// The two pointers are stored one after the other, not as a pair. Passing null takes a creator out
// again.
void SetKitDiodeCreators(KitDiodeCreator juncap, KitDiodeCreator juncap2) {
  g_juncap = juncap;
  g_juncap2 = juncap2;
}

CDiodeRecord* ExpandDiode(CThread& context, DrawingItem* part, int anode, int cathode,
                          const std::string& value, ModelRecord* model, int* code, CDevice* owner,
                          const char* name) {
  *code = 0;
  if (!model) {
    model = FindPartModel(context, part, code);
    if (!model) {
      if (*code == 0) *code = kErrAlreadyReported;
      return nullptr;
    }
  }
  // Kit models are handed over before a record is requested, so they leave nothing in the diode
  // family. The null return then carries the creator's own code, 0 if it succeeded.
  if (model->modelType == kModelJuncap || model->modelType == kModelJuncap2) {
    KitDiodeCreator creator = (model->modelType == kModelJuncap ? g_juncap : g_juncap2).load();
    *code = creator ? creator(context, part, model, anode, cathode)
                    : ReportMissingKit(context, part, model->modelType);
    return nullptr;
  }
  // Code is still 0 here, so GenerateDiode reports success and the part simply yields no diode
  // record.
  if (model->modelType != kModelDiode) return nullptr;

  auto* diode = NewDeviceRecord<CDiodeRecord>(context.families[kFamDiode]);
  if (!diode) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  diode->OwnedBy(owner, name);
  diode->model = model;
  diode->modelKind = model->modelType;
  diode->anode = anode;
  diode->cathode = cathode;

  GivenValue positional, area, multiplier, initial, temperature;
  int off = 0;
  *code = ScanPartTemplate(context, part, value, kDiodeTemplate,
                           {&positional, &area, &multiplier, &off, &initial, &temperature});
  if (*code) return nullptr;
  if (temperature.given) WarnInstanceTemp(context, part);
  diode->area = positional.given ? positional.value : area.given ? area.value : 1.0;
  diode->multiplier = multiplier.given ? multiplier.value : 1.0;
  // The stored area already contains the multiplier: AREA=2 M=3 gives 6. Code that scales by both
  // fields would count M twice.
  diode->area *= diode->multiplier;
  diode->off = off;
  diode->initialVoltage = initial.value;
  diode->initialGiven = initial.given;
  diode->temperature = temperature.value;
  diode->temperatureGiven = temperature.given;
  // Tested after the multiplication, so M=0 is refused too, and before the series resistance is
  // divided by the area below.
  if (diode->area == 0) {
    ReportMessage(&context, 0, "NE", part, kMsgZeroArea);
    *code = kErrAlreadyReported;
    return nullptr;
  }
  diode->innerCathode = cathode;
  // Without series resistance the junction sits directly on the cathode node. With RS=10 and area
  // 2 the quotient is 5, so a separate inner node is made.
  if (ModelValue(*model, kDiodeParamRS) / diode->area != 0) {
    diode->innerCathode = ++context.nodeCount;
    if ((*code = MakeNodeName(context, part, "_Cathode_int", diode->innerCathode, nullptr))) return nullptr;
  }
  return diode;
}

void SetKitBipolarCreators(KitBipolarCreator mextram, KitBipolarCreator modella) {
  g_mextram = mextram;
  g_modella = modella;
}

CBipolarRecord* ExpandBipolar(CThread& context, DrawingItem* part, int type, const int pins[4],
                              const std::string& value, ModelRecord* model, int* code, CDevice* owner,
                              const char* name) {
  *code = 0;
  if (!(model = ResolveModel(context, part, model, code))) return nullptr;
  const int kind = model->modelType;
  // Rows 44 to 47 go to the first creator and 48 to 49 to the second. All four pins are passed on,
  // and no record is made here.
  if (kind >= 44 && kind <= 49) {
    KitBipolarCreator creator = (kind <= 47 ? g_mextram : g_modella).load();
    *code = creator ? creator(context, part, model, pins) : ReportMissingKit(context, part, kind);
    return nullptr;
  }
  if (IsThermalBipolar(type)) {
    ReportMessage(&context, 0, "NE", part, kMsgThermalBipolarModel);
    *code = kErrAlreadyReported;
    return nullptr;
  }
  auto* q = NewDeviceRecord<CBipolarRecord>(context.families[kFamBipolar]);
  if (!q) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  q->OwnedBy(owner, name);
  q->serial = q->header->count;
  q->model = model;
  q->modelKind = kind;
  q->collector = pins[0];
  q->base = pins[1];
  q->emitter = pins[2];
  // Only the four-pin types use the fourth pin; for the others the substrate is node 0 whatever
  // the part holds there.
  q->substrate = type == kTypeNpn4 || type == kTypePnp4 ? pins[3] : 0;
  // The thermal types have returned above, so testing the two remaining NPN types is enough;
  // everything else counts as PNP.
  q->polarity = type == kTypeNpn || type == kTypeNpn4 ? 1 : -1;

  // Each inner node starts as its outer pin and is replaced only when the model has a resistance
  // in that branch. The code test before each step keeps a later success from overwriting an
  // earlier failure.
  q->innerBase = q->base;
  q->innerEmitter = q->emitter;
  q->innerCollector = q->collector;
  if (ModelValue(*model, kBipolarParamRB) != 0 && !*code)
    q->innerBase = InternalNode(context, part, "_base", code);
  if (ModelValue(*model, kBipolarParamRE) != 0 && !*code)
    q->innerEmitter = InternalNode(context, part, "_emitter", code);
  const bool rc = ModelValue(*model, kBipolarParamRC) != 0;
  // A positive RCO always adds an inner collector, and RC then adds a second node between it and
  // the pin. With 10 nodes, RB, RC and RCO set and RE zero, the base gets 11, the second collector
  // 12 and the inner collector 13.
  if (ModelValue(*model, kBipolarParamRCO) <= 0) {
    if (rc && !*code) q->innerCollector = InternalNode(context, part, "_collector", code);
    q->secondCollector = 0;
  } else {
    q->secondCollector = q->collector;
    if (rc && !*code) q->secondCollector = InternalNode(context, part, "_collector2", code);
    if (!*code) q->innerCollector = InternalNode(context, part, "_collector", code);
  }
  if (*code) return nullptr;

  TransistorInstance instance;
  if ((*code = ReadTransistorInstance(context, part, value, instance))) return nullptr;
  q->area = instance.area;
  q->off = instance.off;
  q->initialVbe = instance.initial[0];
  q->initialVce = instance.initial[1];
  q->initialGiven = instance.initialGiven;
  q->temperature = instance.temperature;
  q->temperatureGiven = instance.temperatureGiven;
  return q;
}

int GenerateBipolar(CThread& context, ComponentItem& part) {
  const int type = context.GetEffectiveType(&part);
  const int pins[4] = {PinNode(part, 0), PinNode(part, 1), PinNode(part, 2), PinNode(part, 3)};
  std::string value;
  int code = ReadSemiconductorValue(context, part, value);
  if (code) return code;
  CBipolarRecord* q = ExpandBipolar(context, &part, type, pins, value, nullptr, &code);
  // Null with code 0 means a kit creator has dealt with the part, so success is returned without
  // binding.
  if (!q) return code;
  return BindDevice(context, q, type, q->model, nullptr, &part);
}

CJfetRecord* ExpandJfet(CThread& context, DrawingItem* part, int type, const int pins[3],
                        const std::string& value, ModelRecord* model, int* code, CDevice* owner,
                        const char* name) {
  *code = 0;
  auto* j = NewDeviceRecord<CJfetRecord>(context.families[kFamJfet]);
  if (!j) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  j->OwnedBy(owner, name);
  j->serial = j->header->count;
  if (!(model = ResolveModel(context, part, model, code))) return nullptr;
  j->model = model;
  j->modelKind = model->modelType;
  TransistorInstance instance;
  if ((*code = ReadTransistorInstance(context, part, value, instance))) return nullptr;
  j->drain = j->innerDrain = pins[0];
  j->gate = pins[1];
  j->source = j->innerSource = pins[2];
  // Unlike the bipolar, the value text has been scanned by now, so a faulty value adds no nodes.
  if (ModelValue(*model, kJfetParamRD) != 0) j->innerDrain = InternalNode(context, part, "_Drain", code);
  if (!*code && ModelValue(*model, kJfetParamRS) != 0)
    j->innerSource = InternalNode(context, part, "_Source", code);
  if (*code) return nullptr;
  j->polarity = type == kTypeNjfet ? 1 : -1;
  j->area = instance.area;
  j->off = instance.off;
  j->initialVds = instance.initial[0];
  j->initialVgs = instance.initial[1];
  j->initialGiven = instance.initialGiven;
  j->temperature = instance.temperature;
  j->temperatureGiven = instance.temperatureGiven;
  return j;
}

int GenerateJfet(CThread& context, ComponentItem& part) {
  const int type = context.GetEffectiveType(&part);
  const int pins[3] = {PinNode(part, 0), PinNode(part, 1), PinNode(part, 2)};
  std::string value;
  int code = ReadSemiconductorValue(context, part, value);
  if (code) return code;
  CJfetRecord* j = ExpandJfet(context, &part, type, pins, value, nullptr, &code);
  // ExpandJfet has no kit branch, so a null record always comes with a failure code.
  if (!j) return code;
  return BindDevice(context, j, type, j->model, nullptr, &part);
}

int GenerateGaAsFet(CThread& context, ComponentItem& part) {
  auto* g = NewDeviceRecord<CGaAsFetRecord>(context.families[kFamGaAsFet]);
  if (!g) return kErrOutOfMemory;
  g->serial = g->header->count;
  int code = 0;
  ModelRecord* model = ResolveModel(context, &part, nullptr, &code);
  if (!model) return code;
  g->model = model;
  g->modelKind = model->modelType;
  g->drain = g->innerDrain = PinNode(part, 0);
  g->gate = g->innerGate = PinNode(part, 1);
  g->source = g->innerSource = PinNode(part, 2);
  // Nodes are made in the order gate, drain, source, which fixes their numbers: after node 5, a
  // model with RG and RS but no RD gives gate 6 and source 7.
  if (ModelValue(*model, kGaAsFetParamRG) != 0) g->innerGate = InternalNode(context, &part, "_gate", &code);
  if (!code && ModelValue(*model, kGaAsFetParamRD) != 0)
    g->innerDrain = InternalNode(context, &part, "_Drain", &code);
  // This suffix is written without an underscore.
  if (!code && ModelValue(*model, kGaAsFetParamRS) != 0)
    g->innerSource = InternalNode(context, &part, "Source", &code);
  if (code) return code;

  std::string value;
  if ((code = ReadSemiconductorValue(context, part, value))) return code;
  GivenValue positional, area, vds, vgs, temperature;
  int off = 0;
  if ((code = ScanPartTemplate(context, &part, value, kGaAsFetTemplate,
                               {&positional, &area, &off, &vds, &vgs, &temperature})))
    return code;
  if (temperature.given) WarnInstanceTemp(context, &part);
  // This template has no M field, so the area is taken as written.
  g->area = positional.given ? positional.value : area.given ? area.value : 1.0;
  if (g->area == 0) {
    ReportMessage(&context, 0, "NE", &part, kMsgZeroArea);
    return kErrAlreadyReported;
  }
  g->off = off;
  g->initialVds = vds.value;
  g->initialVgs = vgs.value;
  g->initialGiven = vds.given | (vgs.given << 1);
  g->temperature = temperature.value;
  g->temperatureGiven = temperature.given;
  return BindDevice(context, g, kTypeGaAsFet, model, nullptr, &part);
}

int GenerateIgbt(CThread& context, ComponentItem& part) {
  auto* z = NewDeviceRecord<CIgbtRecord>(context.families[kFamIgbt]);
  if (!z) return kErrOutOfMemory;
  int code = 0;
  ModelRecord* model = ResolveModel(context, &part, nullptr, &code);
  if (!model) return code;
  z->model = model;
  z->modelKind = model->modelType;

  std::string value;
  if ((code = ReadSemiconductorValue(context, part, value))) return code;
  GivenValue area, wb, agd, kp, tau, temperature, ic[4];
  int off = 0;
  if ((code = ScanPartTemplate(
           context, &part, value, kIgbtTemplate,
           {&area, &wb, &agd, &kp, &tau, &off, &temperature, &ic[0], &ic[1], &ic[2], &ic[3]})))
    return code;
  if (temperature.given) WarnInstanceTemp(context, &part);
  // Both arrays must keep the same order, because the index is also the bit set in the given mask:
  // AREA and KP together give 1 + 8 = 9. Absent values are copied as well, so the mask alone tells
  // them apart.
  const GivenValue* values[5] = {&area, &wb, &agd, &kp, &tau};
  double* fields[5] = {&z->area, &z->wb, &z->agd, &z->kp, &z->tau};
  for (int i = 0; i < 5; ++i) {
    *fields[i] = values[i]->value;
    if (values[i]->given) z->given |= 1 << i;
  }
  z->off = off;
  z->temperature = temperature.value;
  z->temperatureGiven = temperature.given;
  KeepInitialValues(ic, 4, z->initial, &z->initialGiven);
  // Runs once the parsed values are in the record, and a failure returns before any internal node
  // is created.
  if ((code = ApplySteppedValues(context, &part, z, kTypeIgbt))) return code;
  for (int i = 0; i < 3; ++i) z->pins[i] = PinNode(part, i);
  // Both inner nodes are made for every IGBT, whatever its model values are.
  z->innerBase = InternalNode(context, &part, "_BASE_INT", &code);
  if (!code) z->innerEmitter = InternalNode(context, &part, "_EMIT_INT", &code);
  if (code) return code;
  // The resistor ties the inner base to the third pin and belongs to the IGBT record as R1. At
  // 1e15 ohms it carries next to nothing, 1e-12 A at 1000 V.
  AddAuxResistor(context, kIgbtBaseResistance, z->innerBase, z->pins[2], &code, z, "R1");
  if (code) return code;
  return BindDevice(context, z, kTypeIgbt, model, nullptr, &part);
}

int GenerateDiode(CThread& context, ComponentItem& part) {
  const int anode = PinNode(part, 0);
  const int cathode = PinNode(part, 1);
  // A diode with both ends on one node is dropped as a success before its value or model is looked
  // at, so errors in those go unreported. Two missing pins, both read as 0, end here too.
  if (anode == cathode) return 0;
  std::string value;
  int code = ReadSemiconductorValue(context, part, value);
  if (code) return code;
  CDiodeRecord* diode = ExpandDiode(context, &part, anode, cathode, value, nullptr, &code);
  if (!diode) return code;
  return BindDevice(context, diode, kTypeDiode, diode->model, nullptr, &part);
}

}  // namespace orvx
