/*
 * Converts the parts of one group into SPICE element lines. ConvertPartLines adds a list record
 * for each enabled part, picks the form by the part's type and dialect, builds the text in a
 * string and stores it in the record at the end; extra elements go into that string or into list
 * lines of their own. Names, nodes, values and models come from small shared writers, which append
 * to the string and mostly leave its newline to the caller. The AC switch and the N-port writer
 * are program-wide settings that must be in place before the conversion runs.
 */
#include "tools/spice_export/part_lines.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "circuit/spice_part_names.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "core/numbers/evaluate_text.h"
#include "engine/gen/sources.h"
#include "engine/gen/spice_names.h"
#include "engine/spice/model_statement.h"
#include "tools/spice_export/digital_parts.h"
#include "tools/spice_export/source_models.h"
#include "tools/spice_export/export_lines.h"

namespace orvx {

namespace {

// Catalog rows the conversion names.
enum : int {
  kBattery = 1, kResistor = 2, kInductor = 3, kCapacitor = 4, kDiode = 5, kNpn = 6, kPnp = 7, kPmos = 8,
  kNmos = 9, kTransformer = 10, kISpice = 11, kPulse = 13, kShort = 14, kTline = 15, kSine = 17, kOpamp = 19, kIsource = 21, kTie = 23, kPjfet = 24, kNjfet = 25,
  kIofV = 26, kIofI = 27, kVofV = 28, kVofI = 29, kVSpice = 30, kLFIofV = 31, kLFVofV = 33, kNfi = 35,
  kNpn4 = 36, kNfv = 37, kPnp4 = 38, kNTIofV = 39, kNTVofV = 41, kLTIofV = 43, kLTVofV = 45, kGaAsFet = 48,
  kGIofV = 50, kFIofI = 51, kEVofV = 52, kHVofI = 53, kSwitchS = 115, kSwitchW = 116, kCoupling = 123,
  kAnalogState = 129, kIgbt = 147, kNpnT = 148, kNpn4T = 149, kPnpT = 150, kPnp4T = 151, kNmosT = 152,
  kPmosT = 153, kZLFIofV = 131, kZLFVofV = 133, kNPort = 136,
};

// FREQ, KEYWORD and the noise expression come with the sources' attributes.
constexpr unsigned kAttrIdCharge = 99, kAttrIdFlux = 100;
constexpr int kMsgTransformerFields = 15040;
// Model type codes for the model lookup; they are not the catalog rows kPulse and kSine.
constexpr int kModelPulseType = 5, kModelSineType = 6;

// Only the types that share the plain "name nodes model value" form in the default branch of
// ConvertPartLines. MOSFETs and the IGBT have cases of their own there.
bool IsSemiconductor(int type) {
  switch (type) {
    case kDiode: case kNpn: case kPnp: case kPjfet: case kNjfet: case kNpn4: case kPnp4: case kGaAsFet:
    case kNpnT: case kNpn4T: case kPnpT: case kPnp4T:
      return true;
    default:
      return false;
  }
}

// Types whose value is written as it stands, without added braces.
bool KeepsUnbraced(int type) {
  switch (type) {
    case kNTIofV: case kNTVofV: case kLTIofV: case kLTVofV: case kGIofV: case kFIofI: case kEVofV: case kHVofI:
      return true;
    default:
      return false;
  }
}

std::string Trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

bool Braced(const std::string& text) { return text.size() >= 2 && text.front() == '{' && text.back() == '}'; }
std::string InBraces(const std::string& text) { return Braced(text) ? text : "{" + text + "}"; }

std::string NodeName(CThread& context, const ComponentItem& part, int pin, int group, int dialect) {
  // A pin the part does not have reads as ground. ConvertPartLines relies on this when it asks for
  // four nodes of every part: a two-pin resistor gets "0" for the last two.
  if (!part.nodes || pin >= part.nodeCount) return "0";
  return ExportNodeName(context, part.nodes[pin], group, dialect, true);
}

// The value attribute of the part translated for the dialect: braces around
// expressions unless the type keeps its text as written.
std::string ValueText(CThread& context, const ComponentItem& part, int type, int dialect) {
  const auto attribute = static_cast<unsigned>(GetValueAttributeIndex(&part));
  if (KeepsUnbraced(type)) {
    std::string value = Trimmed(GetAttributeText(&part, attribute));
    // These types skip the general value conversion, but their tokens still have to be rewritten
    // for the dialect. An empty value stays empty, and the caller decides what stands in for it.
    if (!value.empty()) RewriteExpressionTokens(context, value, part.place.macroInstance, dialect);
    return value;
  }
  return Trimmed(ConvertAttributeValue(context, part, attribute, dialect).value_or(std::string()));
}

// Appends formatted text of any length. Growing the string may move its storage, so no argument
// may point into the line itself.
void AppendFormat(std::string& line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and the real pass keeps
  // the original.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size > 0) {
    const std::size_t at = line.size();
    // One byte more than the text, for the terminator vsnprintf writes; the second resize drops it
    // again, so later appends do not land behind a null character.
    line.resize(at + static_cast<std::size_t>(size) + 1);
    std::vsnprintf(line.data() + at, static_cast<std::size_t>(size) + 1, format, args);
    line.resize(at + static_cast<std::size_t>(size));
  }
  va_end(args);
}

// Words of a piece-wise linear point list copied as they stand.
bool IsPwlKeyword(std::string_view word) {
  static const char* const kWords[] = {"FILE",    "REPEAT",            "FOR",
                                       "ENDREPEAT", "FOREVER",         "TIME_SCALE_FACTOR",
                                       "VALUE_SCALE_FACTOR", "TRIGGER", "NOBRKPNTS"};
  for (const char* keyword : kWords)
    if (str_equal_nocase(word, keyword)) return true;
  return false;
}

// Words of a source value that name its parts rather than give a number.
bool IsSourceKeyword(std::string_view word) {
  static const char* const kWords[] = {"DC", "AC", "PULSE", "SIN", "SINE", "EXP", "PWL", "SFFM", "NOISE",
                                       "GAUSSIAN"};
  for (const char* keyword : kWords)
    if (str_equal_nocase(word, keyword)) return true;
  return IsPwlKeyword(word);
}

// An independent source's value: its keywords and separators as written,
// every field through the expression conversion (a file name stays).
std::string SourceValueText(CThread& context, const ComponentItem& part, int dialect) {
  std::string text = GetAttributeText(&part, static_cast<unsigned>(GetValueAttributeIndex(&part)));
  // Without the carriage returns, a Windows line break is a single separator.
  std::erase(text, '\r');
  text = Trimmed(text);
  if (text.empty()) return "0";
  const int group = part.place.macroInstance;
  std::string out;
  bool afterFile = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '\n') {
      // A line break in the value becomes a SPICE continuation, so the source stays one statement
      // however the text was laid out.
      out += c == '\n' ? std::string("\n+") : std::string(1, c);
      ++at;
      continue;
    }
    std::size_t end = at;
    int depth = 0;
    while (end < text.size()) {
      const char d = text[end];
      if (d == '{') ++depth;
      if (d == '}') --depth;
      // Separators inside braces belong to the expression: "PULSE(0 {a, b} 1n)" gives the fields
      // "PULSE", "0", "{a, b}" and "1n".
      if (depth <= 0 && (d == ' ' || d == '\t' || d == '(' || d == ')' || d == ',' || d == '\n')) break;
      ++end;
    }
    std::string field = text.substr(at, end - at);
    at = end;
    // The field after FILE is a file name and is copied unchanged, since the expression conversion
    // could alter it. Separators leave the flag alone, so blanks between FILE and the name do no
    // harm.
    if (afterFile || IsSourceKeyword(field)) {
      afterFile = str_equal_nocase(field, "FILE");
      out += field;
      continue;
    }
    RewriteExpressionTokens(context, field, group, dialect);
    out += ConvertExpressionForSpice(context, field, group, true, nullptr, true, false);
  }
  return out;
}

