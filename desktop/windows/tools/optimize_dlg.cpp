/*
 * Puts up the Optimize dialog and its settings and constraints dialogs, and draws their small
 * bitmaps. The Optimize dialog edits the problem inside the given document in place: an edit goes
 * from a visible slot, through the table's scroll position, to a row of the problem, and the Show
 * methods copy rows back into the slots. Button clicks meet in OnCommand; a run goes from there
 * through Optimize into the session, which reports back through the Show methods. Three flags
 * order the work: filling_ while the code itself writes fields, running_ during a run, and
 * succeeded_ while the last results may be applied. The two smaller dialogs write their texts back
 * on OK only.
 */
#include "desktop/windows/tools/optimize_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/run/run_utilities.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/document_frames.h"
#include "desktop/windows/frame/message_pump.h"

namespace orvx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

std::string Trimmed(const QString& text) { return S(text.trimmed()); }

// The combo box index is stored as the goal's kind without translation, so the order here has to
// match the values of the kGoal constants.
constexpr const char* kGoalKindNames[] = {"Minimizes", "Maximizes", "Equates", "None"};
// Indexed by the method number that the sequence list keeps with its items.
constexpr const char* kLongMethodNames[] = {"Powell", "Hooke", "Levenberg-Marquardt",
                                            "Differential Evolution"};
// Tab titles by method number. A null marks a method without a settings page, so tab numbers and
// method numbers differ: method 3 sits on tab 2.
constexpr const char* kShortMethodNames[] = {"Powell", "Hooke", nullptr, "DE"};
// Add refuses to go past this count, and ReadSequence stops reading there.
constexpr int kMaxSequenceEntries = 20;

// Settings dialog controls.
constexpr int kSetTabs = 19901, kSetAvailable = 19920, kSetSequence = 19923, kSetAdd = 19922, kSetUp = 19924,
              kSetDown = 19926, kSetDelete = 19925, kSetDefaults = 1348, kSetRangeFactor = 19919,
              kSetInitializeEach = 19921;
// The constraint edits take consecutive ids from kConstraintEdit, so constraint k is the edit
// 18952 + k.
constexpr int kSettingsDialog = 19900, kConstraintsDialog = 421, kConstraintEdit = 18952;

}  // namespace

