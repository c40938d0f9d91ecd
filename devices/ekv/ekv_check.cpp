// The EKV family's share of the model check: each model's missing
// parameters from their defaults and from one another (oxide capacitance,
// body factor, transconductance, critical field, threshold), each device's
// instance defaults and geometry, and, for a device generation has just
// made, the internal nodes behind its series resistances.
#include <algorithm>
#include <cmath>
#include <utility>

#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "devices/ekv/ekv.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"
#include "engine/gen/mosfets.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// In F/m, and used here for the narrow- and short-channel factors; the body factor takes the
// shared kSiliconPermittivity instead.
constexpr double kSiliconPermittivityEkv = 1.03594314e-10;
// In F/m², for a model with neither a usable COX nor a usable TOX; it is multiplied by the square
// of the model scale.
constexpr double kDefaultCox = 7e-4;

// A view of one model's values. Writes go to the live array, while Read looks at the statement's
// own numbers. It keeps a raw pointer into the vector, so the vector must not be resized while a
// view exists.
class ModelValues {
 public:
  explicit ModelValues(ModelRecord& m) : m_(m), v_(m.ModelValues.data()) {}
  bool Given(int slot) const { return m_.Given(slot); }
  // The value as the model statement gave it: the preparation runs at
  // generation and again before every run, and must not scale, smooth or
  // negate its own results a second time.
  double Read(int slot) const {
    // Without a snapshot, or with one too short for the slot, the live value stands in.
    const auto i = static_cast<std::size_t>(slot);
    return m_.ModelSnapshot && m_.ModelSnapshot->size() > i ? (*m_.ModelSnapshot)[i] : v_[slot];
  }
  // The live value, which may already be the result of an earlier preparation.
  double& operator[](int slot) { return v_[slot]; }
  // A slot without flag takes the value.
  void Default(int slot, double value) {
    // The given flag stays clear, so later Given tests still see the parameter as missing and a
    // repeated pass writes the default again.
    if (!Given(slot)) v_[slot] = value;
  }

 private:
  ModelRecord& m_;
  double* v_;
};

}  // namespace

