/*
 * Edits a plot document's step rows on a working copy and stores them back on OK or when a dynamic
 * run starts. OpenSteppingDialog copies the rows, wraps the circuit lookups in callbacks and runs
 * the dialog; the dialog moves texts between its controls and state_, one row at a time. The
 * controls hold only the shown row, so StoreRow has to run before anything that reads state_ or
 * changes shown_. In dynamic mode StartRun stays on the stack for the whole run while CaseWait
 * pumps events between cases, so button clicks arrive nested inside the run.
 */
#include "desktop/windows/analysis/stepping_dlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QThread>
#include <algorithm>

#include "catalog/analysis_kinds.h"
#include "catalog/model_parameter.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/stepping_names.h"
#include "engine/context/documents.h"
#include "engine/context/run_branches.h"
#include "engine/run/run_utilities.h"
#include "desktop/gui/anchor_layout.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "plots/curves/branch_titles.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/dynamic_display.h"
#include "plots/plot2d/dynamic_mode.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/analysis/dynamic_modes.h"

namespace orvx {

namespace {

// One radio button of the tables below. The id serves as the control's id, its id in the button
// group and the command passed to OnCommand; x and y are in the units PlaceControl takes.
struct Radio {
  int id;
  int x, y;
  const char* text;
};

constexpr Radio kMethodRadios[] = {{kSteppingLinearRadio, 200, 40, "Linear"},
                                   {kSteppingLogRadio, 200, 52, "Log"},
                                   {kSteppingListRadio, 200, 64, "List"}};
constexpr Radio kKindRadios[] = {{kSteppingComponentRadio, 250, 40, "Component"},
                                 {kSteppingModelRadio, 250, 52, "Model"},
                                 {kSteppingSymbolicRadio, 250, 64, "Symbolic"}};
constexpr Radio kSteppedRadios[] = {{kSteppingYes, 200, 84, "Yes"}, {kSteppingNo, 250, 84, "No"}};
constexpr Radio kOnRadios[] = {{kSteppingOnRadio, 7, 160, "Step it"}, {kSteppingOffRadio, 60, 160, "Do not step"}};

// Set only while OpenSteppingDialog is showing its dialog, which lives on that function's stack.
CSteppingDlg* g_openStepping = nullptr;
// Where the dialog was last, while the program runs.
RectI g_steppingRect{-1, -1, -1, -1};

}  // namespace

CSteppingDlg* OpenSteppingDialogWindow() { return g_openStepping; }

int OpenSteppingDialog(QWidget* parent, CG2DDoc* document, const std::function<int(CSteppingDlg&)>& run) {
  if (!document) return 0;
  if (g_openStepping) {
    g_openStepping->raise();
    g_openStepping->activateWindow();
    return 0;
  }
  // An error in a definition the limits use shows before the rows are edited.
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(document); limits && CurrentAnalysis().dynamicMode < 0)
    CheckLimitDefinitions(*limits);
  // rows is the working copy the dialog writes into, and loaded holds the rows as last stored;
  // StoreSteppingDialogRecords is given both. The target keeps a raw pointer into rows, so the
  // vector must not be resized while the dialog lives.
  std::vector<CStepping> rows = SteppingDialogRecords(*document);
  std::vector<CStepping> loaded = rows;
  PlotStepping& stepping = *document->stepping;
  // Stepping is on when the last run stepped, or, unless the user chose
  // "Do not step", when a row of the document is to be stepped.
  bool on = !stepping.steppingOff && (stepping.table.steppingOn != 0 ||
                                      std::any_of(rows.begin(), rows.end(), [](const CStepping& row) {
                                        // A row flagged for stepping but left without a name does
                                        // not turn stepping on.
                                        return (row.flags & kStepOn) && !row.name.empty();
                                      }));
  // The dialog writes tab and on as local copies, so cancelling without a run leaves the
  // document's shown tab and stepping flags as they were.
  int tab = stepping.shownTab;
  bool changed = false;
  SteppingDialogTarget target;
  target.rows = rows.data();
  target.count = static_cast<int>(rows.size());
  target.steppingOn = &on;
  target.shownTab = &tab;
  target.symbolicCount = SteppingSymbolicCount(*document);
  // Set by any WriteRows that found a change and never reset here. A change written when a run
  // started therefore still clears the stored runs at the end, even if the last WriteRows finds
  // nothing new.
  target.clearResults = [&changed] { changed = true; };
  if (CThread* context = SteppingCircuitContext(*document)) {
    const bool ac = document->analysisKind == kAnalysisAC;
    target.names = [context](std::uint32_t kind) { return SteppingNameChoices(*context, kind); };
    target.parameters = [context, ac](std::uint32_t kind, const std::string& name, const std::string& current,
                                      int* selected) {
      return SteppingParameterChoices(*context, kind, name, current, ac, selected);
    };
    // Keeps just the kind bits of the flags, without the stepped mark.
    const auto kindOf = [](const SteppingDialogRow& row) {
      return row.flags & (kStepComponent | kStepModel | kStepSymbolic);
    };
    target.currentValue = [context, kindOf](const SteppingDialogRow& row) {
      return ReadSteppingRowValue(*context, kindOf(row), row.texts[kStepName], row.texts[kStepParam]).value;
    };
    // A negative paramIndex means the row could not be bound to a parameter. The false result then
    // sends FillDefaults to defaults worked out from the current value.
    target.fixedDefaults = [context, kindOf](const SteppingDialogRow& row, std::string& from, std::string& to,
                                             std::string& step) {
      const SteppingRowValue bound =
          ReadSteppingRowValue(*context, kindOf(row), row.texts[kStepName], row.texts[kStepParam]);
      return bound.paramIndex >= 0 &&
             FixedSteppingDefaults(bound.paramIndex, bound.modelType, from, to, step);
    };
  }
  // Dynamic mode: Start runs the live analysis over the rows as the dialog
  // has them, once per step case; Stop breaks the run where it stands.
  if (CurrentAnalysis().dynamicMode >= 0) {
    target.dynamic = true;
    // The captured locals are declared before the dialog and so outlive it. Setting loaded to rows
    // after the store makes the next store, from another Start or the final OK, compare with what
    // the document already holds.
    target.runDynamic = [document, &rows, &loaded, &on, &tab] {
      StoreSteppingDialogRecords(*document, loaded, rows);
      loaded = rows;
      if (document->stepping) {
        document->stepping->table.steppingOn = on ? 1 : 0;
        document->stepping->steppingOff = !on;
        document->stepping->shownTab = tab;
      }
      RunDynamicSteps(*document);
    };
    target.stopRun = [] { RunKeyboard().lastKey.store(kKeyEscape); };
    target.refreshCircuit = [](CG2DDoc& plot, const CThread& context) { ShowDynamicCaseValues(plot, context); };
  }
  CSteppingDlg dialog(parent, std::move(target));
  g_openStepping = &dialog;
  const int code = run ? run(dialog) : dialog.DoModal();
  g_openStepping = nullptr;
  // Any other end code skips the final store, but rows stored by an earlier Start stay in the
  // document.
  if (code != kIdOk) return code;
  // The document may have been replaced by a new run meanwhile: the rows go
  // to the document the dialog was opened over, which the caller keeps.
  StoreSteppingDialogRecords(*document, loaded, rows);
  if (document->stepping) {
    document->stepping->table.steppingOn = on ? 1 : 0;
    document->stepping->steppingOff = !on;
    document->stepping->shownTab = tab;
  }
  if (changed) ClearStoredRuns(*document);
  if (document->ownerDoc) document->ownerDoc->SetChanged();
  return code;
}

