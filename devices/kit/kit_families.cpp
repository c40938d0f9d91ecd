/*
 * Connects the compact-model kit to the simulator's netlist generation, analyses and listings. For
 * a part, a generator checks the model, makes a record and its kit instance, adds internal nodes
 * and fills the node table in the order the kit expects. During analysis the family routines walk
 * these records to pass on voltages, temperatures and changed parameters and to load the matrix.
 * The binding object offers the same records to the rest of the engine. Initialisation registers
 * all of this but puts off the costly part until a kit type is first needed.
 */
#include "devices/kit/kit_families.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/common/family_load.h"
#include "devices/kit/kit_eval.h"
#include "devices/kit/kit_power.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/context/define_table.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/kit_binding.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"
#include "engine/gen/expansion.h"
#include "engine/gen/mosfets.h"
#include "engine/gen/node_ties.h"
#include "engine/gen/part_kinds.h"
#include "engine/gen/semiconductors.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/template_scanner.h"

namespace orvx::kit {

namespace {

constexpr int kNoKitModel = kErrAlreadyReported;

bool IsSelfHeating(int modelType) { return (ModelTypeRow(modelType).TypeFlags & kTypeThermal) != 0; }

// The part types that have a thermal pin. The generators compare this with the model's
// self-heating flag, and a mismatch is refused.
bool IsThermalPart(int type) {
  return type == kTypeNpnT || type == kTypePnpT || type == kTypeNpn4T || type == kTypePnp4T ||
         type == kTypeNmosT || type == kTypePmosT;
}

bool HasSubstratePin(int type) {
  return type == kTypeNpn4 || type == kTypePnp4 || type == kTypeNpn4T || type == kTypePnp4T;
}

// A pin the part does not have reads as node 0, which is ground.
int PinOf(const DrawingItem& part, int pin) {
  return part.nodes && pin < part.nodeCount ? part.nodes[pin] : 0;
}

// The returned code tells the caller that the user has already seen a message.
int Refuse(CThread& context, DrawingItem* part, int message) {
  ReportMessage(&context, 0, "NE", part, message);
  return kErrAlreadyReported;
}

// A model's working value by parameter name (0 for a name it lacks).
double ModelValueNamed(const ModelRecord& model, const char* name) {
  // Missing names and values that really are 0 look alike to the caller; where the difference
  // matters, ModelParamIndex has to be asked as well.
  const int index = ModelParamIndex(model.modelType, name);
  return index >= 0 && static_cast<std::size_t>(index) < model.ModelValues.size()
             ? model.ModelValues[static_cast<std::size_t>(index)]
             : 0.0;
}

// Position of the TYPE record in the PSP tables (electrical, geometrical,
// binning; the NQS tables two further on), -1 for other model types.
int PspTypePosition(int modelType) {
  // The model types come in pairs that share a table, hence the halving: 98 and 99 give 190, 100
  // and 101 give 315, and 106 and 107 give 190 + 2 = 192.
  static constexpr int kPositions[] = {190, 315, 367};
  if (modelType >= 98 && modelType <= 103) return kPositions[(modelType - 98) / 2];
  if (modelType >= 106 && modelType <= 111) return kPositions[(modelType - 106) / 2] + 2;
  return -1;
}

// Fills the node position table: the device's nodes in the kit's order.
// The kit must address exactly these nodes.
int FillNodeTable(CThread& context, CKitDevice* device, DrawingItem* part, const std::vector<int>& nodes) {
  KitInstance* k = device->kit;
  // The map's first entry is not a device node, so it is not counted. Without handles the count is
  // -1, which no node list can match.
  const int kitNodes = k->handles ? k->handles->nodeMapCount - 1 : -1;
  if (static_cast<int>(nodes.size()) > kKitMaxNodePositions || kitNodes != static_cast<int>(nodes.size())) {
    ReportMessage(&context, 0, "NF", part,
                  "#EThe device has %d nodes, but its model in the compact-model kit has %d.",
                  static_cast<int>(nodes.size()), kitNodes);
    return kErrAlreadyReported;
  }
  // Entry 0 is ground and the device's nodes start at entry 1; the readers of this table add the
  // same 1.
  k->nodePositions[0] = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) k->nodePositions[1 + i] = nodes[i];
  k->nodePositionCount = static_cast<int>(nodes.size());
  return 0;
}

// An internal node; the first error is kept in *code.
int NewNode(CThread& context, DrawingItem* part, const char* suffix, int* code) {
  int error = 0;
  const int node = NewInternalNode(context, part, suffix, &error);
  // Lets a generator create all its nodes in a row and test the code once at the end.
  if (error && !*code) *code = error;
  return node;
}

// Adds a record to the family's header and notes its model. Null means out of memory; the
// generators turn that into an error code.
template <class Record>
Record* MakeRecord(CThread& context, int family, ModelRecord* model) {
  auto* record = NewDeviceRecord<Record>(LoadContextOf(context).families[family]);
  if (record) {
    record->model = model;
    record->modelKind = model ? model->modelType : 0;
  }
  return record;
}

int Bind(CThread& context, CKitDevice* device, DrawingItem* part, ModelRecord* model) {
  if (!part) return 0;  // a device made for another device, not for a part
  return BindDevice(context, device, ComponentTypeOf(*part), model, nullptr, part);
}

// Shared by both JUNCAP levels, which differ only in family and kit type. The part may be null
// when the diode belongs to another device.
int GenerateJuncap(CThread& context, DrawingItem* part, ModelRecord* model, int anode, int cathode,
                   int family, int typeId) {
  // A diode with both ends on one node has no effect on the circuit, so no record is made and this
  // counts as success.
  if (anode == cathode) return 0;
  auto* d = MakeRecord<CKitJuncapDevice>(context, family, model);
  if (!d) return kErrOutOfMemory;
  if (const int code = CreateKitInstance(context, d, part, typeId, model)) return code;
  d->anode = anode;
  d->cathode = cathode;
  // The kit expects the anode first.
  if (const int code = FillNodeTable(context, d, part, {anode, cathode})) return code;
  return Bind(context, d, part, model);
}

// The thermal node of a part: the pin after the electrical ones.
int ThermalPin(const DrawingItem& part, int pin, bool selfHeating) {
  return selfHeating ? PinOf(part, pin) : 0;
}

// These adapters give the kit generators the signature the MOSFET creator table asks for. Each
// fixes the family and drops the text argument, which the kit path does not use.
int KitMos11(CThread& c, ComponentItem& p, ModelRecord* m, const int pins[4], const std::string&) {
  return GenerateKitMosDevice(c, p, m, pins, kFamMos11);
}
int KitMos20(CThread& c, ComponentItem& p, ModelRecord* m, const int pins[4], const std::string&) {
  return GenerateKitMosDevice(c, p, m, pins, kFamMos20);
}
int KitMos31(CThread& c, ComponentItem& p, ModelRecord* m, const int pins[4], const std::string&) {
  return GenerateKitMosDevice(c, p, m, pins, kFamMos31);
}
int KitMos40(CThread& c, ComponentItem& p, ModelRecord* m, const int pins[4], const std::string&) {
  return GenerateKitMosDevice(c, p, m, pins, kFamMos40);
}
int KitPsp(CThread& c, ComponentItem& p, ModelRecord* m, const int pins[4], const std::string&) {
  return GeneratePspDevice(c, p, m, pins, kFamPsp);
}
int KitPspNqs(CThread& c, ComponentItem& p, ModelRecord* m, const int pins[4], const std::string&) {
  return GeneratePspDevice(c, p, m, pins, kFamPspNqs);
}

}  // namespace

