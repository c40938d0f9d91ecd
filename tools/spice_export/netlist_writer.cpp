/*
 * Collects a whole SPICE deck for one circuit section as grouped lines, then sorts them and writes
 * them to a file. WriteSpiceNetlist drives it: header, definitions, parts, models, measurements,
 * macro definitions, analysis commands and closing lines go in turn to the shared list of
 * SpiceExportLines. The section writers return 0 or an error code, and the first error ends the
 * collection. Three replaceable hooks supply the circuit data, convert the part lines and receive
 * the finished file; they have to be set before the export that should use them. Group 1 is the
 * top-level circuit and higher groups are macro instances.
 */
#include "tools/spice_export/netlist_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/component_group.h"
#include "circuit/component_library.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "circuit/spice_part_names.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/spice_dialect.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/utilities/time_texts.h"
#include "engine/context/breakpoint_list.h"
#include "engine/context/define_table.h"
#include "engine/context/generation_state.h"
#include "engine/context/thread.h"
#include "engine/gen/spice_names.h"
#include "engine/spice/model_statement.h"
#include "engine/spice_edits/limits_write_back.h"
#include "expr/symbol_index.h"
#include "tools/spice_export/macro_definitions.h"
#include "tools/spice_export/netlist_frame.h"
#include "tools/spice_export/options_line.h"
#include "tools/spice_export/part_lines.h"

namespace orvx {

namespace {

// The hook lives in a function-local static, so it exists on first use even when another file's
// static initializer sets it. An empty function means that no source is installed.
SpiceExportCircuitSource& CircuitSource() {
  static SpiceExportCircuitSource source;
  return source;
}

SpiceExportOpenWritten& OpenWritten() {
  static SpiceExportOpenWritten open;
  return open;
}

SpiceExportPartLines& PartLineWriter() {
  static SpiceExportPartLines writer;
  return writer;
}

// Compares a prefix and not a whole word, unlike StartsWithKeyword, and skips leading blanks by
// itself.
bool StartsWithNoCase(const char* text, const char* prefix) {
  while (*text == ' ' || *text == '\t') ++text;
  return str_starts_nocase(text, prefix);
}

bool GaAsFetModel(int modelType) {
  const char* keyword = ModelTypeRow(modelType).Keyword;
  return keyword && str_equal_nocase(keyword, "GASFET");
}

// Model types whose statements become inline source values.
bool InlineSourceModel(int modelType) {
  // A type's table row may have no keyword, so the pointer is tested before the comparison.
  const char* keyword = ModelTypeRow(modelType).Keyword;
  return keyword && (str_equal_nocase(keyword, "PUL") || str_equal_nocase(keyword, "SIN"));
}

std::string FileNameOf(const std::string& path) {
  // Both separators count: "lib\NOM.LIB" and "lib/NOM.LIB" give "NOM.LIB", and a bare name comes
  // back unchanged.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

CDefineTable* SectionDefinitions(CThread& context) {
  // A negative current section stands for no selection here and falls back to the definitions of
  // section 0.
  return context.DefinitionTableOf(std::max(context.GetCurrentSection(), 0));
}

// Definitions that hold a value the export writes: .PARAM, .FUNC and
// .DEFINE statements of the circuit (parameters passed to macro instances
// stay out).
bool ExportedDefinition(const DefineEntry& entry) {
  return entry.kind == kParamKind || entry.kind == kFuncKind || entry.kind == kDefineKind;
}

std::string DefinitionValue(const DefineEntry& entry) {
  return entry.writtenValue.empty() ? entry.value : entry.writtenValue;
}

// The words a measurement statement keeps unchanged after its keyword.
std::size_t MeasureHeadLength(const std::string& text) {
  // 8 is the length of ".MEASURE"; the minimum keeps a shorter text from being read past its end.
  // For ".MEASURE TRAN PEAK MAX V(1)" the words read are TRAN, PEAK and MAX, and the result is 22,
  // just before " V(1)".
  std::size_t at = std::min<std::size_t>(8, text.size());
  auto skipBlanks = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  };
  auto readWord = [&]() -> std::string {
    skipBlanks();
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
    return text.substr(start, at - start);
  };
  // The first word is either an analysis word or already the measurement's name. After an analysis
  // word one more word is read, so that the name is passed in both forms.
  const std::string first = readWord();
  if (str_equal_nocase(first, "Tran") || str_equal_nocase(first, "OP") || str_equal_nocase(first, "NOISE") ||
      str_equal_nocase(first, "AC") || str_equal_nocase(first, "DC"))
    readWord();
  // This last word is the one after the name, such as MAX, which belongs to the head as well.
  readWord();
  return at;
}

// A line that starts (after blanks) with the dot keyword as a whole word.
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  // The line must already be free of leading blanks, as TakeMeasureLines leaves it. The character
  // after the keyword decides: ".MEASURE TRAN" matches, ".MEASURE_X" and ".MEASURES" do not.
  if (line.size() < keyword.size() || !str_equal_nocase(line.substr(0, keyword.size()), keyword)) return false;
  if (line.size() == keyword.size()) return true;
  const unsigned char next = static_cast<unsigned char>(line[keyword.size()]);
  return !std::isalnum(next) && next != '_';
}

// The measurement statements and blocks of one text, line by line; a block
// runs from .BEGIN_MEASURE to .END_MEASURE.
void TakeMeasureLines(const std::string& text, int group, SpiceExportCircuit& circuit) {
  // The flag is local to one text, so a block without .END_MEASURE takes the remaining lines of
  // its own text and cannot run into the next one.
  bool inBlock = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Steps over the line feed; for a last line without one this lands past the end and stops the
    // loop.
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    // A line without any non-blank character gives npos, which the minimum turns into the line's
    // length.
    line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.empty()) continue;
    if (inBlock) {
      if (StartsWithKeyword(line, ".END_MEASURE"))
        inBlock = false;
      else
        circuit.measureBlocks.back().body.push_back(line);
    } else if (StartsWithKeyword(line, ".BEGIN_MEASURE")) {
      // The opening line is kept with the block, while the closing line is not stored:
      // WriteMeasureLines writes its own.
      circuit.measureBlocks.push_back({group, true, line, {}});
      inBlock = true;
    } else if (StartsWithKeyword(line, ".MEASURE")) {
      circuit.measures.push_back({group, line});
    }
  }
}