// The dynamic mode at this moment picks the template, while target_.dynamic later picks the
// buttons, so the caller has to set both from the same mode.
CSteppingDlg::CSteppingDlg(QWidget* parent, SteppingDialogTarget target)
    : CStartNextStopDlg(CurrentDynamicMode() != kNoDynamicMode ? kDynamicSteppingDialog : kSteppingDialog, parent,
                        &g_steppingRect),
      target_(std::move(target)) {
  stopped = 1;
}

// StopRun still finds its buttons here, because the child widgets are deleted later by QWidget's
// own destructor. The panel is unregistered only if it is this dialog, so another registered panel
// is left in place.
CSteppingDlg::~CSteppingDlg() {
  if (running_ && CurrentDynamicMode() != kNoDynamicMode) StopRun();
  if (CurrentDynamicStepPanel() == this) SetDynamicStepPanel(nullptr);
}

// A plot that is not a limits document gives no case title, and the caption is then the suffix
// alone.
bool CSteppingDlg::WaitForNextCase(CG2DDoc& plot, const std::string& suffix) {
  std::string caption;
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&plot))
    caption = DynamicCaseTitle(*limits, limits->Context());
  return CaseWait(caption + suffix);
}

void CSteppingDlg::RefreshCircuitValues(CG2DDoc& plot, const CThread& context) {
  if (target_.refreshCircuit) target_.refreshCircuit(plot, context);
}