// Draws the picture for a bitmap id: 20 by 18 for the row state marks, 16 by 15 for the list
// buttons. An id it does not know comes back as a plain grey image.
QImage OptimizerBitmap(int id) {
  const bool row = id == kBmpRowEnabled || id == kBmpRowDisabled;
  QImage image(row ? 20 : 16, row ? 18 : 15, QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, so the background is filled before the painter starts
  // on it.
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor black(0, 0, 0);
  switch (id) {
    case kBmpRowEnabled:
    case kBmpRowDisabled: {
      p.setPen(Qt::NoPen);
      p.setBrush(id == kBmpRowEnabled ? QColor(0, 160, 0) : QColor(208, 0, 0));
      p.drawEllipse(QRectF(1.5, 0.5, 17, 17));
      p.setPen(QPen(Qt::white, 2.2));
      if (id == kBmpRowEnabled) {
        p.drawLine(QPointF(5.5, 9), QPointF(8.5, 12.5));
        p.drawLine(QPointF(8.5, 12.5), QPointF(14.5, 5));
      } else {
        p.drawLine(QPointF(6, 4.5), QPointF(14, 13.5));
        p.drawLine(QPointF(14, 4.5), QPointF(6, 13.5));
      }
      break;
    }
    case kBmpUp:
    case kBmpDown:
    case kBmpAdd: {
      p.setPen(Qt::NoPen);
      p.setBrush(black);
      QPolygonF t;
      // Each arrow is one triangle. Up has its tip at (8, 3), down at (8, 12), and Add points
      // right, from the list of methods towards the sequence.
      if (id == kBmpUp) t << QPointF(8, 3) << QPointF(13, 11) << QPointF(3, 11);
      if (id == kBmpDown) t << QPointF(3, 4) << QPointF(13, 4) << QPointF(8, 12);
      if (id == kBmpAdd) t << QPointF(4, 2) << QPointF(12, 7.5) << QPointF(4, 13);
      p.drawPolygon(t);
      break;
    }
    case kBmpDelete:
      p.fillRect(QRect(3, 6, 10, 3), black);
      break;
    default:
      break;
  }
  return image;
}

// Reduces the id of a control in a table row to the id of the same control in the first row, so
// that the rows of a column share one hint. For example kOptLowEdit + 2 gives kOptLowEdit. This
// relies on the ids of a column being consecutive.
int OptimizerColumnHintId(int id) {
  static constexpr int kFirstRows[] = {
      kOptEnableButton,   kOptPickerButton, kOptNameEdit,    kOptLowEdit,     kOptInitialEdit,
      kOptHighEdit,       kOptTrialCell,    kOptValueCell,   kOptInsertParam, kOptDeleteParam,
      kOptGoalKind,       kOptGoalFunction, kOptGoalCurrent, kOptGoalBest,    kOptGoalPerformance,
      kOptDeleteGoal,     kOptInsertGoal,   kOptGoalTo,      kOptGoalError,   kOptGoalBranch,
      kOptGoalBranchLabel};
  for (int first : kFirstRows)
    if (id >= first && id < first + kOptimizeVisibleRows) return first;
  // Controls outside the tables, and the column heads, keep their own id.
  return id;
}

// Tells by id alone whether a cell's text is blue. The range 18921 to 18974 is blue apart from the
// gaps taken out below: 18924 is blue, 18925 to 18932 are not, 18933 is again. A new edit with an
// id in this range gets its colour from here, so check the gaps when adding one.
bool OptimizerBlueCell(int id) {
  if (id == kOptElapsedCell) return true;
  if (id < 18921 || id > 18974) return false;
  if (id >= 18925 && id <= 18932) return false;
  // BuildControls gives these two ids to the Error and Time labels.
  if (id == 18937 || id == 18939) return false;
  if (id >= 18948 && id <= 18969) return false;
  return true;
}

// ---- the Optimize dialog

COptimizeDlg::COptimizeDlg(QWidget* parent, OptimizeDocument& document, OptimizerHost& host,
                           OptimizeDialogHooks hooks)
    : CDialog2(hooks.dynamicMode ? kOptimizeDynamicDialog : kOptimizeDialog, parent),
      document_(document),
      problem_(document.problem),
      host_(host),
      hooks_(std::move(hooks)),
      session_(document, host, this),
      lastCode_(kErrAlreadyReported) {
  // The help context is the same in dynamic mode, although the template id handed to the base
  // class differs there.
  SetHelpContext(kOptimizeDialog);
  // The Run shortcut runs the optimization.
  SetExtraAccelerators(1);
}

// Writes to an edit or a label, whichever has the id. QLineEdit::setText does not emit textEdited,
// so the handlers for typed text do not run from here.
void COptimizeDlg::SetText(int id, const std::string& text) {
  if (auto* edit = Item<QLineEdit>(id))
    edit->setText(Q(text));
  else if (auto* label = Item<QLabel>(id))
    label->setText(Q(text));
}

// Uses the format kept in the document. Texts made earlier do not follow a later change of it; the
// Format command makes some of them again.
std::string COptimizeDlg::Format(double value) const {
  return host_.FormatValue(value, document_.numberFormat);
}

// Creates the controls at positions in dialog units. Navigate, ShowColumnHint and eventFilter
// later read a control's id back from its object name, and SetCompactLayout shifts controls by
// offsets that fit the positions given here, so a change of a column here needs the matching
// change there.
void COptimizeDlg::BuildControls() {
  setWindowTitle(hooks_.dynamicAc ? "Dynamic AC Optimize" : "Optimize");
  resize(UnitsToPixelsX(520), UnitsToPixelsY(232));
  // The event filter also serves the Up and Down keys and the branch tool tips. A control made
  // without this helper would miss all of that.
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    // Every control shows its column's hint.
    w->installEventFilter(this);
    return PlaceControl(this, w, id, x, y, width, height);
  };
  // Labels that no code looks up later keep the id 0.
  const auto label = [&](const char* text, int x, int y, int width, int id = 0) {
    place(new QLabel(text, this), id, x, y, width, 9);
  };
  // Clicks go through OnCommand, so its test for a running optimization covers these buttons too.
  const auto button = [&](int id, const char* text, int x, int y, int width, int height = 12) {
    auto* b = new QPushButton(text, this);
    place(b, id, x, y, width, height);
    // With auto-default left on, Enter typed in an edit could press whichever button Qt takes as
    // the default.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    return b;
  };
  const auto edit = [&](int id, int x, int y, int width, bool result) {
    auto* e = new QLineEdit(this);
    place(e, id, x, y, width, 12);
    if (result) {
      // A result cell cannot be typed into, but a click still focuses it so that its text can be
      // selected and copied. ClickFocus keeps it out of the Tab order.
      e->setReadOnly(true);
      e->setFocusPolicy(Qt::ClickFocus);
    }
    if (OptimizerBlueCell(id)) {
      QPalette palette = e->palette();
      palette.setColor(QPalette::Text, QColor(0, 0, 255));
      e->setPalette(palette);
    }
    return e;
  };
  // The parameter table.
  label("Parameters", 6, 4, 60);
  // The column heads of a table.
  struct Head {
    const char* text;
    int id, x, width;
  };
  // A table's scroll bar: four rows a page.
  const auto scrollBar = [&](int id, int y) {
    auto* bar = new QScrollBar(Qt::Vertical, this);
    // The height covers the table's four rows: three steps of 14 plus a row height of 12 make 54.
    place(bar, id, 480, y, 10, 54);
    bar->setPageStep(kOptimizeVisibleRows);
    // The bar reports user moves here. SetScrollRanges blocks this signal when it sets the bar
    // itself.
    connect(bar, &QScrollBar::valueChanged, this, [this, id](int v) { ScrollTo(id, v); });
  };
  const Head paramHeads[] = {{"Name", 18857, 48, 90},
                             {"Low", 18858, 140, 50},
                             {"Initial", 18859, 192, 50},
                             {"High", 18860, 244, 50},
                             {"Current", kOptCurrentLabel, 296, 56},
                             {"Best", 18862, 354, 56}};
  for (const auto& h : paramHeads) label(h.text, h.x, 14, h.width, h.id);
  // The rows stand at y = 24, 38, 52 and 66. The controls belong to slots, not to problem rows:
  // slot r shows the row paramTop_ + r.
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    const int y = 24 + r * 14;
    auto* enable = new QPushButton(this);
    place(enable, kOptEnableButton + r, 6, y, 14, 12);
    // A checkable button flips its state before it emits clicked, so OnCommand can read the new
    // state from isChecked.
    enable->setCheckable(true);
    enable->setIconSize(QSize(20, 18));
    enable->setAutoDefault(false);
    connect(enable, &QPushButton::clicked, this, [this, r] { OnCommand(kOptEnableButton + r); });
    button(kOptPickerButton + r, "...", 22, y, 24);
    for (const auto& [id, x, width] : {std::tuple{kOptNameEdit, 48, 90},
                                       {kOptLowEdit, 140, 50},
                                       {kOptInitialEdit, 192, 50},
                                       {kOptHighEdit, 244, 50}}) {
      QLineEdit* e = edit(id + r, x, y, width, false);
      // The lambda captures a plain copy, because structured bindings could not be captured before
      // C++20.
      const int column = id;
      // textEdited comes from the user's typing and not from SetText, so filling the rows does not
      // count as an edit.
      connect(e, &QLineEdit::textEdited, this, [this, r, column] {
        if (column == kOptNameEdit)
          NameEdited(r);
        else
          BoundEdited(r, column);
      });
      if (column == kOptNameEdit)
        connect(e, &QLineEdit::editingFinished, this, [this, r] {
          // Leaving the name field or pressing Enter fills the bounds that are still blank. The
          // row is worked out when the signal comes, with the scroll position of that moment.
          // During a run or in the host's quiet mode nothing is filled.
          if (!running_ && !host_.QuietMode()) FillDefaults(paramTop_ + r);
        });
    }
    edit(kOptTrialCell + r, 296, y, 56, true);
    edit(kOptValueCell + r, 354, y, 56, true);
    button(kOptInsertParam + r, "Insert", 412, y, 32);
    button(kOptDeleteParam + r, "Delete", 446, y, 32);
  }
  scrollBar(kOptParamScroll, 24);

  // The goal table.
  label("Goals", 6, 84, 60, 18864);
  // SetCompactLayout hides or moves these heads by the same ids, so an id changed here must be
  // changed there as well.
  const Head goalHeads[] = {{"Kind", 18865, 6, 56},      {"Expression", 18866, 64, 84},
                            {"Branch", 18851, 168, 64},  {"To", 18867, 234, 44},
                            {"Current", 18868, 280, 46}, {"Best", 18869, 328, 46},
                            {"Error", 18937, 376, 46}};
  for (const auto& h : goalHeads) label(h.text, h.x, 94, h.width, h.id);
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    const int y = 104 + r * 14;
    auto* kind = new QComboBox(this);
    place(kind, kOptGoalKind + r, 6, y, 56, 12);
    for (const char* name : kGoalKindNames) kind->addItem(name);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so ShowGoalRows
    // can set the kind without entering GoalKindChosen.
    connect(kind, &QComboBox::activated, this, [this, r] { GoalKindChosen(r); });
    QLineEdit* function = edit(kOptGoalFunction + r, 64, y, 84, false);
    connect(function, &QLineEdit::textEdited, this, [this, r] { FunctionEdited(r); });
    // When editing ends, the field is written again from the stored text, which loses the blanks
    // around it, and the branch name is looked up for the new expression.
    connect(function, &QLineEdit::editingFinished, this, [this, r] { ShowGoalCurveLabel(r); });
    button(kOptGoalPerformance + r, "f(x)", 150, y, 16);
    button(kOptGoalBranch + r, "B", 168, y, 16);
    place(new QLabel(this), kOptGoalBranchLabel + r, 186, y + 2, 46, 9);
    QLineEdit* to = edit(kOptGoalTo + r, 234, y, 44, false);
    connect(to, &QLineEdit::textEdited, this, [this, r] { ToEdited(r); });
    edit(kOptGoalCurrent + r, 280, y, 46, true);
    edit(kOptGoalBest + r, 328, y, 46, true);
    edit(kOptGoalError + r, 376, y, 46, true);
    button(kOptInsertGoal + r, "Insert", 424, y, 26);
    button(kOptDeleteGoal + r, "Delete", 452, y, 26);
  }
  scrollBar(kOptGoalScroll, 104);

  // Results, switches and buttons.
  label("RMS Error", 6, 166, 40, 18870);
  edit(kOptRmsCell, 48, 164, 56, true);
  label("% Error", 110, 166, 30, 18856);
  edit(kOptPercentCell, 142, 164, 56, true);
  label("Time", 204, 166, 22, 18939);
  edit(kOptElapsedCell, 228, 164, 56, true);
  label("", 290, 166, 200, kOptProgressLabel);
  for (const auto& [id, text, y] : {std::tuple{kOptUseInitial, "Start from the Initial values", 180},
                                    {kOptUsePresent, "Start from the present values", 190}}) {
    // Radio buttons with the same parent exclude each other, so OnCommand needs to read only the
    // first one to know the choice.
    auto* radio = new QRadioButton(text, this);
    place(radio, id, 6, y, 140, 10);
    const int command = id;
    connect(radio, &QRadioButton::clicked, this, [this, command] { OnCommand(command); });
  }
  for (const auto& [id, text, y] :
       {std::tuple{kOptUpdatePlot, "Update Plot", 180}, {kOptMinimizePlot, "Minimize Plot", 190}}) {
    auto* box = new QCheckBox(text, this);
    place(box, id, 150, y, 80, 10);
    const int command = id;
    // These two switches stay usable during a run; OnCommand lets their ids through.
    connect(box, &QCheckBox::clicked, this, [this, command] { OnCommand(command); });
  }
  const struct {
    int id;
    const char* text;
  } buttons[] = {{kOptOptimize, "Optimize"},    {kOptStop, "Stop"},
                 {kOptApply, "Apply"},          {kOptFormat, "Format..."},
                 {kOptSettings, "Settings..."}, {kOptConstraints, "Constraints..."},
                 {kOptImport, "Import..."},     {kOptClearGoals, "Clear Goals"},
                 {kOptClose, "Close"},          {kOptHelp, "Help"}};
  int k = 0;
  for (const auto& b : buttons) {
    // Ten buttons at a step of 50: the last one starts at 456 and ends at 502, inside the width of
    // 520.
    button(b.id, b.text, 6 + k * 50, 208, 46, 14);
    ++k;
  }
}