// The path a simulator that flattens the deck gives the macro instance:
// the export names of its X line and of the X lines above it, joined with
// dots ("XM1.XM2"); empty for the top-level circuit.
std::string InstancePath(const CThread& context, int group) {
  // Groups 0 and 1 have no X line above them. An index outside the instance table also gives an
  // empty path instead of a read past its end.
  if (group <= 1 || !context.instances || group >= context.instanceCount) return {};
  const DrawingItem* owner = context.instances[group].owner;
  if (!owner || owner->kind != kItemComponent) return {};
  const std::string name = SpiceNameOfItem(static_cast<const ComponentItem*>(owner));
  const int parent = owner->place.macroInstance;
  // An owner placed in the very instance it owns would recurse forever, so the path ends here with
  // its name.
  if (parent == group) return name;
  const std::string above = InstancePath(context, parent);
  return above.empty() ? name : above + "." + name;
}

// The top-level name of a node of a macro instance: a node the instance's
// pins tie to a net of its caller takes that net's name, an inner node the
// instance path before its name inside the subcircuit.
std::string TopLevelNodeName(const CThread& context, int number, int group, int dialect, int depth = 0) {
  // Ground is node 0 at every level and takes no instance path.
  if (number == 0) return "0";
  // A chain of callers cannot be longer than the number of instances, so the depth test ends a
  // walk round a loop of owners. Top-level nodes leave here too, with their plain name.
  if (group <= 1 || !context.instances || group >= context.instanceCount || depth > context.instanceCount)
    return ExportNodeName(context, number, 1, dialect, true);
  const DrawingItem* owner = context.instances[group].owner;
  // A net keeps one number across an instance boundary, so a match among the owner's pins means
  // that the node is also a net of the caller. The search repeats there and may climb several
  // levels: a node tied through two nested macros ends with its group 1 name.
  if (owner && owner->kind == kItemComponent && owner->place.macroInstance != group) {
    const auto* part = static_cast<const ComponentItem*>(owner);
    for (int pin = 0; part->nodes && pin < part->nodeCount; ++pin)
      if (part->nodes[pin] == number)
        return TopLevelNodeName(context, number, owner->place.macroInstance, dialect, depth + 1);
  }
  const std::string inner = ExportNodeName(context, number, group, dialect, true);
  const std::string path = InstancePath(context, group);
  // A node that reaches no pin gets the path, so OUT inside XM2 inside XM1 becomes "XM1.XM2.OUT"
  // when its export name is OUT.
  return path.empty() ? inner : path + "." + inner;
}

