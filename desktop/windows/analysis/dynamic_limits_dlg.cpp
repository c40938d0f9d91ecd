// The run contexts' header before Qt's, whose keywords it would meet.
#include "engine/context/thread.h"

#include "desktop/windows/analysis/dynamic_limits_dlg.h"
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "core/commands/command_table.h"
#include "core/resources/resource_texts.h"
#include "engine/context/run_flags.h"
#include "engine/run/run_utilities.h"
#include "plots/limits/limits_doc.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_tool_bars.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/dynamic_modes.h"

namespace orvx {
namespace {

// Where each dialog was last, while the program runs.
PointI g_dcPosition{-1, -1}, g_acPosition{-1, -1};

// The DC bar has one command more than the AC bar, 222. The lengths, 8 and 7, are written out
// again in MakeControls and OnInitDialog, so a change to either list has to be made in all three
// places.
constexpr int kDisplayCommandsDC[] = {17402, 17400, 17403, 17404, 219, 220, 222, 17405};
constexpr int kDisplayCommandsAC[] = {17402, 17400, 17403, 17404, 219, 220, 17405};

// The buffer starts empty, so a resource that yields no text leaves it empty and the fallback is
// used instead.
QString Res(int id, const char* fallback) {
  char buffer[128] = "";
  LoadResString(buffer, sizeof buffer, id);
  return QString::fromLatin1(*buffer ? buffer : fallback);
}


}  // namespace

// ---- the dynamic limits dialogs

CDynamicLimitDlg::CDynamicLimitDlg(int mode, CAnalysisLimitsDoc& plot, QWidget* parent)
    : CStartNextStopDlg(mode == kDynamicAC ? kDynamicACDialog : kDynamicDCDialog,
                        mode == kDynamicAC ? &g_acPosition : &g_dcPosition, parent),
      mode_(mode),
      plot_(plot),
      temperatureEdit_(mode == kDynamicAC ? kDynACTemperatureEdit : kDynDCTemperatureEdit) {
  // Nothing is stepping yet. StartOrNext clears this flag and StopRun sets it again.
  stopped = 1;
}

// Runs however the dialog ended. The current tool dialog is cleared only if it is still this one,
// so another dialog's registration is left alone.
CDynamicLimitDlg::~CDynamicLimitDlg() {
  SetDynamicLimitsDialogOpen(false);
  if (CurrentToolDialog() == this) SetCurrentToolDialog(nullptr);
}

// Lays the controls out in dialog units, with y moving down a row at a time. AC adds the frequency
// row, the two quantity columns and the stepping buttons, so the ids of those controls find
// nothing in a DC dialog.
void CDynamicLimitDlg::MakeControls() {
  setWindowTitle(AC() ? "Dynamic AC Limits" : "Dynamic DC Limits");
  const int top = 22;  // below the tool bar
  int y = top;
  // The label sits 2 units lower than the edit of its row, which is taller, so that the texts line
  // up.
  auto label = [this](const char* text, int x, int at) {
    PlaceControl(this, new QLabel(text, this), 0, x, at + 2, 70, 10);
  };
  auto edit = [this](int id, int x, int at) {
    auto* e = new QLineEdit(this);
    PlaceControl(this, e, id, x, at, 80, 12);
    return e;
  };
  if (AC()) {
    label("Frequency", 8, y);
    auto* frequency = edit(kDynFrequencyEdit, 80, y);
    connect(frequency, &QLineEdit::textEdited, this, [this] { OnCommand(kDynFrequencyEdit); });
    y += 16;
  }
  label("Temperature", 8, y);
  auto* temperature = edit(temperatureEdit_, 80, y);
  connect(temperature, &QLineEdit::textEdited, this, [this] { OnCommand(temperatureEdit_); });
  y += 16;
  label("Nudge Step %", 8, y);
  edit(kDynStepEdit, 80, y);
  y += 16;
  auto* info = new QCheckBox("Show Information Text", this);
  PlaceControl(this, info, kDynInfoTextCheck, 8, y, 150, 10);
  connect(info, &QCheckBox::clicked, this, [this] { OnCommand(kDynInfoTextCheck); });
  y += 16;
  if (AC()) {
    static const char* const kNames[] = {"Mag", "dB", "Real", "None", "Degrees", "Radians", "Imag", "None"};
    // One group for each column. Without them Qt would treat all eight radio buttons of this
    // parent as one exclusive set, and choosing a second quantity would clear the first.
    auto* first = new QButtonGroup(this);
    auto* second = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
      auto* radio = new QRadioButton(kNames[i], this);
      (i < 4 ? first : second)->addButton(radio, kQuantityMag + i);
      // Indexes 0 to 3 fill the left column and 4 to 7 the right one. Index 5, Radians, lands at x
      // 90 in row 5 % 4 = 1, which is y + 12, under the id kQuantityMag + 5.
      PlaceControl(this, radio, kQuantityMag + i, i < 4 ? 8 : 90, y + (i % 4) * 12, 70, 10);
      const int id = kQuantityMag + i;
      connect(radio, &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
    }
    y += 52;
  }
  const int buttonsX = 172;
  AddCommandButtons(this, {{kIdOk, buttonsX, top, 50, "OK"}, {kIdCancel, buttonsX, top + 18, 50, "Cancel"}});
  if (AC())
    AddCommandButtons(this, {{kDynStartButton, buttonsX, top + 40, 50, "Start"},
                             {kDynPreviousButton, buttonsX, top + 58, 50, "Previous"},
                             {kDynStopButton, buttonsX, top + 76, 50, "Stop"}});
  // The height follows whichever reaches lower, the rows or the buttons. In DC y ends at 22 + 3 *
  // 16 = 70 against 62 for the buttons, giving 76 units; in AC it ends at 138 against 118, giving
  // 144.
  setFixedSize(UnitsToPixelsX(230), UnitsToPixelsY(std::max(y, top + (AC() ? 96 : 40)) + 6));

  toolBar_ = new QToolBar(this);
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolBar_->setObjectName(QString::number(kDynToolBar));
  const int* commands = AC() ? kDisplayCommandsAC : kDisplayCommandsDC;
  const int count = AC() ? 7 : 8;
  for (int i = 0; i < count; ++i) {
    const int id = commands[i];
    std::string text = CommandMenuText(id);
    // The menu text marks its mnemonic with an ampersand, which would show up in a tool tip.
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    QAction* action = toolBar_->addAction(QString::fromStdString(text));
    // The circuit window bar's own picture of the command, its name as tip.
    if (const int row = FindCommandRow(id); row >= 0) {
      const QIcon icon = CommandButtonIcon(row);
      if (!icon.isNull()) action->setIcon(icon);
    }
    action->setToolTip(QString::fromStdString(text));
    // The id travels with the action: UpdateToolBar and OnCommand both read it back from here to
    // know which command a button stands for.
    action->setData(id);
    action->setCheckable(true);
    // Qt emits triggered when the user activates the action, not when setChecked is called, so
    // UpdateToolBar can set the check marks without running the commands.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // The pointer over a button: the command's prompt in the hint line.
    connect(action, &QAction::hovered, this, [this, id] {
      if (CHintBar* bar = HintBar()) bar->ShowPrompt(id);
    });
  }
  // The bar takes 18 units, just above the controls that start at 22. width() is right only
  // because setFixedSize has already run.
  toolBar_->setGeometry(0, 0, width(), UnitsToPixelsY(18));
  // The buttons follow the circuit window's display states.
  auto* idle = new QTimer(this);
  // A click toggles a checkable action by itself; this refresh brings the button back to the
  // circuit window's real state if the two differ. The timer is a child of the dialog and goes
  // with it.
  connect(idle, &QTimer::timeout, this, [this] { UpdateToolBar(); });
  idle->start(200);
}

bool CDynamicLimitDlg::OnInitDialog() {
  CStartNextStopDlg::OnInitDialog();
  // The controls' prompts in a hint line, as the status bar would show them.
  if (DialogHost().StatusBarShown()) CreateHintBar();
  MakeControls();
  // Checked before any setting is read or registered. RunDynamicLimitsDialog sees initFailed_ and
  // returns -1 without opening the dialog.
  if (!toolBar_ || toolBar_->actions().size() != (AC() ? 7 : 8)) {
    initFailed_ = true;
    return false;
  }
  // Until this is cleared, an edit command arriving in OnCommand does not reset the numeric
  // frequency.
  loading_ = true;
  if (AC()) {
    SetCurrentToolDialog(this);
    SetDynamicLimitsDialogOpen(true);
  }
  // The copies that OnCancel puts back. They are taken before anything in the dialog can write to
  // plot_, and must stay untouched until it closes.
  keptTemperature_ = plot_.dynamicTemperature;
  keptInfoText_ = plot_.showDynamicInfoText;
  keptStep_ = plot_.dynamicThird;
  SetControlText(GetDlgItem(temperatureEdit_), keptTemperature_);
  Item<QCheckBox>(kDynInfoTextCheck)->setChecked(keptInfoText_ != 0);
  SetControlText(GetDlgItem(kDynStepEdit), DynamicStepPercentText(plot_));
  if (AC()) {
    savedStartText = Item<QPushButton>(kDynStartButton)->text();
    savedCaption = windowTitle();
    keptFrequency_ = plot_.dynamicFrequency;
    // codes_ is the working pair, which ShowQuantities may adjust at once; keptCodes_ stays
    // exactly as the document had it.
    keptCodes_[0] = codes_[0] = plot_.displayQuantities[0];
    keptCodes_[1] = codes_[1] = plot_.displayQuantities[1];
    SetControlText(GetDlgItem(kDynFrequencyEdit), keptFrequency_);
    SetSteppingControls(false);
    ShowQuantities();
  }
  UpdateToolBar();
  loading_ = false;
  return true;
}

bool CDynamicLimitDlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Enter || type == QEvent::MouseMove) && HintBar()) {
    auto* control = qobject_cast<QWidget*>(watched);
    // The bar's buttons show their commands' prompts (above).
    if (control && control != this && control->window() == this && !(toolBar_ && toolBar_->isAncestorOf(control)) &&
        control != toolBar_) {
      bool number = false;
      // A control's id is its object name written as a number. A control with any other name, such
      // as an inner widget, shows no prompt.
      const int id = control->objectName().toInt(&number);
      if (number && id != kHintBarId) HintBar()->ShowPrompt(id);
    }
  }
  return CStartNextStopDlg::eventFilter(watched, event);
}

