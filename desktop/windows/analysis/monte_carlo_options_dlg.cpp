/*
 * Shows a document's Monte Carlo options in a dialog and writes them back on OK. OnInitDialog
 * creates the controls and fills them from the form that ReadMonteCarloOptions returns; OnOK
 * gathers a new form and passes it to WriteMonteCarloOptions, so Cancel drops the edits made in
 * the fields. Runs, seed and performance function travel as plain text, with no checking here.
 * Work outside the dialog goes through the hooks, each of which may be left empty.
 */
#include "desktop/windows/analysis/monte_carlo_options_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"

namespace orvx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Leaves an equal text alone, because setText would also reset the cursor, the selection and the
// undo history.
void SetIfDifferent(QLineEdit* edit, const std::string& text) {
  if (edit->text() != Q(text)) edit->setText(Q(text));
}

}  // namespace

CMonteCarloOptionsDlg::CMonteCarloOptionsDlg(QWidget* parent, CG2DDoc& document, MonteCarloOptionsHooks hooks)
    : CDialog2(kMonteCarloOptionsDialog, parent), document_(document), hooks_(std::move(hooks)) {
  SetHelpContext(kMonteCarloOptionsDialog);
}

bool CMonteCarloOptionsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Monte Carlo Options");
  setFixedSize(UnitsToPixelsX(250), UnitsToPixelsY(150));
  const struct {
    int id;
    int x, y;
    const char* text;
  } radios[] = {{kMcOn, 10, 8, "On"},       {kMcOff, 50, 8, "Off"},
                {kMcNormal, 10, 28, "Normal"}, {kMcLinear, 60, 28, "Linear"}, {kMcWorstCase, 110, 28, "Worst Case"}};
  // Radio buttons with the same parent exclude each other by default, so without two groups
  // choosing On would clear the distribution.
  auto* status = new QButtonGroup(this);
  auto* distribution = new QButtonGroup(this);
  for (const auto& r : radios) {
    auto* button = new QRadioButton(r.text, this);
    PlaceControl(this, button, r.id, r.x, r.y, 48, 10);
    (r.id == kMcOn || r.id == kMcOff ? status : distribution)->addButton(button, r.id);
    // The lambda runs long after this loop, so it captures a copy of the id and not the table
    // entry.
    const int id = r.id;
    connect(button, &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
  }
  const struct {
    int id;
    int y;
    const char* label;
  } edits[] = {{kMcRuns, 46, "Number of Runs"}, {kMcSeed, 62, "Seed"}, {kMcPerformance, 78, "Performance"}};
  for (const auto& e : edits) {
    PlaceControl(this, new QLabel(e.label, this), 0, 10, e.y + 2, 60, 9);
    PlaceControl(this, new QLineEdit(this), e.id, 72, e.y, 110, 12);
  }
  PlaceControl(this, new QCheckBox("Zero Tolerance", this), kMcZeroTolerance, 10, 96, 80, 10);
  PlaceControl(this, new QCheckBox("Eliminate Outliers", this), kMcEliminateOutliers, 100, 96, 90, 10);
  const struct {
    int id;
    int x, y;
    const char* text;
  } buttons[] = {{kIdOk, 196, 8, "OK"},           {kIdCancel, 196, 26, "Cancel"},
                 {kMcLastSeed, 186, 62, "Last"},  {kMcChooseFunction, 186, 78, "..."},
                 {kMcTolerances, 10, 120, "Tolerances"}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    button->setDefault(b.id == kIdOk);
    PlaceControl(this, button, b.id, b.x, b.y, b.id == kMcTolerances ? 60 : 44, 13);
    ConnectCommandButton(this, button, b.id);
  }

  // Filling has to wait until all controls exist, since the Item lookups below are used without a
  // null check.
  const MonteCarloOptionsForm form = ReadMonteCarloOptions(document_);
  SetIfDifferent(Item<QLineEdit>(kMcRuns), form.runsText);
  Item<QCheckBox>(kMcZeroTolerance)->setChecked(form.zeroTolerance);
  Item<QCheckBox>(kMcEliminateOutliers)->setChecked(form.eliminateOutliers);
  SetIfDifferent(Item<QLineEdit>(kMcSeed), form.seedText);
  SetIfDifferent(Item<QLineEdit>(kMcPerformance), form.performanceText);
  // Relies on consecutive radio ids and a distribution from 1 to 3: 1 selects kMcNormal itself, 3
  // the id two above it.
  Item<QRadioButton>(kMcNormal + form.distribution - 1)->setChecked(true);
  Item<QRadioButton>(form.on ? kMcOn : kMcOff)->setChecked(true);
  // setChecked does not emit clicked, so OnCommand has not run for the initial distribution and
  // the box is enabled or disabled here.
  Item<QCheckBox>(kMcEliminateOutliers)->setEnabled(EliminateOutliersApplies(form.distribution));
  return true;
}

// Normal is also the answer when no distribution button is checked.
int CMonteCarloOptionsDlg::CheckedDistribution() const {
  if (Item<QRadioButton>(kMcLinear)->isChecked()) return kMonteCarloLinear;
  if (Item<QRadioButton>(kMcWorstCase)->isChecked()) return kMonteCarloWorstCase;
  return kMonteCarloNormal;
}

bool CMonteCarloOptionsDlg::OnCommand(int id) {
  switch (id) {
    case kMcNormal:
    case kMcLinear:
    case kMcWorstCase:
      // Only the enabled state changes; the check mark stays, and OnOK stores it even while the
      // box is disabled.
      Item<QCheckBox>(kMcEliminateOutliers)->setEnabled(EliminateOutliersApplies(CheckedDistribution()));
      return true;
    case kMcOn:
    // Nothing to do on the click, as OnOK reads the state from the button itself.
    case kMcOff:
      return true;
    case kMcLastSeed:
      // Only fills the field; the document gets this seed if the user presses OK.
      Item<QLineEdit>(kMcSeed)->setText(Q(LastSeedText(document_)));
      return true;
    case kMcChooseFunction: {
      QLineEdit* edit = Item<QLineEdit>(kMcPerformance);
      // A missing hook and an empty choice are treated alike: the field keeps its text and just
      // gets the focus back.
      const std::string text = hooks_.choosePerformanceFunction ? hooks_.choosePerformanceFunction() : std::string();
      if (!text.empty()) edit->insert(Q(text));  // replaces the selection at the caret
      edit->setFocus();
      return true;
    }
    case kMcTolerances:
      // Runs at once, independent of whether this dialog later ends with OK or Cancel.
      if (hooks_.tolerances) hooks_.tolerances();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CMonteCarloOptionsDlg::OnOK() {
  MonteCarloOptionsForm form;
  form.runsText = Item<QLineEdit>(kMcRuns)->text().toStdString();
  form.seedText = Item<QLineEdit>(kMcSeed)->text().toStdString();
  form.performanceText = Item<QLineEdit>(kMcPerformance)->text().toStdString();
  form.zeroTolerance = Item<QCheckBox>(kMcZeroTolerance)->isChecked();
  form.eliminateOutliers = Item<QCheckBox>(kMcEliminateOutliers)->isChecked();
  form.distribution = CheckedDistribution();
  form.on = Item<QRadioButton>(kMcOn)->isChecked();
  // The write comes first and its result decides whether the run counter is reset, while
  // circuitChanged is called on every OK, whatever the write returned.
  if (WriteMonteCarloOptions(document_, form) && hooks_.resetRunCounter) hooks_.resetRunCounter();
  if (hooks_.circuitChanged) hooks_.circuitChanged();
  CDialog2::OnOK();
}

}  // namespace orvx
