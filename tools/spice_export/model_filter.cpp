/*
 * Fits the parameter text of the circuit's models to the SPICE dialect of an export.
 * FilterModelsForDialect drives the work: it can rebuild each model's full text first, then takes
 * out the pairs the dialect does not accept, and at the end has BraceModelExpressions wrap the
 * remaining expressions. All steps edit `parameterText` in place, so each sees only what the
 * earlier ones left. Refused pairs are kept in `unsupportedParams`, and the SPICE2G transistor
 * sizes in `deviceLineExtras`.
 */
#include "tools/spice_export/model_filter.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/report/report_message.h"
#include "core/text/scan.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/spice_names.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"

namespace orvx {

namespace {

constexpr int kModelNmosType = 3, kModelPmosType = 16;
constexpr int kFirstDigitalTiming = 22, kLastDigitalTiming = 30;

// A level with its own parameter table takes precedence; a level without one falls back to the
// table of the model type.
const ModelTypeEntry& ParameterRow(const ModelListEntry& model) {
  const ModelTypeEntry& level = ModelTypeRow(model.levelType);
  return level.Params && level.ParamCount > 0 ? level : ModelTypeRow(model.modelType);
}

// The digital timing types write -1 for "not given": such values leave the
// text. A name without "=" is an error (11900, reported).
int DropUngivenTimings(CThread& context, ModelListEntry& model) {
  const ModelTypeEntry& row = ParameterRow(model);
  for (int i = 0; row.Params && i < row.ParamCount; ++i) {
    const ModelParameter& parameter = row.Params[i];
    if (parameter.ValueType != kValueNumber) continue;
    std::string value;
    std::string copy = model.parameterText;
    std::string pair;
    // Looks for the parameter on a copy, without removing it, so that the value is only asked for
    // when the text really has the pair.
    if (ExtractModelKeyword(copy, parameter.Name, &pair, false) == std::string::npos || pair.empty()) continue;
    if (const int rc = GetModelParamText(&context, model.parameterText, value, parameter.Name, 0)) return rc;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // The whole value must read as a number: "-1" and "-1.0" are dropped, while "-1n" stays
    // because the conversion stops at the "n".
    if (end != value.c_str() && *end == '\0' && number == -1)
      ExtractModelKeyword(model.parameterText, parameter.Name, nullptr, true);
  }
  return 0;
}

}  // namespace

bool DialectAcceptsParam(std::uint32_t flags, int dialect) {
  switch (dialect) {
    case kSpice2G:
      return (flags & kParamSpice2G) != 0;
    case kPSpice:
      return (flags & kParamPspice) != 0;
    // These two dialects also take parameters marked only for PSpice. A dialect not listed here
    // accepts everything, so nothing is filtered for it.
    case kSpice3: case kHSpice:
      return (flags & (kParamPspice | kParamSpice3)) != 0;
    case kOrvxSpice:
      return (flags & (kParamWritten | kParamPspice)) != 0;
    default:
      return true;
  }
}

// Moves L and W from the model to the extras, each with a leading blank: the pairs "L=2u" and
// "W=10u" give " L=2u W=10u".
int AdaptMosModelFor2G(CThread& context, ModelListEntry& model) {
  model.deviceLineExtras.clear();
  for (const char* name : {"L", "W"}) {
    std::string pair;
    if (ExtractModelKeyword(model.parameterText, name, &pair, true) != std::string::npos && !pair.empty())
      model.deviceLineExtras += " " + pair;
  }
  // SPICE2G reads a zero NSUB, NSS or NFS as a given value.
  for (const char* name : {"NSUB", "NSS", "NFS"}) {
    std::string value;
    if (const int rc = GetModelParamText(&context, model.parameterText, value, name, 0)) return rc;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end != value.c_str() && *end == '\0' && number == 0)
      ExtractModelKeyword(model.parameterText, name, nullptr, true);
  }
  return 0;
}

