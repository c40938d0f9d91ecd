/*
 * Turns row counts into the editor's layout and applies typed values to the state a CThread holds.
 * The layout and title functions only compute; the three edits check the row first, then overwrite
 * each copy they keep, so a refused edit leaves the context as it was. Making initial conditions
 * takes two steps in order: InitialConditionLines formats the values and wraps each kind through
 * WrapInitialConditionLine, then AppendInitialConditions hands the finished lines to the page one
 * at a time.
 */
#include "digital/state_variables_editor.h"

#include <algorithm>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "digital/digital_network.h"
#include "digital/digital_state.h"
#include "engine/context/thread.h"
#include "engine/spice_edits/text_page_append.h"

namespace orvx {

// Counts of 20, 6 and 3 give 20 rows, 8 of them shown, and a last first row of 12. A largest count
// of 5 gives 5 rows shown, no scroll bar and a dialog 3 pitches shorter.
StateRowsLayout LayoutStateRows(int analogNodes, int branches, int digitalNodes, int analysisKind) {
  StateRowsLayout layout;
  layout.rowCount = std::max({0, analogNodes, branches, digitalNodes});
  layout.lastFirstRow = std::max(0, layout.rowCount - kStateRowsShown);
  layout.scrollBar = layout.rowCount > kStateRowsShown - 1;
  layout.rowsShown = std::min(layout.rowCount, kStateRowsShown);
  layout.shortenPitches = layout.scrollBar ? 0 : kStateRowsShown - layout.rowCount;
  const bool dcSweep = analysisKind == kAnalysisDC;
  layout.editsReadOnly = dcSweep;
  layout.stateButtons = !dcSweep;
  return layout;
}

std::string StateVariablesTitle(const CThread& t) {
  if (t.analysisKind == kAnalysisTransient && t.time >= t.lastTimePoint) {
    char text[64];
    std::snprintf(text, sizeof text, "Time =%g", t.time);
    return text;
  }
  return "Operating Point State Variables";
}

namespace {

// Grows the vector with zeros up to the index, so a copy shorter than the solution can still take
// the value. The result compares with what was there, or with 0 for an entry just created.
bool Store(std::vector<double>& v, int index, double value) {
  if (index < 0) return false;
  const auto i = static_cast<std::size_t>(index);
  if (v.size() <= i) v.resize(i + 1, 0.0);
  const bool changed = v[i] != value;
  v[i] = value;
  return changed;
}

}  // namespace

bool EditNodeVoltage(CThread& t, int k, double value) {
  if (k < 1 || static_cast<std::size_t>(k) >= t.solution.size()) return false;
  // Compared before the first Store, which overwrites the old value.
  const bool changed = t.solution[static_cast<std::size_t>(k)] != value;
  Store(t.solution, k, value);
  Store(t.acceptedSolution[0], k, value);
  Store(t.acceptedSolution[1], k, value);
  return changed;
}

bool EditBranchCurrent(CThread& t, int analogNodes, int k, double value) {
  const int index = analogNodes + k;
  // The test of k keeps row 0 from reaching the last node voltage: with 5 analog nodes, row 1 is
  // entry 6 and row 0 would be entry 5.
  if (k < 1 || static_cast<std::size_t>(index) >= t.solution.size()) return false;
  const bool changed = t.solution[static_cast<std::size_t>(index)] != value;
  Store(t.solution, index, value);
  Store(t.acceptedSolution[0], index, value);
  return changed;
}

bool EditDigitalState(CThread& t, int node, std::string_view text, bool* changed) {
  if (changed) *changed = false;
  DigitalNetwork* net = t.digitalNetwork.get();
  if (!net || node < 1 || node > net->NodeCount || text.empty()) return false;
  const int level = DigitalStateFromChar(static_cast<unsigned char>(text[0]));
  if (level < 0) return false;
  const auto n = static_cast<std::size_t>(node);
  // The strength bits come from the present word, while the change is judged against the projected
  // one.
  const int word = (net->NodeState[n] & kStrengthMask) | level;
  if (changed) *changed = net->NodeProjected[n] != word;
  net->NodeState[n] = net->NodePrevious[n] = net->NodeProjected[n] = static_cast<std::int16_t>(word);
  return true;
}

std::string WrapInitialConditionLine(const std::vector<std::string>& items, int width) {
  std::string text = ".IC";
  std::size_t lineStart = 0;
  bool lineHasItem = false;
  for (const std::string& item : items) {
    // The first item is never moved down, so ".IC" does not stand alone on a line. At width 20,
    // two 7-character items bring the line to 17; a third would make 24 and goes to the next line.
    // An item is never split, and a width of 0 or less turns wrapping off.
    if (width > 0 && lineHasItem && text.size() - lineStart + item.size() > static_cast<std::size_t>(width)) {
      text += "\r\n+ ";
      // Starts the count at the "+", so the two characters of the continuation mark are part of
      // the line's length.
      lineStart = text.size() - 2;
      // The item's own leading blank is not repeated after "+ ".
      text += item.substr(!item.empty() && item[0] == ' ' ? 1 : 0);
      continue;
    }
    text += item;
    lineHasItem = true;
  }
  return text;
}

std::vector<std::string> InitialConditionLines(const InitialConditionValues& values, int width) {
  std::vector<std::string> lines;
  char item[512];
  auto add = [&](std::vector<std::string>& items) {
    if (!items.empty()) lines.push_back(WrapInitialConditionLine(items, width));
  };
  std::vector<std::string> items;
  for (const auto& [name, value] : values.voltages)
    if (!name.empty()) {
      std::snprintf(item, sizeof item, " V(%s)=%s", name.c_str(), value.c_str());
      items.emplace_back(item);
    }
  add(items);
  items.clear();
  for (const auto& [name, letter] : values.digital)
    if (!name.empty()) {
      std::snprintf(item, sizeof item, " D(%s)=%c", name.c_str(), letter);
      items.emplace_back(item);
    }
  add(items);
  items.clear();
  for (const auto& [name, value] : values.currents)
    if (!name.empty()) {
      std::snprintf(item, sizeof item, " I(%s)=%s", name.c_str(), value.c_str());
      items.emplace_back(item);
    }
  add(items);
  return lines;
}

int AppendInitialConditions(CThread& t, int section, int page, const std::vector<std::string>& lines) {
  int first = -1;
  for (const std::string& line : lines) {
    const int at = AppendTextLine(t, section, page, line, true);
    if (at < 0) return -1;
    // Keeps the index of the first line only; an empty list leaves it at -1.
    if (first < 0) first = at;
  }
  return first;
}

}  // namespace orvx