// Prepares the problem, builds the controls and fills them. The order matters: the settings are
// parsed before FillDefaults uses the range factor, and hasBranches_ is decided before the goal
// rows are shown. Returns false when it has placed the focus itself.
bool COptimizeDlg::OnInitDialog() {
  document_.hasOptimizerData = 1;
  // An empty problem still needs rows to type into, because the edit handlers ignore a slot that
  // has no row behind it.
  problem_.EnsureParamRows(kMinTableRows - 1);
  problem_.EnsureGoalRows(kMinTableRows - 1);
  BuildControls();
  CDialog2::OnInitDialog();
  // Without tracking, move events come only while a mouse button is down, and mouseMoveEvent could
  // not keep the hint up to date.
  setMouseTracking(true);
  // With the main window's status bar on, a hint line under the tables.
  // (The bar grows the dialog by its own height and sits along its bottom.)
  if (DialogHost().StatusBarShown()) CreateHintBar();
  // Turns the setting texts into numbers; FillDefaults below reads initialRangeFactor.
  problem_.settings.ParseValues();
  problem_.settings.ClearResults();
  for (int i = 0; i < problem_.ParamCount(); ++i) FillDefaults(i);
  SetScrollRanges();
  ShowParamRows();
  // A dynamic mode shows no branch controls, whatever the host says about branches.
  hasBranches_ = host_.HasBranches() && !hooks_.dynamicMode;
  ShowGoalRows();
  // setChecked does not emit clicked, so setting the switches here does not pass through
  // OnCommand.
  Item<QRadioButton>(problem_.useInitialValue ? kOptUseInitial : kOptUsePresent)->setChecked(true);
  Item<QCheckBox>(kOptUpdatePlot)->setChecked(problem_.updatePlot != 0);
  Item<QCheckBox>(kOptMinimizePlot)->setChecked(problem_.minimizePlot != 0);
  UpdateButtons();
  // UpdateButtons leaves Stop alone; EnableControls is what turns it on and off later.
  GetDlgItem(kOptStop)->setEnabled(false);
  // Without stepping there are no branches to choose: the expressions
  // take the branch buttons' room.
  if (!hasBranches_) {
    GetDlgItem(18851)->hide();
    for (int r = 0; r < kOptimizeVisibleRows; ++r) {
      GetDlgItem(kOptGoalBranch + r)->hide();
      GetDlgItem(kOptGoalBranchLabel + r)->hide();
      QWidget* function = GetDlgItem(kOptGoalFunction + r);
      QWidget* performance = GetDlgItem(kOptGoalPerformance + r);
      // In dialog units: the branch label ends at 232, so the f(x) button of width 16 moves to
      // 216. The expression keeps its gap of 2 to the button and grows from 84 to about 150. A
      // hidden widget still has its geometry, which is why the label can be measured after hide.
      const QRect label = GetDlgItem(kOptGoalBranchLabel + r)->geometry();
      const int gap = performance->x() - function->geometry().right();
      performance->move(label.right() + 1 - performance->width(), performance->y());
      function->resize(performance->x() - gap - function->x(), function->height());
    }
  }
  // Opened to run: Optimize once the dialog shows, then Close.
  if (hooks_.runAtOnce)
    QTimer::singleShot(0, this, [this] {
      // Optimize returns only once the run has ended, so Close finds the dialog idle. When the
      // Optimize button is disabled, no run happens and lastCode_ keeps the kErrAlreadyReported it
      // was constructed with.
      OnCommand(kOptOptimize);
      OnCommand(kOptClose);
    });
  if (QWidget* optimize = GetDlgItem(kOptOptimize); optimize->isEnabled()) {
    optimize->setFocus();
    return false;
  }
  return true;
}

// Brings both scroll bars and scroll positions in line with the row counts. With 10 rows the top
// row can be 0 to 6; with four or fewer it is 0. It has to follow any insertion or deletion of
// rows, before the rows are shown.
void COptimizeDlg::SetScrollRanges() {
  const auto set = [this](int id, int rows, int& top) {
    auto* bar = Item<QScrollBar>(id);
    const int last = std::max(0, rows - kOptimizeVisibleRows);
    top = std::clamp(top, 0, last);
    // setRange can change the bar's value and emit valueChanged; unblocked, that would enter
    // ScrollTo with a half-updated bar and change the top row.
    QSignalBlocker block(bar);
    bar->setRange(0, last);
    bar->setValue(top);
  };
  set(kOptParamScroll, problem_.ParamCount(), paramTop_);
  set(kOptGoalScroll, problem_.GoalCount(), goalTop_);
}

// Makes a row the first visible one, for the bars and for code that must reveal a row. The
// position is clamped, so with 6 rows a request for 5 ends at 2. The scroll bars stay enabled
// during a run, so this can be called then too.
void COptimizeDlg::ScrollTo(int bar, int position) {
  const bool goals = bar == kOptGoalScroll;
  const int rows = goals ? problem_.GoalCount() : problem_.ParamCount();
  int& top = goals ? goalTop_ : paramTop_;
  const int to = std::clamp(position, 0, std::max(0, rows - kOptimizeVisibleRows));
  // Nothing is redrawn when the top row stays the same.
  if (to == top) return;
  top = to;
  SetScrollRanges();
  if (goals)
    ShowGoalRows();
  else
    ShowParamRows();
}

// Copies the rows under the four slots into the controls. A slot past the last row shows the texts
// of an empty row.
void COptimizeDlg::ShowParamRows() {
  // While filling_ is set, the edit handlers return at once, so text written here is not taken
  // back as the user's change.
  filling_ = true;
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    const int row = paramTop_ + r;
    const bool exists = row < problem_.ParamCount();
    const ValueChange empty;
    const ValueChange& p = exists ? problem_.params[static_cast<std::size_t>(row)] : empty;
    auto* enable = Item<QPushButton>(kOptEnableButton + r);
    enable->setChecked(p.Enabled != 0);
    enable->setIcon(QIcon(QPixmap::fromImage(OptimizerBitmap(p.Enabled ? kBmpRowEnabled : kBmpRowDisabled))));
    SetText(kOptNameEdit + r, p.Target);
    SetText(kOptLowEdit + r, p.LowText);
    SetText(kOptInitialEdit + r, p.InitialText);
    SetText(kOptHighEdit + r, p.HighText);
    SetText(kOptTrialCell + r, p.TrialText);
    SetText(kOptValueCell + r, p.NewValue);
  }
  filling_ = false;
}

// Shows the goals under the four slots, then their results, and brings the buttons in line with
// the kinds shown.
void COptimizeDlg::ShowGoalRows() {
  filling_ = true;
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    const int row = goalTop_ + r;
    const GoalRow empty;
    const GoalRow& g = row < problem_.GoalCount() ? problem_.goals[static_cast<std::size_t>(row)] : empty;
    // The index is clamped because a stored kind outside 0 to 3 has no entry in the box.
    Item<QComboBox>(kOptGoalKind + r)->setCurrentIndex(std::clamp(g.kind, 0, 3));
    ShowGoalCurveLabel(r);
    SetText(kOptGoalTo + r, g.to);
  }
  filling_ = false;
  ShowGoalResults();
  // During a run, reached by scrolling for instance, the buttons keep the state EnableControls
  // gave them; it calls UpdateButtons itself when the run ends.
  if (!running_) UpdateButtons();
}

// The name of the run branch a goal uses. It is empty for a row past the end, a goal of kind None,
// a blank expression, a missing hook, or a branch the host does not find.
std::string COptimizeDlg::GoalBranchName(int row) const {
  if (row < 0 || row >= problem_.GoalCount() || !hooks_.branchName) return {};
  const GoalRow& g = problem_.goals[static_cast<std::size_t>(row)];
  if (g.kind == kGoalNone || g.function.empty()) return {};
  const int branch = host_.FindBranch(g.branch);
  return branch >= 0 ? hooks_.branchName(branch) : std::string();
}

// Refreshes the branch name and also the expression of one slot.
void COptimizeDlg::ShowGoalCurveLabel(int slot) {
  if (slot < 0 || slot >= kOptimizeVisibleRows) return;
  const int row = goalTop_ + slot;
  if (hasBranches_) SetText(kOptGoalBranchLabel + slot, GoalBranchName(row));
  // ShowGoalRows calls this with filling_ already set. Restoring the earlier value, instead of
  // clearing it, keeps the rest of that loop guarded.
  const bool filling = filling_;
  filling_ = true;
  SetText(kOptGoalFunction + slot, row < problem_.GoalCount()
                                       ? problem_.goals[static_cast<std::size_t>(row)].function
                                       : std::string());
  filling_ = filling;
}

// The tip of a branch button or its label is the goal's full branch name. An id of neither kind
// gives an empty text, which makes eventFilter hide the tip.
std::string COptimizeDlg::BranchToolTip(int id) const {
  int slot = -1;
  for (int base : {kOptGoalBranch, kOptGoalBranchLabel})
    if (id >= base && id < base + kOptimizeVisibleRows) slot = id - base;
  if (slot < 0 || !hasBranches_) return {};
  // The tool tip's text buffer holds 80 characters with the terminator.
  std::string text = GoalBranchName(goalTop_ + slot);
  if (text.size() > 79) text.resize(79);
  return text;
}

// Shows the figures of the visible goals and the RMS error. A goal without valid results shows
// blanks, and the error column is filled for Equates goals only.
void COptimizeDlg::ShowGoalResults() {
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    const int row = goalTop_ + r;
    const GoalRow empty;
    const GoalRow& g = row < problem_.GoalCount() ? problem_.goals[static_cast<std::size_t>(row)] : empty;
    const bool shown = g.kind != kGoalNone && g.valid;
    SetText(kOptGoalCurrent + r, shown ? Format(g.current) : "");
    SetText(kOptGoalBest + r, shown ? Format(g.best) : "");
    SetText(kOptGoalError + r, shown && g.kind == kGoalEquates ? Format(g.error) : "");
  }
  SetText(kOptRmsCell, Format(document_.rmsError));
}

// Derives the enabled state from the problem and the flags. Optimize needs a goal of some kind
// anywhere in the problem, also outside the visible rows, and Apply needs a successful run with
// nothing changed since that clears succeeded_.
void COptimizeDlg::UpdateButtons() {
  bool anyGoal = false;
  for (const GoalRow& g : problem_.goals)
    if (g.kind != kGoalNone) anyGoal = true;
  GetDlgItem(kOptOptimize)->setEnabled(anyGoal && !running_);
  GetDlgItem(kOptApply)->setEnabled(succeeded_ && !running_);
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    const int row = goalTop_ + r;
    const int kind =
        row < problem_.GoalCount() ? problem_.goals[static_cast<std::size_t>(row)].kind : kGoalNone;
    GetDlgItem(kOptGoalFunction + r)->setEnabled(kind != kGoalNone);
    // A target value is used with Equates only, and the Initial column only when the run starts
    // from it.
    GetDlgItem(kOptGoalTo + r)->setEnabled(kind == kGoalEquates);
    GetDlgItem(kOptInitialEdit + r)->setEnabled(problem_.useInitialValue != 0);
  }
}

