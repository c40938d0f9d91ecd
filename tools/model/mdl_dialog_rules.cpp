/*
 * Holds the decisions behind the small dialogs as plain functions over numbers, texts and
 * documents. A step run is the one piece with a life of its own: Start saves the parameter's
 * value, Next moves it on, and either passing the end or Stop puts the saved value back. The part
 * functions work on the document's owned parts and keep its current part and modified mark in
 * step.
 */
#include "tools/model/mdl_dialog_rules.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"

namespace orvx {

// ---------------------------------------------------------------- stepping

MdlStepRun::StartResult MdlStepRun::Start(double& value, double from, double to, double step,
                                          bool multiplying) {
  // Both refusals return before any member or the value is written, so a run already under way is
  // left as it was.
  if (step == 0) return kZeroStep;
  // The run always goes upwards, which is why Next compares with the upper end alone and the step
  // loses its sign. From 10 to 1 by -3 gives 1, 4, 7, 10, and the next step, 13, ends the run.
  if (to < from) std::swap(from, to);
  // Multiplying by a factor of at most 1, or from zero or below, never
  // passes the end: such a run would step for ever.
  if (multiplying && (std::fabs(step) <= 1 || from <= 0)) return kNeverEnds;
  stepping = true;
  saved = value;
  end = to;
  size = std::fabs(step);
  multiply = multiplying;
  value = from;
  return kStarted;
}

bool MdlStepRun::Next(double& value) {
  if (!stepping) return false;
  // A value already above the end is not moved; the test below then ends the run.
  if (value <= end) value = multiply ? value * size : value + size;
  if (value > end) {
    value = saved;
    stepping = false;
  }
  return stepping;
}

void MdlStepRun::Stop(double& value) {
  // Without this test a late cancel would overwrite the value with the one saved by an earlier
  // run.
  if (!stepping) return;
  value = saved;
  stepping = false;
}

MdlStepMemory& RememberedMdlStep() {
  // One object for the whole program, so whatever one dialog stores the next one finds.
  static MdlStepMemory memory;
  return memory;
}

// ---------------------------------------------------------------- search

std::vector<MdlFoundPart> FindMdlParts(CMDLDoc& doc, const std::string& text, int field, bool wildcard) {
  const std::string pattern(str_trim_blanks(text));
  std::vector<MdlFoundPart> found;
  for (const auto& owned : doc.parts) {
    MdlPart& part = *owned;
    const std::string* texts[4] = {&part.name, &part.source, &part.memo, &part.author};
    for (int f = 0; f < 4; ++f) {
      if (field != kFindAll && field != f) continue;
      const std::string& candidate = *texts[f];
      // An empty field is passed over before matching, so even a pattern that matches anything
      // does not find it.
      if (candidate.empty() || !str_match(candidate.c_str(), pattern.c_str(), wildcard ? 1 : 0)) continue;
      found.push_back({&part, f == kFindName ? part.name : part.name + "\t[" + candidate + "]"});
      // A part is listed once, under the first field that matches in the order name, source, memo,
      // author.
      break;
    }
  }
  return found;
}

// ---------------------------------------------------------------- scale

bool MdlManualRangesGood(const MdlGraph& graph, const std::string texts[4]) {
  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = ParseNumber(texts[i].c_str());
  const bool xLog = (graph.logFlags & 2) != 0, yLog = (graph.logFlags & 1) != 0;
  // Only equal ends are refused, not reversed ones: 10 and 1 pass.
  if (v[0] == v[1] || (xLog && (v[0] <= 0 || v[1] <= 0))) return false;
  if (v[2] == v[3] || (yLog && (v[2] <= 0 || v[3] <= 0))) return false;
  return true;
}

// ---------------------------------------------------------------- parts list

void CopyMdlPartsInto(CMDLDoc& target, const std::vector<const MdlPart*>& parts) {
  // Copies first: the source may be the target, whose list grows.
  std::vector<std::unique_ptr<MdlPart>> copies;
  for (const MdlPart* source : parts) {
    auto copy = std::make_unique<MdlPart>();
    CopyPart(*copy, *source);
    copies.push_back(std::move(copy));
  }
  for (auto& copy : copies) target.parts.push_back(std::move(copy));
  target.modified = true;
  if (!target.currentPart && target.PartCount() > 0) target.currentPart = target.Part(0);
}

void DeleteMdlParts(CMDLDoc& doc, const std::vector<MdlPart*>& parts) {
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    // Looked up anew for each part because earlier erasures shift the indices. A part listed twice
    // or foreign to the document gives -1 and is skipped.
    const int index = doc.IndexOfPart(*it);
    if (index < 0) continue;
    // The successor is fetched before the erase, while the old part still holds its place. The
    // erase destroys the part, so the caller's pointer to it is dead afterwards.
    if (doc.currentPart == *it) doc.currentPart = doc.Part(index + 1);
    doc.parts.erase(doc.parts.begin() + index);
    doc.modified = true;
  }
  if (!doc.currentPart) doc.currentPart = doc.Part(0);
}

// ---------------------------------------------------------------- curves

bool SplitMdlCurveEntry(const std::string& entry, std::string* x, std::string* y) {
  // "Ic vs. Vbe" gives "Ic" and "Vbe". Without the separator both outputs stay untouched.
  const std::size_t at = entry.find(" vs. ");
  if (at == std::string::npos) return false;
  *x = entry.substr(0, at);
  *y = entry.substr(at + 5);
  return true;
}

int AddMdlCurveEntry(std::vector<std::string>& entries, const std::string& x, const std::string& y) {
  const std::string entry = x + " vs. " + y;
  // The comparison is exact, so a difference in case or blanks makes a new entry.
  if (std::find(entries.begin(), entries.end(), entry) != entries.end()) return -1;
  entries.push_back(entry);
  return static_cast<int>(entries.size()) - 1;
}

// ---------------------------------------------------------------- export

int MdlSeparatorRadio(char separator) {
  switch (separator) {
    case '\t':
      return 0;
    case ';':
      return 1;
    case ',':
      return 2;
    case ' ':
      return 3;
    default:
      return 4;
  }
}

char MdlSeparatorOfRadio(int radio, const std::string& other) {
  static const char kSeparators[4] = {'\t', ';', ',', ' '};
  if (radio >= 0 && radio < 4) return kSeparators[radio];
  return other.empty() ? ' ' : other[0];
}

std::string MdlDefaultExportFile(const std::string& documentPath) {
  const std::size_t dot = documentPath.find_last_of('.');
  const std::size_t slash = documentPath.find_last_of('/');
  // A dot counts only after the last slash: "/a.b/model" becomes "/a.b/model.txt", not "/a.txt".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? documentPath.substr(0, dot) : documentPath) + ".txt";
}

}  // namespace orvx