// Builds the controls, anchors them, and only then loads the rows, since LoadRow and the label and
// image updates work on controls that must already exist.
bool CSteppingDlg::OnInitDialog() {
  CStartNextStopDlg::OnInitDialog();
  setWindowTitle("Stepping");
  setMinimumSize(UnitsToPixelsX(330), UnitsToPixelsY(200));
  tabs_ = new QTabBar(this);
  tabs_->setUsesScrollButtons(true);
  tabs_->setIconSize(QSize(7, 9));  // the tab images keep their own size
  PlaceControl(this, tabs_, kSteppingTabs, 7, 5, 316, 14);
  const char* labels[] = {"Name", "Parameter", "From", "To", "Step Value"};
  // Rows lie 16 units apart: "Name" at 24, "Parameter" at 40, "From" at 56. Only the "From" label
  // gets an id, because UpdateListControls has to find it again to change its text.
  for (int i = 0; i < 5; ++i)
    PlaceControl(this, new QLabel(labels[i], this), i == 2 ? kSteppingListNote : 0, 7, 24 + i * 16, 60, 9);
  listNoteText_ = "From";
  name_ = new QComboBox(this);
  name_->setEditable(true);
  PlaceControl(this, name_, kSteppingName, 70, 22, 120, 14);
  connect(name_, &QComboBox::activated, this, [this] { NameChanged(); });
  // Qt emits editingFinished on Enter and again when the focus leaves, often with the text
  // unchanged; NameChanged drops such repeats by comparing with the stored name.
  connect(name_->lineEdit(), &QLineEdit::editingFinished, this, [this] { NameChanged(); });
  param_ = new QComboBox(this);
  param_->setEditable(true);
  PlaceControl(this, param_, kSteppingParam, 70, 38, 120, 14);
  connect(param_, &QComboBox::activated, this, [this] { ParameterChanged(); });
  connect(param_->lineEdit(), &QLineEdit::editingFinished, this, [this] { ParameterChanged(); });
  // Relies on the From, To and Step ids, and the matching text indexes, being consecutive: v = 2
  // gives id 18105 at height 86.
  for (int v = 0; v < 3; ++v) {
    values_[v] = new QLineEdit(this);
    PlaceControl(this, values_[v], kSteppingFrom + v, 70, 54 + v * 16, 120, 14);
    const int field = kStepFrom + v;
    connect(values_[v], &QLineEdit::editingFinished, this,
            [this, v, field] { state_.KeepValueText(shown_, static_cast<SteppingText>(field), values_[v]->text().toStdString()); });
  }
  // Each set needs its own button group, since radio buttons sharing a parent would otherwise
  // exclude one another across sets. The clicked signal is used because setChecked does not emit
  // it, so LoadRow can set the radios without running commands.
  const auto group = [&](const auto& radios, int width = 50) {
    auto* buttons = new QButtonGroup(this);
    for (const Radio& r : radios) {
      auto* button = new QRadioButton(r.text, this);
      PlaceControl(this, button, r.id, r.x, r.y, width, 10);
      buttons->addButton(button, r.id);
      const int id = r.id;
      connect(button, &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
    }
  };
  group(kMethodRadios);
  group(kKindRadios);
  group(kSteppedRadios);
  group(kOnRadios, 70);  // "Do not step" needs the room
  // In dynamic mode Start (Next while a run goes on), Stop and Close take
  // the places of OK and Cancel.
  const struct {
    int id;
    int x;
    const char* text;
  } still[] = {{kIdOk, 130, "OK"},
               {kIdCancel, 180, "Cancel"},
               {kSteppingDefaults, 230, "Default"},
               {kSteppingAllOn, 7, "All On"},
               {kSteppingAllOff, 57, "All Off"}},
    dynamic[] = {{kSteppingStart, 80, "Start"},  {kSteppingStop, 130, "Stop"},
                 {kSteppingClose, 180, "Close"}, {kSteppingDefaults, 230, "Default"},
                 {kSteppingAllOn, 7, "All On"},  {kSteppingAllOff, 57, "All Off"}};
  // Takes the array by generic reference because the two button tables differ in length, five
  // entries against six. Enter presses OK or, in dynamic mode, Start.
  const auto addButtons = [&](const auto& buttons) {
    for (const auto& b : buttons) {
      auto* button = new QPushButton(b.text, this);
      button->setDefault(b.id == kIdOk || b.id == kSteppingStart);
      const int y = b.id == kSteppingAllOn || b.id == kSteppingAllOff ? 140 : 178;
      PlaceControl(this, button, b.id, b.x, y, 44, 14);
      ConnectCommandButton(this, button, b.id);
    }
  };
  if (target_.dynamic)
    addButtons(dynamic);
  else
    addButtons(still);

  // The tab control widens with the dialog; the stepping-on radios and the
  // buttons keep their places below it. The dialog only grows wider.
  resize(minimumSize());
  AnchorLayout& anchors = Anchors();
  anchors.SetOwner(this);
  anchors.AddControl(tabs_, kAnchorStretchRight | kAnchorStretchDown);
  for (int id : {kSteppingOnRadio, kSteppingOffRadio}) anchors.AddControl(Item<QWidget>(id), kAnchorMoveDown);
  // The list names the buttons of both modes; those not created in this mode are not found and are
  // skipped.
  for (int id : {kSteppingDefaults, kSteppingAllOn, kSteppingAllOff, kIdOk, kIdCancel, kSteppingStart,
                 kSteppingStop, kSteppingClose})
    if (QWidget* button = Item<QWidget>(id)) anchors.AddControl(button, kAnchorMoveDown);
  setMinimumSize(size());
  setMaximumHeight(height());
  CreateGrip();
  anchors.Resize();
  // The rectangle starts as four times -1, and -1 > -1 is false, so this step is passed over until
  // a real place has been kept.
  if (g_steppingRect.right > g_steppingRect.left && g_steppingRect.bottom > g_steppingRect.top)
    SetRectStore(&g_steppingRect);

  state_.Load(target_.rows, target_.count, target_.steppingOn && *target_.steppingOn, target_.symbolicCount);
  // The tabs are added and the current one chosen before currentChanged is connected. Adding the
  // first tab already emits that signal, and the handler would store the still empty controls over
  // the loaded row.
  for (int row = 0; row < kSteppingDialogRows; ++row) tabs_->addTab(QString());
  for (int row = 0; row < kSteppingDialogRows; ++row) RenewLabel(row);
  // A kept tab outside the range falls to the nearest row, so -1 shows row 0.
  shown_ = target_.shownTab ? std::clamp(*target_.shownTab, 0, kSteppingDialogRows - 1) : 0;
  tabs_->setCurrentIndex(shown_);
  // StoreRow writes to the row in shown_, so it must come before LoadRow moves shown_ to the new
  // index.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (index < 0 || index == shown_) return;
    StoreRow();
    LoadRow(index);
    if (target_.shownTab) *target_.shownTab = index;
  });
  LoadRow(shown_);
  Item<QRadioButton>(kSteppingSymbolicRadio)->setEnabled(target_.symbolicCount > 0);
  Item<QRadioButton>(state_.SteppingOn() ? kSteppingOnRadio : kSteppingOffRadio)->setChecked(true);
  RenewImages();
  // CaseWait replaces the window title with the case's caption; StopRun puts this one back.
  caption_ = windowTitle();
  if (target_.dynamic) {
    SetDynamicStepPanel(this);
    startText_ = Item<QPushButton>(kSteppingStart)->text();
    Item<QPushButton>(kSteppingStop)->setEnabled(false);
    UpdateStartButton();
  }
  return true;
}

