/*
 * Expands an op-amp part into one op-amp record plus the auxiliary devices its model level asks
 * for. GenerateOpamp enlists the record, reads the model's values and the pin nodes, builds the
 * level 1 or level 2 network itself or hands level 3 to ExpandOpampLevel3, and binds the record
 * last. An int status runs through the build: creation calls take its address, and once it is
 * nonzero the remaining steps are skipped and it is returned. Voltage sources come before the
 * controlled sources, which keep pointers to them.
 */
#include "engine/gen/opamp_expansion.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "catalog/param_arrays.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/opamp_level3.h"
#include "engine/devices/opamp_record.h"
#include "engine/gen/expansion.h"
#include "engine/gen/poly_expansion.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Model types of the devices the Boyle expansion makes.
constexpr int kModelPjf = 17;

// A pin the part lacks, or a part without a node table, reads as node 0, which is ground.
int PinNode(const DrawingItem& part, int pin) {
  return part.nodes && pin < part.nodeCount ? part.nodes[pin] : 0;
}

// A record of the expansion, owned by the op-amp and shown as its sub-device.
template <class Record>
Record* NewMember(CThread& context, int family, COpampRecord& opamp, const char* name, int* code) {
  // An earlier failure turns the call into a no-op, so a chain of calls keeps the first error
  // code.
  if (*code) return nullptr;
  auto* r = new (std::nothrow) Record;
  if (!r) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  // The record joins its family's device list at once and stays there if a later step of the
  // expansion fails; deleting it directly would leave the list with a dangling entry.
  r->header = &context.families[family];
  r->header->AddDevice(r);
  r->owner = &opamp;
  r->name = name;
  r->part = opamp.part;
  return r;
}

// The snapshot is copied last so that it holds the type's defaults. Values a caller fills in
// afterwards change ModelValues but not the snapshot.
ModelRecord* NewModel(int type, int* code) {
  if (*code) return nullptr;
  auto* m = new (std::nothrow) ModelRecord;
  if (!m) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  m->Init(type);
  m->Allocate(0, type);
  m->SetDefaults();
  // The values every check starts from (the temperature updates scale
  // some of them in place).
  m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
  return m;
}

}  // namespace

int GenerateOpamp(CThread& context, ComponentItem& part) {
  auto* opamp = new (std::nothrow) COpampRecord;
  if (!opamp) return kErrOutOfMemory;
  opamp->header = &context.families[kFamOpamp];
  opamp->header->AddDevice(opamp);
  opamp->part = &part;
  int code = 0;
  ModelRecord* model = FindPartModel(context, &part, &code);
  // A null model with no code set counts as a failure that was already reported, so no second
  // message is made.
  if (!model) return code ? code : kErrAlreadyReported;
  opamp->model = model;
  const double* v = model->ModelValues.data();
  const int pins[5] = {PinNode(part, 0), PinNode(part, 1), PinNode(part, 2), PinNode(part, 3),
                       PinNode(part, 4)};
  opamp->inPlus = pins[0];
  opamp->inMinus = pins[1];
  opamp->supplyA = pins[2];
  opamp->out = pins[3];
  opamp->supplyB = pins[4];
  opamp->level = static_cast<int>(v[kOpaLevel]);
  const double R = v[kOpaRoutAC] + v[kOpaRoutDC];
  opamp->outputResistance = R;
  const double A = v[kOpaA], GBW = v[kOpaGbw];
  // Degenerate values (R, A or GBW not above 0) are refused by the model
  // check before any run; nothing here divides by them.
  const bool usable = R > 0 && A > 0 && GBW > 0;

  if (opamp->level == 1) {
    opamp->r1 = AddAuxResistor(context, R, opamp->out, 0, &code, opamp, "R");
    if (code) return code;
    // The stage drives its own load R, so its gain is gm * R = A. With A = 200000 and R = 100, gm
    // is 2000.
    if (usable) opamp->gm = A / R;
  } else if (opamp->level == 2) {
    opamp->stage1 = NewInternalNode(context, &part, "_INT", &code);
    opamp->stage2 = NewInternalNode(context, &part, "_INT", &code);
    if (code) return code;
    double c1 = 0, c2 = 0;
    if (usable) {
      // f1 is the dominant pole and f2 the second one, placed to give the phase margin. For large
      // A, atan(A) is nearly 90 degrees, so f2 is about GBW * tan(margin). With GBW = 1e6, A = 2e5
      // and a margin of 60 degrees, f1 = 5 Hz and f2 is about 1.73 MHz.
      const double f1 = GBW / A;
      const double f2 = GBW / std::tan(std::numbers::pi - std::atan(A) - v[kOpaPm] / kDegreesPerRadian);
      c1 = 1 / (kTwoPi * R * f1);
      c2 = 1 / (kTwoPi * R * f2);
      // Three stages, each loaded by R, share the gain equally: A = 1e6 gives 100 per stage.
      opamp->gm = std::cbrt(A) / R;
    }
    opamp->c1 = AddAuxCapacitor(context, c1, 0, opamp->stage1, &code, opamp, "C1");
    if (!code) opamp->c2 = AddAuxCapacitor(context, c2, 0, opamp->stage2, &code, opamp, "C2");
    if (!code) opamp->r1 = AddAuxResistor(context, R, opamp->stage1, 0, &code, opamp, "R1");
    if (!code) opamp->r2 = AddAuxResistor(context, R, opamp->stage2, 0, &code, opamp, "R2");
    if (!code) opamp->rout = AddAuxResistor(context, R, opamp->out, 0, &code, opamp, "Rout");
    if (code) return code;
  } else if (opamp->level == 3) {
    if (const int c = ExpandOpampLevel3(context, &part, pins, *opamp)) return c;
  }
  // Binding comes after the auxiliary devices exist. A level outside 1 to 3 arrives here with
  // none.
  return BindDevice(context, opamp, kTypeOpamp, model, nullptr, &part);
}