// Maps an engine model type to the kit's type number, or 0 when it is no kit model. The arrays are
// indexed by the distance from the first model type of their group, so their order has to follow
// the model type numbering exactly.
int KitTypeIdOfModelType(int modelType, bool withSubstrate, bool selfHeating) {
  static constexpr int kMos11[] = {1294, 1394, 1094, 1194, 1295, 1395, 1095, 1195, 1096, 1196,
                                   4695, 4795, 4495, 4595, 4496, 4596, 1297, 1397, 1098, 1198,
                                   1099, 1199, 4696, 4796, 4497, 4597, 4498, 4598};
  static constexpr int kMos20[] = {1296, 1396, 1097, 1197, 4697, 4797, 4499, 4599, 1222, 1322, 1022, 1122};
  static constexpr int kMos31[] = {1231, 1331, 4431, 4531};
  static constexpr int kMos40[] = {1240, 1340, 4440, 4540};
  static constexpr int kMextramSubstrate[] = {754, 854, 4255, 4355};
  static constexpr int kMextram[] = {554, 654, 4055, 4155};
  static constexpr int kPsp[] = {2612, 2513, 2514};
  static constexpr int kPspNqs[] = {2812, 2713, 2714};
  if (modelType == 104) return 201;
  if (modelType == 105) return 202;
  // The substrate pin picks the table, not the model: type 44 is 754 with a substrate and 554
  // without.
  if (modelType >= 44 && modelType <= 47)
    return (withSubstrate ? kMextramSubstrate : kMextram)[modelType - 44];
  // Both model types lead to the same pair of kit types; self-heating alone decides between them.
  if (modelType == 48 || modelType == 49) return selfHeating ? 4850 : 950;
  if (modelType >= 50 && modelType <= 77) return kMos11[modelType - 50];
  if (modelType >= 78 && modelType <= 89) return kMos20[modelType - 78];
  if (modelType >= 90 && modelType <= 93) return kMos31[modelType - 90];
  if (modelType >= 94 && modelType <= 97) return kMos40[modelType - 94];
  // Two neighbouring model types share one kit type, so 98 and 99 both give 2612. Their polarity
  // reaches the kit as the TYPE parameter.
  if (modelType >= 98 && modelType <= 103) return kPsp[(modelType - 98) / 2];
  if (modelType >= 106 && modelType <= 111) return kPspNqs[(modelType - 106) / 2];
  return 0;
}

int GenerateJuncap4Device(CThread& context, DrawingItem* part, ModelRecord* model, int anode, int cathode) {
  return GenerateJuncap(context, part, model, anode, cathode, kFamJuncap4, 201);
}

int GenerateJuncap200Device(CThread& context, DrawingItem* part, ModelRecord* model, int anode, int cathode) {
  return GenerateJuncap(context, part, model, anode, cathode, kFamJuncap200, 202);
}

// Makes a bipolar record with three or four pins. Which internal nodes exist depends on two
// collector resistances of the model, and the node list handed to the kit has to follow that
// choice.
int GenerateMextramDevice(CThread& context, DrawingItem* part, ModelRecord* model, const int pins[4]) {
  const int type = ComponentTypeOf(*part);
  const bool substrate = HasSubstratePin(type);
  const bool heating = IsSelfHeating(model->modelType);
  // Part and model must agree on self-heating, since the thermal pin is a node of the kit's
  // device; the message tells which side has it.
  if (heating != IsThermalPart(type))
    return Refuse(context, part, heating ? kMsgBipolarSelfHeating : kMsgBipolarNotSelfHeating);
  auto* d = MakeRecord<CKitMextramDevice>(context, kFamMextram, model);
  if (!d) return kErrOutOfMemory;
  d->hasSubstrate = substrate ? 1 : 0;
  if (const int code = CreateKitInstance(context, d, part,
                                         KitTypeIdOfModelType(model->modelType, substrate, heating), model))
    return code;
  d->collector = pins[0];
  d->base = pins[1];
  d->emitter = pins[2];
  d->substrate = substrate ? pins[3] : 0;
  // The thermal pin follows the electrical ones, so it is pin 4 with a substrate and pin 3
  // without.
  d->thermal = ThermalPin(*part, substrate ? 4 : 3, heating);
  std::vector<int> nodes = {d->collector, d->base, d->emitter};
  if (substrate) nodes.push_back(d->substrate);
  if (heating) nodes.push_back(d->thermal);
  int code = 0;
  // A zero resistance means the two nodes it would separate are one, and the kit then has one node
  // fewer.
  const bool rcbli = ModelValueNamed(*model, "RCBLI") != 0, rcblx = ModelValueNamed(*model, "RCBLX") != 0;
  if (rcbli) d->collector1 = NewNode(context, part, "collector1", &code);
  d->base1 = NewNode(context, part, "base1", &code);
  d->emitter1 = NewNode(context, part, "emitter1", &code);
  d->base2 = NewNode(context, part, "base2", &code);
  d->collector2 = NewNode(context, part, "collector2", &code);
  d->collector3 = NewNode(context, part, "collector3", &code);
  d->collector4 = rcblx ? NewNode(context, part, "collector4", &code) : d->collector3;
  // Must come after collector4 is settled. With both resistances zero, collector1, collector3 and
  // collector4 are all the same node.
  if (!rcbli) d->collector1 = d->collector4;
  if (code) return code;
  // The list follows the kit's node order, not the order of creation. A device with a substrate,
  // no self-heating and both resistances zero ends with nine nodes: four pins and five internal
  // ones.
  if (rcbli) nodes.push_back(d->collector1);
  for (int n : {d->base1, d->emitter1, d->base2, d->collector2, d->collector3}) nodes.push_back(n);
  if (rcblx) nodes.push_back(d->collector4);
  if ((code = FillNodeTable(context, d, part, nodes))) return code;
  // Each charge takes four state entries. Without self-heating there is no thermal charge, so
  // entry 7 is -1 and the two after it move up to 28 and 32; with it they are 32 and 36.
  static constexpr std::int32_t kPlain[10] = {0, 4, 8, 12, 16, 20, 24, -1, 28, 32};
  static constexpr std::int32_t kHeating[10] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36};
  std::memcpy(d->stateOffsets, heating ? kHeating : kPlain, sizeof d->stateOffsets);
  return Bind(context, d, part, model);
}

