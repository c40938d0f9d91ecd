// Dot commands of circuit texts during section set-up: which lines reach
// which reader, in which mode and with which place; the walk over a
// section's grid texts; text lines kept as items; .IC and .NODESET lines.
#include <string>

#include "core/errors/result_codes.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "engine/context/thread.h"
#include "engine/gen/dialect_translation.h"
#include "engine/gen/dialog_definitions.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/include_stack.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/dot_keywords.h"

namespace orvx {
namespace {

// Only spaces and tabs are dropped, not line breaks, so a grid text that opens with an empty line
// is not taken for a dot statement.
std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The file name of a .LIB line: for a text line cut at the first line end
// and, after its last double quote, at the first ";"; what follows the
// keyword, cleaned.
std::string LibraryName(CThread& context, std::string line, std::size_t keyword, bool textLine) {
  IGenerationServices& services = GenerationServices();
  services.SubstituteDefinitions(context, line, 4);
  if (textLine) {
    const std::size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) line.erase(end);
    const std::size_t quote = line.rfind('"');
    // Starting the search at the last quote keeps a semicolon inside a quoted file name. In .LIB
    // "a;b.lib" ; note the cut falls at the second semicolon; without any quote the first one ends
    // the name.
    const std::size_t semi = line.find(';', quote == std::string::npos ? 0 : quote);
    if (semi != std::string::npos) line.erase(semi);
  }
  // The length test matters because substr throws when its start lies past the end, which the cuts
  // above can cause.
  std::string name = keyword < line.size() ? line.substr(keyword) : std::string();
  services.CleanFileName(name);
  return name;
}

}  // namespace