int FilterModelsForDialect(CThread& context, int dialect, bool fullModel) {
  for (int index = 0; index < CurrentModelList(context).Count(); ++index) {
    if (fullModel) {
      // A failed rebuild is reported once and does not end the loop; an error that was already
      // reported stays silent.
      const int rc = BuildFullModelText(context, index, kModelTextListOnly | kModelTextOneLine);
      // The model keeps its own text and is still adapted: one model that
      // cannot be rebuilt must not leave the others unfiltered.
      if (rc != 0 && rc != kErrAlreadyReported) ReportMessage(&context, 0, "E", rc);
    }
    // The reference is taken after the rebuild, which works by index, so changes to the list in
    // that call cannot leave it dangling.
    ModelListEntry& model = CurrentModelList(context).entries[static_cast<std::size_t>(index)];
    model.unsupportedParams.clear();
    model.deviceLineExtras.clear();
    // Must run before the general filter, which could otherwise put L and W among the unsupported
    // pairs instead of the extras.
    if (dialect == kSpice2G && (model.modelType == kModelNmosType || model.modelType == kModelPmosType))
      if (const int rc = AdaptMosModelFor2G(context, model)) return rc;
    const ModelTypeEntry& row = ParameterRow(model);
    for (int i = 0; row.Params && i < row.ParamCount; ++i) {
      const ModelParameter& parameter = row.Params[i];
      if (!parameter.Name || DialectAcceptsParam(parameter.Flags, dialect)) continue;
      std::string pair;
      if (ExtractModelKeyword(model.parameterText, parameter.Name, &pair, true) == std::string::npos ||
          pair.empty())
        continue;
      if (!model.unsupportedParams.empty()) model.unsupportedParams += ' ';
      model.unsupportedParams += pair;
    }
    if (model.modelType >= kFirstDigitalTiming && model.modelType <= kLastDigitalTiming &&
        row.PresetMinusOne != 0)
      if (const int rc = DropUngivenTimings(context, model)) return rc;
  }
  BraceModelExpressions(context, dialect);
  return 0;
}

void BraceModelExpressions(CThread& context, int dialect) {
  for (ModelListEntry& model : CurrentModelList(context).entries) {
    std::string& text = model.parameterText;
    std::size_t at = 0;
    // A "+" right after a newline counts as blank, so a pair may continue on the next line. Any
    // other "+" belongs to the value.
    const auto blank = [&text](std::size_t i) {
      return i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                                 (text[i] == '+' && i > 0 && text[i - 1] == '\n'));
    };
    for (;;) {
      while (blank(at)) ++at;
      if (at >= text.size()) break;
      // The name runs to a blank, "=" or the end; a pair without "=" ends the scan.
      const std::size_t nameStart = at;
      while (at < text.size() && !blank(at) && text[at] != '=') ++at;
      const std::string name = text.substr(nameStart, at - nameStart);
      while (blank(at)) ++at;
      if (at >= text.size() || text[at] != '=') break;
      ++at;
      while (blank(at)) ++at;
      if (at >= text.size()) break;
      // Quoted values are passed over whole and never braced; a missing closing quote ends the
      // scan of this model.
      if (text[at] == '"') {
        const std::size_t close = text.find('"', at + 1);
        at = close == std::string::npos ? text.size() : close + 1;
        continue;
      }
      // The value: up to a blank outside brackets and braces.
      const std::size_t start = at;
      int depth = 0;
      // Blanks inside brackets do not end the value, so "(A + B)" is taken as one piece. A closing
      // bracket without an opening one leaves the depth at 0.
      while (at < text.size() && (depth > 0 || !blank(at))) {
        if (text[at] == '(' || text[at] == '{' || text[at] == '[') ++depth;
        else if ((text[at] == ')' || text[at] == '}' || text[at] == ']') && depth > 0) --depth;
        ++at;
      }
      std::string value = text.substr(start, at - start);
      // For SPICE2G the definitions are evaluated into the text. The end position follows the new
      // length, and a result that is a plain number then needs no braces. If the substitution
      // fails, the value stays as it was.
      if (dialect == kSpice2G && context.definitions && !value.empty()) {
        std::string expanded;
        if (context.definitions->Substitute(expanded, 1, value, 0, kSubstEvaluate, 0, nullptr, -1) == 0 &&
            !expanded.empty() && expanded != value) {
          text.replace(start, at - start, expanded);
          at = start + expanded.size();
          value = std::move(expanded);
        }
      }
      if (value.empty() || IsPlainNumber(value.c_str()) || IsBracedExpression(value.c_str())) continue;
      // Text and state-character parameters hold names, not expressions.
      const ModelTypeEntry& row = ParameterRow(model);
      const int index = ModelParamIndexExact(model.levelType >= 0 ? model.levelType : model.modelType, name);
      // A name the table does not know has a negative index and is treated like a number, so its
      // expression is braced.
      if (index >= 0 && row.Params && index < row.ParamCount && row.Params[index].ValueType != kValueNumber)
        continue;
      // The closing brace goes in first, as inserting at `start` would shift the end. In
      // "VTO=2*VT" the value spans 4 to 8; the text becomes "VTO={2*VT}" and `at` moves to 10,
      // just past the brace.
      text.insert(at, "}");
      text.insert(start, "{");
      at += 2;
    }
  }
}

}  // namespace orvx