// Switches the dialog between idle (on) and running. Buttons are disabled, but the edits only
// become read-only, so their text stays readable and can be selected during a run.
void COptimizeDlg::EnableControls(bool on) {
  static constexpr int kFollowing[] = {kOptClose,       kOptOptimize,  kOptFormat,     kOptSettings,
                                       kOptConstraints, kOptApply,     kOptUseInitial, kOptUsePresent,
                                       kOptImport,      kOptClearGoals};
  for (int id : kFollowing) GetDlgItem(id)->setEnabled(on);
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    for (int id : {kOptEnableButton, kOptPickerButton, kOptInsertParam, kOptDeleteParam, kOptGoalKind,
                   kOptInsertGoal, kOptDeleteGoal, kOptGoalPerformance, kOptGoalBranch})
      GetDlgItem(id + r)->setEnabled(on);
    for (int id : {kOptNameEdit, kOptLowEdit, kOptInitialEdit, kOptHighEdit, kOptGoalFunction, kOptGoalTo})
      Item<QLineEdit>(id + r)->setReadOnly(!on);
  }
  // Stop is the opposite of the rest: usable only during a run.
  GetDlgItem(kOptStop)->setEnabled(!on);
  if (on) {
    // The loops above enable everything alike; this takes back what does not apply, such as Apply
    // after a failed run. It tests running_, so that flag must be cleared before the call.
    UpdateButtons();
    SetCompactLayout(false);
  } else if (problem_.minimizePlot) {
    SetCompactLayout(true);
  }
}

// Switches to the small layout for a run and back. Going compact records the geometry of the shown
// children and of the dialog, then hides and moves controls; going back restores that record
// exactly.
void COptimizeDlg::SetCompactLayout(bool compact) {
  // A second switch in the same direction has to do nothing: it would record the compact places as
  // the full layout and shift the controls again.
  if (compact == compact_) return;
  compact_ = compact;
  if (!compact) {
    for (auto& [widget, rect] : fullLayout_) {
      // Only children that were shown are in the record, so the branch controls hidden by
      // OnInitDialog stay hidden.
      widget->setGeometry(rect);
      widget->setVisible(true);
    }
    setGeometry(fullGeometry_);
    // The hint line was laid out for the other size and has to follow the dialog's bottom edge.
    if (CHintBar* bar = HintBar()) bar->LayOut();
    // Emptied so that the next switch to compact starts a new record.
    fullLayout_.clear();
    return;
  }
  fullGeometry_ = geometry();
  // Direct children only, since their geometry is relative to the dialog.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isHidden()) fullLayout_.emplace_back(child, child->geometry());
  // The plain numbers are the column heads Low, Initial, High, Kind, To and Branch.
  std::vector<int> hidden = {18858,      18859,          18860,           18865,        18867,
                             18851,      kOptUseInitial, kOptUsePresent,  kOptOptimize, kOptApply,
                             kOptFormat, kOptSettings,   kOptConstraints, kOptClose,    kOptHelp,
                             kOptImport, kOptClearGoals};
  for (int r = 0; r < kOptimizeVisibleRows; ++r)
    for (int id : {kOptEnableButton, kOptPickerButton, kOptInsertParam, kOptDeleteParam, kOptLowEdit,
                   kOptInitialEdit, kOptHighEdit, kOptGoalKind, kOptInsertGoal, kOptDeleteGoal, kOptGoalTo,
                   kOptGoalPerformance, kOptGoalBranch, kOptGoalBranchLabel})
      hidden.push_back(id + r);
  for (int id : hidden)
    if (QWidget* w = GetDlgItem(id)) w->hide();
  // Names and expressions at the left edge, their values beside them.
  const auto moveBy = [this](int id, int dx) {
    // The offset is relative to the full layout's place, so it is right only when applied once.
    if (QWidget* w = GetDlgItem(id)) w->move(w->x() + UnitsToPixelsX(dx), w->y());
  };
  // In dialog units: names go from 48 to 6, the current and best values from 296 and 354 to 100
  // and 158. Expressions start at 6 with a width of 90, and the goal figures at 280, 328 and 376
  // go to 100, 148 and 196.
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    moveBy(kOptNameEdit + r, -42);
    for (int id : {kOptTrialCell, kOptValueCell}) moveBy(id + r, -196);
    if (QWidget* f = GetDlgItem(kOptGoalFunction + r)) {
      f->move(UnitsToPixelsX(6), f->y());
      f->resize(UnitsToPixelsX(90), f->height());
    }
    for (int id : {kOptGoalCurrent, kOptGoalBest, kOptGoalError}) moveBy(id + r, -180);
  }
  // The heads move by the same amounts as the columns under them.
  moveBy(18857, -42);
  for (int id : {kOptCurrentLabel, 18862}) moveBy(id, -196);
  moveBy(18866, -58);
  for (int id : {18868, 18869, 18937}) moveBy(id, -180);
  // The bars go from 480 to 246 and end at 256, inside the compact width of 262.
  for (int id : {kOptParamScroll, kOptGoalScroll}) moveBy(id, -234);
  // The results, switches and Stop in rows under the tables.
  const struct {
    int id, x, y;
  } bottom[] = {{18870, 6, 166},
                {kOptRmsCell, 48, 164},
                {18856, 110, 166},
                {kOptPercentCell, 142, 164},
                {18939, 6, 178},
                {kOptElapsedCell, 48, 176},
                {kOptProgressLabel, 110, 178},
                {kOptUpdatePlot, 6, 190},
                {kOptMinimizePlot, 90, 190},
                {kOptStop, 206, 188}};
  for (const auto& b : bottom)
    if (QWidget* w = GetDlgItem(b.id)) w->move(UnitsToPixelsX(b.x), UnitsToPixelsY(b.y));
  // Narrower and lower; the edge with less free room in the work area
  // above or below it stays where it was (the hint line goes with the
  // bottom).
  const int hint = HintBar() && HintBar()->Window() ? HintBar()->Height() : 0;
  // Stop is the lowest control, from 188 to 202, so 206 leaves a small margin above the hint line.
  const int lower = UnitsToPixelsY(206) + hint;
  QRect compactRect(geometry().topLeft(), QSize(UnitsToPixelsX(262), lower));
  ScreenRect area;
  if (GetWorkArea(this, &area)) {
    // bottom() of a QRect is the last row inside it, hence the + 1. With a work area from 0 to
    // 1000 and a frame from 300 to 899 there are 300 above and 100 below, so the bottom edge is
    // kept. Without a work area the top edge stays.
    const QRect frame = frameGeometry();
    if (frame.top() - area.top >= area.bottom - (frame.bottom() + 1))
      compactRect.moveBottom(geometry().bottom());
  }
  setGeometry(compactRect);
  if (CHintBar* bar = HintBar()) bar->LayOut();
}

// Called when a change to the goals makes the document's showTargets out of date. In a dynamic
// mode the flag is left as it is.
void COptimizeDlg::ClearShowTargets() {
  if (!hooks_.dynamicMode) document_.showTargets = 0;
}

// Fills the blank bounds of a named parameter from its present value and the range factor. A value
// of 1000 with a factor of 10 gives Low 100, Initial 1000 and High 10000. Bounds that already have
// a text are kept.
void COptimizeDlg::FillDefaults(int row) {
  if (row < 0 || row >= problem_.ParamCount()) return;
  ValueChange& p = problem_.params[static_cast<std::size_t>(row)];
  if (p.Target.empty() || (!p.LowText.empty() && !p.InitialText.empty() && !p.HighText.empty())) return;
  // PresentValue asks by row number, so the host must first be told which parameter the row refers
  // to.
  host_.SetReference(row, p.Target, p.Enabled != 0);
  const double v = host_.PresentValue(row);
  const double f = problem_.settings.initialRangeFactor;
  // A factor of zero would divide by zero; Low then takes the value itself.
  if (p.LowText.empty()) p.LowText = Format(f != 0 ? v / f : v);
  if (p.InitialText.empty()) p.InitialText = Format(v);
  if (p.HighText.empty()) p.HighText = Format(v * f);
  if (row >= paramTop_ && row < paramTop_ + kOptimizeVisibleRows) ShowParamRows();
}

// Takes a typed name into the problem. The comparison ignores case, so a change of case alone
// neither replaces the stored name nor drops the results.
void COptimizeDlg::NameEdited(int slot) {
  if (filling_) return;
  const int row = paramTop_ + slot;
  if (row >= problem_.ParamCount()) return;
  ValueChange& p = problem_.params[static_cast<std::size_t>(row)];
  const std::string text = Trimmed(Item<QLineEdit>(kOptNameEdit + slot)->text());
  if (!str_equal_nocase(text, p.Target)) {
    p.Target = text;
    // The trial and best values belonged to the previous parameter, and applying them to the new
    // one would be wrong; succeeded_ is cleared below for the same reason.
    p.TrialText = p.NewValue = Format(0);
    p.Value = 0;
    SetText(kOptTrialCell + slot, "0");
    SetText(kOptValueCell + slot, "0");
    succeeded_ = false;
  }
  UpdateButtons();
}

