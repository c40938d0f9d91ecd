// Worst-case input rows: binding to the tolerance table, parsing its
// entries, and each row's percentage totals.
#include "engine/analysis/stepping/worst_case_rows.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "circuit/attributes.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/parameter_chooser.h"
#include "engine/context/define_table.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"
#include "engine/gen/source_values.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// Only the printed lines stop here. ToleranceErrorLines goes on counting past it, and
// ParseToleranceTable takes a count above it as the sign to stop parsing.
constexpr int kMaxErrorLines = 10;

// The kind bits a tolerance entry and a search must agree in: component,
// model and symbolic.
constexpr int kToleranceKindBits = 0x2c;
// Under the mask above, a component's 8 stays 8, a model's 4 stays 4 and kRowKindSymbolic, 49 or
// 0x31, becomes 0x20, so the three kinds never match one another. The 0x11 bits that a collected
// row carries in its flags fall outside the mask.
constexpr int kKindComponent = 8;
constexpr int kKindModel = 4;

// The sign of a value at or above the floor is kept, which the negative EVA minimum needs.
double FloorTotal(double value) { return std::fabs(value) < kTotalFloor ? 0.0 : value; }

}  // namespace

// The name is more than a label: AddRowInputs stores it as the table's input name and
// ParseToleranceTable finds the row's input by it, so both must get the same text.
std::string RowDisplayName(const WorstCaseRow& row) {
  return row.parameterName.empty() ? row.partName : row.partName + "." + row.parameterName;
}

