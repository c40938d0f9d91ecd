#include "app/tests/user_path/user_path.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/desktop_run.h"
#include "app/program_main.h"
#include "desktop/gui/message_dlg.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx::testing {
namespace {

std::string Plain(const QString& text) {
  QString t = text.left(text.indexOf('\t'));
  t.remove('&');
  return t.trimmed().toStdString();
}

// An item is named with or without its closing "...": "Save As..." is
// chosen as "Save As" too.
bool Names(const QString& text, const std::string& item) {
  const std::string plain = Plain(text);
  return plain == item || plain == item + "...";
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

namespace {

// The run main's DesktopRun stands for: a plain function, so the arguments
// and scenario of the run under way are kept here.
int g_argc = 0;
char** g_argv = nullptr;
const std::function<int(COrvaneApp&)>* g_loop = nullptr;

int RunScenarioDesktop(CommandArgs& args) { return RunDesktop(g_argc, g_argv, args, *g_loop); }

}  // namespace

int UserPath::Run(const std::vector<std::string>& arguments, const std::function<void(UserPath&)>& scenario) {
  return Run(arguments, Start{}, scenario);
}

namespace {

std::vector<std::string>& OpenedDuringRun() {
  static std::vector<std::string> opened;
  return opened;
}

// What a first start leaves behind, as far as the start-up's dialogs go:
// no [SHOW] flags, and the tip of the day turned off; the side panel was
// hidden, so the document windows have the offscreen screen's width (a
// test of the panel shows it from the Options menu).
void SeedSecondStartSettings(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    if (a.rfind("/ROOT:", 0) != 0) continue;
    const std::string path = a.substr(6) + "/orvx.dat";
    if (std::ifstream(path).good()) return;
    std::ofstream(path, std::ios::binary)
        << "[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Panels]\r\nShow=No\r\n[Tip]\r\nShow=No\r\n";
    return;
  }
}

}  // namespace

int UserPath::Run(const std::vector<std::string>& arguments, const Start& start,
                  const std::function<void(UserPath&)>& scenario) {
  if (!start.firstStart) SeedSecondStartSettings(arguments);
  std::vector<std::string> words = {"ov11"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());
  OpenedDuringRun().clear();
  SetDesktopUrlOpener([](const std::string& url) {
    OpenedDuringRun().push_back(url);
    return true;
  });
  const std::function<int(COrvaneApp&)> loop = [&](COrvaneApp&) {
    UserPath user;
    if (start.answers) start.answers(user);
    QTimer answers;
    QObject::connect(&answers, &QTimer::timeout, [&user] { user.AnswerVisibleDialogs(); });
    answers.start(50);
    user.Pump();
    scenario(user);
    // What the user left open closes as the program's end closes it,
    // dropping unsaved changes.
    if (!user.Closed()) {
      user.AnswerDialog("", "Yes");
      user.AnswerDialog("", "No");
      user.AnswerDialog("", "No");
      if (QWidget* main = user.MainWindow()) main->close();
      user.WaitUntil([&user] { return user.Closed(); }, 3000);
    }
    answers.stop();
    return 0;
  };
  g_argc = argc;
  g_argv = argv.data();
  g_loop = &loop;
  const int status = RunProgram(argc, argv.data(), RunScenarioDesktop);
  g_loop = nullptr;
  SetDesktopUrlOpener(nullptr);
  return status;
}

const std::vector<std::string>& UserPath::OpenedUrls() const { return OpenedDuringRun(); }

QWidget* UserPath::MainWindow() const { return orvx::MainFrame(); }

bool UserPath::Closed() const {
  QWidget* main = MainWindow();
  return !main || !main->isVisible();
}

QMenu* UserPath::OpenMenu(const std::string& title) {
  QMenuBar* bar = MainMenuBar();
  if (!bar) return nullptr;
  for (QAction* action : bar->actions()) {
    if (Plain(action->text()) != title || !action->menu()) continue;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(action).center());
    Pump();
    QMenu* menu = action->menu();
    if (!menu->isVisible()) {
      // Offscreen a click may leave the popup shut: show it as the click does.
      menu->popup(bar->mapToGlobal(bar->actionGeometry(action).bottomLeft()));
      Pump();
    }
    return menu;
  }
  return nullptr;
}

std::vector<std::string> UserPath::MenuItems(const std::string& title) {
  std::vector<std::string> out;
  QMenu* menu = OpenMenu(title);
  if (!menu) return out;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) out.push_back(a->text().toStdString());
  menu->hide();
  Pump();
  return out;
}

// An item inside a cascade is named by the path of its parents' texts,
// "Align > Align Left": the cascades open as the pointer resting on them
// opens them; the menu holding the last part, its text in *item.
QMenu* UserPath::OpenCascade(QMenu* menu, std::string* item) {
  for (std::size_t at = item->find(" > "); menu && at != std::string::npos; at = item->find(" > ")) {
    const std::string parent = item->substr(0, at);
    *item = item->substr(at + 3);
    QMenu* sub = nullptr;
    for (QAction* a : menu->actions())
      if (a->menu() && Names(a->text(), parent)) {
        menu->setActiveAction(a);
        Pump();
        sub = a->menu();
        if (!sub->isVisible()) {
          sub->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
          Pump();
        }
        break;
      }
    menu = sub;
  }
  return menu;
}