// Follows the same steps as the Mextram generator, but its internal nodes are fixed and a
// substrate pin is required.
int GenerateModellaDevice(CThread& context, DrawingItem* part, ModelRecord* model, const int pins[4]) {
  const int type = ComponentTypeOf(*part);
  // Only the four-pin PNP parts fit this model; others are refused before anything is made.
  if (type != kTypePnp4 && type != kTypePnp4T) return Refuse(context, part, kMsgModellaPart);
  const bool heating = IsSelfHeating(model->modelType);
  if (heating != IsThermalPart(type))
    return Refuse(context, part, heating ? kMsgBipolarSelfHeating : kMsgBipolarNotSelfHeating);
  auto* d = MakeRecord<CKitModellaDevice>(context, kFamModella, model);
  if (!d) return kErrOutOfMemory;
  if (const int code = CreateKitInstance(context, d, part, heating ? 4850 : 950, model)) return code;
  d->collector = pins[0];
  d->base = pins[1];
  d->emitter = pins[2];
  d->substrate = pins[3];
  d->thermal = ThermalPin(*part, 4, heating);
  std::vector<int> nodes = {d->collector, d->base, d->emitter, d->substrate};
  if (heating) nodes.push_back(d->thermal);
  int code = 0;
  // Fields and suffixes run in parallel, and their common order is also the kit's node order.
  // Change the two arrays together.
  std::int32_t* fields[] = {&d->base1,    &d->collector1, &d->emitter1, &d->base2, &d->collector2,
                            &d->emitter2, &d->inl,        &d->ixv,      &d->dixl,  &d->dixv};
  const char* suffixes[] = {"base1",    "collector1", "emitter1", "base2", "collector2",
                            "emitter2", "inl",        "ixv",      "dixl",  "dixv"};
  for (int i = 0; i < 10; ++i) {
    *fields[i] = NewNode(context, part, suffixes[i], &code);
    nodes.push_back(*fields[i]);
  }
  // Checked before the table is filled, so a failed node never reaches the kit.
  if (code) return code;
  if ((code = FillNodeTable(context, d, part, nodes))) return code;
  return Bind(context, d, part, model);
}

// Serves MOS Model 11, 20, 31 and 40, which share one record type and differ in family and kit
// type. Pins arrive as drain, gate, source, bulk.
int GenerateKitMosDevice(CThread& context, ComponentItem& part, ModelRecord* model, const int pins[4],
                         int family) {
  const int type = ComponentTypeOf(part);
  const bool heating = IsSelfHeating(model->modelType), thermal = IsThermalPart(type);
  // Two separate messages, so that the user learns whether the part or the model has to change.
  if (thermal && !heating) return Refuse(context, &part, kMsgThermalNotSelfHeating);
  if (heating && !thermal) return Refuse(context, &part, kMsgSelfHeatingNotThermal);
  auto* d = MakeRecord<CKitMosDevice>(context, family, model);
  if (!d) return kErrOutOfMemory;
  if (const int code =
          CreateKitInstance(context, d, &part, KitTypeIdOfModelType(model->modelType, false, heating), model))
    return code;
  d->drain = pins[0];
  d->gate = pins[1];
  d->source = pins[2];
  d->bulk = pins[3];
  d->thermal = ThermalPin(part, 4, heating);
  d->level = static_cast<int>(ModelValueNamed(*model, "LEVEL"));
  // The kit's order is drain first, while the record's current blocks start with the gate.
  std::vector<int> nodes = {d->drain, d->gate, d->source, d->bulk};
  if (heating) nodes.push_back(d->thermal);
  if (const int code = FillNodeTable(context, d, &part, nodes)) return code;
  return Bind(context, d, &part, model);
}

// PSP parts are made with and without NQS here. Thermal parts are refused, the polarity is taken
// from the part, and internal nodes appear only where the model has a resistance for them.
int GeneratePspDevice(CThread& context, ComponentItem& part, ModelRecord* model, const int pins[4],
                      int family) {
  const int type = ComponentTypeOf(part);
  if (IsThermalPart(type)) return Refuse(context, &part, kMsgThermalNotSelfHeating);
  // The kit's TYPE follows the part, whatever the model card says. TYPE is
  // no listed parameter: it sits after the listed rows of each table.
  const double polarity = type == kTypeNmos ? 1.0 : -1.0;
  const int typeIndex = PspTypePosition(model->modelType);
  // Model types outside the PSP tables give -1, and a short value array is left alone, so nothing
  // is written out of bounds.
  if (typeIndex >= 0 && static_cast<std::size_t>(typeIndex) < model->ModelValues.size())
    model->ModelValues[static_cast<std::size_t>(typeIndex)] = polarity;
  auto* d = MakeRecord<CKitPspDevice>(context, family, model);
  if (!d) return kErrOutOfMemory;
  if (const int code =
          CreateKitInstance(context, d, &part, KitTypeIdOfModelType(model->modelType, false, false), model))
    return code;
  // Needs the instance, so it follows its creation. It sets the value on this device directly,
  // because the parameter push goes by the model.
  SetKitParameter(d->kit, "TYPE", polarity, 0);
  d->drain = pins[0];
  d->gate = pins[1];
  d->source = pins[2];
  d->bulk = pins[3];
  d->level = static_cast<int>(ModelValueNamed(*model, "LEVEL"));
  // Without their resistances the inner nodes are the outer ones: the gate for gp and the bulk for
  // the other four. The loop below replaces those that get a node of their own.
  d->gp = d->gate;
  d->bp = d->bi = d->bs = d->bd = d->bulk;
  std::vector<int> nodes = {d->drain, d->gate, d->source, d->bulk};
  int code = 0;
  // One optional internal node, the resistance that calls for it, and the record field it goes to.
  struct Optional {
    const char* suffix;
    const char* resistance;
    std::int32_t* node;
  };
  // The order of the rows is the order in which the kit counts these nodes. With only RG and RJUNS
  // set, the list is drain, gate, source, bulk, gp, bs.
  const Optional optional[] = {{"ND_GP", "RG", &d->gp},
                               {"ND_BP", "RBULK", &d->bp},
                               {"ND_BI", "RWELL", &d->bi},
                               {"ND_BS", "RJUNS", &d->bs},
                               {"ND_BD", "RJUND", &d->bd}};
  for (const Optional& o : optional) {
    // The geometrical tables name them with a trailing "O".
    double r = ModelValueNamed(*model, o.resistance);
    // Asks for the index and not the value, since a plain name that exists with value 0 must not
    // fall back to the other name.
    if (ModelParamIndex(model->modelType, o.resistance) < 0)
      r = ModelValueNamed(*model, (std::string(o.resistance) + "O").c_str());
    if (r == 0) continue;
    *o.node = NewNode(context, &part, o.suffix, &code);
    nodes.push_back(*o.node);
  }
  if (family == kFamPspNqs && static_cast<int>(ModelValueNamed(*model, "SWNQS")) >= 0)
    for (int i = 0; i < 9; ++i) {
      // Holds ND_INT0 to ND_INT8, eight characters with the terminating zero.
      char suffix[11];
      std::snprintf(suffix, sizeof suffix, "ND_INT%d", i);
      nodes.push_back(NewNode(context, &part, suffix, &code));
    }
  if (code) return code;
  if ((code = FillNodeTable(context, d, &part, nodes))) return code;
  return Bind(context, d, &part, model);
}