// Fills the model and one device in dependency order: the oxide capacitance comes before body
// factor, KP and critical field, and the body factor and surface potential before the threshold. T
// is in Celsius. A device without a model, or with too short a value array, is left untouched and
// reported as success. A nonzero return comes from node creation.
int PrepareEkvDevice(CThread& context, CEkvRecord& device, bool createNodes, double T) {
  ModelRecord* model = device.model;
  if (!model || model->ModelValues.size() < kEkvSlotCount) return 0;
  ModelValues v(*model);
  const SimulatorOptions& o = LoadContextOf(context).options;
  // Each type other than 41 is treated as p-channel.
  const bool nChannel = model->modelType == 41;

  // 1-2: reference temperature and polarity.
  v.Default(kEkvTMeasured, o.TNOM);
  v.Default(kEkvTnom, o.TNOM);
  if (!createNodes)
    ResolveReferenceTemperature(LoadContextOf(context), *model, kEkvTnom, kEkvTMeasured, device.part);
  // The load, the noise and the bias code read the channel type from the sign of this slot, so it
  // is overwritten whatever the statement said and then marked as given.
  v[kEkvPolarity] = nChannel ? 1 : -1;
  model->ModelGiven[kEkvPolarity] = 1;

  // 3: parameters without flag.
  const double js = v.Given(kEkvJs) ? v[kEkvJs] : 1e-4;
  // Like js, read before the table is built so that the sidewall default follows the bottom value:
  // with PB given as 0.7 and no PBSW, PBSW becomes 0.7 and not 0.8.
  const double pb = v.Given(kEkvPb) ? v[kEkvPb] : 0.8;
  const std::pair<int, double> defaults[] = {{kEkvEkvint, 0},   {kEkvTheta, 0},
                                             {kEkvDw, 0},       {kEkvDl, 0},
                                             {kEkvLambda, 0.5}, {kEkvWeta, 0.25},
                                             {kEkvLeta, 0.1},   {kEkvIba, 0},
                                             {kEkvIbb, 3e8},    {kEkvIbn, 1},
                                             {kEkvQ0, 0},       {kEkvLk, 2.9e-7},
                                             {kEkvTcv, 0.001},  {kEkvSatlim, std::exp(4.0)},
                                             {kEkvKf, 0},       {kEkvAf, 1},
                                             {kEkvJs, 1e-4},    {kEkvJsw, js},
                                             {kEkvEmission, 1}, {kEkvCbd, 0},
                                             {kEkvCbs, 0},      {kEkvCj, 0},
                                             {kEkvCjsw, 0},     {kEkvMj, 0.5},
                                             {kEkvMjsw, 0.33},  {kEkvFc, 0.5},
                                             {kEkvPb, 0.8},     {kEkvPbsw, pb},
                                             {kEkvTt, 0},       {kEkvCgso, 0},
                                             {kEkvCgdo, 0},     {kEkvCgbo, 0},
                                             {kEkvRd, 0},       {kEkvRs, 0},
                                             {kEkvRg, 0},       {kEkvRb, 0},
                                             {kEkvRgsh, 0},     {kEkvRbsh, 0},
                                             {kEkvRsh, 0},      {kEkvRsc, 0},
                                             {kEkvRdc, 0},      {kEkvXti, 3},
                                             {kEkvTr1, 0},      {kEkvTr2, 0},
                                             {kEkvNlevel, 1},   {kEkvNlev, 0},
                                             {kEkvWmlt, 1},     {kEkvHdif, 0},
                                             {kEkvLd, 0},       {kEkvLdif, 0},
                                             {kEkvAcm, 0},      {kEkvUpdate, 0},
                                             {kEkvCjgate, 0},   {kEkvAvto, 0},
                                             {kEkvAgamma, 0},   {kEkvAkp, 0},
                                             {kEkvEkvdyn, 1}};
  for (auto [slot, value] : defaults) v.Default(slot, value);
  // A given IS of zero or below is replaced too, so the saturation current stays positive.
  if (!v.Given(kEkvIs) || !(v.Read(kEkvIs) > 0)) v[kEkvIs] = 1e-14;
  // Rounded to the nearest integer and held to 0 to 3: 2.6 gives 3, 7 gives 3 and -1 gives 0.
  device.geometry = static_cast<int>(std::clamp(std::lround(device.Value(kEkvGEO, 0)), 0L, 3L));

  // 4: scale, charge partition, interpolation.
  double s = 1;
  if (v.Given(kEkvScalm)) {
    s = v.Read(kEkvScalm) > 0 ? v.Read(kEkvScalm) : 1;
  } else {
    v[kEkvScalm] = 1;
  }
  // A given XQC takes one of two values: 0.3 becomes 0.4, while 0.5 and above becomes 1.
  if (!v.Given(kEkvXqc))
    v[kEkvXqc] = 0;
  else
    v[kEkvXqc] = v.Read(kEkvXqc) < 0.5 ? 0.4 : 1;
  if (v[kEkvEkvint] != 1) v[kEkvEkvint] = 0;

  // 5-6: oxide capacitance and body factor.
  if (!v.Given(kEkvCox))
    v[kEkvCox] = v.Given(kEkvTox) && v.Read(kEkvTox) > 0 ? kOxidePermittivity * s / v.Read(kEkvTox)
                                                         : kDefaultCox * s * s;
  else
    v[kEkvCox] = v.Read(kEkvCox) > 0 ? v.Read(kEkvCox) : kDefaultCox * s * s;
  // Settled at this point because the body factor, KP, critical field and both channel factors
  // below are computed from it.
  const double cox = v[kEkvCox];
  // A given GAMMA wins over NSUB, and 1 serves when neither is usable. The factor 1e6 turns a
  // doping per cm³ into one per m³.
  double g = 1;
  if (v.Given(kEkvGamma))
    g = v.Read(kEkvGamma);
  else if (v.Given(kEkvNsub) && v.Read(kEkvNsub) >= 0)
    g = std::sqrt(2 * kCharge * kSiliconPermittivity * v.Read(kEkvNsub) * 1e6) / cox;

  // 7-8: instance geometry.
  double* values = device.values;
  // One bit per instance slot tells whether the netlist set it.
  const bool lGiven = device.given >> kEkvL & 1, wGiven = device.given >> kEkvW & 1;
  // The model's own width comes before the option's default; length follows the same order.
  if (!wGiven) values[kEkvW] = v.Given(kEkvModelW) ? v[kEkvModelW] : o.DEFW;
  if (!lGiven) values[kEkvL] = v.Given(kEkvModelL) ? v[kEkvModelL] : o.DEFL;
  // M and N are second names of NP and NS.
  for (auto [i, alias] : {std::pair{kEkvNS, kEkvN}, std::pair{kEkvNP, kEkvM}})
    if (!(device.given >> i & 1)) values[i] = device.given >> alias & 1 ? values[alias] : 1;
  if (!(values[kEkvSCALE] > 0)) values[kEkvSCALE] = 1;
  // The length correction applies to each series piece before the count multiplies it: L = 10 µm,
  // DL = -1 µm, NS = 2 and unit scales give (10 - 1) * 2 = 18 µm.
  device.leff = (values[kEkvSCALE] * values[kEkvL] + v[kEkvDl] * s) * values[kEkvNS];
  device.weff = (values[kEkvSCALE] * values[kEkvW] * v[kEkvWmlt] + v[kEkvDw] * s) * values[kEkvNP];
  const double area = device.leff * device.weff;
  // The inverse square root of the gate area: 4 µm by 1 µm gives 1 / 2e-6 = 5e5. An area of zero
  // or below switches the mismatch term off.
  device.mismatch = area > 0 ? 1 / std::sqrt(area) : 0;
  // The base value comes from the statement through Read, so a repeated preparation does not add
  // the mismatch share twice. A negative base counts as zero.
  v[kEkvGamma] = device.mismatch * v[kEkvAgamma] + std::max(g, 0.0);

  // 9-11: junction depth, transconductance, critical field.
  v[kEkvXj] = (v.Given(kEkvXj) ? std::max(v.Read(kEkvXj), 1e-9) : 1e-7) / s;
  // The factor 1e-4 turns UO from cm²/Vs into m²/Vs: UO = 600 with a capacitance of 2e-3 gives KP
  // = 0.06 * 2e-3 = 1.2e-4.
  if (!v.Given(kEkvKp))
    v[kEkvKp] = v.Given(kEkvUo) && v.Read(kEkvUo) > 0 ? v.Read(kEkvUo) * 1e-4 * cox : 5e-5;
  else
    v[kEkvKp] = v.Read(kEkvKp) > 0 ? v.Read(kEkvKp) : 5e-5;
  // Without UCRIT the field is VMAX over the mobility, which is KP over the oxide capacitance; KP
  // must therefore be resolved first. VMAX = 1.5e5, capacitance 2e-3 and KP = 1e-4 give 3e6.
  if (v.Given(kEkvUcrit))
    v[kEkvUcrit] = (v.Read(kEkvUcrit) > 0 ? v.Read(kEkvUcrit) : 1e8) * s;
  else
    v[kEkvUcrit] = v.Given(kEkvVmax) && v.Read(kEkvVmax) > 0 ? v.Read(kEkvVmax) * cox / v[kEkvKp] : 2e6 * s;

  // 12-13: surface potential smoothed at the device temperature, threshold.
  device.deviceTemperature =
      GuardedDeviceTemperature(LoadContextOf(context), *model, T, kEkvTAbs, kEkvTRelGlobal, kEkvTRelLocal) +
      kCelsiusToKelvin;
  const double vt = kBoltzmannOverCharge * device.deviceTemperature;
  double phi = v.Given(kEkvPhi) && v.Read(kEkvPhi) > 0 ? v.Read(kEkvPhi) : 0.7;
  // The smoothing keeps the potential above 0.2 V, so its square root below has a positive
  // argument. With vt = 0.0259, an input of 0.7 hardly moves (0.7003) and an input of 0.2 becomes
  // 0.213.
  phi = 0.2 + ((phi - 0.2) + std::sqrt((phi - 0.2) * (phi - 0.2) + vt * vt)) / 2;
  v[kEkvPhi] = phi;
  if (!v.Given(kEkvVto)) {
    if (v.Given(kEkvVfb))
      v[kEkvVto] = v[kEkvGamma] * std::sqrt(phi) + phi + (nChannel ? v.Read(kEkvVfb) : -v.Read(kEkvVfb));
    else
      v[kEkvVto] = nChannel ? 0.5 : -0.5;
  }

  // 14-16: mobility, channel factors, impact ionisation and temperature terms.
  if (!v.Given(kEkvE0))
    v[kEkvE0] = v.Given(kEkvTheta) ? 0 : 1e12 * s;
  else
    v[kEkvE0] = v.Read(kEkvE0) > 0 ? v.Read(kEkvE0) : 1e12 * s;
  if (v[kEkvTheta] < 0) v[kEkvTheta] = 0;
  if (v[kEkvWeta] < 0) v[kEkvWeta] = 0.25;
  if (v[kEkvLeta] < 0) v[kEkvLeta] = 0.1;
  const double c = kSiliconPermittivityEkv / cox;
  // The effective width already contains NP, so multiplying by NP brings the factor back to one
  // parallel piece; the length factor does the same with NS.
  device.narrowFactor = device.weff != 0 ? 3 * c * v[kEkvWeta] * values[kEkvNP] / device.weff : 0;
  device.shortFactor = device.leff != 0 ? c * v[kEkvLeta] * values[kEkvNS] / device.leff : 0;
  if (v[kEkvIba] < 0) v[kEkvIba] = 0;
  if (v.Read(kEkvIbb) < 0) v[kEkvIbb] = 3e8 * s;
  if (v[kEkvQ0] < 0) v[kEkvQ0] = 0;
  if (!(v.Read(kEkvLk) > 0)) v[kEkvLk] = 2.9e-7 / s;
  const double tcv = v.Given(kEkvTcv) ? v.Read(kEkvTcv) : 0.001;
  // The sign flip starts from the statement's value; starting from the live one would undo the
  // flip at the next preparation.
  v[kEkvTcv] = nChannel ? tcv : -tcv;
  v.Default(kEkvBex, -1.5);
  v.Default(kEkvUcex, 0.8);
  v.Default(kEkvIbbt, 9e-4);
  // The same number as the table's default, exp(4).
  if (v[kEkvSatlim] < 0) v[kEkvSatlim] = 54.59815;

  // 17: instance defaults.
  const std::pair<int, double> instance[] = {{kEkvPD, o.DEFPD},   {kEkvPS, o.DEFPS}, {kEkvNRD, o.DEFNRD},
                                             {kEkvNRS, o.DEFNRS}, {kEkvNRG, 0},      {kEkvNRB, 0},
                                             {kEkvAD, 0},         {kEkvAS, 0},       {kEkvM, 0},
                                             {kEkvN, 0},          {kEkvTEMP, 0}};
  // M and N may be set to 0 here because NP and NS have already taken their values from them or
  // fallen back to 1.
  for (auto [i, value] : instance)
    if (!(device.given >> i & 1)) values[i] = value;
  // The pass before a run ends here; repeating the node creation would give the device a second
  // set of internal nodes.
  if (!createNodes) return 0;

  // 19: series totals and internal nodes.
  device.drainTotal = v[kEkvRd] + v[kEkvRdc];
  device.sourceTotal = v[kEkvRs] + v[kEkvRsc];
  int code = 0;
  // Gives the terminal itself when no internal node is needed. After a failed creation no further
  // one is tried, so code keeps the first failure.
  auto node = [&](bool needed, const char* suffix, int pin) {
    if (code || !needed) return pin;
    const int n = NewInternalNode(context, device.part, suffix, &code);
    return code ? pin : n;
  };
  // The internal drain and source nodes exist where the area method gives
  // a series resistance.
  device.drainPrime =
      node(AcmDrainResistance(*model, device, device.deviceTemperature) != 0, "_DRAIN_INT", device.pins[0]);
  // A sheet resistance counts only together with a nonzero number of squares.
  device.gatePrime =
      node(v[kEkvRg] != 0 || (v[kEkvRgsh] != 0 && values[kEkvNRG] != 0), "_GATE_INT", device.pins[1]);
  device.bulkPrime =
      node(v[kEkvRb] != 0 || (v[kEkvRbsh] != 0 && values[kEkvNRB] != 0), "_BODY_INT", device.pins[3]);
  device.sourcePrime =
      node(AcmSourceResistance(*model, device, device.deviceTemperature) != 0, "_SOURCE_INT", device.pins[2]);
  return code;
}

// The return value can be dropped: without node creation PrepareEkvDevice has no path that returns
// anything but 0.
void PrepareEkvDevices(CThread& context, double T) {
  for (CDevice* d = LoadContextOf(context).families[kFamEkv].First(); d; d = CDeviceHeader::Next(d))
    PrepareEkvDevice(context, *static_cast<CEkvRecord*>(d), false, T);
}

// The context holds kelvin while the preparation expects Celsius, hence the subtraction.
int PrepareNewEkvDevice(CThread& context, CDevice* device) {
  return PrepareEkvDevice(context, *static_cast<CEkvRecord*>(device), true,
                          LoadContextOf(context).temperature - kCelsiusToKelvin);
}

}  // namespace orvx