// The pair is adjusted first, since the check marks and the enabled states are both taken from the
// adjusted codes. setChecked does not emit clicked, so OnCommand is not entered again from here.
void CDynamicLimitDlg::ShowQuantities() {
  FixQuantityPair(&codes_[0], &codes_[1]);
  const QuantityButtonStates states = EnableQuantityButtons(codes_[0]);
  for (int i = 0; i < 8; ++i)
    if (auto* radio = Item<QRadioButton>(kQuantityMag + i)) {
      radio->setChecked(kQuantityMag + i == codes_[0] || kQuantityMag + i == codes_[1]);
      radio->setEnabled(states.enabled[i]);
    }
}

// A column with no button checked keeps its earlier code. With index 6, Imag, checked, codes_[1]
// becomes kQuantityMag + 6.
void CDynamicLimitDlg::ReadQuantities() {
  for (int i = 0; i < 8; ++i)
    if (auto* radio = Item<QRadioButton>(kQuantityMag + i); radio && radio->isChecked()) codes_[i < 4 ? 0 : 1] = kQuantityMag + i;
}

// Locks the texts while a run steps, so the edits go on showing the lists that the run was started
// with. Previous is only switched off here; StartOrNext switches it on when there is more than one
// step. The null checks cover the controls DC does not have.
void CDynamicLimitDlg::SetSteppingControls(bool stepping) {
  if (auto* stop = GetDlgItem(kDynStopButton)) stop->setEnabled(stepping);
  for (int id : {temperatureEdit_, kDynFrequencyEdit, kDynStepEdit})
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(!stepping);
  if (!stepping)
    if (auto* previous = GetDlgItem(kDynPreviousButton)) previous->setEnabled(false);
}

