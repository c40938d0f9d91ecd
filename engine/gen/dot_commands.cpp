#include "engine/gen/dot_commands.h"

#include <mutex>
#include <new>

#include "catalog/component_type.h"
#include "catalog/spice_dispatch.h"
#include "circuit/grid_text.h"
#include "core/errors/result_codes.h"
#include "core/files/search_paths.h"
#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/device_lines.h"
#include "engine/gen/generate.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/info_listing.h"
#include "engine/gen/model_library_services.h"
#include "engine/gen/param_lines.h"
#include "engine/spice/include_name.h"
#include "engine/spice/line_services.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_line_reader.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

inline constexpr int kMsgSpiceInSpiceText = 10820;
// Help topics of dot statements are 7000 and up, of component types 6000 up.
constexpr int kFirstHelpTopic = 6000;

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }

std::mutex g_registrarLock;
ModelLibraryRegistrar g_registrar;

SpiceReadContext& Reader(SpiceStatementContext& context) { return static_cast<SpiceReadContext&>(context); }

int ReportNameFailure(CThread& context, int code, std::string_view line) {
  const std::string text(line);
  ReportAtTextLine(&context, context.CurrentSource(), code, line, {text});
  return kErrAlreadyReported;
}

// The statement handlers of this reader.
int ReadModelCommand(SpiceStatementContext& context, std::string_view line) {
  // Top-level .MODEL statements never reach here (the table skips them: the
  // model lists read them); inside a macro they join the list here.
  CThread& thread = Reader(context).Thread();
  SourcePos place;
  CurrentLinePlace(thread, place);
  const int fromInclude = thread.includeDepth > 0 ? 1 : 0;
  return ReadModelStatement(thread, thread.definitionsRow, line, place, fromInclude, nullptr);
}

int ReadNodesetCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  SourcePos place;
  CurrentLinePlace(thread, place);
  const std::string text(line);
  return thread.nodeConditions.RecordNodeCondition(text.c_str(), place);
}

int ReadLoadOpCommand(SpiceStatementContext& context, std::string_view) {
  Reader(context).Thread().loadOperatingPoint = 1;
  return 0;
}

int ReadIncludeCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  std::string name;
  if (const int code = ResolveIncludeName(name, nullptr, line, nullptr); code != 0)
    return ReportNameFailure(thread, code, line);
  return PushIncludeFile(thread, name);
}

int ReadLibCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  std::string name;
  std::size_t i = 0;
  ReadCommandWord(line, &i);
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i < line.size() && line[i] != ';') {
    if (const int code = ResolveIncludeName(name, nullptr, line, nullptr); code != 0)
      return ReportNameFailure(thread, code, line);
  }
  ModelLibraryRegistrar registrar;
  {
    std::lock_guard<std::mutex> guard(g_registrarLock);
    registrar = g_registrar;
  }
  return registrar ? registrar(thread, name) : 0;
}

int ReadOptionsCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  // The statement record is what the options step applies later (and reads
  // at once when the line asks for SPICE_FORMAT, once that step exists).
  GridTextItem* record = AddStatementText(thread, line);
  return record && record->block.text ? 0 : kErrOutOfMemory;
}

int ReadFuncCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  return AddStatementText(thread, line) ? 0 : kErrOutOfMemory;
}

int BeginMeasureCommand(SpiceStatementContext& context, std::string_view) {
  // The measurement block opened here is the row the measurements join.
  Reader(context).Thread().measureBlockRow = 0;
  return 0;
}

int EndMeasureCommand(SpiceStatementContext& context, std::string_view) {
  Reader(context).Thread().measureBlockRow = -1;
  return 0;
}

// A measurement of a subcircuit instance measures in the instance: it is
// kept with the instance as its scope (its name is prefixed with the
// instance's, its nodes are the instance's). The top level's statements
// were kept when the section's text was set up.
int ReadMeasureCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  // (The lines of a measurement block inside a subcircuit are not read.)
  if (thread.macroInstanceIndex <= 1 || thread.measureBlockRow >= 0) return 0;
  SourcePos place;
  CurrentLinePlace(thread, place);
  int result = 0;
  DispatchDotLine(thread, line, place, 0, 0, &result);
  return result;
}

int RejectSpiceCommand(SpiceStatementContext&, std::string_view) { return kMsgSpiceInSpiceText; }

int AcceptStatement(SpiceStatementContext&, std::string_view) { return 0; }

}  // namespace