// A macro instance's measurement as the top-level deck states it: the name
// scoped as the run reports it ("M1.PEAK"), and every node named inside a
// node function's parentheses by its top-level name. A subcircuit
// definition is shared by all its instances and the measurement belongs to
// one of them, so it cannot stay inside the definition.
std::string TopLevelMeasureText(CThread& context, const std::string& text, int group, int dialect) {
  // The head is split a second time below because the position of the name is needed, not just the
  // length of the head.
  const std::size_t head = MeasureHeadLength(text);
  // The name is the first word after the keyword, or the word after the
  // analysis word.
  std::size_t at = std::min<std::size_t>(8, head);
  const auto word = [&](std::size_t& start) {
    while (at < head && (text[at] == ' ' || text[at] == '\t')) ++at;
    // The start is handed back through the parameter, so a second call overwrites it. After an
    // analysis word nameStart therefore points at the name and not at TRAN.
    start = at;
    while (at < head && text[at] != ' ' && text[at] != '\t') ++at;
    return text.substr(start, at - start);
  };
  std::size_t nameStart = 0;
  const std::string first = word(nameStart);
  if (str_equal_nocase(first, "Tran") || str_equal_nocase(first, "OP") || str_equal_nocase(first, "NOISE") ||
      str_equal_nocase(first, "AC") || str_equal_nocase(first, "DC"))
    word(nameStart);
  const std::size_t nameEnd = at;
  std::string out = text.substr(0, nameStart);
  // Just the name is scoped. The blanks and words on both sides of it within the head are copied
  // as written.
  out += MakeScopedName(&context, text.substr(nameStart, nameEnd - nameStart), group, true);
  out += text.substr(nameEnd, head - nameEnd);
  const std::string rest = text.substr(head);
  auto nameChar = [](char ch) {
    // Dots and dollar signs belong to a name, so a dotted node name or a number like 1.5 is taken
    // as one piece.
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '$' || ch == '_';
  };
  int depth = 0;  // parentheses of a node function still open
  for (std::size_t i = 0; i < rest.size();) {
    if (!nameChar(rest[i])) {
      // Parentheses are counted only once a node function is open. In "(V(A)+2)" the outer pair
      // leaves the depth at 0, V( sets it to 1, A is translated, and the next ")" returns it to 0,
      // so the 2 is copied unchanged.
      if (depth > 0 && rest[i] == '(') ++depth;
      if (depth > 0 && rest[i] == ')') --depth;
      out += rest[i++];
      continue;
    }
    std::size_t j = i;
    while (j < rest.size() && nameChar(rest[j])) ++j;
    const std::string name = rest.substr(i, j - i);
    i = j;
    std::size_t after = j;
    while (after < rest.size() && (rest[after] == ' ' || rest[after] == '\t')) ++after;
    if (depth == 0) {
      // The function names are compared in upper case, and blanks before the parenthesis are
      // allowed, so "v (out)" counts as a node function too. The text up to and including the
      // parenthesis is copied here, which is why the depth starts at 1.
      if (after < rest.size() && rest[after] == '(' && IsNodeListFunction(str_upper_copy(name))) {
        out += name;
        out += rest.substr(j, after + 1 - j);
        i = after + 1;
        depth = 1;
      } else {
        out += name;
      }
      continue;
    }
    // A label of this instance is tried before the general node search. A name that neither knows
    // keeps its spelling, so other arguments of the function pass through.
    int number = FindNodeLabelNumber(context, name.c_str(), group);
    if (number < 0) number = context.FindNodeNumber(name.c_str(), group, kNodeClassAny);
    out += number >= 0 ? TopLevelNodeName(context, number, group, dialect) : name;
  }
  return out;
}

// The result indexes the limits documents in the order transient, AC, DC. With TF alone or nothing
// switched on, the transient document is used.
int FirstAnalysisOn(const SpiceExportOptions& options) {
  return options.Transient ? 0 : options.AC ? 1 : options.DC ? 2 : 0;
}

}  // namespace

void SetSpiceExportCircuitSource(SpiceExportCircuitSource source) { CircuitSource() = std::move(source); }

// An installed source supplies everything. Without one the circuit carries just the date stamp, so
// the header has no company line and no measurements are written.
SpiceExportCircuit SpiceExportCircuitOf(CThread& context) {
  if (CircuitSource()) return CircuitSource()(context);
  SpiceExportCircuit circuit;
  circuit.dateStamp = FormatDateTimeStamp(false, 100);
  return circuit;
}