// Lets the picker choose the parameter of a row. The text passed both ways carries the enabled
// state as a leading star: a disabled P goes out as "*P", and a returned "*Q" means the name Q,
// disabled.
void COptimizeDlg::PickParameter(int slot) {
  const int row = paramTop_ + slot;
  if (row >= problem_.ParamCount() || !hooks_.pickParameter) return;
  ValueChange& p = problem_.params[static_cast<std::size_t>(row)];
  std::string text = (p.Enabled ? "" : "*") + p.Target;
  // Cleared before the picker opens, so even a cancelled choice means a new run before Apply.
  succeeded_ = false;
  if (hooks_.pickParameter(text)) {
    const bool enabled = text.empty() || text.front() != '*';
    p.Enabled = enabled ? 1 : 0;
    const std::string name = enabled ? text : text.substr(1);
    filling_ = true;
    SetText(kOptNameEdit + slot, name);
    // The name is written under the guard, then NameEdited reads it from the field just as if it
    // had been typed. With filling_ still set, NameEdited would return without storing it.
    filling_ = false;
    NameEdited(slot);
    FillDefaults(row);
    ShowParamRows();
  }
  UpdateButtons();
}

// Stores a typed bound in the text its column stands for; a column that is neither Low nor Initial
// counts as High. Only the text is kept here, with no check of its value.
void COptimizeDlg::BoundEdited(int slot, int column) {
  if (filling_) return;
  const int row = paramTop_ + slot;
  if (row >= problem_.ParamCount()) return;
  ValueChange& p = problem_.params[static_cast<std::size_t>(row)];
  std::string& field = column == kOptLowEdit       ? p.LowText
                       : column == kOptInitialEdit ? p.InitialText
                                                   : p.HighText;
  const std::string text = Trimmed(Item<QLineEdit>(column + slot)->text());
  if (!str_equal_nocase(text, field)) {
    field = text;
    succeeded_ = false;
  }
  UpdateButtons();
}

void COptimizeDlg::FunctionEdited(int slot) { GoalTextEdited(slot, true); }

void COptimizeDlg::ToEdited(int slot) { GoalTextEdited(slot, false); }

// Shared by the expression and target fields. Here the comparison respects case, so a change of
// case counts as a change.
void COptimizeDlg::GoalTextEdited(int slot, bool function) {
  if (filling_) return;
  const int row = goalTop_ + slot;
  if (row >= problem_.GoalCount()) return;
  GoalRow& g = problem_.goals[static_cast<std::size_t>(row)];
  std::string& field = function ? g.function : g.to;
  const std::string text =
      Trimmed(Item<QLineEdit>((function ? kOptGoalFunction : kOptGoalTo) + slot)->text());
  if (text != field) {
    field = text;
    // A new expression makes the results stale; a new target does not.
    if (function) {
      g.best = g.current = g.error = 0;
      g.valid = 0;
    }
    ClearShowTargets();
    succeeded_ = false;
  }
  UpdateButtons();
}

// Gives the goals in use one common kind; rows of kind None stay unused.
void COptimizeDlg::SetGoalKinds(int kind) {
  for (GoalRow& g : problem_.goals)
    if (g.kind != kGoalNone) g.kind = kind;
}

// Stores the chosen kind and keeps the rule that Equates goals do not share a problem with the
// other kinds.
void COptimizeDlg::GoalKindChosen(int slot) {
  if (filling_) return;
  const int row = goalTop_ + slot;
  if (row >= problem_.GoalCount()) return;
  ClearShowTargets();
  GoalRow& g = problem_.goals[static_cast<std::size_t>(row)];
  const int kind = Item<QComboBox>(kOptGoalKind + slot)->currentIndex();
  // Looked up before the row changes, so a row that leaves Equates still counts. With the kinds
  // Equates, Equates, None, setting the first to Minimizes turns the second into Minimizes too and
  // leaves the third alone.
  const bool someEquates = std::any_of(problem_.goals.begin(), problem_.goals.end(),
                                       [](const GoalRow& goal) { return goal.kind == kGoalEquates; });
  g.kind = kind;
  if (kind == kGoalNone) {
    g.best = g.current = g.error = 0;
    g.valid = 0;
  } else if (kind == kGoalEquates || someEquates) {
    // Equates never mixes with Minimizes or Maximizes.
    SetGoalKinds(kind);
  }
  succeeded_ = false;
  // All the visible rows are shown again, because the choice may have changed the kind of other
  // goals.
  ShowGoalRows();
}

