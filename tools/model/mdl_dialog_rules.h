// What the model program window's small dialogs decide, without a window:
// the parameter step run, the part search, the manual scale's range check,
// the parts list's copy and delete between documents, the split of a
// curve entry and the separators and file name of the data export.
#pragma once

#include <string>
#include <vector>

#include "tools/model/mdl_document.h"

namespace orvx {

// ---------------------------------------------------------------- stepping

// One stepping run of a parameter: started with a range, each further
// step moves the value on, and passing the end puts back the value from
// before the run.
struct MdlStepRun {
  bool stepping = false;
  bool multiply = true;
  double saved = 0, end = 0, size = 0;

  enum StartResult { kStarted, kZeroStep, kNeverEnds };
  // A run from `from` to `to` by `step` (the two ends ordered); a zero
  // step changes nothing, and so does a multiplying run that could never
  // pass its end (a factor of at most 1 in size, or a start at or below 0).
  StartResult Start(double& value, double from, double to, double step, bool multiplying);
  // The next value; false when the run passed its end and ended.
  bool Next(double& value);
  // Cancel: the value from before the run, the run ended.
  void Stop(double& value);
};

// What the step dialog keeps while the program runs: the stepping mode of
// the last run (multiply at start), the range texts and the parameter of
// the last OK.
struct MdlStepMemory {
  bool multiply = true;
  std::string from, to, step, parameter;
};
MdlStepMemory& RememberedMdlStep();

// ---------------------------------------------------------------- search

// Fields of the part search: name, source, memo, author, or all four.
enum MdlFindField { kFindName, kFindSource, kFindMemo, kFindAuthor, kFindAll };
struct MdlFoundPart {
  MdlPart* part = nullptr;
  std::string entry;  // the name, or "name\t[matching text]"
};
// The parts whose chosen texts hold the text (trimmed; without case),
// or match it as a wildcard pattern, in document order.
std::vector<MdlFoundPart> FindMdlParts(CMDLDoc& doc, const std::string& text, int field, bool wildcard);

// ---------------------------------------------------------------- scale

// The four range texts (x min, x max, y min, y max) as the manual scale
// dialog takes them: false when an axis has equal ends or a logarithmic
// axis an end that is not positive.
bool MdlManualRangesGood(const MdlGraph& graph, const std::string texts[4]);

// ---------------------------------------------------------------- parts list

// Copies the parts, in the order given, to the end of target; the first
// part becomes current when target had none. Marks target modified.
void CopyMdlPartsInto(CMDLDoc& target, const std::vector<const MdlPart*>& parts);
// Deletes the parts: a current part hands that role to the part after it,
// and the first part becomes current when none is left. Marks modified.
void DeleteMdlParts(CMDLDoc& doc, const std::vector<MdlPart*>& parts);

// ---------------------------------------------------------------- curves

// A curve entry "X vs. Y" split at the first " vs. "; false without one.
bool SplitMdlCurveEntry(const std::string& entry, std::string* x, std::string* y);
// Adds "X vs. Y" to the entries unless it is there: its index, or -1.
int AddMdlCurveEntry(std::vector<std::string>& entries, const std::string& x, const std::string& y);

// ---------------------------------------------------------------- export

// The export dialog's separators: tab, ";", ",", blank, or another
// character (radio 4); an empty other edit gives a blank.
int MdlSeparatorRadio(char separator);
char MdlSeparatorOfRadio(int radio, const std::string& other);
// The proposed export file: the document's path with the extension "txt".
std::string MdlDefaultExportFile(const std::string& documentPath);

}  // namespace orvx