// Returns 1 when the statement was settled here, with its code in *result, and 0 when the line is
// no dot statement or is left to the caller; *result is then untouched. A settled statement may
// well have been skipped: with a nonzero depth most branches answer 1 with code 0 and do nothing.
// Callers must therefore test the return value before they look at the code.
int DispatchDotLine(CThread& context, std::string_view line, const SourcePos& place, int depth,
                    int definitionsOnly, int* result) {
  IGenerationServices& services = GenerationServices();
  GenerationGlobals& globals = Generation();
  const bool attributeDialog = services.AttributeDialogOpen();
  const bool textLine = place.placeKind == kPlaceTextLine;
  line = SkipBlanks(line);
  if (line.empty() || line[0] != '.') return 0;
  int code = 0;
  auto done = [&](int c) {
    if (result) *result = c;
    return 1;
  };

  if (MatchDotKeyword(line, kDotDefine)) {
    if (depth != 0) return done(0);
    // While an attribute dialog is open, a definition standing in a grid text is accepted unread,
    // unless another section is being processed.
    if (place.placeKind == kPlaceGridText && attributeDialog && !globals.otherSection) return done(0);
    return done(services.ReadDefinitionLine(context, line, 3, place));
  }
  if (MatchDotKeyword(line, kDotParameters)) {
    // True for a top-level line of a section other than the current one. Such a line is read at
    // once as a definition, just as when the otherSection flag is set.
    const bool topOther =
        place.macroInstance <= 1 && place.section != context.generation.currentSection && !attributeDialog;
    if (depth == 0 && (globals.otherSection || topOther))
      return done(services.ReadDefinitionLine(context, line, 3, place));
    // Here the parameters are not evaluated; the text line is stored as an item with its place.
    // Grid texts get past this test with code 0, since they are in the item list already.
    if ((context.generation.netlistExport || place.macroInstance > 1 || attributeDialog) && textLine) {
      AddTextLineItem(context, line, place.fileIndex, place.macroInstance, place.section, place.page,
                      static_cast<int>(PlaceItemNumber(place)), &code);
      return done(code);
    }
    return done(0);
  }
  if (MatchDotKeyword(line, kDotArray) || MatchDotKeyword(line, kDotVar)) {
    if (depth == 0) code = services.ReadDotCommand(context, SetUpReader::kArrayOrVar, line, place);
    return done(code);
  }
  if (MatchDotKeyword(line, kDotMeasure)) {
    if (depth != 0 || definitionsOnly) return done(0);
    std::string text(line);
    // Substitution works on a copy and is limited to text lines of SPICE documents, so statements
    // from a schematic reach the reader with their definition names still in them.
    if (context.documentKind == kDocSpiceText && textLine && services.TextRunCommand() != 19605)
      services.SubstituteDefinitions(context, text, 0);
    // Probe suffixes of other dialects (VDB(OUT), IM(R1)) read as printed
    // rows read them; a text without one keeps its own spelling.
    std::string probes = text;
    bool converted = false;
    if (const int rc = ConvertProbeFunctions(context, probes, &converted)) return done(rc);
    if (converted) text = std::move(probes);
    // A row of 0 or more means a measure block is open, and the statement then goes to the block's
    // reader; -1 means it stands alone.
    const SetUpReader reader =
        context.measureBlockRow >= 0 ? SetUpReader::kMeasureInBlock : SetUpReader::kMeasure;
    return done(services.ReadDotCommand(context, reader, text, place));
  }
  if (MatchDotKeyword(line, kDotBeginMeasure)) {
    // When one of these conditions fails the line still counts as handled, with code 0, so the
    // caller does not go on to treat it as an unknown statement.
    if (depth == 0 && !definitionsOnly && context.contextIndex == 0 && services.AnalysisObjectExists(context))
      code = services.ReadDotCommand(context, SetUpReader::kBeginMeasure, line, place);
    return done(code);
  }
  if (MatchDotKeyword(line, kDotEndMeasure)) {
    if (depth != 0 || definitionsOnly) return done(0);
    // A closing line with no open block is an error only in the context with index 0, with an
    // analysis object present, and for macro instance 1 only while no run is in progress. The
    // quiet counter suppresses the message, not the error code.
    if (context.contextIndex == 0 && services.AnalysisObjectExists(context) &&
        context.measureBlockRow == -1 && (!services.RunInProgress() || place.macroInstance != 1)) {
      if (!Services::ReportHost().QuietCounter(0)) {
        const std::string text(line);
        ReportMessage(&context, 0, "WE", &place, kMsgEndMeasureAlone, text.c_str());
      }
      code = kErrAlreadyReported;
    }
    // The block is closed even after an error, so later measure statements go to the plain reader
    // again.
    context.measureBlockRow = -1;
    return done(code);
  }
  if (MatchDotKeyword(line, kDotWarning)) {
    if (depth == 0 && !definitionsOnly)
      code = services.ReadDotCommand(context, SetUpReader::kWarning, line, place);
    return done(code);
  }
  if (MatchDotKeyword(line, kDotParam)) {
    if (depth == 0) code = services.ReadDotCommand(context, SetUpReader::kParam, line, place);
    return done(code);
  }
  if (MatchDotKeyword(line, kDotLoadOp)) {
    if (depth == 0 && !definitionsOnly) context.loadOperatingPoint = 1;
    return done(0);
  }
  if (MatchDotKeyword(line, kDotPath)) {
    // Neither depth nor definitionsOnly is looked at here; only the macro instance decides, and
    // lines inside macros are accepted without effect.
    if (place.macroInstance == 1) code = AddDotPathStatement(&context, line);
    return done(code);
  }
  if (MatchDotKeyword(line, kDotInclude)) {
    if (depth != 0) return done(0);
    std::string name;
    code = ResolveIncludeNameReported(context, name, nullptr, line, nullptr);
    if (code == 0 && !name.empty()) {
      if (context.includeDepth < 0) {
        // A grid text: no text is being read, so the file is read here.
        code = ReadIncludedDefinitions(context, name, place.macroInstance, definitionsOnly);
      } else {
        // A text line: the reader goes on in the file.
        code = PushIncludeFile(context, name);
        // After the push the current source is the file just opened, so this records the included
        // file and not the one holding the statement.
        if (code == 0)
          if (CTextFile* file = context.CurrentSource())
            context.generation.includeList.push_back(file->sourceIndex);
      }
    }
    return done(code);
  }
  if (const std::size_t n = MatchDotKeyword(line, kDotLibrary)) {
    if (depth == 0) {
      // n is the length of the matched keyword, and the name is whatever follows it.
      const std::string name = LibraryName(context, std::string(line), n, textLine);
      std::string path;
      code = FindLineLibrary(context, name, path);
      if (code == 0) code = AddLibrary(context, path, 0, 1);
    }
    return done(code);
  }
  if (MatchDotKeyword(line, kDotSkipLLoop)) return done(0);
  if (MatchDotKeyword(line, kDotTr) || MatchDotKeyword(line, kDotReltol)) {
    // In a text document, inside a macro or in a definitions-only pass these statements are
    // accepted and skipped.
    if (IsSchematicContext(context) && depth == 0 && !definitionsOnly && place.macroInstance == 1)
      code = services.ReadDotCommand(context, SetUpReader::kTrOrReltol, line, place);
    return done(code);
  }
  if (MatchDotKeyword(line, kDotHelp)) {
    // The reader's result is dropped on purpose of the flow here: a help statement never stops the
    // set-up.
    services.ReadDotCommand(context, SetUpReader::kHelp, line, place);
    return done(0);
  }
  // Only statements that no branch above matched get here. The note does not settle the line, so 0
  // is still returned; during a regeneration of sections the note is left out.
  if (IsSchematicContext(context) && !context.regeneratingSections)
    NoteSchematicAnalysisCommand(context, line, place);
  return 0;
}