// Appends to the circuit and clears nothing, so a second call on the same circuit would list each
// measurement and time point twice. Grid texts come first, then the text pages, and that order is
// kept in the deck.
void TakeGeneratedMeasuresAndTimePoints(CThread& context, SpiceExportCircuit& circuit) {
  const int section = context.GetCurrentSection();
  for (CNode* n = context.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    // A macro's grid texts measure in that macro instance.
    if (text->block.text && context.IsGridTextEnabled(text, section))
      TakeMeasureLines(text->block.text, std::max(text->place.macroInstance, 1), circuit);
  }
  // Page texts belong to the section itself and are filed under group 1, whereas a grid text is
  // filed under the macro instance that holds it.
  const int page = std::max(section, 0);
  if (context.sections && page < context.sectionCount && context.IsSectionEnabled(page)) {
    const CircuitSection& record = context.sections[page];
    for (int p = 0; record.pages && p < record.pageCount; ++p)
      if (record.pages[p].Type == kPageText && record.pages[p].Enable)
        TakeMeasureLines(CCirThread::GetPageText(record.pages[p]), 1, circuit);
  }
  // Stored as time and value; WriteTimePointLine prints the second number first, so the .TR line
  // reads value, then time.
  for (const TimeValuePair& point : context.maxStepTable) circuit.timePoints.emplace_back(point.time, point.value);
}

void SetSpiceExportOpenWritten(SpiceExportOpenWritten open) { OpenWritten() = std::move(open); }

void SetSpiceExportPartLines(SpiceExportPartLines writer) { PartLineWriter() = std::move(writer); }

// An installed writer replaces ConvertPartLines entirely, and its return code ends the export in
// the same way.
int ExportPartLines(CThread& context, ExportLineList& list, int group, int dialect) {
  if (PartLineWriter()) return PartLineWriter()(context, list, group, dialect);
  return ConvertPartLines(context, list, group, dialect);
}

// One list serves the whole program. WriteSpiceNetlist empties it at its start and again after
// writing, so references to its lines must not be kept across an export.
ExportLineList& SpiceExportLines() {
  static ExportLineList list;
  return list;
}

int WriteDefinitionLines(CThread& context, ExportLineList& list, int group, int dialect) {
  if (dialect == kSpice2G) return 0;
  CDefineTable* table = SectionDefinitions(context);
  // The group doubles as the row index of the table. A row that does not exist means no
  // definitions and is not an error.
  if (!table || group < 0 || group >= table->RowCount()) return 0;
  for (const DefineEntry& entry : table->rows[static_cast<std::size_t>(group)]) {
    if (!ExportedDefinition(entry)) continue;
    std::string value = DefinitionValue(entry);
    // Works on a copy of the value, so the definition table keeps its own text and a later export
    // starts from the same values.
    RewriteExpressionTokens(context, value, group, dialect);
    RewriteExpressionNodes(context, value, group, dialect, dialect == kPSpice);
    const std::string head = entry.displayName.empty() ? entry.name : entry.displayName;
    const std::string line = DefinitionLineText(dialect, head, value, entry.IsFunction());
    // AppendExportText takes no group, so the record is tagged afterwards; lines of macro
    // definitions would otherwise not carry the group they were made for.
    if (ExportLine* record = AppendExportText(list, line)) record->group = group;
  }
  return 0;
}

// Writes the models of one group from the list of the context's current definitions row. The
// parameter text goes out as it stands, so any adaptation to the dialect has to be done before
// this call.
int WriteModelLines(CThread& context, ExportLineList& list, int group, const SpiceExportOptions& options) {
  const int dialect = options.SpiceType;
  ModelList& models = ModelListOfRow(context, context.definitionsRow);
  bool written = false;
  for (const ModelListEntry& model : models.entries) {
    if (model.place.macroInstance != group) continue;
    const ModelTypeEntry& row = ModelTypeRow(model.modelType);
    // The compact-model kit's types have no SPICE2G form.
    if (dialect == kSpice2G && (row.TypeFlags & kTypeKit)) continue;
    // A model from a protected source shows its name alone. The test comes before the comment and
    // parameter lines, so none of that text reaches the deck.
    if (model.place.fileIndex >= 0 && GetSourceFlag(model.place.fileIndex)) {
      AppendExportLine(list, group, "* Model %s is protected.\n", model.name.c_str());
      continue;
    }
    if (dialect == kSpice2G && GaAsFetModel(model.modelType)) {
      AppendExportLine(list, group, "* Error: gaasfets are not supported by spice.\n");
      continue;
    }
    // PUL and SIN models have no .MODEL line because their values appear in the source lines.
    // Types of 0 or less are skipped as well.
    if (model.modelType <= 0 || InlineSourceModel(model.modelType)) continue;
    if (!model.comment.empty()) AppendExportLine(list, group, "*** %s\n", model.comment.c_str());
    if (!model.unsupportedParams.empty())
      AppendExportLine(list, group, "*** Params not used in spice %s\n", model.unsupportedParams.c_str());
    const std::string source = GetSourceName(model.place.fileIndex);
    // The origin is noted at the top level when the model comes from a file other than the
    // exported one; a model of the circuit's own file needs no note.
    if (group == 1 && !options.noOriginComments && !source.empty() &&
        !str_equal_nocase(source, options.sourcePath))
      AppendExportLine(list, group, "*** From file %s\n", FileNameOf(source).c_str());
    const std::string head = ModelHeadText(dialect, model.name, model.hasAkoParent ? model.akoParentName : "",
                                           row.Keyword ? row.Keyword : "");
    AppendExportLine(list, group, "%s%s\n", head.c_str(), model.parameterText.c_str());
    if (group == 1) written = true;
  }
  if (written) AppendExportLine(list, group, "*\n");
  return 0;
}

