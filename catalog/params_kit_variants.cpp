// The compact-model kit's arrays that repeat another array: the
// self-heating forms (the base array with the thermal network RTH, CTH, ATH
// after one record), MOS Model 11 level 1102 (level 1101 with Coulomb
// scattering, gate resistance and, in the geometrical and binning forms, the
// finger records) and MOS Model 20 level 2002 (level 2001 with a drift
// region velocity saturation and separate channel and drift avalanche). Each is written once at start-up from
// its base, so a record shared by two arrays is stated once; only LEVEL differs.

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "catalog/param_arrays.h"

namespace orvx {

// Storage for derived parameter arrays, filled in place by InitKitVariantArrays; until it runs the
// records hold nothing useful. Each array comes from one Compose call, which walks a base array,
// copies its records in order, splices constant groups in after named anchor records, drops any
// named ones and stamps the new LEVEL into record 0. The level 1102 arrays are both targets and
// bases, so they have to be composed before their self-heating forms. The bounds are written by
// hand and have to equal base records plus inserted minus left out.
ModelParameter g_mextramThermalParams[84];
ModelParameter g_modellaThermalParams[65];
ModelParameter g_mos1101ElectricalThermalParams[60];
ModelParameter g_mos1101GeometricalThermalParams[98];
ModelParameter g_mos1101BinningThermalParams[196];
ModelParameter g_mos1102ElectricalParams[60];
// Bounds can be cross-checked against each other. The level 1101 self-heating form has 98 records,
// 3 of them thermal, so its base has 95; level 1102 adds 10 scaling and 3 finger records, giving
// 108, and its own self-heating form adds 3 more for 111.
ModelParameter g_mos1102GeometricalParams[108];
ModelParameter g_mos1102BinningParams[209];
ModelParameter g_mos1102ElectricalThermalParams[63];
ModelParameter g_mos1102GeometricalThermalParams[111];
ModelParameter g_mos1102BinningThermalParams[212];
ModelParameter g_mos2001ElectricalThermalParams[49];
// Level 2001's self-heating form of 49 implies a base of 46; level 2002 adds 3 drift and 8
// avalanche records and drops 4, so 46 + 11 - 4 = 53.
ModelParameter g_mos2002ElectricalParams[53];
ModelParameter g_mos2002GeometricalParams[65];
ModelParameter g_mos2001GeometricalThermalParams[59];
ModelParameter g_mos3100ThermalParams[25];
ModelParameter g_mos40ThermalParams[23];

namespace {

// Shared by every self-heating form, so a change here reaches all of them, and a fourth record
// would need each of their bounds raised by one.
const ModelParameter kThermal[] = {
    {"RTH", 300, 300, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Thermal resistance", 0},
    {"CTH", 3e-9, 3e-9, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Thermal capacitance", 0},
    {"ATH", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Temperature coefficient of the thermal resistance", 0},
};

// Level 1102 over level 1101: electrical, geometrical and binning forms.
const ModelParameter kElectrical1102[] = {
    {"CS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Coefficient of Coulomb scattering", 0},
    {"ETACS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the temperature dependence of CS", 0},
    {"RG", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Gate resistance", 0},
};
// DLSIL has to stay last: the self-heating form uses it as the anchor for RTH, CTH and ATH, so a
// record added below it would end up after the thermal ones. The records from RGO on are repeated
// in the binning group, and a change to one belongs in both.
const ModelParameter kGeometrical1102[] = {
    {"CSR", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Factor of the Coulomb scattering", 0},
    {"SLCS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Coefficient of the length dependence of CS", 0},
    {"CSEXP", 1, 1, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the length dependence of CS", 0},
    {"SWCS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Coefficient of the width dependence of CS", 0},
    {"ETACS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the temperature dependence of CS", 0},
    {"RGO", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Gate resistance", 0},
    {"RINT", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Contact resistance between silicide and poly", 0},
    {"RVPOLY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Vertical poly resistance", 0},
    {"RSHG", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Gate electrode diffusion sheet resistance", 0},
    {"DLSIL", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Silicide extension over the physical gate length", 0},
};
// Four coefficients each for CS and ETACS, then the same five gate records as the geometrical
// group; with the 3 finger records that makes 16 more than level 1101, 193 + 16 = 209. DLSIL is
// the thermal anchor here too.
const ModelParameter kBinning1102[] = {
    {"POCS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Geometry independent part of CS", 0},
    {"PLCS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Coefficient of the length dependence of CS", 0},
    {"PWCS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Coefficient of the width dependence of CS", 0},
    {"PLWCS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Coefficient of the length times width dependence of CS",
     0},
    {"POTETACS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Geometry independent part of ETACS", 0},
    {"PLTETACS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Coefficient of the length dependence of ETACS", 0},
    {"PWTETACS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Coefficient of the width dependence of ETACS", 0},
    {"PLWTETACS", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Coefficient of the length times width dependence of ETACS", 0},
    {"RGO", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Gate resistance", 0},
    {"RINT", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Contact resistance between silicide and poly", 0},
    {"RVPOLY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Vertical poly resistance", 0},
    {"RSHG", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Gate electrode diffusion sheet resistance", 0},
    {"DLSIL", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Silicide extension over the physical gate length", 0},
};
// Device-line records of the geometrical and binning forms, after W.
const ModelParameter kFingers1102[] = {
    {"NF", 1, 1, 0, 0, 0, 0, 0, 0, 1, 'A', 0x90f, "Number of fingers", 0},
    {"NGCON", 1, 1, 0, 0, 0, 0, 0, 0, 1, 'A', 0x90f, "Number of gate contacts", 0},
    {"XGW", 1e-7, 1e-7, 0, 0, 0, 0, 0, 0, 1, 'A', 0x90f, "Distance from the gate contact to the channel edge",
     0},
};

// Level 2002 over level 2001: the drift region's velocity saturation after
// MEXP, and the avalanche records split into a channel and a drift set in
// place of level 2001's.
const ModelParameter kDriftElectrical2002[] = {
    {"THE3D", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Mobility reduction coefficient in the drift region due to the horizontal electrical field caused by "
     "velocity saturation",
     0},
    {"ETATHE3D", 1.0, 1.0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the temperature dependence of THE3D",
     0},
    {"MEXPD", 2.0, 2.0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Smoothing factor for transition from linear to quasi-saturation regime", 0},
};
// Replaces A1, STA1, A2 and A3 with one set of four for the channel and one for the drift region,
// a net gain of four records.
const ModelParameter kAvalancheElectrical2002[] = {
    {"A1CH", 15, 15, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Factor of channel weak avalanche current, at reference temperature", 0},
    {"STA1CH", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Temperature coefficient of the factor of the channel weak avalanche current", 0},
    {"A2CH", 73, 73, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the channel weak avalanche current", 0},
    {"A3CH", 0.8, 0.8, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Factor of the drain-source voltage above which channel weak avalanche occurs", 0},
    {"A1DR", 15, 15, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Factor of drift weak avalanche current, at reference temperature", 0},
    {"STA1DR", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Temperature coefficient of the factor of the drift weak avalanche current", 0},
    {"A2DR", 73, 73, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the drift weak avalanche current", 0},
    {"A3DR", 0.8, 0.8, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Factor of the drain-source voltage above which drift weak avalanche occurs", 0},
};
// One record more than the electrical group, because THE3D is given as a wide-transistor value
// THE3DR plus a width coefficient SWTHE3D.
const ModelParameter kDriftGeometrical2002[] = {
    {"THE3DR", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Mobility reduction coefficient in the drift region of an infinitely wide transistor due to velocity "
     "saturation",
     0},
    {"ETATHE3D", 1.0, 1.0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the temperature dependence of THE3D",
     0},
    {"SWTHE3D", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Width scaling coefficient for THE3D", 0},
    {"MEXPD", 2.0, 2.0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Smoothing factor for transition from linear to quasi-saturation regime", 0},
};
// Ten records stand in for level 2001's five (A1R, STA1, SWA1, A2, A3). With the four drift
// records the total is 56 + 4 + 10 - 5 = 65.
const ModelParameter kAvalancheGeometrical2002[] = {
    {"A1CHR", 15, 15, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Factor of channel weak avalanche current of an infinitely wide transistor, at reference temperature",
     0},
    {"STA1CH", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Temperature coefficient of the factor of the channel weak avalanche current", 0},
    {"SWA1CH", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Width scaling coefficient for A1CH", 0},
    {"A2CH", 73, 73, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the channel weak avalanche current", 0},
    {"A3CH", 0.8, 0.8, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Factor of the drain-source voltage above which channel weak avalanche occurs", 0},
    {"A1DRR", 15, 15, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Factor of drift weak avalanche current of an infinitely wide transistor, at reference temperature", 0},
    {"STA1DR", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Temperature coefficient of the factor of the drift weak avalanche current", 0},
    {"SWA1DR", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Width scaling coefficient for A1DR", 0},
    {"A2DR", 73, 73, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f, "Exponent of the drift weak avalanche current", 0},
    {"A3DR", 0.8, 0.8, 0, 0, 0, 0, 0, 0, 1, 'A', 0x10f,
     "Factor of the drain-source voltage above which drift weak avalanche occurs", 0},
};

// A group to splice in. It refers to the records without owning or copying them, so they must
// outlive the Compose call; the groups used here are constants with static lifetime.
struct Insertion {
  std::string_view after;  // name of the base record the group follows
  const ModelParameter* records;
  int count;
};

// Takes the array by reference so that its length is deduced; a record added to a group changes
// the count without any edit at the call.
template <std::size_t N>
Insertion After(const char* name, const ModelParameter (&records)[N]) {
  return {name, records, static_cast<int>(N)};
}

// Writes base (record 0 its LEVEL) into target with the given level, the
// groups inserted and the named base records left out, never past the
// target's size: a recipe that does not add up leaves records empty, which
// the catalog tests catch.
template <std::size_t N, std::size_t M>
void Compose(ModelParameter (&target)[N], const ModelParameter (&base)[M], double level,
             std::initializer_list<Insertion> insertions,
             std::initializer_list<std::string_view> leftOut = {}) {
  // Next free slot, and also the number of records written so far.
  std::size_t out = 0;
  const auto put = [&](const ModelParameter& p) {
    // Once the target is full, further records are dropped silently, so an oversized recipe loses
    // its tail, not the inserted group that caused the excess.
    if (out < N) target[out++] = p;
  };
  // Output follows base order, whatever the order of the insertions list. An anchor that matches
  // no base record inserts nothing, and one that matches twice inserts its group twice.
  for (const ModelParameter& p : base) {
    const std::string_view name = p.Name;
    bool keep = true;
    // Whole names are compared, case included, so leaving out A1 does not touch A1R. Inserted
    // records are not tested against this list.
    for (std::string_view left : leftOut) keep = keep && left != name;
    if (keep) put(p);
    // Runs even when the anchor itself was left out, so a group can take the place of the record
    // it is anchored to. Groups sharing an anchor follow it in listed order.
    for (const Insertion& group : insertions)
      if (group.after == name)
        for (int i = 0; i < group.count; ++i) put(group.records[i]);
  }
  // Relies on LEVEL being the first record copied: it must not be left out, and only its two
  // defaults change, the rest staying as in the base.
  target[0].DefaultN = target[0].DefaultP = level;
  // Clears any sort index copied along with a base record, and covers the whole target, filled or
  // not.
  for (ModelParameter& p : target) p.SortIndex = 0;
}

}  // namespace

// Copies are taken once, so the base arrays must hold their final values beforehand; a later
// change to a base does not reach its variants. Calling it again rewrites the arrays from their
// bases and overwrites edits made to the copied records.
void InitKitVariantArrays() {
  Compose(g_mextramThermalParams, g_mextramParams, 21, {After("AS", kThermal)});
  Compose(g_modellaThermalParams, g_modellaParams, 501, {After("EXPHI", kThermal)});
  Compose(g_mos1101ElectricalThermalParams, g_mos1101ElectricalParams, 11014, {After("DTA", kThermal)});
  Compose(g_mos1101GeometricalThermalParams, g_mos1101GeometricalParams, 11015, {After("DTA", kThermal)});
  Compose(g_mos1101BinningThermalParams, g_mos1101BinningParams, 11016, {After("DTA", kThermal)});
  // Level 1102 first, then its self-heating forms from it.
  Compose(g_mos1102ElectricalParams, g_mos1101ElectricalParams, 11021, {After("DTA", kElectrical1102)});
  // The two groups land in separate places, the fingers directly after W and the scaling records
  // directly after DTA.
  Compose(g_mos1102GeometricalParams, g_mos1101GeometricalParams, 11022,
          {After("DTA", kGeometrical1102), After("W", kFingers1102)});
  Compose(g_mos1102BinningParams, g_mos1101BinningParams, 11023,
          {After("DTA", kBinning1102), After("W", kFingers1102)});
  // Anchored on RG, the last record level 1102 added after DTA; anchoring on DTA would put the
  // thermal records ahead of CS. Its base was filled above and would be copied empty if this ran
  // first. The level number is the base's plus 3: 11021 becomes 11024, and likewise for the two
  // forms below.
  Compose(g_mos1102ElectricalThermalParams, g_mos1102ElectricalParams, 11024, {After("RG", kThermal)});
  Compose(g_mos1102GeometricalThermalParams, g_mos1102GeometricalParams, 11025, {After("DLSIL", kThermal)});
  Compose(g_mos1102BinningThermalParams, g_mos1102BinningParams, 11026, {After("DLSIL", kThermal)});
  Compose(g_mos2001ElectricalThermalParams, g_mos2001ElectricalParams, 20014, {After("DTA", kThermal)});
  Compose(g_mos2001GeometricalThermalParams, g_mos2001GeometricalParams, 20015, {After("DTA", kThermal)});
  Compose(g_mos2002ElectricalParams, g_mos2001ElectricalParams, 20021,
          {After("MEXP", kDriftElectrical2002), After("SSF", kAvalancheElectrical2002)},
          {"A1", "STA1", "A2", "A3"});
  // The names to leave out differ from the electrical call: the geometrical form has A1R for A1
  // and also SWA1. A name that matches nothing is ignored, leaving one record too many for the 65
  // slots.
  Compose(g_mos2002GeometricalParams, g_mos2001GeometricalParams, 20022,
          {After("MEXP", kDriftGeometrical2002), After("SSF", kAvalancheGeometrical2002)},
          {"A1R", "STA1", "SWA1", "A2", "A3"});
  Compose(g_mos3100ThermalParams, g_mos3100Params, 31004, {After("DTA", kThermal)});
  Compose(g_mos40ThermalParams, g_mos40Params, 40004, {After("DTA", kThermal)});
}

}  // namespace orvx
