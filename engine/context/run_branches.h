// Run storage of a plot document: the sizing of the point store and of the
// curves' branch tables before a run, the branches a run opens (one per
// case: temperature, step case, Monte Carlo run, second DC sweep value), the
// point counting of a curve inside its branch, and which branch a stored
// point belongs to. The case selection of the plot pages (which stored
// branches match a choice of temperature, run, step values ...) sits here
// too, since it reads nothing but the branch records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvx {

class CG2DDoc;
class CThread;
struct BranchRecord;
struct PlotWaveform;
struct PlotRowExtra;

// Status prompt while the store is sized or restarted.
inline constexpr int kPromptPreparingStorage = 17918;

// Case kinds: the dimensions of the branch space (also the axis choices of
// the plot pages).
inline constexpr int kCaseKindTemperature = 1;
inline constexpr int kCaseKindCurve = 2;
inline constexpr int kCaseKindMonteCarlo = 3;
inline constexpr int kCaseKindRun = 5;
inline constexpr int kCaseKindSecondSweep = 6;
inline constexpr int kCaseKindStepRow = 1000;  // + row
inline constexpr int kCaseStepRows = 52;

// What a plot document keeps about the branch slots of its runs.
struct RunStorageState {
  std::int32_t branchSlots = 0;     // slots allocated
  std::int32_t firstSlotOfRun = 0;  // first slot of the present run
  std::int32_t severalBranches = 0;
  std::int32_t runNumber = 1;  // the run's number in the sequence of kept runs
  std::int32_t runCounter = 1;
  // The curves keep the points of the runs before (accumulated plots):
  // their point counters, extents and branch tables are not reset.
  std::int32_t accumulating = 0;
  // Simulated failure of the next sizing (tests of the out-of-memory path).
  std::int32_t failNextSizing = 0;
};

// The next point of the curve's current branch for the context: 1 when its
// index was reserved, 0 when the store stores nothing more (failed store, or
// the counter would overflow).
int AdvancePointCount(CG2DDoc& document, CThread* context, int curve);
// The point index the context's next point of the curve is stored at (the
// counter AdvancePointCount has just raised).
int CurrentPointIndex(CG2DDoc& document, CThread* context, int curve);
// Makes room for one more point at the end of the context's branch by
// moving the later branches' points up by one; the caller advances the count.
void OpenPointSlot(CG2DDoc& document, CThread* context, int curve);
// The first branch whose range holds the point, -1 when none.
int FindBranchOfPoint(const CG2DDoc& document, int point, int curve);
// Opens the branch's point window in every curve for the context's case:
// after each curve's newest point in the document's store, or from 0 in a
// store of the context's own. 0 or 15002.
int OpenBranchWindows(CG2DDoc& document, CThread* context, int branch);
// Records the values and indices the document's stepped rows have now in
// the branch (nothing for an optimizer run or while sliders drive it); the
// branch's opening does it, and a case that applies its steps after the
// opening does it again.
void RecordBranchSteps(CG2DDoc& document, int branch);
int FindBranchOfPoint(const PlotWaveform& curve, int point);
// A context's run values (TSTART, TMAX and the run's span, and the texts
// of the .define values stepped runs vary) kept while the runs of a
// finished analysis are looked at one by one, then put back.
struct SavedRunValues {
  double startTime = 0, stopTime = 0, runSpan = 0;
  bool saved = false;
  // Each definition a run's stepped value was written into, by name, with
  // the text it had before the first such write.
  std::vector<std::pair<std::string, std::string>> definitions;
};
void SaveRunValues(const CThread& context, SavedRunValues& saved);
// Branch b of the document into the context: the value of every enabled
// stepped .define of the document in that branch written into its
// definition ("%.17g"; the definition's own text kept in saved), and the
// run range the branch recorded (none recorded: the range stays).
void SelectRunValues(CThread& context, SavedRunValues& saved, CG2DDoc& document, int branch);
void RestoreRunValues(CThread& context, SavedRunValues& saved);
// The first point of the branch that holds the point; when none holds it,
// that of the last branch (0 without branches).
int FirstPointOfBranchAt(const CG2DDoc& document, int curve, int point);
// Points of the context's branch so far, less one.
int BranchPointSpan(CG2DDoc& document, CThread* context, int curve);
// The value of a column at the k-th point of a branch of the curve.
double GetBranchPointValue(CG2DDoc& document, int column, int k, int curve, int branch);
// Forgets every stored run but keeps the store's first block (its spill
// file stays and its slots are reused from slot 0).
void ClearStoredRuns(CG2DDoc& document);