// Reads "<number>" at the text position; false when there is none.
bool ReadNumber(const std::string& text, std::size_t& at, double& value) {
  const char* start = text.c_str() + at;
  char* end = nullptr;
  value = std::strtod(start, &end);
  if (end == start) return false;
  at += static_cast<std::size_t>(end - start);
  return true;
}

void SkipBlanks(const std::string& text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

// Matches a prefix without regard to case, not a whole word; what may follow is for the caller to
// check. The position must not lie beyond the end of the text.
bool ReadWord(const std::string& text, std::size_t& at, const char* word) {
  const std::size_t n = std::strlen(word);
  if (text.size() - at < n || !str_equal_nocase(std::string_view(text).substr(at, n), word)) return false;
  at += n;
  return true;
}

// The controlled sources whose added resistor has no blank before ";".
bool TightResistorComment(int type) {
  return type == kVofV || type == kNTIofV || type == kNTVofV || type == kLTIofV || type == kLTVofV;
}

// Connects the sensing pins with 1G. The source only measures the voltage between them, so without
// the resistor a node that nothing else loads could be left with no DC path, which SPICE refuses.
// For a part E1 the element is RE1.
void AppendAddedResistor(ExportLineList& list, int group, int type, const std::string& name, const std::string& a,
                         const std::string& b) {
  if (TightResistorComment(type))
    AppendExportLine(list, group, "R%s %s %s 1G;%s %s\n", name.c_str(), a.c_str(), b.c_str(), "added by",
                     name.c_str());
  else
    AppendExportLine(list, group, "R%s %s %s 1G ;%s %s\n", name.c_str(), a.c_str(), b.c_str(), "added by",
                     name.c_str());
}

// Splits a value list at blanks and commas outside braces and parentheses.
std::vector<std::string> SplitFields(const std::string& text) {
  // Separators in a row give no empty field. "{a, b}, 2 0.9" splits into "{a, b}", "2" and "0.9".
  std::vector<std::string> fields;
  std::string field;
  int depth = 0;
  for (const char c : text) {
    if (c == '{' || c == '(') ++depth;
    if (c == '}' || c == ')') --depth;
    if (depth <= 0 && (c == ' ' || c == '\t' || c == ',')) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
      continue;
    }
    field += c;
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

int WriteTransformer(CThread& context, ExportLineList& list, std::string& line, ComponentItem& part, int group,
                     int dialect, const std::string& name) {
  // A transformer becomes two inductors and their coupling. For K1 with the value "1m,4m,0.99",
  // L1_1 lies across the third and fourth pins with 1m, L1_2 across the first two with 4m, and "K1
  // L1_1 L1_2 0.99" couples them.
  std::vector<std::string> fields =
      SplitFields(GetAttributeText(&part, static_cast<unsigned>(GetValueAttributeIndex(&part))));
  for (std::string& field : fields) {
    RewriteExpressionTokens(context, field, group, dialect);
    field = ConvertExpressionForSpice(context, field, group, true, nullptr, true, false);
  }
  // Two inductances and a coupling are required. Otherwise the message is reported and also left
  // in the netlist as a comment, which the caller stores before it passes the code on.
  if (fields.size() != 3) {
    ReportMessage(&context, 0, "NE", static_cast<DrawingItem*>(&part), kMsgTransformerFields);
    std::string message(ProgramString(kMsgTransformerFields));
    if (message.rfind("%E", 0) == 0) message.replace(0, 2, "Error: ");
    AppendFormat(line, "* %s %s\n", name.c_str(), message.c_str());
    return kErrAlreadyReported;
  }
  // Drops the name's type letter, so K1 yields L1_1 rather than LK1_1. An empty name is left alone
  // because substr(1) would throw on it.
  const std::string shortName = name.empty() ? name : name.substr(1);
  const std::string n1 = NodeName(context, part, 0, group, dialect), n2 = NodeName(context, part, 1, group, dialect);
  const std::string n3 = NodeName(context, part, 2, group, dialect), n4 = NodeName(context, part, 3, group, dialect);
  AppendFormat(line, "L%s_1 %s %s %s ;%s %s\n", shortName.c_str(), n3.c_str(), n4.c_str(), fields[0].c_str(),
               "added by", name.c_str());
  AppendExportLine(list, group, "L%s_2 %s %s %s ;%s %s\n", shortName.c_str(), n1.c_str(), n2.c_str(),
                   fields[1].c_str(), "added by", name.c_str());
  AppendExportLine(list, group, "%s L%s_1 L%s_2 %s\n", name.c_str(), shortName.c_str(), shortName.c_str(),
                   fields[2].c_str());
  return 0;
}

void WriteCoupledInductors(CThread& context, ExportLineList& list, std::string& line, ComponentItem& part,
                           int group, int dialect, const std::string& name) {
  std::string inductors = Trimmed(GetAttributeText(&part, kAttrIdInductors));
  const std::string coupling =
      Trimmed(ConvertAttributeValue(context, part, kAttrIdCoupling, dialect).value_or(std::string()));
  std::vector<std::string> tokens;
  for (std::size_t at = 0; at < inductors.size();) {
    if (inductors[at] == ' ' || inductors[at] == '\t' || inductors[at] == ',') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < inductors.size() && inductors[end] != ' ' && inductors[end] != '\t' && inductors[end] != ',')
      ++end;
    tokens.push_back(inductors.substr(at, end - at));
    at = end;
  }
  // A SPICE2G K element couples exactly two inductors, so every pair gets its own line: K1 over A,
  // B and C becomes K11 for A B, K12 for A C and K13 for B C, all with the same coefficient. Brace
  // tokens are left out of the pairing.
  if (dialect == kSpice2G) {
    std::vector<std::string> names;
    for (const std::string& token : tokens)
      if (token[0] != '{' && token[0] != '}') names.push_back(token);
    int counter = 1;
    bool first = true;
    for (std::size_t i = 0; i < names.size(); ++i)
      for (std::size_t j = i + 1; j < names.size(); ++j) {
        std::string text;
        AppendFormat(text, "%s%i %s %s %s\n", name.c_str(), counter++, names[i].c_str(), names[j].c_str(),
                     coupling.c_str());
        // The first pair belongs to the part's own record; the others are separate lines of the
        // same group.
        if (first) line += text;
        else AppendExportLine(list, group, "%s", text.c_str());
        first = false;
      }
    return;
  }
  std::string joined;
  for (const std::string& token : tokens) {
    // Tokens that begin with a brace are not inductor names, so they are copied without the name
    // conversion.
    if (token[0] == '{' || token[0] == '}') {
      if (token[0] == '{') joined += ' ';
      joined += token;
      continue;
    }
    if (!joined.empty()) joined += ' ';
    joined += MakeSpiceName(context, token.c_str(), nullptr, kInductor, group, dialect);
  }
  AppendFormat(line, "%s %s %s", name.c_str(), joined.c_str(), coupling.c_str());
  WritePartModel(context, line, part, dialect, false);
  line += '\n';
}

// The parameter text of the part's source model of that type; false after
// a reported miss.
bool SourceModelText(CThread& context, ComponentItem& part, int modelType, std::string& text) {
  const std::string name = Trimmed(GetAttributeText(&part, kAttrIdModel));
  const int found = FindModelEntryForPart(context, &part, modelType, part.place.macroInstance, name);
  ModelList& models = CurrentModelList(context);
  // A miss or an index outside the list leaves the text untouched, and the caller gives up with
  // the already-reported code.
  if (found < 0 || static_cast<std::size_t>(found) >= models.entries.size()) return false;
  text = models.entries[static_cast<std::size_t>(found)].parameterText;
  return true;
}

// The pulse source: DC its initial level, then the PULSE list.
int WritePulseSource(CThread& context, std::string& line, ComponentItem& part, int group, int dialect, bool ac) {
  std::string values;
  if (!SourceModelText(context, part, kModelPulseType, values)) return kErrAlreadyReported;
  // Both steps that can fail come before anything is appended, so a failed pulse source leaves its
  // line empty.
  if (int rc = PulseModelToSpec(context, values)) return rc;
  WritePartNameAndNodes(context, line, part, group, dialect);
  if (ac) line += " AC 1";
  // The first value of the converted list is the initial level: "0 5 1n" gives " DC 0" ahead of
  // PULSE. A list without a blank is used whole.
  AppendFormat(line, " DC %s", values.substr(0, values.find(' ')).c_str());
  line += " PULSE ";
  AppendModelParams(line, values, dialect);
  line += '\n';
  return 0;
}

// The sine source, through a series resistor when the model has RS.
int WriteSineSource(CThread& context, std::string& line, ComponentItem& part, int group, int dialect, bool ac) {
  std::string model;
  if (!SourceModelText(context, part, kModelSineType, model)) return kErrAlreadyReported;
  std::string rs;
  if (GetModelParamText(&context, model, rs, "RS", 0) != 0) return kErrAlreadyReported;
  // RS is evaluated only to learn whether it is zero; the resistor line carries its text as the
  // model gives it.
  const bool series = EvaluateTextValue(rs.c_str(), &context) != 0;
  std::string values = model;
  if (int rc = SineModelToSpec(context, values, dialect)) return rc;
  const std::string name = SpiceNameOfItem(&part);
  const std::string n1 = NodeName(context, part, 0, group, dialect), n2 = NodeName(context, part, 1, group, dialect);
  // With a series resistance the source moves to a new interior node and the resistor joins that
  // node to the first pin. For V1 with an RS of 50 the second line is "RV1", the first pin's node,
  // the interior node and 50. Without it the source sits on the pin directly.
  const std::string inner = series ? MakeUniqueNodeName(context, dialect, "INTERIOR_NONE", group) : n1;
  AppendFormat(line, "%s %s %s", name.c_str(), inner.c_str(), n2.c_str());
  if (ac) line += " AC 1";
  line += " SIN ";
  AppendModelParams(line, values, dialect);
  line += '\n';
  if (series)
    AppendFormat(line, "R%s %s %s %s ;%s %s\n", name.c_str(), n1.c_str(), inner.c_str(), rs.c_str(), "added by",
                 name.c_str());
  return 0;
}

// The macro instance the part calls; null when there is none.
const MacroInstance* InstanceOwnedBy(CThread& context, const ComponentItem& part) {
  // Group numbers above 1 stand for macros, so the search starts at index 2. The result points
  // into the context's instance array and is valid only as long as that array is.
  for (int i = 2; context.instances && i < context.instanceCount; ++i)
    if (context.instances[i].owner == &part) return &context.instances[i];
  return nullptr;
}

bool& AcOption() {
  static bool on = false;
  return on;
}
bool ExportWantsAc() { return AcOption(); }

}  // namespace

