// [Watch] and [Breakpoint]: each analysis's watch list and breakpoint list,
// one section per analysis kind. Files of 7.x keep a single watch format
// for all analyses; indexes keep their gaps, so an expression read at index
// 5 comes back at index 5.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/settings_codecs.h"
#include "core/profile/number_format.h"
#include "core/profile/value_encodings.h"

namespace orvx {

using circuit_file::AtLeast;
using circuit_file::Before;
using circuit_file::NextKey;

namespace {

// No index of a list read from a file goes past this: a damaged line
// ("Expr[2000000000]") must not allocate without bound.
constexpr long kMaxListIndex = 10000;

bool SkipsWatchSections(CircuitFileContext& file) {
  return !file.cirDoc || !file.cirDoc->Analysis(kAnalysisTransient) || file.Has(kOpenNoAnalysisWindows);
}

// The index of "NAME[i]" (key upper case), -1 when the key is another one
// or the index is negative or too large.
long IndexOf(const char* key, const char* name) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(key, name, n) != 0 || key[n] != '[') return -1;
  char* end = nullptr;
  const long index = std::strtol(key + n + 1, &end, 10);
  if (end == key + n + 1 || *end != ']' || end[1] != 0) return -1;
  return index >= 0 && index < kMaxListIndex ? index : -1;
}

bool IsTrue(const char* value) { return strcasecmp(value, "True") == 0; }

// The settings of the analysis an "Analysis" key names; null for a keyword
// of no analysis the circuit has.
AnalysisSettings* NamedAnalysis(CCirDoc& doc, const char* keyword) {
  const int kind = AnalysisFromKeyword(keyword);
  return kind >= 0 && kind <= kAnalysisStability ? doc.Analysis(kind) : nullptr;
}

// Entry index of a list read from a file, the list growing to hold it.
template <class List>
typename List::reference EntryAt(List& list, long index) {
  if (list.size() <= static_cast<std::size_t>(index)) list.resize(static_cast<std::size_t>(index) + 1);
  return list[static_cast<std::size_t>(index)];
}

void ReadPlacement(const char* value, WindowPlacement& placement) {
  ParseWindowPlacement(value, &placement);
  placement.length = placement.right != placement.left ? kWindowPlacementLength : 0;
}

int WriteWatch(CircuitFileContext& file) {
  CCirDoc& doc = *file.cirDoc;
  if (Before(file, 7)) return 0;
  const int last = LastAnalysisKindForVersion(file.version);
  bool any = false;
  for (int kind = 0; kind <= last; ++kind)
    if (const AnalysisSettings* s = doc.Analysis(kind); s && s->watch.used) any = true;
  if (!any) return 0;
  if (Before(file, 8)) {
    file.WriteSectionHeader("Watch");
    file.WriteValue("Format", doc.Analysis(kAnalysisTransient)->watch.format.text);
  }
  for (int kind = 0; kind <= last; ++kind) {
    const AnalysisSettings* s = doc.Analysis(kind);
    if (!s || !s->watch.used) continue;
    const WatchSettings& w = s->watch;
    file.WriteSectionHeader("Watch");
    file.WriteAnalysis(kind);
    if (AtLeast(file, 8)) file.WriteValue("Format", w.format.text);
    for (std::size_t j = 0; j < w.expressions.size(); ++j)
      if (!w.expressions[j].empty())
        file.WriteIndexedValue("Expr", static_cast<int>(j), w.expressions[j].c_str());
    file.WriteInt("ExprPercentWidth", w.exprPercentWidth);
    if (AtLeast(file, 8)) {
      if (w.showWin) file.WriteValue("ShowWin", "True");
      file.WriteWindowPlacement("Window Placement", w.placement);
      if (w.showWinProbe) file.WriteValue("ShowWin Probe", "True");
      file.WriteWindowPlacement("Window Placement Probe", w.placementProbe);
    }
  }
  return file.status;
}

