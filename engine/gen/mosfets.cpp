/*
 * Turns one MOSFET part into a device record. GenerateMosfet reads the part's VALUE, binds a model
 * (by length and width when both are known, else by name) and lets the model's type choose the
 * creator: a level-type record for SPICE levels and BSIM1 to BSIM3, an instance record for BSIM4
 * and EKV, or a registered kit creator. The creators scan the value against a template, fill the
 * record, write the polarity into the model and bind the device. Kit creators and set-up functions
 * are kept in atomics and must be registered before the parts that need them are generated.
 */
#include "engine/gen/mosfets.h"

#include <array>
#include <atomic>
#include <cctype>
#include <new>
#include <utility>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/part_kinds.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/template_scanner.h"
#include "expr/eval/calculate_text.h"

namespace orvx {
namespace {

// One slot per kit model, null until SetKitMosfetCreator fills it.
std::array<std::atomic<KitMosfetCreator>, static_cast<int>(KitMosModel::kCount)> g_kitCreators{};
std::atomic<NewMosfetSetup> g_bsim4Setup{nullptr};
std::atomic<NewMosfetSetup> g_ekvDefaults{nullptr};

// Model parameters the SPICE-level and BSIM1-3 creators test.
struct ResistanceSlots {
  int rd, rs, rg, rb, rsh;
};
// Indexes into ModelValues, in the order rd, rs, rg, rb, rsh. The SPICE-level models and the BSIM
// models number their parameters differently, so CreateLevelMosfet picks the set by family.
constexpr ResistanceSlots kSpiceLevelSlots{8, 9, 45, 46, 17};
constexpr ResistanceSlots kBsimSlots{3, 4, 5, 6, 8};
constexpr int kMosfetParamLevel = 0;
constexpr int kBsim3ParamNqsMode = 47;

// The model types the MOSFET creators take (N-channel and P-channel row),
// their family and the model slot of the polarity.
struct MosfetModelRow {
  int nRow, pRow, family, polaritySlot;
};
// Type 3 or 16, for example, selects kFamMosfet with its polarity in slot 60. A type absent from
// this table is tried as a kit model in ExpandMosfet.
constexpr MosfetModelRow kMosfetModelRows[] = {
    {3, 16, kFamMosfet, 60},  {32, 33, kFamBsim1, 98},  {34, 35, kFamBsim2, 158},
    {36, 37, kFamBsim3, 421}, {39, 40, kFamBsim4, 916}, {41, 42, kFamEkv, 85},
};
const MosfetModelRow* FindMosfetModelRow(int modelType) {
  for (const MosfetModelRow& row : kMosfetModelRows)
    if (modelType == row.nRow || modelType == row.pRow) return &row;
  return nullptr;
}

bool IsThermalMos(int type) { return type == kTypeNmosT || type == kTypePmosT; }
bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int PinNode(const DrawingItem& part, int pin) {
  // A pin the part does not have reads as node 0.
  return part.nodes && pin < part.nodeCount ? part.nodes[pin] : 0;
}

// An index outside the model's values reads as 0, which TerminalNode takes as no resistance.
double ModelValue(const ModelRecord& model, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < model.ModelValues.size()
             ? model.ModelValues[static_cast<std::size_t>(index)]
             : 0.0;
}

int RefuseThermal(CThread& context, ComponentItem& part) {
  ReportMessage(&context, 0, "NE", &part, kMsgThermalMosModel);
  return kErrAlreadyReported;
}

// The value of "letter=" standing alone in the text (at its start or after
// a blank, followed by a blank or "="): the field after "=" evaluated.
bool FindLetterValue(CThread& context, std::string_view text, char letter, double* value) {
  // The letter must be given in upper case, as the text is folded to upper case for the
  // comparison. With 'W', "L=2U W = 10U" matches at the W and leaves " 10U" as the rest. "LW=1"
  // does not match, since no blank comes before the W, and neither does "WD=1", since a D follows
  // it.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != letter) continue;
    if (i > 0 && !IsBlankChar(text[i - 1])) continue;
    std::size_t p = i + 1;
    if (p < text.size() && !IsBlankChar(text[p]) && text[p] != '=') continue;
    while (p < text.size() && IsBlankChar(text[p])) ++p;
    if (p >= text.size() || text[p] != '=') continue;
    const std::string rest(text.substr(p + 1));
    const int length = GetNextField(&context, rest.c_str(), context.definitionsRow, nullptr, 0, 0);
    const std::string field(
        str_trim_blanks(std::string_view(rest).substr(0, static_cast<std::size_t>(length))));
    // The first match decides: an empty field or a failed evaluation ends the search with false
    // and leaves *value untouched.
    if (field.empty()) return false;
    // A stepped width keeps its braces ({2U}): read without a compile.
    if (double plain = 0; PlainNumberValue(field, &plain)) {
      *value = plain;
      return true;
    }
    std::string error;
    // The result counts only when the error text stays empty.
    const double v = EvaluateTextWithResult(field.c_str(), &error, &context, 0);
    if (!error.empty()) return false;
    *value = v;
    return true;
  }
  return false;
}

// Names of the bins of a binned model in the current model list ("NAME.1",
// "NAME.2" ...), walking the part's scope and its parents.
std::vector<std::string> BinNames(CThread& context, const DrawingItem& part, std::string_view name) {
  std::vector<std::string> names;
  if (name.empty()) return names;
  // The dot belongs to the prefix, so for "MN" the entry "MN.1" matches while "MNX.1" does not.
  // The size test leaves out a bare "MN.".
  const std::string prefix = std::string(name) + ".";
  const ModelList& list = CurrentModelList(context);
  // Starts in the part's own scope and moves outwards until ParentScope gives a negative index, so
  // names from inner scopes come first.
  for (int scope = part.place.macroInstance; scope >= 0; scope = ParentScope(&context, scope))
    for (const ModelListEntry& e : list.entries)
      if (e.place.macroInstance == scope && e.name.size() > prefix.size() &&
          str_equal_nocase(std::string_view(e.name).substr(0, prefix.size()), prefix))
        names.push_back(e.name);
  return names;
}

// The bound model of a MOSFET part: by length and width among the bins of
// its MODEL name, else by the name itself; null with the code.
ModelRecord* BindMosfetModel(CThread& context, ComponentItem& part, const std::string& value, int* code) {
  *code = 0;
  double length = 0, width = 0;
  int entry = -1;
  // 3 means that both length and width are known. With one missing no bin can be chosen, and the
  // part's model is found by name alone.
  if (MosfetGeometry(context, &part, value, &length, &width) == 3) {
    std::string note;
    entry = FindBinnedModelForPart(context, &part, length, width, &note);
    if (entry < 0) {
      // No bin fits, so an unbinned model of the plain name is tried before anything is reported.
      entry = BindModelByName(context, context.definitionsRow, &part, kAttrIdModel, code);
      if (*code) return nullptr;
    }
    if (entry < 0) {
      const std::string name(str_trim_blanks(GetAttributeText(&part, kAttrIdModel)));
      std::vector<std::string> candidates = BinNames(context, part, name);
      // The libraries list the bins they looked at, one line each.
      for (std::size_t start = 0; start < note.size();) {
        // Each line ends with "\r\n", hence the step of 2 past its end. Empty lines add no
        // candidate, and a last line without an ending runs to the end of the note.
        std::size_t end = note.find("\r\n", start);
        if (end == std::string::npos) end = note.size();
        if (end > start) candidates.push_back(note.substr(start, end - start));
        start = end + 2;
      }
      if (!candidates.empty()) {
        // The labels point into the candidate strings, so candidates must not change until the
        // report is made. The null pointer closes the list.
        std::vector<const char*> labels;
        for (const std::string& c : candidates) labels.push_back(c.c_str());
        labels.push_back(nullptr);
        ReportMessage(&context, 0, "NlE", &part, labels.data(), kMsgNoFittingBin, name.c_str(), width,
                      length);
      }
    }
  }
  ModelRecord* model = entry >= 0 ? FindModel(context, &part, -1, entry, false, false, code)
                                  : FindPartModel(context, &part, code);
  // Gives a null model a non-zero code in every case. ExpandMosfet returns that code directly and
  // would otherwise report success without a device.
  if (!model && *code == 0) *code = kErrAlreadyReported;
  return model;
}

void WritePolarity(ModelRecord& model, int type) {
  // The sign goes into the model record, not into the device: 1 for N-channel types and -1 for the
  // rest. A model type without a row has slot -1 and is left alone.
  const int slot = MosfetPolaritySlot(model.modelType);
  if (slot >= 0 && static_cast<std::size_t>(slot) < model.ModelValues.size())
    model.ModelValues[static_cast<std::size_t>(slot)] = type == kTypeNmos || type == kTypeNmosT ? 1.0 : -1.0;
}

// A new internal node when the resistance, or the sheet resistance times
// the number of squares, is non-zero; else the pin's node.
int TerminalNode(CThread& context, ComponentItem& part, const char* suffix, int pin, double resistance,
                 double sheet, double squares, int* code) {
  // With no series resistance, a sheet resistance of 20 and 0.5 squares the product is 10 and a
  // node is made; with 0 squares the pin's own node is used. A code left by an earlier call also
  // returns the pin, so the caller can make several calls and test the code once.
  if (*code || (resistance == 0 && sheet * squares == 0)) return pin;
  return NewInternalNode(context, &part, suffix, code);
}

// SPICE levels (family Mosfet) and BSIM1 to BSIM3.
int CreateLevelMosfet(CThread& context, ComponentItem& part, int type, const std::string& text,
                      ModelRecord* model, int family) {
  auto* q = NewDeviceRecord<CMosfetRecord>(context.families[family]);
  if (!q) return kErrOutOfMemory;
  q->model = model;
  q->modelKind = model->modelType;
  const bool bsim3 = family == kFamBsim3;
  // A copy, because StripOuterParens changes the text in place.
  std::string value = text;
  if (family == kFamMosfet) StripOuterParens(value);

  GivenValue geometry[8], nqs, acnqs, temperature, ic[3];
  double m = 0, nrb = 0, nrg = 0;
  int off = 0;
  GivenValue& l = geometry[0];
  GivenValue& w = geometry[1];
  // The scanner stores through untyped pointers, so their order and types must follow the template
  // field by field. BSIM3 has two more fields, which stand before the temperature and the three
  // initial values. A field added to a template needs its pointer at the same place here.
  std::vector<void*> outputs{&m,           &l,           &w,           &geometry[2],
                             &geometry[3], &geometry[4], &geometry[5], &geometry[6],
                             &geometry[7], &nrb,         &nrg,         &off};
  if (bsim3) outputs.insert(outputs.end(), {&nqs, &acnqs});
  outputs.insert(outputs.end(), {&temperature, &ic[0], &ic[1], &ic[2]});
  if (const int code = ScanPartTemplate(context, &part, value, bsim3 ? kBsim3Template : kMosfetTemplate,
                                        std::span<void* const>(outputs)))
    return code;
  if (temperature.given) WarnInstanceTemp(context, &part);
  const SimulatorOptions& o = context.options;
  // Defaults for the first four fields only: L, W, AD and AS. The other four start at 0 and get
  // theirs from DefaultMosGeometry.
  const double fallback[4] = {o.DEFL, o.DEFW, o.DEFAD, o.DEFAS};
  double* fields[8] = {&q->l, &q->w, &q->ad, &q->as, &q->pd, &q->ps, &q->nrd, &q->nrs};
  for (int i = 0; i < 8; ++i) {
    *fields[i] = geometry[i].given ? geometry[i].value : i < 4 ? fallback[i] : 0.0;
    // Bit i marks field i as given: a value with just L and AD sets bits 0 and 2, making 5.
    // DefaultMosGeometry reads bits 4 to 7 of this word, so it has to run after the loop.
    if (geometry[i].given) q->given |= 1 << i;
  }
  DefaultMosGeometry(context, *q);
  // A multiplier that is absent, zero or negative becomes 1.
  q->m = m > 0 ? m : 1.0;
  q->nrb = nrb;
  q->nrg = nrg;
  q->off = off;
  q->temperature = temperature.value;
  q->temperatureGiven = temperature.given;
  KeepInitialValues(ic, 3, q->initial, &q->initialGiven);
  // Thermal parts are turned down here, before any internal node is made or the model's polarity
  // is written.
  if (IsThermalMos(type)) return RefuseThermal(context, part);

  // The level is fixed by the family for BSIM1 to BSIM3 (4, 5 and 8). SPICE-level models use 1
  // unless the model gives its own level.
  q->level = family == kFamBsim1 ? 4 : family == kFamBsim2 ? 5 : bsim3 ? 8 : 1;
  if (family == kFamMosfet && model->Given(kMosfetParamLevel))
    q->level = static_cast<int>(ModelValue(*model, kMosfetParamLevel));
  const ResistanceSlots& r = family == kFamMosfet ? kSpiceLevelSlots : kBsimSlots;
  const double rsh = ModelValue(*model, r.rsh);
  q->drain = PinNode(part, 0);
  q->gate = PinNode(part, 1);
  q->source = PinNode(part, 2);
  q->bulk = PinNode(part, 3);
  int code = 0;
  // The squares counts must be final by now, defaults included, because together with the sheet
  // resistance they decide whether a terminal gets an inner node.
  q->innerGate =
      TerminalNode(context, part, "_GATE_INT", q->gate, ModelValue(*model, r.rg), rsh, q->nrg, &code);
  q->innerDrain =
      TerminalNode(context, part, "_DRAIN_INT", q->drain, ModelValue(*model, r.rd), rsh, q->nrd, &code);
  q->innerSource =
      TerminalNode(context, part, "_SOURCE_INT", q->source, ModelValue(*model, r.rs), rsh, q->nrs, &code);
  q->innerBody =
      TerminalNode(context, part, "_BODY_INT", q->bulk, ModelValue(*model, r.rb), rsh, q->nrb, &code);
  if (code) return code;
  if (bsim3) {
    // A value on the instance wins over the model's. Bit 0 of nqsGiven stands for the first value
    // and bit 1 for the second, so both given makes 3.
    q->nqsMode = nqs.given ? nqs.value : ModelValue(*model, kBsim3ParamNqsMode);
    q->acNqsMode = acnqs.value;
    q->nqsGiven = nqs.given | (acnqs.given << 1);
    // The extra charge node exists only when the mode is above 0.
    if (q->nqsMode > 0) q->chargeNode = NewInternalNode(context, &part, "_QNODE_INT", &code);
    if (code) return code;
  }
  WritePolarity(*model, type);
  q->scale = 1.0;
  return BindDevice(context, q, type, model, nullptr, &part);
}

// How a BSIM4 or EKV record is made: its family, template, where OFF
// stands in the template (before the value of that index; -1 after IC),
// the TEMP value's index, whether thermal parts are refused, and the
// model's set-up of a new device.
struct InstanceMosfetKind {
  int family;
  const char* pattern;
  int offBefore;
  int temperatureIndex;
  bool refuseThermal;
  const std::atomic<NewMosfetSetup>* setup;
};
// BSIM4 has OFF just before TEMP and refuses thermal parts; EKV has OFF after the initial values
// and accepts them.
constexpr InstanceMosfetKind kBsim4Kind{kFamBsim4, kBsim4Template, kB4TEMP, kB4TEMP, true, &g_bsim4Setup};
constexpr InstanceMosfetKind kEkvKind{kFamEkv, kEkvTemplate, -1, kEkvTEMP, false, &g_ekvDefaults};

template <class Record, int Count>
int CreateInstanceMosfet(CThread& context, ComponentItem& part, int type, const std::string& value,
                         ModelRecord* model, const InstanceMosfetKind& kind) {
  auto* q = NewDeviceRecord<Record>(context.families[kind.family]);
  if (!q) return kErrOutOfMemory;
  // Taken after the record was made, from the count in its family's header.
  q->serial = q->header->count;
  q->model = model;
  q->modelKind = model->modelType;
  GivenValue values[Count], ic[3];
  int off = 0;
  std::vector<void*> outputs;
  // Builds the pointers in template order. OFF is slipped in before the value of index offBefore
  // without using up an index, so values[i] keeps its meaning wherever OFF stands.
  for (int i = 0; i < Count; ++i) {
    if (i == kind.offBefore) outputs.push_back(&off);
    outputs.push_back(&values[i]);
  }
  for (GivenValue& v : ic) outputs.push_back(&v);
  if (kind.offBefore < 0) outputs.push_back(&off);
  if (const int code = ScanPartTemplate(context, &part, value, kind.pattern, std::span<void* const>(outputs)))
    return code;
  for (int i = 0; i < Count; ++i) {
    q->values[i] = values[i].value;
    // One bit per value in a 64-bit word; the shift is defined for counts up to 64.
    if (values[i].given) q->given |= std::uint64_t{1} << i;
  }
  KeepInitialValues(ic, 3, q->initial, &q->initialGiven);
  q->off = off;
  for (int i = 0; i < 4; ++i) q->pins[i] = PinNode(part, i);
  if (values[kind.temperatureIndex].given) {
    WarnInstanceTemp(context, &part);
    q->temperature = values[kind.temperatureIndex].value;
    q->temperatureGiven = 1;
  }
  if (kind.refuseThermal && IsThermalMos(type)) return RefuseThermal(context, part);
  WritePolarity(*model, type);
  if (const int code = BindDevice(context, q, type, model, nullptr, &part)) return code;
  // Runs last, on a device that is already bound, and its code becomes the result. Without a
  // registered function the device stays as it was scanned.
  NewMosfetSetup setup = kind.setup->load();
  return setup ? setup(context, q) : 0;
}

// The kit model a model type belongs to; kCount for none.
KitMosModel KitModelOf(int kind) {
  // The ranges are inclusive and do not touch everywhere: 104 and 105 belong to no kit and give
  // kCount.
  if (kind >= 50 && kind <= 77) return KitMosModel::kMos11;
  if (kind >= 78 && kind <= 89) return KitMosModel::kMos20;
  if (kind >= 90 && kind <= 93) return KitMosModel::kMos31;
  if (kind >= 94 && kind <= 97) return KitMosModel::kMos40;
  if (kind >= 98 && kind <= 103) return KitMosModel::kPsp;
  if (kind >= 106 && kind <= 111) return KitMosModel::kPspNqs;
  return KitMosModel::kCount;
}

}  // namespace

