/*
 * Lets the user set how an animated run waits between its steps, and gives the run the desktop's
 * side of that wait. The dialog edits three fields of the plot document: the mode, the threshold
 * text and the delay. The display host does not know the dialog; once InstallDesktopRunDisplay has
 * registered it, it pumps events, reports a stop and repaints the circuit windows. Both animate
 * commands go through ShownPlot, so they agree on which analysis they act on.
 */
#include "desktop/windows/analysis/animate_options_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <cstdio>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/analysis/documents/run_display.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/run/run_utilities.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx {

// The document is held by reference and written in OnOK, so it must outlive the dialog.
CAnimateOptionsDlg::CAnimateOptionsDlg(QWidget* parent, CG2DDoc& document, std::string variableName)
    : CDialog2(kAnimateOptionsDialog, parent), document_(document), variable_(std::move(variableName)) {
  SetHelpContext(kAnimateOptionsDialog);
}

bool CAnimateOptionsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Animate Options");
  setFixedSize(UnitsToPixelsX(230), UnitsToPixelsY(80));
  // The threshold's caption names the run's independent variable.
  char caption[160];
  // A long variable name is cut to fit the buffer instead of running past it.
  std::snprintf(caption, sizeof caption, "Wait for Resume once %s reaches", variable_.c_str());
  const struct {
    int id;
    int y;
    const char* text;
  } radios[] = {{kAnimateNoneRadio, 8, "Don't wait"},
                {kAnimateThresholdRadio, 24, caption},
                {kAnimateDelayRadio, 40, "Wait a fixed delay of"}};
  auto* group = new QButtonGroup(this);
  for (const auto& r : radios) {
    auto* button = new QRadioButton(QString::fromStdString(r.text), this);
    PlaceControl(this, button, r.id, 8, r.y, 112, 10);
    group->addButton(button, r.id);
    // Copied for the lambda, which runs long after the loop variable and the local table are gone.
    const int id = r.id;
    connect(button, &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
  }
  PlaceControl(this, new QLineEdit(this), kAnimateThresholdEdit, 122, 23, 50, 12);
  PlaceControl(this, new QLineEdit(this), kAnimateDelayEdit, 122, 39, 50, 12);
  PlaceControl(this, new QLabel("seconds", this), 0, 176, 41, 40, 9);
  const struct {
    int id;
    int x;
    const char* text;
  } buttons[] = {{kIdOk, 110, "OK"}, {kIdCancel, 164, "Cancel"}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    button->setDefault(b.id == kIdOk);
    PlaceControl(this, button, b.id, b.x, 60, 50, 14);
    ConnectCommandButton(this, button, b.id);
  }
  // A mode that is neither of the two waiting ones shows as "Don't wait".
  const int mode = document_.animationMode;
  Item<QRadioButton>(mode == kAnimateUntilResume ? kAnimateThresholdRadio
                     : mode == kAnimateDelay     ? kAnimateDelayRadio
                                                 : kAnimateNoneRadio)
      ->setChecked(true);
  Item<QLineEdit>(kAnimateThresholdEdit)->setText(QString::fromStdString(document_.animationThresholdText));
  char delay[64];
  // The document keeps the delay in thousandths of a second and the field shows seconds: 1500 is
  // shown as 1.5.
  std::snprintf(delay, sizeof delay, "%g", document_.animationDelay * 0.001);
  Item<QLineEdit>(kAnimateDelayEdit)->setText(delay);
  // Called by hand because setChecked does not emit clicked, so OnCommand has not run for the
  // radio chosen above.
  UpdateEnables();
  return true;
}

// The field of an unchosen radio is disabled but keeps its text, and OnOK stores it all the same,
// so the value is there when the mode is chosen again.
void CAnimateOptionsDlg::UpdateEnables() {
  Item<QLineEdit>(kAnimateDelayEdit)->setEnabled(Item<QRadioButton>(kAnimateDelayRadio)->isChecked());
  Item<QLineEdit>(kAnimateThresholdEdit)->setEnabled(Item<QRadioButton>(kAnimateThresholdRadio)->isChecked());
}