// With no circuit window to ask, every button is disabled and unchecked.
void CDynamicLimitDlg::UpdateToolBar() {
  if (!toolBar_) return;
  CCirHostView* top = TopCircuitHostView();
  for (QAction* action : toolBar_->actions()) {
    CmdUIState cmd;
    cmd.id = action->data().toInt();
    if (top) top->UpdateCommand(cmd);
    action->setEnabled(top && cmd.enabled);
    action->setChecked(top && cmd.checked);
  }
}

void CDynamicLimitDlg::StoreSettings() {
  plot_.dynamicTemperature = ControlText(GetDlgItem(temperatureEdit_));
  plot_.dynamicThird = ControlText(GetDlgItem(kDynStepEdit));
  if (AC()) {
    plot_.dynamicFrequency = ControlText(GetDlgItem(kDynFrequencyEdit));
    plot_.displayQuantities[0] = codes_[0];
    plot_.displayQuantities[1] = codes_[1];
  }
}

// The first press reads the lists and starts the run; later presses move it on. Both end in
// RunStep. A missing window, run document or context ends the call before anything is stepped.
void CDynamicLimitDlg::StartOrNext() {
  if (!AC()) return;
  CCirHostView* top = TopCircuitHostView();
  if (!top) return;
  if (!stepper_.Stepping()) {
    // The stepper is given the document's texts, not the controls', so the edits have to be stored
    // first.
    StoreSettings();
    CSchematicRunDoc* run = top->RunDocument();
    CThread* context = run ? GetDocThread(run) : nullptr;
    if (!context) return;
    std::string failed;
    // failed remembers the text parsed last, so the error names the list that went wrong. A blank
    // text is not split at all, and an empty list counts as a failure even without an error
    // message.
    const auto parse = [context, &failed](const std::string& text, std::vector<double>* values, std::string* error) {
      int count = 0;
      failed = text;
      if (text.find_first_not_of(" \t\r\n") != std::string::npos)
        *values = SplitCommaList(context, text.c_str(), &count, error);
      return error->empty() && !values->empty();
    };
    std::string error;
    if (!stepper_.StartOrNext(plot_.dynamicFrequency, plot_.dynamicTemperature, parse, &error)) {
      // Nothing to step through: said at the text, and the dialog stays as it was.
      ShowRunErrorText(context, 1, 0, -1, failed.c_str(), error.c_str());
      return;
    }
    // StopRun undoes these two together.
    stopped = 0;
    stateFlags[0] = 1;
    if (stepper_.ManySteps()) {
      Item<QPushButton>(kDynStartButton)->setText(Res(kStringNext, "Next"));
      GetDlgItem(kDynPreviousButton)->setEnabled(true);
    }
  } else {
    // A run under way takes no new texts; the edits stay disabled until it is stopped.
    stepper_.StartOrNext({}, {}, {}, nullptr);
  }
  SetSteppingControls(true);
  if (stepper_.ManySteps()) GetDlgItem(kDynPreviousButton)->setEnabled(true);
  RunStep();
}