void DefaultMosGeometry(CThread& context, CMosfetRecord& q) {
  const SimulatorOptions& o = context.options;
  // Bits 4 to 7 of the given word: PD, PS, NRD, NRS.
  const std::pair<double*, double> fields[] = {
      {&q.pd, o.DEFPD}, {&q.ps, o.DEFPS}, {&q.nrd, o.DEFNRD}, {&q.nrs, o.DEFNRS}};
  // The loop index is shifted by 4 to reach the bits, so NRD, at i = 2, is tested at bit 6. Values
  // given on the part are kept.
  for (int i = 0; i < 4; ++i)
    if (!(q.given >> (4 + i) & 1)) *fields[i].first = fields[i].second;
}

int MosfetPolaritySlot(int modelType) {
  const MosfetModelRow* row = FindMosfetModelRow(modelType);
  return row ? row->polaritySlot : -1;
}

void SetKitMosfetCreator(KitMosModel model, KitMosfetCreator creator) {
  const int index = static_cast<int>(model);
  // An index outside the table, kCount included, is ignored.
  if (index >= 0 && index < static_cast<int>(KitMosModel::kCount))
    g_kitCreators[static_cast<std::size_t>(index)] = creator;
}

void SetNewBsim4Setup(NewMosfetSetup setup) { g_bsim4Setup = setup; }
void SetNewEkvSetup(NewMosfetSetup setup) { g_ekvDefaults = setup; }
void SetNewDeviceSetup(int family, NewMosfetSetup setup) {
  // Families other than these two have no set-up slot, and the call does nothing for them.
  if (family == kBsim4Kind.family) SetNewBsim4Setup(setup);
  if (family == kEkvKind.family) SetNewEkvSetup(setup);
}

