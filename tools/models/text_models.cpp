/*
 * Turns the .MODEL statements of SPICE text into models of a binary library.
 * ConvertTextDocumentToLibrary takes the text of a document's page, has AddTextModelsToLibrary
 * fill an empty library from it and writes that library only if no error came back. Each statement
 * is parsed into the context's model list, bound to a temporary record, copied and cleared away
 * again, so the context serves as scratch space and must not hold model entries its caller still
 * needs.
 */
#include "tools/models/text_models.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "catalog/model_types.h"
#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/spice/if_block_state.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_line_reader.h"
#include "tools/models/model_library.h"

namespace orvx {
namespace {

// Whether the statement starts with the dot keyword; the reader upper-cases
// statements, but a library written in lower case must convert the same
// when the case is kept.
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  line.remove_prefix(first);
  if (line.size() < keyword.size() || !str_equal_nocase(line.substr(0, keyword.size()), keyword))
    return false;
  // The keyword must end the line or be followed by a blank, a tab or a parenthesis, so .MODELS is
  // not taken for .MODEL.
  return line.size() == keyword.size() || line[keyword.size()] == ' ' || line[keyword.size()] == '\t' ||
         line[keyword.size()] == '(';
}

// One model read alone into the library; false when the library could not
// take it.
bool CopyModel(CThread& context, int entryIndex, CLBRDoc& library) {
  int result = 0;
  ModelRecord* record = BindTemporaryModel(context, entryIndex, &result);
  if (!record) return true;  // a model in error is skipped like its line
  bool added = true;
  // A record without a model type gives it through kind: 105 means type 5. The range test comes
  // before the table lookup, and a type without the library flag is skipped as a success.
  const int type = record->modelType >= 0 ? record->modelType : record->kind - 100;
  if (type >= 0 && type < kModelTypeRows && (ModelTypeRow(type).TypeFlags & kTypeLibrary)) {
    LibraryModel* model = library.AddNewModel(type);
    if (!model) {
      added = false;
    } else {
      // The shorter of the two lists sets the limit; cells beyond it keep the defaults AddNewModel
      // gave them.
      const int cells = std::min<int>(model->valueCount, static_cast<int>(record->ModelValues.size()));
      for (int i = 0; i < cells; ++i) model->values[i] = record->ModelValues[static_cast<std::size_t>(i)];
      const std::string& name = CurrentModelList(context).entries[static_cast<std::size_t>(entryIndex)].name;
      // With the whole field cleared and at most 23 characters copied, the name stays terminated;
      // longer names are cut.
      std::memset(model->name, 0, sizeof model->name);
      std::memcpy(model->name, name.data(), std::min<std::size_t>(name.size(), kLibraryNameSize - 1));
      library.modified = true;
    }
  }
  FreeTemporaryModel(record);
  return added;
}

}  // namespace

int AddTextModelsToLibrary(CThread& context, std::string_view text, CLBRDoc& library) {
  CTextFile source;
  if (const int code = source.OpenMemoryText(text)) return code;
  IfBlockState conditions;
  conditions.context = &context;
  int depth = 0;
  int code = 0;
  while (HasMoreLines(source)) {
    std::optional<std::string> line;
    const int read = ReadSpiceLine(source, line, kReadStatement, &conditions);
    if (read != 0) {
      if (read != kEndOfData) code = read;
      break;
    }
    if (!line) continue;
    if (StartsWithKeyword(*line, ".SUBCKT")) {
      ++depth;
      continue;
    }
    if (StartsWithKeyword(*line, ".ENDS")) {
      // A stray .ENDS must not take depth below 0, or the models after it would be skipped as if
      // inside a subcircuit.
      depth = std::max(0, depth - 1);
      continue;
    }
    if (depth != 0 || !StartsWithKeyword(*line, ".MODEL")) continue;
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = 1;
    place.object = PlaceItemWord(source.logicalFirstLine);
    int entryIndex = -1;
    const int statement = ReadModelStatement(context, 0, *line, place, 0, &entryIndex);
    // A statement that fails is dropped and reading goes on; a model the library could not take
    // ends the loop.
    const bool usable = statement == 0 && entryIndex >= 0;
    const bool kept = !usable || CopyModel(context, entryIndex, library);
    // Each model is read alone: the table holds one statement at a time.
    FreeModelRecords(context);
    CurrentModelList(context).FreeEntries();
    if (!kept) {
      code = kErrOutOfMemory;
      break;
    }
  }
  source.Close();
  return code;
}

int ConvertTextDocumentToLibrary(CCTDoc& document, const std::string& libraryPath) {
  CThread* context = GetDocThread(&document);
  if (!context) return kErrOutOfMemory;
  CircuitPage* page = context->GetPage(0, 0);
  std::string text;
  if (page && page->textWindow)
    text = page->textWindow->GetText();
  else if (page && page->pageData)
    text = page->pageData;
  CLBRDoc library;
  int code = AddTextModelsToLibrary(*context, text, library);
  const char* source = document.pathName.c_str();
  if (code != 0) {
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), code, source);
    code = kErrAlreadyReported;
  } else if (const int written = library.WriteLibraryFile(libraryPath)) {
    // WriteLibraryFile reports some failures itself, and those get no second message. Either way
    // kErrAlreadyReported is returned, so a caller need not report again.
    if (written != kErrAlreadyReported)
      ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), written, libraryPath.c_str());
    code = kErrAlreadyReported;
  }
  // The conversion read the text into the document's context.
  constexpr unsigned kClearModelsRead = 64;
  // Reached after a failed conversion or write as well, so the context is cleared in those cases
  // too.
  ClearGenerated(*context, kClearModelsRead);
  return code;
}

}  // namespace orvx
