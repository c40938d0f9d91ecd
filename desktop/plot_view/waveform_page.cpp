/*
 * Runs the page that exports a plot's curves to a user waveform file or a sound file. Edits to the
 * curves go into the sheet's working records, while the other settings stay in the controls or in
 * format_ until StoreSettings copies everything into the document. Save, Play and Compute store
 * first, because the writers read the document. OnInitDialog keeps the earlier settings so that
 * OnCancel can put them back, except for the file name once something was written. The selected
 * list item decides which record, case combos and point count are shown.
 */
#include "desktop/plot_view/waveform_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "catalog/analysis_kinds.h"
#include "core/files/search_paths.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/spin_edit.h"
#include "plots/limits/limits_doc.h"
#include "plots/performance/performance_doc.h"
#include "desktop/plot_view/plot_sheet.h"
#include "plots/waveforms/user_file_writer.h"
#include "plots/waveforms/wav_writer.h"

namespace orvx {

namespace {

// The control number in decimal serves as the object name, which is how Edit, Combo, Box and
// Control find the widgets again.
QString Id(int id) { return QString::number(id); }

// The sound extension must stay last: a sweep run offers only the first two entries.
const char* const kExtensions[3] = {".USR", ".CSV", ".WAV"};

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// The result keeps its dot: "run.usr" gives ".usr". A dot in a folder name does not count, so
// "a.b/c" gives an empty string.
std::string ExtensionOfName(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

bool SameText(const std::string& a, const std::string& b) {
  // The sizes are compared first, as std::equal here takes b's length on trust. The casts keep
  // toupper defined for characters with a negative value.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A curve of the other domain (a spectrum in a time run, a time curve in a
// frequency run) is written with its stored points.
bool OtherDomain(const PlotWaveform& curve, int analysisKind) {
  // With the mark 'T' a frequency run gives true, with 'F' a time run does; a DC run gives false
  // for either.
  const bool frequencyRun = analysisKind == kAnalysisAC || analysisKind == kAnalysisStability;
  const char x = curve.axisMark[0];
  return frequencyRun ? x == 'T' : (x == 'F' && analysisKind != kAnalysisDC);
}

}  // namespace

// A true result takes sound output off the page: its settings are disabled, Play stays off and
// ".WAV" is not offered.
bool IsSweepRun(int analysisKind) {
  return analysisKind == kAnalysisAC || analysisKind == kAnalysisDC || analysisKind == kAnalysisStability;
}

// Corrects the values in place: a rate of 0 or 12 bits gets the default, and a full scale of 0,
// infinity or NaN becomes 1. A negative full scale is kept.
void NormaliseWavSettings(int& rate, int& bits, double& fullScale) {
  if (rate <= 0) rate = kDefaultWavRate;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) bits = kDefaultWavBits;
  if (fullScale == 0 || !std::isfinite(fullScale)) fullScale = 1;
}

CG2DWaveformPage::CG2DWaveformPage(CG2DPropSheet* sheet)
    : CPropertyPage2(kWaveformPageTemplate, "Waveforms"), sheet_(sheet) {
  // Held in a replaceable function, so the format dialog can be exchanged; OnFormat does nothing
  // if it is empty.
  editFormat = [this](FormatSpec& spec) {
    CSpinEditDlg dialog(this, &spec);
    return dialog.DoModal() == 1;
  };
}

// At this point the child controls still exist, since Qt deletes them in the base class
// destructor, so OnStop can still look up the Stop button.
CG2DWaveformPage::~CG2DWaveformPage() { OnStop(); }

// These lookups give null until OnInitDialog has made the control, or when the number belongs to a
// widget of another type.
QLineEdit* CG2DWaveformPage::Edit(int id) const { return findChild<QLineEdit*>(Id(id)); }
QComboBox* CG2DWaveformPage::Combo(int id) const { return findChild<QComboBox*>(Id(id)); }
QCheckBox* CG2DWaveformPage::Box(int id) const { return findChild<QCheckBox*>(Id(id)); }
QWidget* CG2DWaveformPage::Control(int id) const { return findChild<QWidget*>(Id(id)); }

// The order matters: the old settings are saved, the controls are made, then they are filled, and
// only at the end do the handlers run that look controls up by number.
bool CG2DWaveformPage::OnInitDialog() {
  doc_ = sheet_ ? sheet_->Document() : nullptr;
  if (!doc_) return false;
  // Comes before the values are saved, so a cancel returns to the settings as this call left them.
  DefaultWavSettings(*doc_);
  sweep_ = IsSweepRun(doc_->analysisKind);
  savedSaveAfterRun_ = doc_->waveformFileOption;
  savedRate_ = doc_->wavOutRate;
  savedBits_ = doc_->wavOutBits;
  savedFullScale_ = doc_->wavOutPeak;
  savedName_ = doc_->waveformFileName;
  format_ = savedFormat_ = doc_->numericOut.settings.format;
  auto* grid = new QGridLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(Id(kWaveExportList));
  grid->addWidget(list_, 0, 0, 8, 2);
  connect(list_, &QListWidget::currentRowChanged, this, [this] { OnListSelChange(); });
  // Reports a changed tick; filling_ keeps the page from being marked as modified while the list
  // is being built.
  connect(list_, &QListWidget::itemChanged, this, [this] {
    if (filling_) return;
    setWindowModified(true);
    OnListSelChange();
  });
  auto button = [&](int id, const char* text, int row, int column) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(Id(id));
    grid->addWidget(b, row, column);
    return b;
  };
  connect(button(kWaveMoveUp, "Up", 8, 0), &QPushButton::clicked, this, [this] { OnMove(-1); });
  connect(button(kWaveMoveDown, "Down", 8, 1), &QPushButton::clicked, this, [this] { OnMove(1); });
  auto* yLabel = new QLabel(this);
  yLabel->setObjectName(Id(kWaveYLabel));
  grid->addWidget(yLabel, 0, 2, 1, 3);
  auto edit = [&](int id, const char* label, int row) {
    grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 2);
    auto* e = new QLineEdit(this);
    e->setObjectName(Id(id));
    grid->addWidget(e, row, 3, 1, 2);
    return e;
  };
  // textEdited fires for typing only, so the setText calls elsewhere neither mark the page as
  // modified nor run these handlers.
  connect(edit(kWaveExportName, "Waveform Name", 1), &QLineEdit::textEdited, this,
          [this] { OnExportNameChanged(); });
  connect(edit(kWavePointCount, "Points", 2), &QLineEdit::textEdited, this,
          [this] { OnPointCountChanged(); });
  auto* all = new QCheckBox(QStringLiteral("All Stored Points"), this);
  all->setObjectName(Id(kWaveAllPoints));
  grid->addWidget(all, 3, 3, 1, 2);
  // clicked, unlike toggled, is not emitted by setChecked, so showing another curve's setting does
  // not count as an edit.
  connect(all, &QCheckBox::clicked, this, [this] {
    setWindowModified(true);
    UpdatePointCount();
  });
  // The sound file's settings.
  grid->addWidget(new QLabel(QStringLiteral("Sample Rate"), this), 4, 2);
  auto* rate = new QComboBox(this);
  rate->setObjectName(Id(kWaveRate));
  // Free text is allowed here and in the bits box; StoreSettings reads it and RunWaveOutput
  // corrects it before any sound is made.
  rate->setEditable(true);
  grid->addWidget(rate, 4, 3, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Bits"), this), 5, 2);
  auto* bits = new QComboBox(this);
  bits->setObjectName(Id(kWaveBits));
  bits->setEditable(true);
  grid->addWidget(bits, 5, 3, 1, 2);
  edit(kWaveFullScale, "Full Scale", 6);
  connect(button(kWaveComputeScale, "Compute", 7, 3), &QPushButton::clicked, this,
          [this] { OnComputeScale(); });
  connect(button(kWavePlay, "Play", 8, 3), &QPushButton::clicked, this, [this] { OnPlay(); });
  connect(button(kWaveStop, "Stop", 8, 4), &QPushButton::clicked, this, [this] { OnStop(); });
  // The file.
  grid->addWidget(new QLabel(QStringLiteral("File"), this), 9, 0);
  auto* name = new QLineEdit(this);
  name->setObjectName(Id(kWaveFileName));
  name->setMaxLength(260);
  grid->addWidget(name, 9, 1, 1, 3);
  connect(name, &QLineEdit::textEdited, this, [this] { OnFileNameChanged(); });
  auto* extension = new QComboBox(this);
  extension->setObjectName(Id(kWaveExtension));
  grid->addWidget(extension, 9, 4);
  // activated is emitted only when the user chooses, so OnFileNameChanged can set the index
  // without starting OnExtensionChanged and rewriting the name.
  connect(extension, &QComboBox::activated, this, [this] { OnExtensionChanged(); });
  connect(button(kWaveBrowse, "Browse...", 10, 1), &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(button(kWaveSave, "Save", 10, 2), &QPushButton::clicked, this, [this] { OnSave(); });
  connect(button(kWaveDelete, "Delete...", 10, 3), &QPushButton::clicked, this,
          [this] { OnDeleteWaveform(); });
  auto* after = new QCheckBox(QStringLiteral("Save After Run"), this);
  after->setObjectName(Id(kWaveSaveAfterRun));
  grid->addWidget(after, 11, 0, 1, 3);
  connect(after, &QCheckBox::clicked, this, [this] { setWindowModified(true); });
  connect(button(kWaveFormat, "Number Format...", 11, 3), &QPushButton::clicked, this,
          [this] { OnFormat(); });
  auto* formatLabel = new QLabel(this);
  formatLabel->setObjectName(Id(kWaveFormatLabel));
  grid->addWidget(formatLabel, 11, 4);
  // The run's cases, one row of combos under the file. A performance
  // plot's curve is split into one plot branch per value of a quantity its
  // analysis varies: the combos offer the analysis's values.
  auto* performance = dynamic_cast<CPDDoc*>(doc_);
  // The combos may thus list another document's cases than the one exported; OnListSelChange
  // compares document with doc_ to notice this.
  document = performance && performance->AnalysisDocument() ? performance->AnalysisDocument() : doc_;
  alwaysRead = true;
  cases_ = new QWidget(this);
  cases_->setObjectName(QStringLiteral("cases"));
  gridLeft = gridTop = 0;
  Init(cases_, 6, 1);
  Attach(true, cases_, true);
  // Room for the row of combos, when the run has cases to choose from.
  cases_->setMinimumHeight(CaseRowCount(Dimensions()) > 0 ? 44 : 0);
  grid->addWidget(cases_, 12, 0, 1, 5);

  // The file name: the document's, else the circuit's path, else "name".
  std::string file = doc_->waveformFileName;
  if (file.empty() && doc_->ownerDoc) file = doc_->ownerDoc->pathName;
  if (file.empty()) file = "name";
  if (!sweep_) {
    for (int r : kWaveSampleRates) rate->addItem(QString::number(r));
    for (const char* b : {"8", "16", "24", "32"}) bits->addItem(QString::fromLatin1(b));
    rate->setEditText(QString::number(doc_->wavOutRate));
    bits->setEditText(QString::number(doc_->wavOutBits));
    ShowFullScale();
  } else {
    // Disabled and left empty, which is why StoreSettings returns before reading them for a sweep.
    for (int id : {kWaveRate, kWaveBits, kWaveFullScale, kWaveComputeScale}) Control(id)->setEnabled(false);
  }
  after->setChecked(doc_->waveformFileOption != 0);
  DefaultUserFileExtension(file, true);
  name->setText(QString::fromStdString(file));
  for (int i = 0; i < (sweep_ ? 2 : 3); ++i) extension->addItem(QString::fromLatin1(kExtensions[i]));
  // Every listed curve without an export name gets one, and its tick.
  PlotRecordCopy& work = sheet_->Copies().work;
  // The listed count is limited to the records that really exist in the working copy.
  const int n = std::min<int>(sheet_->Copies().listedCount, static_cast<int>(work.size()));
  for (int i = 0; i < n; ++i) {
    PlotWaveform& c = work[static_cast<std::size_t>(i)];
    if (!Trimmed(QString::fromStdString(c.saveName)).empty()) continue;
    // With "V(1)" as Y and "T" as X the name becomes "V(1) vs T". Only the working copy is
    // changed, so the document has no such name until StoreSettings.
    c.saveName = c.expressionText[1] + " vs " + c.expressionText[0];
    c.saveMark = 1;
  }
  ShowFormatLabel();
  // FillExportList blocks the list's signals, so the selection handler has to be called by hand
  // afterwards.
  FillExportList();
  OnFileNameChanged();
  OnListSelChange();
  Control(kWaveStop)->setEnabled(!sound_.empty() && !sweep_);
  return true;
}

void CG2DWaveformPage::ShowFullScale() {
  char text[40];
  // Sixteen digits show 0.1 as "0.1", where seventeen would show 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.16g", doc_->wavOutPeak);
  Edit(kWaveFullScale)->setText(QString::fromLatin1(text));
}

// Gives the index of the record, not the row: digital curves are left out and the rows are sorted.
// With curve 1 digital, row 1 can hold curve 2. The result is -1 when nothing is selected.
int CG2DWaveformPage::Selected() const {
  QListWidgetItem* item = list_ ? list_->currentItem() : nullptr;
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Judged by the typed name and not by the extension box, which keeps its old entry when the name
// has an unlisted extension.
bool CG2DWaveformPage::IsWavName() const {
  return SameText(ExtensionOfName(Trimmed(Edit(kWaveFileName)->text())), ".WAV");
}

void CG2DWaveformPage::FillExportList() {
  PlotRecordCopy& work = sheet_->Copies().work;
  const int n = std::min<int>(sheet_->Copies().listedCount, static_cast<int>(work.size()));
  std::vector<int> order;
  // Digital curves are never exported.
  for (int i = 0; i < n; ++i)
    if (!work[static_cast<std::size_t>(i)].digital) order.push_back(i);
  // A stable sort, so curves with equal plotOrder keep the order of their records.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return work[static_cast<std::size_t>(a)].plotOrder < work[static_cast<std::size_t>(b)].plotOrder;
  });
  // Read before the list is cleared; it is a record index, so the same curve is found again even
  // if its row has changed.
  const int keep = Selected();
  filling_ = true;
  {
    const QSignalBlocker block(list_);
    list_->clear();
    int select = order.empty() ? -1 : 0;
    for (int i : order) {
      const PlotWaveform& c = work[static_cast<std::size_t>(i)];
      auto* item = new QListWidgetItem(QString::fromStdString(c.expressionText[1]), list_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // The record index travels with the item, and Selected, OnListSelChange and OnMove rely on
      // it to get from a row to its curve.
      item->setData(Qt::UserRole, i);
      item->setCheckState(c.saveMark ? Qt::Checked : Qt::Unchecked);
      // The constructor has already appended the item, so its row is the count less one. If the
      // old curve is gone, the first row is selected.
      if (i == keep) select = list_->count() - 1;
    }
    list_->setCurrentRow(select);
  }
  filling_ = false;
}

// Runs for a new selection as well as for a changed tick. It first copies every tick into the
// working records, then shows the selected curve, then works out which buttons are usable.
void CG2DWaveformPage::OnListSelChange() {
  if (filling_ || !list_) return;
  PlotRecordCopy& work = sheet_->Copies().work;
  int ticked = 0;
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    const bool on = item->checkState() == Qt::Checked;
    work[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())].saveMark = on ? 1 : 0;
    ticked += on;
  }
  const int curve = Selected();
  if (curve >= 0) {
    // The selection pointer set here leads into the working record itself, so those records must
    // not move in memory while it is in use; UpdatePointCount compares it with the current curve's
    // address.
    PlotWaveform& c = work[static_cast<std::size_t>(curve)];
    // The combos show the curve's export case.
    selection = &c.rowExtra;
    FillCombos(c.rowExtra);
    UpdateControls(false, false, false);
    if (auto* performance = dynamic_cast<CPDDoc*>(doc_); performance && document != doc_) {
      // Only the quantity that splits the curve picks one of its branches.
      const int split = SplittingQuantity(*performance, curve);
      // A combo stays enabled only if its kind equals split, so when split matches none of them,
      // all are disabled.
      const auto offer = [&](int kind) {
        if (QComboBox* combo = CaseCombo(kind)) combo->setEnabled(kind == split);
        if (QLabel* label = CaseLabel(kind)) label->setEnabled(kind == split);
      };
      for (int kind : {kCaseKindTemperature, kCaseKindMonteCarlo, kCaseKindRun, kCaseKindSecondSweep})
        offer(kind);
      for (int row = 0; row < kCaseStepRows; ++row) offer(kCaseKindStepRow + row);
    }
    // The box must show this curve's setting before UpdatePointCount runs, because that method
    // copies the box into the selected record. In the other order, the previous curve's tick would
    // be stored in this one.
    const QSignalBlocker block(Box(kWaveAllPoints));
    Box(kWaveAllPoints)->setChecked(c.saveStoredPoints != 0);
    Edit(kWaveExportName)->setText(QString::fromStdString(c.saveName));
    findChild<QLabel*>(Id(kWaveYLabel))->setText(QString::fromStdString(c.expressionText[1]));
  }
  UpdatePointCount();
  UpdateForExtension();
  // Nothing can be saved or played without at least one ticked curve.
  Control(kWaveSave)->setEnabled(ticked > 0);
  Control(kWavePlay)->setEnabled(ticked > 0 && !sweep_);
}

