// The worst-case and sensitivity dialog (template 16901): the target's
// outputs and methods, the toleranced inputs with their table entries, the
// sort column, Calc, the tolerance and format dialogs, and Close, which
// stores the tolerance table and, for a SPICE text circuit, writes its
// ".sens" line. The calculation and the dialogs it opens are reached
// through hooks, so the window holds no run logic of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "circuit/worst_case_settings.h"
#include "core/commands/command_ids.h"
#include "engine/analysis/stepping/worst_case_rows.h"
#include "desktop/gui/dialog2.h"

class QLabel;
class QListWidget;
class QTableWidget;

namespace orvx {

inline constexpr int kWorstCaseDialog = 16901;
// Main-frame commands that open the dialog.
// The run command whose accelerator also calculates.

inline constexpr int kWcDoSensBox = 16904, kWcDoRssBox = 16905, kWcDoEvaBox = 16906, kWcDoEvaoBox = 16907,
                     kWcDoMcaBox = 16908, kWcInputList = 16909, kWcEstimateBox = 16911, kWcOutputList = 16912,
                     kWcCalcButton = 16913, kWcTileBox = 16914, kWcSortList = 16916,
                     kWcToleranceButton = 16917, kWcExcelBox = 16918, kWcFormatButton = 16919,
                     kWcUpdatePlotBox = 16920, kWcPrintRssBox = 16921, kWcPrintEvaBox = 16922,
                     kWcPrintMcDetailBox = 16923, kWcPrintChangeBox = 16924, kWcPrintValueBox = 16925,
                     kWcPrintPercentBox = 16926, kWcCloseButton = 8, kWcHelpButton = 9, kWcInputLabel = 16910,
                     kWcSortLabel = 16915, kWcOutputLabel = 16947;
// The output list's context menu commands.
inline constexpr int kWcDeleteOutput = 100, kWcGetOutput = 101, kWcListedOutput = 102;
inline constexpr int kStrOutputHeading = 16933;
// Status pane 1 is sized for this text.
inline constexpr const char* kWcCaseCounterSample = "Case 10000 of 10000";

struct WorstCaseDialogHooks {
  // Calc: the calculation on the dialog's rows and settings.
  std::function<void()> calculate;
  // The tolerance dialog on the table copy (true on OK); the format dialog
  // on the settings (true on OK).
  std::function<bool(ToleranceTable&)> toleranceDialog;
  std::function<bool(WorstCaseSettings&)> formatDialog;
  // The tolerance cell dialog (true on OK).
  std::function<bool(ToleranceCell&)> cellDialog;
  // Close: the table copy goes back to the circuit; the ".sens" line of a
  // SPICE text circuit in operating-point mode.
  std::function<void(const ToleranceTable&)> storeTable;
  std::function<void(const std::string&)> writeSensLine;
  // "Get...": a performance function for the text; the expressions the
  // context menu lists (102 and up).
  std::function<std::string(const std::string&)> performanceFunction;
  std::function<std::vector<std::string>()> listedExpressions;
  // The circuit's tolerance entries a row's text is refreshed from.
  const std::vector<CircuitToleranceEntry>* toleranceEntries = nullptr;
  std::string calcShortcut;  // the accelerator text of 16068, if any
  bool batchMode = false;    // Calc and Close without the user
};

// What the enable rule of the two main-frame commands looks at.
struct WorstCaseCommandState {
  bool dynamicRunShown = false;
  int analysisKind = -1;      // 0 transient, 1 AC, 2 DC; -1 none current
  bool plotRunFlags = false;  // either of the plot window's run-state flags
  bool documentExists = false;
  bool documentBusy = false;  // the analysis document's own state flag
  bool batchMode = false;
  // The top document without a current analysis.
  bool topHasContext = false;
  bool topIsSchematicWithItems = false;
  bool topIsSpiceText = false;
  bool dynamicRunFlag = false;  // set by the operating-point client's run
};
bool WorstCaseCommandEnabled(int command, const WorstCaseCommandState& state);

// The opener: a copy of the settings kept, the block marked in use, the
// dialog run (its result returned), and the copy put back on Cancel.
int RunWorstCaseDialog(WorstCaseSettings& settings, const std::function<int()>& runDialog);

class CWorstCaseAnalysisDlg : public CDialog2 {
 public:
  CWorstCaseAnalysisDlg(QWidget* parent, WorstCaseSettings& settings, WorstCaseInputs& inputs,
                        bool analysisMode, WorstCaseDialogHooks hooks = {});
  bool OnCommand(int id) override;

  // The output item the context menu was opened on.
  void SetClickedOutput(int item) { clickedOutput_ = item; }
  // The context menu's entries for an item: "Delete <text>" (not for the
  // empty last line), "Get..." in analysis mode, then the listed
  // expressions; an item outside the list gives none.
  struct MenuEntry {
    int id;
    std::string text;
  };
  std::vector<MenuEntry> OutputMenu(int item) const;
  // Puts text into status pane 1 (the Monte Carlo case counter).
  void ShowCaseText(const std::string& text);
  void ShowStatusText(const std::string& text);
  std::string StatusText() const;
  void RefreshEnableStates();
  void OutputsFromList();
  void RefillInputList(bool clear);
  // Dialog data exchange: the check boxes and sort list into the settings.
  void TakeControlValues();
  bool Busy() const { return busy_; }
  QListWidget* Outputs() const;
  QTableWidget* InputList() const;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  // The status bar follows the frame.
  void resizeEvent(QResizeEvent* event) override;
  // Hover hints: while no calculation runs, status pane 0 shows the
  // prompt of the control under the mouse.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlacePanes();
  void BuildControls();
  void KeepOneEmptyLastLine();
  void RebuildInputColumns();
  void ReadWidthsBack();
  void Calculate();
  void Close();

  WorstCaseSettings& settings_;
  WorstCaseInputs& inputs_;
  bool analysisMode_;
  WorstCaseDialogHooks hooks_;
  bool busy_ = false;
  bool outputsLoaded_ = false;
  int clickedOutput_ = -1;
  QLabel* panes_[2] = {};
};

}  // namespace orvx
