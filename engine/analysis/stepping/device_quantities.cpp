/*
 * Static tables map quantity names of a generated part to an accessor and slot, which yield a
 * pointer to the double and a reference to its given flag. Binding starts in FindDeviceValue,
 * which calls FindDeviceQuantity. That function scans the source rows directly for sources, or
 * else the tables chosen by TablesForComponent, and the result is stored in the binding and the
 * record. The same rows feed SteppableNameList, so a row added to a table affects both what can be
 * bound and what is offered. The kind field is a set of bits in the device tables but a plain
 * number in the source table, so the two need different tests.
 */
#include "engine/analysis/stepping/device_quantities.h"

#include <cstring>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"

namespace orvx {

namespace {

constexpr std::int32_t N = kQuantityNamed;                         // can be named
constexpr std::int32_t NR = kQuantityNamed | kQuantityRegenerate;  // and forces a new netlist
// The value 2 leaves the kQuantityNamed bit clear, so both the lookup and AddTable pass over such
// a row.
constexpr std::int32_t kNotNamed = 2;
// Binary 1010 has neither the named bit nor the regenerate bit. The number equals kSourceRowAc,
// but source kinds are compared only while walking kSources, so the two do not meet.
constexpr std::int32_t kLineShadow = 10;  // the lossy line's plain r, l, c, g

using namespace record_quantity;

// The last column is passed to the accessor as is, so its meaning depends on the accessor beside
// it: ResistorTc takes 1 or 2 here, while PassiveValue is given 0.
const QuantityRow kResistor[] = {
    {N, "value", PassiveValue, 0}, {N, "value.tc1", ResistorTc, 1}, {N, "value.tc2", ResistorTc, 2}};
const QuantityRow kInductor[] = {{N, "value", PassiveValue, 0}, {N, "value.ic", PassiveInitial, 0}};
const QuantityRow kCapacitor[] = {{N, "value", PassiveValue, 0}, {N, "value.ic", PassiveInitial, 0}};
const QuantityRow kDiode[] = {{N, "value.area", DiodeMember, 0}, {N, "value.ic", DiodeMember, 1}};
const QuantityRow kBipolar[] = {
    {N, "value.area", BipolarMember, 0}, {N, "value.vbe", BipolarMember, 1}, {N, "value.vce", BipolarMember, 2}};
const QuantityRow kJfet[] = {
    {N, "value.area", JfetMember, 0}, {N, "value.vds", JfetMember, 1}, {N, "value.vgs", JfetMember, 2}};
const QuantityRow kGaAsFet[] = {
    {N, "value.area", GaAsFetMember, 0}, {N, "value.vds", GaAsFetMember, 1}, {N, "value.vgs", GaAsFetMember, 2}};
const QuantityRow kIgbt[] = {{N, "value.area", IgbtMember, 0}, {N, "value.wb", IgbtMember, 1},
                             {N, "value.agd", IgbtMember, 2},  {N, "value.kp", IgbtMember, 3},
                             {N, "value.tau", IgbtMember, 4},  {N, "value.vgs", IgbtMember, 5},
                             {N, "value.vae", IgbtMember, 6},  {N, "value.vds", IgbtMember, 7},
                             {N, "value.veb", IgbtMember, 8}};
const QuantityRow kIdealLine[] = {{N, "value.z0", IdealLineMember, 0},
                                  {N, "value.td", IdealLineMember, 1},
                                  {N, "value.f", IdealLineMember, 2},
                                  {N, "value.nl", IdealLineMember, 3}};
// The shadow rows have no accessor and cannot be named. A record asking for "r" finds nothing,
// while "value.r" binds through slot 0.
const QuantityRow kLossyLine[] = {{N, "value.r", LossyLineMember, 0},   {kLineShadow, "r", nullptr, 0},
                                  {N, "value.l", LossyLineMember, 1},   {kLineShadow, "l", nullptr, 0},
                                  {N, "value.c", LossyLineMember, 2},   {kLineShadow, "c", nullptr, 0},
                                  {N, "value.g", LossyLineMember, 3},   {kLineShadow, "g", nullptr, 0},
                                  {N, "value.len", LossyLineMember, 4}};
// Only the NR rows ask for a new netlist here, because TableAlwaysRegenerates is false for the
// MOSFET tables. Stepping "value.w" leaves needsRegenerate at 0, and "value.nrd" sets it to 1.
const QuantityRow kMosfet[] = {
    {N, "value.m", MosfetMember, 0},     {N, "value.l", MosfetMember, 1},     {N, "value.w", MosfetMember, 2},
    {N, "value.ad", MosfetMember, 3},    {N, "value.as", MosfetMember, 4},    {N, "value.pd", MosfetMember, 5},
    {N, "value.ps", MosfetMember, 6},    {NR, "value.nrd", MosfetMember, 7},  {NR, "value.nrs", MosfetMember, 8},
    {NR, "value.nrb", MosfetMember, 9},  {NR, "value.nrg", MosfetMember, 10}, {N, "value.vds", MosfetMember, 11},
    {N, "value.vgs", MosfetMember, 12},  {N, "value.vbs", MosfetMember, 13}};
const QuantityRow kMosfetNqs[] = {{NR, "value.nqsmod", MosfetNqsMember, 0},
                                  {NR, "value.acnqsmod", MosfetNqsMember, 1}};
// Slots from the kB4 constants and the negative slots -1, -2 and -3 go to the same accessor. The
// negative ones select vds, vgs and vbs, so they must stay distinct from the constants.
const QuantityRow kBsim4[] = {
    {N, "value.l", Bsim4Member, kB4L},          {NR, "value.w", Bsim4Member, kB4W},
    {NR, "value.nf", Bsim4Member, kB4NF},       {N, "value.sa", Bsim4Member, kB4SA},
    {N, "value.sb", Bsim4Member, kB4SB},        {N, "value.sd", Bsim4Member, kB4SD},
    {N, "value.sca", Bsim4Member, kB4SCA},      {N, "value.scb", Bsim4Member, kB4SCB},
    {N, "value.scc", Bsim4Member, kB4SCC},      {N, "value.sc", Bsim4Member, kB4SC},
    {N, "value.ad", Bsim4Member, kB4AD},        {N, "value.as", Bsim4Member, kB4AS},
    {NR, "value.nrd", Bsim4Member, kB4NRD},     {NR, "value.nrs", Bsim4Member, kB4NRS},
    {N, "value.pd", Bsim4Member, kB4PD},        {N, "value.ps", Bsim4Member, kB4PS},
    {NR, "value.min", Bsim4Member, kB4MIN},     {N, "value.rbdb", Bsim4Member, kB4RBDB},
    {N, "value.rbsb", Bsim4Member, kB4RBSB},    {N, "value.rbpb", Bsim4Member, kB4RBPB},
    {N, "value.rbps", Bsim4Member, kB4RBPS},    {N, "value.rbpd", Bsim4Member, kB4RBPD},
    {N, "value.delvto", Bsim4Member, kB4DELVTO}, {N, "value.xgw", Bsim4Member, kB4XGW},
    {N, "value.ngcon", Bsim4Member, kB4NGCON},  {N, "value.vds", Bsim4Member, -1},
    {N, "value.vgs", Bsim4Member, -2},          {N, "value.vbs", Bsim4Member, -3}};
// The "(eff)" rows carry a null accessor and must keep kNotNamed, since they have no value to
// bind.
const QuantityRow kMosfetEffective[] = {
    {N, "value.l", EffectiveMember, kEkvL},        {kNotNamed, "value.l(eff)", nullptr, 0},
    {N, "value.w", EffectiveMember, kEkvW},        {kNotNamed, "value.w(eff)", nullptr, 0},
    {N, "value.ad", EffectiveMember, kEkvAD},      {kNotNamed, "value.ad(eff)", nullptr, 0},
    {N, "value.as", EffectiveMember, kEkvAS},      {kNotNamed, "value.as(eff)", nullptr, 0},
    {N, "value.pd", EffectiveMember, kEkvPD},      {kNotNamed, "value.pd(eff)", nullptr, 0},
    {N, "value.ps", EffectiveMember, kEkvPS},      {kNotNamed, "value.ps(eff)", nullptr, 0},
    {NR, "value.nrd", EffectiveMember, kEkvNRD},   {NR, "value.nrs", EffectiveMember, kEkvNRS},
    {N, "value.vds", EffectiveMember, -1},         {N, "value.vgs", EffectiveMember, -2},
    {N, "value.vbs", EffectiveMember, -3},         {N, "value.np", EffectiveMember, kEkvNP},
    {N, "value.ns", EffectiveMember, kEkvNS},      {NR, "value.nrb", EffectiveMember, kEkvNRB},
    {NR, "value.nrg", EffectiveMember, kEkvNRG},   {N, "value.scale", EffectiveMember, kEkvSCALE},
    {N, "value.geo", EffectiveMember, kEkvGEO},    {N, "value.temp", EffectiveMember, kEkvTEMP}};
// This uses the same accessor as the fallback for types without a table, but here the name counts:
// a part of this type binds only when the parameter is "value".
const QuantityRow kSingleValue[] = {{N, "value", OwnValue, 0}};
const QuantityRow kSources[] = {
    {kSourceRowAny, "dc.value", SourceSlot, 7},          {kSourceRowAc, "ac.magval", SourceSlot, 8},
    {kSourceRowAc, "ac.phaseval", SourceSlot, 9},        {1, "pulse.v1", SourceSlot, 0},
    {1, "pulse.v2", SourceSlot, 1},                      {1, "pulse.td", SourceSlot, 2},
    {1, "pulse.tr", SourceSlot, 3},                      {1, "pulse.tf", SourceSlot, 4},
    {1, "pulse.pw", SourceSlot, 5},                      {1, "pulse.per", SourceSlot, 6},
    {2, "sin.vo", SourceSlot, 0},                        {2, "sin.va", SourceSlot, 1},
    {2, "sin.freq", SourceSlot, 2},                      {2, "sin.td", SourceSlot, 3},
    {2, "sin.df", SourceSlot, 4},                        {2, "sin.ph", SourceSlot, 5},
    {3, "exp.v1", SourceSlot, 0},                        {3, "exp.v2", SourceSlot, 1},
    {3, "exp.td1", SourceSlot, 2},                       {3, "exp.tc1", SourceSlot, 3},
    {3, "exp.td2", SourceSlot, 4},                       {3, "exp.tc2", SourceSlot, 5},
    {5, "sffm.vo", SourceSlot, 0},                       {5, "sffm.va", SourceSlot, 1},
    {5, "sffm.freq", SourceSlot, 2},                     {5, "sffm.mi", SourceSlot, 3},
    {5, "sffm.fm", SourceSlot, 4},                       {6, "noise.interval", SourceSlot, 0},
    {6, "noise.amplitude", SourceSlot, 1},               {6, "noise.starttime", SourceSlot, 2},
    {6, "noise.endtime", SourceSlot, 3},                 {6, "noise.seed", SourceSlot, 4},
    {7, "gaussian.amplitude", SourceSlot, 0},            {7, "gaussian.timeatpeak", SourceSlot, 1},
    {7, "gaussian.width", SourceSlot, 2},                {7, "gaussian.period", SourceSlot, 3}};

// Component types with their own table.
constexpr int kTypeResistor = 2, kTypeInductor = 3, kTypeCapacitor = 4, kTypeDiodePart = 5;
constexpr int kTypeCurrentSource = 11, kTypeVoltageSource = 30, kTypeLine = 15, kTypeGaAsFet = 48;
constexpr int kTypeSingleValue = 123, kTypeIgbt = 147;

bool IsSourceType(int type) { return type == kTypeCurrentSource || type == kTypeVoltageSource; }

}  // namespace

// The spans refer to arrays with static storage, so callers may keep them. An unlisted table value
// gives an empty span, which makes the loops over it do nothing.
std::span<const QuantityRow> QuantityTableRows(QuantityTable table) {
  switch (table) {
    case kQtResistor: return kResistor;
    case kQtInductor: return kInductor;
    case kQtCapacitor: return kCapacitor;
    case kQtDiode: return kDiode;
    case kQtBipolar: return kBipolar;
    case kQtJfet: return kJfet;
    case kQtGaAsFet: return kGaAsFet;
    case kQtIgbt: return kIgbt;
    case kQtIdealLine: return kIdealLine;
    case kQtLossyLine: return kLossyLine;
    case kQtMosfet: return kMosfet;
    case kQtMosfetNqs: return kMosfetNqs;
    case kQtBsim4: return kBsim4;
    case kQtMosfetEffective: return kMosfetEffective;
    case kQtSingleValue: return kSingleValue;
    case kQtSources: return kSources;
    default: return {};
  }
}

// An empty result has a meaning: FindDeviceQuantity then binds the part's own value under any
// name. Giving a type a table here therefore also makes its names strict.
std::vector<QuantityTable> TablesForComponent(int type, int modelType, bool isIdealLine) {
  switch (type) {
    case kTypeResistor: return {kQtResistor};
    case kTypeInductor: return {kQtInductor};
    case kTypeCapacitor: return {kQtCapacitor};
    case kTypeDiodePart: return {kQtDiode};
    case 6: case 7: case 36: case 38: return {kQtBipolar};
    case 8: case 9: case 152: case 153:
      // Model types 36 and 37 search two tables in turn, so "value.nqsmod" is reached after
      // kMosfet has no match. The other two pairs replace the general table instead of adding to
      // it; any remaining model type uses kMosfet alone.
      if (modelType == 36 || modelType == 37) return {kQtMosfet, kQtMosfetNqs};
      if (modelType == 39 || modelType == 40) return {kQtBsim4};
      if (modelType == 41 || modelType == 42) return {kQtMosfetEffective};
      return {kQtMosfet};
    case kTypeCurrentSource: case kTypeVoltageSource: return {kQtSources};
    case kTypeLine: return {isIdealLine ? kQtIdealLine : kQtLossyLine};
    case 24: case 25: return {kQtJfet};
    case kTypeGaAsFet: return {kQtGaAsFet};
    case kTypeSingleValue: return {kQtSingleValue};
    case kTypeIgbt: return {kQtIgbt};
    default: return {};
  }
}

// This overrides the row kinds: the diode's "value.area" is marked N only, yet its lookup still
// returns needsRegenerate 1. Tables answering false rely on the kQuantityRegenerate bit of the
// matching row.
bool TableAlwaysRegenerates(QuantityTable table) {
  switch (table) {
    case kQtBipolar: case kQtDiode: case kQtJfet: case kQtGaAsFet: case kQtIgbt: case kQtIdealLine:
    case kQtLossyLine:
      return true;
    default:
      return false;
  }
}

std::string CurrentSourceRowName(std::string_view row) {
  std::string name(row);
  // Without this exception the letter after the dot would be changed here too, giving "dc.ialue".
  if (str_equal_nocase(name, "dc.value")) return name;
  // Only the letter right after the first dot can change: "pulse.v1" becomes "pulse.i1" and
  // "sin.va" becomes "sin.ia", while "exp.td1" stays. The size check covers a name that ends in
  // its dot, and a name without a dot comes back unchanged.
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos && dot + 1 < name.size() && (name[dot + 1] == 'v' || name[dot + 1] == 'V'))
    name[dot + 1] = 'i';
  return name;
}

