/*
 * Carries the common life of a dialog: building controls from a template, initialising, running
 * commands, placing the window and ending it. The first show event runs Initialize, which makes
 * the controls before OnInitDialog, so that a derived dialog can look them up by id there. Button
 * clicks and accelerator keys meet in OnCommand, apart from the OK and Cancel buttons, which
 * accept or reject. The ending methods save the position while the window still stands, then end
 * the dialog. A locked list tracks open top-level dialogs; the modal count and the tool dialog are
 * unlocked and belong to the main thread.
 */
#include "desktop/gui/dialog2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>
#include <mutex>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/list_ctrl2.h"
#include "desktop/gui/virtual_keys.h"

namespace orvx {

namespace {

QString ControlName(int id) { return QString::number(id); }

std::mutex g_openDialogsLock;
// In order of registration, the newest last, which is the one TopOpenDialog returns. The list does
// not own the windows, so a dialog must leave it before it is destroyed; the destructor of
// CDialog2 sees to that.
std::vector<QWidget*> g_openDialogs;
int g_modalDialogs = 0;           // main thread only
QWidget* g_toolDialog = nullptr;  // main thread only

std::string Caption(const QWidget* w) { return w->windowTitle().toStdString(); }

RectI FrameRect(const QWidget* w, QPoint topLeft) {
  const QRect frame = w->frameGeometry();
  return {topLeft.x(), topLeft.y(), topLeft.x() + frame.width(), topLeft.y() + frame.height()};
}

// QPlainTextEdit is not derived from QTextEdit, so both have to be tested.
bool IsEditControl(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w);
}

// The first entry with the key wins. 0 means no match, which lets callers try one table after
// another.
int FindAccelerator(DialogAcceleratorTable table, std::uint16_t key) {
  for (const DialogAccelerator& a : DialogHost().Accelerators(table))
    if (a.key == key) return a.command;
  return 0;
}

QString ConvertCase(const QString& text, bool upper) {
  const QLocale locale;
  return upper ? locale.toUpper(text) : locale.toLower(text);
}

// Converts the selection of a plain or rich text box and selects the result.
template <typename Box>
void ConvertBoxSelection(Box* box, bool upper) {
  // textCursor() returns a copy: the edits through it change the text, but the box shows the new
  // selection only after setTextCursor.
  QTextCursor cursor = box->textCursor();
  if (box->isReadOnly() || !cursor.hasSelection()) return;
  const int start = cursor.selectionStart();
  const QString converted = ConvertCase(cursor.selectedText(), upper);
  cursor.insertText(converted);
  cursor.setPosition(start);
  // The end comes from the converted text because changing case can change the length: "straße"
  // has 6 characters, "STRASSE" 7, so a selection starting at 3 then ends at 10 instead of 9.
  cursor.setPosition(start + static_cast<int>(converted.size()), QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
  box->ensureCursorVisible();
}

}  // namespace

void RegisterOpenDialog(QWidget* window) {
  // Embedded dialogs are not windows and stay out of the list. A window registered twice keeps its
  // first place.
  if (!window || !window->isWindow()) return;
  const std::lock_guard<std::mutex> lock(g_openDialogsLock);
  if (std::find(g_openDialogs.begin(), g_openDialogs.end(), window) == g_openDialogs.end())
    g_openDialogs.push_back(window);
}

// Does nothing for a window that is not listed, so DoModal, CloseModeless and the destructor can
// each call it for the same dialog.
void UnregisterOpenDialog(QWidget* window) {
  const std::lock_guard<std::mutex> lock(g_openDialogsLock);
  g_openDialogs.erase(std::remove(g_openDialogs.begin(), g_openDialogs.end(), window), g_openDialogs.end());
}

QWidget* TopOpenDialog() {
  const std::lock_guard<std::mutex> lock(g_openDialogsLock);
  return g_openDialogs.empty() ? nullptr : g_openDialogs.back();
}

int ModalDialogCount() { return g_modalDialogs; }
// Counts modal loops that do not go through DoModal; each caller must take back what it added, as
// DoModal does around exec().
void RegisterModalLoop(int delta) { g_modalDialogs += delta; }

QWidget* CurrentToolDialog() { return g_toolDialog; }
void SetCurrentToolDialog(QWidget* dialog) { g_toolDialog = dialog; }

void CloseToolDialogs() {
  if (QWidget* calculator = DialogHost().CalculatorDialog()) calculator->close();
  if (QWidget* find = DialogHost().FindReplaceDialog()) find->close();
}

CDialog2::CDialog2(int templateId, QWidget* parent)
    : QDialog(parent), templateId_(templateId), helpContext_(templateId) {}

CDialog2::CDialog2(int templateId, PointI* positionStore, QWidget* parent)
    : QDialog(parent), templateId_(templateId), helpContext_(templateId), positionStore_(positionStore) {}

CDialog2::CDialog2(int templateId, QWidget* parent, RectI* rectStore)
    : QDialog(parent), templateId_(templateId), helpContext_(templateId), rectStore_(rectStore) {}

CDialog2::CDialog2(PointI* positionStore)
    : QDialog(nullptr), templateId_(0), helpContext_(0), positionStore_(positionStore) {}

CDialog2::CDialog2(RectI* rectStore)
    : QDialog(nullptr), templateId_(0), helpContext_(0), rectStore_(rectStore) {}

CDialog2::~CDialog2() {
  UnregisterOpenDialog(this);
  if (g_toolDialog == this) g_toolDialog = nullptr;
}

bool CDialog2::IsChildDialog() const { return !isWindow(); }

bool CDialog2::OnInitDialog() {
  MathGuardScope guard;
  try {
    // Equal minimum and maximum sizes mean a fixed size, as BuildControls sets for a dialog
    // without a rectangle store; such a dialog gets no grip.
    if (minimumSize() != maximumSize()) CreateGrip();
    DialogHost().CancelViewTracking();
    if (!QApplication::windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());
    // An embedded dialog is placed by its parent, so it is neither listed nor moved to a stored
    // position.
    if (!IsChildDialog()) {
      RegisterOpenDialog(this);
      RestorePosition();
    }
    DialogHost().ApplyColourSpelling(this);
    if (VerboseLevel() == 1) VerboseLog("Enter Dialog %s\n", Caption(this).c_str());
  } catch (std::exception& e) {
    // A standard exception ends the rest of the initialisation but not the dialog: it is reported
    // without a message box, and the method still returns true.
    AppendErrorStack(e, "CDialog2::OnInitDialog");
    std::string text;
    GetExceptionText(text, e);
    // The text may carry a file name or an expression with '%': never a format.
    ReportText(nullptr, kReportNeverDialog | kReportNoDialogInRun, "%s", text.c_str());
  }
  return true;
}

void CDialog2::OnOK() {
  if (VerboseLevel()) VerboseLog("Ok Dialog %s\n", Caption(this).c_str());
  // Saved before accept(), while the frame still has its place on the screen. The qualified call
  // below goes straight to QDialog and cannot come back through an override of accept.
  SavePosition();
  QDialog::accept();
  DialogHost().UpdateActiveCircuitView();
}

void CDialog2::OnCancel() {
  if (VerboseLevel()) VerboseLog("Cancel Dialog %s\n", Caption(this).c_str());
  SavePosition();
  // Callers tell Cancel by IDCANCEL (2); the framework's own code is 0.
  done(kIdCancel);
  DialogHost().UpdateActiveCircuitView();
}

void CDialog2::EndDialog(int result) {
  if (VerboseLevel() == 1) VerboseLog("EndDialog %s\n", Caption(this).c_str());
  SavePosition();
  done(result);
  DialogHost().UpdateActiveCircuitView();
}

void CDialog2::CloseModeless(bool reactivateMainWindow) {
  if (VerboseLevel()) VerboseLog("%s OnClose\n", Caption(this).c_str());
  // Taken off the list at once, since the object itself lives on until the event loop runs the
  // deletion; TopOpenDialog must not return a dialog that is closing.
  if (!IsChildDialog()) UnregisterOpenDialog(this);
  // Only this dialog is forgotten: closing another modeless dialog leaves
  // the tool dialog served.
  if (g_toolDialog == this) g_toolDialog = nullptr;
  hide();
  // Deferred, so that a dialog can close itself from one of its own event handlers.
  deleteLater();
  if (reactivateMainWindow)
    if (QWidget* main = WidgetOf(Services::ReportHost().MainWindow())) {
      main->raise();
      main->activateWindow();
    }
}

// Looks in the edit table first, but only while a text box has the focus, so there an edit command
// takes precedence over a dialog command on the same key. The run table comes last and only for
// dialogs with extraAccelerators_. 0 means the key stands for no command.
int CDialog2::TranslateAccelerator(std::uint16_t key) const {
  if (key == 0) return 0;
  if (IsEditControl(focusWidget()))
    if (const int command = FindAccelerator(DialogAcceleratorTable::Edit, key)) return command;
  if (const int command = FindAccelerator(DialogAcceleratorTable::Dialog, key)) return command;
  if (extraAccelerators_)
    if (const int command = FindAccelerator(DialogAcceleratorTable::Run, key)) return command;
  return 0;
}

bool CDialog2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* target = qobject_cast<QWidget*>(watched);
    // The filter sits on the application and sees the key presses of all windows, so each dialog
    // must pick out its own. An embedded dialog is not the window of its controls and leaves their
    // keys alone.
    if (target && target->window() == this) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int command = TranslateAccelerator(HotKeyCodeFromQtKey(key->key(), key->modifiers()));
      // A key is swallowed only when its command was handled; otherwise it goes on to the focused
      // control.
      if (command && OnCommand(command)) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// True means handled. An override deals with its own ids and passes the others on to here, as the
// colour popup does.
bool CDialog2::OnCommand(int id) {
  switch (id) {
    case kCmdHelpDialog:
      return OnHelp();
    case kCmdRunPlot:
      return OnStart();
    case kCmdSelectAll:
      return OnEditSelectAll();
    case kCmdUpperCase:
      return OnUpperCase();
    case kCmdLowerCase:
      return OnLowerCase();
    default:
      return false;
  }
}

bool CDialog2::OnHelp() {
  Services::Help().ShowHelpContext(helpContext_);
  return true;
}

bool CDialog2::OnStart() {
  OnOK();
  // Sent after OnOK, so that an override that stores the dialog's values there has done so before
  // the run starts. While a run is active the dialog just closes.
  if (!Services::ReportHost().AnalysisRunActive()) DialogHost().PostMainCommand(kCmdRunPlot);
  return true;
}

// False when the focus is not in a text box, so that the key still reaches, for example, a list
// with its own way of selecting everything.
bool CDialog2::OnEditSelectAll() {
  QWidget* focus = focusWidget();
  if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
    edit->selectAll();
    return true;
  }
  if (auto* box = qobject_cast<QPlainTextEdit*>(focus)) {
    box->selectAll();
    box->ensureCursorVisible();
    return true;
  }
  if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
    rich->selectAll();
    return true;
  }
  return false;
}

