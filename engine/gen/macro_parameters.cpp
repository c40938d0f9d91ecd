/*
 * Turns the parameter list a macro declares into definitions in the scope of one instance, and
 * writes such lists out as attribute text. A shared walk over the grid texts of a scope finds the
 * statement and splits its list; FindParametersStatement keeps the result in a MacroParameters
 * record. PassMacroParameters reads that record, chooses a value for each element and counts
 * defaultsUsed. CheckSuppliedCount needs that count, so it has to run after the values are passed.
 */
#include "engine/gen/macro_parameters.h"

#include <cstring>
#include <new>
#include <string_view>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/macro_expansion.h"

namespace orvx {

namespace {

constexpr int kMsgParameterWithoutValue = 10871;
constexpr int kMsgBadParametersList = 10872;
constexpr int kMsgWrongValueCount = 10873;
constexpr int kMsgTwoParametersStatements = 10875;
constexpr std::uint16_t kAttrMacroParameter = 0x8000;

// The text after a ".PARAMETERS" keyword, or none.
bool ParametersStatement(std::string_view text, std::string_view& rest) {
  text = str_trim_blanks(text);
  constexpr std::string_view kKeyword = ".PARAMETERS";
  if (text.size() < kKeyword.size() || !str_equal_nocase(text.substr(0, kKeyword.size()), kKeyword))
    return false;
  rest = text.substr(kKeyword.size());
  // The keyword must end here: ".PARAMETERS(A)" and ".PARAMETERS (A)" match, ".PARAMETERSX" does
  // not. A bare keyword also matches, with an empty rest, so that the list check can report it.
  if (!rest.empty() && rest[0] != '(' && rest[0] != ' ' && rest[0] != '\t') return false;
  rest = str_trim_blanks(rest);
  return true;
}

std::string ParameterName(const std::string& declared) {
  // Without "=", find gives npos and substr returns the whole element.
  const std::size_t equal = declared.find('=');
  return declared.substr(0, equal);
}

// The result points into the declared string and holds only while that string is unchanged. Null
// means no default was written, whereas "R=" yields an empty text. The first "=" splits, so
// "R=A=B" has the default "A=B".
const char* ParameterDefault(const std::string& declared) {
  const std::size_t equal = declared.find('=');
  return equal == std::string::npos ? nullptr : declared.c_str() + equal + 1;
}

std::string ParamAttributeValue(const DrawingItem& part, const std::string& name) {
  const std::string attribute = "Param:" + name;
  const char* value = GetAttributeText(&part, AttrName(attribute.c_str()));
  // A missing attribute and a blank one both become empty, so callers fall back to the default in
  // either case.
  return value ? std::string(str_trim_blanks(value)) : std::string();
}

// Walks the statements of the active grid texts of a scope.
template <typename Visit>
int ForEachParametersStatement(CThread& context, int scope, int textKind, Visit visit) {
  for (CNode* n = context.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.macroInstance != scope || !text->block.text) continue;
    if (textKind != kAnyTextKind && text->place.placeKind != textKind) continue;
    if (!context.IsGridTextEnabled(text, context.generation.currentSection)) continue;
    std::string_view rest;
    if (!ParametersStatement(text->block.text, rest)) continue;
    // A nonzero result from the visitor ends the walk and becomes the walk's own result.
    if (const int r = visit(*text, rest)) return r;
  }
  return 0;
}

// The declared list of a statement; 10872 when it is not a closed list.
int SplitDeclaredList(CThread& context, GridTextItem& text, std::string_view rest,
                      std::vector<std::string>& declared) {
  int result = 0;
  // The split starts behind the opening parenthesis. A negative return with result set has already
  // been reported, so only the other failures get the message below.
  if (!rest.starts_with('(') || SplitArgumentList(context, declared, rest.substr(1), result) < 0) {
    if (result) return result;
    ReportMessage(&context, 0, "ETN", kMsgBadParametersList, &text, nullptr, text.block.text);
    return kErrAlreadyReported;
  }
  return 0;
}

}  // namespace

int FindParametersStatement(CThread& context, int textKind, int scope, MacroParameters& parameters,
                            DrawingItem* part) {
  return ForEachParametersStatement(context, scope, textKind, [&](GridTextItem& text, std::string_view rest) {
    // The flag lives in the caller's record, not in this call: a search of another text kind with
    // the same record still refuses a second statement.
    if (parameters.found) {
      ReportMessage(&context, 0, "ETN", kMsgTwoParametersStatements, &text, part, text.block.text);
      return kErrAlreadyReported;
    }
    parameters.declared.clear();
    if (const int r = SplitDeclaredList(context, text, rest, parameters.declared)) return r;
    parameters.listText = std::string(rest);
    parameters.found = 1;
    return 0;
  });
}