// Replaces the user's lists in the document with the single values of this step, while the edit
// controls keep the lists. StopRun has to put the document's texts back.
void CDynamicLimitDlg::RunStep() {
  // The step's values are the settings' texts while it runs.
  plot_.dynamicFrequency = stepper_.FrequencyText();
  plot_.dynamicTemperature = stepper_.TemperatureText();
  if (CCirHostView* top = TopCircuitHostView()) RecomputeDynamicCircuit(*top, true);
  // This is the number held by the ACSweepLimits base, not the text of the same name set above,
  // hence the qualified name. A successful recompute leaves the solved frequency in
  // dynamicInfoFrequency.
  plot_.ACSweepLimits::dynamicFrequency = plot_.dynamicInfoFrequency;
}

void CDynamicLimitDlg::PreviousStep() {
  if (!AC() || !stepper_.Stepping()) return;
  stepper_.Previous();
  RunStep();
}

// Returns at once when nothing is stepping, so OnOK can call it unconditionally.
void CDynamicLimitDlg::StopRun() {
  if (!AC() || !stepper_.Stepping()) return;
  stepper_.Stop();
  stopped = 1;
  stateFlags[0] = 0;
  setWindowTitle(savedCaption);
  Item<QPushButton>(kDynStartButton)->setText(savedStartText);
  SetSteppingControls(false);
  GetDlgItem(kDynStartButton)->setEnabled(true);
  // The texts the user gave come back; a run still going is asked to stop
  // (a key left pending would stop the next recompute instead).
  plot_.dynamicFrequency = stepper_.KeptFrequencyText();
  plot_.dynamicTemperature = stepper_.KeptTemperatureText();
  if (RunFlags().runActive.load()) RunKeyboard().lastKey.store(kKeyEscape);
}