// Returns true whenever a text box has the focus, even if it is read-only or has nothing selected:
// the command counts as handled and the text stays as it is. insert() replaces the selection,
// which is then set again over the converted text.
bool CDialog2::ConvertSelectionCase(bool upper) {
  QWidget* focus = focusWidget();
  if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
    if (edit->isReadOnly() || !edit->hasSelectedText()) return true;
    const int start = edit->selectionStart();
    const QString converted = ConvertCase(edit->selectedText(), upper);
    edit->insert(converted);
    edit->setSelection(start, static_cast<int>(converted.size()));
    return true;
  }
  if (auto* box = qobject_cast<QPlainTextEdit*>(focus)) {
    ConvertBoxSelection(box, upper);
    return true;
  }
  if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
    ConvertBoxSelection(rich, upper);
    return true;
  }
  return false;
}

// The count is raised for just as long as exec() runs. The dialog is taken off the open list here
// because the object, often a local of the caller, may live on after it closes.
int CDialog2::DoModal() {
  ++g_modalDialogs;
  const int result = exec();
  UnregisterOpenDialog(this);
  --g_modalDialogs;
  return result;
}

int CDialog2::HintHeight() const { return hintBar_ && hintBar_->Window() ? hintBar_->Height() : 0; }

void CDialog2::CreateHintBar() {
  if (hintBar_) return;
  hintBar_ = DialogHost().CreateHintBar(this);
  // The bar is the dialog's control 59393, as dialog code finds it.
  if (QWidget* bar = hintBar_ ? hintBar_->Window() : nullptr) bar->setObjectName(ControlName(kHintBarId));
}