// Handles the commands of the dialog. Row buttons are recognised first by their id range and
// turned into a slot; the single buttons follow in the switch, and unknown ids go to the base
// class. Returning true means the command was dealt with.
bool COptimizeDlg::OnCommand(int id) {
  // The slot of a row button, or -1 when the id is not in the column: kOptInsertGoal + 2 gives 2
  // for the base kOptInsertGoal.
  const auto slotOf = [id](int base) {
    return id >= base && id < base + kOptimizeVisibleRows ? id - base : -1;
  };
  // The dialog handles messages during a run, so commands can arrive in the middle of one. All but
  // Stop and the two plot switches are swallowed, since they could change rows the session is
  // working on.
  if (running_ && id != kOptStop && id != kOptMinimizePlot && id != kOptUpdatePlot) return true;
  if (int r = slotOf(kOptEnableButton); r >= 0) {
    const int row = paramTop_ + r;
    if (row < problem_.ParamCount())
      problem_.params[static_cast<std::size_t>(row)].Enabled = Item<QPushButton>(id)->isChecked() ? 1 : 0;
    succeeded_ = false;
    ShowParamRows();
    UpdateButtons();
    return true;
  }
  if (int r = slotOf(kOptPickerButton); r >= 0) {
    PickParameter(r);
    return true;
  }
  if (int r = slotOf(kOptGoalPerformance); r >= 0) {
    const std::string text = hooks_.performanceFunction ? hooks_.performanceFunction() : std::string();
    auto* edit = Item<QLineEdit>(kOptGoalFunction + r);
    if (!text.empty() && goalTop_ + r < problem_.GoalCount()) {
      edit->setFocus();
      // The text goes in at the cursor and replaces a selection, so a function can be put inside
      // an existing expression. FunctionEdited then stores the result.
      edit->insert(Q(text));
      FunctionEdited(r);
      ShowGoalCurveLabel(r);
    }
    UpdateButtons();
    return true;
  }
  if (int r = slotOf(kOptGoalBranch); r >= 0) {
    const int row = goalTop_ + r;
    if (row < problem_.GoalCount() && hooks_.branchDialog)
      hooks_.branchDialog(problem_.goals[static_cast<std::size_t>(row)].branch);
    // The rows are shown again and the results dropped whether or not the branch dialog was
    // confirmed.
    ShowGoalRows();
    ClearShowTargets();
    succeeded_ = false;
    UpdateButtons();
    return true;
  }
  // The new row goes below the clicked one, and nothing is inserted once the table holds
  // kMaxParamRows.
  if (int r = slotOf(kOptInsertParam); r >= 0) {
    succeeded_ = false;
    const int row = paramTop_ + r;
    if (problem_.ParamCount() < kMaxParamRows) {
      problem_.InsertParamRow(row + 1);
      // The ranges must grow before ScrollTo, which clamps to the present row count. Inserting
      // from the last slot of a four-row table gives 5 rows; the top goes from 0 to 1 and the new
      // row lands in the last slot, where the focus goes.
      SetScrollRanges();
      if (r == kOptimizeVisibleRows - 1) ScrollTo(kOptParamScroll, paramTop_ + 1);
      ShowParamRows();
      GetDlgItem(kOptNameEdit + std::min(r + 1, kOptimizeVisibleRows - 1))->setFocus();
    }
    UpdateButtons();
    return true;
  }
  if (int r = slotOf(kOptDeleteParam); r >= 0) {
    problem_.DeleteParamRow(paramTop_ + r);
    // After a deletion near the end, this pulls the top row back so that the slots stay filled
    // while there are enough rows.
    SetScrollRanges();
    ShowParamRows();
    return true;
  }
  if (int r = slotOf(kOptInsertGoal); r >= 0) {
    const int row = goalTop_ + r;
    if (row < problem_.GoalCount()) {
      // Copied by value, because inserting into the vector may move its elements and leave a
      // reference dangling.
      const GoalRow copy = problem_.goals[static_cast<std::size_t>(row)];
      problem_.InsertGoalRow(row + 1, true);
      GoalRow& inserted = problem_.goals[static_cast<std::size_t>(row + 1)];
      inserted = copy;
      // The new goal repeats the kind, expression and branch of the row above and leaves only the
      // target to be typed.
      inserted.to.clear();
      SetScrollRanges();
      if (r == kOptimizeVisibleRows - 1) ScrollTo(kOptGoalScroll, goalTop_ + 1);
      ShowGoalRows();
      GetDlgItem(kOptGoalFunction + std::min(r + 1, kOptimizeVisibleRows - 1))->setFocus();
    }
    ClearShowTargets();
    succeeded_ = false;
    UpdateButtons();
    return true;
  }
  if (int r = slotOf(kOptDeleteGoal); r >= 0) {
    problem_.DeleteGoalRow(goalTop_ + r);
    SetScrollRanges();
    ShowGoalRows();
    ClearShowTargets();
    succeeded_ = false;
    UpdateButtons();
    return true;
  }
  switch (id) {
    case kOptOptimize:
    // The Run shortcut arrives as this command and does the same as the button.
    case kCmdRunPlot:
      Optimize();
      return true;
    case kOptStop:
      Stop();
      return true;
    case kOptApply:
      if (succeeded_) Apply();
      return true;
    case kOptClose:
      // The switches are stored once more, so the problem holds what the dialog showed last.
      problem_.updatePlot = Item<QCheckBox>(kOptUpdatePlot)->isChecked() ? 1 : 0;
      problem_.minimizePlot = Item<QCheckBox>(kOptMinimizePlot)->isChecked() ? 1 : 0;
      EndDialog(kOptClose);
      return true;
    case kOptUpdatePlot:
      problem_.updatePlot = Item<QCheckBox>(kOptUpdatePlot)->isChecked() ? 1 : 0;
      return true;
    case kOptMinimizePlot:
      problem_.minimizePlot = Item<QCheckBox>(kOptMinimizePlot)->isChecked() ? 1 : 0;
      // During a run the layout follows the switch at once; otherwise it takes effect when the
      // next run starts.
      if (running_) SetCompactLayout(problem_.minimizePlot != 0);
      return true;
    case kOptUseInitial:
    case kOptUsePresent:
      problem_.useInitialValue = Item<QRadioButton>(kOptUseInitial)->isChecked() ? 1 : 0;
      UpdateButtons();
      return true;
    case kOptSettings:
      if (hooks_.settingsDialog)
        hooks_.settingsDialog(problem_.settings, problem_.IsLevenbergMarquardtAllowed());
      succeeded_ = false;
      UpdateButtons();
      // The settings dialog hands back texts only; the numbers used here, such as the range
      // factor, have to be parsed from them again.
      problem_.settings.ParseValues();
      problem_.settings.ClearResults();
      return true;
    case kOptConstraints:
      if (hooks_.constraintsDialog) hooks_.constraintsDialog(problem_);
      return true;
    case kOptFormat:
      if (hooks_.formatDialog && hooks_.formatDialog(document_.numberFormat)) {
        // The values shown again in the new format.
        for (ValueChange& p : problem_.params)
          if (p.Active) p.NewValue = Format(p.Value);
        ShowParamRows();
        ShowGoalResults();
      }
      return true;
    case kOptImport:
      if (hooks_.importDialog && hooks_.importDialog(problem_)) {
        // The import may have changed the number of goals, so the table starts again from its
        // first row.
        goalTop_ = 0;
        SetScrollRanges();
        ShowGoalRows();
        ClearShowTargets();
      }
      succeeded_ = false;
      UpdateButtons();
      return true;
    case kOptClearGoals:
      // Leaves blank rows rather than none, so that new goals can be typed straight away.
      problem_.goals.assign(kMinTableRows, GoalRow());
      goalTop_ = 0;
      SetScrollRanges();
      ShowGoalRows();
      ClearShowTargets();
      succeeded_ = false;
      UpdateButtons();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// Runs the optimization from start to end; it returns when the run is over, while the session
// reports progress through the Show methods. It does nothing during a run or when the Optimize
// button is disabled.
void COptimizeDlg::Optimize() {
  if (running_ || !GetDlgItem(kOptOptimize)->isEnabled()) return;
  // Remembered before EnableControls disables the button that probably has the focus, since Qt
  // takes the focus away from a disabled widget.
  QWidget* focus = QApplication::focusWidget();
  running_ = true;
  EnableControls(false);
  problem_.updatePlot = Item<QCheckBox>(kOptUpdatePlot)->isChecked() ? 1 : 0;
  problem_.minimizePlot = Item<QCheckBox>(kOptMinimizePlot)->isChecked() ? 1 : 0;
  // Figures of the last run are blanked so that they are not taken for results of this one.
  for (int id : {kOptRmsCell, kOptElapsedCell, kOptPercentCell}) SetText(id, "");
  for (int r = 0; r < kOptimizeVisibleRows; ++r)
    for (int id : {kOptGoalCurrent, kOptGoalBest, kOptGoalError, kOptTrialCell, kOptValueCell})
      SetText(id + r, "");
  lastCode_ = session_.Optimize();
  succeeded_ = session_.succeeded != 0;
  // Cleared before EnableControls, because UpdateButtons would otherwise leave Optimize and Apply
  // disabled.
  running_ = false;
  EnableControls(true);
  ShowParamRows();
  ShowGoalRows();
  // The focus goes back only if the session names no cell in error; otherwise it stays on the cell
  // the user has to correct.
  if (session_.errorCell.column == OptimizerCellColumn::kNone) {
    if (focus)
      focus->setFocus();
    else
      setFocus();
  }
}

// Only raises the flags that the run and the host look at. The dialog remains in its running state
// until session_.Optimize returns, and Optimize then enables the controls again.
void COptimizeDlg::Stop() {
  RunKeyboard().stopFlag.store(1);
  RunKeyboard().lastKey.store(kKeyEscape);
  host_.SetStopFlag(true);
}

// Writes the results into the circuit, through the command's hook when there is one and directly
// through the session otherwise, which counts as success. False from the hook means the analysis
// could not be made again, and the dialog closes.
void COptimizeDlg::Apply() {
  const bool regenerated = hooks_.apply ? hooks_.apply() : (session_.Apply(), true);
  ShowParamRows();
  if (!regenerated) EndDialog(kOptClose);
}

// ---- what the session shows while it runs

void COptimizeDlg::ShowProgressText(const std::string& text) {
  // The message pump below can call back into the dialog in mid-run; this is why OnCommand,
  // Optimize, OnCancel and closeEvent test running_.
  SetText(kOptProgressLabel, text);
  // Between runs the dialog stays responsive: Stop is seen here too.
  PumpMessage();
}

void COptimizeDlg::ShowElapsed(const std::string& text) { SetText(kOptElapsedCell, text); }

// Shows one text member of the parameters, chosen by the member pointer, in the column that starts
// at base. The goal figures are refreshed with it, so both tables show the same step of the run.
void COptimizeDlg::ShowParamColumn(int base, std::string ValueChange::*text) {
  for (int r = 0; r < kOptimizeVisibleRows; ++r) {
    const int row = paramTop_ + r;
    if (row < problem_.ParamCount()) SetText(base + r, problem_.params[static_cast<std::size_t>(row)].*text);
  }
  ShowGoalResults();
}

void COptimizeDlg::ShowTrials() { ShowParamColumn(kOptTrialCell, &ValueChange::TrialText); }

void COptimizeDlg::ShowValues() { ShowParamColumn(kOptValueCell, &ValueChange::NewValue); }

void COptimizeDlg::ShowErrors(const std::string& percentText) {
  SetText(kOptPercentCell, percentText);
  SetText(kOptRmsCell, Format(document_.rmsError));
}

// Puts the focus on the cell the session names, scrolling its table first if the row is out of
// sight.
void COptimizeDlg::FocusCell(const OptimizerCell& cell) {
  int base = 0;
  bool goal = false;
  switch (cell.column) {
    case OptimizerCellColumn::kLow:
      base = kOptLowEdit;
      break;
    case OptimizerCellColumn::kInitial:
      base = kOptInitialEdit;
      break;
    case OptimizerCellColumn::kHigh:
      base = kOptHighEdit;
      break;
    case OptimizerCellColumn::kFunction:
      base = kOptGoalFunction, goal = true;
      break;
    case OptimizerCellColumn::kTo:
      base = kOptGoalTo, goal = true;
      break;
    case OptimizerCellColumn::kNone:
      return;
  }
  int& top = goal ? goalTop_ : paramTop_;
  if (cell.row < top || cell.row >= top + kOptimizeVisibleRows) {
    // ScrollTo changes the position that top refers to, so the slot below uses the new one. For
    // row 8 of 10 the request is clamped to 6, and the cell is in slot 2.
    ScrollTo(goal ? kOptGoalScroll : kOptParamScroll, cell.row);
  }
  auto* edit = Item<QLineEdit>(base + std::clamp(cell.row - top, 0, kOptimizeVisibleRows - 1));
  if (!edit) return;
  // A disabled edit cannot take the focus, and the Initial and To fields may be disabled at this
  // point.
  edit->setEnabled(true);
  edit->setFocus();
  edit->selectAll();
}

// True says that the constraints dialog was offered, not that the user confirmed it.
bool COptimizeDlg::EditConstraints(OptimizationProblem& problem) {
  if (!hooks_.constraintsDialog) return false;
  hooks_.constraintsDialog(problem);
  return true;
}

// Moves from a table edit to the same column one row up or down, with wrap-around over all the
// rows. Returns false for an edit outside the input columns, so that the key gets its usual
// handling.
bool COptimizeDlg::Navigate(QLineEdit* edit, int step) {
  const int id = edit->objectName().toInt();
  for (int base : {kOptNameEdit, kOptLowEdit, kOptInitialEdit, kOptHighEdit, kOptGoalFunction, kOptGoalTo}) {
    if (id < base || id >= base + kOptimizeVisibleRows) continue;
    const bool goal = base == kOptGoalFunction || base == kOptGoalTo;
    const int rows = goal ? problem_.GoalCount() : problem_.ParamCount();
    int& top = goal ? goalTop_ : paramTop_;
    const int row = top + id - base;
    // The remainder of a negative number is negative in C++, so rows is added before the second
    // one. With 10 rows, row 0 and step -1 give 9, and row 9 with step 1 gives 0.
    const int target = ((row + step) % rows + rows) % rows;
    if (target < top)
      ScrollTo(goal ? kOptGoalScroll : kOptParamScroll, target);
    else if (target >= top + kOptimizeVisibleRows)
      ScrollTo(goal ? kOptGoalScroll : kOptParamScroll, target - kOptimizeVisibleRows + 1);
    // Worked out after scrolling: a jump to row 9 of 10 sets the top to 6 and lands in slot 3.
    auto* to = Item<QLineEdit>(base + target - top);
    to->setFocus();
    to->selectAll();
    return true;
  }
  return false;
}

// Shows the hint for a control, found by the number in its object name. With no control, or a name
// that is not a number, prompt 0 is shown. Without a hint bar nothing happens.
void COptimizeDlg::ShowColumnHint(QWidget* control) {
  CHintBar* bar = HintBar();
  if (!bar) return;
  bool number = false;
  const int id = control ? control->objectName().toInt(&number) : 0;
  bar->ShowPrompt(number ? OptimizerColumnHintId(id) : 0);
}

// Finds the child under the pointer by its geometry when a move reaches the dialog itself. Hidden
// children are skipped, as the compact layout leaves them at their old places.
void COptimizeDlg::mouseMoveEvent(QMouseEvent* event) {
  QWidget* under = nullptr;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isHidden() && child->geometry().contains(event->position().toPoint())) under = child;
  ShowColumnHint(under);
  CDialog2::mouseMoveEvent(event);
}

// Receives the events of the controls made by BuildControls: entering one updates the hint, a tool
// tip request on a branch control shows the branch name, and plain Up or Down in a table edit
// changes the row.
bool COptimizeDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) ShowColumnHint(qobject_cast<QWidget*>(watched));
  if (event->type() == QEvent::ToolTip) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const int id = widget ? widget->objectName().toInt() : 0;
    if ((id >= kOptGoalBranch && id < kOptGoalBranch + kOptimizeVisibleRows) ||
        (id >= kOptGoalBranchLabel && id < kOptGoalBranchLabel + kOptimizeVisibleRows)) {
      const std::string text = BranchToolTip(id);
      if (text.empty())
        QToolTip::hideText();
      else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Q(text), widget);
      // The request counts as handled even with an empty name, so no other tip appears there.
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
        key->modifiers() == Qt::NoModifier) {
      // Only line edits come this far; in a combo box the arrow keys still change the choice.
      if (Navigate(edit, key->key() == Qt::Key_Down ? 1 : -1)) return true;
    }
  }
  return CDialog2::eventFilter(watched, event);
}