// An empty result, with a null value pointer, is the only sign of failure. Names are compared
// without regard to case, and the first matching row wins.
DeviceQuantity FindDeviceQuantity(CDevice* device, int componentType, int modelType, std::string_view param,
                                  bool acAnalysis) {
  DeviceQuantity found;
  if (!device || param.empty()) return found;
  if (IsSourceType(componentType)) {
    auto* source = device->AsIndependentSource();
    // Kind 0 matches no function row in kSources, so without a source description only the DC row
    // and, in AC analyses, the AC rows can match.
    const int function = source ? source->description.transientType : 0;
    for (const QuantityRow& row : kSources) {
      if (row.kind == kSourceRowAc && !acAnalysis) continue;
      // A function row counts only while that function is the source's active one: "sin.freq" on a
      // pulse source is not found, because kind 2 differs from 1.
      if (row.kind != kSourceRowAc && row.kind != kSourceRowAny && row.kind != function) continue;
      // A current source's rows are its ".i" names; a ".v" name typed for
      // it is matched as the ".i" one.
      const bool current = componentType == kTypeCurrentSource;
      const std::string name = current ? CurrentSourceRowName(row.name) : std::string(row.name);
      if (!str_equal_nocase(name, current ? CurrentSourceRowName(param) : std::string(param))) continue;
      const QuantityRef ref = row.member(device, row.slot);
      found.value = ref.value;
      // Only dc.value passes on its given flag; for the other source rows the reference stays
      // default. needsRegenerate also stays 0 for sources.
      if (row.kind == kSourceRowAny) found.given = ref.given;
      return found;
    }
    // A source with an unknown name ends here and does not reach the own-value fallback below.
    return found;
  }
  const bool ideal = IsIdealLine(device);
  const std::vector<QuantityTable> tables = TablesForComponent(componentType, modelType, ideal);
  if (tables.empty()) {
    // Any other kind steps the part's own value, whatever the name says.
    const QuantityRef ref = OwnValue(device, 0);
    found.value = ref.value;
    found.given = ref.given;
    return found;
  }
  for (QuantityTable table : tables)
    for (const QuantityRow& row : QuantityTableRows(table)) {
      // The bit test comes first, so a row that cannot be named is skipped even when its name
      // matches, and the search goes on.
      if (!(row.kind & kQuantityNamed) || !str_equal_nocase(row.name, param)) continue;
      if (!row.member) return found;
      const QuantityRef ref = row.member(device, row.slot);
      found.value = ref.value;
      found.given = ref.given;
      // Either cause is enough: the row's own bit or a table that always regenerates.
      found.needsRegenerate = (row.kind & kQuantityRegenerate) || TableAlwaysRegenerates(table) ? 1 : 0;
      return found;
    }
  return found;
}