// Walks the grid texts of one macro instance and returns the first error met. While the error
// window is collecting, the walk goes on after an error so that later ones are reported too;
// otherwise it stops at the first.
int ReadGridTextDotLines(CThread& context, int kind, int level, int definitionsOnly) {
  const int section = context.GetActiveSectionIndexOf(level);
  const bool collecting = Services::ReportHost().IsErrorWindowCollecting();
  int first = 0, last = 0;
  for (CNode* node = context.gridTexts.head; node; node = node->next) {
    const auto* text = static_cast<const GridTextItem*>(node);
    if (text->place.macroInstance != level || !text->block.text) continue;
    // A negative section means the level has none of its own, and the current section decides
    // whether the text is enabled.
    if (!context.IsGridTextEnabled(text, section >= 0 ? section : context.generation.currentSection))
      continue;
    if (text->place.placeKind == kPlaceTextLine) continue;  // lines of text pages are read with their page
    const bool bound = text->place.placeKind == kPlaceDrawingItem;
    // Kind 1 reads the texts that are not bound to a drawing item, and other values read only the
    // bound ones. Covering both takes two calls.
    if ((kind == 1) == bound) continue;
    SourcePos place;
    PlaceOfGridText(&place, text);
    int code = 0;
    if (DispatchDotLine(context, text->block.text, place, 0, definitionsOnly, &code) && code != 0) {
      if (first == 0) first = code;
      // Running out of memory ends the walk even while errors are being collected.
      if (!collecting || code == kErrOutOfMemory) break;
    }
    last = code;
  }
  return first ? first : last;
}

// Reads nothing but definitions, from the top-level grid texts enabled in the given section. It
// calls the definition reader directly, so the dialog and section tests of DispatchDotLine do not
// apply. The first failure ends it.
int ReadGridTextDefinitions(CThread& context, int section) {
  IGenerationServices& services = GenerationServices();
  for (CNode* node = context.gridTexts.head; node; node = node->next) {
    const auto* text = static_cast<const GridTextItem*>(node);
    if (text->place.macroInstance != 1 || !text->block.text || text->place.placeKind != kPlaceGridText) continue;
    if (!context.IsGridTextEnabled(text, section)) continue;
    const std::string_view line = SkipBlanks(text->block.text);
    if (!MatchDotKeyword(line, kDotDefine)) continue;
    SourcePos place;
    PlaceOfGridText(&place, text);
    if (const int code = services.ReadDefinitionLine(context, line, 3, place)) return code;
  }
  return 0;
}

GridTextItem* AddTextLineItem(CThread& context, std::string_view line, int sourceIndex, int level,
                              int section, int page, int lineNumber, int* result) {
  if (result) *result = 0;
  std::string text(line);
  // During a regeneration of sections a model statement is read at once, and the stored item
  // carries the word blank in its stead. The item keeps the line's place, but its text no longer
  // matches a dot keyword, so the model is not read from it again.
  if (context.regeneratingSections && MatchDotKeyword(text, kDotModel)) {
    SourcePos place;
    InitTextPlace(&place, kPlaceTextLine, level, lineNumber, section, page, sourceIndex);
    if (const int code = GenerationServices().ReadModelStatement(context, text, place)) {
      if (result) *result = code;
      return nullptr;
    }
    text = "blank";
  }
  GridTextItem* item = AddStatementText(context, text);
  if (!item) {
    if (result) *result = kErrOutOfMemory;
    return nullptr;
  }
  // AddStatementText gave the item the place of the current line; the caller's values replace it.
  InitTextPlace(&item->place, kPlaceTextLine, level, lineNumber, section, page, sourceIndex);
  return item;
}

// Both statement kinds go through one reader, taken from the top-level texts that are enabled in
// the current section. The first failure ends the walk, and its code is turned into the
// already-reported one so that callers do not report it twice.
int ReadInitialConditionLines(CThread& context) {
  IGenerationServices& services = GenerationServices();
  ScopedPrompt prompt(kPromptInitialConditions);
  // Each generation keeps the statements it reads (else every generation
  // added its statements to the last one's).
  context.nodeConditions.FreeNodeConditionStatements();
  for (CNode* node = context.gridTexts.head; node; node = node->next) {
    const auto* text = static_cast<const GridTextItem*>(node);
    if (text->place.macroInstance != 1 || !text->block.text) continue;
    if (!context.IsGridTextEnabled(text, context.generation.currentSection)) continue;
    std::string line(SkipBlanks(text->block.text));
    if (!MatchDotKeyword(line, kDotNodeset) && !MatchDotKeyword(line, kDotIc)) continue;
    // The substitution changes only the local copy; the grid text keeps its definition names for
    // the next generation.
    services.SubstituteDefinitions(context, line, 18);
    SourcePos place;
    PlaceOfGridText(&place, text);
    if (const int code = services.ReadDotCommand(context, SetUpReader::kInitialCondition, line, place)) {
      if (code != kErrAlreadyReported) ReportMessage(&context, 0, "E", code);
      return kErrAlreadyReported;
    }
  }
  return 0;
}

}  // namespace orvx