// Brings the point count in line with the selected curve, its branch and the file type, changing
// the working record as well as the field.
void CG2DWaveformPage::UpdatePointCount() {
  const int curve = Selected();
  QLineEdit* points = Edit(kWavePointCount);
  QCheckBox* all = Box(kWaveAllPoints);
  if (curve < 0) {
    points->setEnabled(false);
    all->setChecked(false);
    return;
  }
  PlotWaveform& c = sheet_->Copies().work[static_cast<std::size_t>(curve)];
  c.saveStoredPoints = all->isChecked() ? 1 : 0;
  // The combos are read only while they belong to this curve; otherwise another curve's choice
  // would be written into this record.
  if (selection == &c.rowExtra && document && !document->branches.empty()) ReadSelection(c.rowExtra);
  const int branch =
      dynamic_cast<CPDDoc*>(doc_) ? ExportBranchOf(*doc_, curve, c.rowExtra) : doc_->FindBranch(c.rowExtra);
  // Without a matching branch there is no upper limit to apply, so the count and the enabled
  // states stay as they are.
  if (branch < 0) return;
  // The run's points of that branch are the document's.
  const int stored = StoredPointCount(curve, branch);
  if (c.saveStoredPoints) c.savePoints = stored;
  // No more points than the branch holds, and none below 0 (a count of
  // 0 writes nothing).
  c.savePoints = std::max(0, c.savePoints);
  // With 1001 stored points a count of 5000 becomes 1001. When the branch holds none, the count is
  // kept instead of being cut to 0.
  if (stored > 0) c.savePoints = std::min(c.savePoints, stored);
  points->setText(QString::number(c.savePoints));
  const bool wav = IsWavName();
  const bool other = OtherDomain(c, doc_->analysisKind);
  // The count can be typed only for a file other than sound, a curve of the run's own domain, and
  // with "All Stored Points" off.
  points->setEnabled(!wav && !other && !c.saveStoredPoints);
  all->setEnabled(!wav && !other);
}

