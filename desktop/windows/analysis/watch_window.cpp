/*
 * Shows the values of the user's watch expressions for the current analysis in an MDI window, and
 * edits breakpoints and periodic steady state settings in dialogs. The window looks up the current
 * plot and its lists anew for each action, so edits go straight into the settings that own them.
 * RefreshList evaluates and fills the table, while a run's worker leaves finished texts under a
 * lock for ShowLiveValues. InstallWatchWindows must have set the hooks before a run can reach the
 * window. CloseWatchWindowWithPlot stores the window's place and the mark by which
 * ReopenWatchWindow opens it again.
 */
#include "desktop/windows/analysis/watch_window.h"

#include <strings.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/watch_breakpoints.h"
#include "engine/analysis/pss.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/gui/view_host.h"
#include "plots/plot2d/run_controls.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/io_document.h"
#include "shell/documents/schematic_run.h"
#include "shell/main_window/frame_commands.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {

namespace {

// Besides being a button id, this is the DoModal answer that the number format command compares
// with.
constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;
// A value cell is read back with at most this many characters; a longer
// value is always written again.
constexpr int kCompareLength = 100;

// A row of the dialog's buttons by id: OK and Cancel end it, the others run
// its commands.
QHBoxLayout* ButtonRow(CDialog2* dialog, std::initializer_list<std::pair<int, const char*>> buttons) {
  // The row has no parent yet: the caller's addLayout takes it over. The buttons belong to the
  // dialog from the start.
  auto* row = new QHBoxLayout;
  for (const auto& [id, label] : buttons) {
    auto* button = new QPushButton(label, dialog);
    button->setObjectName(QString::number(id));
    row->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id = id] {
      if (id == kOkButton)
        dialog->accept();
      else if (id == kCancelButton)
        dialog->reject();
      else
        dialog->OnCommand(id);
    });
  }
  return row;
}

// The pointer turns null by itself when the view is destroyed, so a test of it is enough before
// use. It belongs to the window's thread, and worker code must not read it.
QPointer<CWatchView> g_view;

// Null means that no analysis is open, and callers must allow for it.
CG2DDoc* CurrentPlot() {
  const CurrentAnalysisState& current = CurrentAnalysis();
  return current.currentKind >= 0 ? current.plotDocument : nullptr;
}

bool RunInProgress() { return RunFlags().runActive.load() != 0; }

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// The schematic's own analysis settings keep the lists, so its file keeps
// them; a deck's analyses keep them in the plot document.
PlotLists SchematicLists(CG2DDoc& plot) {
  // The returned pointers lead into the schematic's own settings, so a change made through them
  // needs no copying back. Null pointers are returned when the owner is no schematic run, the kind
  // is out of range or the settings cannot be had.
  auto* run = dynamic_cast<CSchematicRunDoc*>(plot.ownerDoc);
  if (!run || plot.analysisKind < 0 || plot.analysisKind > kAnalysisStability) return {};
  AnalysisSettings* settings = run->Schematic().EnsureAnalysis(plot.analysisKind);
  if (!settings) return {};
  return {&settings->watch, &settings->breakpoints};
}

// A call from the window's thread evaluates the whole list again, and only if this plot is the
// current one. A call from a run evaluates nothing here and just asks for the finished texts to be
// shown.
void RefreshWatchOfRun(CG2DDoc& plot, bool fromRun) {
  if (!fromRun) {
    if (g_view && CurrentPlot() == &plot) g_view->RefreshList(-1);
    return;
  }
  // A worker computed the values: the window shows them on its own thread.
  CMainFrame* frame = MainFrame();
  if (!frame) return;
  // The frame as context moves the call to the frame's thread. The lambda holds no reference to
  // the plot and tests g_view when it runs, since the plot or the window can be gone by then.
  QTimer::singleShot(0, frame, [] {
    if (g_view) g_view->ShowLiveValues();
  });
}