int ReadWatch(CircuitFileContext& file) {
  CCirDoc& doc = *file.cirDoc;
  WatchSettings* watch = nullptr;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANALYSIS")) {
      AnalysisSettings* s = NamedAnalysis(doc, value);
      watch = s ? &s->watch : nullptr;
      if (watch) watch->used = 1;
      continue;
    }
    if (!std::strcmp(key, "FORMAT")) {
      if (watch) {
        SetFormatSpec(&watch->format, value);
      } else {
        // A single format for every analysis: the layout of 7.x files.
        for (int kind = 0; kind <= kAnalysisStability; ++kind)
          if (AnalysisSettings* s = doc.Analysis(kind)) {
            SetFormatSpec(&s->watch.format, value);
            s->watch.used = 1;
          }
      }
      continue;
    }
    if (!watch) continue;
    if (!std::strcmp(key, "EXPRPERCENTWIDTH")) {
      const long share = std::strtol(value, nullptr, 10);
      watch->exprPercentWidth = share >= 1 && share <= 100 ? static_cast<std::int32_t>(share) : 80;
    } else if (!std::strcmp(key, "SHOWWIN")) {
      watch->showWin = IsTrue(value);
    } else if (!std::strcmp(key, "SHOWWIN PROBE")) {
      watch->showWinProbe = IsTrue(value);
    } else if (!std::strcmp(key, "WINDOW PLACEMENT")) {
      ReadPlacement(value, watch->placement);
    } else if (!std::strcmp(key, "WINDOW PLACEMENT PROBE")) {
      ReadPlacement(value, watch->placementProbe);
    } else if (const long index = IndexOf(key, "EXPR"); index >= 0) {
      EntryAt(watch->expressions, index) = value;
    }
  }
  return file.status;
}

// Both arrays of a list read take the larger of their two lengths.
void EvenOut(BreakpointTexts* list) {
  if (!list) return;
  const std::size_t n = std::max(list->texts.size(), list->checks.size());
  list->texts.resize(n);
  list->checks.resize(n, 0);
}

bool HasBreakpoint(const BreakpointTexts& list) {
  for (std::size_t i = 0; i < list.texts.size(); ++i)
    if (!list.texts[i].empty() || (i < list.checks.size() && list.checks[i])) return true;
  return false;
}

int WriteBreakpoints(CircuitFileContext& file) {
  CCirDoc& doc = *file.cirDoc;
  if (Before(file, 7)) return 0;
  const int last = LastAnalysisKindForVersion(file.version);
  for (int kind = 0; kind <= last; ++kind) {
    const AnalysisSettings* s = doc.Analysis(kind);
    if (!s || !HasBreakpoint(s->breakpoints)) continue;
    const BreakpointTexts& list = s->breakpoints;
    file.WriteSectionHeader("Breakpoint");
    file.WriteAnalysis(kind);
    for (std::size_t l = 0; l < list.texts.size(); ++l) {
      if (!list.texts[l].empty()) file.WriteIndexedValue("BP", static_cast<int>(l), list.texts[l].c_str());
      if (l < list.checks.size() && list.checks[l])
        file.WriteIndexedValue("Check", static_cast<int>(l), "True");
    }
  }
  return file.status;
}

int ReadBreakpoints(CircuitFileContext& file) {
  CCirDoc& doc = *file.cirDoc;
  BreakpointTexts* list = nullptr;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANALYSIS")) {
      EvenOut(list);
      AnalysisSettings* s = NamedAnalysis(doc, value);
      list = s ? &s->breakpoints : nullptr;
      continue;
    }
    if (!list) continue;
    if (const long index = IndexOf(key, "BP"); index >= 0) {
      EntryAt(list->texts, index) = value;
    } else if (const long check = IndexOf(key, "CHECK"); check >= 0) {
      EntryAt(list->checks, check) = IsTrue(value) ? 1 : 0;
    }
  }
  EvenOut(list);
  return file.status;
}

}  // namespace

int ReadWriteWatchSection(CircuitFileContext& file) {
  if (SkipsWatchSections(file)) return file.Writing() ? 0 : file.SkipSection();
  return file.Writing() ? WriteWatch(file) : ReadWatch(file);
}

int ReadWriteBreakpointSection(CircuitFileContext& file) {
  if (SkipsWatchSections(file)) return file.Writing() ? 0 : file.SkipSection();
  return file.Writing() ? WriteBreakpoints(file) : ReadBreakpoints(file);
}

}  // namespace orvx
