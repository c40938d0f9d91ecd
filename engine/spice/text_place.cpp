/*
 * Builds messages about lines of SPICE text and keeps the one error place the program shows. The
 * message functions gather file, section, page and line from a text source and pass them on with
 * matching format codes. The place is a single record behind a lock, set either from a source's
 * current line or from a place handed in by other code, and read as a copy. A hold stops the
 * second way of setting it but not the first.
 */
#include "engine/spice/text_place.h"

#include <mutex>
#include <string>
#include <vector>

#include "circuit/sections.h"
#include "core/files/text_file.h"
#include "core/source_names/source_names.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// Guards the place and the hold flag together, so that the flag is tested and the place written in
// one step.
std::mutex g_placeLock;
TextErrorPlace g_place;
bool g_placeHeld = false;

}  // namespace

int ReportAtTextLine(CThread* context, const CTextFile* source, int message, std::string_view text,
                     std::initializer_list<ReportArg> values, const char* messageText,
                     const std::string& note, int lineIndex) {
  const std::string line(text.substr(0, text.find('\n')));
  std::string file, sectionName, pageName, number;
  // Points at the strings above, which must therefore live until the message call has used them.
  std::vector<std::pair<const char*, const std::string*>> lines;
  lines.push_back({"Text:", &line});
  if (source) {
    if (const char* name = GetSourceName(source->sourceIndex)) file = name;
    if (!file.empty()) lines.push_back({"File:", &file});
    const CThread* owner = source->document;
    if (owner) {
      if (owner->sectionCount >= 2) {
        if (const char* name = owner->GetSectionName(source->section)) sectionName = name;
        lines.push_back({"Section:", &sectionName});
      }
      if (const CircuitSection* section = owner->GetSection(source->section))
        if (const char* name = section->GetPageName(source->page)) pageName = name;
      // With a document, the page line is written even when the page has no name, whereas the file
      // line is left out when its name is empty.
      lines.push_back({"Page:", &pageName});
    }
    // Source lines count from 0 and messages from 1, so a logical line starting at 11 is shown as
    // 12.
    number = std::to_string((lineIndex >= 0 ? lineIndex : source->logicalFirstLine) + 1);
    lines.push_back({"Line:", &number});
  }
  // Each letter appended to codes below takes its argument from args in the same order, so the two
  // must grow together.
  std::string codes = messageText ? "%SZ" : "E";
  std::vector<ReportArg> args;
  if (messageText)
    args.emplace_back(messageText);
  else
    args.emplace_back(message);
  if (context) {
    // The macro instance the line belongs to names the macro in the message.
    codes += 'L';
    args.emplace_back(context->macroInstanceIndex);
  }
  for (const auto& [label, value] : lines) {
    codes += 'M';
    args.emplace_back(label);
    args.emplace_back(value->c_str());
  }
  if (!note.empty()) {
    codes += 'm';
    args.emplace_back(note.c_str());
  }
  // The values for the message's own format follow the coded arguments and add no letter.
  for (const ReportArg& value : values) args.push_back(value);
  return ReportMessageArgs(context, 0, codes.c_str(), args);
}

void ReportSpiceLineError(CThread* context, const CTextFile* source, std::string_view text) {
  ReportAtTextLine(context, source, 10931, text);
  if (source) MarkTextErrorPlace(*source);
}

void MarkTextErrorPlace(const CTextFile& source) {
  std::lock_guard<std::mutex> guard(g_placeLock);
  g_place.kind = 3;
  g_place.line = source.logicalFirstLine;
  g_place.document = source.document;
  g_place.documentKind = 2;
  g_place.section = source.section;
  g_place.page = source.page;
  g_place.column = 0;
}

void MarkSourceErrorPlace(const CThread& context, int level) {
  // Levels beyond the current include depth are not looked up, and an empty slot leaves the place
  // as it is.
  if (level < 0 || level >= kIncludeDepth || level > context.includeDepth) return;
  if (const CTextFile* source = context.includeStack[level]) MarkTextErrorPlace(*source);
}

TextErrorPlace LastTextErrorPlace() {
  std::lock_guard<std::mutex> guard(g_placeLock);
  return g_place;
}

// Puts the record back to its defaults; the hold stays as it was.
void ClearTextErrorPlace() {
  std::lock_guard<std::mutex> guard(g_placeLock);
  g_place = TextErrorPlace();
}

void HoldErrorPlace(bool held) {
  std::lock_guard<std::mutex> guard(g_placeLock);
  g_placeHeld = held;
}

void SetErrorPlace(const CThread& context, const SourcePos& place) {
  if (context.regeneratingSections) return;
  TextErrorPlace record;
  record.kind = place.placeKind;
  record.section = place.section;
  record.page = place.page;
  record.column = place.column;
  switch (place.placeKind) {
    case 1:
    case 4:
      record.object = place.object;
      break;
    case 2: {
      record.line = static_cast<std::int32_t>(PlaceItemNumber(place));
      record.fileIndex = place.fileIndex;
      if (place.fileIndex < 0) {
        // A line without a file of its own lives in the circuit of its scope:
        // the macro's circuit for an expanded macro, else this one.
        const int scope = place.macroInstance;
        const CCirThread* circuit = &context;
        // A scope below 2, past the instance table or without a macro circuit falls back to the
        // given context.
        if (scope >= 2 && scope < context.instanceCount && context.instances[scope].macroCircuit)
          circuit = context.instances[scope].macroCircuit;
        record.circuit = circuit;
      }
      break;
    }
    default:
      // A place of any other kind leaves the earlier record standing.
      return;
  }
  std::lock_guard<std::mutex> guard(g_placeLock);
  if (!g_placeHeld) g_place = record;
}

void CurrentLinePlace(const CThread& context, SourcePos& place) {
  const CTextFile* source = context.CurrentSource();
  if (!source) {
    InitTextPlace(&place, 2, context.macroInstanceIndex, 0, context.readerSection, 0, -1);
    return;
  }
  InitTextPlace(&place, 2, context.macroInstanceIndex, source->logicalFirstLine, source->section,
                source->page, source->sourceIndex);
}

}  // namespace orvx
