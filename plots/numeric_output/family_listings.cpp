// The operating-point listings of the sources, switches, lines, the
// BSIM4, EKV and IGBT families and the compact-model kit families, and the
// report order of every family listing.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "core/numbers/engineering_numbers.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/documents/numeric_output.h"
#include "engine/gen/expansion.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/listing_support.h"
#include "plots/numeric_output/resource_text.h"

namespace orvx {

using namespace listing;

// ---- where records keep their pins and outputs

namespace listing {

int PinNode(CDevice* d, int pin) {
  auto pick = [pin](int a, int b, int c, int e) {
    return pin == 1 ? a : pin == 2 ? b : pin == 3 ? c : pin == 4 ? e : 0;
  };
  if (auto* s = dynamic_cast<CDependentSourceRecord*>(d))
    return pick(s->controlPlus, s->controlMinus, s->outputPlus, s->outputMinus);
  if (auto* s = dynamic_cast<CTableSourceRecord*>(d))
    return pick(s->node1, s->node2, s->outputPlus, s->outputMinus);
  if (auto* s = dynamic_cast<CTable3SourceRecord*>(d))
    return pick(s->node1, s->node2, s->outputPlus, s->outputMinus);
  if (auto* s = dynamic_cast<CLaplaceSourceRecord*>(d))
    return pick(s->node1, s->node2, s->outputPlus, s->outputMinus);
  if (auto* s = dynamic_cast<CFunctionSourceRecord*>(d)) return pick(s->plus, s->minus, 0, 0);
  if (auto* s = dynamic_cast<CSpicePolyRecord*>(d)) return pick(s->outPlus, s->outMinus, 0, 0);
  if (auto* s = dynamic_cast<CTwoTerminalDevice*>(d)) return pick(s->node1, s->node2, 0, 0);
  if (auto* s = dynamic_cast<CSourceRecordBase*>(d)) return pick(s->node1, s->node2, 0, 0);
  return 0;
}

bool SourceHasBranch(CDevice* d) {
  const CBranchRecord* b = BranchOf(d);
  const auto* s = dynamic_cast<CSpiceSourceRecord*>(d);
  return b && b->branch > 0 && (!s || s->sourceKind == kSourceKindVoltage);
}

ControlledSourceReport* SourceReportOf(CDevice* d) {
  if (auto* s = dynamic_cast<CFunctionSourceRecord*>(d)) return &s->reported;
  if (auto* s = dynamic_cast<CTableSourceRecord*>(d)) return &s->reported;
  if (auto* s = dynamic_cast<CTable3SourceRecord*>(d)) return &s->reported;
  if (auto* s = dynamic_cast<CLaplaceSourceRecord*>(d)) return &s->reported;
  if (auto* s = dynamic_cast<CSampleHoldRecord*>(d)) return &s->reported;
  return nullptr;
}

double SourceCurrent(CThread& t, CDevice* d) {
  if (SourceHasBranch(d)) {
    const auto b = static_cast<std::size_t>(BranchOf(d)->branch);
    return b < t.solution.size() ? t.solution[b] : 0.0;
  }
  if (auto* s = dynamic_cast<CSpiceSourceRecord*>(d)) return s->value;
  if (auto* s = dynamic_cast<CDependentSourceRecord*>(d)) return s->current;
  if (auto* s = dynamic_cast<CSpicePolyRecord*>(d)) return s->current;
  if (ControlledSourceReport* r = SourceReportOf(d)) return r->current;
  if (CDeviceOutputs* o = Out(d)) return o->current;
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return g->stateValues.current;
  return 0;
}

namespace {
ComplexValue Pair(const double v[2]) { return ComplexValue{v[0], v[1]}; }
SmallSignalFields* SmallSignal(CDevice* d) { return dynamic_cast<SmallSignalFields*>(d); }
}  // namespace

ComplexValue AcCurrent(CDevice* d, int terminal) {
  if (SmallSignalFields* s = SmallSignal(d)) return s->acCurrent[std::clamp(terminal, 0, 3)];
  if (CDeviceOutputs* o = Out(d)) return Pair(o->currentAc);
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return Pair(g->stateValues.currentAc);
  return {};
}
ComplexValue AcDissipated(CDevice* d) {
  if (SmallSignalFields* s = SmallSignal(d)) return s->acDissipated;
  if (CDeviceOutputs* o = Out(d)) return Pair(o->dissipatedAc);
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return Pair(g->stateValues.dissipatedAc);
  return {};
}
ComplexValue AcStored(CDevice* d) {
  if (SmallSignalFields* s = SmallSignal(d)) return s->acStored;
  if (CDeviceOutputs* o = Out(d)) return Pair(o->reactiveAc);
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return Pair(g->stateValues.reactiveAc);
  return {};
}
ComplexValue AcGenerated(CDevice* d) {
  if (SmallSignalFields* s = SmallSignal(d)) return s->acGenerated;
  if (CDeviceOutputs* o = Out(d)) return Pair(o->generatedAc);
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return Pair(g->stateValues.generatedAc);
  return {};
}
double StoredPower(CDevice* d) {
  if (CDeviceOutputs* o = Out(d)) return o->reactivePower;
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return g->stateValues.reactive;
  return 0;
}
double GeneratedPower(CDevice* d) {
  if (auto* s = dynamic_cast<CDependentSourceRecord*>(d)) return s->power;
  if (auto* s = dynamic_cast<CSpicePolyRecord*>(d)) return s->powerGenerated;
  if (ControlledSourceReport* r = SourceReportOf(d)) return r->power;
  if (CDeviceOutputs* o = Out(d)) return o->powerGenerated;
  return 0;
}

}  // namespace listing

// ---- seams

namespace {

// The two quantities the dynamic display shows (string ids 1447-1450 and
// 1451-1454), as the circuit's analysis plot chose them; magnitude and
// degrees when there is none.
void DisplayQuantities(CCTDoc* circuit, int* first, int* second) {
  *first = kDynamicQuantityFirst, *second = kDynamicQuantitySecond;
  const CG2DDoc* plot = circuit ? circuit->currentAnalysisDoc : nullptr;
  if (!plot) return;
  if (plot->displayQuantities[0] >= 1447 && plot->displayQuantities[0] <= 1450)
    *first = plot->displayQuantities[0];
  if (plot->displayQuantities[1] >= 1451 && plot->displayQuantities[1] <= 1454)
    *second = plot->displayQuantities[1];
}

std::string DefaultDynamicFormatter(CCTDoc* circuit, double re, double im, int precision, char format) {
  // The chosen quantities, each trimmed, joined by ",".
  int first = 0, second = 0;
  DisplayQuantities(circuit, &first, &second);
  const double magnitude = im == 0 ? std::fabs(re) : std::hypot(re, im);
  const double radians = re == 0 && im == 0 ? 0 : std::atan2(im, re);
  auto trimmed = [&](double v) {
    std::string s = FormatNumber(v, precision, format, 2);
    const std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  std::string text;
  switch (first) {
    case 1447:
      text = trimmed(magnitude);
      break;
    case 1448:
      text = trimmed(magnitude > 0 ? 20 * std::log10(magnitude) : -1e100);
      break;
    case 1449:
      text = trimmed(re);
      break;
    default:
      break;
  }
  std::string other;
  switch (second) {
    case 1451:
      other = trimmed(radians * 57.29577951308232);
      break;
    case 1452:
      other = trimmed(radians);
      break;
    case 1453:
      other = trimmed(im);
      break;
    default:
      break;
  }
  if (!text.empty() && !other.empty()) text += ",";
  return text + other;
}

DynamicValueFormatter& Formatter() {
  static DynamicValueFormatter formatter = DefaultDynamicFormatter;
  return formatter;
}

double Quantity(CThread& t, CDevice* d, const char* name) {
  const DeviceQuantitySource& q = GetDeviceQuantitySource();
  return q.value ? q.value(t, d, name) : 0.0;
}

}  // namespace

void SetDynamicValueFormatter(DynamicValueFormatter formatter) {
  Formatter() = formatter ? formatter : DefaultDynamicFormatter;
}

std::string FormatDynamicValue(CCTDoc* circuit, double re, double im, int precision, char format) {
  std::string text = Formatter()(circuit, re, im, precision, format);
  if (text.size() > 704) text.resize(704);
  return text;
}

namespace {
std::string DefaultDescription(CCTDoc* circuit) {
  int first = 0, second = 0;
  DisplayQuantities(circuit, &first, &second);
  static const char* const kFirst[] = {"Mag", "dB", "Real", ""};
  static const char* const kSecond[] = {"Degrees", "Radians", "Imaginary", ""};
  std::string text = kFirst[first - 1447];
  const std::string other = kSecond[second - 1451];
  if (!text.empty() && !other.empty()) text += ", ";
  return text + other;
}
DynamicFormatDescriber& Describer() {
  static DynamicFormatDescriber describer = DefaultDescription;
  return describer;
}
}  // namespace

void SetDynamicFormatDescriber(DynamicFormatDescriber describer) {
  Describer() = describer ? describer : DefaultDescription;
}
std::string DynamicFormatDescription(CCTDoc* circuit) { return Describer()(circuit); }

namespace listing {

const KitDefinition* KitDefinitionOfCode(int code) {
  IKitBinding* kit = GetKitBinding();
  return kit ? kit->DefinitionOfCode(code) : nullptr;
}

double KitOperatingPointValue(CDevice* device, int id) {
  IKitBinding* kit = GetKitBinding();
  KitInstance* instance = KitInstanceOf(device);
  double value = 0;
  if (!kit || !instance || !kit->OperatingPointValue(*instance, id, &value)) return 0;
  return value;
}

double KitNoiseValue(CDevice* device, int source) {
  IKitBinding* kit = GetKitBinding();
  KitInstance* instance = KitInstanceOf(device);
  return kit && instance ? kit->NoiseSourceValue(*instance, source) : 0;
}

}  // namespace listing

const char* KitTypeName(int code) {
  static const struct {
    int code;
    const char* name;
  } kNames[] = {
      {201, "JC_1"},         {202, "JC_2"},         {4255, "TNST_504"},  {754, "TNS_504"},
      {4055, "TNT_504"},     {554, "TN_504"},       {4355, "TPST_504"},  {854, "TPS_504"},
      {4155, "TPT_504"},     {654, "TP_504"},       {950, "TPL_500"},    {4850, "TPLT_500"},
      {1294, "MNE_1100"},    {1394, "MPE_1100"},    {1094, "MN_1100"},   {1194, "MP_1100"},
      {1295, "MNE_1101"},    {1395, "MPE_1101"},    {1095, "MN_11010"},  {1195, "MP_11010"},
      {1096, "MN_11011"},    {1196, "MP_11011"},    {4695, "MNET_1101"}, {4795, "MPET_1101"},
      {4495, "MNT_11010"},   {4595, "MPT_11010"},   {4496, "MNT_11011"}, {4596, "MPT_11011"},
      {1297, "MNE_1102"},    {1397, "MPE_1102"},    {1098, "MN_11020"},  {1198, "MP_11020"},
      {1099, "MN_11021"},    {1199, "MP_11021"},    {4696, "MNET_1102"}, {4796, "MPET_1102"},
      {4497, "MNT_11020"},   {4597, "MPT_11020"},   {4498, "MNT_11021"}, {4598, "MPT_11021"},
      {1097, "MN_2001"},     {1197, "MP_2001"},     {1296, "MNE_2001"},  {1396, "MPE_2001"},
      {4499, "MNT_2001"},    {4599, "MPT_2001"},    {4697, "MNET_2001"}, {4797, "MPET_2001"},
      {1222, "MNE_2002"},    {1322, "MPE_2002"},    {1022, "MN_2002"},   {1122, "MP_2002"},
      {1231, "MN_3100"},     {1331, "MP_3100"},     {4431, "MNT_3100"},  {4531, "MPT_3100"},
      {1240, "MN_4000"},     {1340, "MP_4000"},     {4440, "MNT_4000"},  {4540, "MPT_4000"},
      {2513, "PSP_1020"},    {2514, "PSP_1021"},    {2612, "PSPE_102"},  {2812, "PSPNQSE_102"},
      {2713, "PSPNQS_1020"}, {2714, "PSPNQS_1021"},
  };
  for (const auto& n : kNames)
    if (n.code == code) return n.name;
  return "";
}

// ---- sources and source-like families

void DeviceListing::ListSources(CThread& t, int family, int type, const std::string& title, int width,
                                int nodeOffset) {
  Frame(t, t.families[family], type, title, width, [&](CDevice* first) {
    const bool dynamic = DynamicAC();
    ListBranchVoltageRow(t, first, 1 + nodeOffset, 2 + nodeOffset);
    ListPowerHeading(t, dynamic, dynamic);
    // With a branch of its own the source's power follows from its voltage
    // and the branch current (into its + terminal); otherwise its load kept it.
    ListAcDcRow(
        t, "PG", first,
        [&](CDevice* d) {
          if (!SourceHasBranch(d) && !dynamic_cast<CSpiceSourceRecord*>(d)) return GeneratedPower(d);
          const double v =
              NodeVoltage(t, PinNode(d, 1 + nodeOffset)) - NodeVoltage(t, PinNode(d, 2 + nodeOffset));
          return -v * SourceCurrent(t, d);
        },
        AcGenerated);
    ListPinCurrentHeading(t, dynamic);
    ListAcDcRow(
        t, "ISource", first, [&](CDevice* d) { return SourceCurrent(t, d); },
        [](CDevice* d) { return AcCurrent(d); });
  });
}

void DeviceListing::ListSampleAndHolds(CThread& t) {
  ListSources(t, kFamSampleAndHold, -1, "Sample and Hold", 13, 0);
}
void DeviceListing::ListSineSources(CThread& t) {
  ListSources(t, kFamSineSource, 6, ModelTypeDescription(6), 13, 0);
}
void DeviceListing::ListPulseSources(CThread& t) {
  ListSources(t, kFamPulseSource, 5, ModelTypeDescription(5), 13, 0);
}
void DeviceListing::ListUserSources(CThread& t) { ListSources(t, kFamUserSource, -1, "User Source", 13, 0); }
void DeviceListing::ListWavSources(CThread& t) {
  ListSources(t, kFamWavSource, -1, "WAV File Source", 13, 0);
}
void DeviceListing::ListDependentSources(CThread& t) {
  ListSources(t, kFamDependentSource, -1, "Dependent Source", 12, 2);
}
void DeviceListing::ListFunctionSources(CThread& t) {
  ListSources(t, kFamFunctionSource, -1, "Function Source", 12, 0);
}
void DeviceListing::ListLaplaceSources(CThread& t) {
  ListSources(t, kFamLaplaceSource, -1, "Laplace Source", 12, 2);
}
void DeviceListing::ListSpicePolys(CThread& t) { ListSources(t, kFamSpicePoly, -1, "SPICE Poly", 12, 0); }
void DeviceListing::ListSpiceSources(CThread& t) {
  ListSources(t, kFamSpiceSource, -1, "SPICE Source", 12, 0);
}
void DeviceListing::ListTableSources(CThread& t) {
  ListSources(t, kFamTableSource, -1, "Table Source", 12, 2);
}
void DeviceListing::ListTable3Sources(CThread& t) {
  ListSources(t, kFamTable3Source, -1, "Table3 Source", 12, 2);
}

// ---- switches

namespace {

// Power, the current through the switch and its state (closed "ON", open
// "OFF", in transition "TRANS").
template <class Record>
void ListSwitchFamily(DeviceListing& l, CThread& t, int family, int type, const std::string& title) {
  l.Frame(t, t.families[family], type, title, 13, [&](CDevice* first) {
    auto s = [](CDevice* d) { return static_cast<Record*>(d); };
    const bool dynamic = DynamicAC();
    l.ListPowerHeading(t, dynamic, dynamic);
    l.ListAcDcRow(
        t, "PD", first, [&](CDevice* d) { return s(d)->power; }, AcDissipated);
    l.ListPinCurrentHeading(t, dynamic);
    l.ListAcDcRow(
        t, "ISource", first, [&](CDevice* d) { return s(d)->current; },
        [](CDevice* d) { return AcCurrent(d); });
    if (!dynamic) l.ListStateRow(t, first, true, [&](CDevice* d) { return s(d)->state; });
  });
}

}  // namespace

void DeviceListing::ListSwitches(CThread& t) {
  ListSwitchFamily<CSwitchRecord>(*this, t, kFamSwitch, -1, "Switch");
}
void DeviceListing::ListWSwitches(CThread& t) {
  ListSwitchFamily<CSwitchSWRecord>(*this, t, kFamWDevice, 11, ModelTypeDescription(11));
}
void DeviceListing::ListSSwitches(CThread& t) {
  ListSwitchFamily<CSwitchSWRecord>(*this, t, kFamSDevice, 10, ModelTypeDescription(10));
}

// ---- transmission lines

void DeviceListing::ListTransmissionLines(CThread& t) {
  Frame(t, t.families[kFamTransmissionLine], 7, "Transmission Line", 13, [&](CDevice* first) {
    auto l = [](CDevice* d) { return static_cast<CIdealLineRecord*>(d); };
    const bool dynamic = DynamicAC();
    ListPowerHeading(t, dynamic, dynamic);
    ListAcDcRow(
        t, "PS", first, [&](CDevice* d) { return l(d)->reactivePower; }, AcStored);
    ListPinCurrentHeading(t, dynamic);
    ListAcDcRow(
        t, "Input", first, [&](CDevice* d) { return l(d)->current; },
        [](CDevice* d) { return AcCurrent(d); });
    ListAcDcRow(
        t, "Output", first, [&](CDevice* d) { return l(d)->current2; },
        [](CDevice*) { return ComplexValue{}; });
    auto given = [&](std::int32_t CIdealLineRecord::*flag) {
      return [&, flag](CDevice* d) { return l(d)->*flag != 0; };
    };
    ListDeviceVariables(t, first,
                        {{"z0", [&](CDevice* d) { return l(d)->zo; }, given(&CIdealLineRecord::zoGiven)},
                         {"td", [&](CDevice* d) { return l(d)->td; }, given(&CIdealLineRecord::tdGiven)},
                         {"f", [&](CDevice* d) { return l(d)->f; }, given(&CIdealLineRecord::fGiven)},
                         {"nl", [&](CDevice* d) { return l(d)->nl; }, given(&CIdealLineRecord::nlGiven)}});
  });
}

void DeviceListing::ListLossyLines(CThread& t) {
  Frame(t, t.families[kFamLossyLine], 7, "Ltra", 13, [&](CDevice* first) {
    auto l = [](CDevice* d) { return static_cast<CLossyLineRecord*>(d); };
    auto branchCurrent = [&](int b) {
      return b > 0 && static_cast<std::size_t>(b) < t.solution.size()
                 ? t.solution[static_cast<std::size_t>(b)]
                 : 0.0;
    };
    const bool dynamic = DynamicAC();
    ListPowerHeading(t, dynamic, dynamic);
    ListAcDcRow(t, "PS", first, StoredPower, AcStored);
    ListPinCurrentHeading(t, dynamic);
    ListAcDcRow(
        t, "Input", first, [&](CDevice* d) { return branchCurrent(l(d)->branch); },
        [](CDevice* d) { return AcCurrent(d); });
    ListAcDcRow(
        t, "Output", first, [&](CDevice* d) { return branchCurrent(l(d)->branch2); },
        [](CDevice*) { return ComplexValue{}; });
    ListDeviceVariables(t, first,
                        {{"r", [&](CDevice* d) { return l(d)->values[kLineR]; }, nullptr},
                         {"l", [&](CDevice* d) { return l(d)->values[kLineL]; }, nullptr},
                         {"c", [&](CDevice* d) { return l(d)->values[kLineC]; }, nullptr},
                         {"g", [&](CDevice* d) { return l(d)->values[kLineG]; }, nullptr},
                         {"len", [&](CDevice* d) { return l(d)->length; },
                          [&](CDevice* d) { return l(d)->lengthGiven != 0; }}});
  });
}

// ---- BSIM4, EKV, IGBT

void DeviceListing::ListBsim4s(CThread& t, int type) {
  Frame(t, t.families[kFamBsim4], type, ModelTypeDescription(type), 12, [&](CDevice* first) {
    auto rows = [&](int heading, std::initializer_list<const char*> names) {
      ListSectionBreak(t, heading);
      for (const char* name : names) {
        // The "cbd" row shows the bulk-drain junction current.
        const char* quantity = std::strcmp(name, "cbd") == 0 ? "ibd" : name;
        ListValueRow(t, name, first, [&, quantity](CDevice* d) { return Quantity(t, d, quantity); });
      }
    };
    rows(kStrCapacitances, {"capbd", "capbs", "cbb", "cbd", "cbg", "cbs", "cdb", "cdd", "cdg", "cds", "cgb",
                            "cgd", "cgg", "cgs", "csb", "csd", "csg", "css"});
    rows(kStrConductances, {"gds", "gm", "gmbs"});
    rows(kStrCurrents, {"ibd", "ibs", "id", "igb", "igcd", "igcs", "igd", "igidl", "igisl", "igs", "isub"});
    rows(kStrCharges, {"qb", "gcrg", "qd", "qdef", "qg", "qs", "gtau"});
    rows(kStrVoltages, {"vbs", "vds", "vdsat", "vgs", "vth"});
    auto b = [](CDevice* d) { return static_cast<CBsim4Record*>(d); };
    auto value = [&](int i) { return [&, i](CDevice* d) { return b(d)->values[i]; }; };
    ListDeviceVariables(t, first,
                        {{"l", value(kB4L), nullptr},
                         {"w", value(kB4W), nullptr},
                         {"nf", value(kB4NF), nullptr},
                         {"sa", value(kB4SA), nullptr},
                         {"sb", value(kB4SB), nullptr},
                         {"sd", value(kB4SD), nullptr},
                         {"sca", value(kB4SCA), nullptr},
                         {"scb", value(kB4SCB), nullptr},
                         {"scc", value(kB4SCC), nullptr},
                         {"sc", value(kB4SC), nullptr},
                         {"ad", value(kB4AD), nullptr},
                         {"as", value(kB4AS), nullptr},
                         {"nrd", value(kB4NRD), nullptr},
                         {"nrs", value(kB4NRS), nullptr},
                         {"pd", value(kB4PD), nullptr},
                         {"ps", value(kB4PS), nullptr},
                         {"min", value(kB4MIN), nullptr},
                         {"rbdb", value(kB4RBDB), nullptr},
                         {"rbsb", value(kB4RBSB), nullptr},
                         {"rbpb", value(kB4RBPB), nullptr},
                         {"rbps", value(kB4RBPS), nullptr},
                         {"rbpd", value(kB4RBPD), nullptr},
                         {"delvto", value(kB4DELVTO), nullptr},
                         {"xgw", value(kB4XGW), nullptr},
                         {"ngcon", value(kB4NGCON), nullptr},
                         {"vds", [&](CDevice* d) { return b(d)->initial[0]; }, nullptr},
                         {"vgs", [&](CDevice* d) { return b(d)->initial[1]; }, nullptr},
                         {"vbs", [&](CDevice* d) { return b(d)->initial[2]; }, nullptr}});
  });
}

void DeviceListing::ListEkvs(CThread& t, int type) {
  Frame(t, t.families[kFamEkv], type, ModelTypeDescription(type), 24, [&](CDevice* first) {
    auto e = [](CDevice* d) { return static_cast<CEkvRecord*>(d); };
    auto q = [&](const char* name) { return [&, name](CDevice* d) { return Quantity(t, d, name); }; };
    auto rows = [&](int heading, std::initializer_list<const char*> names) {
      ListSectionBreak(t, heading);
      for (const char* name : names) ListValueRow(t, name, first, q(name));
    };
    // The derived currents and power: from the gate charge currents in the
    // state vector (entries 0, 4 and 8 past the device's first state); all
    // zero in small-signal runs.
    const bool smallSignal = t.analysisKind == kAnalysisAC || t.analysisKind == kAnalysisStability;
    const bool timeDomain =
        (t.analysisKind == kAnalysisTransient || t.analysisKind == kAnalysisHmDistortion ||
         t.analysisKind == kAnalysisImDistortion) &&
        t.initMode != kInitJunction;
    auto charge = [&](CDevice* d) {
      double sum = 0;
      for (int k : {0, 4, 8}) {
        const std::size_t i = static_cast<std::size_t>(d->firstState + k);
        if (i < t.state.size()) sum += t.state[i];
      }
      return sum;
    };
    auto c8 = [&](CDevice* d) {
      const std::size_t i = static_cast<std::size_t>(d->firstState + 8);
      return i < t.state.size() ? t.state[i] : 0.0;
    };
    auto ib = [&](CDevice* d) {
      return smallSignal ? 0.0 : Quantity(t, d, "Ibd") + Quantity(t, d, "Ibs") - c8(d);
    };
    auto ig = [&](CDevice* d) { return smallSignal || t.dcSolve == 1 ? 0.0 : charge(d); };
    auto is = [&](CDevice* d) {
      return smallSignal ? 0.0 : -Quantity(t, d, "Id") - ib(d) - (timeDomain ? charge(d) : 0.0);
    };
    auto power = [&](CDevice* d) {
      if (smallSignal) return 0.0;
      const auto* r = e(d);
      double p = ib(d) * NodeVoltage(t, r->pins[3]) + Quantity(t, d, "Id") * NodeVoltage(t, r->pins[0]) +
                 is(d) * NodeVoltage(t, r->pins[2]);
      if (timeDomain) p += charge(d) * NodeVoltage(t, r->pins[1]);
      return p;
    };
    const bool withStates = !t.state.empty();
    auto derived = [&](const char* name, const Value& v) {
      if (withStates) ListValueRowIfListed(t, name, first, v);
    };
    rows(kStrCapacitances, {"Cbd(at v=0)", "Cbdsw(at v=0)", "Cbs(at v=0)", "Cbssw(at v=0)"});
    rows(kStrConductances, {"gbd", "gbs", "gds", "gm", "gmb", "gms"});
    ListSectionBreak(t, kStrCurrents);
    derived("ib", ib);
    for (const char* name : {"Ibd", "Ibs", "Id", "If"}) ListValueRow(t, name, first, q(name));
    derived("ig", ig);
    for (const char* name : {"ir", "irprime"}) ListValueRow(t, name, first, q(name));
    derived("is", is);
    ListValueRow(t, "isub", first, q("isub"));
    ListSectionBreak(t, 0);
    ListValueRow(t, "n_slope", first, q("n_slope"));
    ListSectionBreak(t, kStrPower);
    derived("power", power);
    rows(kStrCharges, {"qbd", "qbs"});
    rows(kStrResistances, {"rd", "rs", "rg", "rb"});
    ListSectionBreak(t, 0);
    for (const char* name :
         {"taf", "tau",   "tcbd", "tcbs", "tcj",  "tcjsw", "tibb", "tis",  "tjs",    "tjsw", "tkp",
          "tpb", "tpbsw", "tphi", "trd",  "trdc", "trs",   "trsc", "trsh", "tucrit", "tvto"})
      ListValueRow(t, name, first, q(name));
    rows(kStrVoltages, {"vcrit_drain", "vcrit_source", "vbd", "vbs", "vds", "vdsat", "vgeff", "vgprime",
                        "vgs", "vgstar", "vp", "vth"});
    auto value = [&](int i) { return [&, i](CDevice* d) { return e(d)->values[i]; }; };
    ListDeviceVariables(t, first,
                        {{"l", value(kEkvL), nullptr},
                         {"l(eff)", [&](CDevice* d) { return e(d)->leff; }, nullptr},
                         {"w", value(kEkvW), nullptr},
                         {"w(eff)", [&](CDevice* d) { return e(d)->weff; }, nullptr},
                         {"ad", value(kEkvAD), nullptr},
                         {"ad(eff)", q("ad(eff)"), nullptr},
                         {"as", value(kEkvAS), nullptr},
                         {"as(eff)", q("as(eff)"), nullptr},
                         {"pd", value(kEkvPD), nullptr},
                         {"pd(eff)", q("pd(eff)"), nullptr},
                         {"ps", value(kEkvPS), nullptr},
                         {"ps(eff)", q("ps(eff)"), nullptr},
                         {"nrd", value(kEkvNRD), nullptr},
                         {"nrs", value(kEkvNRS), nullptr},
                         {"vds", [&](CDevice* d) { return e(d)->initial[0]; }, nullptr},
                         {"vgs", [&](CDevice* d) { return e(d)->initial[1]; }, nullptr},
                         {"vbs", [&](CDevice* d) { return e(d)->initial[2]; }, nullptr},
                         {"np", value(kEkvNP), nullptr},
                         {"ns", value(kEkvNS), nullptr},
                         {"nrb", value(kEkvNRB), nullptr},
                         {"nrg", value(kEkvNRG), nullptr},
                         {"scale", value(kEkvSCALE), nullptr},
                         {"geo", value(kEkvGEO), nullptr},
                         {"temp", value(kEkvTEMP), nullptr}});
  });
}

void DeviceListing::ListIgbts(CThread& t) {
  Frame(t, t.families[kFamIgbt], -1, ModelTypeDescription(43), 13, [&](CDevice* first) {
    auto g = [](CDevice* d) { return static_cast<CIgbtRecord*>(d); };
    auto q = [&](const char* name) { return [&, name](CDevice* d) { return Quantity(t, d, name); }; };
    const bool dynamic = DynamicAC();
    if (!singleDevice) Put("\n");
    ListPowerHeading(t, dynamic, dynamic);
    ListAcDcRow(t, "PD", first, q("PD"), AcDissipated);
    Put("\n\nExternal voltages and currents:");
    auto rows = [&](int heading, std::initializer_list<const char*> names) {
      ListSectionBreak(t, heading);
      for (const char* name : names) ListValueRow(t, name, first, q(name));
    };
    rows(kStrCapacitances, {"CGS", "CDS", "CDG", "CEB", "CCER", "CMULT"});
    rows(kStrCurrents, {"IC", "IBSS", "ICSS", "IMULT", "IMOS", "IT"});
    rows(kStrCharges, {"QGS", "QDS", "QDG", "QEB", "QCER", "QMULT"});
    // Pins: collector, gate, emitter.
    auto pin = [&](int k) { return [&, k](CDevice* d) { return g(d)->pins[k]; }; };
    ListSectionBreak(t, kStrExternalVoltages);
    ListNodeDifferenceRow(t, "VCE", first, pin(0), pin(2));
    ListNodeDifferenceRow(t, "VGE", first, pin(1), pin(2));
    ListNodeDifferenceRow(t, "VCG", first, pin(0), pin(1));
    rows(kStrInternalVoltages, {"VAE", "VDS", "VEB"});
    auto given = [&](int bit) { return [&, bit](CDevice* d) { return (g(d)->given >> bit & 1) != 0; }; };
    ListDeviceVariables(t, first,
                        {{"area", [&](CDevice* d) { return g(d)->area; }, given(0)},
                         {"wb", [&](CDevice* d) { return g(d)->wb; }, given(1)},
                         {"agd", [&](CDevice* d) { return g(d)->agd; }, given(2)},
                         {"kp", [&](CDevice* d) { return g(d)->kp; }, given(3)},
                         {"tau", [&](CDevice* d) { return g(d)->tau; }, given(4)},
                         {"vgs", [&](CDevice* d) { return g(d)->initial[0]; }, nullptr},
                         {"vae", [&](CDevice* d) { return g(d)->initial[1]; }, nullptr},
                         {"vds", [&](CDevice* d) { return g(d)->initial[2]; }, nullptr},
                         {"veb", [&](CDevice* d) { return g(d)->initial[3]; }, nullptr}});
  });
}

// ---- compact-model kit families

namespace {

// The sub-heading of a kit variable's group: its first letter upper-cased;
// "?" names and the effective sizes form a group of their own.
int KitGroup(const std::string& name) {
  auto equal = [&](const char* word) {
    if (name.size() != std::strlen(word)) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(name[i])) != word[i]) return false;
    return true;
  };
  if (name.empty() || name[0] == '?' || equal("leff") || equal("weff")) return kStrKitGroupOther;
  switch (std::toupper(static_cast<unsigned char>(name[0]))) {
    case 'B':
      return kStrCurrentGains;
    case 'C':
      return kStrCapacitances;
    case 'F':
      return kStrFrequency;
    case 'G':
      return kStrConductances;
    case 'I':
      return kStrCurrents;
    case 'P':
      return kStrPower;
    case 'Q':
      return kStrCharges;
    case 'R':
      return kStrResistances;
    case 'S':
      return kStrKitGroupS;
    case 'U':
      return kStrKitGroupU;
    case 'V':
      return kStrVoltages;
    default:
      return 0;
  }
}

}  // namespace

