/*
 * Plays a scripted tour of the program by turning script instructions into a queue of mouse and
 * key events and posting them to the widgets from a timer, while an application event filter holds
 * back the user's own input. StartDemo puts the user's desk aside, reads the script and starts the
 * timer. Tick then refills the queue through the interpreter, which calls back into Act, and plays
 * at most one queued event per call. EndDemo stops the playing, and OnDemoFinished closes the
 * tour's windows and gives the desk back. These functions share one Player and the DemoPlayer()
 * record.
 */
#include "desktop/windows/tools/demo_player.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "core/demo/demo_state.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/gui/virtual_keys.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "schematic/library/component_editor_data.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "schematic/selection_edit.h"
#include "tools/optimizer/optimization_problem.h"
#include "tools/optimizer/optimize_documents.h"
#include "shell/bars/button_images.h"
#include "shell/demo/demo_interpreter.h"
#include "shell/demo/demo_menu_walk.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/tools/demo_desk_state.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/filter_designer.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/documents/text_edit_view.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx {

using namespace demo_desk;

namespace {

// The player's own step in the queue, played without input: the
// orientation of the part being placed (instruction 38).
constexpr int kDemoTurnPlacedPart = 0x7038;

constexpr char kDemoErrorText[] = "There was an error in the Demo.\nThe Demo will now stop.";
constexpr char kFrontWindowText[] =
    "While running the Demo no other window can be the front window.\nThe Demo has now stopped.";

// The player's own input carries its mark in its type, as played input
// carries the extra-information value 45624: the filter lets it pass.
class DemoMouseEvent : public QMouseEvent {
 public:
  using QMouseEvent::QMouseEvent;
};
class DemoKeyEvent : public QKeyEvent {
 public:
  using QKeyEvent::QKeyEvent;
};

// The component editor's data when the window is that dialog.
const ComponentEditorData* ComponentEditorOf(QWidget* window) {
  auto* editor = dynamic_cast<IComponentEditorView*>(window);
  return editor ? editor->EditorData() : nullptr;
}

class Player;
Player* g_player = nullptr;
std::string g_scriptFolder;
bool g_demoMode = false;
bool g_hookRefused = false;
bool DemoHookAvailable() { return !g_hookRefused; }
// A start that could not put every user document aside leaves the windows
// still open alone at the end: they are the user's, not the tour's.
bool g_keepOpenWindows = false;

class Player : public QObject, public IDemoDesk, public IDemoPlayerHooks {
 public:
  DemoState state;
  QTimer timer;
  bool hooked = false;
  // EndDemo returns at once while this is set. It starts out true, since there is nothing to end
  // before the first start, and StartDemo clears it before its first call of EndDemo(true).
  bool ended = true;
  bool frontWindowError = false;
  bool noteShown = false;
  bool paused = false;
  bool noteDismissed = false;
  bool escapePressed = false;
  bool pausePressed = false;
  bool spacePressed = false;
  bool interpreting = false;
  bool restore = false;
  // Time on clock, in milliseconds, until which no further event is played; 0 means no wait.
  // lastTick is the time of the event played last, and the delays of events are counted from it.
  qint64 waitUntil = 0;
  qint64 lastTick = 0;
  QElapsedTimer clock;
  QPoint home;
  Qt::MouseButtons held = Qt::NoButton;
  int stopStage = 0;
  bool altHeld = false;

  Player() {
    timer.setInterval(kDemoTimerMs);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { Tick(); });
    clock.start();
    SetDemoPlayerHooks(this);
  }
  ~Player() override { SetDemoPlayerHooks(nullptr); }

  // ---- hooks: an application-wide event filter in place of system hooks
  bool Hook() {
    if (hooked) return true;
    if (!qApp || !DemoHookAvailable()) return false;
    qApp->installEventFilter(this);
    hooked = true;
    return true;
  }
  // Stops the timer as well as the filter, so after this no tick plays or interprets anything. A
  // second call changes nothing, which DemoErrorStop and StartDemo rely on, because EndDemo calls
  // it once more.
  void RemoveHooks() override {
    if (hooked) qApp->removeEventFilter(this);
    hooked = false;
    timer.stop();
  }
  // The filter has to go before the message is shown: with noteShown false it swallows the clicks
  // and keys the user needs to close the box.
  void DemoErrorStop() override {
    RemoveHooks();
    ReportText(nullptr, 0, "%s", kDemoErrorText);
    EndDemo(true);
  }