// Finds the kit definition, makes the instance, and sets parameters, terminals and topology in
// that order. Each generator calls it before filling the node table, because the kit's node count
// is known only afterwards.
int CreateKitInstance(CThread& context, CKitDevice* device, DrawingItem* part, int typeId,
                      ModelRecord* model) {
  KitDeviceDef* definition = nullptr;
  // A type the kit does not have is a user error and gets a message naming the model, from the kit
  // if it knows a name, otherwise from the model table.
  if (FindKitDeviceDef(typeId, &definition) != kKitOk || !definition) {
    // A model the kit does not supply is named, not taken for lack of memory.
    const ModelTypeEntry& row = ModelTypeRow(model ? model->modelType : 0);
    const char* name = GetKitTypeName(typeId);
    if (!name || !*name) name = row.Description && *row.Description ? row.Description : "?";
    ReportMessage(&context, 0, "NF", part, "#EModel '%s' is not available in the model library.", name);
    return kNoKitModel;
  }
  KitInstance* instance = nullptr;
  const int made = NewKitInstance(device, typeId, GetKitKindKey(definition), &instance);
  // A definition can be found and still offer no instance; the user sees the same message as for
  // an unknown type.
  if (made == kKitNoDefinition) {
    ReportMessage(&context, 0, "NF", part, "#EModel '%s' is not available in the model library.",
                  GetKitTypeName(typeId));
    return kNoKitModel;
  }
  if (made != kKitOk || !instance) return kErrOutOfMemory;
  device->model = model;
  // From here on the record owns the instance, so the early returns below leak nothing: the
  // record's destructor frees it.
  device->kit = instance;
  KitLineValue line[kKitLineSlots] = {};
  if (const int code = ReadKitDeviceLineValues(context, device, part, line, kKitLineSlots)) return code;
  // The index -1 asks for all parameters at once, where the later refresh passes a single one. The
  // three calls stop at the first failure.
  if (PushKitParameters(instance, model, std::span<const KitLineValue>(line, kKitLineFillable), -1) !=
          kKitOk ||
      ConnectKitTerminals(instance, definition->terminalCount) != kKitOk ||
      SetUpKitTopology(instance) != kKitOk)
    return kErrAlreadyReported;
  // The starting point for the refresh: parameters that keep these values are not sent again.
  device->handedValues = model->ModelValues;
  return 0;
}

// Builds the pattern for a part's value line from the model's instance parameters. With two of
// them, W and L, it is <[W=%t][L=%t]>.
std::string KitDeviceLineTemplate(int modelType) {
  const ModelTypeEntry& row = ModelTypeRow(modelType);
  std::string text = "<";
  const int count = ListedParamCount(modelType);
  for (int i = 0; i < count && row.Params; ++i) {
    const ModelParameter& p = row.Params[i];
    // Only parameters marked as belonging to the instance may stand on the line; the rest come
    // from the model alone.
    if (!(p.Flags & kParamKitInstance) || !p.Name) continue;
    text += "[";
    text += p.Name;
    text += "=%t]";
  }
  return text + ">";
}

// Scans the part's value attribute into the line slots. Slot i belongs to the i-th parameter of
// the template, so template and slots depend on the same row order.
int ReadKitDeviceLineValues(CThread& context, CKitDevice* device, DrawingItem* part, KitLineValue* values,
                            int count) {
  // A device made for another device has no value line, and its slots stay as the caller cleared
  // them.
  if (!part || !device->model) return 0;
  int code = 0;
  std::string text = GetPartAttribute(context, part, kAttrIdValue, &code);
  if (code) return code;
  StripOuterParens(text);
  const std::string pattern = KitDeviceLineTemplate(device->model->modelType);
  GivenValue given[kKitLineFillable] = {};
  std::vector<void*> outputs;
  // The caller's array can be longer than the part that a line may fill; the slots beyond stay
  // untouched.
  const int fields = std::min(count, kKitLineFillable);
  for (int i = 0; i < fields; ++i) outputs.push_back(&given[i]);
  code = ScanPartTemplate(context, part, text, pattern.c_str(),
                          std::span<void* const>(outputs.data(), outputs.size()));
  if (code) return code;
  // Copied only after the whole line scanned without error, so a bad line leaves no half-filled
  // slots. The flag keeps a given 0 apart from a value that was not given.
  for (int i = 0; i < fields; ++i) values[i] = {given[i].value, given[i].given != 0};
  return 0;
}

// ---- node pairs

namespace {
void Pair(CDeviceHeader& family, int pass, int a, int b) { AddNodeLink(*family.owner, pass, a, b); }
}  // namespace

// The family walks all have this shape: the cast skips records of another type, and each link goes
// to the owner with the pass number unchanged.
void DeclareJuncapNodePairs(CDeviceHeader& family, int pass) {
  for (CDevice* r = family.First(); r; r = CDeviceHeader::Next(r))
    if (auto* d = dynamic_cast<CKitJuncapDevice*>(r)) Pair(family, pass, d->anode, d->cathode);
}

// Links the nodes that the model's elements connect. Some entries may name one node twice, since
// collector nodes coincide when their resistances are zero.
void DeclareMextramNodePairs(CDeviceHeader& family, int pass) {
  for (CDevice* r = family.First(); r; r = CDeviceHeader::Next(r)) {
    auto* d = dynamic_cast<CKitMextramDevice*>(r);
    if (!d) continue;
    const int pairs[][2] = {{d->emitter, d->emitter1},      {d->emitter1, d->base1},
                            {d->emitter1, d->collector1},   {d->base, d->base1},
                            {d->base1, d->base2},           {d->base1, d->collector1},
                            {d->base1, d->emitter1},        {d->collector, d->collector3},
                            {d->collector3, d->collector4}, {d->collector4, d->collector1},
                            {d->collector1, d->collector2}};
    for (const auto& p : pairs) Pair(family, pass, p[0], p[1]);
    // Without a substrate pin the field holds 0, so these links are left out instead of tying the
    // device to ground.
    if (d->hasSubstrate) {
      Pair(family, pass, d->collector1, d->substrate);
      Pair(family, pass, d->base, d->substrate);
      Pair(family, pass, d->base1, d->substrate);
    }
    Pair(family, pass, d->collector2, d->emitter1);
    Pair(family, pass, d->collector1, d->base1);
    // A thermal node exists only for self-heating devices; 0 means there is none.
    if (d->thermal) Pair(family, pass, d->thermal, d->emitter);
  }
}

// All internal nodes of this model exist in every device, so the list needs no conditions apart
// from the thermal one.
void DeclareModellaNodePairs(CDeviceHeader& family, int pass) {
  for (CDevice* r = family.First(); r; r = CDeviceHeader::Next(r)) {
    auto* d = dynamic_cast<CKitModellaDevice*>(r);
    if (!d) continue;
    const int pairs[][2] = {{d->emitter, d->emitter1},
                            {d->emitter1, d->base1},
                            {d->emitter1, d->collector1},
                            {d->base, d->base1},
                            {d->base1, d->base2},
                            {d->base1, d->collector1},
                            {d->base1, d->emitter1},
                            {d->base1, d->emitter2},
                            {d->base1, d->inl},
                            {d->base1, d->ixv},
                            {d->base1, d->dixl},
                            {d->base1, d->dixv},
                            {d->collector, d->collector1},
                            {d->collector1, d->collector2},
                            {d->collector1, d->emitter1},
                            {d->collector1, d->base1}};
    for (const auto& p : pairs) Pair(family, pass, p[0], p[1]);
    if (d->thermal) Pair(family, pass, d->thermal, d->emitter);
  }
}

void DeclareKitMosNodePairs(CDeviceHeader& family, int pass) {
  for (CDevice* r = family.First(); r; r = CDeviceHeader::Next(r))
    if (auto* d = dynamic_cast<CKitMosDevice*>(r)) Pair(family, pass, d->thermal, d->source);
}

