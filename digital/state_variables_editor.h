// What the state variables editor does to a context, without its window:
// the row layout, the title, the edits of a voltage, a current or a digital
// state, and the ".IC" lines made from the values the context holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;

inline constexpr int kStateRowsShown = 8;

struct StateRowsLayout {
  int rowCount = 0;            // the largest of the three columns' counts
  int lastFirstRow = 0;        // the scroll range's end: row count - 8, at least 0
  bool scrollBar = false;      // shown with more than 7 rows
  int rowsShown = 0;           // rows with visible controls
  int shortenPitches = 0;      // the dialog is shorter by this many row pitches
  bool editsReadOnly = false;  // a DC sweep: values cannot be edited and
  bool stateButtons = true;    // Zero, Read, Write and Create .IC are off
};
StateRowsLayout LayoutStateRows(int analogNodes, int branches, int digitalNodes, int analysisKind);

// "Time =%g" with the present time during a transient run that has reached
// its last accepted point, else "Operating Point State Variables".
std::string StateVariablesTitle(const CThread& t);

// Row k (from 1) of the voltage column: solution entry k, kept also in the
// two copies of the solution the context holds; the current column's row k
// is entry (analog nodes + k), kept in the first copy only. True when the
// value differs from the one held.
bool EditNodeVoltage(CThread& t, int k, double value);
bool EditBranchCurrent(CThread& t, int analogNodes, int k, double value);

// A digital node's state from the first letter typed: that level with the
// node's present strength, stored as its present, previous and projected
// word. *changed tells whether it differs from the projected word; false
// (nothing stored) for a text that starts with no state letter.
bool EditDigitalState(CThread& t, int node, std::string_view text, bool* changed);

// One ".IC" line from " V(%s)=%s"-style items, continued on a new line
// beginning "+ " ("\\r\\n+ " inserted) where it would grow beyond width.
std::string WrapInitialConditionLine(const std::vector<std::string>& items, int width);

// Named values of the three kinds; an empty name is left out.
struct InitialConditionValues {
  std::vector<std::pair<std::string, std::string>> voltages;  // name, formatted value
  std::vector<std::pair<std::string, char>> digital;          // name, state letter
  std::vector<std::pair<std::string, std::string>> currents;  // part name, formatted value
};
// Up to three lines, each starting ".IC": the voltages, the digital
// states, the currents; a kind without entries gives no line.
std::vector<std::string> InitialConditionLines(const InitialConditionValues& values, int width);

// Appends the lines at the end of the page as one grouped edit; the line
// index of the first, or -1 for a page without an editor (nothing written).
int AppendInitialConditions(CThread& t, int section, int page, const std::vector<std::string>& lines);

}  // namespace orvx
