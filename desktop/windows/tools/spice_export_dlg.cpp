/*
 * Shows the export options in a modal dialog and writes the user's answers back into the caller's
 * SpiceExportOptions. RunOptionsDialog is the way in: OnInitDialog copies the options into the
 * controls, OnCommand keeps the enabled fields and the output name in step with Make SUBCKT, and
 * OnOK copies the controls back through the options reference. The output path travels separately
 * in currentPath_, which the host reads after an accepted dialog. Questions to the libraries, the
 * disk and the user go through the action functions, so a caller can supply its own answers.
 */
#include "desktop/windows/tools/spice_export_dlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include "circuit/component_library.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/file_dialogs.h"
#include "tools/spice_export/export_checks.h"

namespace orvx {

namespace {

// The first two are or-ed into one flag word (0x24) for the replace question; the third is the
// reply that counts as consent.
constexpr unsigned kQuestionIcon = 0x20;
constexpr unsigned kYesNo = 4;
constexpr int kAnswerYes = 6;

// Fills in just the functions the caller left empty, so one action can be replaced while the
// others keep their defaults.
SpiceExportDlgActions WithDefaults(SpiceExportDlgActions actions, QWidget* owner) {
  if (!actions.placedInOpenSchematic)
    actions.placedInOpenSchematic = [](const std::string& name) {
      // An unknown name counts as not placed; a known one is placed while its use count is above
      // zero.
      const ComponentDef* def = FindComponentDef(name.c_str());
      return def && def->used > 0;
    };
  if (!actions.confirmReplace)
    actions.confirmReplace = [](const std::string& name) {
      return ReportMessage(nullptr, 0, "SE", kYesNo | kQuestionIcon, 12503, name.c_str()) == kAnswerYes;
    };
  if (!actions.error)
    actions.error = [](int message, const std::string& text) {
      // Message 0 means the text is the whole message; otherwise the text is the argument of the
      // numbered one.
      if (message)
        ReportMessage(nullptr, 0, "E", message, text.c_str());
      else
        ReportMessage(nullptr, 0, "%SZ", text.c_str());
    };
  if (!actions.completeInLibrary)
    actions.completeInLibrary = [](const std::string& name) {
      // The search works on the string in place and its result is not tested, so the caller gets
      // whatever path the call leaves there.
      std::string path = name;
      FindFileForKind(path, kPathLibrary);
      return path;
    };
  if (!actions.browse)
    actions.browse = [owner](const std::string& current) {
      // Zero-filled, so the filter is a valid empty string even if nothing is loaded into it.
      char filter[256] = {};
      LoadResString(filter, sizeof filter, 10147);
      std::string path = current;
      // A negative result becomes an empty string, which OnCommand takes as "keep the present
      // name".
      return SaveAsDialog(owner, nullptr, path, filter, -1) < 0 ? std::string() : path;
    };
  return actions;
}

}  // namespace

// The options are held by reference and must outlive the dialog. The proposed path is kept apart
// from the current one, so that clearing Make SUBCKT can return to it.
SpiceExportDlg::SpiceExportDlg(SpiceExportOptions& options, std::string proposedPath, QWidget* parent,
                               SpiceExportDlgActions actions)
    : CDialog2(kSpiceExportTemplate, parent),
      options_(options),
      actions_(WithDefaults(std::move(actions), parent)),
      proposedPath_(std::move(proposedPath)) {}

// A control the template lacks reads as unchecked, and SetChecked ignores it.
bool SpiceExportDlg::Checked(int id) const {
  const auto* box = Item<QAbstractButton>(id);
  return box && box->isChecked();
}

void SpiceExportDlg::SetChecked(int id, bool on) {
  if (auto* box = Item<QAbstractButton>(id)) box->setChecked(on);
}

std::string SpiceExportDlg::EditText(int id) const {
  const auto* edit = Item<QLineEdit>(id);
  return edit ? edit->text().toStdString() : std::string();
}

void SpiceExportDlg::SetEditText(int id, const std::string& text) {
  if (auto* edit = Item<QLineEdit>(id)) edit->setText(QString::fromStdString(text));
}

// The boxes are set before UpdateSpiceExportControls and UpdateSpiceExportFileName run, because
// both read Make SUBCKT from the control and not from the options.
bool SpiceExportDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  SetChecked(kSpiceExportExpand, options_.ExpandSubckt);
  // The stored dialect is itself a control id: 19603 checks the third button. A value outside
  // 19601 to 19605 checks none here.
  if (options_.SpiceType >= kSpiceExportFirstDialect && options_.SpiceType < kSpiceExportFirstDialect + 5)
    SetChecked(options_.SpiceType, true);
  // The order must match the consecutive ids from kSpiceExportTransient: 19610 transient, 19611
  // AC, 19612 DC, 19613 TF. OnOK reads them back by the same offsets.
  const std::int32_t analyses[] = {options_.Transient, options_.AC, options_.DC, options_.TF};
  for (int i = 0; i < 4; ++i) SetChecked(kSpiceExportTransient + i, analyses[i]);
  SetChecked(kSpiceExportReport, options_.Report);
  SetChecked(kSpiceExportOptions, options_.Options);
  SetChecked(kSpiceExportMakeSubckt, options_.MakeSubckt);
  SetChecked(kSpiceExportAddToNomLib, options_.AddToNomLib);
  SetChecked(kSpiceExportFullModels, options_.FullModelStatements);
  SetEditText(kSpiceExportSubcktName, options_.subcktName);
  SetEditText(kSpiceExportPins, options_.pinList);
  // The clicked signal comes from the user's click and not from setChecked, so filling the dialog
  // does not run the command.
  if (auto* box = Item<QAbstractButton>(kSpiceExportMakeSubckt))
    QObject::connect(box, &QAbstractButton::clicked, this, [this] { OnCommand(kSpiceExportMakeSubckt); });
  if (auto* browse = Item<QAbstractButton>(kSpiceExportBrowse))
    QObject::connect(browse, &QAbstractButton::clicked, this, [this] { OnCommand(kSpiceExportBrowse); });
  UpdateSpiceExportControls();
  // The edit must hold the proposed path first, since UpdateSpiceExportFileName starts by reading
  // the edit.
  currentPath_ = proposedPath_;
  SetEditText(kSpiceExportOutput, currentPath_);
  UpdateSpiceExportFileName();
  return true;
}