// The prompt and the fresh values must be up before the pause command, because that command
// returns only when the pause is over. The mode pane gets its old content back after it.
void PauseAtBreakpoint(CG2DDoc& plot) {
  CMainFrame* frame = MainFrame();
  MainStatusBar* status = frame ? frame->Status() : nullptr;
  const int previous = status ? status->SetModePane(CG2DDoc::kPromptBreakpointPause) : 0;
  // The value -2 forces the refresh: the run still counts as active here, and with live values off
  // RefreshList would otherwise return at once.
  if (g_view) g_view->RefreshList(-2);
  // The plot window's own pause: the run waits, the windows live, until
  // Resume ends the pause or Esc stops the run.
  RunPlotWindowCommand(kCmdPausePlotView);
  (void)plot;
  if (status) status->SetModePane(previous > 0 ? previous : -1);
}

}  // namespace

// The pointer is fetched again for each use and not kept, because the current plot can change or
// close between two events.
WatchSettings* CurrentWatchSettings() {
  CG2DDoc* plot = CurrentPlot();
  return plot ? PlotListsOf(*plot).watch : nullptr;
}

// Sets the watch settings' used mark and tells the owner that it has changed: a schematic by its
// flag, a text document through SetModified. For another kind of owner the used mark is all that
// changes.
void MarkAnalysedCircuitModified(CG2DDoc& plot) {
  PlotListsOf(plot).watch->used = 1;
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(plot.ownerDoc)) {
    run->Schematic().modified = true;
  } else if (auto* text = dynamic_cast<CIODoc*>(plot.ownerDoc)) {
    text->SetModified(1, 1);
  }
}

CWatchView* OpenWatchView() { return g_view.data(); }

// ---- the document, the list, the view

CWatchDoc::CWatchDoc() {
  kind = kKindWatch;
  flags |= 0x20;
  title = "Watch";
}

CWatchListCtrl::CWatchListCtrl(QWidget* parent) : QTableWidget(0, 2, parent) {
  setObjectName(QString::number(kWatchListId));
  setHorizontalHeaderLabels({"Expr", "Value"});
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // the view starts edits itself
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(true);
}

// Rows below the expression count are expressions, and the row after them is the empty entry row.
// Without a view, an open analysis or a current row, the key goes to the table's normal handling.
void CWatchListCtrl::keyPressEvent(QKeyEvent* event) {
  auto* view = dynamic_cast<CWatchView*>(parentWidget());
  const int row = currentRow();
  WatchSettings* watch = CurrentWatchSettings();
  if (!view || !watch || row < 0) {
    QTableWidget::keyPressEvent(event);
    return;
  }
  const int count = static_cast<int>(watch->expressions.size());
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter moves one row down and stops at the last row, the entry row.
    setCurrentCell(std::min(row + 1, rowCount() - 1), 0);
    return;
  }
  if (event->key() == Qt::Key_Delete) {
    // The entry row stays.
    if (row < count) view->DeleteExpression(row);
    return;
  }
  const QString text = event->text();
  // A printable key starts an edit whose seed is that one character, so typing replaces the old
  // expression, while a double click edits it. Ctrl and Alt combinations are left for shortcuts.
  if (!text.isEmpty() && text[0].isPrint() &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    view->StartEdit(row, text);
    return;
  }
  QTableWidget::keyPressEvent(event);
}