// While a run goes on the button serves as Next and stays enabled; otherwise at least one row must
// be stepped.
void CSteppingDlg::UpdateStartButton() {
  if (QPushButton* start = Item<QPushButton>(kSteppingStart))
    start->setEnabled(running_ || state_.AnyStepped());
}

// The search also returns widgets nested inside others, such as a combo box's line edit; these are
// passed over and follow their parent. Labels and the Start, Stop and Close buttons keep their
// state.
void CSteppingDlg::EnableControls(bool on) {
  for (QWidget* child : findChildren<QWidget*>()) {
    const int id = child->objectName().toInt();
    if (child->parentWidget() != this || id == kSteppingStart || id == kSteppingStop || id == kSteppingClose)
      continue;
    if (qobject_cast<QLabel*>(child)) continue;
    child->setEnabled(on);
  }
  if (!on) return;
  // Back to the rules of the shown row.
  Item<QRadioButton>(kSteppingSymbolicRadio)->setEnabled(target_.symbolicCount > 0);
  param_->setEnabled(CheckedKind() != kStepSymbolic);
  UpdateListControls();
}

// StoreRow comes first so that texts still being edited in the shown row are part of what is
// written back.
bool CSteppingDlg::WriteRows() {
  StoreRow();
  bool on = target_.steppingOn && *target_.steppingOn;
  const bool changed =
      state_.WriteBack(target_.rows, target_.count, on, Item<QRadioButton>(kSteppingOnRadio)->isChecked());
  if (target_.steppingOn) *target_.steppingOn = on;
  if (target_.shownTab) *target_.shownTab = shown_;
  if (changed && target_.clearResults) target_.clearResults();
  return changed;
}

