/*
 * Puts windows over two headless logic objects, one for saving in an older version and one for a
 * document password, and registers the functions that show them. Each window holds a reference to
 * its logic object, fills its controls from it and writes the user's input back on OK. The caller
 * owns that object and reads the result from it after the modal run.
 */
#include "desktop/windows/dialogs/old_file_dialogs.h"

#include <QComboBox>
#include <QLineEdit>

#include "circuit/cir_thread.h"
#include "core/files/document_files.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "shell/documents/io_document.h"

namespace orvx {

CSaveAsOldWindow::CSaveAsOldWindow(QWidget* parent, CSaveAsOldDlg& logic)
    : CDialog2(kDlgSaveAsOld, parent), logic_(logic) {}

bool CSaveAsOldWindow::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The logic is initialised first, because its path and selected entry fill the controls below.
  logic_.OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kCtlOldSavePath)) edit->setText(QString::fromStdString(logic_.path));
  if (auto* combo = Item<QComboBox>(kCtlOldSaveVersion)) {
    combo->setEditable(false);
    combo->clear();
    // Items are added in table order, so the combo's index is also the index into OldSaveTargets()
    // that logic_.selected holds.
    for (int k = 0; k < kOldSaveTargetCount; ++k)
      combo->addItem(QString::fromUtf8(OldSaveTargets()[k].text),
                     QVariant::fromValue(OldSaveTargets()[k].version));
    combo->setCurrentIndex(logic_.selected);
  }
  return true;
}

bool CSaveAsOldWindow::OnCommand(int id) {
  if (id != kCmdOldSaveBrowse) return CDialog2::OnCommand(id);
  auto* edit = Item<QLineEdit>(kCtlOldSavePath);
  // Browsing starts from the text now in the edit, which may be newer than logic_.path.
  std::string path = edit ? edit->text().toStdString() : logic_.path;
  if (SaveAsDialogForKind(this, logic_.document, path, kDocSchematic) >= 0 && !path.empty()) {
    // The edit then shows logic_.path rather than the picked path, so it follows whatever OnBrowse
    // made of it.
    logic_.OnBrowse(path);
    if (edit) edit->setText(QString::fromStdString(logic_.path));
  }
  return true;
}

void CSaveAsOldWindow::OnOK() {
  // Typed path and version must reach the logic before its OnOK, which decides on them.
  if (auto* edit = Item<QLineEdit>(kCtlOldSavePath)) logic_.path = edit->text().toStdString();
  if (auto* combo = Item<QComboBox>(kCtlOldSaveVersion)) logic_.selected = combo->currentIndex();
  // The dialog stays open while the path is refused.
  if (logic_.OnOK() != 0) return;
  CDialog2::OnOK();
}

CFilePasswordWindow::CFilePasswordWindow(QWidget* parent, CFilePassword& logic)
    : CDialog2(kPasswordDialogTemplate, parent), logic_(logic) {}

bool CFilePasswordWindow::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(QString::fromStdString(logic_.caption));
  for (int id : {kPasswordFieldId, kPasswordConfirmId})
    if (auto* edit = Item<QLineEdit>(id)) {
      edit->setEchoMode(QLineEdit::Password);
      edit->setMaxLength(kPasswordMaxLength);
      edit->clear();
    }
  // Opening a protected document needs no second entry. The hidden field was cleared above, so
  // OnOK then passes an empty confirmation.
  if (logic_.decrypt)
    for (int id : {kPasswordConfirmId, kPasswordConfirmLabelId})
      if (QWidget* control = GetDlgItem(id)) control->hide();
  return true;
}

// The two entries are not compared here; both go to the logic object.
void CFilePasswordWindow::OnOK() {
  if (auto* edit = Item<QLineEdit>(kPasswordFieldId)) logic_.password = edit->text().toStdString();
  if (auto* edit = Item<QLineEdit>(kPasswordConfirmId)) logic_.confirmation = edit->text().toStdString();
  CDialog2::OnOK();
}

void InstallOldFileDialogs() {
  // The runners answer 1 for OK and 2 for any other end.
  SetSaveAsOldDialogRunner([](CSaveAsOldDlg& logic) {
    CSaveAsOldWindow window(nullptr, logic);
    return window.DoModal() == kIdOk ? 1 : 2;
  });
  SetFilePasswordDialogRunner([](CFilePassword& logic) {
    CFilePasswordWindow window(nullptr, logic);
    return window.DoModal() == kIdOk ? 1 : 2;
  });
  // An untitled circuit asks its name through the program's save dialog.
  SetProtectSaveNamePrompt([](CCirDoc&, std::string* path) {
    std::string filter;
    FilterTextOfKind(filter, kKindCircuit);
    // Cleared before the dialog, so an empty path afterwards means that no name was chosen; the
    // dialog's own return value is not used.
    path->clear();
    IODocumentHost().SaveAsDialog(nullptr, *path, filter, kKindCircuit);
    return !path->empty();
  });
}

// Takes back all three registrations made by InstallOldFileDialogs.
void UninstallOldFileDialogs() {
  SetSaveAsOldDialogRunner(nullptr);
  SetFilePasswordDialogRunner(nullptr);
  SetProtectSaveNamePrompt(nullptr);
}

}  // namespace orvx