void DeviceListing::ListKitFamily(CThread& t, const CDeviceHeader& family, const int* codes, int count) {
  const bool savedFilter = kitFilter;
  kitFilter = true;
  for (int c = 0; c < count; ++c) {
    const int code = codes[c];
    const KitDefinition* definition = listing::KitDefinitionOfCode(code);
    if (!definition) break;
    CDevice* first = FirstListedDevice(family, code);
    if (!first) continue;
    const int modelType = first->model ? first->model->modelType : -1;
    char title[400];
    std::snprintf(title, sizeof title, "%s %s", ModelTypeDescription(modelType).c_str(), KitTypeName(code));
    ListFamilyHeading(t, title);
    const std::vector<KitOperatingPointVariable>& variables = definition->operatingPointVariables;
    std::vector<int> order(variables.size());
    std::iota(order.begin(), order.end(), 0);
    if (pass == 1)
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareParamNamesWLLast(variables[static_cast<std::size_t>(a)].name.c_str(),
                                       variables[static_cast<std::size_t>(b)].name.c_str()) < 0;
      });
    labelWidth = 12;
    int openGroup = 0;  // carries over from one block to the next of this code
    for (CDevice* d = first; d; d = SkipDevices(d, code)) {
      WriteDeviceHeads(t, d, code, false);
      for (int index : order) {
        const KitOperatingPointVariable& v = variables[static_cast<std::size_t>(index)];
        if (pass == 1) {
          const int group = KitGroup(v.name);
          const bool closed = openGroup != 0 && openGroup != group;
          if (group && group != openGroup)
            ListSectionBreak(t, group);
          else if (closed)
            ListSectionBreak(t, 0);
          openGroup = group;
        }
        ListValueRow(t, v.name.c_str(), d,
                     [&](CDevice* dev) { return listing::KitOperatingPointValue(dev, v.id); });
      }
      if (singleDevice) break;
      Put("\n\n\n");
    }
  }
  kitFilter = savedFilter;
}