// The button has three meanings: during a wait it releases the next case, during a case's
// calculation it does nothing, and otherwise it starts a run and returns only when that run has
// ended.
void CSteppingDlg::StartRun() {
  if (waiting_) {
    next_ = true;  // the run goes on with its next case
    return;
  }
  if (running_) return;
  // runDynamic stores the target's rows into the document, so they have to be up to date before it
  // is called.
  WriteRows();
  running_ = true;
  stopped = 0;
  stop_ = false;
  EnableControls(false);
  QPushButton* start = Item<QPushButton>(kSteppingStart);
  const std::string_view next = ProgramString(kStrSteppingNext);
  start->setText(QString::fromUtf8(next.data(), static_cast<int>(next.size())));
  start->setEnabled(true);
  Item<QPushButton>(kSteppingStop)->setEnabled(true);
  // Events are handled during the run and may delete the dialog; the guarded pointer then turns
  // null and no member may be touched.
  QPointer<CSteppingDlg> self(this);
  if (target_.runDynamic) target_.runDynamic();
  // The run is over: nothing is left to break, and a break key left behind
  // would stop the next recompute.
  if (!self) return;
  // Cleared before StopRun so that it sees no run under way and restores the controls without
  // calling stopRun.
  running_ = false;
  StopRun();
}