// Sets a program-wide switch that holds until it is set again. While it is on, pulse and sine
// sources get " AC 1"; sources whose value is typed by the user keep only what their text says.
void SetExportSourcesAc(bool on) { AcOption() = on; }

// Collects attributes by the prefix of their names: with kind 'X', "$XP R" goes under PARAMS:,
// "$XO R" under OPTIONAL: and "$XT R" under TEXT:, and what follows the prefix is the parameter's
// name. A keyword without attributes is not written.
void WriteSubcktParams(CThread& context, std::string& line, const ComponentItem& part, char kind, int dialect) {
  static const char* const kKeywords[] = {"PARAMS:", "OPTIONAL:", "TEXT:"};
  const int width = context.options.WIDTH > 0 ? context.options.WIDTH : 80;
  const int group = part.place.macroInstance;
  for (const char* keyword : kKeywords) {
    const std::string prefix = std::string("$") + kind + keyword[0] + " ";
    std::string params;
    for (CNode* n = part.attributes.head; n; n = n->next) {
      const auto* attribute = static_cast<const AttributeNode*>(n);
      const char* name = GetAttributeName(attribute->identity);
      if (!name || !str_starts_nocase(name, prefix.c_str())) continue;
      std::string value = attribute->value ? Trimmed(attribute->value) : std::string();
      RewriteExpressionTokens(context, value, group, dialect);
      value = ConvertExpressionForSpice(context, value, group, true, nullptr, true, false);
      params += std::string(name + prefix.size()) + "=" + value + " ";
    }
    if (params.empty()) continue;
    // The line may already contain breaks, so its length is counted from the last one. A keyword
    // moves to a continuation line together with its whole list, and the list itself is not split.
    // At width 80 with 60 characters written, PARAMS: with 10 characters stays (77), with 15 it
    // moves (82).
    const std::size_t lineStart = line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1;
    const bool fits = line.size() - lineStart + std::strlen(keyword) + params.size() < static_cast<std::size_t>(width);
    AppendFormat(line, "%s%s %s", fits ? " " : "\n+", keyword, params.c_str());
  }
}