// Registers itself as the one view the hooks address, connects the table, turns live values on and
// fills the list. It also works without an open analysis; the table then stays empty.
CWatchView::CWatchView(CWatchDoc* document) : CMDIView(document), list_(new CWatchListCtrl(this)) {
  kind = kKindWatch;
  g_view = this;
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    WatchSettings* watch = CurrentWatchSettings();
    if (!watch) return;
    const bool expression = row < static_cast<int>(watch->expressions.size());
    StartEdit(row, expression ? QString::fromStdString(watch->expressions[static_cast<std::size_t>(row)])
                              : QString());
  });
  connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    WatchSettings* watch = CurrentWatchSettings();
    CG2DDoc* plot = CurrentPlot();
    if (column != 0 || !watch || !plot) return;
    // The sort reorders the stored list and not just the table. It ignores case, so V(A) comes
    // before v(b), and names that differ only in case keep their order.
    std::stable_sort(
        watch->expressions.begin(), watch->expressions.end(),
        [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    RefreshList(-1);
    MarkAnalysedCircuitModified(*plot);
  });
  connect(list_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    WatchSettings* watch = CurrentWatchSettings();
    const int width = list_->viewport()->width();
    // Widths set by the program are not the user's choice, so filling_ keeps them out of the
    // settings. The width test also prevents a division by zero.
    if (filling_ || column != 0 || !watch || width <= 0) return;
    // The width is kept as a whole percentage cut downwards: 250 of 400 pixels is 62.5 and is
    // stored as 62.
    watch->exprPercentWidth = std::clamp(size * 100 / width, 1, 100);
  });
  if (CG2DDoc* plot = CurrentPlot()) {
    // Opening the watch window turns the live values on.
    plot->liveValues = 1;
    WatchStateOf(*plot).windowOpen.store(1);
    // The view keeps a handle that does not hold the state alive. WatchStateOf is called first, so
    // that the state is there when the handle is taken.
    state_ = plot->watchState;
  }
  RefreshList(-1);
  list_->setCurrentCell(0, 0);
  InstallCommands();
}

CWatchView::~CWatchView() {
  // The plot document may be gone already (the program's end takes the
  // documents down before the windows).
  if (std::shared_ptr<WatchBreakpointState> state = state_.lock()) state->windowOpen.store(0);
}

// Writes one row and adds it if it is the next one. Rows must be filled from the top down, because
// insertRow ignores a row beyond the end of the table.
void CWatchView::SetRow(int row, const std::string& expression, const std::string& value) {
  if (row >= list_->rowCount()) list_->insertRow(row);
  const QString texts[2] = {QString::fromStdString(expression), QString::fromStdString(value)};
  for (int column = 0; column < 2; ++column) {
    QTableWidgetItem* item = list_->item(row, column);
    if (!item) {
      list_->setItem(row, column, new QTableWidgetItem(texts[column]));
      continue;
    }
    // Cells whose text has not changed are left alone, which spares needless repaints during a
    // run. A text of 120 characters is written each time, since the first 100 cannot show whether
    // the rest is the same.
    if (item->text().left(kCompareLength) != texts[column].left(kCompareLength) ||
        texts[column].size() >= kCompareLength)
      item->setText(texts[column]);
  }
}

// An index of an expression refreshes that row alone; another value refreshes the whole list.
// During a run with live values off nothing happens, except for -2, which forces the refresh.
void CWatchView::RefreshList(int first) {
  CG2DDoc* plot = CurrentPlot();
  WatchSettings* watch = CurrentWatchSettings();
  if (!plot || !watch) return;
  if (RunInProgress() && !plot->liveValues && first != -2) return;
  WatchStateOf(*plot).windowOpen.store(1);
  // The current row is remembered here and set again at the end, because removing rows can move
  // it.
  const int focused = list_->currentRow();
  filling_ = true;
  const int count = static_cast<int>(watch->expressions.size());
  if (first >= 0 && first < count) {
    std::string value;
    EvaluateWatchExpression(plot->ownerDoc, plot->analysisKind,
                            watch->expressions[static_cast<std::size_t>(first)], watch->format, &value);
    SetRow(first, watch->expressions[static_cast<std::size_t>(first)], value);
  } else {
    // The values are read by the index of their expression, so WatchValues must give at least one
    // text for each expression.
    const std::vector<std::string> values = WatchValues(*plot);
    for (int i = 0; i < count; ++i)
      SetRow(i, watch->expressions[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]);
    // Exactly one entry row follows the last expression.
    while (list_->rowCount() > count + 1) list_->removeRow(list_->rowCount() - 1);
    // This adds the entry row or blanks an old expression row that now serves as one. Going from
    // five expressions to three, the loop cuts six rows to four, and row 3 is blanked here.
    SetRow(count, "", "");
  }
  filling_ = false;
  if (focused >= 0) list_->setCurrentCell(std::min(focused, list_->rowCount() - 1), 0);
}