// Optional nodes that were not created equal the gate or the bulk, so one list serves every mix of
// resistances.
void DeclarePspNodePairs(CDeviceHeader& family, int pass) {
  for (CDevice* r = family.First(); r; r = CDeviceHeader::Next(r)) {
    auto* d = dynamic_cast<CKitPspDevice*>(r);
    if (!d) continue;
    const int pairs[][2] = {{d->drain, d->bd}, {d->bd, d->bi},     {d->bi, d->bulk}, {d->bi, d->bp},
                            {d->bi, d->bs},    {d->bs, d->source}, {d->gate, d->gp}, {d->source, d->bp}};
    for (const auto& p : pairs) Pair(family, pass, p[0], p[1]);
  }
}

// ---- family operations

void ResetKitAnalysisContext(CThread& owner) {
  const LoadContext& context = LoadContextOf(owner);
  KitAnalysisContext& k = context.kitContext;
  // Mode 3 keeps KitEvaluate from using the context's minimum conductance, which applies to modes
  // below 3 only.
  k.mode = 3;
  k.flag = 1;
  k.iteration = 0;
  // The kit takes degrees Celsius and the engine keeps kelvin: 300.15 becomes 27.
  k.temperature = context.temperature - 273.15;
  k.minimumConductance = context.options.GMIN;
  k.timeOrFrequency = context.time;
}

// Time and frequency share one field, so whoever changes the analysis has to set it again before
// the next evaluation.
void SetKitContextFrequency(KitAnalysisContext& kit, double value) { kit.timeOrFrequency = value; }

namespace {

// Whether a refused value of the model's parameter is to be told now: once
// per model, parameter and netlist of the context.
bool FirstRefusal(const LoadContext& context, const ModelRecord* model, int index) {
  KitAnalysisContext& k = context.kitContext;
  // A new netlist starts afresh. The stored keys hold model addresses, which mean nothing once the
  // netlist they came from is gone.
  if (k.refusedSerial != context.netlistSerial) {
    k.refusedParameters.clear();
    k.refusedSerial = context.netlistSerial;
  }
  // The device is not part of the key: a hundred transistors of one model give one message, naming
  // the first one refused.
  const std::pair<const ModelRecord*, int> key{model, index};
  if (std::find(k.refusedParameters.begin(), k.refusedParameters.end(), key) != k.refusedParameters.end())
    return false;
  k.refusedParameters.push_back(key);
  return true;
}

}  // namespace

// Sends one model parameter to the kit. A refused value is not an error, since the analysis goes
// on with the kit's old value; it leads to a warning only.
int UpdateKitDeviceParameter(CDevice* device, int index) {
  CKitDevice* d = AsKitDevice(device);
  if (!d || !d->kit || !d->model) return 0;
  bool refused = false;
  if (PushKitParameters(d->kit, d->model, {}, index, &refused) != kKitOk) return kErrAlreadyReported;
  CThread* context = d->header ? d->header->owner : nullptr;
  const int count = ListedParamCount(d->model->modelType);
  // The index is checked against both the listed rows and the value array, because the message
  // reads a name from one and a number from the other.
  if (refused && context && index >= 0 && index < count &&
      static_cast<std::size_t>(index) < d->model->ModelValues.size() &&
      FirstRefusal(LoadContextOf(*context), d->model, index)) {
    // A stepped or varied value the kit does not take would otherwise leave
    // the results unchanged without a word.
    char value[64];
    std::snprintf(value, sizeof value, "%e", d->model->ModelValues[static_cast<std::size_t>(index)]);
    ReportMessage(context, 0, "NF", static_cast<DrawingItem*>(d->part),
                  "#WParameter '%s' of instance '%s' cannot be set to %s.",
                  ModelParamRecord(d->model->modelType, index)->Name,
                  d->kit->name ? d->kit->name : "<unknown>", value);
  }
  return 0;
}

// Sends every model value that differs from what this device last handed over, then rescales once.
// Each device keeps its own list, so devices that share a model each get the change.
int RefreshKitDeviceParameters(CDevice* device) {
  CKitDevice* d = AsKitDevice(device);
  if (!d || !d->kit || !d->model || !d->header || !d->header->owner) return 0;
  const std::vector<double>& values = d->model->ModelValues;
  // Values after the listed rows, such as the PSP type, are not compared or sent here.
  const int count = std::min(ListedParamCount(d->model->modelType), static_cast<int>(values.size()));
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    // Compared bit for bit: a value is handed over again only when it moved.
    if (slot < d->handedValues.size() &&
        std::memcmp(&values[slot], &d->handedValues[slot], sizeof(double)) == 0)
      continue;
    // Leaving early keeps the old list, so the next refresh sends the changed values again.
    if (const int code = UpdateKitDeviceParameter(d, i)) return code;
    changed = true;
  }
  // One scaling after all changes, and none when nothing moved, as derived quantities depend on
  // the parameters together.
  if (changed) MIN_scale_device_parameters(d->kit, &d->header->load->kitContext);
  d->handedValues = values;
  return 0;
}

// Works in two passes because devices may share a model. If a device noted the values right after
// its own read-back, a later device could still change them, and the next refresh would take that
// for a user's change.
void ReadBackKitModels(CThread& context) {
  const int* order = KitUpdateOrder();
  for (int i = 0; i < 10; ++i)
    for (CDevice* r = LoadContextOf(context).families[order[i]].First(); r; r = CDeviceHeader::Next(r))
      if (CKitDevice* d = AsKitDevice(r);
          d && d->kit && d->model && (ModelTypeRow(d->model->modelType).TypeFlags & kTypeKit))
        ReadBackKitModelValues(d->kit, d->model);
  // What the kit now holds counts as handed over.
  for (int i = 0; i < 10; ++i)
    for (CDevice* r = LoadContextOf(context).families[order[i]].First(); r; r = CDeviceHeader::Next(r))
      if (CKitDevice* d = AsKitDevice(r); d && d->kit && d->model) d->handedValues = d->model->ModelValues;
}

// Prepares the instance before choosing its start values. An empty slot in the operations table
// skips its step.
int StartKitDeviceCase(CDevice* device) {
  CKitDevice* d = AsKitDevice(device);
  if (!d || !d->kit) return 0;
  const KitOperations& ops = KitOperationsTable();
  if (ops.prepare)
    if (const int code = ops.prepare(d->kit)) return code;
  return ops.selectStartValues ? ops.selectStartValues(d->kit, kKitStartFirst) : 0;
}

// Gathers each device's node voltages from the solution and passes them on. The first error ends
// the walk, leaving later devices with their old voltages.
int UpdateKitControllingVoltages(CDeviceHeader& family) {
  if (!family.owner) return 0;
  const std::vector<double>& x = family.load->solution;
  const KitOperations& ops = KitOperationsTable();
  if (!ops.updateControllingVoltages) return 0;
  for (CDevice* r = family.First(); r; r = CDeviceHeader::Next(r)) {
    CKitDevice* d = AsKitDevice(r);
    if (!d || !d->kit) continue;
    // Ordered by the device's node position, which is how the controlling voltages refer to it.
    // Cleared for each device, so nothing carries over from the one before.
    double values[kKitMaxNodePositions] = {};
    const int count = std::min(d->kit->nodePositionCount, kKitMaxNodePositions);
    for (int i = 0; i < count; ++i) {
      const int node = d->kit->nodePositions[1 + i];
      // Ground has no unknown of its own and reads as 0 V.
      values[i] =
          node > 0 && static_cast<std::size_t>(node) < x.size() ? x[static_cast<std::size_t>(node)] : 0.0;
    }
    if (const int code = ops.updateControllingVoltages(d->kit, values)) return code;
  }
  return 0;
}