void ReportParameterMismatch(CThread& context, DrawingItem& part, const std::string& required, int messageId,
                             const char* argument) {
  const char* file = GetAttributeText(&part, kAttrIdFile);
  const char* open = file ? std::strchr(file, '(') : nullptr;
  ReportMessage(&context, 0, "ENMM", messageId, &part, "Parameters required",
                required.empty() ? "None" : required.c_str(), "Parameters supplied", open ? open : "None",
                argument ? argument : "");
}

int PassMacroParameters(CThread& context, MacroParameters& parameters, bool positional, DrawingItem& part,
                        int sourceIndex, int scope) {
  CDefineTable* table = context.definitions;
  // The attribute dialog shows a macro whose values are still being typed:
  // a parameter without value there is passed empty.
  const bool dialog = GenerationServices().AttributeDialogOpen();
  for (std::size_t i = 0; i < parameters.declared.size(); ++i) {
    const std::string name = ParameterName(parameters.declared[i]);
    const char* fallback = ParameterDefault(parameters.declared[i]);
    std::string value;
    if (positional) {
      // An empty supplied value takes the default but is not counted, as its position is already
      // part of supplied.size(). With A=1, B, C=3 declared and an empty value and 5 supplied, A
      // gets 1, B gets 5, C gets 3 and defaultsUsed becomes 1.
      if (i < parameters.supplied.size() && !parameters.supplied[i].empty()) {
        value = parameters.supplied[i];
      } else {
        if (fallback) value = fallback;
        if (i >= parameters.supplied.size()) ++parameters.defaultsUsed;
      }
    } else {
      value = ParamAttributeValue(part, name);
      if (value.empty() && fallback) value = fallback;
    }
    if (value.empty() && !dialog) {
      ReportParameterMismatch(context, part, parameters.listText, kMsgParameterWithoutValue, name.c_str());
      return kErrAlreadyReported;
    }
    // Without a definition table the values are still chosen, checked and counted, but nothing is
    // defined.
    if (!table) continue;
    SourcePos place{};
    place.placeKind = kPlaceGridText;
    place.macroInstance = scope;
    place.fileIndex = sourceIndex;
    std::string substituted;
    // Names inside a value, defaults included, are looked up in the scope that holds the part,
    // while the result is defined in the new scope. A part without a positive scope number counts
    // as top level, scope 1.
    const int parent = part.place.macroInstance > 0 ? part.place.macroInstance : 1;
    if (const int r = table->Substitute(substituted, parent, value, 1, kSubstEvaluate, 0, &place, -1))
      return r;
    if (const int r =
            table->AddDefinition(name.c_str(), nullptr, substituted.c_str(), place, kPassedKind, nullptr))
      return r;
  }
  return 0;
}

int CheckSuppliedCount(CThread& context, const MacroParameters& parameters, DrawingItem& part) {
  // Two supplied values and one default match three declared parameters. Surplus values fail too,
  // because passing never visits positions beyond the declared ones.
  const std::size_t given = parameters.supplied.size() + static_cast<std::size_t>(parameters.defaultsUsed);
  if (given == parameters.declared.size()) return 0;
  ReportParameterMismatch(context, part, parameters.listText, kMsgWrongValueCount, nullptr);
  return kErrAlreadyReported;
}

void SetMacroParamAttributes(CThread&, const MacroParameters& parameters, DrawingItem& part,
                             bool positional) {
  auto set = [&](const std::string& attribute, const std::string& value) {
    if (AttributeNode* node = SetAttribute(&part, AttrName(attribute.c_str()), value.c_str()))
      node->displayFlags |= kAttrMacroParameter;
  };
  for (std::size_t i = 0; i < parameters.declared.size(); ++i) {
    const std::string name = ParameterName(parameters.declared[i]);
    const char* fallback = ParameterDefault(parameters.declared[i]);
    set("$.P " + name, fallback ? fallback : "0");
    std::string given;
    if (!positional)
      given = ParamAttributeValue(part, name);
    else if (i < parameters.supplied.size())
      given = parameters.supplied[i];
    // A parameter that runs on its default gets no "$XP" attribute: "R=5" without a given value
    // leaves just "$.P R" with 5.
    if (!given.empty()) set("$XP " + name, given);
  }
}

int BuildParamsAttributeText(CThread& context, std::string& out) {
  out.clear();
  std::vector<std::string> declared;
  bool found = false;
  const int r =
      ForEachParametersStatement(context, 1, kAnyTextKind, [&](GridTextItem& text, std::string_view rest) {
        if (found) {
          ReportMessage(&context, 0, "ETN", kMsgTwoParametersStatements, &text, nullptr, text.block.text);
          return kErrAlreadyReported;
        }
        found = true;
        return SplitDeclaredList(context, text, rest, declared);
      });
  // On an error the text stays empty, since it is built only after the whole walk has succeeded.
  if (r || !found) return r;
  out = "PARAMS: ";
  for (const std::string& element : declared) out += element + " ";
  return 0;
}

}  // namespace orvx