// Serves the Stop button, Close, the destructor and the normal end of a run. The running flag is
// read before it is cleared, because it decides at the end whether a live run has to be told to
// break.
void CSteppingDlg::StopRun() {
  const bool wasRunning = running_;
  stop_ = true;  // ends a wait between cases
  running_ = false;
  stopped = 1;
  setWindowTitle(caption_);
  if (QPushButton* start = Item<QPushButton>(kSteppingStart)) start->setText(startText_);
  if (QPushButton* stop = Item<QPushButton>(kSteppingStop)) stop->setEnabled(false);
  EnableControls(true);
  UpdateStartButton();
  if (wasRunning && target_.stopRun) target_.stopRun();
}

bool CSteppingDlg::CaseWait(const std::string& caption) {
  // A wait asked for while one is under way returns at once: the run loop
  // that asked again must not stack a second message loop on the first.
  if (!running_ || waiting_) return false;
  waiting_ = true;
  next_ = false;
  setWindowTitle(QString::fromStdString(caption));
  if (QPushButton* start = Item<QPushButton>(kSteppingStart)) start->setFocus();
  QPointer<CSteppingDlg> self(this);
  // Handles events for up to 20 ms at a time, with a 5 ms sleep between passes so the wait does
  // not keep a processor busy. Handling events may delete the dialog, so self is tested before
  // each look at the flags.
  while (self && !next_ && !stop_) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (self && !next_ && !stop_) QThread::msleep(5);
  }
  if (!self) return false;
  waiting_ = false;
  // Stop wins when both flags were set in the same pass.
  return next_ && !stop_;
}

std::uint32_t CSteppingDlg::CheckedMethod() const {
  if (Item<QRadioButton>(kSteppingLinearRadio)->isChecked()) return kStepLinear;
  if (Item<QRadioButton>(kSteppingLogRadio)->isChecked()) return kStepLog;
  return kStepList;
}

std::uint32_t CSteppingDlg::CheckedKind() const {
  if (Item<QRadioButton>(kSteppingComponentRadio)->isChecked()) return kStepComponent;
  if (Item<QRadioButton>(kSteppingModelRadio)->isChecked()) return kStepModel;
  return kStepSymbolic;
}

// The order matters: shown_ selects the row the fill methods read, and the kind radio must be set
// before FillNames and FillParameters, which ask CheckedKind what to list. A row with no component
// or model flag shows as symbolic.
void CSteppingDlg::LoadRow(int row) {
  shown_ = row;
  const SteppingDialogRow& r = state_.Row(row);
  const std::uint32_t method = r.Method();
  Item<QRadioButton>(method == kStepLinear ? kSteppingLinearRadio
                     : method == kStepLog  ? kSteppingLogRadio
                                               : kSteppingListRadio)
      ->setChecked(true);
  const int kind = (r.flags & kStepComponent) ? kSteppingComponentRadio
                   : (r.flags & kStepModel)   ? kSteppingModelRadio
                                                  : kSteppingSymbolicRadio;
  Item<QRadioButton>(kind)->setChecked(true);
  FillNames();
  FillParameters();
  param_->setEnabled(kind != kSteppingSymbolicRadio);
  Item<QRadioButton>(r.Stepped() ? kSteppingYes : kSteppingNo)->setChecked(true);
  for (int v = 0; v < 3; ++v) values_[v]->setText(QString::fromStdString(r.texts[kStepFrom + v]));
  UpdateListControls();
}

// The texts must stand in the order of the SteppingText indexes: name, parameter, From, To, Step.
// The label is renewed afterwards because it is made from the stored row.
void CSteppingDlg::StoreRow() {
  std::string texts[kStepTexts] = {name_->currentText().toStdString(), param_->currentText().toStdString(),
                                   values_[0]->text().toStdString(), values_[1]->text().toStdString(),
                                   values_[2]->text().toStdString()};
  state_.StoreRow(shown_, texts, CheckedMethod(), CheckedKind(), Item<QRadioButton>(kSteppingYes)->isChecked());
  RenewLabel(shown_);
}