int WriteMeasureLines(CThread& context, ExportLineList& list, int group, int dialect,
                      const SpiceExportCircuit& circuit) {
  if (dialect != kHSpice && dialect != kOrvxSpice) return 0;
  bool written = false;
  // The measurements of macro instances are stated at the top level.
  if (group > 1) return 0;
  for (const SpiceExportCircuit::Measure& measure : circuit.measures) {
    // A shorter text cannot hold the 8 characters of ".MEASURE". Measurements of macros are
    // rewritten with top-level names, those of group 1 take the path below.
    if (measure.group > 1 && group == 1 && measure.text.size() >= 8) {
      AppendExportLine(list, group, "%s\n", TopLevelMeasureText(context, measure.text, measure.group, dialect).c_str());
      written = true;
      continue;
    }
    if (measure.group != group || measure.text.size() < 8) continue;
    const std::size_t head = MeasureHeadLength(measure.text);
    // The head is split off before the rewriting so that the measurement's name and its function
    // word are not treated as parts of an expression.
    std::string rest = measure.text.substr(head);
    RewriteExpressionTokens(context, rest, group, dialect);
    AppendExportLine(list, group, "%s%s\n", measure.text.substr(0, head).c_str(), rest.c_str());
    written = true;
  }
  for (const SpiceExportCircuit::MeasureBlock& block : circuit.measureBlocks) {
    if (block.group > 1 && group == 1 && block.inOwnFile) {
      // A block's body names nodes of its own instance in forms no simple
      // rewrite can place at the top level: it is named, not dropped.
      AppendExportLine(list, group, "* Not exported: the measurement block %s of macro %s\n", block.first.c_str(),
                       InstancePath(context, block.group).c_str());
      continue;
    }
    if (block.group != group || !block.inOwnFile) continue;
    AppendExportLine(list, group, "%s\n", block.first.c_str());
    for (const std::string& line : block.body) AppendExportLine(list, group, "   %s\n", line.c_str());
    AppendExportLine(list, group, ".End_Measure\n");
    written = true;
  }
  if (written && group == 1) AppendExportLine(list, group, "*\n");
  return 0;
}

int WriteLibraryLines(CThread& context, ExportLineList& list, const SpiceExportOptions& options) {
  const int dialect = options.SpiceType;
  if (dialect == kSpice2G) return 0;
  for (const ModelLibraryEntry& library : context.generation.libraries) {
    // The exported file may be in the library list itself; naming it would make the deck refer
    // back to its own source.
    if (str_equal_nocase(library.path, options.sourcePath)) continue;
    // The program's own dialect reads the master library by itself.
    if (dialect == kOrvxSpice && (library.global || str_equal_nocase(FileNameOf(library.path), "NOM.LIB")))
      continue;
    AppendExportLine(list, 1, ".LIB \"%s\"\n", library.path.c_str());
  }
  AppendExportLine(list, 1, "*\n");
  return 0;
}

int WriteOptionsLine(CThread& context, ExportLineList& list, const SpiceExportOptions& options,
                     const CircuitAnalysisLimits& limits) {
  const int first = FirstAnalysisOn(options);
  const int field = first == kAnalysisTransient ? kTranTemp : first == kAnalysisAC ? kAcTemp : kDcTemp;
  std::string temperature = limits.documents[first].limits[static_cast<std::size_t>(field)];
  // The field may hold a list or range while the options line takes one temperature: "27,100,10"
  // becomes "27".
  const std::size_t comma = temperature.find(',');
  if (comma != std::string::npos) temperature.resize(comma);
  const std::string text = ExportOptionsLineText(context.options, options.SpiceType, temperature);
  if (!AppendExportText(list, text)) return kErrOutOfMemory;
  return 0;
}