UserPath::MenuEntry UserPath::FindMenuItem(const std::string& title, const std::string& path) {
  MenuEntry entry;
  QMenu* top = OpenMenu(title);
  std::string item = path;
  QMenu* menu = OpenCascade(top, &item);
  if (!menu) {
    if (top) top->hide();
    Pump();
    return entry;
  }
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !Names(a->text(), item)) continue;
    entry = {a->text().toStdString(), a->isEnabled(), true};
    break;
  }
  menu->hide();
  top->hide();
  Pump();
  return entry;
}

bool UserPath::ChooseMenu(const std::string& title, const std::string& path) {
  QMenu* top = OpenMenu(title);
  std::string item = path;
  QMenu* menu = OpenCascade(top, &item);
  if (!menu) {
    if (top) top->hide();
    Pump();
    return false;
  }
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !Names(a->text(), item)) continue;
    if (!a->isEnabled()) break;
    const QPoint at = menu->actionGeometry(a).center();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    Pump();
    return true;
  }
  menu->hide();
  top->hide();
  Pump();
  return false;
}

void UserPath::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  if (!target) target = MainWindow();
  if (!target) return;
  QTest::keyClick(target, key, modifiers);
  unansweredSince_.start();
  Pump();
}

// The window a click of the test itself is in, until the click returns: a
// dialog whose button started a long run is not one the test left
// unanswered (any other dialog that comes up meanwhile still is).
void UserPath::Click(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers) {
  const QPointer<QWidget> before = actingOn_;
  actingOn_ = widget->window();
  QTest::mouseClick(widget, Qt::LeftButton, modifiers, point);
  actingOn_ = before;
  unansweredSince_.start();  // the test is still at work in its dialogs
  Pump();
}

void UserPath::DoubleClick(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers) {
  const QPointer<QWidget> before = actingOn_;
  actingOn_ = widget->window();
  QTest::mouseDClick(widget, Qt::LeftButton, modifiers, point);
  actingOn_ = before;
  unansweredSince_.start();  // the test is still at work in its dialogs
  Pump();
}

void UserPath::AnswerDialog(const std::string& title, const std::string& button) {
  AnswerDialogWithText(title, "", button);
}

void UserPath::AnswerDialogWithText(const std::string& title, const std::string& text,
                                    const std::string& button) {
  Answer answer;
  answer.title = title;
  answer.button = button;
  answer.typed = text;
  answers_.push_back(answer);
}

void UserPath::AnswerDialogWithKeys(const std::string& title, const std::string& keys,
                                    const std::string& button) {
  Answer answer;
  answer.title = title;
  answer.button = button;
  answer.keys = keys;
  answers_.push_back(answer);
}

void UserPath::AnswerDialogStep(const std::string& title, const std::string& keys,
                                const std::string& button) {
  AnswerDialogWithKeys(title, keys, button);
  answers_.back().step = true;
}

void UserPath::AnswerDialogInField(const std::string& title, const std::string& field,
                                   const std::string& keys, const std::string& button) {
  AnswerDialogWithKeys(title, keys, button);
  answers_.back().field = field;
}

bool UserPath::DialogsAnswered() const {
  for (const Answer& a : answers_)
    if (!a.done) return false;
  return true;
}