void CDialog2::SavePosition() {
  // A demonstration leaves the user's stores as they were.
  if (Services::ReportHost().DemoRunning()) return;
  const QRect frame = frameGeometry();
  if (positionStore_) *positionStore_ = {frame.x(), frame.y()};
  // The stored rectangle leaves the hint line out; restoring adds it back.
  if (rectStore_)
    *rectStore_ = {frame.x(), frame.y(), frame.x() + frame.width(),
                   frame.y() + frame.height() - HintHeight()};
}

// The hint line's height is added to a local copy, so restoring leaves the store untouched. With a
// line of 20 pixels, a frame from y 100 to 400 is stored with bottom 380 and comes back as 400.
void CDialog2::RestorePosition() {
  if (!rectStore_) {
    Place(positionStore_, nullptr);
    return;
  }
  RectI rect = *rectStore_;
  rect.bottom += HintHeight();
  Place(positionStore_, &rect);
}

// A new store places the window at once. Null leaves the window where it is, and SavePosition then
// writes no rectangle.
void CDialog2::SetRectStore(RectI* rectStore) {
  if (rectStore) {
    RectI rect = *rectStore;
    rect.bottom += HintHeight();
    Place(nullptr, &rect);
  }
  rectStore_ = rectStore;
}

void CDialog2::Place(const PointI* position, const RectI* rect) {
  const DialogPlacement placement = PlaceWindow(Services::Monitors().Monitors(), position, rect);
  if (placement.centre) {
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
      move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    return;
  }
  // Tells moveEvent that the move is the program's own, so it is not checked and undone.
  restoringMove_ = true;
  if (placement.resize)
    resize(placement.width - (frameGeometry().width() - width()),
           placement.height - (frameGeometry().height() - height()));
  move(placement.corner.x, placement.corner.y);
  restoringMove_ = false;
}