// One analysis from its limits documents, written by the formatters the
// text write-back shares: the temperature (first analysis only), the
// analysis line, .NOISE when the AC curves ask for noise, .PSS, .MC, the
// .PRINT and .PLOT lines, the stepping and the watch list.
void WriteDocumentAnalysis(CThread& context, ExportLineList& list, int dialect, int analysis, bool first,
                           const AnalysisStatementLimits& limits, int& stepCount) {
  // The formatters return an empty text when they have nothing to say. Dropping it here spares
  // each call its own test and keeps blank lines out of the deck.
  const auto put = [&list](const std::string& line) {
    if (!line.empty()) AppendExportText(list, line + "\n");
  };
  const int tempField = analysis == kAnalysisTransient ? kTranTemp : analysis == kAnalysisAC ? kAcTemp : kDcTemp;
  const std::string& temp = limits.limits[static_cast<std::size_t>(tempField)];
  // One temperature line serves the whole deck, so later analyses skip it; SPICE3 gets none from
  // here.
  if (first && dialect != kSpice3 && !str_trim_blanks(temp).empty())
    put(FormatTempCommand(&context, limits.tempFromStatement != 0, temp, dialect));
  AppendExportText(list, "*\n");
  bool noise = false;
  if (analysis == kAnalysisAC) {
    std::vector<std::string> plotted;
    // Rows without a plot group and rows in state 2 produce no curve here, so they cannot ask for
    // the noise line.
    for (const StatementPlotRow& row : limits.rows)
      if (!str_trim_blanks(row.plotGroup).empty() && row.state != 2) plotted.push_back(row.yExpression);
    noise = AcNoiseLineNeeded(&context, dialect, plotted);
  }
  // An AC range or a DC sweep never set gives no line: ".AC LIN 11 0 0" or
  // ".DC 0 0 0 0" would only stop the reader of the deck.
  const std::string_view acRange = str_trim_blanks(limits.limits[kAcFRange]);
  const std::string_view dcSweep = str_trim_blanks(limits.limits[kDcI1]);
  if (analysis == kAnalysisTransient) {
    put(FormatTranCommand(limits, &context));
  } else if (analysis == kAnalysisAC) {
    if (!acRange.empty()) put(FormatAcCommand(limits, &context));
    // Without an output node there is no noise line a reader could take.
    if (noise && !str_trim_blanks(limits.limits[kAcNOutput]).empty())
      AppendExportText(list, FormatNoiseCommand(limits, context, dialect));
  } else if (!dcSweep.empty() && !str_equal_nocase(dcSweep, "NONE")) {
    put(FormatDcCommand(limits, &context, dialect));
  }
  if (analysis == kAnalysisTransient && dialect == kOrvxSpice) put(FormatPssCommand(limits));
  if (!str_trim_blanks(limits.runsText).empty()) put(FormatMcCommand(limits, analysis, dialect));
  // Groups run from 0 to kMaxPlotGroup inclusive, with the .PRINT line of a group before its .PLOT
  // line. A missing result means that the group has no such line.
  for (int group = 0; group <= kMaxPlotGroup; ++group)
    for (const bool printed : {true, false})
      if (std::optional<std::string> line =
              FormatPrintPlotLine(context, limits, analysis, dialect, printed, nullptr, group, noise))
        put(*line);
  std::vector<std::string> steps;
  for (int i = 0; i < kStepFileRecords; ++i) {
    const std::string step = FormatStepCommand(limits, i, analysis);
    // WriteStepLines copies each row as it is, so the line end is added here. Unused step records
    // are left out and do not count as the first stepping.
    if (!step.empty()) steps.push_back(step + "\n");
  }
  WriteStepLines(list, dialect, analysis, steps, stepCount);
  if (dialect == kPSpice || dialect == kOrvxSpice) put(FormatWatchCommand(limits, analysis));
}

