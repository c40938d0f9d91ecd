// The stepping dialog (template 18099): one tab per step row, the row's
// name, parameter and values, its method, kind and stepped radios, and the
// buttons that touch all rows, over SteppingDialogState. OK writes the rows
// back into the plot document's step records.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "engine/analysis/stepping/dynamic_step_wait.h"
#include "engine/analysis/stepping/stepping_dialog_state.h"
#include "desktop/windows/analysis/start_next_stop_dlg.h"
#include "desktop/gui/dialog2.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabBar;

namespace orvx {

class CG2DDoc;
class CThread;

inline constexpr int kSteppingDialog = 18099;
inline constexpr int kSteppingName = 18101, kSteppingParam = 18102, kSteppingFrom = 18103,
                     kSteppingTo = 18104, kSteppingStep = 18105, kSteppingLinearRadio = 18106,
                     kSteppingLogRadio = 18107, kSteppingListRadio = 18108, kSteppingComponentRadio = 18109,
                     kSteppingModelRadio = 18110, kSteppingSymbolicRadio = 18111,
                     kSteppingTemperatureRadio = 18112, kSteppingYes = 18113, kSteppingNo = 18114,
                     kSteppingOnRadio = 18116, kSteppingOffRadio = 18117, kSteppingTabs = 18118,
                     kSteppingListNote = 18120, kSteppingDefaults = 18124, kSteppingAllOn = 18125,
                     kSteppingAllOff = 18126, kSteppingStart = 18122, kSteppingStop = 18123,
                     kSteppingClose = 23;

// What the dialog edits: the document's rows and stepping-on flag, the
// circuit's number of symbolic parameters, and the current value of the
// quantity a row names (kNotGiven when it cannot be bound).
struct SteppingDialogTarget {
  CStepping* rows = nullptr;
  int count = 0;
  bool* steppingOn = nullptr;
  int* shownTab = nullptr;
  int symbolicCount = 0;
  std::function<double(const SteppingDialogRow&)> currentValue;
  // The fixed default texts of some model parameters; false when none apply.
  std::function<bool(const SteppingDialogRow&, std::string& from, std::string& to, std::string& step)>
      fixedDefaults;
  // Called when OK changed a row or the stepping-on flag.
  std::function<void()> clearResults;
  // What the circuit offers for a kind of name, and the parameters of a
  // name (with the entry to select, -1 for none); nothing when unset.
  std::function<std::vector<std::string>(std::uint32_t kind)> names;
  std::function<std::vector<std::string>(std::uint32_t kind, const std::string& name,
                                         const std::string& current, int* selected)>
      parameters;
  // Dynamic mode: Start runs the dynamic analysis once per step case
  // (runDynamic returns when the run ends), Stop asks it to stop.
  bool dynamic = false;
  std::function<void()> runDynamic;
  std::function<void()> stopRun;
  // After each case of the dynamic run: the circuit windows' values.
  std::function<void(CG2DDoc& plot, const CThread& context)> refreshCircuit;
};

// Its template in a dynamic mode.
inline constexpr int kDynamicSteppingDialog = 271;

// In dynamic mode the dialog is the panel the run loops wait on between
// step cases while it is open. It starts stopped; in a dynamic mode its
// release stops a run still going.
class CSteppingDlg : public CStartNextStopDlg, public DynamicStepPanel {
 public:
  CSteppingDlg(QWidget* parent, SteppingDialogTarget target);
  ~CSteppingDlg() override;
  bool OnCommand(int id) override;
  // The run loops' wait: the caption shows the plot's branch title.
  bool WaitForNextCase(CG2DDoc& plot, const std::string& suffix) override;
  void RefreshCircuitValues(CG2DDoc& plot, const CThread& context) override;
  SteppingDialogState& State() { return state_; }
  // Dynamic mode: Start (or Next while a case waits), Stop, and the wait
  // the run loops call between step cases. The wait shows the caption and
  // pumps events until Next or Stop; true when the run goes on.
  void StartRun();
  void StopRun() override;
  void StartOrNext() override { StartRun(); }
  bool CaseWait(const std::string& caption);
  bool Running() const { return running_; }
  int ShownRow() const { return shown_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void LoadRow(int row);
  bool WriteRows();
  void UpdateStartButton();
  void EnableControls(bool on);
  void StoreRow();
  void RenewLabel(int row);
  void RenewImages();
  void UpdateListControls();
  void FillDefaults();
  void FillNames();
  void NameChanged();
  void ParameterChanged();
  // Empties the shown row's value texts in every bank and in the edits.
  void ClearValues();
  void FillParameters();
  std::uint32_t CheckedMethod() const;
  std::uint32_t CheckedKind() const;

  SteppingDialogTarget target_;
  SteppingDialogState state_;
  int shown_ = 0;
  QString listNoteText_;
  QString caption_, startText_;
  bool running_ = false, waiting_ = false, next_ = false, stop_ = false;
  QTabBar* tabs_ = nullptr;
  QComboBox* name_ = nullptr;
  QComboBox* param_ = nullptr;
  QLineEdit* values_[3] = {};
};

// The main frame's command 18100 over a plot document: the dialog over the
// document's step rows, opened once at a time (a second request raises the
// open one). run shows the dialog (DoModal when empty). OK writes the rows
// back, clears the stored runs after a change and tells the circuit it
// changed. The end code, 0 when nothing opened.
int OpenSteppingDialog(QWidget* parent, CG2DDoc* document, const std::function<int(CSteppingDlg&)>& run = {});
// The stepping dialog that is open, or null.
CSteppingDlg* OpenSteppingDialogWindow();

}  // namespace orvx