  // Returning true swallows the event. The user's keys become flags that Tick reads, so Esc, P and
  // Pause work although their presses reach no widget. While a note is shown, the mouse and
  // presses of Return, Enter and Space go through; another key, such as P, still sets its flag and
  // is swallowed.
  bool eventFilter(QObject* target, QEvent* event) override {
    // This test comes first so that played keys do not set the flags below. The Esc keys that
    // StopStep posts would otherwise look like the user pressing Esc, and a played P would pause
    // the tour.
    if (dynamic_cast<DemoMouseEvent*>(event) || dynamic_cast<DemoKeyEvent*>(event))
      return QObject::eventFilter(target, event);
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) escapePressed = true;
        if (key == Qt::Key_Pause || key == Qt::Key_P) pausePressed = true;
        if (key == Qt::Key_Space) spacePressed = true;
        // The note box is the user's to read and close.
        return !(noteShown && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space));
      }
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
        return !noteShown;
      // setPos can cause a move event of its own. The comparison with home lets that event end the
      // matter instead of setting the pointer again.
      case QEvent::MouseMove:
        // The real pointer stays where the played input left it.
        if (!noteShown && QCursor::pos() != home) QCursor::setPos(home);
        return !noteShown;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return !noteShown;
      default:
        return QObject::eventFilter(target, event);
    }
  }

  // ---- the desk
  static QWidget* ActiveOwnWindow() {
    QWidget* active = QApplication::activeModalWidget();
    if (!active) active = QApplication::activePopupWidget();
    if (!active) active = QApplication::activeWindow();
    if (!active) active = MainFrame();
    return active;
  }
  // Sets frontWindowError when the front window is not tied to the main window through its
  // parents, and OnDemoFinished later shows the message for it. While no note is shown, a
  // parentless window other than the main window counts as foreign.
  bool ActiveWindowIsOwn() override {
    QWidget* active = QApplication::activeWindow();
    if (!active || noteShown) return true;  // offscreen nothing may be active; a note is ours
    if (active == MainFrame() || active->window() == MainFrame()) return true;
    for (QWidget* w = active->parentWidget(); w; w = w->parentWidget())
      if (w == MainFrame()) return true;
    frontWindowError = true;
    return false;
  }
  // The window the script acts on: the active dialog, else the top
  // document window's view.
  static QWidget* DemoWindow() {
    QWidget* active = QApplication::activeModalWidget();
    if (active) return active;
    active = QApplication::activeWindow();
    if (active && active != MainFrame() && active->window() != MainFrame()) return active;
    return GetTopDocView();
  }
  static CCirWindowView* CircuitWindow() {
    auto* host = dynamic_cast<CCirHostView*>(GetTopDocView());
    return host ? host->Window() : nullptr;
  }

  void MoveTo(QWidget* widget, QPoint client) {
    if (!widget) return;
    // The widget's place on the screen is read now, while the move plays later, so the widget must
    // not shift in between. state.path carries the position the queued moves will have reached,
    // and LeftDown and LeftUp use it. When the path overflows, finished is set and a later tick
    // ends the tour.
    const QPoint screen = widget->mapToGlobal(client);
    bool stop = state.stopRequested;
    QueueMousePathTo(state.queue, state.path, screen.x(), screen.y(), state.speed, &stop, widget);
    if (state.path.overflowed) state.finished = true;
  }
  void LeftDown() { state.Event(kDemoLeftDown, state.path.curX, state.path.curY); }
  void LeftUp() { state.Event(kDemoLeftUp, state.path.curX, state.path.curY); }
  void OptionalPause(int n) {
    if (n) state.Pause(n);
  }
  QPoint GridPoint(CCirWindowView* view, int gx, int gy) {
    // A grid step is 8 drawing units: grid point (3, 5) is drawing point (24, 40), which the view
    // turns into a pixel of the current pane. Pans still waiting in the queue are not in the
    // result; callers add panned_ for those.
    const int pane = view->Model().currentPane;
    const orvx::GridPoint at = view->Input().DrawingToPane(pane, {8 * gx, 8 * gy});
    return QPoint(at.x, at.y);
  }
  // Pans the current pane with right-button drags of 32 pixels until the
  // grid point lies inside it, shrunk by 8 pixels on every side; the pans
  // are predicted here before they play. A pane too small for that (17
  // pixels or less across) is not panned at all.
  void ScrollIntoView(CCirWindowView* view, int gx, int gy) {
    // The script itself holds the right button here (instruction 31), and a pan would press and
    // release that same button in the middle of its drag.
    if (state.rightHeld) return;
    const Rect area = view->PaneArea(view->Model().currentPane);
    // QRect's corners both lie inside the rectangle, hence the minus 1. A pane from 0 to 400 by 0
    // to 300 has the corners (8, 8) and (391, 291) after the margin. A point at x 450 then needs
    // two passes, 450 to 418 to 386, and panned_.x becomes -64.
    const QRect r = QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1)).adjusted(8, 8, -8, -8);
    QPoint p = GridPoint(view, gx, gy) + panned_;
    if (r.width() < 2 || r.height() < 2) return;
    const QPoint half = r.center();
    for (int pass = 0; pass < 4096 && !r.contains(p) && !state.finished; ++pass) {
      int dx = p.x() >= r.right() ? -32 : (p.x() <= r.left() ? 32 : 0);
      int dy = p.y() >= r.bottom() ? -32 : (p.y() <= r.top() ? 32 : 0);
      // A drag starts at the centre, so a step is held to half the width or height and its end
      // stays inside the pane. With 20 pixels left between the margins the step is 10 instead of
      // 32.
      dx = std::clamp(dx, -r.width() / 2, r.width() / 2);
      dy = std::clamp(dy, -r.height() / 2, r.height() / 2);
      if (dx == 0 && dy == 0) break;
      MoveTo(view, half);
      state.Event(kDemoRightDown, state.path.curX, state.path.curY);
      MoveTo(view, half + QPoint(dx, dy));
      state.Event(kDemoRightUp, state.path.curX, state.path.curY);
      p += QPoint(dx, dy);
      panned_ += QPoint(dx, dy);
    }
  }
  // The pans queued by the instruction being interpreted, not yet played.
  QPoint panned_;
  QPoint GridInView(CCirWindowView* view, int gx, int gy) {
    // Scrolling comes first because it changes panned_. With two pans of 32 pixels queued to the
    // left, GridPoint may still give x 450, and adding panned_ gives 386, where the point will be
    // when the move plays.
    ScrollIntoView(view, gx, gy);
    return GridPoint(view, gx, gy) + panned_;
  }

  static QWidget* Control(QWidget* window, int id) {
    if (!window) return nullptr;
    // The component editor's bar buttons go by their commands.
    if (ComponentEditorOf(window))
      if (auto* button = window->findChild<QToolButton*>(QStringLiteral("command:%1").arg(id))) return button;
    // Controls carry their number as object name, so id 12 is looked for as "12", at whatever
    // depth. For ids 1 and 6 a missing control is replaced by the first one found when trying the
    // names 0 to 9 in turn; for other ids the result is null.
    QWidget* control = window->findChild<QWidget*>(QString::number(id));
    if (!control && (id == 1 || id == 6))
      for (int other = 0; other <= 9 && !control; ++other)
        control = window->findChild<QWidget*>(QString::number(other));
    return control;
  }
  DemoOutcome MoveToID(int id, bool centred, QWidget* window = nullptr) {
    QWidget* control = Control(window ? window : DemoWindow(), id);
    if (!control) {
      if (VerboseLevel() > 0) VerboseLog("Error in MoveToID id=%d id=0x%x not found in dialog\n", id, id);
      return DemoOutcome::kFinish;
    }
    // A check box or radio button reacts only over its box and label,
    // which may be narrower than the control.
    int x = centred ? control->width() / 2 : 4;
    // The size hint stands for the box with its label: a check box 200 pixels wide with a hint of
    // 80 is clicked at x 40, not at 100.
    if (centred && (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)))
      x = std::min(x, control->sizeHint().width() / 2);
    MoveTo(control, QPoint(x, control->height() / 2));
    state.Pause(5);
    return DemoOutcome::kDone;
  }
  // Press and release play at the point the move ends at. If the move failed they are not queued,
  // as they would land on whatever lies under the pointer.
  DemoOutcome ClickControl(int id, bool centred, QWidget* window = nullptr) {
    const DemoOutcome moved = MoveToID(id, centred, window);
    if (moved != DemoOutcome::kDone) return moved;
    LeftDown();
    LeftUp();
    state.Pause(5);
    return DemoOutcome::kDone;
  }
  // The first shown tool button of the command on the main window's bars.
  DemoOutcome ClickToolButton(int command) {
    CMDIView* view = GetTopDocView();
    if (view && view->Document() && view->Document()->tool == command) return DemoOutcome::kDone;
    QAction* action = CommandAction(command);
    if (!action) return DemoOutcome::kDone;
    for (QObject* object : action->associatedObjects()) {
      auto* button = qobject_cast<QToolButton*>(object);
      if (!button || !button->isVisible()) continue;
      MoveTo(button, button->rect().center());
      LeftDown();
      state.Pause(5);
      LeftUp();
      return DemoOutcome::kDone;
    }
    return DemoOutcome::kDone;
  }
  // The focused control; an editable combo box's edit field counts as the
  // edit control it holds.
  static QWidget* Focused() {
    // Tries the application's focus widget, then the modal dialog's own, then the top document
    // view's, and ends with that view itself. The result is null when none of these exists.
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
      if (QWidget* modal = QApplication::activeModalWidget()) focused = modal->focusWidget();
    // The main window not active (as under a remote or offscreen display):
    // the control the top document window gives the focus to.
    if (!focused)
      if (CMDIView* view = GetTopDocView()) focused = view->focusWidget() ? view->focusWidget() : view;
    if (auto* combo = qobject_cast<QComboBox*>(focused); combo && combo->lineEdit()) return combo->lineEdit();
    return focused;
  }

  // The text editor of the top document window's current page: a text
  // window's page, or a circuit window's Text or Info page; its document
  // too, to mark it changed. The widget it shows in, when there is one.
  struct PageEditor {
    // A null editor means no page was found; ViewTextEditor then clears the other fields too, so
    // testing this one is enough. document is set for a text window and circuit for a circuit
    // window, and widget stays null for a circuit.
    TextPageEditor* editor = nullptr;
    CCTDoc* document = nullptr;
    CCirDoc* circuit = nullptr;
    TextEditView* widget = nullptr;
  };
  static PageEditor ViewTextEditor() {
    PageEditor found;
    CMDIView* view = GetTopDocView();
    if (auto* text = dynamic_cast<CTxtView*>(view)) {
      found.editor = text->CurrentEditor();
      found.document = text->TextDocument();
      found.widget = text->EditorWindow();
    } else if (auto* host = dynamic_cast<CCirHostView*>(view); host && host->CircuitDocument()) {
      CCirDoc* doc = host->CircuitDocument();
      const CircuitPage* page = doc->circuit.GetCurrentPageOfView(host->Window()->Model().currentPane);
      if (page && IsTextPageType(page->Type)) {
        found.editor = dynamic_cast<TextPageEditor*>(page->textWindow);
        found.circuit = doc;
      }
    }
    // The text window branch may have filled document and widget although there is no editor. They
    // are dropped so that MarkEdited cannot mark a document that nothing was written to.
    if (!found.editor) found = PageEditor{};
    return found;
  }
  static void MarkEdited(const PageEditor& page) {
    if (page.document) page.document->SetChanged();
    if (page.circuit) page.circuit->modified = true;
    if (page.widget) page.widget->update();
  }
  // Offsets of the editor's text: a line from 0 and a column in it, clamped
  // to the line.
  static std::int64_t EditorOffset(TextPageEditor& editor, int line, int column) {
    const std::string text = editor.GetText();
    std::int64_t at = 0;
    for (int l = 0; l < line && at < static_cast<std::int64_t>(text.size()); ++l) {
      const std::size_t end = text.find('\n', static_cast<std::size_t>(at));
      at = end == std::string::npos ? static_cast<std::int64_t>(text.size()) : static_cast<std::int64_t>(end) + 1;
    }
    std::int64_t lineEnd = at;
    while (lineEnd < static_cast<std::int64_t>(text.size()) && text[static_cast<std::size_t>(lineEnd)] != '\r' &&
           text[static_cast<std::size_t>(lineEnd)] != '\n')
      ++lineEnd;
    return std::min(at + std::max(0, column), lineEnd);
  }

  DemoOutcome SetFocusedText(const std::string& text) {
    QWidget* focused = Focused();
    if (!focused) return DemoOutcome::kError;
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
      line->setText(QString::fromStdString(text));
      // Qt's setText clears the modified flag, so it is set by hand afterwards; code that asks for
      // it would otherwise take the field as untouched.
      line->setModified(true);
      line->repaint();
      return DemoOutcome::kDone;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(focused)) {
      edit->setPlainText(QString::fromStdString(text));
      edit->document()->setModified(true);
      return DemoOutcome::kDone;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focused)) {
      edit->setPlainText(QString::fromStdString(text));
      edit->document()->setModified(true);
      return DemoOutcome::kDone;
    }
    if (const PageEditor page = ViewTextEditor(); page.editor) {
      page.editor->SetText(text);
      MarkEdited(page);
      return DemoOutcome::kDone;
    }
    return GetTopDocView() ? DemoOutcome::kError : DemoOutcome::kDone;
  }

  // ---- the menu walk: the real menus, opened and run by the played pointer
  DemoMenuWalk walk;
  QString walkName;  // a component entry's name (by name)
  QList<QPointer<QMenu>> seenPopups;
  QPointer<QAction> lastActive;
  // An item's text as the menu shows it: no mnemonic marks, cut at the tab.
  static QString ItemText(const QAction* action) {
    // An item "&Save\tCtrl+S" gives "Save", which can be compared with a name from the script. At
    // most 100 characters are kept.
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return text.left(100);
  }
  bool IsTarget(QAction* action, int command) const {
    // An item that opens a cascade is not itself a target; Holds goes into its menu instead. In a
    // walk by name the command number is not looked at. Otherwise the item matches as the
    // command's own action or by the number in its data.
    if (!action || action->menu() || action->isSeparator()) return false;
    if (walk.byName) return ItemText(action).compare(walkName, Qt::CaseInsensitive) == 0;
    return action == CommandAction(command) || (action->data().isValid() && action->data().toInt() == command);
  }
  // True when the menu or one of its cascades holds the target; cascades
  // not yet opened are made as opening them would make them.
  bool Holds(QMenu* menu, int command, int depth = 0) const {
    if (!menu || depth > 8) return false;
    if (menu->actions().isEmpty()) emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
      if (IsTarget(action, command)) return true;
      if (action->menu() && Holds(action->menu(), command, depth + 1)) return true;
    }
    return false;
  }
  // The menu-bar popup that holds the command (its items made first, as
  // opening it would make them).
  QMenu* FindMenuContaining(int command) const {
    QMenuBar* bar = MainMenuBar();
    if (!bar) return nullptr;
    const QList<QAction*> top = bar->actions();
    for (int i = 0; i < top.size(); ++i) {
      QMenu* menu = top[i]->menu();
      if (!menu || (walk.byName && i != kComponentMenuPosition)) continue;  // entries live in the component menu
      if (menu->actions().isEmpty()) emit menu->aboutToShow();
      if (Holds(menu, command)) return menu;
    }
    return nullptr;
  }
  static bool TopMaximised() {
    CMainFrame* frame = MainFrame();
    QMdiSubWindow* top = frame && frame->MdiArea() ? frame->MdiArea()->activeSubWindow() : nullptr;
    return top && top->isMaximized();
  }
  // False only for a component entry no menu holds.
  bool StartMenuCommand(int command, const QString& name = QString()) {
    // byName and walkName have to be set before FindMenuContaining, because IsTarget reads them
    // during the search.
    walk.byName = !name.isEmpty();
    walkName = name;
    QMenu* menu = FindMenuContaining(command);
    QMenuBar* bar = MainMenuBar();
    // Without a menu to walk, a numbered command is posted straight to the main window and the
    // script goes on. A component name has no number of its own to post, so it fails and the
    // caller gets false.
    if (!menu || !bar || !bar->isVisible()) {
      walk.byName = false;
      if (!name.isEmpty()) return false;
      PostMainCommand(command);
      return true;
    }
    walk.Check(TopMaximised());
    QPoint start = bar->mapToGlobal(QPoint(4, bar->height() / 2));
    if (const DemoPopupEntry* entry = walk.Remembered(menu)) start = QPoint(entry->x + 1, entry->y);
    seenPopups.clear();
    lastActive = nullptr;
    StartDemoMenuWalk(walk, state.queue, state.path, command, walk.byName, start.x(), start.y(), state.speed);
    if (state.path.overflowed) state.finished = true;
    return true;
  }
  // What the open menus show since the last step: a popup newly open, the
  // item now highlighted.
  void ObserveMenus() {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    QMenuBar* bar = MainMenuBar();
    const bool onBar = bar && bar->actions().contains(popup->menuAction());
    // A cascade opens as soon as its item is highlighted: it counts once
    // the pointer has walked into it.
    const bool reached = onBar || popup->geometry().contains(QPoint(state.path.curX, state.path.curY));
    if (reached && !seenPopups.contains(QPointer<QMenu>(popup))) {
      seenPopups.push_back(popup);
      DemoMenuPopupOpened(walk, state.queue, state.path, popup, onBar, Holds(popup, walk.target));
    }
    QAction* active = popup->activeAction();
    if (active && active != lastActive && walk.target) {
      lastActive = active;
      const bool cascade = active->menu() && Holds(active->menu(), walk.target);
      DemoMenuItemSelected(walk, cascade, IsTarget(active, walk.target));
    }
  }
  bool MenuWalkStep(DemoState&) override {
    if (!walk.Active()) return false;
    if (state.stopRequested) {
      walk.target = 0;
      walk.clickPending = walk.walkingRight = walk.submenuFound = false;
      return false;
    }
    ObserveMenus();
    const bool took = DemoMenuWalkStep(walk, state.queue, state.path, state.fastMode, state.mainWindow);
    if (state.path.overflowed) state.finished = true;
    return took;
  }

  void PostMainCommand(int command) override {
    // The command runs from the event loop and not from inside Act. A command that opens a modal
    // dialog would otherwise keep the current tick unfinished, and with tickInProgress set the
    // ticks during the dialog would return early, so nothing could play into it. The weak pointer
    // covers a main window destroyed in the meantime.
    QPointer<CMainFrame> frame = MainFrame();
    if (!frame) return;
    QTimer::singleShot(0, frame, [frame, command] {
      if (frame) frame->OnCommand(command);
    });
  }

  // The guarded control of instruction 8 is not on the window: the top
  // document window's own text editor stands for it.
  bool guardOnEditor_ = false;
  bool GuardText(DemoState&, int op, int id, std::string* text) override {
    // Fetches the text that guards instruction 8 and notes where it came from, so that
    // ClickGuarded clicks the same place. The flag is cleared first, or an earlier guard taken
    // from the editor would send this click there too. Other instructions get false.
    guardOnEditor_ = false;
    QWidget* window = DemoWindow();
    QWidget* control = Control(window, id);
    if (!control && op == 8 && window && window == GetTopDocView()) {
      const PageEditor page = ViewTextEditor();
      if (!page.editor) return false;
      *text = page.editor->GetText();
      guardOnEditor_ = true;
      return true;
    }
    if (!control) return false;
    if (op == 8) {
      if (auto* line = qobject_cast<QLineEdit*>(control)) *text = line->text().toStdString();
      else if (auto* edit = qobject_cast<QTextEdit*>(control)) *text = edit->toPlainText().toStdString();
      else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) *text = plain->toPlainText().toStdString();
      else return false;
      return true;
    }
    return false;
  }
  DemoOutcome ClickGuarded(DemoState&, int id) override {
    // Depends on the flag GuardText has set, so the two calls must belong to the same instruction.
    // In the editor case the click goes 4 pixels in from the left at half height, and a circuit's
    // text page, which has no widget here, is clicked through its view.
    if (!guardOnEditor_) return ClickControl(id, false);
    const PageEditor page = ViewTextEditor();
    QWidget* target = page.widget ? static_cast<QWidget*>(page.widget) : GetTopDocView();
    if (!target) return DemoOutcome::kError;
    MoveTo(target, QPoint(4, target->height() / 2));
    state.Pause(5);
    LeftDown();
    LeftUp();
    state.Pause(5);
    return DemoOutcome::kDone;
  }

  // Carries out one instruction, with its numbers in ins.n and its text in ins.text. Queued moves
  // and clicks have not happened yet when a case returns, so a case cannot read back the effect of
  // its own clicks; instruction 38 uses an event of its own for that reason. Later instructions
  // can, since the interpreter is called on an empty queue.
  DemoOutcome Act(DemoState&, const DemoInstruction& ins) override {
    panned_ = QPoint();  // the queue was empty: every earlier pan has played
    const int* n = ins.n;
    switch (ins.op) {
      case 4: {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        // Tried out here and not left to PlayKey, which stops the whole tour with an error on a
        // code that has no Qt key.
        QtKeyFromHotKeyCode(static_cast<std::uint16_t>(n[0] & 0xFF), &key, &modifiers);
        if (!key) return DemoOutcome::kDone;  // a key without a code is skipped
        state.Event(kDemoKeyDown, n[0], 0);
        state.Event(kDemoKeyUp, n[0], 0);
        return DemoOutcome::kDone;
      }
      case 5: {
        CMDIView* view = GetTopDocView();
        if (!view || !view->frame) return DemoOutcome::kStop;
        view->ActivateFrame();
        return DemoOutcome::kDone;
      }
      case 13:
      case 18:
      case 37: {
        // With the component editor in front, its grid is the target: the
        // point at its drawing scale and origin (nothing to pan there).
        if (ins.op != 18)
          if (const ComponentEditorData* editing = ComponentEditorOf(QApplication::activeModalWidget())) {
            QWidget* editor = QApplication::activeModalWidget();
            const ComponentEditorData& data = *editing;
            int px = 0, py = 0;
            if (dynamic_cast<IComponentEditorView*>(editor)->PreviewPointAt(8 * n[0], 8 * n[1], &px, &py)) {
              // The grid point in the editor's symbol preview.
              MoveTo(editor, QPoint(px, py));
            } else {
              // Drawing units are divided by the zoom: with an offset of 0 and a zoom of 2, grid
              // column 10 lands at pixel 40. The default is taken for a zoom of 0 or less, so that
              // 0 is not the divisor.
              const double f = data.previewZoom > 0 ? data.previewZoom : kDefaultPreviewZoom;
              MoveTo(editor, QPoint(static_cast<int>((data.previewOffsetX + 8 * n[0]) / f),
                                    static_cast<int>((data.previewOffsetY + 8 * n[1]) / f)));
            }
            if (ins.op == 37) {
              state.Pause(5);
              LeftDown();
              LeftUp();
            }
            OptionalPause(n[2]);
            return DemoOutcome::kDone;
          }
        CCirWindowView* view = CircuitWindow();
        if (!view) return ins.op == 18 ? DemoOutcome::kDone : DemoOutcome::kError;
        // For 18 the point is the middle of an 8 by 8 pixel cell counted from the view's corner,
        // whatever the scroll position: (10, 5) gives pixel (84, 44). No pan is queued for it.
        const QPoint at = ins.op == 18 ? QPoint(8 * n[0] + 4, 8 * n[1] + 4) : GridInView(view, n[0], n[1]);
        MoveTo(view, at);
        if (ins.op == 37) {
          state.Pause(5);
          LeftDown();
          LeftUp();
        }
        OptionalPause(n[2]);
        return DemoOutcome::kDone;
      }
      case 25: {
        QWidget* view = GetTopDocView();
        if (!view) return DemoOutcome::kDone;
        MoveTo(view, QPoint(view->width() * n[0] / 100, view->height() * n[1] / 100));
        OptionalPause(n[2]);
        return DemoOutcome::kDone;
      }
      case 27:
        return ClickToolButton(n[0]);
      case 28:
      case 67:
        return ClickControl(n[0], true);
      case 29:
        LeftDown();
        OptionalPause(n[0]);
        return DemoOutcome::kDone;
      case 30:
        LeftUp();
        OptionalPause(n[0]);
        return DemoOutcome::kDone;
      case 33:
        return SetFocusedText("");
      case 34:
        return SetFocusedText(ins.text);
      case 17: {
        // The component chosen by name through the component menu; when
        // it is already the one placed, only the placing mode is made sure.
        CMDIView* view = GetTopDocView();
        if (!view || !view->Document()) return DemoOutcome::kError;
        view->setFocus();
        const ComponentDef* current = CurrentPlacementComp();
        if (current && QString::fromStdString(current->name).compare(QString::fromStdString(ins.text),
                                                                     Qt::CaseInsensitive) == 0) {
          if (view->Document()->tool != kCmdComponent) view->SetToolMode(kCmdComponent);
          return DemoOutcome::kDone;
        }
        // In a walk by name IsTarget compares names, so the number passed here is not what finds
        // the item.
        if (ins.text.empty() || !StartMenuCommand(kDemoComponentEntryBase, QString::fromStdString(ins.text)))
          return DemoOutcome::kFinish;
        state.Pause(10);
        return DemoOutcome::kDone;
      }
      case 36:
        StartMenuCommand(n[0]);
        state.Pause(10);
        return DemoOutcome::kDone;
      case 56:
        PostMainCommand(n[0]);
        state.Pause(10);
        return DemoOutcome::kDone;
      case 47:
        // The command goes to the document view when one is in front, and to the main window
        // otherwise. The timer has the view as its context, so the command is dropped if the view
        // is destroyed first.
        if (QWidget* window = DemoWindow()) {
          if (auto* view = dynamic_cast<CMDIView*>(window))
            QTimer::singleShot(0, view, [view, command = n[0]] { view->OnCommand(command); });
          else
            PostMainCommand(n[0]);
        }
        state.Pause(10);
        return DemoOutcome::kDone;
      case 39:
        noteShown = false;
        state.noteText.clear();
        return DemoOutcome::kDone;
      case 42:
        return MoveToID(n[0], true);
      case 46: {
        const int command = FindComponentButton(ins.text.c_str());
        if (command < 0) return DemoOutcome::kFinish;
        if (!GetTopDocView()) return DemoOutcome::kError;
        return ClickToolButton(command);
      }
      case 6: {
        CMainFrame* frame = MainFrame();
        if (frame && frame->MdiArea())
          for (QMdiSubWindow* window : frame->MdiArea()->subWindowList(QMdiArea::StackingOrder))
            if (auto* view = dynamic_cast<CMDIView*>(window->widget()); view && view->kind == kKindPlot2D) {
              frame->MdiArea()->setActiveSubWindow(window);
              return DemoOutcome::kDone;
            }
        return DemoOutcome::kStop;
      }
      case 9:
      case 21: {
        CCirWindowView* view = CircuitWindow();
        if (!view) return DemoOutcome::kError;
        // Both ends are panned for before the button goes down, since a pan during the drag would
        // mix a right-button drag into it. That is why the far end below uses GridPoint with
        // panned_ and not GridInView.
        ScrollIntoView(view, n[2], n[3]);
        MoveTo(view, GridInView(view, n[0], n[1]));
        LeftDown();
        MoveTo(view, GridPoint(view, n[2], n[3]) + panned_);
        LeftUp();
        if (ins.op == 9) state.Pause(5);
        return DemoOutcome::kDone;
      }
      case 10:
      case 11: {
        auto* box = qobject_cast<QAbstractButton*>(Control(DemoWindow(), n[0]));
        if (!box) return DemoOutcome::kError;
        const bool wanted = ins.op == 10 ? true : n[1] != 0;
        // A click would toggle the box, so one already in the wanted state is left alone.
        if (box->isChecked() == wanted) return DemoOutcome::kDone;
        return ClickControl(n[0], true);
      }
      case 31:
      case 32: {
        if (!GetTopDocView()) return DemoOutcome::kStop;
        state.Event(ins.op == 31 ? kDemoRightDown : kDemoRightUp, state.path.lastEndX, state.path.lastEndY);
        // Tells ScrollIntoView to queue no pans until instruction 32 lets go of the button.
        state.rightHeld = ins.op == 31;
        OptionalPause(n[0]);
        return DemoOutcome::kDone;
      }
      case 40:
        // 18 is the Alt key to PlayKey, which posts nothing for it but gives the key played in
        // between the Alt modifier. The order of the four events is what makes the chord.
        state.Event(kDemoSysKeyDown, 18, 0);
        state.Event(kDemoKeyDown, n[0], 0);
        state.Event(kDemoKeyUp, n[0], 0);
        state.Event(kDemoSysKeyUp, 18, 0);
        state.Pause(5);
        return DemoOutcome::kDone;
      case 52: {
        QWidget* window = DemoWindow();
        auto* combo = qobject_cast<QComboBox*>(Control(window, n[0]));
        if (!combo) return DemoOutcome::kError;
        const int index = combo->findText(QString::fromStdString(ins.text), Qt::MatchFixedString);
        if (index < 0) return DemoOutcome::kError;
        combo->setFocus();
        combo->setCurrentIndex(index);
        // Qt sends activated for a choice made by the user and not for setCurrentIndex, so it is
        // emitted by hand for code that listens to it.
        emit combo->activated(index);
        if (window) window->setFocus();
        return DemoOutcome::kDone;
      }
      case 59:
      case 65: {
        QWidget* control = Control(DemoWindow(), n[0]);
        const QString text = QString::fromStdString(ins.text);
        if (auto* list = qobject_cast<QListWidget*>(control)) {
          const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
          if (found.isEmpty()) return DemoOutcome::kError;
          found.front()->setSelected(true);
          return DemoOutcome::kDone;
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
          const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchFixedString | Qt::MatchRecursive);
          if (found.isEmpty()) return DemoOutcome::kError;
          found.front()->setSelected(true);
          return DemoOutcome::kDone;
        }
        return DemoOutcome::kError;
      }
      case 63:
        for (QWidget* top : QApplication::topLevelWidgets())
          if (dynamic_cast<CGetParametersDlg*>(top) && top->isVisible()) {
            top->raise();
            top->activateWindow();
            return DemoOutcome::kDone;
          }
        return DemoOutcome::kStop;
      case 69:
      case 70: {
        QWidget* window = DemoWindow();
        if (auto* edit = qobject_cast<QLineEdit*>(Control(window, n[0]))) {
          // QLineEdit wants a start and a length: 3 and 7 select 4 characters from offset 3. For
          // 70, insert replaces what is selected.
          if (ins.op == 69)
            edit->setSelection(n[1], std::max(0, n[2] - n[1]));
          else
            edit->insert(QString::fromStdString(ins.text));
          return DemoOutcome::kDone;
        }
        // No such control: on the document window, its own text editor.
        if (!window || window != GetTopDocView()) return DemoOutcome::kError;
        const PageEditor page = ViewTextEditor();
        if (!page.editor) return DemoOutcome::kError;
        const auto size = static_cast<std::int64_t>(page.editor->GetText().size());
        if (ins.op == 69) {
          const std::int64_t first = std::clamp<std::int64_t>(n[1], 0, size);
          // Both offsets are kept inside the text, and the end is not before the start. A negative
          // end means the end of the text, so 0 and -1 select everything.
          const std::int64_t last = n[2] < 0 ? size : std::clamp<std::int64_t>(n[2], first, size);
          page.editor->SetSelection(first, last);
          page.editor->view.ScrollCaretIntoView(last, false);
          if (page.widget) page.widget->update();
          return DemoOutcome::kDone;
        }
        std::int64_t start = 0, end = 0;
        page.editor->GetSelection(&start, &end);
        if (start > end) std::swap(start, end);
        std::string all = page.editor->GetText();
        start = std::clamp<std::int64_t>(start, 0, size);
        end = std::clamp<std::int64_t>(end, start, size);
        // Replaces the selection, or inserts at the caret when it is empty. With "R1 10k", 3 to 6
        // selected and "47k" to insert, the text becomes "R1 47k" and the caret goes to 3 + 3 = 6.
        // The swap above covers a selection whose start is the larger offset.
        all.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), ins.text);
        page.editor->SetText(all);
        const std::int64_t caret = start + static_cast<std::int64_t>(ins.text.size());
        page.editor->SetSelection(caret, caret);
        MarkEdited(page);
        return DemoOutcome::kDone;
      }
      case 75: {
        auto* list = qobject_cast<QListWidget*>(Control(DemoWindow(), n[0]));
        std::string wanted = ins.text;
        if (wanted == "Graph Background") {
          char buffer[256] = {};
          LoadResString(buffer, sizeof buffer, 2159);
          if (buffer[0]) wanted = buffer;
        }
        if (!list) return DemoOutcome::kError;
        const QList<QListWidgetItem*> found = list->findItems(QString::fromStdString(wanted), Qt::MatchFixedString);
        if (found.isEmpty()) return DemoOutcome::kError;
        // This instruction merely points at the item. The choice is kept for instruction 43, which
        // selects it and uses it up, so a second 43 without a new 75 is an error.
        state.choiceId = n[0];
        state.choiceText = wanted;
        state.hasChoice = true;
        // Scrolled first, because visualItemRect gives the item's place in the viewport at the
        // current scroll position.
        list->scrollToItem(found.front(), QAbstractItemView::PositionAtCenter);
        MoveTo(list->viewport(), list->visualItemRect(found.front()).center());
        state.Pause(5);
        return DemoOutcome::kDone;
      }
      case 43: {
        if (!state.hasChoice) return DemoOutcome::kError;
        state.hasChoice = false;
        auto* list = qobject_cast<QListWidget*>(Control(DemoWindow(), state.choiceId));
        if (!list) return DemoOutcome::kError;
        const QList<QListWidgetItem*> found =
            list->findItems(QString::fromStdString(state.choiceText), Qt::MatchExactly);
        if (found.isEmpty()) return DemoOutcome::kError;
        list->setCurrentItem(found.front());
        return DemoOutcome::kDone;
      }
      case 78: {
        QWidget* control = Control(DemoWindow(), n[0]);
        if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
          tabs->setCurrentIndex(n[1]);
          return DemoOutcome::kDone;
        }
        if (auto* bar = qobject_cast<QTabBar*>(control)) {
          bar->setCurrentIndex(n[1]);
          return DemoOutcome::kDone;
        }
        return DemoOutcome::kError;
      }
      case 73: {
        const int speed = state.speed;
        // The path is worked out inside MoveToID, so the speed can be put back before any of it
        // plays, and is put back even when the control is missing.
        state.speed = 100;
        const DemoOutcome moved = MoveToID(n[0], true);
        state.speed = speed;
        if (moved != DemoOutcome::kDone) return moved;
        LeftDown();
        LeftUp();
        state.Pause(5);
        return DemoOutcome::kDone;
      }
      case 35: {
        // A drag from one step inside the selection's top-left corner.
        CCirHostView* host = dynamic_cast<CCirHostView*>(GetTopDocView());
        if (!host || !host->CircuitDocument()) return DemoOutcome::kError;
        CCirWindowView* view = host->Window();
        SelectionBounds bounds;
        const bool selected = GetSelectionBounds(*host->CircuitDocument(), &bounds);
        // Without a selection the drag starts at grid (1, 1). A selection with left 10 and top 4
        // is taken at (11, 5), and for the numbers 20 and 12 the drag ends at (19, 11).
        const int gx = (selected ? bounds.grid.left : 0) + 1, gy = (selected ? bounds.grid.top : 0) + 1;
        MoveTo(view, GridInView(view, gx, gy));
        LeftDown();
        MoveTo(view, GridPoint(view, n[0] - 1, n[1] - 1) + panned_);
        LeftUp();
        state.Pause(4);
        return DemoOutcome::kDone;
      }
      case 38: {
        // Placed turned: the orientation is set while the button is down.
        CCirWindowView* view = CircuitWindow();
        if (!view) return DemoOutcome::kError;
        state.Pause(10);
        MoveTo(view, GridInView(view, n[0], n[1]));
        LeftDown();
        // The part the press began to place takes the orientation, once the
        // press has played.
        state.Event(kDemoTurnPlacedPart, n[2] & 7, 0);
        state.Pause(5);
        LeftUp();
        state.Pause(4);
        return DemoOutcome::kDone;
      }
      case 55: {
        auto* sheet = dynamic_cast<CPropertySheet2*>(QApplication::activeModalWidget());
        if (!sheet) sheet = dynamic_cast<CPropertySheet2*>(QApplication::activeWindow());
        if (!sheet) return DemoOutcome::kError;
        for (int i = 0; i < sheet->PageCount(); ++i)
          if (sheet->Page(i) && sheet->Page(i)->TemplateId() == n[0]) {
            sheet->SetActivePage(i);
            state.Pause(10);
            return DemoOutcome::kDone;
          }
        return DemoOutcome::kError;
      }
      case 57:
      case 58: {
        CFilterSheet* sheet = OpenFilterDesigner();
        QWidget* window = sheet;
        if (sheet && ins.op == 58) window = sheet->bodePlot.data();
        if (!window || !window->isVisible()) return DemoOutcome::kStop;
        window->raise();
        window->activateWindow();
        return DemoOutcome::kDone;
      }
      case 60:
      case 61: {
        CMDIView* top = GetTopDocView();
        if (!top) return DemoOutcome::kStop;
        auto* host = dynamic_cast<CCirHostView*>(top);
        if (!host || !host->CircuitDocument()) return DemoOutcome::kError;
        const ComponentItem* part = host->CircuitDocument()->circuit.FindPartByName(ins.text.c_str(), 1);
        if (!part) return DemoOutcome::kStop;
        // The part's place snapped to the nearest grid step.
        const auto snap = [](int v) { return static_cast<int>(std::lround(v / 8.0)); };
        CCirWindowView* view = host->Window();
        // Halves round away from zero: a part at x 20 is 2.5 steps and snaps to 3, one at 19 snaps
        // to 2.
        MoveTo(view, GridInView(view, snap(part->x), snap(part->y)));
        OptionalPause(ins.n[0]);
        if (ins.op == 61) {
          state.Pause(5);
          LeftDown();
          LeftUp();
          OptionalPause(ins.n[0]);
        }
        return DemoOutcome::kDone;
      }
      case 62: {
        // A page of a tab control holds the button.
        QWidget* page = Control(DemoWindow(), n[0]);
        if (auto* tabs = qobject_cast<QTabWidget*>(page)) page = tabs->currentWidget();
        else if (page && (qobject_cast<QAbstractButton*>(page) || qobject_cast<QLineEdit*>(page))) page = nullptr;
        if (!page) return DemoOutcome::kError;
        // The search is kept to the shown page, so a control with the same number on a hidden page
        // of the tab control is not taken.
        return ClickControl(n[1], true, page);
      }
      case 66: {
        CurrentAnalysisState& analysis = CurrentAnalysis();
        auto* circuit = dynamic_cast<CCirDoc*>(analysis.circuitDocument);
        if (circuit && analysis.currentKind >= 0)
          if (OptimizeDocument* optimize = OptimizeDocumentOf(circuit->Analysis(analysis.currentKind)))
            optimize->problem.Reset();
        return DemoOutcome::kDone;
      }
      case 76: {
        const PageEditor page = ViewTextEditor();
        if (!page.editor || !page.widget) return DemoOutcome::kError;
        // The script counts lines and columns from 1. The caret is set directly and then clicked
        // at as well, so the click has to land on the same character; its cell is therefore read
        // after the scrolling.
        const std::int64_t at = EditorOffset(*page.editor, n[0] - 1, n[1] - 1);
        page.editor->SetSelection(at, at);
        page.editor->view.ScrollCaretIntoView(at, false);
        page.editor->view.CaretFromOffset();
        page.widget->update();
        const TextCell cell = page.editor->view.caretCell;
        // Column 12 with 2 columns scrolled off and characters 8 pixels wide gives x 80; row 3
        // with lines of 16 pixels gives y 56, the middle of the line. A caret left of the visible
        // part gives x 0.
        const int x = static_cast<int>(std::max<std::int64_t>(0, cell.column - page.editor->view.hScroll)) *
                      page.widget->charWidth;
        const int y = cell.row * page.widget->lineHeight + page.widget->lineHeight / 2;
        MoveTo(page.widget, QPoint(x, y));
        state.Pause(5);
        LeftDown();
        LeftUp();
        OptionalPause(n[2]);
        return DemoOutcome::kDone;
      }
      case 77: {
        // The path found through its group prefix or the search folders;
        // one not found is typed as the script gives it.
        std::string path = ins.text;
        std::string found = path;
        if (FindFileInPaths(found, kPathData) == 0) path = found;
        return SetFocusedText(path);
      }
      default:
        // An opcode the table does not have: stop without a message.
        return DemoOutcome::kStop;
    }
  }

  // ---- playing one event: posted, so that a modal loop the input opens
  // runs outside the tick and keeps the timer playing into it.
  static void Send(QWidget* target, QEvent* event) { QCoreApplication::postEvent(target, event); }
  // The widget that took the last press. It gets the moves and the release as well, even when the
  // pointer has left it, so a drag stays with one widget.
  QPointer<QWidget> pressed;
  // Far enough back that the first press is not taken for the second of a double click: even at
  // clock time 0 the gap is 1000, above the limit of 500.
  qint64 lastPress = -1000;
  QPoint lastPressAt;
  void PlayMouse(const DemoEvent& e) {
    const QPoint global(e.a, e.b);
    home = global;
    // An open popup takes the pointer's input, as the system gives it; a
    // menu hands what lies over its menu bar on to the bar.
    QWidget* target = QApplication::activePopupWidget();
    if (target && !target->geometry().contains(global))
      if (QMenuBar* bar = MainMenuBar(); bar && bar->rect().contains(bar->mapFromGlobal(global))) target = bar;
    // The order of the tries is popup, mouse grabber, pressed widget, widget under the point, and
    // the first that exists gets the event. A new press skips the pressed widget and looks for its
    // own target.
    if (!target) target = QWidget::mouseGrabber();
    if (!target && pressed && e.kind != kDemoLeftDown && e.kind != kDemoRightDown) target = pressed;
    if (!target) target = QApplication::widgetAt(global);
    if (!target) return;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (e.kind) {
      case kDemoLeftDown: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
      case kDemoLeftUp: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
      case kDemoRightDown: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
      case kDemoRightUp: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
      default: break;
    }
    if (type == QEvent::MouseButtonPress) held |= button;
    const Qt::KeyboardModifiers modifiers =
        ((DemoPlayer().keyFlags & 8) ? Qt::ControlModifier : Qt::NoModifier) |
        ((DemoPlayer().keyFlags & 4) ? Qt::ShiftModifier : Qt::NoModifier);
    const QPointF local = target->mapFromGlobal(QPointF(global));
    // Two quick presses at one point are a double click, as the system makes them.
    const qint64 now = clock.elapsed();
    // A second left press 300 ms after the first and 2 and 1 pixels away, a distance of 3, becomes
    // a double click; at 2 and 2 the distance is 4 and it stays a press. lastPress is then set
    // back, so a third quick press counts as a first one.
    if (type == QEvent::MouseButtonPress && button == Qt::LeftButton && now - lastPress < 500 &&
        (global - lastPressAt).manhattanLength() < 4) {
      Send(target, new DemoMouseEvent(QEvent::MouseButtonDblClick, local, QPointF(global), button, held, modifiers));
      lastPress = -1000;
    } else {
      Send(target, new DemoMouseEvent(type, local, QPointF(global), button, held, modifiers));
      if (type == QEvent::MouseButtonPress && button == Qt::LeftButton) {
        lastPress = now;
        lastPressAt = global;
      }
    }
    if (type == QEvent::MouseButtonPress) pressed = target;
    if (type == QEvent::MouseButtonRelease) {
      held &= ~button;
      if (!held) pressed = nullptr;
    }
  }
  void PlayKey(const DemoEvent& e) {
    if ((e.a & 0xFF) == 18) {  // Alt of a chord: held as the modifier of the keys between
      altHeld = e.kind == kDemoKeyDown || e.kind == kDemoSysKeyDown;
      return;
    }
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QtKeyFromHotKeyCode(static_cast<std::uint16_t>(e.a & 0xFF), &key, &modifiers);
    if (!key) {
      DemoErrorStop();
      return;
    }
    QWidget* target = QApplication::focusWidget();
    if (!target) target = ActiveOwnWindow();
    if (!target) return;
    const bool down = e.kind == kDemoKeyDown || e.kind == kDemoSysKeyDown;
    QString text;
    // Qt's key codes for letters are those of the capitals, so Key_A carries the text "a". Keys
    // outside the printable range, such as the arrows, have no text.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) text = QChar(key).toLower();
    Send(target, new DemoKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, key,
                                  (DemoPlayer().altDown || altHeld) ? Qt::AltModifier : Qt::NoModifier, text));
  }

  // ---- the orderly stop, one stage a tick
  QPointer<QWidget> escapedModal_;
  // Called once a tick after a stop. Stage 0 closes a popup and sends Esc to the modal dialog,
  // stage 1 cancels that dialog if it is still in front, and the next call sets finished. The gap
  // between stages lets the event loop deliver what was posted. StartDemo sets stopStage back to
  // 0.
  void StopStep() {
    if (state.returnedAtTop) {
      state.finished = true;
      return;
    }
    switch (stopStage++) {
      case 0:
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) {
          QWidget* focus = modal->focusWidget() ? modal->focusWidget() : modal;
          for (int i = 0; i < 2; ++i) {
            Send(focus, new DemoKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            Send(focus, new DemoKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
          }
          escapedModal_ = modal;
        }
        return;
      case 1:
        noteShown = false;
        // A dialog whose focused control kept the Esc keys (a tree, a list)
        // is cancelled as its Cancel would: the tour never leaves one open.
        if (escapedModal_ && escapedModal_ == QApplication::activeModalWidget()) {
          if (auto* dialog = dynamic_cast<CDialog2*>(escapedModal_.data())) {
            QPointer<CDialog2> guard = dialog;
            // Run from the event loop, so the dialog is not closed inside this tick. guard is
            // tested before OnCommand and again after it, since the cancel may have deleted the
            // dialog; close is the fallback when the command returns false.
            QTimer::singleShot(0, dialog, [guard] {
              if (guard && !guard->OnCommand(kIdCancel) && guard) guard->close();
            });
          } else if (auto* plain = qobject_cast<QDialog*>(escapedModal_.data())) {
            QTimer::singleShot(0, plain, [plain] { plain->reject(); });
          }
        }
        escapedModal_ = nullptr;
        return;
      default:
        state.finished = true;
    }
  }

  void Tick() {
    DemoPlayerState& demo = DemoPlayer();
    // True for a tick that comes in while another is still running, or while busyCounter holds the
    // playing. Esc still counts then: it marks the tour as finished and ends it here, or, with
    // busyCounter set, leaves the end to the first free tick.
    if (demo.tickInProgress || demo.busyCounter != 0) {
      if (escapePressed) {
        escapePressed = false;
        state.stopRequested = demo.stopRequested = 1;
        state.finished = true;
        if (demo.busyCounter == 0) EndDemo(true);
      }
      return;
    }
    if (interpreting || !demo.running) return;
    demo.tickInProgress = 1;
    // Clears the flag on each way out of the function; a return that left it set would turn away
    // the later ticks at the test above.
    struct Clear {
      ~Clear() { DemoPlayer().tickInProgress = 0; }
    } clear;
    if (!noteShown) noteDismissed = false;
    if (demo.stopRequested) state.stopRequested = true;
    if (escapePressed && !state.stopRequested) {
      escapePressed = false;
      waitUntil = 0;
      paused = false;
      state.stopRequested = true;
      demo.stopRequested = 1;
      // Buttons the tour holds are let go at once, past the queue, so that a drag cut off by Esc
      // does not leave a widget believing the button is down.
      if (held & Qt::LeftButton) PlayMouse(DemoEvent{kDemoLeftUp, state.path.curX, state.path.curY, 0, nullptr});
      if (held & Qt::RightButton) PlayMouse(DemoEvent{kDemoRightUp, state.path.curX, state.path.curY, 0, nullptr});
    }
    const qint64 now = clock.elapsed();
    if (waitUntil) {
      if (state.stopRequested || noteDismissed) waitUntil = 0;
      if (waitUntil && noteShown && spacePressed) {
        spacePressed = false;
        waitUntil = 0;
        paused = false;
        noteDismissed = true;
      } else if (waitUntil && (paused || waitUntil > now)) {
        // Pause or P switches the pause on and off, while Space just ends it. Both flags are
        // cleared so that a press does not count twice, and any rest of the wait still has to pass
        // after the pause.
        if (pausePressed) paused = !paused;
        if (paused && spacePressed) paused = false;
        pausePressed = spacePressed = false;
        return;
      } else {
        waitUntil = 0;
      }
    }
    if (state.error) {
      RemoveHooks();
      ReportText(nullptr, 0, "%s", kDemoErrorText);
      EndDemo(true);
      return;
    }
    // Tested before stopRequested, because after StopStep both are set; the other way round
    // StopStep would be called again and again and the tour would not end.
    if (state.finished) {
      paused = false;
      EndDemo(true);
      return;
    }
    if (state.stopRequested) {
      StopStep();
      return;
    }
    // Instructions that queue nothing are run one after another in the same tick, until one gives
    // events to play. A stop or error raised by one is left to the next tick, which handles it
    // above.
    while (state.queue.Empty() && !ended) {
      interpreting = true;
      InterpretDemoStep(state, *this);
      interpreting = false;
      if (state.stopRequested || state.finished || state.error) return;
    }
    if (state.queue.Empty()) return;
    DemoEvent& event = state.queue.Front();
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry()
                                                          : QRect(0, 0, 1 << 16, 1 << 16);
    // Relies on the mouse kinds being numbered without others between them. QRect's right edge is
    // the last pixel inside, so on a screen 1920 wide, from 0, x 1920 still passes and 1921 starts
    // the orderly stop.
    if (event.kind >= kDemoMouseMove && event.kind <= kDemoRightUp &&
        (event.a > screen.right() + 1 || event.b > screen.bottom() + 1 || event.a < screen.left() ||
         event.b < screen.top())) {
      if (VerboseLevel() > 0)
        VerboseLog("Error mouse out of range X=%d Y=%d %d\n", event.a, event.b, state.queue.ReadIndex());
      state.stopRequested = true;
      return;
    }
    const int delay = event.delay;
    // The delay is taken off the event while it is still in the queue. If a pause holds the event
    // back now, it later plays without having the same delay counted again.
    event.delay = 0;
    if (pausePressed) paused = !paused;
    pausePressed = false;
    if (paused) {
      waitUntil = now + std::max(delay, 1000);
      return;
    }
    const DemoEvent played = event;
    state.queue.Pop();
    if (played.kind == kDemoWait) {
      waitUntil = now + delay;  // the event's own delay, taken off it above
      lastTick = now;
      return;
    }
    // The delay counts from the event before this one: with that at 1000, now at 1010 and a delay
    // of 30, the next event waits until 1030, not 1040, so lateness of the timer does not add up.
    // lastTick must be read here before the next line changes it.
    if (delay != 0 && lastTick + delay != now) waitUntil = lastTick + delay;
    lastTick = now;
    if (played.kind == kDemoTurnPlacedPart) {
      if (CCirWindowView* view = CircuitWindow(); view && view->Input().placing) {
        DrawingItem* part = view->Input().placing;
        // The low three bits hold the orientation and the others are kept: 26 turned to 5 becomes
        // 24 + 5 = 29.
        part->rotation = static_cast<std::int16_t>((part->rotation & ~7) | (played.a & 7));
        part->boundsDirty = 1;
        view->update();
      }
    } else if (played.kind >= kDemoKeyDown && played.kind <= kDemoSysKeyUp)
      PlayKey(played);
    else if (played.kind >= kDemoMouseMove && played.kind <= kDemoRightUp)
      PlayMouse(played);
  }
};

