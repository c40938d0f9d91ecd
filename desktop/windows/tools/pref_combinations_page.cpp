/*
 * Builds three rows of controls from kCombinationRows and moves their text to and from the
 * process-wide fitters that FitterOfKind returns. OnInitDialog opens state_ before anything is
 * shown, and OnOK takes the fields before state_.Ok() runs on them. Browse writes to the fitters
 * while the page is still open, so Cancel has to go through state_ too.
 */
#include "desktop/windows/tools/pref_combinations_page.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cstdio>

#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/numbers/evaluate_text.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {

namespace {

constexpr int kFileTypeStandardValues = 1;

// Dialog units of the page's layout to pixels in the page's font.
int UnitsX(const QWidget* w, int units) { return units * QFontMetrics(w->font()).averageCharWidth() / 4; }
// A vertical unit is an eighth of the font height, a horizontal one a quarter of the average
// character width. With a font 6 wide and 16 high, 100 units across are 150 pixels and 12 units
// down are 24. Multiplying first keeps the integer division from losing the fraction early.
int UnitsY(const QWidget* w, int units) { return units * QFontMetrics(w->font()).height() / 8; }

// %g keeps six significant digits: 12.345678 shows as 12.3457.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

CPrefCombinationsPage::CPrefCombinationsPage()
    : CPropertyPage2(kCombinationsPageTemplate, "Standard Values") {
  // Id 0 marks a frame or label that is not looked up later; any other id becomes the object name.
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    if (id) w->setObjectName(QString::number(id));
    w->setGeometry(UnitsX(this, x), UnitsY(this, y), UnitsX(this, width), UnitsY(this, height));
    return w;
  };
  const char* titles[] = {"Resistors", "Inductors", "Capacitors"};
  int top = 4;
  // The groups start at 4, 62 and 120 units, each 54 high with a gap of 4. After the loop top is
  // 178, where the format button goes.
  for (int k = 0; k < 3; ++k, top += 58) {
    const CombinationRowIds& row = kCombinationRows[k];
    place(new QGroupBox(titles[k], this), 0, 7, top, 336, 54);
    const bool capacitor = row.kind == kFitKindCapacitor;
    place(new QLabel("Maximum error (%):", this), 0, 14, top + 14, 84, 8);
    place(new QLabel(capacitor ? "Series elements:" : "Parallel elements:", this), 0, 132, top + 14, 76, 8);
    place(new QLabel("Parts count:", this), 0, 244, top + 14, 52, 8);
    place(new QLabel("File:", this), 0, 14, top + 34, 20, 8);
    for (const auto& [id, x, width] :
         {std::tuple{row.maxError, 100, 24}, std::tuple{row.maxElements, 210, 24},
          std::tuple{row.maxParts, 298, 24}, std::tuple{row.file, 36, 270}}) {
      auto* edit = new QLineEdit(this);
      place(edit, id, x, id == row.file ? top + 32 : top + 12, width, 12);
      edits_[id] = edit;
    }
    auto* browse = new QPushButton("...", this);
    place(browse, row.browse, 310, top + 31, 24, 14);
    connect(browse, &QPushButton::clicked, this, [this, id = row.browse] { OnCommand(id); });
  }
  auto* format = new QPushButton("Format...", this);
  place(format, kFitFormatButton, 7, top, 60, 14);
  connect(format, &QPushButton::clicked, this, [this] { OnCommand(kFitFormatButton); });
  setMinimumSize(UnitsX(this, 350), UnitsY(this, top + 20));
}

// Null for an id that is not an edit field. ShowData and TakeData use the result unchecked,
// relying on the constructor having made all four fields of each row.
QLineEdit* CPrefCombinationsPage::Edit(int id) const {
  const auto it = edits_.find(id);
  return it == edits_.end() ? nullptr : it->second;
}

void CPrefCombinationsPage::ShowData() {
  for (const CombinationRowIds& row : kCombinationRows) {
    const StandardValueFitter& fitter = FitterOfKind(row.kind);
    Edit(row.maxError)->setText(QString::fromStdString(Number(fitter.maxError)));
    Edit(row.maxElements)->setText(QString::number(fitter.maxElements));
    Edit(row.maxParts)->setText(QString::number(fitter.maxPartsCount));
    Edit(row.file)->setText(QString::fromStdString(fitter.file));
  }
}

void CPrefCombinationsPage::TakeData() {
  for (const CombinationRowIds& row : kCombinationRows) {
    StandardValueFitter& fitter = FitterOfKind(row.kind);
    fitter.maxError = EvaluateTextValue(Edit(row.maxError)->text().toStdString().c_str(), nullptr);
    // toInt gives 0 for text that is not a whole number, so "3" is taken as 3 but "3.5" or an
    // empty field as 0.
    fitter.maxElements = Edit(row.maxElements)->text().trimmed().toInt();
    fitter.maxPartsCount = Edit(row.maxParts)->text().trimmed().toInt();
    fitter.file = Edit(row.file)->text().trimmed().toStdString();
  }
}

bool CPrefCombinationsPage::OnInitDialog() {
  state_.Open();
  ShowData();
  return true;
}

void CPrefCombinationsPage::OnOK() {
  TakeData();
  state_.Ok();
}

void CPrefCombinationsPage::OnCancel() { state_.Cancel(); }

void CPrefCombinationsPage::OnDefaults() {
  // The typed text is not taken first; ShowData replaces it with the reset settings.
  state_.Defaults();
  ShowData();
}

bool CPrefCombinationsPage::OnCommand(int id) {
  if (id == kFitFormatButton) {
    // The dialog gets the address of the process-wide format itself, not a copy held by the page.
    CSpinEditDlg dialog(this, &FittedValueFormat(), kSpinEditTemplate);
    dialog.DoModal();
    return true;
  }
  for (const CombinationRowIds& row : kCombinationRows)
    if (id == row.browse) {
      Browse(row);
      return true;
    }
  return false;
}

void CPrefCombinationsPage::Browse(const CombinationRowIds& row) {
  // Takes all the fields first, since the ShowData at the end rewrites every row and would drop
  // anything typed but not yet stored.
  TakeData();
  StandardValueFitter& fitter = FitterOfKind(row.kind);
  // A copy, so the path search and the file dialog leave the fitter's file alone until a choice is
  // made.
  std::string path = fitter.file;
  FindFileInPaths(path, kPathLibrary);
  const std::string title = CombinationsPageState::BrowseTitle(row.kind);
  BrowseForFileOfType(this, kFileTypeStandardValues, path, fitter.browseFileType, title.c_str(), nullptr);
  if (path.empty()) return;
  state_.SetBrowsedFile(row.kind, path);
  ShowData();
}

}  // namespace orvx