// Applies the temperature held in the kit context, so that has to be set first.
void ScaleKitFamily(CDeviceHeader& family) {
  if (!family.owner) return;
  for (CDevice* r = family.First(); r; r = CDeviceHeader::Next(r)) {
    CKitDevice* d = AsKitDevice(r);
    if (!d || !d->kit) continue;
    if (MIN_scale_device_parameters(d->kit, &family.load->kitContext) != kKitOk) return;
  }
}

// Describes the place a record loads into and runs the evaluation and load for it. Transient, DC
// and AC all pass through here.
void LoadKitRecord(CDevice& record, bool acPass) {
  CKitDevice* d = AsKitDevice(&record);
  if (!d || !d->kit || !record.header || !record.header->owner) return;
  LoadContext& t = *record.header->load;
  // A marked record wants results, so currents and powers are requested together; this routine
  // does not clear the requests.
  if (record.valueMark || record.variableMark) d->currentsRequested = d->powerRequested = 1;
  KitLoadTarget target;
  target.context = record.header->owner;
  target.firstState = record.firstState;
  // The family's states per device serve as the upper limit for charge slots.
  target.chargeSlots = record.header->statesPerDevice;
  if (acPass) {
    target.mode = kKitLoadAc;
    // AC has a set-up flag of its own, while the other analyses use the kit load flag.
    target.structurePass = SmallSignalContextOf(*record.header->owner).ac.setupPass != 0;
  } else {
    target.mode = t.analysisMode == kModeTransient ? kKitLoadTransient : kKitLoadDc;
    target.structurePass = t.kitLoadFlag == 0;
  }
  KitEvalAndLoad(d->kit, &t.kitContext, target, acPass);
}

namespace {

// The engine's seam: the kit families' records keep their own instance.
class KitFamilyBinding final : public IKitBinding {
 public:
  int SetTerminalVoltages(CDeviceHeader& family) override { return UpdateKitControllingVoltages(family); }
  // Lets the model's own power method compute the record's currents and powers; models without one
  // are passed over.
  void RecordHook(CDevice& record) override {
    CKitDevice* d = AsKitDevice(&record);
    if (!d || !d->kit) return;
    const KitModelRecord* r = GetKitModelOfInstance(d->kit);
    if (r && r->powerHook) r->powerHook(static_cast<CDevice*>(d));
  }
  void LoadRecord(CDevice& record, KitSimulatorInterface& sim) override {
    if (sim.context) {
      // The set-up pass leaves the iteration count alone. Later passes need it, because the kit's
      // evaluation limits voltage steps only after the first iteration.
      LoadContext& load = LoadContextOf(*sim.context);
      if (load.kitLoadFlag) load.kitContext.iteration = sim.iteration;
    }
    LoadKitRecord(record, false);
  }
  // Gives the address of a result, not its value. It points to a complex number when complex is
  // set and to a double otherwise, so the reader must use the same flag.
  void* RecordValue(CDevice& record, int what, const std::string& name, bool complex) override {
    CKitDevice* d = AsKitDevice(&record);
    if (!d) return nullptr;
    if (what == kKitValuePower) {
      if (name == "D") return complex ? static_cast<void*>(&d->acPowerDissipated) : &d->powerDissipated;
      if (name == "S") return complex ? static_cast<void*>(&d->acPowerStored) : &d->powerStored;
      if (name == "G") return complex ? static_cast<void*>(&d->acPowerGenerated) : d->powerGenerated;
      return nullptr;
    }
    auto block = [complex](KitCurrentBlock& b) -> void* {
      return complex ? static_cast<void*>(&b.ac) : &b.present;
    };
    // The record's type decides which names exist, and the same name can mean different things: IS
    // is the substrate current of a bipolar device and the source current of a MOSFET, IB the base
    // or the bulk current.
    if (auto* j = dynamic_cast<CKitJuncapDevice*>(d)) return name == "I" ? block(j->current) : nullptr;
    if (auto* q = dynamic_cast<CKitBipolarDevice*>(d)) {
      if (name == "IB") return block(q->terminals[kKitBase]);
      if (name == "IE") return block(q->terminals[kKitEmitter]);
      if (name == "IC") return block(q->terminals[kKitCollector]);
      if (name == "IS") return block(q->terminals[kKitSubstrate]);
      return nullptr;
    }
    if (auto* m = dynamic_cast<CKitMosDevice*>(d)) {
      if (name == "IG") return block(m->terminals[kKitGate]);
      if (name == "ID") return block(m->terminals[kKitDrain]);
      if (name == "IS") return block(m->terminals[kKitSource]);
      if (name == "IB") return block(m->terminals[kKitBulk]);
    }
    return nullptr;
  }
  bool RecordNoise(CDevice& record, double frequency, double* power) override {
    CKitDevice* d = AsKitDevice(&record);
    // False means the record is not of the kit. For kit records the answer is true with a power of
    // 0 whenever nothing could be computed.
    if (!d) return false;
    *power = 0;
    if (!d->kit || !record.header || !record.header->owner) return true;
    LoadContext& t = *record.header->load;
    double real[kKitMaxNodePositions] = {}, imag[kKitMaxNodePositions] = {};
    const int count = std::min(d->kit->nodePositionCount, kKitMaxNodePositions);
    for (int i = 0; i < count; ++i) {
      // The small-signal solution stores real and imaginary parts in turn, so node 3 reads entries
      // 6 and 7. Node 0 is ground and keeps its zeros.
      const std::size_t k = 2 * static_cast<std::size_t>(d->kit->nodePositions[1 + i]);
      if (k == 0 || k + 1 >= t.smallSignal.size()) continue;
      real[i] = t.smallSignal[k];
      imag[i] = t.smallSignal[k + 1];
    }
    // Has to precede the noise call, which takes its frequency from the context.
    SetKitContextFrequency(t.kitContext, frequency);
    double* values = nullptr;
    const KitOperations& ops = KitOperationsTable();
    // On failure the instance keeps the noise values it had.
    if (!ops.noise || ops.noise(d->kit, nullptr, real, imag, &t.kitContext, power, &values) != 0) return true;
    // The instance keeps the last pass's per-source values.
    KitIfaceFree(d->kit->noise);
    // The instance takes over the new array, so the old one is freed just before.
    d->kit->noise = values;
    return true;
  }
  int RefreshRecordParameters(CDevice& record) override { return RefreshKitDeviceParameters(&record); }
  void ReadBackModels(CThread& context) override { ReadBackKitModels(context); }
  void ResetAnalysisContext(CThread& context) override { ResetKitAnalysisContext(context); }
  int RecordStartCase(CDevice& record) override { return StartKitDeviceCase(&record); }
  void ForEachRecordState(CDevice& record, void (*fn)(double&, void*), void* data) override {
    // The controlling voltages the convergence measure and the limiting
    // compare against, present and previous.
    CKitDevice* d = AsKitDevice(&record);
    if (!d || !d->kit || !d->kit->voltages || !d->kit->branches) return;
    for (int i = 0; i < d->kit->branchCounts[0]; ++i) {
      fn(d->kit->voltages[i].present, data);
      fn(d->kit->voltages[i].previous, data);
    }
  }
  // Finds an operating-point output by name, ignoring case. The pointer leads into the instance
  // and stays good only as long as that array does.
  double* RecordValueNamed(CDevice& record, const char* name) override {
    CKitDevice* d = AsKitDevice(&record);
    if (!d || !d->kit || !d->kit->definition || !d->kit->operatingPointValues || !name) return nullptr;
    const KitDeviceDef& def = *d->kit->definition;
    for (int o = 0; o < def.outputCount && def.outputNames && def.outputNames[o]; ++o)
      if (strcasecmp(def.outputNames[o], name) == 0) return &d->kit->operatingPointValues[o];
    return nullptr;
  }
  double RecordConvergenceMeasure(const CDevice& record) override {
    const CKitDevice* d = dynamic_cast<const CKitDevice*>(&record);
    return d && d->kit ? KitConvergenceMeasure(d->kit) : 0;
  }
  // Binds the kit first, as the list is empty before that. The result points into the list and
  // must not be kept past a shutdown.
  const KitDefinition* DefinitionOfCode(int code) override {
    EnsureKitBinding();
    for (const ListedDefinition& l : listed_)
      if (l.definition.typeCode == code) return &l.definition;
    return nullptr;
  }
  double RecordNoiseSourceValue(CDevice& record, int source) override {
    // Each source's own share of the last noise pass. The record's noise
    // array cannot give it: the pass folds its leading entries into group
    // totals. A kind that lists no sources shows its device total alone.
    CKitDevice* d = AsKitDevice(&record);
    if (!d || !d->kit || !d->kit->noise || !d->kit->handles || source < 0) return 0;
    const kitlib::KitInstanceObject* object = d->kit->handles->instance;
    if (!object) return 0;
    const auto& sources = object->noiseSources;
    const KitDefinition* listed = DefinitionOfCode(d->kit->typeId);
    if (listed && !listed->noiseSources.empty())
      return static_cast<std::size_t>(source) < sources.size()
                 ? sources[static_cast<std::size_t>(source)].contribution
                 : 0;
    double total = 0;
    // Only index 0 carries the total; if every index gave it, adding up the rows would count the
    // noise several times.
    if (source == 0)
      for (const kitlib::KitNoiseSource& s : sources) total += s.contribution;
    return total;
  }
  int RecordTypeCode(const CDevice& record) override {
    const CKitDevice* d = dynamic_cast<const CKitDevice*>(&record);
    return d && d->kit ? d->kit->typeId : 0;
  }
  // Identifiers from 0 up are the kit's own outputs. Negative ones are results kept in the record,
  // numbered as BuildListedDefinitions assigned them.
  bool RecordOperatingPointValue(CDevice& record, int id, double* value) override {
    CKitDevice* d = AsKitDevice(&record);
    if (!d || !d->kit) return false;
    if (id >= 0) {
      if (!d->kit->definition || id >= d->kit->definition->outputCount || !d->kit->operatingPointValues)
        return false;
      *value = d->kit->operatingPointValues[id];
      return true;
    }
    // The terminal currents and powers the power methods leave in the record.
    const ListedDefinition* l = ListedOf(d->kit->typeId);
    // Turns -1 into 0, -2 into 1 and so on.
    const std::size_t k = static_cast<std::size_t>(-1 - id);
    if (!l || k >= l->resultNames.size()) return false;
    const std::string& name = l->resultNames[k];
    // PD and PS lose their first letter because RecordValue names the powers D and S; current
    // names go through whole.
    void* slot = name[0] == 'P' ? RecordValue(record, kKitValuePower, name.substr(1), false)
                                : RecordValue(record, kKitValueCurrent, name, false);
    if (!slot) return false;
    *value = *static_cast<double*>(slot);
    return true;
  }