Player& ThePlayer() {
  if (!g_player) g_player = new Player;
  return *g_player;
}

int Weekday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_wday;
}

}  // namespace

// Stays true after EndDemo until OnDemoFinished has given everything back, and through a restart.
bool DemoRunning() { return DemoPlayer().running != 0; }
void SetDemoScriptFolder(const std::string& folder) { g_scriptFolder = folder; }
// When on, the main window is closed at the end of a demonstration, and also when the menus cannot
// be aligned.
void SetDemoStartMode(bool on) { g_demoMode = on; }
void SetDemoInputWatchRefused(bool refused) { g_hookRefused = refused; }

// What is taken from the user's desk is skipped on a restart, because those things are already
// aside and taking them again would keep the tour's state as the user's. The desk and the script
// come before the timer, and running is set last.
void StartDemo(int topic) {
  Player& p = ThePlayer();
  // A restart keeps the user's documents put aside.
  const bool wasRunning = DemoPlayer().running != 0;
  if (wasRunning) {
    // restart makes EndDemo call OnDemoFinished directly, and with restore false that closes the
    // tour's windows and returns before anything is given back.
    p.state.restart = true;  // ended at once, without giving anything back
    EndDemo(false);
  }
  CMainFrame* frame = MainFrame();
  if (!frame) return;
  if (!AlignMenusLeft()) {
    RestoreMenuAlignment();
    ReportMessage(nullptr, 0, "E", 13306);
    if (g_demoMode) frame->close();
    return;
  }
  const QPoint centre = frame->mapToGlobal(frame->rect().center());
  p.state.path.curX = p.state.path.lastEndX = centre.x();
  p.state.path.curY = p.state.path.lastEndY = centre.y();
  p.home = centre;
  const std::string folder = g_scriptFolder.empty() ? ProgramFolder() : g_scriptFolder;
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += kDemoScriptFile;
  // From here every way out goes through EndDemo, which gives them back.
  p.ended = false;
  p.state.restart = false;
  g_keepOpenWindows = false;
  // Taken before the documents are closed and given back after they are reopened, so whatever both
  // do to the list is overwritten.
  if (!wasRunning) KeepRecentFiles();
  if (!wasRunning && !SaveOpenDocuments()) {
    // The end still leads to RestoreOpenDocuments for what was put aside before the failure, while
    // this flag keeps the rest from being closed.
    g_keepOpenWindows = true;
    EndDemo(true);
    return;
  }
  if (!wasRunning) EnterFactoryState(frame);
  // The palettes are put away while the demonstration has the screen (a
  // restart keeps them away); the end brings back exactly those.
  if (!wasRunning) HidePaletteBars(kHideForDemo);
  const int code = ReadDemoScript(path, &p.state.script);
  if (code != 0) {
    ReportMessage(nullptr, 0, "E%s", code, path.c_str());
    EndDemo(true);
    return;
  }
  p.state.demoMode = g_demoMode;
  p.state.weekday = Weekday();
  p.state.mainWindow = frame;
  // The menus may have been made again since the last demonstration.
  p.walk = DemoMenuWalk{};
  p.walk.Reset(Player::TopMaximised());
  if (!p.state.Start(topic)) {
    // A topic the script does not have cannot be played.
    ReportText(nullptr, 0, "%s", kDemoErrorText);
    EndDemo(true);
    return;
  }
  DemoPlayerState& demo = DemoPlayer();
  demo.busyCounter = 0;
  // EndDemo leaves this set, and Tick copies it into state.stopRequested, so a start that kept it
  // would begin the orderly stop at its first tick.
  demo.stopRequested = 0;
  DemoProblemText().clear();
  p.frontWindowError = false;
  p.noteShown = p.paused = p.noteDismissed = false;
  p.escapePressed = p.pausePressed = p.spacePressed = false;
  p.waitUntil = 0;
  p.stopStage = 0;
  p.timer.start();
  if (!p.timer.isActive() || !p.Hook()) {
    // Without its timer or its watch on the input the tour cannot play:
    // everything is given back at once.
    ReportMessage(nullptr, 0, "E", p.timer.isActive() ? 13299 : 13298);
    p.RemoveHooks();
    EndDemo(true);
    return;
  }
  // Set last: while it is 0 Tick returns without playing, so on a first start a message shown
  // above is not disturbed by a timer that already runs.
  demo.running = 1;
}