int WriteAnalysisCommands(CThread& context, ExportLineList& list, const SpiceExportOptions& options,
                          const SpiceExportCircuit& circuit) {
  const int dialect = options.SpiceType;
  const int section = context.GetCurrentSection();
  for (CNode* n = context.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!text->block.text || !context.IsGridTextEnabled(text, section)) continue;
    // Initial conditions are written before the MakeSubckt test below, so a subcircuit export
    // keeps them while it leaves out all analysis commands.
    if (StartsWithNoCase(text->block.text, ".IC") || StartsWithNoCase(text->block.text, ".NODESET")) {
      std::string line = text->block.text;
      RewriteExpressionNodes(context, line, 1, dialect, false);
      AppendExportLine(list, 1, "%s\n", line.c_str());
    }
  }
  if (options.MakeSubckt) return 0;
  if (options.Options)
    if (int rc = WriteOptionsLine(context, list, options, circuit.limits)) return rc;
  WriteLibraryLines(context, list, options);
  const int switches[3] = {options.Transient, options.AC, options.DC};
  bool first = true;
  // Lives outside the loop so that the count runs on from one analysis to the next; reset per
  // analysis, it would leave several steppings active in a PSPICE deck.
  int stepCount = 0;
  for (int analysis = 0; analysis < 3; ++analysis) {
    if (!switches[analysis]) continue;
    // Without limits documents there is nothing to format, and the analysis leaves just a
    // separator.
    if (!circuit.limits.fromDocuments) {
      AppendExportText(list, "*\n");
      continue;
    }
    WriteDocumentAnalysis(context, list, dialect, analysis, first, circuit.limits.documents[analysis], stepCount);
    first = false;
  }
  // The .TF line needs both its output and its input; if either is empty a separator takes its
  // place.
  if (options.TF && !circuit.limits.tfOutput.empty() && !circuit.limits.tfInput.empty()) {
    AppendExportText(list, "*\n");
    AppendExportLine(list, 1, ".TF %s %s\n", circuit.limits.tfOutput.c_str(), circuit.limits.tfInput.c_str());
  } else if (options.TF) {
    AppendExportText(list, "*\n");
  }
  AppendExportText(list, "*\n");
  WriteTimePointLine(list, circuit.timePoints);
  return 0;
}

// Adds PI as a .PARAM definition when the exported texts use it, so WriteDefinitionLines writes it
// like any other. It therefore has to run before the definition lines are made. The program's own
// dialect needs no such definition and is skipped.
void DefinePiIfUsed(CThread& context, int dialect) {
  if (dialect == kOrvxSpice) return;
  CDefineTable* table = SectionDefinitions(context);
  bool used = false;
  if (table)
    for (const auto& row : table->rows)
      for (const DefineEntry& entry : row)
        if (!used && ExportedDefinition(entry) && UsesPiWord(DefinitionValue(entry))) used = true;
  const int section = context.GetCurrentSection();
  for (CNode* n = context.items.head; n && !used; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // The search covers parts placed directly in the top-level circuit; the attributes of parts
    // inside macro instances do not count.
    if (item->kind != kItemComponent || item->place.macroInstance != 1) continue;
    for (CNode* a = item->attributes.head; a && !used; a = a->next) {
      const char* text = static_cast<AttributeNode*>(a)->value;
      if (text && UsesPiWord(text)) used = true;
    }
  }
  for (CNode* n = context.gridTexts.head; n && !used; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text && context.IsGridTextEnabled(text, section) && UsesPiWord(text->block.text)) used = true;
  }
  if (!used || !table) return;
  // Rows 0 and 1 are both written at the top level, so a PI in either one is kept and a second
  // definition is avoided.
  for (const int row : {0, 1})
    if (FindDefinitionInRow(*table, "PI", row)) return;
  SourcePos place;
  place.macroInstance = 1;
  table->AddDefinition("PI", nullptr, kPiValueText, place, kParamKind, nullptr);
}