// Shows the texts the worker left, without evaluating anything, so it can run in the middle of an
// analysis. The entry row is not touched.
void CWatchView::ShowLiveValues() {
  CG2DDoc* plot = CurrentPlot();
  WatchSettings* watch = CurrentWatchSettings();
  if (!plot || !watch || !plot->watchState) return;
  std::vector<std::string> values;
  {
    // The lock covers just the copy, so the worker does not wait while the table is drawn.
    std::lock_guard hold(plot->watchState->liveLock);
    values = plot->watchState->liveTexts;
  }
  // The user can add or delete an expression after the worker made its texts, so the shorter of
  // the two lists sets the count.
  const std::size_t count = std::min(values.size(), watch->expressions.size());
  filling_ = true;
  for (std::size_t i = 0; i < count; ++i) SetRow(static_cast<int>(i), watch->expressions[i], values[i]);
  filling_ = false;
}

void CWatchView::DeleteExpression(int row) {
  CG2DDoc* plot = CurrentPlot();
  WatchSettings* watch = CurrentWatchSettings();
  if (!plot || !watch || row < 0 || row >= static_cast<int>(watch->expressions.size())) return;
  MarkAnalysedCircuitModified(*plot);
  watch->expressions.erase(watch->expressions.begin() + row);
  RefreshList(-1);
  // The next expression has moved up into this row, so the same index selects it, or the entry row
  // when the last expression was deleted.
  list_->setCurrentCell(std::min(row, list_->rowCount() - 1), 0);
}

// Lays a line edit over the first cell of the row instead of using the table's own editing. The
// seed is the starting text, with the cursor behind it.
void CWatchView::StartEdit(int row, const QString& seed) {
  auto* editor = new QLineEdit(list_->viewport());
  editor->setObjectName("watchEditor");
  editor->setGeometry(list_->visualRect(list_->model()->index(row, 0)));
  editor->setText(seed);
  editor->setCursorPosition(static_cast<int>(seed.size()));
  editor->show();
  editor->setFocus();
  if (CG2DDoc* plot = CurrentPlot()) MarkAnalysedCircuitModified(*plot);
  // Enter or leaving the field ends the edit; Esc cancels it.
  auto done = std::make_shared<bool>(false);
  // The signal can come twice, once for Enter and once when the field loses the focus as it goes
  // away. The shared done mark lets the first one through, and Esc sets it too, so a cancelled
  // text is not stored by the later loss of focus.
  connect(editor, &QLineEdit::editingFinished, this, [this, editor, row, done] {
    if (*done) return;
    *done = true;
    const std::string text = Trimmed(editor->text());
    // The editor is still sending its signal here, so it must not be deleted directly.
    editor->deleteLater();
    EditFinished(row, text);
  });
  // The list gets the focus back after either ending, so the arrow keys and typing work again.
  connect(editor, &QObject::destroyed, list_, [this] { list_->setFocus(); });
  auto* cancel = new QAction(editor);
  cancel->setShortcut(Qt::Key_Escape);
  // Esc is taken only while the editor itself has the focus.
  cancel->setShortcutContext(Qt::WidgetShortcut);
  editor->addAction(cancel);
  connect(cancel, &QAction::triggered, editor, [editor, done] {
    *done = true;
    editor->deleteLater();
  });
}

