// Where a line of SPICE text came from, for messages and for highlighting:
// messages about a line carry its text, file, section, page and line number;
// the error place records the line the text window shows after a failure.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/report/report_message.h"
#include "engine/context/run_messages.h"

namespace orvx {

class CCirThread;
class CTextFile;
class CThread;

// Message about a line of text: the numbered message (or, with message 0, the
// given text itself) with the context lines "Text:" (the text up to its first
// line feed), "File:", "Section:" (a page of a document with two or more
// sections), "Page:" and "Line:" (the source's first line plus 1); `values`
// feed the message's format; a `note` (lines of its own) comes last; `line`
// names another line of the source than its logical line's first (0-based).
// Returns ReportMessage's result.
int ReportAtTextLine(CThread* context, const CTextFile* source, int message, std::string_view text,
                     std::initializer_list<ReportArg> values = {}, const char* messageText = nullptr,
                     const std::string& note = {}, int line = -1);

// CThread::ReportSpiceLineError: message 10931 about the line, which then
// becomes the error place.
void ReportSpiceLineError(CThread* context, const CTextFile* source, std::string_view text);

// The place of the error being shown: kind 3 (a text line of a source), 2
// (a text line given by a place) or 1 and 4 (a part or bound text to
// select), the line, the document and its kind (2 when none), section, page
// and column. A place-given line names where it lives: the source file
// (fileIndex) or, without one, the circuit of its scope.
struct TextErrorPlace {
  std::int32_t kind = 0;
  std::int32_t line = 0;
  CThread* document = nullptr;
  std::int32_t documentKind = 2;
  std::int32_t section = 0;
  std::int32_t page = 0;
  std::int32_t column = 0;
  const void* object = nullptr;         // kinds 1 and 4: the item to select
  const CCirThread* circuit = nullptr;  // kind 2 without a source file
  std::int32_t fileIndex = -1;          // kind 2: the source file of the line
};
// Sets the program's error place to the source's current logical line.
void MarkTextErrorPlace(const CTextFile& source);
// CThread::MarkSourceErrorPlace: the same for the source at an include level.
void MarkSourceErrorPlace(const CThread& context, int level);
TextErrorPlace LastTextErrorPlace();
void ClearTextErrorPlace();
// CThread::SetErrorPlace: records a message's place so the editor can show
// it (a part or bound text is selected; a text line is recorded with the
// circuit or file it lives in). Nothing is recorded while the place is held
// (an earlier place is still being shown) or while definitions are
// regenerated.
void SetErrorPlace(const CThread& context, const SourcePos& place);
void HoldErrorPlace(bool held);

// CThread::CurrentLinePlace: a text-line place (kind 2) of the current
// source's logical line in the current macro instance.
void CurrentLinePlace(const CThread& context, SourcePos& place);

}  // namespace orvx