void CDialog2::CreateGrip() {
  if (!grip_) grip_ = std::make_unique<CGripper>(this);
}

void CDialog2::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // Only moves of a visible top-level dialog are checked; the flag also stops the corrective move
  // below from being examined in its turn.
  if (restoringMove_ || IsChildDialog() || !isVisible()) return;
  // A move that would leave less than 10 pixels on the screen is undone.
  if (!MoveKeepsWindowOnScreen(Services::Monitors().Monitors(), FrameRect(this, event->pos()))) {
    restoringMove_ = true;
    move(event->oldPos());
    restoringMove_ = false;
  }
}

void CDialog2::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (grip_) grip_->Reposition();
  if (hintBar_ && hintBar_->Window() && DialogHost().StatusBarShown()) hintBar_->LayOut();
  if (!anchors_.Entries().empty()) anchors_.Resize();
}

int CDialog2::UnitsToPixelsX(int units) const {
  // The horizontal base unit is the average width of the Latin letters.
  const QFontMetrics metrics(font());
  // Dividing the 52 letters' width by 26 gives twice the average, and adding 1 before halving
  // rounds it: 390 pixels give 15, then 16 / 2 = 8. With that average, 50 units make 100 pixels.
  const int average =
      (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
           26 +
       1) /
      2;
  return units * average / 4;
}

int CDialog2::UnitsToPixelsY(int units) const { return units * QFontMetrics(font()).height() / 8; }