int CG2DWaveformPage::StoredPointCount(int curve, int branch) const {
  // The working copy may list more curves than the document has records; such a curve has no
  // stored points.
  if (curve >= doc_->recordCount) return 0;
  const PlotWaveform& run = doc_->plotRecords[curve];
  // A negative branch turns into a huge unsigned value here and fails the size tests, giving 0.
  const auto b = static_cast<std::size_t>(branch);
  if (b >= run.firstPoint.size() || b >= run.lastPoint.size()) return 0;
  // Both ends count, so points 0 to 1000 are 1001; an empty branch gives 0.
  return std::max(0, run.lastPoint[b] - run.firstPoint[b] + 1);
}

void CG2DWaveformPage::UpdateForExtension() {
  const bool wav = IsWavName();
  Edit(kWaveExportName)->setEnabled(Selected() >= 0 && !wav);
  Control(kWaveDelete)->setEnabled(!wav);
}

void CG2DWaveformPage::OnFileNameChanged() {
  const std::string extension = ExtensionOfName(Trimmed(Edit(kWaveFileName)->text()));
  QComboBox* combo = Combo(kWaveExtension);
  // An extension that is not in the box leaves the previous entry showing.
  for (int i = 0; i < combo->count(); ++i)
    if (SameText(combo->itemText(i).toStdString(), extension)) combo->setCurrentIndex(i);
  UpdatePointCount();
  UpdateForExtension();
}