// ---- report order

const std::vector<int>& KitCodes(int family) {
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

void DeviceListing::ListFamilies(CThread& t) {
  auto kitFamily = [&](int family) {
    const std::vector<int>& codes = KitCodes(family);
    ListKitFamily(t, t.families[family], codes.data(), static_cast<int>(codes.size()));
  };
  ListDiodes(t);
  kitFamily(kFamJuncap4);
  kitFamily(kFamJuncap200);
  for (int type : {2, 15, 38}) ListBipolars(t, type);
  kitFamily(kFamMextram);
  kitFamily(kFamModella);
  for (int type : {4, 17}) ListJfets(t, type);
  for (int type : {3, 16}) ListMosfets(t, kFamMosfet, type);
  for (int type : {32, 33}) ListMosfets(t, kFamBsim1, type);
  for (int type : {34, 35}) ListMosfets(t, kFamBsim2, type);
  for (int type : {36, 37}) ListMosfets(t, kFamBsim3, type);
  for (int type : {39, 40}) ListBsim4s(t, type);
  for (int type : {41, 42}) ListEkvs(t, type);
  kitFamily(kFamMos11);
  kitFamily(kFamMos20);
  kitFamily(kFamMos31);
  kitFamily(kFamMos40);
  kitFamily(kFamPsp);
  kitFamily(kFamPspNqs);
  ListIgbts(t);
  for (int type : {9, 112}) ListGaAsFets(t, type);
  ListResistors(t);
  ListInductors(t);
  ListCapacitors(t);
  ListTransmissionLines(t);
  ListLossyLines(t);
  ListOpamps(t);
  ListSampleAndHolds(t);
  ListSwitches(t);
  ListWSwitches(t);
  ListSSwitches(t);
  ListSineSources(t);
  ListPulseSources(t);
  ListUserSources(t);
  ListWavSources(t);
  ListDependentSources(t);
  ListFunctionSources(t);
  ListLaplaceSources(t);
  ListSpicePolys(t);
  ListSpiceSources(t);
  ListTableSources(t);
  ListTable3Sources(t);
}

// The family listing of one device for the schematic's information text.
void ListOneDevice(DeviceListing& listing, CThread& context, CDevice* device) {
  const CDeviceHeader* header = device->header;
  int family = -1;
  for (int f = 0; f < kFamilyCount; ++f)
    if (header == &context.families[static_cast<std::size_t>(f)]) family = f;
  const int type = device->model ? device->model->modelType : -1;
  auto typeOr = [&](int fallback) { return type >= 0 ? type : fallback; };
  auto kit = [&] {
    const int code = KitTypeCodeOf(device);
    listing.ListKitFamily(context, *header, &code, 1);
  };
  switch (family) {
    case kFamDiode:
      listing.ListDiodes(context);
      break;
    case kFamBipolar:
      listing.ListBipolars(context, typeOr(2));
      break;
    case kFamJfet:
      listing.ListJfets(context, typeOr(4));
      break;
    case kFamGaAsFet:
      listing.ListGaAsFets(context, typeOr(9));
      break;
    case kFamMosfet:
    case kFamBsim1:
    case kFamBsim2:
    case kFamBsim3:
      listing.ListMosfets(context, family, typeOr(3));
      break;
    case kFamBsim4:
      listing.ListBsim4s(context, typeOr(39));
      break;
    case kFamEkv:
      listing.ListEkvs(context, typeOr(41));
      break;
    case kFamIgbt:
      listing.ListIgbts(context);
      break;
    case kFamJuncap4:
      kit();
      break;
    case kFamJuncap200:
      kit();
      break;
    case kFamMextram:
      kit();
      break;
    case kFamModella:
      kit();
      break;
    case kFamMos11:
      kit();
      break;
    case kFamMos20:
      kit();
      break;
    case kFamMos31:
      kit();
      break;
    case kFamMos40:
      kit();
      break;
    case kFamPsp:
      kit();
      break;
    case kFamPspNqs:
      kit();
      break;
    case kFamResistor:
      listing.ListResistors(context);
      break;
    case kFamInductor:
      listing.ListInductors(context);
      break;
    case kFamCapacitor:
      listing.ListCapacitors(context);
      break;
    case kFamTransmissionLine:
      listing.ListTransmissionLines(context);
      break;
    case kFamLossyLine:
      listing.ListLossyLines(context);
      break;
    case kFamOpamp:
      listing.ListOpamps(context);
      break;
    case kFamSampleAndHold:
      listing.ListSampleAndHolds(context);
      break;
    case kFamSwitch:
      listing.ListSwitches(context);
      break;
    case kFamWDevice:
      listing.ListWSwitches(context);
      break;
    case kFamSDevice:
      listing.ListSSwitches(context);
      break;
    case kFamSineSource:
      listing.ListSineSources(context);
      break;
    case kFamPulseSource:
      listing.ListPulseSources(context);
      break;
    case kFamUserSource:
      listing.ListUserSources(context);
      break;
    case kFamWavSource:
      listing.ListWavSources(context);
      break;
    case kFamDependentSource:
      listing.ListDependentSources(context);
      break;
    case kFamFunctionSource:
      listing.ListFunctionSources(context);
      break;
    case kFamLaplaceSource:
      listing.ListLaplaceSources(context);
      break;
    case kFamSpicePoly:
      listing.ListSpicePolys(context);
      break;
    case kFamSpiceSource:
      listing.ListSpiceSources(context);
      break;
    case kFamTableSource:
      listing.ListTableSources(context);
      break;
    case kFamTable3Source:
      listing.ListTable3Sources(context);
      break;
    default:
      break;
  }
}

}  // namespace orvx