void CDialog2::BuildControls() {
  // Without a template the dialog keeps its size and title and gets no controls from here.
  const DialogTemplate* t = FindDialogTemplate(templateId_);
  if (!t) return;
  setWindowTitle(QString::fromLatin1(t->caption));
  // A dialog that stores its rectangle is resizable.
  if (rectStore_)
    resize(UnitsToPixelsX(t->width), UnitsToPixelsY(t->height));
  else
    setFixedSize(UnitsToPixelsX(t->width), UnitsToPixelsY(t->height));
  for (const DialogControl& c : t->controls) {
    const QString text = QString::fromLatin1(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::Static:
        w = new QLabel(text, this);
        break;
      case ControlKind::Edit:
        w = new QLineEdit(text, this);
        break;
      case ControlKind::SpinButton:
        w = new QSpinBox(this);
        break;
      case ControlKind::Radio: {
        auto* radio = new QRadioButton(text, this);
        radio->setAutoExclusive(false);  // groups are made by the dialog code
        w = radio;
        break;
      }
      case ControlKind::GroupBox:
        w = new QGroupBox(text, this);
        break;
      case ControlKind::CheckBox:
        w = new QCheckBox(text, this);
        break;
      case ControlKind::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(text, this);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        w = edit;
        break;
      }
      case ControlKind::RichEdit: {
        auto* edit = new QTextEdit(this);
        edit->setPlainText(text);
        edit->setReadOnly(true);
        w = edit;
        break;
      }
      case ControlKind::Button:
      case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(c.kind == ControlKind::DefaultButton);
        // Copied because the lambda runs long after this pass of the loop; it must carry the id by
        // value.
        const int id = c.id;
        if (id == kIdOk)
          connect(button, &QPushButton::clicked, this, [this] { accept(); });
        else if (id == kIdCancel)
          connect(button, &QPushButton::clicked, this, [this] { reject(); });
        else if (id != 0)
          connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        w = button;
        break;
      }
      case ControlKind::ListBox: {
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        w = list;
        break;
      }
      case ControlKind::SortedListBox:
        w = new CListBoxSort(this);
        break;
      case ControlKind::ListControl: {
        auto* list = new CListCtrl2(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setRootIsDecorated(false);
        w = list;
        break;
      }
      case ControlKind::ComboBox: {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        // Text typed into the box and confirmed with Enter is not added to its list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        w = combo;
        break;
      }
    }
    // Radio buttons and check boxes send their command when clicked.
    if (auto* button = qobject_cast<QAbstractButton*>(w);
        button && c.id != 0 && (c.kind == ControlKind::Radio || c.kind == ControlKind::CheckBox)) {
      const int id = c.id;
      // clicked is not sent by setChecked(), so dialog code can set a button's state without
      // running its command.
      connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // The id in decimal is the object name by which GetDlgItem finds the control; controls with id
    // 0 stay unnamed.
    if (c.id != 0) w->setObjectName(ControlName(c.id));
    w->setGeometry(UnitsToPixelsX(c.x), UnitsToPixelsY(c.y), UnitsToPixelsX(c.width),
                   UnitsToPixelsY(c.height));
    // Puts the group box behind its siblings, so that it does not cover controls made before it or
    // take their clicks.
    if (c.kind == ControlKind::GroupBox) w->lower();
  }
}

// Searches direct children only, so a control with the same id inside an embedded dialog is not
// mistaken for this dialog's own. Null when there is none.
QWidget* CDialog2::GetDlgItem(int id) const {
  return findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

void CDialog2::Initialize() { Initialize(false); }

void CDialog2::Initialize(bool showing) {
  if (initialized_) return;
  // Set first, so that a show event arriving during the steps below does not build the controls a
  // second time.
  initialized_ = true;
  BuildControls();
  // Children made while the dialog shows for the first time missed its
  // showing: they are shown before the dialog's code may hide some or move
  // the focus.
  if (showing)
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
  QApplication::instance()->installEventFilter(this);
  // The owner is set before OnInitDialog and the entries are read after it, so anchors added by an
  // override there count for the minimum size.
  anchors_.SetOwner(this);
  OnInitDialog();
  // A resizable dialog never gets smaller than it was made.
  if (!anchors_.Entries().empty()) setMinimumSize(anchors_.InitialClientSize());
}

void CDialog2::showEvent(QShowEvent* event) {
  // Runs at every showing, but only the first builds and places the dialog; one shown again keeps
  // its controls and their contents.
  Initialize(true);
  QDialog::showEvent(event);
}

}  // namespace orvx