// Ids not claimed here or by the tool bar go on to the base dialog.
bool CDynamicLimitDlg::OnCommand(int id) {
  if (id == kDynStartButton) {
    StartOrNext();
    return true;
  }
  if (id == kDynStopButton) {
    StopRun();
    return true;
  }
  if (id == kDynPreviousButton) {
    PreviousStep();
    return true;
  }
  if (id == kDynInfoTextCheck) {
    const bool on = Item<QCheckBox>(kDynInfoTextCheck)->isChecked();
    plot_.showDynamicInfoText = on ? 1 : 0;
    if (CCirHostView* top = TopCircuitHostView()) UpdateDynamicInfoText(*top, !on, true);
    return true;
  }
  // The choice goes into the document at once, without a recompute: the nodes store complex
  // values, and the quantities are applied only when a value is formatted for display. OnCancel
  // restores the old pair.
  if (id >= kQuantityMag && id <= kQuantitySecondNone) {
    ReadQuantities();
    ShowQuantities();
    plot_.displayQuantities[0] = codes_[0];
    plot_.displayQuantities[1] = codes_[1];
    if (CCirHostView* top = TopCircuitHostView()) UpdateDynamicInfoText(*top, false, true);
    return true;
  }
  // An edited text makes the number left by RunStep stale, so it is cleared.
  if (id == kDynFrequencyEdit || id == kDynACTemperatureEdit) {
    // The texts themselves are used again.
    if (!loading_) plot_.ACSweepLimits::dynamicFrequency = 0;
    return true;
  }
  // The bar's commands belong to the circuit window and are passed on to it. The buttons are then
  // refreshed directly instead of waiting for the timer. Without a window the id still counts as
  // handled.
  if (toolBar_)
    for (QAction* action : toolBar_->actions())
      if (action->data().toInt() == id) {
        if (CCirHostView* top = TopCircuitHostView()) {
          top->OnCommand(id);
          UpdateToolBar();
        }
        return true;
      }
  return CStartNextStopDlg::OnCommand(id);
}

// The controls are read while they still exist, and StopRun then replaces any single step values
// with the user's lists.
void CDynamicLimitDlg::OnOK() {
  StoreSettings();
  StopRun();
  if (CurrentToolDialog() == this) SetCurrentToolDialog(nullptr);
  CStartNextStopDlg::OnOK();
}

void CDynamicLimitDlg::OnCancel() {
  if (AC()) {
    // Must come before the kept values are restored: StopRun writes back the texts the run was
    // started with, which may already be edited. In the other order those would survive a Cancel.
    StopRun();
    plot_.dynamicFrequency = keptFrequency_;
    plot_.displayQuantities[0] = keptCodes_[0];
    plot_.displayQuantities[1] = keptCodes_[1];
  } else if (ViewHost().RunInProgress()) {
    StopRun();
  }
  plot_.dynamicTemperature = keptTemperature_;
  plot_.dynamicThird = keptStep_;
  plot_.showDynamicInfoText = keptInfoText_;
  if (CurrentToolDialog() == this) SetCurrentToolDialog(nullptr);
  CStartNextStopDlg::OnCancel();
}

std::string DynamicStepPercentText(const CAnalysisLimitsDoc& plot) { return plot.dynamicThird; }

// Returns 0 for a mode that is not dynamic, -1 when the dialog could not be made, and otherwise
// the dialog's own result.
int RunDynamicLimitsDialog(CAnalysisLimitsDoc& plot, int mode, QWidget* parent) {
  if (mode != kDynamicAC && mode != kDynamicDC) return 0;
  plot.SetDefaultLimits(true, false, false);
  int code = 0;
  // Taken after SetDefaultLimits, so what that call fills in does not count as a change made in
  // the dialog.
  const std::string before[3] = {plot.dynamicTemperature, plot.dynamicFrequency, plot.dynamicThird};
  const std::int32_t shown = plot.showDynamicInfoText, first = plot.displayQuantities[0],
                     second = plot.displayQuantities[1];
  {
    // The inner scope destroys the dialog, and with it the open flag and tool dialog registration,
    // before the circuit is recomputed.
    CDynamicLimitDlg dialog(mode, plot, parent);
    dialog.Initialize();
    if (dialog.InitFailed()) return -1;
    code = dialog.DoModal();
  }
  // What the dialog changed shows at once, and is saved with the circuit.
  if (CCirHostView* top = TopCircuitHostView()) {
    CCirDoc& circuit = *top->CircuitDocument();
    circuit.EnsureAnalysis(mode == kDynamicAC ? kAnalysisDynamicAC : kAnalysisDynamicDC);
    // Reached after Cancel too, where the restored values compare equal and the circuit is not
    // marked as modified.
    if (before[0] != plot.dynamicTemperature || before[1] != plot.dynamicFrequency ||
        before[2] != plot.dynamicThird || shown != plot.showDynamicInfoText ||
        first != plot.displayQuantities[0] || second != plot.displayQuantities[1])
      circuit.modified = true;
    // No redraw is asked for here, since the recompute on the next line refreshes the window
    // itself.
    UpdateDynamicInfoText(*top, !plot.showDynamicInfoText, false);
    RecomputeDynamicCircuit(*top, true);
  }
  return code;
}

}  // namespace orvx