void COptimizeDlg::OnCancel() {
  // Esc while running stops the run; the dialog closes only when idle.
  if (running_) {
    Stop();
    return;
  }
  // Closing through the command stores the two plot switches first.
  OnCommand(kOptClose);
}

// During a run the session's call is still on the stack, so the window must not close under it.
// Unlike Esc, this does not ask the run to stop.
void COptimizeDlg::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  CDialog2::closeEvent(event);
}

// ---- the settings dialog

COptimizerSettingsDlg::COptimizerSettingsDlg(QWidget* parent, OptimizerSettings& original,
                                             const std::string& title, bool allowLM, bool allowDE)
    : CDialog2(kSettingsDialog, parent),
      original_(original),
      working_(original.mode),
      title_(title),
      allowLM_(allowLM),
      allowDE_(allowDE) {
  // The dialog edits this copy, and the caller's settings change only in OnOK. Cancel therefore
  // needs no undoing.
  working_.CopyFrom(original);
}

// The selected place in the sequence, shared by all settings dialogs for as long as the program
// runs. It may come from a longer sequence, so FillSequence checks it before use.
int& COptimizerSettingsDlg::RememberedSelection() {
  static int selection = 0;
  return selection;
}

QListWidget* COptimizerSettingsDlg::Sequence() const { return Item<QListWidget>(kSetSequence); }

namespace {

// Ties an edit to the settings text it shows. BuildControls, ShowFields, ReadFields and OnOK all
// go through this table, so a new text setting needs just one more row, provided its page exists.
struct SettingsField {
  int page;  // method index of the page; -1 the dialog
  int id;
  std::string OptimizerSettings::*text;
  const char* label;
};
const SettingsField kSettingsFields[] = {
    {0, 19903, &OptimizerSettings::powellTolText, "Tolerance"},
    {0, 19904, &OptimizerSettings::powellRelPercentTolText, "Relative % Tolerance"},
    {0, 19905, &OptimizerSettings::powellPercentTolText, "% Tolerance"},
    {1, 19907, &OptimizerSettings::hookeTolText, "Tolerance"},
    {1, 19908, &OptimizerSettings::hookePercentTolText, "% Tolerance"},
    {1, 19909, &OptimizerSettings::hookeRhoText, "Rho"},
    {1, 19910, &OptimizerSettings::hookeEpsilonText, "Epsilon"},
    {1, 19911, &OptimizerSettings::hookeIterMaxText, "Maximum Iterations"},
    {3, 19913, &OptimizerSettings::deMaxIterText, "Maximum Iterations"},
    {3, 19914, &OptimizerSettings::deIPrintText, "Print Interval"},
    {3, 19915, &OptimizerSettings::dePCrosText, "Crossover Probability"},
    {3, 19916, &OptimizerSettings::deFactText, "Step Factor"},
    {3, 19917, &OptimizerSettings::deMultiplierText, "Population Multiplier"},
};

}  // namespace

// Builds the method lists, the pages made from the settings table, and the buttons.
void COptimizerSettingsDlg::BuildControls() {
  setWindowTitle(title_.empty() ? "Optimizer Settings" : Q("Optimizer Settings: " + title_));
  resize(UnitsToPixelsX(300), UnitsToPixelsY(196));
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    return PlaceControl(this, w, id, x, y, width, height);
  };
  place(new QLabel("Methods", this), 0, 6, 4, 90, 9);
  place(new QLabel("Sequence", this), 0, 128, 4, 90, 9);
  auto* available = new QListWidget(this);
  place(available, kSetAvailable, 6, 14, 96, 56);
  auto* sequence = new QListWidget(this);
  place(sequence, kSetSequence, 128, 14, 110, 56);
  // The sequence can be reordered by dragging; the rowsMoved handler below then reads the new
  // order back into the working settings.
  sequence->setDragDropMode(QAbstractItemView::InternalMove);
  connect(sequence, &QListWidget::currentRowChanged, this, [this] { OnSequenceSelect(); });
  connect(sequence->model(), &QAbstractItemModel::rowsMoved, this, [this] { ReadSequence(); });
  const struct {
    int id, bitmap, x, y;
  } buttons[] = {{kSetAdd, kBmpAdd, 106, 30},
                 {kSetUp, kBmpUp, 242, 16},
                 {kSetDown, kBmpDown, 242, 32},
                 {kSetDelete, kBmpDelete, 242, 48}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(this);
    place(button, b.id, b.x, b.y, 18, 14);
    button->setIcon(QIcon(QPixmap::fromImage(OptimizerBitmap(b.bitmap))));
    button->setIconSize(QSize(16, 15));
    button->setAutoDefault(false);
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  }
  tabs_ = new QTabWidget(this);
  place(tabs_, kSetTabs, 6, 76, 288, 80);
  for (int method = 0; method < 4; ++method) {
    // A method without a short name gets no page, so pages are numbered without gaps.
    if (!kShortMethodNames[method]) continue;
    auto* page = new QWidget;
    int row = 0;
    for (const SettingsField& f : kSettingsFields) {
      if (f.page != method) continue;
      auto* label = new QLabel(f.label, page);
      label->setGeometry(UnitsToPixelsX(4), UnitsToPixelsY(4 + row * 12), UnitsToPixelsX(100),
                         UnitsToPixelsY(10));
      auto* edit = new QLineEdit(page);
      // These edits are children of their page and not of the dialog. ShowFields and ReadFields
      // find them by this name with findChild, which also searches below direct children.
      edit->setObjectName(QString::number(f.id));
      edit->setGeometry(UnitsToPixelsX(108), UnitsToPixelsY(3 + row * 12), UnitsToPixelsX(80),
                        UnitsToPixelsY(11));
      ++row;
    }
    tabs_->addTab(page, kShortMethodNames[method]);
  }
  place(new QLabel("Initial Range Factor", this), 0, 6, 162, 80, 9);
  place(new QLineEdit(this), kSetRangeFactor, 88, 160, 50, 12);
  auto* each = new QCheckBox("Initialize each method", this);
  place(each, kSetInitializeEach, 150, 162, 120, 10);
  const struct {
    int id;
    const char* text;
    int x;
  } bottom[] = {{kIdOk, "OK", 6}, {kIdCancel, "Cancel", 60}, {kSetDefaults, "Defaults", 114}};
  for (const auto& b : bottom) {
    auto* button = new QPushButton(b.text, this);
    place(button, b.id, b.x, 178, 50, 14);
    const int id = b.id;
    if (id == kIdOk) button->setDefault(true);
    ConnectCommandButton(this, button, id);
  }
}

