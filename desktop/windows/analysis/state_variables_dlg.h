// The state-variables editor: node voltages, branch currents and digital
// states of a context in a table of up to eight visible rows, with Zero,
// Format, Read, Write, Report and Create .IC. What the rows hold and what
// the edits and buttons do to the context is its owner's (see
// digital/state_variables_editor.h); the window shows the owner's rows and
// hands it every edit and click.
#pragma once

#include <string>
#include <vector>

#include "digital/state_variables_editor.h"
#include "desktop/gui/dialog2.h"

class QTableWidget;
class QLabel;

namespace orvx {

inline constexpr int kStateVarsTemplate = 5400;
inline constexpr int kStateVarsScroll = 5401;
inline constexpr int kStateVarsZero = 5402;
inline constexpr int kStateVarsRead = 5403;
inline constexpr int kStateVarsWrite = 5404;
inline constexpr int kStateVarsReport = 5405;
inline constexpr int kStateVarsCreateIc = 5406;
inline constexpr int kStateVarsFormat = 5414;
inline constexpr int kStateVarsClose = 23;
inline constexpr int kStateVarsHelp = 9;
inline constexpr int kStateVarsTitle = 5413;
// The hints of the voltage, current and digital value edits.
inline constexpr int kStateVarsVoltageHint = 5410;
inline constexpr int kStateVarsCurrentHint = 5411;
inline constexpr int kStateVarsDigitalHint = 5412;

// The six texts of a row; a column without an entry in this row is empty.
struct StateVariablesRow {
  std::string node, voltage, branch, current, digitalNode, state;
};

class IStateVariablesOwner {
 public:
  virtual ~IStateVariablesOwner() = default;
  virtual std::string Title() = 0;
  virtual StateRowsLayout Layout() = 0;
  virtual std::vector<StateVariablesRow> Rows() = 0;
  // Row k from 1; the edit shows the rows read back afterwards.
  virtual void EditVoltage(int k, const std::string& text) = 0;
  virtual void EditCurrent(int k, const std::string& text) = 0;
  virtual void EditState(int k, const std::string& text) = 0;
  // One of the buttons Zero, Format, Read, Write, Report, Create .IC, Help.
  virtual void Command(int id) = 0;
};

class COpStateVarsDlg : public CDialog2 {
 public:
  COpStateVarsDlg(IStateVariablesOwner* owner, QWidget* parent);
  bool OnCommand(int id) override;
  // Lays the rows out again and refills the table and the title.
  void Refresh();
  QTableWidget* Table() const { return table_; }

  // The table's columns.
  enum Column { kNode, kVoltage, kBranch, kCurrent, kDigitalNode, kState };
  // The hint a column's cells show in the hint bar; the name columns have
  // none (0 clears the line).
  static int CellHint(int column);

 protected:
  bool OnInitDialog() override;

 private:
  void CellEdited(int row, int column);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ShowHint(int id);

  IStateVariablesOwner* owner_;
  QTableWidget* table_ = nullptr;
  QLabel* title_ = nullptr;
  bool refreshing_ = false;
};

}  // namespace orvx