// ---- case selection

// Which dimensions a document's branches vary in.
struct CaseDimensions {
  bool temperatureList = false;
  int temperatures = 0;
  bool monteCarlo = false;
  int monteCarloCases = 0;
  int runsKept = 0;  // "any run kept" when above 0
  bool secondSweep = false;
  int secondSweepValues = 0;
  bool stepping = false;
  bool linkedSteps = false;
  // Per step row: bound (tested by the lookups) and its number of values;
  // present rows are bound with more than one step.
  bool stepBound[kCaseStepRows] = {};
  int stepValues[kCaseStepRows] = {};
  int stepRowsListed = 0;

  bool StepPresent(int row) const {
    return stepping && row >= 0 && row < kCaseStepRows && stepBound[row] && stepValues[row] > 1;
  }
};
// What the document's settings and step rows say.
CaseDimensions DocumentCaseDimensions(const CG2DDoc& document);

// The index of the first stored branch that matches the selection exactly
// (an All index other than a step row's matches nothing); -1 when none.
int FindBranch(const CG2DDoc& document, const CaseDimensions& dims, const PlotRowExtra& selection);
// Gives each branch the temperature-list index of its own temperature when
// the index it recorded names another entry (runs whose temperature the
// list's counter did not follow), so a temperature choice finds them.
void IndexBranchTemperatures(CG2DDoc& document);
// Value of a branch in a case kind (1.0 for any other kind).
double BranchValueOfKind(const CG2DDoc& document, int branch, int kind);
// The label of a case kind (temperature, case, run, the second sweep
// variable's name, a step row's parameter name); none for another kind.
inline constexpr int kLabelRunId = 20961;
inline constexpr int kLabelTemperatureId = 20962;
inline constexpr int kLabelAllId = 20963;  // the All entry of a case combo
inline constexpr int kLabelCaseId = 20964;
inline constexpr int kLabelSecondSweepId = 20965;
std::optional<std::string> CaseKindName(CG2DDoc& document, int kind);
// Number of case rows a page needs.
int CaseRowCount(const CaseDimensions& dims);
// Largest scroll position of a grid of pairs.
int LargestScrollPosition(int pairs, int columns, int visibleRows);
// With linked steps, the index chosen in one step row goes to every present
// step row.
void CopyLinkedStep(const CaseDimensions& dims, PlotRowExtra& selection, int changedRow);

// ---- the case selector's grid (the widgets are the window layer's)

// The combo and label ids of a case kind's pair on a page or dialog (rows 50
// and 51 of the distortion and stability runs share ids with the second
// sweep, which those runs never have); 0 for a kind without a pair.
struct CaseControlIds {
  int combo = 0, label = 0;
};
CaseControlIds CaseControls(int kind);
inline constexpr int kCaseScrollBarId = 20611;
// The kinds of the pairs a selector places, in grid order: kept run,
// temperature, every present step row below the listed-row count, the
// Monte Carlo case (when the selector uses it), the second sweep.
std::vector<int> CasePairKinds(const CaseDimensions& dims, bool usesMonteCarlo);
// The cell of grid slot k: column k mod columns, row k div columns less the
// scroll position; visible when that row is one of the visible rows.
struct CaseCell {
  int column = 0, row = 0;
};
CaseCell CaseSlotCell(int slot, int columns, int scroll);
bool CaseSlotVisible(int slot, int columns, int visibleRows, int scroll);
// The scroll position after a scroll request (line up 0, line down 1, page
// up 2, page down 3, thumb position 4, thumb track 5), within 0 .. largest.
int CaseScrollPosition(int position, int request, int thumb, int visibleRows, int largest);

}  // namespace orvx