// On the entry row a text is appended and an empty text is ignored. On an expression's row a text
// replaces it and an empty text deletes it.
void CWatchView::EditFinished(int row, const std::string& text) {
  CG2DDoc* plot = CurrentPlot();
  WatchSettings* watch = CurrentWatchSettings();
  if (!plot || !watch) return;
  const int count = static_cast<int>(watch->expressions.size());
  if (row >= count) {
    if (!text.empty()) watch->expressions.push_back(text);
  } else if (!text.empty()) {
    watch->expressions[static_cast<std::size_t>(row)] = text;
  } else {
    watch->expressions.erase(watch->expressions.begin() + row);
  }
  MarkAnalysedCircuitModified(*plot);
  RefreshList(-1);
  // The selection moves on to the next row. With three expressions, a text entered in row 3
  // becomes the fourth, and row 4 is then the new entry row, ready for the next one.
  list_->setCurrentCell(std::min(row + 1, list_->rowCount() - 1), 0);
}

void CWatchView::FitColumns() {
  WatchSettings* watch = CurrentWatchSettings();
  const int width = this->width();
  const int share = watch ? watch->exprPercentWidth : 80;
  // The added half percent makes up for the stored share being cut downwards. A share of 80 in 400
  // pixels gives 322, and 322 * 100 / 400 gives 80 again.
  const int first = static_cast<int>((share + 0.5) * width * 0.01);
  // Without this mark the two calls below would reach the sectionResized handler and store their
  // widths as the user's.
  filling_ = true;
  list_->setColumnWidth(0, first);
  list_->setColumnWidth(1, std::max(0, width - first));
  filling_ = false;
}

// The run handlers use CurrentPlot() without a null test of the plot itself, so they depend on
// plotShown keeping the commands disabled when no analysis is open.
void CWatchView::InstallCommands() {
  const auto plotShown = [this] { return CurrentPlot() != nullptr; };
  // "PKEY": here the live values of a run.
  Commands().On(kCmdCurveLabels, {.run = [this] { CurrentPlot()->liveValues = !CurrentPlot()->liveValues; },
                                  .enabled = plotShown,
                                  .checked =
                                      [this] {
                                        CG2DDoc* plot = CurrentPlot();
                                        return plot && plot->liveValues;
                                      }});
  // Closing the plot can take this watch window down with it, so the close waits until the command
  // has returned. The frame is the timer's context, so nothing runs if it is gone by then.
  Commands().On(kCmdExitAnalysis, {.run =
                                       [this] {
                                         CG2DDoc* plot = CurrentPlot();
                                         if (plot->view)
                                           if (CMDIFrame* frame = plot->view->frame)
                                             QTimer::singleShot(0, frame, [frame] { frame->close(); });
                                       },
                                   .enabled = plotShown});
  Commands().On(kCmdProperty, {.run =
                                   [this] {
                                     CG2DDoc* plot = CurrentPlot();
                                     WatchSettings* watch = CurrentWatchSettings();
                                     if (!watch) return;
                                     // The dialog works on the stored format through the pointer,
                                     // so after OK the list only has to be evaluated again with
                                     // it.
                                     CSpinEditDlg dialog(this, &watch->format);
                                     const int answer = dialog.DoModal();
                                     window()->activateWindow();  // the keys come back to the watch window
                                     if (answer == kOkButton) {
                                       RefreshList(-2);
                                       MarkAnalysedCircuitModified(*plot);
                                     }
                                   },
                               .enabled = plotShown});
}

void CWatchView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  list_->setGeometry(rect());
  FitColumns();
}

void CWatchView::focusInEvent(QFocusEvent* event) {
  CMDIView::focusInEvent(event);
  list_->setFocus();
}

CWatchFrame::CWatchFrame(QWidget* parent) : CMDIFrame(parent) {
  // Closing ends the window and its document: the main frame opens a new
  // one next time.
  setAttribute(Qt::WA_DeleteOnClose);
}

void CWatchFrame::closeEvent(QCloseEvent* event) {
  // The list follows a running analysis: it stays while the run goes.
  if (RunInProgress()) {
    event->ignore();
    return;
  }
  CMDIFrame::closeEvent(event);
}

