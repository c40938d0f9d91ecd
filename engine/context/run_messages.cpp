/*
 * Formats a run's message once and hands the same text to whichever sinks are usable, and builds
 * and follows the place records that tell where a circuit text came from. A place's object word
 * holds either a pointer or a plain number, and only the place kind tells which, so code here
 * looks at the kind before it uses the word. The chain walk depends on that to step from record to
 * record. The functions in the engine namespace check a source index against the table's current
 * size before they pass it on.
 */
#include "engine/context/run_messages.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "catalog/analysis_kinds.h"
#include "core/errors/error_texts.h"
#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"

namespace orvx {

void CThread::RunMessage(unsigned flags, const char* format, ...) {
  if (!format) return;
  CG2DDoc* plot = runPlotDocument;
  // Only the kinds with a plot document of their own write numeric output;
  // the transfer-function and sensitivity results are shown in their own
  // windows.
  const bool outputUsable =
      plot && !plot->suppress[0] && !plot->suppress[1] && plot->analysisKind < kAnalysisKindCount;
  const bool statusUsable = GetRunHost().StatusBarShown();
  const bool anySink = (outputUsable && (flags & (kRunMsgNumericOutput | kRunMsgOutputFile))) ||
                       (statusUsable && (flags & kRunMsgStatus));
  const int verbose = VerboseLevel();
  // Leaves before the formatting when nobody would receive the text. An error-window request
  // passes even without a plot document, since that sink depends on neither usability test.
  if (!anySink && !(flags & kRunMsgErrorWindow) && verbose == 0) return;

  char buffer[kRunMessageBufferSize];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 999 characters plus the terminating zero, so every sink gets the same
  // shortened text.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);

  if ((flags & kRunMsgNumericOutput) && outputUsable && caseNumber < 100) {
    textOutput += "    ";
    textOutput += buffer;
    textOutput += "\r\n";
  }
  // Unlike the numeric output above, the file gets no added line end: the format has to bring its
  // own.
  if ((flags & kRunMsgOutputFile) && outputUsable && plot->numericOutputFile && outputFile) {
    bool warning = false;
    if (!(HasErrorMark(buffer, true, &warning) && warning)) errorWritten = 1;
    std::fputs(buffer, outputFile);
  }
  if ((flags & kRunMsgStatus) && statusUsable) Services::Status().SetPrompt(buffer);
  if (flags & kRunMsgErrorWindow)
    Services::ReportHost().AddErrorMessage(buffer, this, nullptr, nullptr, nullptr, false, false);
  if (verbose == 1) {
    // Runs last because it changes the buffer, so the other sinks have already had the text
    // without the added line end. With 998 characters the newline goes to index 998 and the zero
    // to 999; with 999 characters nothing is added.
    std::size_t n = std::strlen(buffer);
    // The line end goes in only when the buffer has room for it.
    if ((n == 0 || buffer[n - 1] != '\n') && n + 1 < sizeof buffer) {
      buffer[n] = '\n';
      buffer[n + 1] = '\0';
    }
    VerboseLog("%s", buffer);
  }
}

void InitTextPlace(PlaceRecord* place, int kind, int level, std::intptr_t itemOrLine, int section, int page,
                   int sourceIndex) {
  if (!place) return;
  place->placeKind = kind;
  place->macroInstance = level;
  place->object = PlaceItemWord(itemOrLine);
  place->section = section;
  place->page = page;
  place->column = 0;
  place->fileIndex = sourceIndex;
}

void PlaceOfGridText(PlaceRecord* place, const GridTextItem* text) {
  if (!place || !text) return;
  const PlaceRecord& own = text->place;
  const int kind = own.placeKind;
  const bool bound = (kind == kPlaceGridText || kind == kPlaceDrawingItem) && own.object != nullptr;
  place->placeKind = kind;
  place->macroInstance = own.macroInstance;
  // A bound kind without an object falls back to the text itself, while a text line keeps its word
  // even when that is null, because there it is a line number.
  place->object = (bound || kind == kPlaceTextLine) ? own.object : const_cast<GridTextItem*>(text);
  place->section = own.section;
  place->page = own.page;
  place->column = 0;
  place->fileIndex = own.fileIndex;
}

SourcePos SourcePos::ForLimits(int area, int index, int column, int sourceIndex) {
  SourcePos place;
  place.placeKind = kPlaceLimits;
  place.macroInstance = area;
  place.object = PlaceItemWord(static_cast<std::int32_t>(index));
  place.section = column;
  place.fileIndex = sourceIndex;
  return place;
}

SourcePos SourcePos::ForSource(int kind, int instance, const char* name) {
  SourcePos place;
  place.placeKind = kind;
  place.macroInstance = instance;
  place.fileIndex = name ? AddSourceName(name) : -1;
  return place;
}

SourcePos SourcePos::FromPart(const DrawingItem* part) {
  SourcePos place;
  if (!part) return place;
  const PlaceRecord& own = part->place;
  place.placeKind = own.placeKind;
  place.macroInstance = own.macroInstance;
  // The object is a line number here, not an address, so it is carried over as a number.
  if (own.placeKind == kPlaceTextLine)
    place.object = PlaceItemWord(static_cast<std::int32_t>(PlaceItemNumber(own)));
  else if (own.placeKind == kPlaceGridText || own.placeKind == kPlaceDrawingItem)
    place.object = const_cast<DrawingItem*>(part);
  place.section = own.section;
  place.page = own.page;
  place.fileIndex = own.fileIndex;
  return place;
}

namespace {
// The place of the record a kind-1 or kind-4 object points to: the list tag
// at the head of every item and grid text says which record it is.
const PlaceRecord* PlaceOfLinkedRecord(const void* object) {
  // The object must be the address of a live list node, as its tag is read at once. Line numbers
  // do not get here: the caller returns on a text line first.
  const auto* node = static_cast<const CNode*>(object);
  if (node->kind == kTagDrawingItem) return &static_cast<const DrawingItem*>(node)->place;
  if (node->kind == kTagGridText) return &static_cast<const GridTextItem*>(node)->place;
  return nullptr;
}
}  // namespace

// For example, a kind 1 place pointing to a drawing item whose own place is kind 2 gives 1 on the
// second pass. A record that points to itself is looked at 1001 times and then gives 0.
int ValueRefIsNumeric(const PlaceRecord& origin) {
  const PlaceRecord* at = &origin;
  for (int step = 0; step <= kMaxOriginChain; ++step) {
    if (at->placeKind != kPlaceGridText && at->placeKind != kPlaceDrawingItem)
      return at->placeKind == kPlaceTextLine ? 1 : 0;
    if (!at->object) return 0;
    at = PlaceOfLinkedRecord(at->object);
    if (!at) return 0;
  }
  return 0;
}

namespace engine {
namespace {
// With 3 entries the indices 0 to 2 pass; the -1 that places use for no source throws, as does any
// index while the table is empty.
void CheckSourceIndex(int sourceIndex) {
  const int count = GetSourceNameTable().Count();
  if (sourceIndex < 0 || sourceIndex >= count)
    throw std::out_of_range("source index " + std::to_string(sourceIndex) +
                            " outside the source-name table (" + std::to_string(count) + " entries)");
}
}  // namespace

int GetSourceFlag(int sourceIndex) {
  CheckSourceIndex(sourceIndex);
  // The orvx qualifier is needed: the bare name would find this function again and recurse without
  // end.
  return orvx::GetSourceFlag(sourceIndex);
}

void SetSourceFlag(int sourceIndex, int value) {
  CheckSourceIndex(sourceIndex);
  orvx::SetSourceFlag(sourceIndex, value);
}

void SetSourcePassword(int sourceIndex, const ScrambledText& password) {
  CheckSourceIndex(sourceIndex);
  orvx::SetSourcePassword(sourceIndex, password);
}

ScrambledText GetSourcePassword(int sourceIndex) {
  CheckSourceIndex(sourceIndex);
  ScrambledText copy;
  orvx::GetSourcePassword(copy, sourceIndex);
  return copy;
}
}  // namespace engine

int CompareDoubles(const void* a, const void* b) {
  const double x = *static_cast<const double*>(a);
  const double y = *static_cast<const double*>(b);
  // Compares instead of returning a difference, which as an int would turn 1.25 against 1.0 into 0
  // and make them equal.
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

}  // namespace orvx