// Reads, in this fixed order and each part optional, an area, OFF and IC=a,b. "2 OFF IC=0.6,5"
// gives area 2, off 1, ic1 0.6 and ic2 5. The output is assigned only when the whole text was
// understood, so on false the caller's value is unchanged.
bool ScanSemiconductorValue(const std::string& text, SemiconductorValue& out) {
  SemiconductorValue value;
  std::size_t at = 0;
  SkipBlanks(text, at);
  double number = 0;
  // Reading goes through a separate variable because a failed read stores 0, which would wipe out
  // the structure's default area.
  if (ReadNumber(text, at, number)) value.area = number;
  SkipBlanks(text, at);
  if (ReadWord(text, at, "AREA")) {
    SkipBlanks(text, at);
    if (at >= text.size() || text[at] != '=') return false;
    ++at;
    SkipBlanks(text, at);
    // An area given by keyword replaces a leading plain number.
    if (!ReadNumber(text, at, value.area)) return false;
    SkipBlanks(text, at);
  }
  if (ReadWord(text, at, "OFF")) {
    value.off = 1;
    SkipBlanks(text, at);
    // The number after OFF is read ahead on a copy of the position. It counts as the OFF value
    // only when no "=" follows it directly; otherwise the position stays put for the next test.
    std::size_t digits = at;
    if (ReadNumber(text, digits, number) && !(digits < text.size() && text[digits] == '=')) {
      value.off = static_cast<int>(number);
      at = digits;
    }
    SkipBlanks(text, at);
  }
  if (ReadWord(text, at, "IC")) {
    SkipBlanks(text, at);
    if (at >= text.size() || text[at] != '=') return false;
    ++at;
    SkipBlanks(text, at);
    if (!ReadNumber(text, at, value.ic1)) return false;
    SkipBlanks(text, at);
    if (at < text.size() && text[at] == ',') {
      ++at;
      SkipBlanks(text, at);
      if (!ReadNumber(text, at, value.ic2)) return false;
      SkipBlanks(text, at);
    }
  }
  // Any text left over rejects the whole value, not just the remainder.
  if (at != text.size()) return false;
  out = value;
  return true;
}