// Connects the engine's hooks to the functions in this file. It must run before an analysis uses
// them, and UninstallWatchWindows takes the same four back.
void InstallWatchWindows() {
  SetPlotListsResolver(SchematicLists);
  // A setting the search's start cannot evaluate: the user corrects it
  // (the run does not start, whatever the dialog answers).
  PssUiHooks().showSettingsDialog = [](CG2DDoc& plot) {
    CPSSDlg dialog(MainFrame(), plot);
    dialog.DoModal();
  };
  LifecycleHooks().refreshWatch = RefreshWatchOfRun;
  LifecycleHooks().breakpointPause = PauseAtBreakpoint;
}

void UninstallWatchWindows() {
  SetPlotListsResolver(nullptr);
  PssUiHooks().showSettingsDialog = nullptr;
  LifecycleHooks().refreshWatch = nullptr;
  LifecycleHooks().breakpointPause = nullptr;
}

// Must be called while the plot and its lists still exist, because the placement is written into
// them. Probe mode has a placement and a show mark of its own, so the two ways of working do not
// overwrite each other.
void CloseWatchWindowWithPlot(CG2DDoc& plot) {
  CWatchView* view = g_view.data();
  auto* frame = view ? dynamic_cast<CWatchFrame*>(view->frame) : nullptr;
  if (!frame) return;
  WatchSettings& kept = *PlotListsOf(plot).watch;
  const bool probe = plot.probeMode != 0;
  // QRect's right and bottom are the last pixels inside, and the stored placement has the edges
  // just outside: a window at left 100 and 300 wide has right() 399 and is stored with 400.
  const QRect r = frame->geometry();
  (probe ? kept.placementProbe : kept.placement) = WindowPlacement{
      kWindowPlacementLength, 0, 1, -1, -1, -1, -1, r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  (probe ? kept.showWinProbe : kept.showWin) = 1;
  frame->close();
}

// Opens the window only if it was up when the plot last closed in the same mode, normal or probe.
void ReopenWatchWindow(CG2DDoc& plot) {
  const WatchSettings& watch = *PlotListsOf(plot).watch;
  if (g_view || !(plot.probeMode ? watch.showWinProbe : watch.showWin)) return;
  if (CMainFrame* frame = MainFrame())
    QTimer::singleShot(0, frame, [frame] {
      // Tested again, because the user can have opened the window before the timer fired.
      if (!g_view) frame->OnCommand(kCmdShowWatch);
    });
}

// Builds the document, frame and view and gives null if one of them cannot be had. Afterwards the
// frame deletes itself when closed, the view goes with it, and the view's end takes the document
// down.
QMdiSubWindow* CreateWatchWindow() {
  CG2DDoc* plot = CurrentPlot();
  if (!plot) return nullptr;
  auto* document = new (std::nothrow) CWatchDoc;
  if (!document) return nullptr;
  auto* frame = new (std::nothrow) CWatchFrame;
  auto* view = frame ? new (std::nothrow) CWatchView(document) : nullptr;
  if (!view) {
    // The frame is null here if its own allocation failed, and deleting null does nothing.
    delete frame;
    delete document;
    return nullptr;
  }
  frame->kind = view->kind = kKindWatch;
  // The document must leave the open list before it is deleted, or the list would keep a dangling
  // entry. By now the view is only a QObject being destroyed, so the handler uses the document
  // alone.
  QObject::connect(view, &QObject::destroyed, [document] {
    DocListRemove(document->homeList, document);
    CloseAndDeleteDocument(document);
  });
  frame->AttachView(view);
  if (QMdiArea* mdi = ViewHost().MdiClient()) mdi->addSubWindow(frame);
  if (!document->homeList) DocListAdd(&GetOpenDocumentList(), document);
  document->view = view;
  frame->setWindowTitle("Watch");
  frame->show();
  // The columns are shares of the view's width, which is settled only once the window is shown.
  view->FitColumns();
  // Open until the plot window closes: then the analysis keeps that it was.
  WatchSettings* kept = PlotListsOf(*plot).watch;
  kept->used = 1;
  (plot->probeMode ? kept->showWinProbe : kept->showWin) = 0;
  return frame;
}

// ---- breakpoints

CBreakpointDlg::CBreakpointDlg(QWidget* parent, CG2DDoc& plot)
    : CDialog2(DialogPositionRecord("BP")), plot_(plot), copy_(*PlotListsOf(plot).breakpoints) {
  // The base constructor used here takes no parent, so it is set afterwards. The flags must be
  // passed along: setParent without them would make the dialog a plain child widget inside the
  // parent.
  if (parent) setParent(parent, windowFlags() | Qt::Dialog);
  setWindowTitle("Breakpoints");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kBreakpointList));
  layout->addWidget(list_);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QString::number(kBreakpointEditor));
  editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor_->setMaximumHeight(80);
  layout->addWidget(editor_);
  layout->addLayout(ButtonRow(this, {{kBreakpointDelete, "Delete"},
                                     {kBreakpointDeleteAll, "Delete All"},
                                     {kOkButton, "OK"},
                                     {kCancelButton, "Cancel"}}));
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { RowSelected(row); });
  // Ticks are recorded in the copy. Changes made by FillList and ticks on the entry row, which has
  // no breakpoint behind it, are ignored.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = list_->row(item);
    if (filling_ || row < 0 || row >= static_cast<int>(copy_.texts.size())) return;
    copy_.checks[static_cast<std::size_t>(row)] = item->checkState() == Qt::Checked ? 1 : 0;
  });
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] { EditorChanged(); });
}