  // The listing's view of every registered kit definition: its terminal
  // currents, PD and PS first, then the kit's own operating-point outputs.
  // Built at start-up, before any simulation thread runs; only read after.
  void BuildListedDefinitions() {
    // Cleared first, so that a second build does not list each definition twice.
    listed_.clear();
    for (int i = 0; i < KitRegistryCount(); ++i) {
      const KitDeviceDef* def = KitRegistryAt(i);
      if (!def) continue;
      ListedDefinition l;
      l.definition.name = def->kitModelName ? def->kitModelName : "";
      l.definition.typeCode = def->typeId;
      for (int t = 0; t < def->terminalCount && def->nodeNames; ++t)
        l.definition.terminalNames.emplace_back(def->nodeNames[t] ? def->nodeNames[t] : "");
      if (def->terminalCount == 2) {
        l.resultNames.emplace_back("I");
      } else {
        for (const std::string& terminal : l.definition.terminalNames)
          if (terminal.size() == 1) l.resultNames.push_back("I" + terminal);
      }
      l.resultNames.emplace_back("PD");
      l.resultNames.emplace_back("PS");
      // The k-th result gets identifier -1 - k. For a four-terminal device with one-letter names,
      // the currents take -1 to -4, PD -5 and PS -6, and so they never meet the kit's own numbers,
      // which start at 0.
      for (std::size_t k = 0; k < l.resultNames.size(); ++k)
        l.definition.operatingPointVariables.push_back({l.resultNames[k], -1 - static_cast<std::int32_t>(k)});
      for (int o = 0; o < def->outputCount && def->outputNames; ++o)
        l.definition.operatingPointVariables.push_back({def->outputNames[o] ? def->outputNames[o] : "", o});
      // The noise rows: the kit's sources in its order, the type's grouped
      // names without the empty entries that close each group.
      if (const KitTypeEntry* type = def->type; type && type->noiseSourceNames)
        for (int i = 0; type->noiseSourceNames[i]; ++i)
          if (type->noiseSourceNames[i][0] != '\0')
            l.definition.noiseSources.emplace_back(type->noiseSourceNames[i]);
      listed_.push_back(std::move(l));
    }
  }
  void ClearListedDefinitions() { listed_.clear(); }

