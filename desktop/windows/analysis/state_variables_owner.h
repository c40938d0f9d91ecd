// The state-variables editor over a circuit document's context 0: the rows
// it shows (node and branch names, values in the analysis document's number
// format, digital state letters), the edits stored back into the context,
// and the buttons' work: zero, number format, reading and writing the
// state-variables file, the "SVV" report and the ".IC" lines. One editor is
// open at a time (ShowOpStateVarsDialog).
#pragma once

#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/windows/analysis/state_variables_dlg.h"

class QWidget;

namespace orvx {

class CCTDoc;
class CG2DDoc;
class CThread;
struct FormatSpec;

// The main frame's command that opens the editor.
inline constexpr int kStateVarsFileFilter = 10144;
inline constexpr int kMsgCreateInitialConditions = 13660;
inline constexpr int kStrReportNode = 20985;  // then voltage, branch, current, state
inline constexpr const char* kStateVarsOpenTitle = "Open States Variables";
inline constexpr const char* kStateVarsReportExtension = "SVV";
inline constexpr const char* kCreateInitialConditionsLabel = "Create .IC";

class CircuitStateVariables : public IStateVariablesOwner {
 public:
  // dialogParent owns the file and format dialogs (may be null).
  CircuitStateVariables(CCTDoc* document, QWidget* dialogParent = nullptr);

  std::string Title() override;
  StateRowsLayout Layout() override;
  std::vector<StateVariablesRow> Rows() override;
  void EditVoltage(int k, const std::string& text) override;
  void EditCurrent(int k, const std::string& text) override;
  void EditState(int k, const std::string& text) override;
  void Command(int id) override;

  // The buttons' steps. Read and write report a failure with its code and
  // the name and return the code.
  int ReadStates(const std::string& name);
  int WriteStates(const std::string& name);
  // The report's text, and the report written beside the circuit (its path
  // in *path) and opened as a document; 0 or the file's code.
  std::string ReportText();
  int WriteReport(std::string* path = nullptr);
  // The ".IC" lines added to the active section's text page as one undo
  // step; the line of the first, -1 when nothing was written.
  int CreateInitialConditions();
  std::vector<std::string> InitialConditionTexts();

  CThread* Context() const { return context_; }
  int AnalogNodes() const;
  int Branches() const;
  int DigitalNodes() const;
  // Names of branch rows 1 ... Branches() (index 0 unused).
  std::vector<std::string> BranchNames();

 protected:
  // The file dialog on the proposed name; false when cancelled.
  virtual bool ChooseStateFile(bool open, std::string& name);
  // The number format dialog; false when cancelled.
  virtual bool EditNumberFormat(FormatSpec& format);
  // The ".IC" question; true for Yes.
  virtual bool ConfirmInitialConditions();

 private:
  std::string Value(double value) const;
  std::string NodeName(int k, int nodeClass) const;
  CG2DDoc* AnalysisDocument() const;
  void MarkChanged();
  void ReportFailure(const std::string& name, int code);

  CCTDoc* document_;
  CThread* context_;
  QWidget* parent_;
};

// The editor's command: when one is open it is brought forward; otherwise,
// when the document's context holds a solution, a new one opens (not modal)
// over a CircuitStateVariables of the document. The open editor or null.
COpStateVarsDlg* ShowOpStateVarsDialog(CCTDoc* document, QWidget* parent);
// Whether the document's context 0 holds a solution the editor can show.
bool CircuitHasStates(CCTDoc* document);
// The open editor, or null.
COpStateVarsDlg* OpenStateVariablesEditor();
// A run's accepted point of the context: the open editor over it shows the
// present values. Any thread; the refresh is posted to the user-interface
// thread, one at a time.
void RefreshStateVariablesEditorOf(CThread& context);
// Closes the open editor (the circuit was edited, its analysis windows closed).
void CloseStateVariablesEditor();
// Deletes the open editor at once when it is over that document (the
// document is going).
void CloseStateVariablesEditorOf(CCTDoc* document);

}  // namespace orvx