void CSteppingDlg::RenewLabel(int row) {
  const SteppingDialogRow& r = state_.Row(row);
  tabs_->setTabText(row, QString::fromStdString(SteppingTabLabel(row, r.texts[kStepName], r.texts[kStepParam])));
}

namespace {

// Image 0 of the tab images (7 pixels wide): the mark of a stepped row, a
// small filled arrow head.
const QIcon& SteppedTabImage() {
  // Drawn once, on the first call, and shared by the tabs; a QPixmap needs the application object,
  // so it cannot be a plain global.
  static const QIcon icon = [] {
    QPixmap pixmap(7, 9);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 160));
    const QPoint head[] = {{1, 1}, {6, 4}, {1, 8}};
    painter.drawPolygon(head, 3);
    return QIcon(pixmap);
  }();
  return icon;
}

}  // namespace

// Reads the stored rows, so a changed Yes or No must be stored first.
void CSteppingDlg::RenewImages() {
  for (int row = 0; row < kSteppingDialogRows; ++row)
    tabs_->setTabIcon(row, state_.Row(row).Stepped() ? SteppedTabImage() : QIcon());
}

// With the list method only the From edit stays enabled, and its label gives the list hint instead
// of "From".
void CSteppingDlg::UpdateListControls() {
  const bool list = CheckedMethod() == kStepList;
  values_[1]->setEnabled(!list);
  values_[2]->setEnabled(!list);
  Item<QLabel>(kSteppingListNote)
      ->setText(list ? QString::fromUtf8(ProgramString(kStrSteppingListHint).data(),
                                         static_cast<int>(ProgramString(kStrSteppingListHint).size()))
                     : listNoteText_);
}

// Old values are cleared before the new name is stored, and the defaults are filled last, when the
// row already names the new quantity. Without the automatic defaults preference the values stay as
// typed.
void CSteppingDlg::NameChanged() {
  const std::string name = name_->currentText().trimmed().toStdString();
  if (name == state_.Row(shown_).texts[kStepName]) return;
  name_->setEditText(QString::fromStdString(name));
  if (AutoStepDefaults()) ClearValues();
  FillParameters();
  StoreRow();
  RenewLabel(shown_);
  if (AutoStepDefaults()) FillDefaults();
}

void CSteppingDlg::ParameterChanged() {
  const std::string param = param_->currentText().trimmed().toStdString();
  const bool changed = param != state_.Row(shown_).texts[kStepParam];
  if (changed && AutoStepDefaults()) ClearValues();
  StoreRow();
  RenewLabel(shown_);
  if (changed && AutoStepDefaults()) FillDefaults();
}

// Both places must be emptied: the next StoreRow would otherwise copy the old texts from the edits
// back into the row.
void CSteppingDlg::ClearValues() {
  state_.ClearValues(shown_);
  for (QLineEdit* edit : values_) edit->clear();
}

void CSteppingDlg::FillNames() {
  const SteppingDialogRow& row = state_.Row(shown_);
  const QString text = QString::fromStdString(row.texts[kStepName]);
  name_->clear();
  if (target_.names)
    for (const std::string& name : target_.names(CheckedKind())) name_->addItem(QString::fromStdString(name));
  // Qt's fixed string match ignores case, so a stored "r1" finds "R1" and is shown in the
  // circuit's spelling. A name the circuit does not offer is kept as stored instead of giving way
  // to the first item.
  const int at = name_->findText(text, Qt::MatchFixedString);
  if (at >= 0) name_->setCurrentIndex(at);
  name_->setEditText(at >= 0 ? name_->itemText(at) : text);
}

void CSteppingDlg::FillParameters() {
  const SteppingDialogRow& row = state_.Row(shown_);
  const std::string name = name_->currentText().trimmed().toStdString();
  const std::string& current = row.texts[kStepParam];
  param_->clear();
  int selected = -1;
  if (target_.parameters && !name.empty())
    for (const std::string& parameter : target_.parameters(CheckedKind(), name, current, &selected))
      param_->addItem(QString::fromStdString(parameter));
  // With no valid entry to select, the stored parameter text is shown again, since clearing the
  // box and adding items has replaced it.
  if (selected >= 0 && selected < param_->count())
    param_->setCurrentIndex(selected);
  else
    param_->setEditText(QString::fromStdString(current));
}