void UserPath::AnswerVisibleDialogs() {
  // A click pumps events, the answering timer among them: one at a time.
  if (answering_) return;
  answering_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{answering_};
  // An answer is given once its dialog has gone; one still up after the
  // click (a completion list took the click) is answered again.
  for (Answer& a : answers_)
    if (!a.done && a.dialog.data() == nullptr && a.clicked) a.done = true;
  for (Answer& a : answers_)
    if (!a.done && a.dialog && !a.dialog->isVisible()) a.done = true;
  // A button that stays up but is greyed after its click (a dialog's
  // Replace All with nothing left to replace) was answered.
  for (Answer& a : answers_)
    if (!a.done && a.clicked && clicksRunning_ == 0 && a.button_ && !a.button_->isEnabled()) a.done = true;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top == MainWindow() || !top->isModal()) continue;
    // Only the dialog on top takes clicks, as for a user.
    if (QWidget* active = QApplication::activeModalWidget(); active && active != top) continue;
    const std::string title = top->windowTitle().toStdString();
    // A dialog no answer fits would hold the test for ever: after a while
    // with nothing done by the test it fails the test and is closed (a
    // question raised inside a running answer's click gets longer, as the
    // click may have started a run).
    const bool runsByItself =
        std::find(runsByItself_.begin(), runsByItself_.end(), title) != runsByItself_.end();
    if (unanswered_ != top) {
      unanswered_ = top;
      unansweredSince_.start();
    } else if (top != actingOn_ && !runsByItself &&
               unansweredSince_.elapsed() > (clicksRunning_ == 0 ? 10000 : 60000)) {
      const auto* box = qobject_cast<QMessageBox*>(top);
      std::string buttons;
      for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->isVisible()) buttons += " [" + Plain(b->text()) + "]";
      std::string text = box ? box->text().toStdString() : std::string();
      if (!box)  // the program's own message dialog: its labels say it
        for (QLabel* label : top->findChildren<QLabel*>())
          if (label->isVisible() && !label->text().isEmpty()) text += (text.empty() ? "" : " ") + Plain(label->text());
      ADD_FAILURE() << "no answer for the dialog \"" << title << "\""
                    << (text.empty() ? std::string() : ": " + text) << buttons;
      top->close();
      unanswered_ = nullptr;
      return;
    }
    std::string seen;
    if (auto* box = qobject_cast<QMessageBox*>(top)) seen = title + ": " + box->text().toStdString();
    if (auto* message = dynamic_cast<CMessageDlg*>(top)) seen = title + ": " + message->Record().text;
    if (!seen.empty() && (messages_.empty() || messages_.back() != seen)) messages_.push_back(seen);
    // A dialog whose answer's click is still running waits for that click:
    // only a question the click raised takes the next answer, however
    // loosely that answer names its dialog.
    bool clickRunsHere = false;
    for (const Answer& a : answers_)
      if (a.clicked && !a.done && a.dialog == top && clicksRunning_ > 0) clickRunsHere = true;
    if (clickRunsHere) continue;
    for (std::size_t index = 0; index < answers_.size(); ++index) {
      Answer& a = answers_[index];
      if (a.done || (!a.title.empty() && title.find(a.title) == std::string::npos)) continue;
      if (a.dialog && a.dialog != top) continue;
      // Its click is still running (a question it raised is up): not again.
      if (a.clicked && clicksRunning_ > 0) continue;
      for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || Plain(b->text()) != a.button) continue;
        QLineEdit* typedInto = nullptr;
        if (!a.typed.empty()) {
          QLineEdit* edit = top->findChild<QLineEdit*>("fileNameEdit");
          if (!edit) {
            const QList<QLineEdit*> edits = top->findChildren<QLineEdit*>();
            for (QLineEdit* e : edits)
              if (e->isVisible()) {
                edit = e;
                break;
              }
          }
          if (!edit) continue;
          typedInto = edit;
        }
        a.dialog = top;
        a.clicked = true;
        a.button_ = b;
        // A choice (a radio button, a check box) leaves its dialog up: it is
        // answered by its click, and the next answer goes to the same dialog.
        if (b->isCheckable()) a.done = true;
        // Clicked from the dialog's own loop, not from inside this answer:
        // a question the click raises is then answered in its turn. The
        // text goes in just before, as a dialog still filling its lists
        // may put its own name back into the edit.
        ++clicksRunning_;
        QTimer::singleShot(
            0, qApp,
            [this, index, typed = QString::fromStdString(a.typed), edit = QPointer<QLineEdit>(typedInto),
             keys = QString::fromStdString(a.keys), focus = QPointer<QWidget>(top->focusWidget()),
             field = QPointer<QLineEdit>(
                 a.field.empty() ? nullptr : top->findChild<QLineEdit*>(QString::fromStdString(a.field))),
             button = QPointer<QAbstractButton>(b)] {
              if (field) {
                QTest::mouseClick(field, Qt::LeftButton);
                field->setFocus();
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, keys);
              } else if (focus && !keys.isEmpty()) {
                QTest::keyClicks(focus, keys);
              }
              if (edit) {
                edit->setFocus();
                edit->setText(typed);
                if (QCompleter* completer = edit->completer(); completer && completer->popup())
                  completer->popup()->hide();
              }
              // A radio button or check box takes clicks on its mark and text
              // only, which a wide one's middle may miss: its mark is clicked.
              if (button && button->isCheckable() && !qobject_cast<QPushButton*>(button.data()))
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(std::min(8, button->width() / 2), button->height() / 2));
              else if (button)
                QTest::mouseClick(button, Qt::LeftButton);
              if (answers_[index].step) answers_[index].done = true;
              --clicksRunning_;
            });
        return;
      }
    }
  }
}

QWidget* UserPath::FindWindow(const std::string& titlePart) const {
  const QString part = QString::fromStdString(titlePart);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top != MainWindow() && top->windowTitle().contains(part)) return top;
  if (auto* frame = orvx::MainFrame())
    for (QWidget* w : frame->findChildren<QWidget*>())
      if (w->isVisible() && w->isWindow() == false && w->inherits("QMdiSubWindow") &&
          w->windowTitle().contains(part))
        return w;
  return nullptr;
}

bool UserPath::WaitUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return done();
}

void UserPath::Pump(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (clock.elapsed() < milliseconds);
}

}  // namespace orvx::testing

// Under the leak checker: the font library keeps caches for the life of the
// process, freed only by a clean-up of its own that the toolkit does not
// call; the whole program runs here, fonts and all.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