void CG2DWaveformPage::OnExtensionChanged() {
  const std::string chosen = Combo(kWaveExtension)->currentText().toStdString();
  std::string name = Trimmed(Edit(kWaveFileName)->text());
  const std::string extension = ExtensionOfName(name);
  if (SameText(chosen, extension)) return;
  // Cuts the old extension by its length: "out.usr" with ".CSV" chosen becomes "out.CSV", and a
  // name without an extension just gets the new one added.
  name = name.substr(0, name.size() - extension.size()) + chosen;
  Edit(kWaveFileName)->setText(QString::fromStdString(name));
  setWindowModified(true);
  // Needed since setText does not run OnFileNameChanged, while a change to or from ".WAV" alters
  // which controls may be used.
  UpdatePointCount();
  UpdateForExtension();
}

void CG2DWaveformPage::OnExportNameChanged() {
  const int curve = Selected();
  if (curve < 0) return;
  sheet_->Copies().work[static_cast<std::size_t>(curve)].saveName =
      Edit(kWaveExportName)->text().toStdString();
  setWindowModified(true);
}

void CG2DWaveformPage::OnPointCountChanged() {
  const int curve = Selected();
  if (curve < 0) return;
  bool ok = false;
  const double value = Edit(kWavePointCount)->text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return;
  // Limited before the cast, since converting a double beyond the int range is undefined; 12.6
  // becomes 13. The field itself is not rewritten while the user types, and the limit to the
  // stored points is left to UpdatePointCount.
  const double rounded = std::clamp(std::round(value), -2.0e9, 2.0e9);
  sheet_->Copies().work[static_cast<std::size_t>(curve)].savePoints = static_cast<int>(rounded);
  setWindowModified(true);
}

