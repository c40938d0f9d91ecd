/*
 * Takes a file name, a curve name and an append switch from the user and hands them to
 * ImportCurveFitFile together with the problem. A change of the file text runs ScanFile, which
 * first saves the controls through TakeValues and then refills the curve list if the name differs
 * from scanned_. The saved choice is one function-local static shared by all instances of the
 * dialog, and OnOK reads its options from there after a last TakeValues.
 */
#include "desktop/windows/tools/optimize_import_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "tools/optimizer/curve_import.h"

namespace orvx {

namespace {

// Kept from one use of the dialog to the next.
struct ImportChoice {
  std::string file;
  bool append = false;
  std::string curve;
};
ImportChoice& Remembered() {
  static ImportChoice choice;
  return choice;
}
constexpr int kCurveFileFilter = 10104;

}  // namespace

COptimizeImportDlg::COptimizeImportDlg(QWidget* parent, OptimizationProblem& problem, CG2DDoc* plot,
                                       CThread* context)
    : CDialog2(kImportCurveDialog, parent), problem_(problem), plot_(plot), context_(context) {}

QComboBox* COptimizeImportDlg::Curves() const { return Item<QComboBox>(kImportCurveList); }

bool COptimizeImportDlg::OnInitDialog() {
  setWindowTitle("Import Curve Fit");
  resize(UnitsToPixelsX(250), UnitsToPixelsY(86));
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    return PlaceControl(this, w, id, x, y, width, height);
  };
  const ImportChoice& kept = Remembered();
  place(new QLabel("File", this), 0, 6, 8, 30, 9);
  auto* file = new QLineEdit(QString::fromStdString(kept.file), this);
  place(file, kImportFileEdit, 40, 6, 150, 12);
  // Connected after the edit has its kept text: ScanFile calls TakeValues, which reads the curve
  // list and the checkbox, and neither exists yet at this point.
  connect(file, &QLineEdit::textChanged, this, [this] { ScanFile(); });
  auto* browse = new QPushButton("Browse...", this);
  place(browse, kImportBrowse, 194, 6, 50, 12);
  connect(browse, &QPushButton::clicked, this, [this] { OnCommand(kImportBrowse); });
  place(new QLabel("Curve", this), 0, 6, 26, 30, 9);
  auto* curves = new QComboBox(this);
  curves->setEditable(true);
  place(curves, kImportCurveList, 40, 24, 150, 12);
  curves->setEditText(QString::fromStdString(kept.curve));
  auto* append = new QCheckBox("Add to the present goals", this);
  place(append, kImportAppendBox, 40, 42, 150, 10);
  append->setChecked(kept.append);
  for (const auto& [id, text, x] : {std::tuple{kIdOk, "OK", 140}, {kIdCancel, "Cancel", 194}}) {
    auto* button = new QPushButton(text, this);
    place(button, id, x, 66, 50, 14);
    const int command = id;
    if (command == kIdOk) button->setDefault(true);
    ConnectCommandButton(this, button, command);
  }
  CDialog2::OnInitDialog();
  // Needs the file edit, the curve list and the checkbox in place. scanned_ is still empty here,
  // so a kept file name is scanned at each opening.
  ScanFile();
  return true;
}

// Also runs from ScanFile, so the kept choice follows typing in the file edit and does not wait
// for OK.
void COptimizeImportDlg::TakeValues() {
  ImportChoice& kept = Remembered();
  kept.file = Item<QLineEdit>(kImportFileEdit)->text().trimmed().toStdString();
  kept.append = Item<QCheckBox>(kImportAppendBox)->isChecked();
  kept.curve = Curves()->currentText().trimmed().toStdString();
}

void COptimizeImportDlg::ScanFile() {
  TakeValues();
  const std::string name = Remembered().file;
  // Names that differ only in case count as the same file. An empty name goes on, so that the list
  // is cleared and scanned_ reset; entering the earlier name again then scans it anew.
  if (str_equal_nocase(name, scanned_) && !name.empty()) return;
  // Read before clear(), which also empties the edit text of an editable combo box.
  const QString curve = Curves()->currentText();
  Curves()->clear();
  scanned_ = name;
  if (name.empty()) return;
  for (const std::string& field : ScanCurveFitFile(name, plot_, context_))
    if (!field.empty()) Curves()->addItem(QString::fromStdString(field));
  // The kept curve stays chosen when the file has it.
  const int at = Curves()->findText(curve, Qt::MatchFixedString);
  // The match ignores case, so a kept "v(out)" selects a listed "V(OUT)". A name the file does not
  // have goes back in as typed text.
  if (at >= 0)
    Curves()->setCurrentIndex(at);
  else
    Curves()->setEditText(curve);
}

bool COptimizeImportDlg::OnCommand(int id) {
  if (id != kImportBrowse) return CDialog2::OnCommand(id);
  std::string path = Item<QLineEdit>(kImportFileEdit)->text().toStdString();
  // Setting the edit's text fires textChanged, so ScanFile refreshes the curve list without a call
  // here.
  if (BrowseForFileOfType(this, 0, path, kCurveFileFilter, "Import Curve Fit", nullptr) == 1 &&
      !path.empty() && QString::fromStdString(path) != Item<QLineEdit>(kImportFileEdit)->text())
    Item<QLineEdit>(kImportFileEdit)->setText(QString::fromStdString(path));
  return true;
}

void COptimizeImportDlg::OnOK() {
  TakeValues();
  const ImportChoice& kept = Remembered();
  // Without a file name OK does nothing and the dialog stays open.
  if (kept.file.empty()) return;
  CurveImportOptions options;
  options.curveName = kept.curve;
  options.append = kept.append;
  // plot_ may be null; the analysis type is then 0.
  options.analysisType = plot_ ? plot_->analysisKind : 0;
  std::string message;
  const int code = ImportCurveFitFile(kept.file, options, plot_, context_, problem_, &message);
  // The one result code that keeps the dialog open, with the focus on the curve list for another
  // try. Other nonzero codes are reported when they come with a text, and the dialog then ends as
  // on success.
  if (code == kMsgNoCurveChosen) {
    ReportMessage(nullptr, 0, "E", kMsgNoCurveChosen);
    Curves()->setFocus();
    return;
  }
  if (code != 0 && !message.empty())
    ReportMessage(nullptr, 0, "f%SZ", kept.file.c_str(), ("%E" + message).c_str());
  CDialog2::OnOK();
}

}  // namespace orvx
