// The options dialog of the SPICE export (template 19600): the dialect, the
// analyses and switches, Make SUBCKT with its name and pins, and the output
// file. Make SUBCKT switches between the analysis boxes and the subcircuit
// fields and between the proposed .CKT name and a .LIB name in the library
// folders.
#pragma once

#include <functional>
#include <string>

#include "desktop/gui/dialog2.h"
#include "tools/spice_export/export_run.h"
#include "tools/spice_export/export_options.h"

namespace orvx {

inline constexpr int kSpiceExportTemplate = 19600;
inline constexpr int kSpiceExportFirstDialect = 19601;  // to 19605
inline constexpr int kSpiceExportTransient = 19610;     // AC, DC, TF follow
inline constexpr int kSpiceExportExpand = 19615;
inline constexpr int kSpiceExportBrowse = 19616;
inline constexpr int kSpiceExportReport = 19617;
inline constexpr int kSpiceExportOptions = 19618;
inline constexpr int kSpiceExportMakeSubckt = 19619;
inline constexpr int kSpiceExportSubcktName = 19620;
inline constexpr int kSpiceExportPins = 19621;
inline constexpr int kSpiceExportAddToNomLib = 19622;
inline constexpr int kSpiceExportFullModels = 19623;
inline constexpr int kSpiceExportOutput = 116;

// What the dialog asks of the program; the defaults search the component
// libraries and the library folders and ask through the message routine.
struct SpiceExportDlgActions {
  // A component of that name is placed in an open schematic.
  std::function<bool(const std::string& name)> placedInOpenSchematic;
  // Message 12503: Yes replaces the existing definition.
  std::function<bool(const std::string& name)> confirmReplace;
  // An error message with its argument (12507, "Missing Subckt Name").
  std::function<void(int message, const std::string& text)> error;
  // A name completed in the library folders.
  std::function<std::string(const std::string& name)> completeInLibrary;
  // The save-as dialog; the chosen name, or empty.
  std::function<std::string(const std::string& current)> browse;
};

class SpiceExportDlg : public CDialog2 {
 public:
  SpiceExportDlg(SpiceExportOptions& options, std::string proposedPath, QWidget* parent,
                 SpiceExportDlgActions actions = {});
  bool OnCommand(int id) override;
  // The chosen output path after OK.
  const std::string& CurrentPath() const { return currentPath_; }

  // Enables the analysis and .Options boxes or the subcircuit fields.
  void UpdateSpiceExportControls();
  // The output edit shows the .LIB name (Make SUBCKT) or the proposed path.
  void UpdateSpiceExportFileName();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool Checked(int id) const;
  void SetChecked(int id, bool on);
  std::string EditText(int id) const;
  void SetEditText(int id, const std::string& text);

  SpiceExportOptions& options_;
  SpiceExportDlgActions actions_;
  std::string proposedPath_;
  std::string currentPath_;
};

// The export command's host in the window layer: the options dialog runs
// modally over the owner.
class SpiceExportDialogHost : public ISpiceExportCommandHost {
 public:
  explicit SpiceExportDialogHost(QWidget* owner) : owner_(owner) {}
  bool RunOptionsDialog(SpiceExportOptions& options, std::string& path) override;

 private:
  QWidget* owner_;
};

}  // namespace orvx