void CG2DWaveformPage::CaseComboSelected(int comboId) {
  // Done before UpdatePointCount, which reads the combos to find the branch.
  CopyLinkedStepCombo(comboId);
  setWindowModified(true);
  UpdatePointCount();
}

void CG2DWaveformPage::ShowFormatLabel() {
  if (auto* label = findChild<QLabel*>(Id(kWaveFormatLabel)))
    label->setText(QString::fromStdString(format_.GetLabel()));
}

void CG2DWaveformPage::OnFormat() {
  // The dialog edits a copy, so a cancel leaves format_ as it was.
  FormatSpec edited = format_;
  if (!editFormat || !editFormat(edited)) return;
  format_ = edited;
  setWindowModified(true);
  ShowFormatLabel();
}

// Copies the page's state into the document. The file name and the "Save After Run" tick are not
// included; OnSave and OnOK handle the name, and OnOK the tick.
void CG2DWaveformPage::StoreSettings() {
  doc_->numericOut.settings.format = format_;
  const PlotRecordCopy& work = sheet_->Copies().work;
  // Records match by index, so the loop ends at the shortest of the listed, working and document
  // counts.
  const int n =
      std::min<int>({sheet_->Copies().listedCount, static_cast<int>(work.size()), doc_->recordCount});
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& from = work[static_cast<std::size_t>(i)];
    // Digital curves are not in the export list, so the document's export settings for them are
    // left alone.
    if (from.digital) continue;
    PlotWaveform& to = doc_->plotRecords[i];
    to.saveMark = from.saveMark;
    to.saveName = from.saveName;
    to.savePoints = from.savePoints;
    to.saveStoredPoints = from.saveStoredPoints;
    to.plotOrder = from.plotOrder;
    to.rowExtra = from.rowExtra;
  }
  if (sweep_) return;
  // Text that is no whole number reads as 0, which NormaliseWavSettings replaces with the default
  // before sound is made; an unreadable full scale, by contrast, keeps the old value.
  doc_->wavOutRate = Combo(kWaveRate)->currentText().trimmed().toInt();
  doc_->wavOutBits = Combo(kWaveBits)->currentText().trimmed().toInt();
  bool ok = false;
  const double scale = Edit(kWaveFullScale)->text().trimmed().toDouble(&ok);
  if (ok) doc_->wavOutPeak = scale;
}