bool CAnimateOptionsDlg::OnCommand(int id) {
  if (id == kAnimateNoneRadio || id == kAnimateThresholdRadio || id == kAnimateDelayRadio) {
    UpdateEnables();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// The threshold is stored as typed, while the delay is cut to 100 characters, parsed and converted
// from seconds. The fields are read before the base class ends the dialog.
void CAnimateOptionsDlg::OnOK() {
  document_.animationThresholdText = Item<QLineEdit>(kAnimateThresholdEdit)->text().toStdString();
  const std::string delay = Item<QLineEdit>(kAnimateDelayEdit)->text().left(100).toStdString();
  document_.animationDelay = AnimationDelayFromSeconds(ParseNumber(delay.c_str()));
  document_.animationMode = Item<QRadioButton>(kAnimateDelayRadio)->isChecked()       ? kAnimateDelay
                            : Item<QRadioButton>(kAnimateThresholdRadio)->isChecked() ? kAnimateUntilResume
                                                                                      : kAnimateNone;
  CDialog2::OnOK();
}

namespace {

// The analysis shown with its plot window, as the commands of an analysis
// see it.
CG2DDoc* ShownPlot() {
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  // Null unless an analysis is current, it is not in a dynamic mode, and it has a circuit document
  // and a plot with a view. Callers need to test just the pointer.
  if (analysis.currentKind < 0 || analysis.dynamicMode >= 0 || !analysis.circuitDocument) return nullptr;
  CG2DDoc* plot = analysis.plotDocument;
  return plot && plot->view ? plot : nullptr;
}

// The part a DC sweep's first variable names in the analysed circuit: its
// designator prefix, or null.
const char* SweptPartPrefix(const CG2DDoc& plot) {
  // Circuit windows are found among the application's widgets, and the first one with a defined
  // part of that name decides. Null is also the normal answer when the swept variable is no part.
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* window = dynamic_cast<CCirWindowView*>(widget);
    if (!window || !window->Document()) continue;
    const ComponentItem* part = window->Document()->circuit.FindPartByName(plot.sweepName.c_str(), 1);
    if (part && part->definition) return ComponentTypeRow(part->definition->type).prefix;
  }
  return nullptr;
}

// The desktop's side of the display step: the user-interface thread's
// events pumped while the run waits, the mode pane's prompt, the circuit
// windows painted with the run's values.
class DesktopRunDisplay : public RunDisplayHost {
 public:
  // Without an application object there is no such thread, so the answer is false.
  bool OnUserInterfaceThread() override {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
  }
  bool PumpOnce() override {
    // On another thread nothing is pumped, and false tells the caller so; events of the windows
    // belong to the thread of the application.
    if (!OnUserInterfaceThread()) return false;
    // The limit of 10 milliseconds keeps a steady flow of events from holding up the run that
    // waits here.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A wait for a tick or for RESUME sleeps between passes instead of
    // spinning the processor.
    QThread::msleep(2);
    return true;
  }
  bool StopRequested() override {
    // Either the stop flag or Escape as the last key ends the wait. Both are atomic, so they can
    // be set from another thread.
    const RunKeyboardState& keys = RunKeyboard();
    return keys.stopFlag.load() != 0 || keys.lastKey.load() == kKeyEscape;
  }
  void ShowStatus(bool resumePrompt) override {
    GetRunHost().SetModePane(resumePrompt ? CG2DDoc::kPromptBreakpointPause : kStringAnimating);
  }
  void UpdateModePane() override { GetRunHost().SetModePane(-1); }
  void RefreshCircuitValues(CG2DDoc&) override {
    // Uses repaint, which paints at once; update would leave the painting to the event loop, and
    // the run could move on before its values were shown.
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* window = dynamic_cast<CCirWindowView*>(widget)) window->repaint();
  }
};
// A single object with static lifetime, so the pointer registered below stays valid while the
// program runs.
DesktopRunDisplay g_runDisplay;

}  // namespace

bool AnimateCommandEnabled() {
  // Offered for analysis kinds up to DC and outside probe mode. While a run is active it is
  // allowed only if the plot's run is not threaded.
  CG2DDoc* plot = ShownPlot();
  if (!plot || CurrentAnalysis().currentKind > kAnalysisDC || plot->probeMode) return false;
  return !RunFlags().runActive.load() || !plot->threadedRun.load();
}

// Looks the plot up again instead of relying on the enable test. The part prefix matters for a DC
// sweep alone, so the search through the windows is skipped for other kinds.
void OnAnimateCommand(QWidget* parent) {
  CG2DDoc* plot = ShownPlot();
  if (!plot) return;
  const int kind = CurrentAnalysis().currentKind;
  CAnimateOptionsDlg dialog(parent, *plot,
                            AnimationVariableName(kind, plot->sweepName,
                                                  kind == kAnalysisDC ? SweptPartPrefix(*plot) : nullptr));
  dialog.DoModal();
}

// Passing false registers null, which takes the desktop host out again.
void InstallDesktopRunDisplay(bool install) { SetRunDisplayHost(install ? &g_runDisplay : nullptr); }

}  // namespace orvx