// Fills only what is empty: with From typed and fixed defaults available, To and Step are set and
// From stays. A row with all three texts is left alone, which is why the Default button clears the
// values first.
void CSteppingDlg::FillDefaults() {
  StoreRow();
  SteppingDialogRow& row = state_.Row(shown_);
  std::string* texts = &row.texts[kStepFrom];
  if (!texts[0].empty() && !texts[1].empty() && !texts[2].empty()) return;
  std::string fixed[3];
  if (target_.fixedDefaults && target_.fixedDefaults(row, fixed[0], fixed[1], fixed[2])) {
    for (int v = 0; v < 3; ++v)
      if (texts[v].empty()) texts[v] = fixed[v];
  } else {
    const double x = target_.currentValue ? target_.currentValue(row) : kNotGiven;
    FillSteppingDefaults(row.Method(), x, texts[0], texts[1], texts[2]);
  }
  for (int v = 0; v < 3; ++v) {
    values_[v]->setText(QString::fromStdString(texts[v]));
    // setText does not emit editingFinished, so the state has to be given the new texts here.
    state_.KeepValueText(shown_, static_cast<SteppingText>(kStepFrom + v), texts[v]);
  }
}

bool CSteppingDlg::OnCommand(int id) {
  switch (id) {
    case kSteppingLinearRadio:
    case kSteppingLogRadio:
    case kSteppingListRadio: {
      // The array goes in with the texts on screen and comes back with those to show for the newly
      // checked method.
      std::string shown[3] = {values_[0]->text().toStdString(), values_[1]->text().toStdString(),
                              values_[2]->text().toStdString()};
      state_.ChangeMethod(shown_, CheckedMethod(), shown);
      for (int v = 0; v < 3; ++v) values_[v]->setText(QString::fromStdString(shown[v]));
      UpdateListControls();
      if (AutoStepDefaults()) FillDefaults();
      return true;
    }
    case kSteppingComponentRadio:
    case kSteppingModelRadio:
    case kSteppingSymbolicRadio:
      param_->setEnabled(id != kSteppingSymbolicRadio);
      // The new kind is stored before the lists are refilled for it. The second store below picks
      // up the name and parameter that the refill left in the boxes, so that the defaults are
      // taken for that pair.
      StoreRow();
      FillNames();
      FillParameters();
      if (AutoStepDefaults()) ClearValues();
      StoreRow();
      RenewLabel(shown_);
      if (AutoStepDefaults()) FillDefaults();
      return true;
    case kSteppingYes:
    case kSteppingNo:
      StoreRow();
      RenewImages();
      UpdateStartButton();
      return true;
    case kSteppingStart:
      StartRun();
      return true;
    case kSteppingStop:
      StopRun();
      return true;
    case kSteppingClose:
      if (running_) StopRun();
      OnOK();
      return true;
    case kSteppingDefaults:
      ClearValues();
      FillDefaults();
      return true;
    case kSteppingAllOn:
    case kSteppingAllOff:
      // Storing first lets a name just typed count as named, and LoadRow then brings the shown
      // row's Yes or No radio in line with the state.
      StoreRow();
      if (id == kSteppingAllOn)
        state_.StepAllNamed();
      else
        state_.StepNone();
      LoadRow(shown_);
      RenewImages();
      UpdateStartButton();
      return true;
    // Nothing happens at the click; WriteRows reads the radio when OK, Close or Start writes the
    // rows.
    case kSteppingOnRadio:
    case kSteppingOffRadio:
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// The rows must be written before the dialog ends, because OpenSteppingDialog stores them as soon
// as it gets the end code.
void CSteppingDlg::OnOK() {
  WriteRows();
  CDialog2::OnOK();
}

}  // namespace orvx