// Expects StoreSettings to have run, since it starts from the document's values. Returns 0 on
// success, otherwise a code for the caller to report.
int CG2DWaveformPage::RunWaveOutput(const std::string& path, int mode) {
  int rate = doc_->wavOutRate, bits = doc_->wavOutBits;
  double scale = doc_->wavOutPeak;
  NormaliseWavSettings(rate, bits, scale);
  // The corrected values go back to the document and the fields, so that the page shows what is
  // really used.
  doc_->wavOutRate = rate;
  doc_->wavOutBits = bits;
  doc_->wavOutPeak = scale;
  Combo(kWaveRate)->setEditText(QString::number(rate));
  Combo(kWaveBits)->setEditText(QString::number(bits));
  ShowFullScale();
  CThread* context = doc_->ownerDoc ? GetDocThread(doc_->ownerDoc) : nullptr;
  // The buffer is passed for playing only, so writing or measuring leaves sound_ untouched.
  return SaveMarkedWaveformsAsWav(*doc_, context, path, mode, mode == kWavPlay ? &sound_ : nullptr);
}

void CG2DWaveformPage::OnSave() {
  OnStop();
  StoreSettings();
  std::string name = Trimmed(Edit(kWaveFileName)->text());
  if (name.empty()) return;
  CThread* context = doc_->ownerDoc ? GetDocThread(doc_->ownerDoc) : nullptr;
  DefaultUserFileExtension(name, true);
  std::string path = name;
  // A nonzero result means the search failed, and the path goes back to the typed name in case the
  // call changed it.
  if (context && FindUserFile(*context, path, true, nullptr) != 0) path = name;
  // A name without a folder goes beside the circuit.
  if (path.find_first_of("/\\") == std::string::npos && doc_->ownerDoc) {
    // With the circuit at "/w/amp.cir" the name "out.usr" becomes "/w/out.usr". A circuit path
    // without a folder adds nothing.
    const std::string& circuit = doc_->ownerDoc->pathName;
    const std::size_t slash = circuit.find_last_of("/\\");
    if (slash != std::string::npos) path = circuit.substr(0, slash + 1) + path;
  }
  doc_->waveformFileName = path;
  int code = 0;
  if (SameText(ExtensionOfName(path), ".WAV")) {
    code = RunWaveOutput(path, kWavWrite);
    if (code)
      ReportMessage(context, 0, "ME", "File:", path.c_str(), code);
    else
      written_ = true;
  } else {
    bool zeroPoints = false;
    if (SaveMarkedWaveforms(*doc_, context, path, &zeroPoints)) written_ = true;
    // Some curve had a count of 0, so the selected curve's count is worked out and shown again.
    if (zeroPoints) UpdatePointCount();
  }
  // Stored a second time because UpdatePointCount may have changed the working record since the
  // first.
  StoreSettings();
  // What was written stays when the sheet is cancelled.
  if (written_) {
    // These are the records kept for undoing the sheet's changes, so the export settings just used
    // are copied into them too. written_ is not reset, so one successful save is enough for the
    // rest of the page's life.
    PlotRecordCopy& restore = sheet_->Copies().restore;
    const int n =
        std::min<int>({sheet_->Copies().listedCount, static_cast<int>(restore.size()), doc_->recordCount});
    for (int i = 0; i < n; ++i) {
      const PlotWaveform& from = doc_->plotRecords[i];
      PlotWaveform& to = restore[static_cast<std::size_t>(i)];
      to.saveMark = from.saveMark;
      to.saveName = from.saveName;
      to.savePoints = from.savePoints;
      to.saveStoredPoints = from.saveStoredPoints;
      to.plotOrder = from.plotOrder;
    }
  }
  Edit(kWaveFileName)->setText(QString::fromStdString(path));
  // Called by hand, because setting the text from code does not emit textEdited.
  OnFileNameChanged();
}