// Appends the name and then the nodes in pin order, with no blank or newline at the end; the
// writers that follow bring their own leading blank.
void WritePartNameAndNodes(CThread& context, std::string& line, const ComponentItem& part, int group,
                           int dialect) {
  const int type = context.GetEffectiveType(&part);
  line += SpiceNameOfItem(&part);
  const bool brackets = dialect == kPSpice || dialect == kSpice3 || dialect == kOrvxSpice;
  const bool fourTerminal = type == kNpn4 || type == kPnp4 || type == kNpn4T || type == kPnp4T;
  const bool mosfet = type == kNmosT || type == kPmosT;
  for (int pin = 0; part.nodes && pin < part.nodeCount; ++pin) {
    const std::string node = NodeName(context, part, pin, group, dialect);
    // An optional extra node comes just before the model name, and the brackets tell the two
    // apart: a four-terminal NPN reads "Q1 c b e [s] MODEL". In SPICE2G and HSPICE the node is
    // written bare.
    const bool bracket = brackets && ((fourTerminal && pin >= 3 && pin <= 4) || (mosfet && pin == 4));
    AppendFormat(line, bracket ? " [%s]" : " %s", node.c_str());
  }
}

void WritePartValue(CThread& context, std::string& line, const ComponentItem& part, int group, int dialect,
                    bool endLine) {
  (void)group;
  const int type = context.GetEffectiveType(&part);
  std::string value = ValueText(context, part, type, dialect);
  // Inductors and capacitors may go without a value; other types get 0, so the statement is never
  // short of a field. A caller for which an empty value means no value at all must test for that
  // first, as the transmission line does.
  if (value.empty() && type != kInductor && type != kCapacitor) value = "0";
  AppendFormat(line, " %s", value.c_str());
  if (endLine) line += '\n';
}

void WritePartModel(CThread& context, std::string& line, const ComponentItem& part, int dialect, bool endLine) {
  const std::string model = Trimmed(ExportAttributeValue(context, part, kAttrIdModel, dialect, false));
  // Without a model nothing is written, not even the newline asked for by endLine, so a caller
  // that relies on it has to check the end of the line.
  if (model.empty()) return;
  // SPICE2G names must begin with a letter or sign other than a digit, so 2N2222 is written as
  // _2N2222.
  const bool prefix = dialect == kSpice2G && std::isdigit(static_cast<unsigned char>(model[0]));
  AppendFormat(line, " %s%s%s", prefix ? "_" : "", model.c_str(), endLine ? "\n" : "");
}

namespace {
NPortLineWriter& RegisteredNPortWriter() {
  static NPortLineWriter writer = nullptr;
  return writer;
}
}  // namespace

// Replaces the writer for the whole program. With null, N-port parts are listed as not supported.
void SetNPortLineWriter(NPortLineWriter writer) { RegisteredNPortWriter() = writer; }

// Passes the registered writer the node names in pin order. Without a writer it returns false and
// leaves both the line and rc alone, and only when it returns true does rc hold the writer's
// result.
bool WriteNPortLines(CThread& context, std::string& line, ComponentItem& part, const std::string& name,
                     int group, int dialect, int* rc) {
  const NPortLineWriter writer = RegisteredNPortWriter();
  if (!writer) return false;
  std::vector<std::string> nodes;
  for (int pin = 0; part.nodes && pin < part.nodeCount; ++pin)
    nodes.push_back(NodeName(context, part, pin, group, dialect));
  *rc = writer(context, line, part, name, nodes);
  return true;
}