void RegisterSpiceReaders() {
  using D = DotReader;
  RegisterDotStatementReader(D::kModel, ReadModelCommand);
  RegisterDotStatementReader(D::kNodeset, ReadNodesetCommand);
  RegisterDotStatementReader(D::kInclude, ReadIncludeCommand);
  RegisterDotStatementReader(D::kLib, ReadLibCommand);
  RegisterDotStatementReader(D::kOptions, ReadOptionsCommand);
  RegisterDotStatementReader(D::kBeginMeasure, BeginMeasureCommand);
  RegisterDotStatementReader(D::kEndMeasure, EndMeasureCommand);
  RegisterDotStatementReader(D::kFunc, ReadFuncCommand);
  RegisterDotStatementReader(D::kLoadOP, ReadLoadOpCommand);
  RegisterDotStatementReader(D::kSpice, RejectSpiceCommand);
  // Readers of the definition, parameter and path statements come with the
  // parts that own them.
  for (D reader : {D::kDefine, D::kPath}) RegisterDotStatementReader(reader, AcceptStatement);
  RegisterDotStatementReader(D::kMeasure, ReadMeasureCommand);
  // Top-level .PARAM lines are read by the section set-up; those of
  // subcircuit levels here, into the level's scope.
  RegisterDotStatementReader(D::kParam, [](SpiceStatementContext& context, std::string_view line) {
    return ReadParamLineHere(Reader(context).Thread(), line);
  });
  RegisterAnalysisStatementReaders();
  RegisterDeviceLineReaders();
  InstallModelLibraryServices();
  InstallInfoListing();
}

void SetModelLibraryRegistrar(ModelLibraryRegistrar registrar) {
  std::lock_guard<std::mutex> guard(g_registrarLock);
  g_registrar = std::move(registrar);
}

int ResolveIncludeNameReported(CThread& context, std::string& name, int* pathIndex, std::string_view line,
                               std::string* pathText) {
  const int code = ResolveIncludeName(name, pathIndex, line, pathText);
  return code == 0 ? 0 : ReportNameFailure(context, code, line);
}

GridTextItem* AddStatementText(CThread& context, std::string_view line) {
  GridTextItem* record = context.NewGridTextInInstance(context.macroInstanceIndex);
  if (!record) return nullptr;
  const std::string text(line);
  record->block.text = str_dup(text.c_str());
  if (!record->block.text) return nullptr;
  SourcePos place;
  CurrentLinePlace(context, place);
  record->place = place;
  record->UpdateFlags();
  return record;
}

void NoteSchematicAnalysisCommand(CThread& context, std::string_view statement, const SourcePos& place) {
  std::size_t i = 0;
  const std::string_view word = ReadCommandWord(statement, &i);
  if (word.empty()) return;
  const std::string_view keyword = word.substr(1);
  for (const DotStatementEntry& row : DotStatementTable()) {
    if (!(row.flags & kDotAnalysis) || keyword != row.name) continue;
    const std::string text = "Ignored for schematic files: " + std::string(statement);
    Services::ReportHost().AddErrorMessage(text, &context, nullptr, nullptr, &place, false, false);
    VerboseLog("Ignored for schematic files: %.*s\n", static_cast<int>(statement.size()), statement.data());
    return;
  }
}

int DotCommandHelpTopic(std::string_view line, int documentKind) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  const std::string_view text = line.substr(i);
  if (!text.empty() && text[0] == '.') {
    const std::string_view after = text.substr(1);
    const int wanted = documentKind == kHelpSchematicDocument ? kDotSchematicText : kDotSpiceText;
    int rowNumber = 0;
    for (const DotStatementEntry& row : DotStatementTable()) {
      if ((row.flags & wanted) && KeywordLength(after, row.name) != 0)
        return row.id != 0 ? row.id : rowNumber;
      ++rowNumber;
    }
    return -1;
  }
  if (text.empty() || !HasClass(text[0], CC_LOWER | CC_UPPER)) return -1;
  // The type whose designator is that one letter.
  const int type = FindRowByDesignatorLetter(text[0]);
  return type < 0 ? -1 : 6000 + type;
}

int ShowDotCommandHelp(std::string_view line, int documentKind) {
  IHelpViewer& help = Services::Help();
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // Component help needs help for the document window; dot statements open
  // their topic in any case.
  const bool dotLine = i < line.size() && line[i] == '.';
  if (!dotLine && !help.HelpAvailable()) return -1;
  const int topic = DotCommandHelpTopic(line, documentKind);
  // A row without topic gives only its row number: nothing to open.
  if (topic >= kFirstHelpTopic) help.ShowHelpContext(topic);
  return topic;
}

void ShowHelpAtCaret(std::string_view selection, std::string_view caretLine, int documentKind) {
  bool nameOnly = !selection.empty() && selection.find('\n') == std::string_view::npos;
  for (char c : selection) nameOnly = nameOnly && HasClass(c, CC_NAME);
  if (nameOnly && Services::Help().ShowKeywordHelp(selection)) return;
  ShowDotCommandHelp(caretLine.substr(0, 2048), documentKind);
}

}  // namespace orvx