void CG2DWaveformPage::OnDeleteWaveform() {
  const std::string name = Trimmed(Edit(kWaveFileName)->text());
  if (name.empty()) return;
  // The document takes the typed name as it stands, without the default extension or folder that
  // OnSave adds.
  doc_->waveformFileName = name;
  CThread* context = doc_->ownerDoc ? GetDocThread(doc_->ownerDoc) : nullptr;
  DeleteUserWaveform(*doc_, context, name);
}

void CG2DWaveformPage::OnBrowse() {
  std::string name = Trimmed(Edit(kWaveFileName)->text());
  while (!name.empty() && name.back() == '\\') name.pop_back();
  DefaultUserFileExtension(name, true);
  bool chosen = false;
  // When set, chooseFile stands in for the file dialog; it gets the name by reference and tells
  // whether one was chosen.
  if (chooseFile) {
    chosen = chooseFile(name);
  } else {
    const std::optional<std::string> folders = SearchPathsOfKind(0);
    chosen = RunFileDialog(0, this, folders ? folders->c_str() : nullptr, name, kWaveBrowseFilter, nullptr,
                           "Browse", 0, nullptr) != 0;
  }
  // A cancelled dialog leaves the field as it was, even though the local name has already been
  // altered.
  if (!chosen || name.empty()) return;
  Edit(kWaveFileName)->setText(QString::fromStdString(name));
  setWindowModified(true);
  OnFileNameChanged();
}