// Stops the playing but leaves the giving back to OnDemoFinished, which reads the restore value
// kept here. On a restart that is called directly, as StartDemo goes on right after. Otherwise a
// command is posted to the main window, so that it runs from the event loop and not inside the
// tick that brought the end.
void EndDemo(bool restore) {
  Player& p = ThePlayer();
  const bool restart = p.state.restart;
  p.state.restart = false;
  if (p.ended) return;
  if (p.noteShown) p.noteShown = false;
  p.state.stopRequested = true;
  DemoPlayer().stopRequested = 1;
  p.RemoveHooks();
  p.state.script = DemoScript{};
  p.state.queue.Clear();
  p.restore = restore;
  CancelToolDialogs();
  if (restart) {
    OnDemoFinished();
  } else if (CMainFrame* frame = MainFrame()) {
    QPointer<CMainFrame> guard = frame;
    QTimer::singleShot(0, frame, [guard] {
      if (guard) guard->OnCommand(kDemoFinishedCommand);
    });
  }
  p.ended = true;
  RestoreMenuAlignment();
}

void OnDemoNote() {
  Player& p = ThePlayer();
  // While the message box runs, the flag lets the user's mouse and the closing keys through the
  // filter and makes ActiveWindowIsOwn accept the box. It has to be cleared afterwards, or the
  // user's clicks would go on reaching the program during the tour.
  p.noteShown = true;
  const std::string caption = p.state.noteTitle.empty() ? "Orvane 11 Demo" : p.state.noteTitle;
  ReportMessage(nullptr, 0, "%SZ", (caption + "\n" + p.state.noteText).c_str());
  p.noteShown = false;
}