// Lists the part, its nodes and its filled-in attributes as SPICE comments, so the netlist still
// shows what was left out. The name attributes are skipped because the error line already carries
// the name. This does not fail the export: the walk goes on with the next part.
void WriteUnsupportedPart(CThread& context, std::string& line, const ComponentItem& part, int group,
                          int dialect) {
  const int type = context.GetEffectiveType(&part);
  const std::string name = SpiceNameOfItem(&part);
  AppendFormat(line, "***\n* Error: %s %s not supported by %s\n", ComponentTypeRow(type).name, name.c_str(),
               SpiceTypeName(dialect));
  line += "* Nodes:";
  for (int pin = 0; part.nodes && pin < part.nodeCount; ++pin)
    AppendFormat(line, " %s", NodeName(context, part, pin, group, dialect).c_str());
  line += "\n* Attributes:\n";
  for (CNode* n = part.attributes.head; n; n = n->next) {
    const auto* attribute = static_cast<const AttributeNode*>(n);
    if (attribute->identity == kAttrIdPart || attribute->identity == kAttrIdSpiceName) continue;
    if (!attribute->value || !*attribute->value) continue;
    const char* attributeName = GetAttributeName(attribute->identity);
    AppendFormat(line, "*   %s: %s\n", attributeName ? attributeName : "", attribute->value);
  }
}