bool COptimizerSettingsDlg::OnInitDialog() {
  BuildControls();
  CDialog2::OnInitDialog();
  auto* available = Item<QListWidget>(kSetAvailable);
  for (int m = 0; m < 4; ++m) {
    auto* item = new QListWidgetItem(kLongMethodNames[m], available);
    // The method number travels with the item, so an order or a choice can be read from the list
    // without comparing names.
    item->setData(Qt::UserRole, m);
  }
  available->setCurrentRow(0);
  ShowFields();
  FillSequence();
  return true;
}

void COptimizerSettingsDlg::ShowFields() {
  for (const SettingsField& f : kSettingsFields)
    if (auto* edit = findChild<QLineEdit*>(QString::number(f.id))) edit->setText(Q(working_.*f.text));
  Item<QLineEdit>(kSetRangeFactor)->setText(Q(working_.initialRangeFactorText));
  Item<QCheckBox>(kSetInitializeEach)->setChecked(working_.initializeEach != 0);
}

// The reverse of ShowFields: takes the texts from the controls into the working copy as they
// stand, without parsing them.
void COptimizerSettingsDlg::ReadFields() {
  for (const SettingsField& f : kSettingsFields)
    if (auto* edit = findChild<QLineEdit*>(QString::number(f.id))) working_.*f.text = S(edit->text());
  working_.initialRangeFactorText = S(Item<QLineEdit>(kSetRangeFactor)->text());
  working_.initializeEach = Item<QCheckBox>(kSetInitializeEach)->isChecked() ? 1 : 0;
}

// Rebuilds the sequence list from the working settings and selects the remembered entry, or the
// first one if that place no longer exists.
void COptimizerSettingsDlg::FillSequence() {
  QListWidget* list = Sequence();
  {
    // Clearing and refilling changes the current row, and the handler would then overwrite the
    // remembered selection before it is read below. The block ends before OnSequenceSelect is
    // called once for the final state.
    QSignalBlocker block(list);
    list->clear();
    for (int i = 0; i < working_.methods.Count(); ++i) {
      const int m = std::clamp(working_.methods[i].method, 0, 3);
      auto* item = new QListWidgetItem(kLongMethodNames[m], list);
      item->setData(Qt::UserRole, m);
    }
    int& remembered = RememberedSelection();
    list->setCurrentRow(remembered >= 0 && remembered < list->count() ? remembered : 0);
  }
  OnSequenceSelect();
}

// The reverse of FillSequence: rebuilds the method list in the order of the items, up to the
// limit, and remembers the current row.
void COptimizerSettingsDlg::ReadSequence() {
  QListWidget* list = Sequence();
  MethodList rebuilt;
  for (int i = 0; i < list->count() && rebuilt.Count() < kMaxSequenceEntries; ++i) {
    const QVariant data = list->item(i)->data(Qt::UserRole);
    if (!data.isValid()) continue;
    rebuilt.Append(data.toInt());
  }
  working_.methods = rebuilt;
  RememberedSelection() = list->currentRow();
  UpdateSequenceButtons();
}

void COptimizerSettingsDlg::UpdateSequenceButtons() {
  const int n = Sequence()->count();
  GetDlgItem(kSetAdd)->setEnabled(n < kMaxSequenceEntries);
  // One method has to remain, and a single entry has nowhere to move.
  for (int id : {kSetUp, kSetDown, kSetDelete}) GetDlgItem(id)->setEnabled(n > 1);
}

// Remembers the selected entry and brings up its method's page.
void COptimizerSettingsDlg::OnSequenceSelect() {
  QListWidget* list = Sequence();
  const int selected = list->currentRow();
  int tab = 0;
  if (selected >= 0) {
    RememberedSelection() = selected;
    const int method = list->item(selected)->data(Qt::UserRole).toInt();
    if (method >= 0 && method < 4 && kShortMethodNames[method]) {
      tab = 0;
      // The tab number is the count of methods before this one that have a page: for method 3
      // these are 0 and 1, so tab 2. A method without a page leaves tab 0.
      for (int m = 0; m < method; ++m)
        if (kShortMethodNames[m]) ++tab;
    }
  }
  tabs_->setCurrentIndex(tab);
  UpdateSequenceButtons();
}

// Changes the sequence in the working copy. Commands it does not know, such as OK and Cancel, go
// to the base class.
bool COptimizerSettingsDlg::OnCommand(int id) {
  QListWidget* list = Sequence();
  const int selected = list->currentRow();
  switch (id) {
    case kSetAdd: {
      QListWidgetItem* chosen = Item<QListWidget>(kSetAvailable)->currentItem();
      if (!chosen || working_.methods.Count() >= kMaxSequenceEntries) return true;
      working_.methods.Append(chosen->data(Qt::UserRole).toInt());
      // Set before FillSequence, which selects this place, so the added method ends up selected.
      // The fields are not shown again, since that would replace texts typed but not yet read.
      RememberedSelection() = working_.methods.Count() - 1;
      FillSequence();
      return true;
    }
    case kSetUp:
    case kSetDown: {
      const int to = selected + (id == kSetUp ? -1 : 1);
      if (selected < 0 || to < 0 || to >= list->count()) return true;
      {
        // Taking the item out and putting it back would report selections in between. With the
        // signals blocked, the move is read once, by ReadSequence, when the list is complete
        // again.
        QSignalBlocker block(list);
        QListWidgetItem* item = list->takeItem(selected);
        list->insertItem(to, item);
        list->setCurrentRow(to);
      }
      ReadSequence();
      return true;
    }
    case kSetDelete: {
      if (selected < 0 || working_.methods.Count() <= 1) return true;
      MethodList rest;
      for (int i = 0; i < working_.methods.Count(); ++i)
        if (i != selected) rest.Append(working_.methods[i].method);
      working_.methods = rest;
      // The entry that moves up takes the selection; after deleting the last of three, at place 2,
      // the selection goes to place 1.
      RememberedSelection() = std::min(selected, rest.Count() - 1);
      FillSequence();
      return true;
    }
    case kSetDefaults:
      // Only the working copy is reset, so Cancel still leaves the caller's settings alone. Both
      // the fields and the sequence are shown again, and texts typed before are lost.
      working_.SetDefaults(allowLM_ ? 1 : 0, allowDE_ ? 1 : 0);
      ShowFields();
      FillSequence();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// Reads the controls into the working copy, then copies to the caller just what this dialog edits.
// Numbers parsed earlier from the texts are not touched; the Optimize dialog parses them again
// afterwards.
void COptimizerSettingsDlg::OnOK() {
  ReadFields();
  ReadSequence();
  for (const SettingsField& f : kSettingsFields) original_.*f.text = working_.*f.text;
  original_.methods = working_.methods;
  original_.initialRangeFactorText = working_.initialRangeFactorText;
  original_.initializeEach = working_.initializeEach;
  CDialog2::OnOK();
}

// ---- the constraints dialog

COptimizeConstraintsDlg::COptimizeConstraintsDlg(QWidget* parent, OptimizationProblem& problem)
    : CDialog2(kConstraintsDialog, parent), problem_(problem) {}

// Makes one labelled edit for each constraint. Labels count from 1 and the ids from 0, so
// "Constraint 1" is constraints[0].
bool COptimizeConstraintsDlg::OnInitDialog() {
  setWindowTitle("Optimizer Constraints");
  resize(UnitsToPixelsX(240), UnitsToPixelsY(94));
  for (int k = 0; k < kConstraintCount; ++k) {
    auto* label = new QLabel(QString("Constraint %1").arg(k + 1), this);
    label->setGeometry(UnitsToPixelsX(6), UnitsToPixelsY(8 + k * 16), UnitsToPixelsX(50), UnitsToPixelsY(10));
    auto* edit = new QLineEdit(Q(problem_.constraints[k]), this);
    // The id goes into the object name, as for the other dialogs' controls; OnOK looks the edit up
    // by it.
    edit->setObjectName(QString::number(kConstraintEdit + k));
    edit->setGeometry(UnitsToPixelsX(58), UnitsToPixelsY(6 + k * 16), UnitsToPixelsX(176),
                      UnitsToPixelsY(12));
  }
  for (const auto& [id, text, x] : {std::tuple{kIdOk, "OK", 130}, {kIdCancel, "Cancel", 184}}) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    button->setGeometry(UnitsToPixelsX(x), UnitsToPixelsY(74), UnitsToPixelsX(50), UnitsToPixelsY(14));
    const int command = id;
    if (command == kIdOk) button->setDefault(true);
    ConnectCommandButton(this, button, command);
  }
  return CDialog2::OnInitDialog();
}

// The texts go straight into the problem and without a check. Since this is the only place that
// writes them, Cancel leaves the constraints as they were.
void COptimizeConstraintsDlg::OnOK() {
  for (int k = 0; k < kConstraintCount; ++k)
    problem_.constraints[k] = S(Item<QLineEdit>(kConstraintEdit + k)->text());
  CDialog2::OnOK();
}

}  // namespace orvx