// Controls are enabled or disabled but keep their contents, so a disabled box that is checked is
// still read as checked by OnOK.
void SpiceExportDlg::UpdateSpiceExportControls() {
  const SpiceExportControlStates states = SpiceExportControlsFor(Checked(kSpiceExportMakeSubckt));
  auto enable = [this](int id, bool on) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
  };
  for (int i = 0; i < 4; ++i) enable(kSpiceExportTransient + i, states.analyses);
  enable(kSpiceExportOptions, states.options);
  enable(kSpiceExportAddToNomLib, states.addToNomLib);
  enable(kSpiceExportSubcktName, states.subcktName);
  enable(kSpiceExportPins, states.pinList);
}

void SpiceExportDlg::UpdateSpiceExportFileName() {
  // Read from the edit, so that a name the user typed is taken into account when Make SUBCKT
  // changes.
  currentPath_ = EditText(kSpiceExportOutput);
  const bool makeSubckt = Checked(kSpiceExportMakeSubckt);
  std::string path = SpiceExportFileNameFor(makeSubckt, currentPath_, proposedPath_);
  // Just the library name is completed in the library folders; the plain output name is used as it
  // stands.
  if (makeSubckt) path = actions_.completeInLibrary(path);
  currentPath_ = path;
  SetEditText(kSpiceExportOutput, currentPath_);
}

bool SpiceExportDlg::OnCommand(int id) {
  if (id == kSpiceExportMakeSubckt) {
    // The box has already changed when its click arrives, so both updates see the new state.
    UpdateSpiceExportControls();
    UpdateSpiceExportFileName();
    return true;
  }
  if (id == kSpiceExportBrowse) {
    currentPath_ = EditText(kSpiceExportOutput);
    const std::string chosen = actions_.browse(currentPath_);
    if (!chosen.empty()) {
      currentPath_ = chosen;
      SetEditText(kSpiceExportOutput, chosen);
    }
    return true;
  }
  return CDialog2::OnCommand(id);
}

// Copies the controls into the options and, for a subcircuit, checks its name. Returning without
// the base call keeps the dialog open for a correction.
void SpiceExportDlg::OnOK() {
  options_.Transient = Checked(kSpiceExportTransient);
  options_.AC = Checked(kSpiceExportTransient + 1);
  options_.DC = Checked(kSpiceExportTransient + 2);
  options_.TF = Checked(kSpiceExportTransient + 3);
  options_.ExpandSubckt = Checked(kSpiceExportExpand);
  options_.Report = Checked(kSpiceExportReport);
  options_.Options = Checked(kSpiceExportOptions);
  options_.MakeSubckt = Checked(kSpiceExportMakeSubckt);
  options_.AddToNomLib = Checked(kSpiceExportAddToNomLib);
  options_.FullModelStatements = Checked(kSpiceExportFullModels);
  currentPath_ = EditText(kSpiceExportOutput);
  // With no dialect button checked, SpiceType keeps its earlier value.
  for (int dialect = kSpiceExportFirstDialect; dialect < kSpiceExportFirstDialect + 5; ++dialect)
    if (Checked(dialect)) options_.SpiceType = dialect;
  if (options_.MakeSubckt) {
    options_.subcktName = EditText(kSpiceExportSubcktName);
    options_.pinList = EditText(kSpiceExportPins);
    // Null for a name not yet in the libraries; the pointer is handed on in the options for the
    // export to use.
    ComponentDef* found = FindComponentDef(options_.subcktName.c_str());
    options_.foundComponent = found;
    const bool placed = found && actions_.placedInOpenSchematic(options_.subcktName);
    switch (CheckSubcktName(options_.subcktName, found != nullptr, placed)) {
      case SubcktNameCheck::kMissingName:
        actions_.error(0, "Missing Subckt Name");
        if (QWidget* name = GetDlgItem(kSpiceExportSubcktName)) name->setFocus();
        return;
      case SubcktNameCheck::kPlacedInCircuit:
        actions_.error(12507, options_.subcktName);
        return;
      case SubcktNameCheck::kAskToReplace:
        // Any answer but Yes returns to the dialog, where the name can be changed.
        if (!actions_.confirmReplace(options_.subcktName)) return;
        break;
      case SubcktNameCheck::kAccept:
        break;
    }
  }
  CDialog2::OnOK();
}

// The path is the proposal on entry and the chosen file on return; after a cancel it is left as it
// was.
bool SpiceExportDialogHost::RunOptionsDialog(SpiceExportOptions& options, std::string& path) {
  SpiceExportDlg dialog(options, path, owner_);
  if (dialog.DoModal() != QDialog::Accepted) return false;
  path = dialog.CurrentPath();
  return true;
}

}  // namespace orvx