// For display and messages only, since SetupRow needs the marks to split the text. "LOT", 0x01,
// "5%", 0x02, "DEV", 0x01, "1%" is shown as "LOT=5% DEV=1%".
std::string ShownToleranceText(const std::string& raw) {
  std::string shown = raw;
  for (char& c : shown) {
    if (c == kToleranceValueMark) c = '=';
    if (c == kToleranceSpecMark) c = ' ';
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// An empty result, also given for a null context, makes FindToleranceEntry search under the part's
// own name and kind.
std::string PartModelName(CThread* context, const std::string& partName) {
  if (!context) return {};
  const DrawingItem* part = FindPart(*context, partName, -1);
  const char* model = part ? GetAttributeText(part, kAttrIdModel) : nullptr;
  return model ? std::string(model) : std::string();
}

// "LOT=5%" followed by "DEV/2=1%" for the same part, parameter and kind leaves one entry whose
// text is "LOT", 0x01, "5%", 0x02, "DEV/2", 0x01, "1%". The names are compared with case, and a
// joined entry keeps the part pointer it was created with.
void AddCircuitToleranceEntry(CThread& context, const std::string& partName, const std::string& parameterName,
                              int kind, std::string_view text, DrawingItem* part) {
  std::string spec(text);
  const std::size_t equals = spec.find('=');
  // Just the first "=" becomes the mark, so a later one stays part of the value's expression.
  if (equals != std::string::npos) spec[equals] = '\x01';
  for (CircuitToleranceEntry& e : context.toleranceEntries)
    if (e.partName == partName && e.parameterName == parameterName && e.kind == kind) {
      e.text += '\x02';
      e.text += spec;
      // Once set, the mark survives later specifications without LOT. FindToleranceEntry passes
      // over entries that lack it.
      e.lot = e.lot || (str_stristr(spec.c_str(), "LOT") != nullptr);
      return;
    }
  CircuitToleranceEntry entry;
  entry.partName = partName;
  entry.parameterName = parameterName;
  entry.kind = kind;
  entry.lot = (str_stristr(spec.c_str(), "LOT") != nullptr);
  // The text is moved away here, so the LOT test has to come before it.
  entry.text = std::move(spec);
  // Null for entries that come from a .MODEL statement; CollectToleranceRows makes no row from an
  // entry without a part.
  entry.part = part;
  context.toleranceEntries.push_back(std::move(entry));
}

void InstallCircuitToleranceEntries() {
  SetToleranceListReset([](CThread& context) { context.toleranceEntries.clear(); });
  SetToleranceListSink([](CThread& context, const ToleranceListEntry& e) {
    AddCircuitToleranceEntry(context, e.partName, e.fieldName, e.kind, e.toleranceText, e.part);
  });
  // A .MODEL statement's LOT and DEV specifications: one entry per model and
  // parameter under the model's name (the label is ".model NAME TYPE(...)").
  ModelBindingHooks binding = SetModelBindingHooks({});
  binding.addToleranceRow = [](CThread& context, std::string_view label, std::string_view parameter,
                               std::string_view text, bool) {
    std::string_view name = label;
    // The prefix is 7 characters long, and the size test makes sure that something follows it.
    // ".model Q1 NPN(...)" gives "Q1"; a label without a further blank gives all the text after
    // the prefix.
    if (name.size() > 7 && str_equal_nocase(std::string(name.substr(0, 7)), ".model ")) {
      name.remove_prefix(7);
      name = name.substr(0, name.find(' '));
    }
    // A further specification of the parameter is joined to its entry here.
    if (!text.empty() && text.front() == '\x02') text.remove_prefix(1);
    AddCircuitToleranceEntry(context, std::string(name), std::string(parameter), kRowKindModel, text, nullptr);
  };
  // The set taken out above goes back with one member replaced, so its other hooks are carried
  // over. The expansion hooks below are handled in the same way.
  SetModelBindingHooks(std::move(binding));
  ExpansionHooks hooks = GetExpansionHooks();
  hooks.addPartTolerance = [](CThread& context, DrawingItem* part, std::string_view parameter,
                              std::string_view text) {
    AddCircuitToleranceEntry(context, CopyPartName(part), std::string(parameter), kRowKindComponent, text, part);
  };
  SetExpansionHooks(std::move(hooks));
}

// For a component's parameter other than "value", name and kind are switched together: part Q1
// with parameter BF and model N1 is searched as N1, BF, kind 4. "value" is recognized in any case,
// but the final comparison of names is exact.
int FindToleranceEntry(const std::vector<CircuitToleranceEntry>& entries, int kind,
                       const std::string& partName, const std::string& parameterName, CThread* context,
                       PartModelLookup modelOf) {
  std::string name = partName;
  if (!str_equal_nocase(parameterName, "value") && (kind & kKindComponent)) {
    const std::string model = (modelOf ? modelOf : PartModelName)(context, partName);
    if (!model.empty()) {
      name = model;
      kind = kKindModel;
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CircuitToleranceEntry& e = entries[i];
    // An entry whose specifications name no LOT, such as one with DEV alone, is never found, so
    // the chooser's parameter for it is not accepted.
    if (!e.lot || e.text.empty()) continue;
    if ((e.kind & kToleranceKindBits) != (kind & kToleranceKindBits)) continue;
    if (e.partName == name && e.parameterName == parameterName) return static_cast<int>(i);
  }
  return -1;
}

void ToleranceErrorLines::Add(const std::string& column, const std::string& input, const char* entry,
                              const std::string& text, const std::string& error) {
  ++count_;
  if (count_ <= kMaxErrorLines) {
    text_ += column + " " + input + " " + entry + " " + text + "=" + error + "\n";
  } else if (count_ == kMaxErrorLines + 1) {
    text_ += "...";
  }
}

// "5%" gives value 5 and returns 1, "5" gives value 5 and returns 0. The sign counts only as the
// last character and is cut off before the evaluation. After an evaluation error the flag is still
// returned, so the caller learns of the failure from errors and not from the result.
int ParseToleranceText(const std::string& text, const char* entryName, const std::string& columnName,
                       const std::string& inputName, double* value, ToleranceErrorLines& errors,
                       CThread* context) {
  *value = 0;
  // An empty entry means no tolerance and is no error; the test also guards the look at the last
  // character below.
  if (text.empty()) return 0;
  std::string body = text;
  int percent = 0;
  if (body.back() == '%') {
    body.pop_back();
    percent = 1;
  }
  std::string error;
  const double v = EvaluateTextWithResult(body.c_str(), &error, context, 0);
  if (!error.empty()) {
    errors.Add(columnName, inputName, entryName, text, error);
    return percent;
  }
  *value = v;
  return percent;
}

// The requests are taken by value because their options, owner and mode are changed here. The
// owner lives on this stack frame and its callback refers to entries, so a request must not be
// used after the call.
void OfferToleranceParameters(std::vector<ParameterRequest> components,
                              const std::vector<CircuitToleranceEntry>& entries,
                              const std::function<bool(const std::string&, const std::string&)>& binds,
                              bool operatingPoint, CThread* context, ToleranceRowSources& sources) {
  ChooserOwner owner;
  owner.accepts = [&](const std::string& name, const std::string& parameter) {
    // Asked with the component kind even for a model's parameter, because FindToleranceEntry
    // itself goes over to the model. The offered row therefore keeps the component kind as well.
    return FindToleranceEntry(entries, kRowKindComponent, name, parameter, context) >= 0;
  };
  owner.binds = binds;
  owner.restrictionOff = false;
  for (ParameterRequest& request : components) {
    request.options |= kChooserLeaveOutBinning | kChooserWorstCase;
    request.owner = &owner;
    if (operatingPoint) request.mode = 1;
    for (const SteppableNameList::Entry& e : FillParameters(request).entries)
      sources.offered.push_back({request.name, e.quantity, kRowKindComponent});
  }
}

std::vector<ParameterRequest> ToleranceComponentRequests(CThread& context) {
  std::vector<ParameterRequest> requests;
  const int section = context.GetActiveSectionIndex();
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || item->style.disabled) continue;
    // The section's enable state is asked only for items whose macroInstance is 0, 1 or negative;
    // those with a higher one are taken without it.
    if (item->place.macroInstance <= 1 && !context.IsComponentEnabled(item, section)) continue;
    const char* part = GetAttributeText(item, kAttrIdPart);
    if (!part || !*part) continue;
    ParameterRequest request;
    request.name = part;
    request.componentType = context.GetEffectiveType(static_cast<const ComponentItem*>(item));
    const char* model = GetAttributeText(item, kAttrIdModel);
    if (model && *model) {
      // Cleared as soon as a model is named, whether or not the lists below hold that model.
      request.hasValue = false;
      // The inner break leaves one list and the test of modelType ends the outer loop, so the
      // first type with a model of this name decides. Without a match modelType stays as it was.
      for (int type = 0; type < kModelTypeCount && request.modelType < 0; ++type)
        for (CNode* m = context.modelLists[type].head; m; m = m->next)
          if (str_equal_nocase(static_cast<ModelRecord*>(m)->scopedName, model)) {
            request.modelType = type;
            break;
          }
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

// The order of the sources matters, because the first one to name a pair makes the row and later
// ones change nothing in it, not even its tolerance text.
int WorstCaseInputs::CollectToleranceRows(const ToleranceRowSources& sources) {
  rows.clear();
  try {
    // The kind is not compared, so a definition and a row without a parameter that share a name
    // count as the same pair.
    auto add = [this](const std::string& part, const std::string& parameter, int kind,
                      const std::string& text) {
      for (const WorstCaseRow& row : rows)
        if (row.partName == part && row.parameterName == parameter) return;
      WorstCaseRow row;
      row.partName = part;
      row.parameterName = parameter;
      row.displayName = RowDisplayName(row);
      // A component's 8 becomes 0x19, while a definition's 49 already holds both bits and stays
      // 49.
      row.flags = kind | 0x11;
      row.rawToleranceText = text;
      rows.push_back(std::move(row));
    };
    for (const ToleranceRowSources::Offered& o : sources.offered) add(o.part, o.parameter, o.kind, {});
    if (sources.entries)
      for (const CircuitToleranceEntry& e : *sources.entries)
        if (e.kind == kRowKindComponent && !e.text.empty() && e.part)
          add(e.partName, e.parameterName, e.kind, e.text);
    // A definition has no parameter, so its bare name becomes the display name and the table key.
    for (const DefineEntry* d : sources.definitions)
      if (d && !d->toleranceText.empty() && d->used && d->kind != kDefinitionKindExcluded)
        add(d->name, {}, kRowKindSymbolic, d->toleranceText);
  } catch (const std::bad_alloc&) {
    // No partial list is left behind: the caller gets either every row or none.
    rows.clear();
    ReportMessage(context, 0, "E", kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  return 0;
}

// Must run before ParseToleranceTable for rows the table does not know yet, as a row without an
// input stays unbound there and gets totals of 0.
void WorstCaseInputs::AddRowInputs() {
  for (WorstCaseRow& row : rows) {
    if (row.displayName.empty()) row.displayName = RowDisplayName(row);
    table.AddInput(row.displayName);
  }
}

// Works on the dialog's copy of the table and changes it: values and percent flags are filled in
// and some Pos texts are erased. Errors are gathered over the rows and reported in a single
// message.
int WorstCaseInputs::ParseToleranceTable() {
  ToleranceErrorLines errors;
  for (WorstCaseRow& row : rows) {
    row.inputIndex = -1;
    const int input = table.FindInput(row.displayName);
    if (input < 0) continue;
    row.inputIndex = input;
    const std::string& inputName = table.inputNames[static_cast<std::size_t>(input)];
    for (ToleranceColumn& column : table.columns) {
      // A column may hold fewer cells than the table has inputs; a missing cell counts as no
      // tolerance.
      if (input >= static_cast<int>(column.cells.size())) continue;
      ToleranceCell& cell = column.cells[static_cast<std::size_t>(input)];
      // Neg has to be parsed before Pos, since the test below reads its fresh value. With Neg "5%"
      // and Pos "3%" the Pos text is erased and then parsed as empty, which sets its value to 0.
      for (int kind = kTolNeg; kind <= kTolRnd; ++kind) {
        ToleranceEntry& entry = cell.entries[kind];
        // A cell is biased one way only: with a Neg value the Pos text goes.
        if (kind == kTolPos && cell.Neg().value != 0 && HasNonZeroValue(entry.text.c_str()))
          entry.text.clear();
        entry.percent = ParseToleranceText(entry.text, ToleranceEntryName(kind), column.name, inputName,
                                           &entry.value, errors, context);
      }
    }
    // The entries may have changed, so the next SetupRow must compute the totals again.
    row.needsSetup = 1;
    if (errors.Count() > kMaxErrorLines) break;
  }
  if (errors.Text().empty()) return 0;
  ReportMessage(context, 0, "F", "%s", errors.Text().c_str());
  return kErrAlreadyReported;
}

// Reads parsed values, so ParseToleranceTable has to run first. Rnd entries do not count as bias.
int WorstCaseInputs::HasBiasTolerances() const {
  for (const WorstCaseRow& row : rows) {
    if (row.inputIndex < 0) continue;
    for (const ToleranceColumn& column : table.columns) {
      if (row.inputIndex >= static_cast<int>(column.cells.size())) continue;
      const ToleranceCell& cell = column.cells[static_cast<std::size_t>(row.inputIndex)];
      if (cell.Neg().value != 0 || cell.Pos().value != 0) return 1;
    }
  }
  return 0;
}

// With a nominal of 1000, an entry "50" gives 5 and an entry "5%" gives 5 as well. The early
// return on a set code keeps a row to one report, however many of its entries are percentages of
// an undefined nominal.
double WorstCaseInputs::EntryPercent(const ToleranceEntry& entry, bool nominalUndefined, double nominal,
                                     const WorstCaseRow& row, const ToleranceColumn& column, int* code) {
  if (*code) return 0;
  if (!entry.percent) return entry.value / nominal * 100;
  if (nominalUndefined) {
    ReportMessage(context, 0, "EMM", kMsgPercentOfUndefinedNominal, "Input", row.displayName.c_str(),
                  "Tolerance", column.name.c_str());
    *code = kErrAlreadyReported;
  }
  return entry.value;
}

// An index out of range returns the code without a message. The check of the math guard stands
// inside the try block so that a CMathErrorStr it throws is reported below.
int WorstCaseInputs::SetupToleranceData(int rowIndex, int* hasTolerance) {
  if (rowIndex < 0 || rowIndex >= static_cast<int>(rows.size())) return kErrAlreadyReported;
  ErrorContext* guarded = context;
  MathGuardScope guard(guarded ? &guarded->threadRecord : nullptr);
  try {
    const int code = SetupRow(rows[static_cast<std::size_t>(rowIndex)], hasTolerance);
    guard.Check();
    return code;
  } catch (CMathErrorStr& e) {
    e.text += "\tCWorstCaseAnalysisDlg::SetupToleranceData\n";
    ReportText(context, 0, "%s", e.text.c_str());
    return kErrAlreadyReported;
  }
}

// An own tolerance of 5 percent with Neg 2% and Rnd 3% in one column gives squares 25 + 9 = 34, a
// random total of about 5.83 and a linear sum of 8. The RSS percentages are then about 7.83 and
// 5.83, the EVA percentages -10 and 8.
int WorstCaseInputs::SetupRow(WorstCaseRow& row, int* hasTolerance) {
  if (row.rawToleranceText.empty()) {
    row.rssMinPercent = row.rssMaxPercent = row.evaMinPercent = row.evaMaxPercent = 0;
    return 0;
  }
  // Totals already computed are kept, and *hasTolerance is left alone in this case.
  if (row.needsSetup != 1) return 0;
  row.needsSetup = 0;
  double c = row.nominal;
  bool undefined = false;
  if (c == 0 || c == kUndefinedNominal) {
    // Keeps the divisions by the nominal below from dividing by zero; a zero tolerance still gives
    // 0 percent.
    c = kNominalStandIn;
    undefined = true;
  }
  // Up to two specifications, "keyword 0x01 value", joined by 0x02.
  const std::string& raw = row.rawToleranceText;
  const std::size_t split = raw.find(kToleranceSpecMark);
  const std::string specs[2] = {raw.substr(0, split),
                                split == std::string::npos ? std::string() : raw.substr(split + 1)};
  ToleranceRecord tolerance;
  InitToleranceRecord(tolerance);
  bool lastPercent = false;
  // Both specifications are parsed into the same record, so the second adds to what the first left
  // there. One with an unknown keyword is skipped without a message.
  for (const std::string& spec : specs) {
    if (spec.empty()) continue;
    const std::size_t mark = spec.find(kToleranceValueMark);
    const std::string keyword = spec.substr(0, mark);
    std::string value = mark == std::string::npos ? std::string() : spec.substr(mark + 1);
    // The second piece runs to the end of the raw text, so a third specification would still be
    // attached to its value; this cuts it off.
    value = value.substr(0, value.find(kToleranceSpecMark));
    ToleranceSpec parsed;
    if (!ParseToleranceSpec(keyword, parsed)) continue;
    const std::string error = ParseToleranceValue(tolerance, context, c, value, parsed);
    if (!error.empty()) {
      ReportMessage(context, 0, "F", "%s", error.c_str());
      return kErrAlreadyReported;
    }
    lastPercent = tolerance.percent != 0;
  }
  if (lastPercent && undefined) {
    ReportMessage(context, 0, "EMM", kMsgPercentOfUndefinedNominal, "Input", row.displayName.c_str(),
                  "Tolerance", ShownToleranceText(raw).c_str());
    return kErrAlreadyReported;
  }
  const double own = tolerance.lot / c * 100;
  // An unbound row gets no totals even with a tolerance of its own, but errors in its text have
  // been reported by now.
  if (row.inputIndex < 0) {
    row.rssMinPercent = row.rssMaxPercent = row.evaMinPercent = row.evaMaxPercent = 0;
    return 0;
  }
  int code = 0;
  // The row's own tolerance is treated like one more random entry: squared for RSS and added as it
  // is for EVA.
  double neg = 0, pos = 0, squares = own * own, linear = own;
  for (const ToleranceColumn& column : table.columns) {
    if (row.inputIndex >= static_cast<int>(column.cells.size())) continue;
    const ToleranceCell& cell = column.cells[static_cast<std::size_t>(row.inputIndex)];
    neg += EntryPercent(cell.Neg(), undefined, c, row, column, &code);
    pos += EntryPercent(cell.Pos(), undefined, c, row, column, &code);
    const double rnd = EntryPercent(cell.Rnd(), undefined, c, row, column, &code);
    squares += rnd * rnd;
    linear += rnd;
  }
  // Only ever set to 1 here, so a caller can pass one variable, started at 0, over all rows. A
  // null pointer is allowed.
  if (hasTolerance && (tolerance.lot != 0 || neg != 0 || pos != 0 || squares != 0)) *hasTolerance = 1;
  row.negTotal = neg;
  row.posTotal = pos;
  row.randomTotal = std::sqrt(squares);
  // Bias is added in full, and only the random part is a root of squares. The outer fabs makes the
  // RSS minimum positive, unlike the EVA minimum below.
  row.rssMinPercent = FloorTotal(std::fabs(-std::fabs(neg) - row.randomTotal));
  row.rssMaxPercent = FloorTotal(std::fabs(pos) + row.randomTotal);
  row.evaMinPercent = FloorTotal(-std::fabs(neg) - linear);
  row.evaMaxPercent = FloorTotal(std::fabs(pos) + linear);
  return code;
}

}  // namespace orvx