int ConvertPartLines(CThread& context, ExportLineList& list, int group, int dialect) {
  const int section = context.GetCurrentSection();
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Parts of other groups are left for the call that names their group, so one call writes the
    // top level or one macro's content, not both.
    if (item->kind != kItemComponent || item->place.macroInstance != group ||
        !context.IsComponentEnabled(item, section))
      continue;
    auto& part = *static_cast<ComponentItem*>(item);
    const int type = context.GetEffectiveType(&part);
    if (type <= 0 || type == kRowBlank) continue;
    const ComponentTypeEntry& row = ComponentTypeRow(type);
    // These types get no element line, and the test comes before the record is added so that they
    // leave no empty entry.
    if (type == kShort || type == kRowGround || type == kRowJumper || type == kTie) continue;
    const std::string name = SpiceNameOfItem(&part);
    // The record is added before the text exists, so extra lines appended while the part is
    // converted enter the list after it.
    ExportLine* record = AppendExportRecord(list, group);
    if (!record) return kErrOutOfMemory;
    std::string line;
    const std::string n1 = NodeName(context, part, 0, group, dialect), n2 = NodeName(context, part, 1, group, dialect);
    const std::string n3 = NodeName(context, part, 2, group, dialect), n4 = NodeName(context, part, 3, group, dialect);
    int rc = 0;
    bool unsupported = false;
    switch (type) {
      case kBattery: case kISpice: case kIsource: case kVSpice:
        WritePartNameAndNodes(context, line, part, group, dialect);
        AppendFormat(line, " %s\n", SourceValueText(context, part, dialect).c_str());
        break;
      case kResistor: case kInductor: case kCapacitor:
        WritePartNameAndNodes(context, line, part, group, dialect);
        // PSpice and the program's own dialect put the model before the value, "R1 1 2 RMOD 10k";
        // SPICE3 and HSPICE put it after, "R1 1 2 10k RMOD"; SPICE2G gets no model on these lines.
        if (dialect == kPSpice || dialect == kOrvxSpice) {
          WritePartModel(context, line, part, dialect, false);
          WritePartValue(context, line, part, group, dialect, false);
          if (dialect == kOrvxSpice) {
            if (type == kInductor) AppendAttributeAssignment(context, line, part, kAttrIdFlux, dialect);
            if (type == kCapacitor) AppendAttributeAssignment(context, line, part, kAttrIdCharge, dialect);
            AppendAttributeAssignment(context, line, part, kAttrIdFreq, dialect);
          }
        } else {
          WritePartValue(context, line, part, group, dialect, false);
          if (dialect != kSpice2G) WritePartModel(context, line, part, dialect, false);
        }
        line += '\n';
        break;
      case kPmos: case kNmos: case kNmosT: case kPmosT:
        if (dialect == kSpice2G) {
          // The model's L and W moved to the device lines; the part's own
          // L and W win over them.
          WritePartNameAndNodes(context, line, part, group, dialect);
          WritePartModel(context, line, part, dialect, false);
          // The model has to be attached first, since the L and W to carry over are read from its
          // list entry.
          const int entry = AttachPartModel(context, &part, kAttrIdModel);
          if (entry < 0) {
            rc = kErrAlreadyReported;
            break;
          }
          std::string extras = CurrentModelList(context).entries[static_cast<std::size_t>(entry)].deviceLineExtras;
          std::string value = Trimmed(GetAttributeText(&part, kAttrIdValue));
          for (const char* keyword : {"W", "L"}) {
            // The search works on a copy so that the part's value is still whole when it is
            // written below. With extras " L=2u W=10u" and the value "W=20u", W is taken out of
            // the extras and the line ends in "L=2u W=20u".
            std::string own = value;
            if (ExtractModelKeyword(own, keyword, nullptr, false) != std::string::npos)
              ExtractModelKeyword(extras, keyword, nullptr, true);
          }
          while (!extras.empty() && extras.back() == ' ') extras.pop_back();
          // Added without a separator, so the extras must bring their own leading blank.
          line += extras;
          if (!value.empty()) AppendFormat(line, " %s", value.c_str());
          line += '\n';
          break;
        }
        WritePartNameAndNodes(context, line, part, group, dialect);
        WritePartModel(context, line, part, dialect, false);
        AppendFormat(line, " %s\n", ValueText(context, part, type, dialect).c_str());
        break;
      case kTransformer:
        rc = WriteTransformer(context, list, line, part, group, dialect, name);
        break;
      case kNPort:
        unsupported = !WriteNPortLines(context, line, part, name, group, dialect, &rc);
        break;
      case kTline:
        WritePartNameAndNodes(context, line, part, group, dialect);
        if (dialect == kPSpice || dialect == kSpice3 || dialect == kOrvxSpice)
          WritePartModel(context, line, part, dialect, false);
        // Tested here because WritePartValue would turn an empty value into 0.
        if (*GetAttributeText(&part, kAttrIdValue)) WritePartValue(context, line, part, group, dialect, false);
        line += '\n';
        break;
      case kIofV:
        WritePartNameAndNodes(context, line, part, group, dialect);
        WritePartValue(context, line, part, group, dialect, true);
        AppendAddedResistor(list, group, type, name, n3, n4);
        break;
      case kVofV:
        WritePartNameAndNodes(context, line, part, group, dialect);
        WritePartValue(context, line, part, group, dialect, true);
        AppendAddedResistor(list, group, type, name, n3, n4);
        break;
      case kIofI: case kVofI: {
        std::string value = ValueText(context, part, type, dialect);
        if (value.empty()) value = "0";
        if (type == kVofI) value = InBraces(value);
        // SPICE senses a controlling current through a voltage source, so a zero-volt source is
        // placed between the third and fourth pins and named on the element's line. For F1 that is
        // VF1, in both lines.
        AppendFormat(line, "%s %s %s V%s %s\n", name.c_str(), n1.c_str(), n2.c_str(), name.c_str(), value.c_str());
        AppendExportLine(list, group, "V%s %s %s 0 ;%s %s\n", name.c_str(), n3.c_str(), n4.c_str(), "added by",
                         name.c_str());
        break;
      }
      case kLFIofV: case kLFVofV: case kZLFIofV: case kZLFVofV: {
        if (dialect == kSpice2G) {
          unsupported = true;
          break;
        }
        // Asking as kGIofV returns the text without added braces, whatever the real type; InBraces
        // then adds one pair only where none is present.
        std::string function = ValueText(context, part, kGIofV, dialect);
        if (type == kZLFIofV || type == kZLFVofV) {
          // z = exp(s / f_clock); without a clock the message is shown and
          // the function is written untranslated.
          std::string laplace = function;
          // The translation runs on a copy, which replaces the function only on success.
          if (ConvertZToLaplace(context, &part, laplace) == 0) function = std::move(laplace);
        }
        AppendFormat(line, "%s %s %s LAPLACE {V(%s,%s)} = %s\n", name.c_str(), n1.c_str(), n2.c_str(), n3.c_str(),
                     n4.c_str(), InBraces(function).c_str());
        AppendAddedResistor(list, group, type, name, n3, n4);
        break;
      }
      case kNfi: case kNfv: {
        std::string value = ValueText(context, part, kGIofV, dialect);
        // PSpice and the program's own dialect take the expression as VALUE = {...}; SPICE3 and
        // HSPICE take it unbraced after "I =" or "V =", chosen by whether the part is a current or
        // a voltage source. SPICE2G has neither form.
        if (dialect == kPSpice || dialect == kOrvxSpice) {
          AppendFormat(line, "%s %s %s VALUE = %s", name.c_str(), n1.c_str(), n2.c_str(), InBraces(value).c_str());
          if (dialect == kOrvxSpice) {
            AppendAttributeAssignment(context, line, part, kAttrIdFreq, dialect);
            AppendAttributeAssignment(context, line, part, kAttrIdNoiseExpression, dialect);
          }
          line += '\n';
        } else if (dialect == kSpice3 || dialect == kHSpice) {
          AppendFormat(line, "%s %s %s %c = %s\n", name.c_str(), n1.c_str(), n2.c_str(), type == kNfi ? 'I' : 'V',
                       value.c_str());
        } else {
          unsupported = true;
        }
        break;
      }
      case kNTIofV: case kNTVofV:
        if (dialect == kSpice2G) {
          unsupported = true;
          break;
        }
        AppendFormat(line, "%s %s %s TABLE {V(%s,%s)} = %s\n", name.c_str(), n1.c_str(), n2.c_str(), n3.c_str(),
                     n4.c_str(), ValueText(context, part, type, dialect).c_str());
        AppendAddedResistor(list, group, type, name, n3, n4);
        break;
      case kLTIofV: case kLTVofV:
        if (dialect == kSpice2G) {
          unsupported = true;
          break;
        }
        AppendFormat(line, "%s %s %s FREQ {V(%s,%s)} =%s %s\n", name.c_str(), n1.c_str(), n2.c_str(), n3.c_str(),
                     n4.c_str(), GetAttributeText(&part, kAttrIdKeyword),
                     ValueText(context, part, type, dialect).c_str());
        AppendAddedResistor(list, group, type, name, n3, n4);
        break;
      case kGIofV: case kFIofI: case kEVofV: case kHVofI:
        WritePartNameAndNodes(context, line, part, group, dialect);
        WritePartValue(context, line, part, group, dialect, true);
        break;
      case kSwitchS:
        if (dialect == kSpice2G) {
          unsupported = true;
          break;
        }
        WritePartNameAndNodes(context, line, part, group, dialect);
        WritePartModel(context, line, part, dialect, true);
        // Needed when the switch has no model, because WritePartModel then adds no newline.
        if (line.back() != '\n') line += '\n';
        break;
      case kSwitchW: {
        if (dialect == kSpice2G) {
          unsupported = true;
          break;
        }
        WritePartNameAndNodes(context, line, part, group, dialect);
        const std::string control = Trimmed(GetAttributeText(&part, kAttrIdValue));
        // The control is the name of a voltage source, so it is converted as one and matches the
        // name that source has in the netlist.
        if (control.empty()) line += " V";
        else AppendFormat(line, " %s", MakeSpiceName(context, control.c_str(), nullptr, kVSpice, group, dialect).c_str());
        WritePartModel(context, line, part, dialect, false);
        line += '\n';
        break;
      }
      case kOpamp:
        WritePartNameAndNodes(context, line, part, group, dialect);
        // Calls the subcircuit written for the model, whose header lists its pins as 1 NC+, 2 NC-,
        // 3 VEE, 4 VO and 5 VCC; the part's pins must come in that order.
        AppendFormat(line, " %s\n", Trimmed(GetAttributeText(&part, kAttrIdModel)).c_str());
        break;
      case kRowMacro: case kRowSubckt: {
        WritePartNameAndNodes(context, line, part, group, dialect);
        const MacroInstance* instance = InstanceOwnedBy(context, part);
        // The generated instance's name comes first, as it names the macro actually in use; the
        // part's definition serves when there is no named instance.
        const char* subcircuit = instance && instance->name ? instance->name
                                 : part.definition               ? part.definition->name.c_str()
                                                                 : "";
        AppendFormat(line, " %s", subcircuit);
        WriteSubcktParams(context, line, part, 'X', dialect);
        line += '\n';
        break;
      }
      case kPulse:
        rc = WritePulseSource(context, line, part, group, dialect, ExportWantsAc());
        break;
      case kSine:
        rc = WriteSineSource(context, line, part, group, dialect, ExportWantsAc());
        break;
      case kCoupling:
        WriteCoupledInductors(context, list, line, part, group, dialect, name);
        break;
      case kAnalogState:
        WritePartNameAndNodes(context, line, part, group, dialect);
        // Adds ground as the element's other node, since the part does not supply it, and the
        // trailing comment keeps the catalog name of the type it came from.
        line += " 0";
        WritePartValue(context, line, part, group, dialect, false);
        AppendFormat(line, " ;converted from %s\n", row.name);
        break;
      case kIgbt:
        if (dialect == kSpice3 || dialect == kHSpice) {
          unsupported = true;
          break;
        }
        WritePartNameAndNodes(context, line, part, group, dialect);
        WritePartModel(context, line, part, dialect, false);
        AppendFormat(line, " %s\n", ValueText(context, part, type, dialect).c_str());
        break;
      default:
        if (IsExportedDigitalType(type)) {
          // SPICE2G has no digital devices.
          unsupported = dialect == kSpice2G || !WriteDigitalPart(context, line, part, group, dialect);
          break;
        }
        // SPICE2G has no GaAsFET, so that type falls through to the unsupported listing.
        if (IsSemiconductor(type) && !(type == kGaAsFet && dialect == kSpice2G)) {
          WritePartNameAndNodes(context, line, part, group, dialect);
          WritePartModel(context, line, part, dialect, false);
          std::string value = Trimmed(GetAttributeText(&part, kAttrIdValue));
          // The parentheses around a value are optional for the user: "(2 OFF)" and "2 OFF" are
          // scanned alike.
          if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
            value = Trimmed(value.substr(1, value.size() - 2));
          if (dialect == kOrvxSpice) {
            const std::string translated = ValueText(context, part, type, dialect);
            if (!translated.empty()) AppendFormat(line, " %s", translated.c_str());
          } else if (SemiconductorValue scanned; ScanSemiconductorValue(value, scanned)) {
            if (dialect == kPSpice) {
              // PSpice gets the area alone. "2 OFF IC=0.6,5" becomes " 2" here and " 2 OFF
              // IC=0.6,5" in the branch below. An area of 1 is the SPICE default and is not
              // written.
              if (scanned.area != 1) AppendFormat(line, " %g", scanned.area);
            } else {
              if (scanned.area != 1) AppendFormat(line, " %g", scanned.area);
              if (scanned.off) line += " OFF";
              // The first condition is written even when it is 0, because the second is known only
              // by its position: "IC=0,5".
              if (scanned.ic1 != 0 || scanned.ic2 != 0) {
                AppendFormat(line, " IC=%g", scanned.ic1);
                if (scanned.ic2 != 0) AppendFormat(line, ",%g", scanned.ic2);
              }
            }
          }
          line += '\n';
        } else {
          unsupported = true;
        }
        break;
    }
    if (unsupported) WriteUnsupportedPart(context, line, part, group, dialect);
    // Stored before the code is checked, so a part that fails keeps in the list what was written
    // for it, such as the transformer's error comment.
    record->text = std::make_unique<std::string>(std::move(line));
    if (rc) return rc;
  }
  return 0;
}

}  // namespace orvx