int FindDeviceValue(CStepping& record, SteppingBinding& binding, CThread& context, CDevice* device,
                    int componentType, std::string_view param, bool acAnalysis, bool report, int* found) {
  // Clearing the target first means a failed lookup leaves no pointer from an earlier device. The
  // given reference and savedGiven are not reset on failure, so they are meaningful only when
  // target is set.
  binding.target = nullptr;
  const DeviceQuantity quantity = FindDeviceQuantity(device, componentType, record.modelType, param, acAnalysis);
  if (quantity.value) {
    binding.target = quantity.value;
    binding.given = quantity.given;
    // The flag's state is captured at binding time, before anything done through this binding can
    // change it.
    binding.savedGiven = quantity.given.Get();
    // The flag is only ever raised here, so a request from an earlier binding of the same record
    // survives a later one that needs no new netlist.
    if (quantity.needsRegenerate) record.needsRegenerate = 1;
    record.bound = 1;
    if (found) *found = 1;
    return 0;
  }
  record.bound = 0;
  if (found) *found = 0;
  if (!report) return kMsgStepQuantityNotFound;
  // The parameter is a view that need not end in a null character, so it is copied into a string
  // for the message; the temporary lives until the call returns.
  ReportMessage(&context, 0, "E", kMsgStepQuantityNotFound, std::string(param).c_str(), record.name.c_str());
  return kErrAlreadyReported;
}