 private:
  // Keeps the result names beside the definition, since a negative identifier is resolved by
  // position in this list.
  struct ListedDefinition {
    KitDefinition definition;
    std::vector<std::string> resultNames;  // of the negative identifiers, -1 first
  };
  const ListedDefinition* ListedOf(int code) const {
    EnsureKitBinding();
    for (const ListedDefinition& l : listed_)
      if (l.definition.typeCode == code) return &l;
    return nullptr;
  }
  std::vector<ListedDefinition> listed_;
};

KitFamilyBinding g_binding;

// The order in which models are read back. It holds each kit family once, and the loops over it
// rely on the length of ten.
constexpr int kUpdateOrder[10] = {kFamMextram, kFamModella, kFamMos11,  kFamMos20,   kFamMos31,
                                  kFamMos40,   kFamPsp,     kFamPspNqs, kFamJuncap4, kFamJuncap200};

// With flag set, computes the family's AC currents from a finished solution; without it, loads the
// matrix for the present frequency.
template <int Family>
int AcRoutine(SmallSignalContext& context, int flag) {
  CDeviceHeader& family = context.families[Family];
  if (flag) return ComputeKitFamilyAcCurrents(family);
  // Once per frequency point is enough, as all records of the family share the context.
  SetKitContextFrequency(context.kitContext, context.ac.frequency);
  for (CDevice* r = family.First(); r; r = CDeviceHeader::Next(r)) LoadKitRecord(*r, true);
  return 0;
}

// The temperature goes into the context first because the scaling reads it from there.
template <int Family>
int TemperatureRoutine(LoadContext& load, double T) {
  load.kitContext.temperature = T;
  ScaleKitFamily(load.families[Family]);
  return 0;
}

// The kit type codes of each family in report order.
const std::vector<int>& ReportCodes(int family) {
  // Returned by reference for a family without codes, so it has to outlive the call.
  static const std::vector<int> kNone;
  static const struct {
    int family;
    std::vector<int> codes;
  } kCodes[] = {
      {kFamJuncap4, {201}},
      {kFamJuncap200, {202}},
      {kFamMextram, {4255, 754, 4055, 554, 4355, 854, 4155, 654}},
      {kFamModella, {950, 4850}},
      {kFamMos11, {1294, 1394, 1094, 1194, 1295, 1395, 1095, 1195, 1096, 1196, 4695, 4795, 4495, 4595,
                   4496, 4596, 1297, 1397, 1098, 1198, 1099, 1199, 4696, 4796, 4497, 4597, 4498, 4598}},
      {kFamMos20,
       {1097, 1197, 1296, 1396, 4499, 4599, 4697, 4797, 1222, 1322, 1022, 1122, 4622, 4722, 4422, 4522}},
      {kFamMos31, {1231, 1331, 4431, 4531}},
      {kFamMos40, {1240, 1340, 4440, 4540}},
      {kFamPsp, {2513, 2514, 2612, 2515}},
      {kFamPspNqs, {2812, 2713, 2714, 2715}},
  };
  for (const auto& k : kCodes)
    if (k.family == family) return k.codes;
  return kNone;
}

// The family's operating-point listing: every code in report order, or in
// single-device mode that device's code only.
template <int Family>
void ListRoutine(LoadContext& context, OperatingPointListing& out) {
  const CDeviceHeader& family = context.families[Family];
  // Takes the code from the device itself, so the family's code list is not needed here.
  if (CDevice* device = out.SingleDevice()) {
    const int code = KitTypeCodeOf(device);
    out.ListKitFamily(context, family, &code, 1);
    return;
  }
  // A family without devices lists nothing; asking its definitions would
  // bind the whole kit, which most decks never use.
  if (!family.First()) return;
  const std::vector<int>& codes = ReportCodes(Family);
  out.ListKitFamily(context, family, codes.data(), static_cast<int>(codes.size()));
}

// Builds the table entry through which the engine calls a family. The family number is a template
// argument because the entries are plain function pointers and cannot carry it otherwise.
template <int Family>
FamilyDescriptor MakeDescriptor(const char* name, void (*pairs)(CDeviceHeader&, int), TemperatureStep step) {
  FamilyDescriptor d;
  d.family = Family;
  d.name = name;
  d.header = {nullptr, pairs, nullptr, nullptr};
  // Ties the temperature routine to this family's own step, so the step a caller passes fixes when
  // its devices are rescaled.
  d.temperatureUpdates = {{step, TemperatureRoutine<Family>}};
  d.acStamp = AcRoutine<Family>;
  // The controlling voltages follow every accepted time point.
  d.acceptPoint = [](LoadContext& c) { (void)UpdateKitControllingVoltages(c.families[Family]); };
  d.opListing = ListRoutine<Family>;
  d.kitCodes = ReportCodes(Family);
  return d;
}

// Built on first use and constant afterwards, so references to its entries stay valid.
const std::array<FamilyDescriptor, 10>& Descriptors() {
  static const std::array<FamilyDescriptor, 10> table = {
      MakeDescriptor<kFamJuncap4>("Juncap 4", DeclareJuncapNodePairs, TemperatureStep::Juncap4),
      MakeDescriptor<kFamJuncap200>("Juncap 200", DeclareJuncapNodePairs, TemperatureStep::Juncap200),
      MakeDescriptor<kFamMextram>("Mextram", DeclareMextramNodePairs, TemperatureStep::Mextram),
      MakeDescriptor<kFamModella>("Modella", DeclareModellaNodePairs, TemperatureStep::Modella),
      MakeDescriptor<kFamMos11>("MOS 11", DeclareKitMosNodePairs, TemperatureStep::KitMos11),
      MakeDescriptor<kFamMos20>("MOS 20", DeclareKitMosNodePairs, TemperatureStep::KitMos20),
      MakeDescriptor<kFamMos31>("MOS 31", DeclareKitMosNodePairs, TemperatureStep::KitMos31),
      MakeDescriptor<kFamMos40>("MOS 40", DeclareKitMosNodePairs, TemperatureStep::KitMos40),
      MakeDescriptor<kFamPsp>("Mosfet PSP", DeclarePspNodePairs, TemperatureStep::KitPsp),
      MakeDescriptor<kFamPspNqs>("Mosfet PSP NQS", DeclarePspNodePairs, TemperatureStep::KitPspNqs),
  };
  return table;
}

}  // namespace

const int* KitUpdateOrder() { return kUpdateOrder; }

// An unknown number yields the first entry, the JUNCAP 4 family, not an error; callers should pass
// kit families only.
const FamilyDescriptor& KitFamily(int family) {
  for (const FamilyDescriptor& d : Descriptors())
    if (d.family == family) return d;
  return Descriptors()[0];
}

// Registers the evaluation slots, the creators for each model and the engine binding. It makes no
// device and reads no kit definitions, so a program that uses no kit model pays little for it.
int InitModelKit() {
  InstallKitEvaluation();
  SetKitDiodeCreators(GenerateJuncap4Device, GenerateJuncap200Device);
  SetKitBipolarCreators(GenerateMextramDevice, GenerateModellaDevice);
  SetKitMosfetCreator(KitMosModel::kMos11, KitMos11);
  SetKitMosfetCreator(KitMosModel::kMos20, KitMos20);
  SetKitMosfetCreator(KitMosModel::kMos31, KitMos31);
  SetKitMosfetCreator(KitMosModel::kMos40, KitMos40);
  SetKitMosfetCreator(KitMosModel::kPsp, KitPsp);
  SetKitMosfetCreator(KitMosModel::kPspNqs, KitPspNqs);
  // Binding the kit's records costs a good part of a short run's start, so
  // it waits for the first device, listing or lookup that needs a kit type.
  ArmKitBinding(&ProgramSimulatorInterface(), [] {
    // Runs when the kit is bound. The definitions are listed at that time because the registry
    // they come from has to be filled first.
    InstallKitPowerHooks();
    g_binding.BuildListedDefinitions();
  });
  // The binding object can be registered before the kit is bound, since its lookups by type code
  // bind the kit themselves.
  RegisterKitBinding(&g_binding);
  return kKitOk;
}

// Undoes InitModelKit. The engine's access to the binding goes first, then the list and the
// creators, and the kit itself last, so nothing can reach a kit that is already released.
void ShutdownModelKit() {
  RegisterKitBinding(nullptr);
  g_binding.ClearListedDefinitions();
  SetKitDiodeCreators(nullptr, nullptr);
  SetKitBipolarCreators(nullptr, nullptr);
  // Runs over every model of the enumeration, so a creator added later is removed without a change
  // here.
  for (int m = 0; m < static_cast<int>(KitMosModel::kCount); ++m)
    SetKitMosfetCreator(static_cast<KitMosModel>(m), nullptr);
  ReleaseKitBinding();
}

}  // namespace orvx::kit