int MosfetGeometry(CThread& context, DrawingItem* part, std::string_view value, double* length,
                   double* width) {
  // Bit 0 says the length is known and bit 1 the width. The hook for stepped geometry comes first,
  // and a dimension it supplies is not read from the text again. "L=2U" alone gives 1, and *width
  // is not written by the text search.
  int known = 0;
  const ExpansionHooks hooks = GetExpansionHooks();
  if (hooks.steppedGeometry) known = hooks.steppedGeometry(context, part, length, width) & 3;
  if (!(known & 1) && FindLetterValue(context, value, 'L', length)) known |= 1;
  if (!(known & 2) && FindLetterValue(context, value, 'W', width)) known |= 2;
  return known;
}

namespace {

int ExpandMosfet(CThread& context, ComponentItem& part) {
  const int type = context.GetEffectiveType(&part);
  int code = 0;
  const std::string value = GetPartAttribute(context, &part, kAttrIdValue, &code);
  if (code) return code;
  ModelRecord* model = BindMosfetModel(context, part, value, &code);
  // The code is never 0 here, as BindMosfetModel sets one whenever it returns null.
  if (!model) return code;
  const int kind = model->modelType;
  if (const MosfetModelRow* row = FindMosfetModelRow(kind)) {
    if (row->family == kFamBsim4)
      return CreateInstanceMosfet<CBSim4Device, kBsim4InstanceCount>(context, part, type, value, model,
                                                                     kBsim4Kind);
    if (row->family == kFamEkv)
      return CreateInstanceMosfet<CEkvRecord, kEkvInstanceCount>(context, part, type, value, model, kEkvKind);
    return CreateLevelMosfet(context, part, type, value, model, row->family);
  }
  const KitMosModel kit = KitModelOf(kind);
  // A model type in neither the table nor a kit range creates no device and returns 0.
  if (kit == KitMosModel::kCount) return 0;
  KitMosfetCreator creator = g_kitCreators[static_cast<std::size_t>(kit)].load();
  // The type belongs to a known kit but no creator is registered, so the part is reported and that
  // call's code returned.
  if (!creator) return ReportMissingKit(context, &part, kind);
  const int pins[4] = {PinNode(part, 0), PinNode(part, 1), PinNode(part, 2), PinNode(part, 3)};
  return creator(context, part, model, pins, value);
}

}  // namespace

int GenerateMosfet(CThread& context, ComponentItem& part) {
  // Text copies may run out of memory; a callback never throws.
  try {
    return ExpandMosfet(context, part);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

}  // namespace orvx