bool CBreakpointDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // Each text needs a check at the same index, because the code below reads both lists by one row
  // number. Missing checks are added as off.
  copy_.checks.resize(copy_.texts.size(), 0);
  FillList(0);
  // FillList's own row change is suppressed by filling_, so the editor has to be loaded here.
  RowSelected(0);
  editor_->setFocus();
  return false;
}

// Rebuilds the list from the copy and adds an unticked entry row at the end. There is thus at
// least one row, and a row to select that is out of range is moved to the nearest one. The editor
// is left as it is.
void CBreakpointDlg::FillList(int select) {
  filling_ = true;
  list_->clear();
  for (std::size_t i = 0; i < copy_.texts.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(copy_.texts[i]), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(copy_.checks[i] ? Qt::Checked : Qt::Unchecked);
  }
  auto* entry = new QListWidgetItem(QString(), list_);
  entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
  entry->setCheckState(Qt::Unchecked);
  list_->setCurrentRow(std::clamp(select, 0, list_->count() - 1));
  filling_ = false;
}

void CBreakpointDlg::RowSelected(int row) {
  if (filling_) return;
  const bool breakpoint = row >= 0 && row < static_cast<int>(copy_.texts.size());
  // Without the blocker, loading a text would count as typing, and the empty text of the entry row
  // would go through EditorChanged.
  const QSignalBlocker block(editor_);
  editor_->setPlainText(breakpoint ? QString::fromStdString(copy_.texts[static_cast<std::size_t>(row)])
                                   : QString());
}

// Runs on each change of the text. The first character typed on the entry row makes a new, ticked
// breakpoint; the list is rebuilt with the same row selected, so the next characters change that
// breakpoint and add no other.
void CBreakpointDlg::EditorChanged() {
  const int row = list_->currentRow();
  if (row < 0) return;
  const std::string text = Trimmed(editor_->toPlainText());
  const int count = static_cast<int>(copy_.texts.size());
  if (row < count) {
    if (text.empty()) {
      // Emptying the text deletes the breakpoint, and the editor then shows the one that moved up
      // into its place.
      OnCommand(kBreakpointDelete);
      return;
    }
    copy_.texts[static_cast<std::size_t>(row)] = text;
    copy_.checks[static_cast<std::size_t>(row)] = list_->item(row)->checkState() == Qt::Checked ? 1 : 0;
  } else {
    if (text.empty()) return;
    copy_.texts.push_back(text);
    copy_.checks.push_back(1);
  }
  // The editor is not loaded again here, so the cursor and a space just typed at the end stay,
  // although the stored text is trimmed.
  FillList(row);
  MarkAnalysedCircuitModified(plot_);
}

