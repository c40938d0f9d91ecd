// The operating-point methods dialog without its window: the edited list
// of one analysis kind with the copy Cancel restores and the copy of the
// last timing test's results, the rows of its two lists, the commands, the
// timing test run through the plot document, and the main window's command
// that opens it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "engine/op/op_methods.h"

namespace orvx {

class CG2DDoc;
class CThread;

// Dialog template and controls.
inline constexpr int kOPMethodsDialog = 3372;
inline constexpr int kOPMethodsOrderedList = 3376;
inline constexpr int kOPMethodsAvailableList = 3377;
inline constexpr int kOPMethodsAdd = 3378;     // bitmap 625
inline constexpr int kOPMethodsRemove = 3379;  // bitmap 624
inline constexpr int kOPMethodsUp = 3373;      // bitmap 622
inline constexpr int kOPMethodsDown = 3374;    // bitmap 623
inline constexpr int kOPMethodsDefaults = 1348;
inline constexpr int kOPMethodsTest = 3375;

struct OPMethodRow {
  std::string text;  // ordered list: "%s\t%s\t%Id" of name, time and iterations
  int method = -1;   // the item data
};

// "Fail" for -2, else the seconds "%g".
std::string OPMethodTimeText(std::int32_t timeMs);

// Runs the analysis of the kind once on the plot document for the timing
// test: AC for 1, DC for 2, stability for 5, transient for 0, 3 and 4,
// nothing for other kinds; outside dynamic mode the document then refreshes
// its windows. The shell may register its own; the default runs the
// document's driver.
using OPMethodsTestRun = std::function<void(CG2DDoc& plot, int mainKind, bool dynamicMode)>;
void SetOPMethodsTestRun(OPMethodsTestRun run);  // null: the default

class OPMethodsDialogState {
 public:
  // Edits the list in place; the saved and results copies are taken now.
  // plot: the current analysis document the test runs on; mainKind and
  // dynamicMode as the main window's modes say.
  OPMethodsDialogState(OPMethodList* list, CG2DDoc* plot, int mainKind, bool dynamicMode);

  // Rebuilds both lists from the list (results carried first), selects the
  // first item of each and sets what is enabled.
  void FillLists();
  // Every slot takes the time and count of its method from the results copy.
  void CarryResults();
  // The order of the ordered list's items (their method codes) into the list.
  void ReadOrderFromList(const std::vector<int>& methods);

  // The commands; each does nothing while a test runs, and false then.
  bool Add();            // the available list's selection into the first empty slot
  bool Remove();         // the ordered list's selection out, the rest moved up
  bool Move(int delta);  // -1 up, +1 down; nothing at either end
  bool Defaults();
  bool Test();
  // OK keeps the edits; Cancel writes the saved copy back. False during a test.
  bool Ok() const;
  bool Cancel();
  bool Testing() const;

  // The two tab stops of the ordered list, in dialog units: the name column
  // as wide as the widest name plus "XX", the time column as wide as the
  // widest time text plus "XX". width measures a text in pixels.
  std::array<int, 2> TabStops(const std::function<int(const std::string&)>& width, int baseUnitX) const;

  OPMethodList* list;
  OPMethodList saved;
  OPMethodList results;
  std::vector<OPMethodRow> ordered, available;
  int orderedSelection = -1, availableSelection = -1;
  bool addEnabled = false, editEnabled = false;  // edit: up, down and remove
  // Called around the test run (the window disables and enables controls).
  std::function<void(bool running)> onTestRunning;

 private:
  CG2DDoc* plot_;
  int mainKind_;
  bool dynamicMode_;
};

// What the main window's command needs of the shell.
class IOPMethodsCommandHost {
 public:
  virtual ~IOPMethodsCommandHost() = default;
  // The main context of the top circuit or text document; null when none.
  virtual CThread* TopDocThread() = 0;
  virtual bool DynamicMode() = 0;
  virtual bool DynamicRunShown() = 0;
  virtual bool ActiveDocIsCircuit() = 0;
  virtual bool RunInProgress() = 0;
  virtual bool RunPaused() = 0;
  // The current analysis document; null when none.
  virtual CG2DDoc* CurrentPlotDocument() = 0;
  virtual int MainAnalysisKind() = 0;
  virtual CThread* BeginCircuitChange() = 0;
  virtual void EndCircuitChange(CThread* context, int flag) = 0;
  virtual void OnCircuitEdited(CThread* context, int mode) = 0;
  // Shows the dialog modally over the state.
  virtual void ShowDialog(OPMethodsDialogState& state) = 0;
};

// The shell's host of the command; null (the default) keeps it disabled.
IOPMethodsCommandHost* OPMethodsCommandHost();
void SetOPMethodsCommandHost(IOPMethodsCommandHost* host);

// Command 3371 is enabled when the top document has a current list and a
// dynamic run is shown or, in dynamic mode, a circuit document is active,
// and no run is in progress or paused.
bool OperatingPointMethodsEnabled(IOPMethodsCommandHost& host);
// Command 3371: the dialog over the top document's current list.
void OnOperatingPointMethods(IOPMethodsCommandHost& host);

}  // namespace orvx
