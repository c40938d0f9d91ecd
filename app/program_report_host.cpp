/*
 * Answers the message reporter's questions about a circuit: which instance, file and line a
 * message belongs to, and whether a run or generation is under way. The describing methods turn
 * engine objects into plain report records and return a default record or an empty value for a
 * null object. In the other direction, AddErrorMessage passes warning lines on to an open AutoRun
 * output, and sanity and worst-case messages are handed to their recorders.
 */
#include "app/program_report_host.h"

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/error_texts.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/worst_case_driver.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/subckt_reader.h"
#include "shell/main_window/sanity_limits.h"

namespace orvx {

CThread* ProgramReportHost::CurrentCircuitContext() {
  CCTDoc* circuit = GetCurrentCircuitDocument();
  return circuit ? GetDocThread(circuit) : nullptr;
}

// The top level (instance 1) is always there, and its file is the document's.
bool ProgramReportHost::HasMacroInstances(CThread* context) { return context != nullptr; }

// Index 1 succeeds even when the context has no instance list; other indexes must be inside it, so
// with an instanceCount of 4 the indexes 2 and 3 are valid and 4 is refused. On refusal the output
// is left untouched.
bool ProgramReportHost::MacroInstance(CThread* context, int index, ReportMacroInstance* out) {
  if (!context || !out || index < 1) return false;
  const bool listed = context->instances && index < context->instanceCount;
  if (!listed && index != 1) return false;
  *out = ReportMacroInstance{};
  if (listed && index > 1) {
    // Inside a protected subcircuit the message describes the outermost
    // protected instance: the names within it are its text too.
    if (const int outermost = context->OutermostProtectedInstance(index)) {
      // All that follows describes the replacement: if instance 7 lies in protected instance 3,
      // the name, file and caller are those of 3.
      index = outermost;
      out->protectedText = true;
    }
  }
  if (listed) {
    // The namespace is needed because this class has a method of the same name, which hides the
    // type.
    const orvx::MacroInstance& instance = context->instances[index];
    out->name = instance.name ? instance.name : "";
    out->kind = instance.kind;
    out->fileIndex = instance.sourceIndex;
    if (const char* file = instance.owner ? GetAttributeText(instance.owner, kAttrIdFile) : nullptr)
      out->callerFile = file;
    if (const char* name = instance.owner ? GetAttributeText(instance.owner, kAttrIdName) : nullptr)
      out->callerName = name;
  }
  // Overrides the file index taken from the list, so the top level is reported under its
  // document's path when it has one.
  if (index == 1 && context->ownerDocument && !context->ownerDocument->pathName.empty())
    out->fileIndex = AddSourceName(context->ownerDocument->pathName.c_str());
  return true;
}

std::string ProgramReportHost::PartName(const DrawingItem* part) {
  const char* name = part ? GetAttributeText(part, kAttrIdPart) : nullptr;
  return name ? name : "";
}

int ProgramReportHost::PartTextLine(const DrawingItem* part) {
  if (!part || part->place.placeKind != kPlaceTextLine) return 0;
  const std::intptr_t line = PlaceItemNumber(part->place);
  return line >= 0 && line < 0x7fffffff ? static_cast<int>(line) + 1 : 0;
}

int ProgramReportHost::PartMacroIndex(const DrawingItem* part) {
  return part ? part->place.macroInstance : -1;
}

ReportGridText ProgramReportHost::DescribeGridText(const GridTextItem* text) {
  ReportGridText out;
  if (!text) return out;
  out.text = text->block.text ? text->block.text : "";
  out.macroIndex = text->place.macroInstance;
  out.sourceIndex = text->place.fileIndex;
  return out;
}

// The line is filled in for text line places alone; other kinds keep the record's default.
ReportSourcePos ProgramReportHost::DescribeSourcePos(const SourcePos* pos) {
  ReportSourcePos out;
  if (!pos) return out;
  out.kind = pos->placeKind;
  out.macroIndex = pos->macroInstance;
  out.sourceIndex = pos->fileIndex;
  if (pos->placeKind == kPlaceTextLine) {
    const std::intptr_t line = PlaceItemNumber(*pos);
    if (line >= 0 && line < 0x7fffffff) out.line = static_cast<int>(line) + 1;
  }
  return out;
}

ReportMeasure ProgramReportHost::DescribeMeasure(const MeasureStatement* measure) {
  ReportMeasure out;
  if (!measure) return out;
  out.text = measure->text;
  // Points into the statement, so the record must not be used after the statement is gone.
  out.pos = &measure->place;
  out.blockIndex = measure->block;
  return out;
}

// The index counts the blocks of the current circuit's run plot; with no such plot, or an index
// outside the list, the name is empty.
std::string ProgramReportHost::AnalysisBlockName(int index) {
  CThread* context = CurrentCircuitContext();
  const CG2DDoc* plot = context ? context->runPlotDocument : nullptr;
  if (!plot || index < 0 || index >= static_cast<int>(plot->measures.blocks.size())) return {};
  return plot->measures.blocks[static_cast<std::size_t>(index)].name;
}

// Strips line ends around the text, then lets through lines that begin with the warning word. If
// that word were "Warning", "Warning: node 5 floats" would go on as "%Wnode 5 floats", and a line
// without the word would be dropped.
void ProgramReportHost::AddErrorMessage(const std::string& text, CThread* context,
                                        const DrawingItem* /*part*/, const GridTextItem* /*grid*/,
                                        const SourcePos* place, bool /*raise*/, bool /*blankLine*/) {
  if (!AutoRunOutputOpen()) return;
  // Headings and notes of the error window stay there; a warning line
  // starts with the warning word.
  std::string line = text;
  while (!line.empty() && (line.front() == '\n' || line.front() == '\r')) line.erase(0, 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const std::string& word = WarningWord();
  if (line.size() <= word.size() || line.compare(0, word.size(), word) != 0) return;
  std::size_t start = word.size();
  while (start < line.size() && (line[start] == ' ' || line[start] == ':')) ++start;
  // At least one blank or colon must follow the word, so a longer word such as "Warnings" does not
  // count, nor does a warning with nothing after it.
  if (start == word.size() || start >= line.size()) return;
  ReportMessage(context, kReportNeverDialog | kReportNoErrorWindow, "W%SZ", place,
                ("%W" + line.substr(start)).c_str());
}

// The run flag alone would miss the time when an analysis is chosen and its circuit is still being
// generated, so that state is asked for as well.
bool ProgramReportHost::AnalysisRunActive() {
  if (RunFlags().runActive.load() != 0) return true;
  // An analysis start generating its circuit is part of its run.
  CThread* circuit = CurrentAnalysis().currentKind >= 0 ? CurrentCircuitContext() : nullptr;
  return circuit && circuit->generation.generating != 0;
}

// Despite its name it answers false while the message count of a generation is 0, and true from 1
// on.
bool ProgramReportHost::GeneratingCircuit(CThread* context) {
  // The first message of a generation may come in a box, which tells the
  // user the run failed; the rest go to the error window only, not one
  // box per bad line.
  return context && context->generation.generating != 0 && GenerationMessageCount() > 0;
}

bool ProgramReportHost::SanityReportWriting() { return SanityReport() != nullptr; }
// The namespace qualifier reaches the free function; without it the method would call itself
// without end.
void ProgramReportHost::WriteSanityMessage(const std::string& text) { orvx::WriteSanityMessage(text); }
bool ProgramReportHost::WorstCaseRecording() { return WorstCaseSinkActive(); }
void ProgramReportHost::RecordWorstCaseMessage(const std::string& caption, const std::string& text) {
  RecordWorstCaseSinkMessage(caption, text);
}

}  // namespace orvx