void CG2DWaveformPage::OnPlay() {
  // Drops the earlier sound first, so that a failed run does not leave it behind with Stop still
  // enabled.
  OnStop();
  StoreSettings();
  // Playing needs no path; the sound goes into sound_, and whether that is empty decides if Stop
  // is usable.
  const int code = RunWaveOutput(std::string(), kWavPlay);
  if (code) {
    CThread* context = doc_->ownerDoc ? GetDocThread(doc_->ownerDoc) : nullptr;
    ReportMessage(context, 0, "ME", "File:", "(sound output)", code);
  }
  Control(kWaveStop)->setEnabled(!sound_.empty() && !sweep_);
}

void CG2DWaveformPage::OnStop() {
  // An empty buffer means there is nothing to stop, so repeated calls, as from OnSave, OnPlay and
  // the destructor, do no harm.
  if (sound_.empty()) return;
  // The player is given nothing to play: it stops.
  sound_.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back as well.
  sound_.shrink_to_fit();
  if (QWidget* stop = Control(kWaveStop)) stop->setEnabled(false);
}

void CG2DWaveformPage::OnComputeScale() {
  StoreSettings();
  RunWaveOutput(std::string(), kWavMeasure);
  // RunWaveOutput fills the field before it measures, so the scale has to be shown again
  // afterwards.
  ShowFullScale();
}

void CG2DWaveformPage::OnMove(int by) {
  const int row = list_->currentRow();
  const int to = row + by;
  // Moving the top row up gives -1 and the bottom row down gives the row count; both are ignored.
  if (row < 0 || to < 0 || to >= list_->count()) return;
  std::vector<int> order;
  for (int i = 0; i < list_->count(); ++i) order.push_back(list_->item(i)->data(Qt::UserRole).toInt());
  std::swap(order[static_cast<std::size_t>(row)], order[static_cast<std::size_t>(to)]);
  for (std::size_t i = 0; i < order.size(); ++i)
    sheet_->Copies().work[static_cast<std::size_t>(order[i])].plotOrder = static_cast<std::int32_t>(i);
  setWindowModified(true);
  FillExportList();
  list_->setCurrentRow(to);
}

// Here the name is stored as typed, without the search or the folder that OnSave applies.
void CG2DWaveformPage::OnOK() {
  doc_->waveformFileOption = Box(kWaveSaveAfterRun)->isChecked() ? 1 : 0;
  StoreSettings();
  doc_->waveformFileName = Trimmed(Edit(kWaveFileName)->text());
}

void CG2DWaveformPage::OnCancel() {
  // Without a document nothing was saved that could be put back, and after the sheet was accepted
  // the stored values must stand.
  if (!doc_ || sheet_->Accepted()) return;
  OnStop();
  doc_->waveformFileOption = savedSaveAfterRun_;
  doc_->wavOutRate = savedRate_;
  doc_->wavOutBits = savedBits_;
  doc_->wavOutPeak = savedFullScale_;
  doc_->numericOut.settings.format = savedFormat_;
  // After a successful save, the document keeps the name of the file that was written.
  if (!written_) doc_->waveformFileName = savedName_;
}

}  // namespace orvx