bool CBreakpointDlg::OnCommand(int id) {
  const int row = list_->currentRow();
  if (id == kBreakpointDelete) {
    if (row >= 0 && row < static_cast<int>(copy_.texts.size())) {
      copy_.texts.erase(copy_.texts.begin() + row);
      // Both lists lose the same index, which keeps texts and ticks paired.
      copy_.checks.erase(copy_.checks.begin() + row);
    }
    FillList(std::min(row, static_cast<int>(copy_.texts.size())));
    RowSelected(list_->currentRow());
    MarkAnalysedCircuitModified(plot_);
    return true;
  }
  if (id == kBreakpointDeleteAll) {
    copy_ = {};
    FillList(0);
    RowSelected(0);
    MarkAnalysedCircuitModified(plot_);
    return true;
  }
  return CDialog2::OnCommand(id);
}

// Here the edited copy replaces the plot's breakpoints. After Cancel the copy is dropped and the
// plot's list stays as it was.
void CBreakpointDlg::OnOK() {
  ReplaceBreakpoints(plot_, copy_);
  CDialog2::OnOK();
}

// Does nothing without an open analysis. The call returns when the dialog has ended.
void RunBreakpointDialog(QWidget* parent) {
  CG2DDoc* plot = CurrentPlot();
  if (!plot) return;
  CBreakpointDlg dialog(parent, *plot);
  dialog.DoModal();
  // The window the dialog came from takes the keys again.
  if (parent) parent->activateWindow();
}

// ---- periodic steady state

CPSSDlg::CPSSDlg(QWidget* parent, CG2DDoc& plot) : CDialog2(static_cast<PointI*>(nullptr)), plot_(plot) {
  if (parent) setParent(parent, windowFlags() | Qt::Dialog);
  setWindowTitle("Periodic Steady State");
  auto* layout = new QGridLayout(this);
  // The order of the rows is also the order of the texts in the document: ShowValues and OnOK go
  // by the index and not by the id.
  const std::pair<int, const char*> rows[] = {{kPSSPeriods, "Periods before the search (N)"},
                                              {kPSSIterations, "Iterations (I)"},
                                              {kPSSTolerance, "Error (E)"}};
  for (int i = 0; i < 3; ++i) {
    layout->addWidget(new QLabel(rows[i].second, this), i, 0);
    fields_[i] = new QLineEdit(this);
    fields_[i]->setObjectName(QString::number(rows[i].first));
    layout->addWidget(fields_[i], i, 1);
  }
  plot_check_ = new QCheckBox("Plot each iteration", this);
  plot_check_->setObjectName(QString::number(kPSSPlot));
  layout->addWidget(plot_check_, 3, 0, 1, 2);
  layout->addLayout(
      ButtonRow(this, {{kPSSDefaults, "Defaults"}, {kOkButton, "OK"}, {kCancelButton, "Cancel"}}), 4, 0, 1,
      2);
}

void CPSSDlg::ShowValues() {
  // The texts stay as typed: only the search's start evaluates them.
  const int slot[3] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) fields_[i]->setText(QString::fromStdString(plot_.pssTexts[slot[i]]));
  plot_check_->setChecked(plot_.pssShowIterations != 0);
}

bool CPSSDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  ShowValues();
  return true;
}

bool CPSSDlg::OnCommand(int id) {
  if (id == kPSSDefaults) {
    // The document takes the defaults at once; Cancel keeps them.
    SetPSSDefaults(plot_);
    ShowValues();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// The texts are stored without trimming or checking, so an expression that cannot be evaluated is
// accepted here and shows up when the search starts.
void CPSSDlg::OnOK() {
  for (int i = 0; i < 3; ++i) plot_.pssTexts[i] = fields_[i]->text().toStdString();
  plot_.pssShowIterations = plot_check_->isChecked() ? 1 : 0;
  CDialog2::OnOK();
}

}  // namespace orvx