// Returns the first error of the collection, or else the error of the file write. The list is
// cleared and its highest group reset first, because an earlier export used the same object.
int WriteSpiceNetlist(CThread& context, SpiceExportOptions& options) {
  ExportLineList& list = SpiceExportLines();
  FreeExportLines(list);
  list.highestGroup = 1;
  const int dialect = options.SpiceType;
  // A bare name goes into the data folders, or the library folders for a
  // subcircuit library.
  std::string outputPath = options.outputPath;
  if (!outputPath.empty()) FindFileForKind(outputPath, options.MakeSubckt ? kPathLibrary : kPathData);
  const SpiceExportCircuit circuit = SpiceExportCircuitOf(context);
  ExportHeader header;
  header.company = circuit.company;
  header.user = circuit.user;
  header.dateStamp = circuit.dateStamp;
  const auto arraysAt = static_cast<std::size_t>(std::max(context.GetCurrentSection(), 0));
  header.hasArrays = arraysAt < context.sectionArrays.size() && !context.sectionArrays[arraysAt].empty();
  WriteExportHeader(list, options, header);

  int rc = 0;
  SetExportSourcesAc(options.AC != 0);
  // Each step stores its code in the captured rc and a nonzero code leaves the lambda, so the
  // later sections are skipped while the sorting and writing below still run.
  const auto sections = [&] {
    if ((rc = WriteDefinitionLines(context, list, 0, dialect)) != 0) return;
    if ((rc = WriteDefinitionLines(context, list, 1, dialect)) != 0) return;
    if (options.MakeSubckt && (rc = WriteSubcktHead(context, list, options)) != 0) return;
    if ((rc = ExportPartLines(context, list, 1, dialect)) != 0) return;
    CopyTextPageLines(context, list, 1, dialect);
    if (!options.MakeSubckt) AppendExportText(list, "*\n");
    if ((rc = WriteModelLines(context, list, 1, options)) != 0) return;
    if ((rc = WriteMeasureLines(context, list, 1, dialect, circuit)) != 0) return;
    // Closes the subcircuit after its parts, models and measurements, which were all added to
    // group 1 after WriteSubcktHead, and before the macro definitions begin.
    if (options.MakeSubckt) AppendExportLine(list, 1, ".ENDS %s\n*\n", options.subcktName.c_str());
    if ((rc = ExportMacroDefinitions(context, list, options, circuit)) != 0) return;
    if (options.ExpandSubckt) {
      // Starts from the highest group number in use: with highestGroup 3 and 6 instances it is 5.
      // The loop bound of at least 2 makes sure that group 1 is handled even when the circuit has
      // no instances.
      int groups = std::max(list.highestGroup, context.instanceCount - 1);
      for (int i = 1; i < std::max(context.instanceCount, 2); ++i)
        if ((rc = CopyTextPageSubckts(context, list, i, groups)) != 0) return;
    }
    if ((rc = WriteAnalysisCommands(context, list, options, circuit)) != 0) return;
    std::vector<std::pair<std::string, int>> counts;
    if (options.Report) {
      std::vector<int> used(kComponentTypeCount, 0);
      const int section = context.GetCurrentSection();
      for (CNode* n = context.items.head; n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) continue;
        // Parts are counted by effective type, and the range test protects the array index. Type 0
        // is left out here and in the loop below.
        const int type = context.GetEffectiveType(static_cast<ComponentItem*>(item));
        if (type > 0 && type < kComponentTypeCount) ++used[static_cast<std::size_t>(type)];
      }
      for (int type = 1; type < kComponentTypeCount; ++type) {
        const ComponentTypeEntry& row = ComponentTypeTable()[static_cast<std::size_t>(type)];
        // Types that generate nothing are left out of the report even when the circuit holds some.
        if (row.generate != GenerateOp::kNone && used[static_cast<std::size_t>(type)])
          counts.emplace_back(row.name, used[static_cast<std::size_t>(type)]);
      }
    }
    WriteClosingLines(list, options, counts);
  };
  try {
    sections();
  } catch (const std::bad_alloc&) {
    rc = kErrOutOfMemory;  // a line that could not be made ends the export
  }
  // What was collected is still written, but never looks complete.
  if (rc != 0) AppendExportLine(list, 0, "* Error: export incomplete (code %d)\n", rc);

  // The sections were appended in the order they were made, and macro lines may come between
  // top-level ones. Sorting has to wait until the last line, including the error note, is in the
  // list.
  SortExportLines(list);
  // A width of 0 or less in the options means that none was set, and 80 columns are used.
  const int width = context.options.WIDTH > 0 ? context.options.WIDTH : 80;
  // A library subcircuit copied into a macro instance stays as its file has it.
  const auto verbatim = [&context](int group) {
    if (group < 2 || group >= context.instanceCount || !context.instances) return false;
    const DrawingItem* owner = context.instances[group].owner;
    return owner && owner->kind == kItemComponent && (context.instances[group].kind == kRowSubckt);
  };
  const int written = WriteExportFile(list, outputPath, dialect, width, verbatim);
  FreeExportLines(list);
  // Only the file write is tested here, so an incomplete export that reached the disk is opened
  // too and shows its error line.
  if (written == 0 && OpenWritten()) OpenWritten()(outputPath, dialect);
  if (rc == 0 && written != 0) rc = written;
  // Set only when both the collection and the file write succeeded, so the caller can rely on a
  // complete library file.
  if (rc == 0 && options.MakeSubckt) options.subcktWritten = 1;
  return rc;
}

}  // namespace orvx
