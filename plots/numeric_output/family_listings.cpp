// The operating-point listings of the compact-model kit families, the
// dynamic display's value texts, and the report order of every family
// listing (the other families list themselves through their descriptors).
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
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/devices/model_record.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/listing_support.h"
#include "plots/numeric_output/resource_text.h"

namespace orvx {

using namespace listing;

// ---- seams

namespace {

// The two quantities the dynamic display shows (string ids 1447-1450 and
// 1451-1454), as the circuit's analysis plot chose them; magnitude and
// degrees when there is none.
void DisplayQuantities(CCTDoc* circuit, int* first, int* second) {
  *first = kDynamicQuantityFirst, *second = kDynamicQuantitySecond;
  const CG2DDoc* plot = circuit ? circuit->currentAnalysisDoc : nullptr;
  if (!plot) return;
  // Each choice is checked on its own, so a valid first quantity is taken even when the second
  // keeps its default. DefaultDescription subtracts 1447 and 1451 from the results to index tables
  // of four entries, so widening a range here means extending those tables too.
  if (plot->displayQuantities[0] >= 1447 && plot->displayQuantities[0] <= 1450)
    *first = plot->displayQuantities[0];
  if (plot->displayQuantities[1] >= 1451 && plot->displayQuantities[1] <= 1454)
    *second = plot->displayQuantities[1];
}

// Builds "first,second" from one complex value. With the default quantities, re = 0 and im = 1
// give magnitude 1 and phase pi/2, shown as the number texts of 1 and 90.
std::string DefaultDynamicFormatter(CCTDoc* circuit, double re, double im, int precision, char format) {
  // The chosen quantities, each trimmed, joined by ",".
  int first = 0, second = 0;
  DisplayQuantities(circuit, &first, &second);
  // A purely real value takes the plain absolute value, and a zero value gets phase 0 by
  // definition rather than from atan2.
  const double magnitude = im == 0 ? std::fabs(re) : std::hypot(re, im);
  const double radians = re == 0 && im == 0 ? 0 : std::atan2(im, re);
  // Strips the blanks around a number text so that the joined pair has none inside it. An
  // all-blank text must be caught first, because substr with a start of npos throws.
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
      // A zero magnitude has no logarithm, so a huge negative number is shown instead. A magnitude
      // of 10 gives 20.
      text = trimmed(magnitude > 0 ? 20 * std::log10(magnitude) : -1e100);
      break;
    case 1449:
      text = trimmed(re);
      break;
    // Code 1450 ends up here, and 1454 in the default of the second switch: that half stays empty,
    // and the comma is then left out.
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

// Holds the installed formatter in a function-local static, which exists from the first call on. A
// setter that runs during another file's static initialization therefore finds it ready. There is
// one for the whole process, shared by all circuits.
DynamicValueFormatter& Formatter() {
  static DynamicValueFormatter formatter = DefaultDynamicFormatter;
  return formatter;
}

}  // namespace

// Null puts the default back, so the stored pointer can be called without a test.
void SetDynamicValueFormatter(DynamicValueFormatter formatter) {
  Formatter() = formatter ? formatter : DefaultDynamicFormatter;
}

std::string FormatDynamicValue(CCTDoc* circuit, double re, double im, int precision, char format) {
  std::string text = Formatter()(circuit, re, im, precision, format);
  // The cap is applied here and not in the default formatter, so it also limits the text of an
  // installed one.
  if (text.size() > 704) text.resize(704);
  return text;
}

namespace {
std::string DefaultDescription(CCTDoc* circuit) {
  int first = 0, second = 0;
  DisplayQuantities(circuit, &first, &second);
  static const char* const kFirst[] = {"Mag", "dB", "Real", ""};
  static const char* const kSecond[] = {"Degrees", "Radians", "Imaginary", ""};
  // The subtraction relies on DisplayQuantities having limited the codes to 1447-1450 and
  // 1451-1454. The empty fourth entries match the codes for which the default formatter writes
  // nothing.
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

// The describer is installed separately from the value formatter. Whoever replaces one has to
// replace the other to match, or the family titles name quantities that the rows do not show.
void SetDynamicFormatDescriber(DynamicFormatDescriber describer) {
  Describer() = describer ? describer : DefaultDescription;
}
std::string DynamicFormatDescription(CCTDoc* circuit) { return Describer()(circuit); }

namespace listing {

// Null means either that no kit binding is installed or that the binding returned no definition
// for the code.
const KitDefinition* KitDefinitionOfCode(int code) {
  IKitBinding* kit = GetKitBinding();
  return kit ? kit->DefinitionOfCode(code) : nullptr;
}

double KitOperatingPointValue(CDevice* device, int id) {
  IKitBinding* kit = GetKitBinding();
  double value = 0;
  // A missing binding, a null device and a value the kit cannot deliver all read as 0, so a row
  // cannot tell them from a true zero.
  return kit && device && kit->RecordOperatingPointValue(*device, id, &value) ? value : 0;
}

double KitNoiseValue(CDevice* device, int source) {
  IKitBinding* kit = GetKitBinding();
  return kit && device ? kit->RecordNoiseSourceValue(*device, source) : 0;
}

}  // namespace listing

// Searches the table from top to bottom and returns a string literal, which the caller may keep
// but must not free. Code 202 gives "JC_2"; a code outside the table gives "", so a title built
// from it simply ends after the model description.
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

// ---- compact-model kit families

namespace {

// The sub-heading of a kit variable's group: its first letter upper-cased;
// "?" names and the effective sizes form a group of their own.
int KitGroup(const std::string& name) {
  // Compares without regard to case, but lowers only the name: the word passed in must already be
  // lower case.
  auto equal = [&](const char* word) {
    if (name.size() != std::strlen(word)) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(name[i])) != word[i]) return false;
    return true;
  };
  // This test has to come before the switch. By their first letters "leff" and "weff" would reach
  // the default and get no heading. An empty name must also leave here, before its first character
  // is examined.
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
    // Zero means a row without a heading; ListKitFamily then closes the group that was open before
    // it.
    default:
      return 0;
  }
}

}  // namespace

// Lists the kit devices code by code: a heading, then blocks of columns with one row per
// operating-point variable of the kit definition. Both passes run this code, but sorting and group
// headings are left to the printing pass, as neither changes the values being measured.
void DeviceListing::ListKitFamily(LoadContext& t, const CDeviceHeader& family, const int* codes, int count) {
  const bool savedFilter = kitFilter;
  kitFilter = true;
  for (int c = 0; c < count; ++c) {
    const int code = codes[c];
    const KitDefinition* definition = listing::KitDefinitionOfCode(code);
    // A code without a definition ends the loop and the codes after it are not tried, whereas a
    // code without listed devices is just skipped.
    if (!definition) break;
    CDevice* first = FirstListedDevice(family, code);
    if (!first) continue;
    // The title takes its model type from the first listed device, so it describes the whole code
    // by that one device; -1 is passed when the device has no model.
    const int modelType = first->model ? first->model->modelType : -1;
    char title[400];
    std::snprintf(title, sizeof title, "%s %s", ModelTypeDescription(modelType).c_str(), KitTypeName(code));
    ListFamilyHeading(t, title);
    const std::vector<KitOperatingPointVariable>& variables = definition->operatingPointVariables;
    std::vector<int> order(variables.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting puts names with the same first letter side by side, so each group's heading appears
    // once for them. For example gm, ids, vds, weff give conductances, currents, voltages and the
    // other group, with "weff" last because it compares as "zweff". The indices are sorted, not
    // the definition's own list, which stays as the kit gave it.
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
          // Id 0 asks for a break without a heading. It is needed when an ungrouped name follows a
          // group, or the row would seem to belong to the heading above it.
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
      // One device needs a single block and no spacing after it.
      if (singleDevice) break;
      Put("\n\n\n");
    }
  }
  // Both ways out of the loop arrive here. A return added inside it would leave the filter on, and
  // later listings would then take model types for kit codes.
  kitFilter = savedFilter;
}

// ---- report order

const std::vector<int>& KitCodes(int family) {
  // The function returns a reference, so the empty list must outlive the call; hence the static.
  static const std::vector<int> kNone;
  const FamilyDescriptor* d = GetFamilyDescriptor(family);
  return d ? d->kitCodes : kNone;
}

void DeviceListing::ListFamilies(CThread& t) {
  // The report's order of the families; one with a listing of its own lists
  // all its model types in its turn.
  static const int kReportOrder[] = {
      kFamDiode,           kFamJuncap4,        kFamJuncap200,     kFamBipolar,    kFamMextram,
      kFamModella,         kFamJfet,           kFamMosfet,        kFamBsim1,      kFamBsim2,
      kFamBsim3,           kFamBsim4,          kFamEkv,           kFamMos11,      kFamMos20,
      kFamMos31,           kFamMos40,          kFamPsp,           kFamPspNqs,     kFamIgbt,
      kFamGaAsFet,         kFamResistor,       kFamInductor,      kFamCapacitor,  kFamTransmissionLine,
      kFamLossyLine,       kFamOpamp,          kFamSampleAndHold, kFamSwitch,     kFamWDevice,
      kFamSDevice,         kFamSineSource,     kFamPulseSource,   kFamUserSource, kFamWavSource,
      kFamDependentSource, kFamFunctionSource, kFamLaplaceSource, kFamSpicePoly,  kFamSpiceSource,
      kFamTableSource,     kFamTable3Source,
  };
  // A family without a descriptor or without a listing routine is passed over silently, so a new
  // family appears in the report only once it has both and is named in the order above.
  for (const int family : kReportOrder)
    if (const FamilyDescriptor* d = GetFamilyDescriptor(family); d && d->opListing)
      d->opListing(t.loadContext, *this);
}

// The family listing of one device for the schematic's information text.
void ListOneDevice(DeviceListing& listing, CThread& context, CDevice* device) {
  const CDeviceHeader* header = device->header;
  int family = -1;
  // The family number is found by address: the device's header must be an element of this
  // context's own family array. A header from another context matches nothing and leaves -1.
  for (int f = 0; f < kFamilyCount; ++f)
    if (header == &context.families[static_cast<std::size_t>(f)]) family = f;
  if (const FamilyDescriptor* d = GetFamilyDescriptor(family); d && d->opListing)
    d->opListing(context.loadContext, listing);
}

}  // namespace orvx