void OnDemoFinished() {
  Player& p = ThePlayer();
  // The demonstration's own windows go without asking; then the user's
  // come back (before the running flag clears, so the recent-file list
  // keeps the user's files).
  if (!g_keepOpenWindows)
    for (CMDIView* view : OpenFileViews()) CloseWithoutAsking(view);
  g_keepOpenWindows = false;
  if (!p.restore) return;  // a restart: the next start plays with them still aside
  // The order matters: the factory state is left before the user's documents open again, and the
  // recent files come after them, so that reopening does not change the list the user gets back.
  LeaveFactoryState(MainFrame());
  RestoreOpenDocuments();
  GiveBackRecentFiles();
  RestorePaletteBars(kHideForDemo);
  // From here DemoRunning() is false, before a message is shown or the window closed. The two key
  // fields are cleared with it, since played events take their modifiers from them.
  DemoPlayer().running = 0;
  DemoPlayer().keyFlags = 0;
  DemoPlayer().altDown = 0;
  if (p.frontWindowError) {
    p.frontWindowError = false;
    ReportText(nullptr, 0, "%s", kFrontWindowText);
  }
  if (!DemoProblemText().empty()) {
    // Copied first, as clearing the shared text would empty the message, and cleared before the
    // report, so that a problem is shown once.
    const std::string problem = DemoProblemText();
    DemoProblemText().clear();
    ReportText(nullptr, 0,
               "The Demo can not be run until the following problem is resolved.\n\n%s\n\nThe Demo has now stopped.",
               problem.c_str());
  }
  if (g_demoMode)
    if (CMainFrame* frame = MainFrame()) frame->close();
}

}  // namespace orvx