int ExpandOpampLevel3(CThread& context, DrawingItem* part, const int pins[5], COpampRecord& opamp) {
  int code = 0;
  // Suffix i names node n[i + 1], so n[5] is "_CM", n[7] is "_B" and n[9] is "_G". n[0] stays 0
  // and is not used below.
  static constexpr const char* kSuffixes[15] = {"_A1", "_A2",  "_INT", "_INT", "_CM",  "_INT", "_B",  "_INT",
                                                "_G",  "_INT", "_INT", "_INT", "_INT", "_INT", "_INT"};
  context.thermalVoltage = kBoyleThermalVoltage;
  int n[16] = {};
  for (int i = 0; i < 15; ++i) n[i + 1] = NewInternalNode(context, part, kSuffixes[i], &code);
  if (code) return code;

  const double* v = opamp.model->ModelValues.data();
  const int type = static_cast<int>(v[kOpaType]);
  const double inputIs = g_bipolarParams[1].Default(type == 2 ? 1 : 0);
  const OpampLevel3Values r = ComputeOpampLevel3(v, kBoyleThermalVoltage, inputIs, context.options.GMIN);
  // A message means the model's values cannot be turned into a circuit. It is reported under the
  // part's name before any device of the macromodel is made.
  if (r.message) {
    const char* name = GetAttributeText(part, kAttrIdPart);
    ReportMessage(&context, 0, "NE", part, r.message, name ? name : "", r.detail.c_str());
    return kErrAlreadyReported;
  }
  const int pinMinus = pins[2], pinOut = pins[3], pinPlus = pins[4];
  // An NPN pair draws its tail current towards the negative supply and has its loads at the
  // positive one; PNP and P-channel JFET pairs are the mirror image.
  const int tail = type == 1 ? pinMinus : pinPlus;
  const int load = type == 1 ? pinPlus : pinMinus;
  OpampExpansion& x = opamp.expansion;
  x.inputIs = inputIs;

  x.iee = AddAuxSource(context, kSourceKindCurrent, r.IEE, n[5], tail, &code, &opamp, "IEE");
  // VS1 and VS2 are zero-volt sources: they leave the voltages alone and exist so that I3 and V1
  // have a branch current to sense.
  if (!code) x.vs1 = AddAuxSource(context, kSourceKindVoltage, 0, n[6], 0, &code, &opamp, "VS1");
  if (!code) x.vc = AddAuxSource(context, kSourceKindVoltage, r.VC, pinPlus, n[11], &code, &opamp, "VC");
  if (!code) x.ve = AddAuxSource(context, kSourceKindVoltage, r.VE, n[12], pinMinus, &code, &opamp, "VE");
  if (!code)
    x.vlp = AddAuxSource(context, kSourceKindVoltage, std::fabs(r.VLP), n[14], 0, &code, &opamp, "VLP");
  if (!code)
    x.vln = AddAuxSource(context, kSourceKindVoltage, std::fabs(r.VLN), 0, n[15], &code, &opamp, "VLN");
  if (!code) x.vs2 = AddAuxSource(context, kSourceKindVoltage, 0, n[8], n[10], &code, &opamp, "VS2");
  if (code) return code;

  x.i3 = AddOpampSource(context, x.vs1, n[8], n[9], kPolyF, 5, 5, 1.0, &code, &opamp, "I3");
  if (x.i3) {
    // The order must match the coefficients below, whose first entry is the constant term. The
    // currents of VS1, VC, VE, VLP and VLN are weighted by K, -K, K, K and -K.
    CDevice* controls[5] = {x.vs1, x.vc, x.ve, x.vlp, x.vln};
    for (int i = 0; i < 5; ++i) {
      PolyInput in;
      in.source = controls[i];
      x.i3->inputs.push_back(in);
      x.i3->controlSources[i] = controls[i];
    }
    x.i3->coefficients = {0, r.K, -r.K, r.K, r.K, -r.K};
  }
  // Both supplies enter with gain 0.5, which puts n[9] midway between them: 12 V and 0 V give 6 V.
  if (!code) x.v2 = AddOpampSource(context, nullptr, n[9], 0, kPolyE, 2, 2, 0.5, &code, &opamp, "V2");
  if (x.v2) {
    PolyInput plus, minus;
    plus.nodePlus = pinPlus;
    minus.nodePlus = pinMinus;
    x.v2->inputs = {plus, minus};
  }
  // VS2 lies in series with ROUTAC, so V1 turns output current into a voltage at 1000 V per
  // ampere: 20 mA gives 20 V on n[13]. D1 and D2 compare that voltage with the VLP and VLN levels,
  // and the currents they then draw act back through I3.
  if (!code) x.v1 = AddOpampSource(context, x.vs2, n[13], 0, kPolyH, 1, 1, 1000, &code, &opamp, "V1");
  if (x.v1) {
    PolyInput in;
    in.source = x.vs2;
    x.v1->inputs.push_back(in);
    x.v1->controlSources[0] = x.vs2;
  }
  if (!code) x.i1 = AddOpampSource(context, nullptr, 0, n[7], kPolyG, 1, 1, r.Gcm, &code, &opamp, "I1");
  if (x.i1) {
    PolyInput in;
    in.nodePlus = n[5];
    x.i1->inputs.push_back(in);
  }
  // I2 carries the differential signal, V(n[1]) - V(n[2]), to n[7], while I1 adds the common-mode
  // part taken from n[5].
  if (!code) x.i2 = AddOpampSource(context, nullptr, n[7], 0, kPolyG, 1, 1, r.Ga, &code, &opamp, "I2");
  if (x.i2) {
    PolyInput in;
    in.nodePlus = n[1];
    in.nodeMinus = n[2];
    x.i2->inputs.push_back(in);
  }
  if (code) return code;

  x.c1 = AddAuxCapacitor(context, r.C1, n[1], n[2], &code, &opamp, "C1");
  if (!code) x.ce = AddAuxCapacitor(context, r.Ce, n[5], n[9], &code, &opamp, "Ce");
  if (!code) x.c3 = AddAuxCapacitor(context, r.C3, n[7], n[8], &code, &opamp, "C3");
  if (!code) x.rc1 = AddAuxResistor(context, r.Rc, load, n[1], &code, &opamp, "Rc1");
  if (!code) x.rc2 = AddAuxResistor(context, r.Rc, load, n[2], &code, &opamp, "Rc2");
  if (!code) x.re1 = AddAuxResistor(context, r.Re1, n[3], n[5], &code, &opamp, "Re1");
  // Re1 serves both halves, as Rc does, to keep the pair symmetrical.
  if (!code) x.re2 = AddAuxResistor(context, r.Re1, n[4], n[5], &code, &opamp, "Re2");
  if (!code) x.re = AddAuxResistor(context, r.Re, n[5], n[9], &code, &opamp, "Re");
  if (!code) x.rp = AddAuxResistor(context, r.Rp, pinPlus, pinMinus, &code, &opamp, "Rp");
  if (!code) x.r2 = AddAuxResistor(context, r.R2, n[7], n[6], &code, &opamp, "R2");
  if (!code) x.ro2 = AddAuxResistor(context, r.Ro2, n[8], n[9], &code, &opamp, "Ro2");
  if (!code) x.routac = AddAuxResistor(context, r.RoutAC, n[10], pinOut, &code, &opamp, "ROUTAC");
  if (code) return code;

  // Clamp and limit diodes share one model.
  x.diodeModel = NewModel(kModelD, &code);
  static constexpr const char* kDiodeNames[5] = {"D1", "D2", "D3", "D4", "D5"};
  // D3 conducts once the output rises above V+ minus VC, and D4 once it falls below V- plus VE;
  // with a 15 V supply and VC = 2, D3 starts to act above 13 V. D5 is reverse biased while the
  // supplies have their normal polarity. Anodes, cathodes and names share one index.
  const int anodes[5] = {n[13], n[15], pinOut, n[12], pinMinus};
  const int cathodes[5] = {n[14], n[13], n[11], pinOut, pinPlus};
  for (int i = 0; i < 5 && !code; ++i) {
    auto* d = NewMember<CDiodeRecord>(context, kFamDiode, opamp, kDiodeNames[i], &code);
    if (!d) break;
    d->model = x.diodeModel;
    d->anode = anodes[i];
    d->cathode = d->innerCathode = cathodes[i];
    x.diodes[i] = d;
  }
  if (code) return code;
  // Indexes 2 and 3 are D3 and D4, so reordering the diode tables would break these two links.
  opamp.clampDiodeHigh = x.diodes[2];
  opamp.clampDiodeLow = x.diodes[3];

  // The input pair: Q1 and Q2 (TYPE 1 NPN, TYPE 2 PNP) or J1 and J2.
  const int controls[2] = {pins[1], pins[0]};
  // Entry 0 describes the first transistor: in- controls n[1] and in+ controls n[2]. This pairing
  // fixes the sign of the signal that I2 senses.
  const int drains[2] = {n[1], n[2]};
  const int sources[2] = {n[3], n[4]};
  for (int i = 0; i < 2 && !code; ++i) {
    if (type == 3) {
      // Each input device gets its own model, unlike the diodes, so the two halves can hold
      // different values.
      x.inputModels[i] = NewModel(kModelPjf, &code);
      auto* j = NewMember<CJfetRecord>(context, kFamJfet, opamp, i == 0 ? "J1" : "J2", &code);
      if (!j) break;
      j->model = x.inputModels[i];
      j->gate = controls[i];
      j->drain = j->innerDrain = drains[i];
      j->source = j->innerSource = sources[i];
      j->polarity = -1;
      x.inputs[i] = j;
    } else {
      x.inputModels[i] = NewModel(type == 2 ? kModelPnp : kModelNpn, &code);
      auto* q = NewMember<CBipolarRecord>(context, kFamBipolar, opamp, i == 0 ? "Q1" : "Q2", &code);
      if (!q) break;
      q->model = x.inputModels[i];
      q->base = q->innerBase = controls[i];
      q->collector = q->innerCollector = drains[i];
      q->emitter = q->innerEmitter = sources[i];
      q->polarity = type == 2 ? -1 : 1;
      x.inputs[i] = q;
    }
  }
  return code;
}

}  // namespace orvx
