/*
 * Does the model library window's work that needs no window: grid layout, cell texts and defaults,
 * storing of typed text, and model names. The functions keep no state of their own and work on the
 * LibraryModel or CLBRDoc passed in. Typed numbers pass trimming, evaluation and the value check
 * before the slot changes, and the result tells apart a changed slot and a changed file text.
 * Parameter facts come from the type's catalog record; without one a cell cannot be edited.
 */
#include "tools/models/library_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "engine/spice/model_binding.h"
#include "tools/models/library_text.h"
#include "tools/models/model_library.h"

namespace orvx {

namespace {

// The default is asked for with the type's polarity, so N and P types may differ.
double DefaultSlot(int type, int parameter) {
  const ModelParameter* p = ModelParamRecord(type, parameter);
  return p ? p->Default(ModelTypeRow(type).Polarity) : 0.0;
}

bool IsUndefinedText(std::string_view text) { return str_equal_nocase(text, "undefined"); }

std::string Trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

// A typed value as the evaluator takes it: a first field that is not a
// plain number makes the whole text an expression in braces.
std::string BracedValueText(const std::string& text) {
  // Only the part before the first space is tested, so "3 abc" is judged by "3" and gets no
  // braces.
  if (text.empty() || text.front() == '{') return text;
  const std::string first = text.substr(0, text.find(' '));
  int error = 0;
  const char* end = nullptr;
  ParseNumber(first.c_str(), &error, &end);
  if (error == 0) return text;
  return "{" + text + "}";
}

// The text a stored value is compared by to tell whether the file changes.
std::string ComparedText(double value, int parameter, int type) {
  return FormatModelParamValue(value, parameter, type, nullptr, 15);
}

void Refuse(IModelCheckOwner* owner, int type, int parameter, const std::string& typed,
            const std::string& why) {
  // Without an owner the refusal is silent, but the caller still leaves the slot alone.
  if (!owner) return;
  char name[64];
  GetModelParamName(name, sizeof name, type, parameter);
  ModelCheckReport report;
  report.paramName = name;
  report.text = std::string(name) + " = \"" + typed + "\": " + why;
  owner->ReportModelCheck(report);
}

}  // namespace

int MostPopulatedLibraryType(const CLBRDoc& library) {
  // bestCount starts at -1 so that an offered type wins even in an empty library; a tie stays with
  // the lower type number.
  int best = -1, bestCount = -1;
  for (int type = 0; type < kModelTypeCount; ++type) {
    if (!IsLibraryModelType(type)) continue;
    const int n = library.CountModelsOfType(type);
    if (n > bestCount) best = type, bestCount = n;
  }
  return best < 0 ? 0 : best;
}

int LibraryGridColumns(const LibraryGridMetrics& m, int width, int gridLeft) {
  // Takes the largest count whose last value field, a margin of 4 and the scroll bar still fit.
  // With pitch 150, value offset 60, value width 80, scroll bar 16, gridLeft 10 and width 480,
  // four columns need 620 and three need 470, so the result is 3.
  for (int columns = 4; columns >= 2; --columns) {
    const int valueRight = gridLeft + (columns - 1) * m.ColumnPitch() + m.ValueOffset() + m.ValueWidth();
    if (valueRight + 4 + m.scrollBarWidth <= width) return columns;
  }
  return 1;
}

int LibraryVisibleCells(const LibraryGridMetrics& m, int columns, int gridTop, int clientBottom, int shown) {
  if (columns < 1) columns = 1;
  // clientBottom itself is a usable line, hence the + 1; a partly visible row is not counted.
  const int rows = std::max(0, (clientBottom - gridTop + 1) / m.RowPitch());
  int cells = std::min(columns * rows, std::max(0, shown));
  // Rounds up to whole rows: 20 cells in 3 columns give (20 + 2) / 3 * 3 = 21. The cap comes last,
  // so a capped count may end within a row.
  cells = (cells + columns - 1) / columns * columns;
  return std::min(cells, kLibraryCellCount);
}

std::string LibraryCellText(const LibraryModel& model, int parameter) {
  if (parameter < 0 || parameter >= model.valueCount) return {};
  return FormatModelParamValue(model.values[parameter], parameter, model.type);
}

bool LibraryCellIsDefault(const LibraryModel& model, int parameter) {
  const ModelParameter* p = ModelParamRecord(model.type, parameter);
  // A cell without a record or a value counts as default.
  if (!p || parameter >= model.valueCount) return true;
  const double def = DefaultSlot(model.type, parameter);
  // Numbers are compared exactly; other kinds are compared by their displayed text, without regard
  // to case.
  if (p->ValueType == kValueNumber) return model.values[parameter] == def;
  return str_equal_nocase(LibraryCellText(model, parameter),
                          FormatModelParamValue(def, parameter, model.type));
}

bool LibraryCellEditable(int type, int parameter) {
  const ModelParameter* p = ModelParamRecord(type, parameter);
  return p && p->ValueType != kValueText;
}

LibraryCellStore StoreLibraryCellText(LibraryModel& model, int parameter, std::string_view typed,
                                      IModelCheckOwner* owner, bool levelCheck) {
  LibraryCellStore result;
  const ModelParameter* p = ModelParamRecord(model.type, parameter);
  // These exits report nothing. The bounds must hold before the slot reference is taken below.
  if (!p || parameter < 0 || parameter >= model.valueCount || !LibraryCellEditable(model.type, parameter))
    return result;
  const std::string text = Trimmed(typed.substr(0, std::min<std::size_t>(typed.size(), 299)));
  double& slot = model.values[parameter];
  if (p->ValueType == kValueStateChar) {
    // An empty text keeps the old state. Otherwise only the first character counts, so "off" is
    // taken as 'O'.
    if (text.empty()) return result;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    const double value = StateCharSlot(static_cast<unsigned char>(c));
    if (StateCharOf(slot) != StateCharOf(value)) {
      slot = value;
      result.stored = result.modified = true;
    }
    return result;
  }
  double value = 0;
  // The word is accepted only where the parameter's own default is not given; elsewhere it goes to
  // the evaluator like other text.
  if (IsUndefinedText(text) && IsNotGiven(DefaultSlot(model.type, parameter))) {
    value = kNotGiven;
  } else {
    std::string error;
    value = EvaluateTextDefault(BracedValueText(text).c_str(), &error);
    // A text that gives no number is refused, not stored as whatever the
    // evaluator left behind.
    if (text.empty() || !error.empty()) {
      Refuse(owner, model.type, parameter, text, error.empty() ? "no value" : error);
      return result;
    }
  }
  // The check runs on the new value while the slot still holds the old one, so a nonzero result
  // leaves the model unchanged.
  if (CheckModelParameterValue(owner, "", "", "", parameter, model.type, value, -1, levelCheck) != 0)
    return result;
  if (value != slot) {
    // Must be worked out before the slot is overwritten. A change beyond 15 digits, such as 1 to 1
    // + 2e-16, is stored but does not count as modified.
    result.modified = ComparedText(value, parameter, model.type) != ComparedText(slot, parameter, model.type);
    slot = value;
    result.stored = true;
  }
  return result;
}

std::string CleanLibraryModelName(int type, std::string_view typed) {
  // The cut comes before the cleaning, so CleanModelName sees at most kLibraryNameLimit
  // characters.
  return CleanModelName(type, typed.substr(0, std::min<std::size_t>(typed.size(), kLibraryNameLimit)), '_');
}

std::string LibraryCopyName(std::string_view source, bool sameLibrary) {
  if (!sameLibrary) return std::string(source);
  // 18 characters plus "_copy" give at most 23. Whether the name is free is not tested here;
  // UniqueLibraryModelName does that.
  return std::string(source.substr(0, std::min<std::size_t>(source.size(), 18))) + "_copy";
}

std::string UniqueLibraryModelName(const CLBRDoc& library, int type, const std::string& name) {
  // A name over the limit comes back unchanged, without a lookup.
  if (name.size() > kLibraryNameLimit) return name;
  std::string stem = name, candidate = name;
  // Numbers are added to the stem, not to the last candidate: with "Q1" taken the tries are "Q11",
  // then "Q12". A candidate over 22 characters switches the stem to "new" while the count goes on,
  // so a 21-character stem passes from number 9 to "new10".
  for (int n = 1; library.IndexOfModel(candidate, type) >= 0; ++n) {
    candidate = stem + std::to_string(n);
    if (candidate.size() > 22) {
      stem = "new";
      candidate = stem + std::to_string(n);
    }
  }
  return candidate;
}

std::string LibraryCellHelp(int type, int parameter) {
  const ModelParameter* p = ModelParamRecord(type, parameter);
  if (!p) return {};
  const char* description = p->Description ? p->Description : "";
  // What LEVEL means depends on the type, so its catalog text is replaced for the types listed;
  // the others keep it.
  if (str_equal_nocase(p->Name ? p->Name : "", "LEVEL")) {
    switch (type) {
      case 1:
        description = "Model level(1=SPICE2G,2=PSPICE)";
        break;
      case 2:
      case 15:
        description = "Model level(1=Gummel-Poon)";
        break;
      case 3:
      case 16:
        description = "Model level(1=Schichman-Hodges,2=MOS2 Grove-Frohman model, 3=MOS3 empirical model)";
        break;
      case 32:
      case 33:
        description = "Model level(4=BSIM1)";
        break;
      case 34:
      case 35:
        description = "Model level(5=BSIM2)";
        break;
      case 36:
      case 37:
        description = "Model level(8=BSIM3)";
        break;
      default:
        break;
    }
  }
  char name[64];
  GetModelParamName(name, sizeof name, type, parameter);
  char text[512];
  // Padding the name to 12 characters lines up the colons; snprintf cuts the line at 511
  // characters.
  std::snprintf(text, sizeof text, "%-12s:%s", name, description);
  return text;
}

}  // namespace orvx
