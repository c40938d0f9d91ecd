/*
 * Builds the Find Model dialog in code, fills it from the shared LastLibraryFind() memory and runs
 * the search on OK. OnOK writes name and scope to that memory before searching, so a search that
 * finds nothing is remembered too. The outcome is kept in result_ for the caller to read once the
 * dialog has closed.
 */
#include "desktop/windows/dialogs/library_find_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/edit2.h"
#include "tools/models/library_find.h"

namespace orvx {

namespace {

// Kept outside the dialog, whose base gets its address, so the record outlives each single
// opening.
PointI g_position{-1, -1};

}  // namespace

CLibraryFindDlg::CLibraryFindDlg(QWidget* parent, ILibraryFindView& view, ILibraryFindWindows& windows)
    : CDialog2(kLibraryFindDialog, &g_position, parent), view_(view), windows_(windows) {}

bool CLibraryFindDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Find Model");
  resize(UnitsToPixelsX(190), UnitsToPixelsY(84));
  PlaceControl(this, new QLabel("Model name:", this), 0, 7, 9, 48, 9);
  edit_ = new CEdit2(this);
  PlaceControl(this, edit_, kLibraryFindEdit, 57, 7, 126, 12);
  const char* texts[3] = {"This model type", "This library", "All libraries"};
  const int ids[3] = {kLibraryFindThisType, kLibraryFindThisLibrary, kLibraryFindAllLibraries};
  // The buttons are 12 units apart, at heights 25, 37 and 49.
  for (int i = 0; i < 3; ++i) {
    scopes_[i] = new QRadioButton(texts[i], this);
    PlaceControl(this, scopes_[i], ids[i], 12, 25 + 12 * i, 100, 10);
  }
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, ok, kIdOk, 135, 25, 48, 14);
  PlaceControl(this, cancel, kIdCancel, 135, 43, 48, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  const LibraryFindMemory& memory = LastLibraryFind();
  for (int i = 0; i < 3; ++i) scopes_[i]->setChecked(ids[i] == memory.scope);
  // A remembered scope outside the three ids matches no button, so the first is checked and the
  // dialog never opens without a scope.
  if (memory.scope < kLibraryFindThisType || memory.scope > kLibraryFindAllLibraries)
    scopes_[0]->setChecked(true);
  edit_->setMaxLength(kLibraryFindEditLimit);
  if (edit_->text().toStdString() != memory.name) edit_->setText(QString::fromStdString(memory.name));
  edit_->setFocus();
  return true;
}

void CLibraryFindDlg::OnOK() {
  LibraryFindMemory& memory = LastLibraryFind();
  // The name is remembered as LibraryFindName returns it, and the search uses that same form.
  memory.name = LibraryFindName(edit_->text().toStdString());
  // Relies on the three scope ids being consecutive and in the order of scopes_: the third button
  // gives kLibraryFindThisType + 2.
  for (int i = 0; i < 3; ++i)
    if (scopes_[i]->isChecked()) memory.scope = kLibraryFindThisType + i;
  result_ = FindLibraryModel(view_, windows_, memory.scope, memory.name);
  CDialog2::OnOK();
}

}  // namespace orvx