// Duplicates can be detected only against a vector. When only counting, every call raises the
// count, even for a repeated pair. Entries already in the vector at construction take part in the
// comparison but are not included in the count.
int SteppableNameList::Add(std::string_view quantity, std::string_view part, int flags, std::string_view extra) {
  if (entries_) {
    for (const Entry& e : *entries_)
      if (e.part == part && e.quantity == quantity) return count_;
    // The entry's fields are in the order part, quantity, extra, flags, whereas the arguments
    // start with the quantity.
    entries_->push_back({std::string(part), std::string(quantity), std::string(extra), flags});
  }
  return ++count_;
}

// Meant for tables whose kinds are bits. For the lossy line, five of the nine rows are offered and
// the four shadow rows are left out.
void SteppableNameList::AddTable(std::string_view part, QuantityTable table) {
  for (const QuantityRow& row : QuantityTableRows(table))
    if (row.kind & kQuantityNamed) Add(row.name, part, 25, {});
}

void SteppableNameList::AddSourceNames(std::string_view part, int functionKind, bool currentSource,
                                       bool acAnalysis, bool dcOnly) {
  for (const QuantityRow& row : kSources) {
    if (row.kind == kSourceRowAc && !acAnalysis) continue;
    // dc.value is the only row of kind kSourceRowAny, so mode 1 or a DC-only part gets at most
    // that one name, even in an AC analysis.
    if ((mode_ == 1 || dcOnly) && row.kind != kSourceRowAny) continue;
    // A pulse source (kind 1) outside mode 1 passes eight rows, dc.value and seven pulse rows, or
    // ten when the AC rows are admitted.
    if (row.kind != kSourceRowAc && row.kind != kSourceRowAny && row.kind != functionKind) continue;
    std::string name = row.name;
    if (currentSource)
      if (const std::size_t at = name.find(".v"); at != std::string::npos) name[at + 1] = 'i';
    // 8 | 0x11 is 25, the same flags AddTable gives; change both together if the two kinds of
    // entry are to stay alike.
    Add(name, part, 8 | 0x11, {});
  }
}

}  // namespace orvx
