// User-path tests: the program started in this process through the same
// run as main (offscreen), its widgets found only by what a user sees
// (menu titles and item texts, button texts, window and dialog titles) and
// driven only with key and mouse events. Modal dialogs are answered by
// waiting for them while the step that opens them runs.
#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace orvx::testing {

class UserPath {
 public:
  // Runs the program on the arguments (the program name is added) with
  // the scenario as its event loop; the program's exit status.
  //
  // The program starts as it does on a second start: unless the root
  // folder ("/ROOT:") holds a settings file already, one is written there
  // that asks for no welcome and no tip of the day.
  static int Run(const std::vector<std::string>& arguments, const std::function<void(UserPath&)>& scenario);
  // How a run starts: as the first start of an installation (no settings
  // file is written beforehand), and the dialog answers arranged before
  // the program shows anything (for the dialogs of the start-up).
  struct Start {
    bool firstStart = false;
    std::function<void(UserPath&)> answers;
  };
  static int Run(const std::vector<std::string>& arguments, const Start& start,
                 const std::function<void(UserPath&)>& scenario);
  // The URLs handed to the desktop's opener during the run (documents,
  // links, help topics); nothing is opened.
  const std::vector<std::string>& OpenedUrls() const;

  QWidget* MainWindow() const;
  // The main window is gone (closed as the user closed it).
  bool Closed() const;

  // Clicks the menu bar's title, then the item (texts compared without
  // '&', a closing "..." and the shortcut after a tab; an item in a cascade
  // as "Cascade > Item"). False when either is not there or the item is
  // greyed.
  bool ChooseMenu(const std::string& title, const std::string& item);
  // The item's text with its shortcut as the menu shows it and whether it
  // is enabled, after the menu was opened; empty when there is no item.
  struct MenuEntry {
    std::string text;
    bool enabled = false;
    bool found = false;
  };
  MenuEntry FindMenuItem(const std::string& title, const std::string& item);
  std::vector<std::string> MenuItems(const std::string& title);
  // Clicks the menu bar's title and gives the menu shown (null: none).
  QMenu* OpenMenu(const std::string& title);

  // A key chord into the focused widget of the active window.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Clicks (or double-clicks) a point of a widget.
  void Click(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void DoubleClick(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  // Arranges for the next dialog (or message box) with the title to be
  // answered by clicking its button with the text; the answer happens while
  // whatever opened it waits. Texts compared without '&'.
  void AnswerDialog(const std::string& title, const std::string& button);
  // The same after typing the text into the dialog's name field (a file
  // dialog's file name, else its first edit field).
  void AnswerDialogWithText(const std::string& title, const std::string& text, const std::string& button);
  // The same after typing the keys into the widget the dialog gave the
  // focus (as a user types into a dialog that opens ready for it).
  void AnswerDialogWithKeys(const std::string& title, const std::string& keys, const std::string& button);
  // The same for a button that leaves its dialog up (a step inside it): the
  // answer is given once its click has returned, and the next answer goes
  // to the same dialog.
  void AnswerDialogStep(const std::string& title, const std::string& keys, const std::string& button);
  // The same after clicking into the dialog's field with the object name,
  // selecting its text and typing the keys over it (a field the dialog did
  // not give the focus).
  void AnswerDialogInField(const std::string& title, const std::string& field, const std::string& keys,
                           const std::string& button);
  // A dialog with the title runs by itself and closes when its work ends
  // (a search the program starts in a dialog): it is never taken for one
  // the test left unanswered, however long it stays up.
  void LetRun(const std::string& title) { runsByItself_.push_back(title); }
  // Every dialog answer arranged so far was given.
  bool DialogsAnswered() const;
  // The texts of message boxes and of the program's message dialogs shown
  // so far (their title, then their text).
  const std::vector<std::string>& MessagesSeen() const { return messages_; }

  // A visible top-level window (not the main window) or document window
  // whose title contains the text.
  QWidget* FindWindow(const std::string& titlePart) const;

  // Pumps events until the condition holds or the time is up.
  bool WaitUntil(const std::function<bool()>& done, int milliseconds = 10000);
  void Pump(int milliseconds = 50);

 private:
  UserPath() = default;
  struct Answer {
    std::string title, button, typed, keys, field;
    bool done = false;
    bool clicked = false;
    bool step = false;                  // done when its click returns
    QPointer<QWidget> dialog;           // the dialog clicked
    QPointer<QAbstractButton> button_;  // the button clicked
  };
  std::vector<Answer> answers_;
  int clicksRunning_ = 0;
  QPointer<QWidget> actingOn_;    // the window of a test click that has not returned yet
  QPointer<QWidget> unanswered_;  // the modal dialog seen last, since when
  QElapsedTimer unansweredSince_;
  std::vector<std::string> runsByItself_;  // titles LetRun was given
  bool answering_ = false;
  std::vector<std::string> messages_;
  void AnswerVisibleDialogs();
  QMenu* OpenCascade(QMenu* menu, std::string* item);
};

// Reads a file whole ("" when missing).
std::string ReadWholeFile(const std::string& path);

}  // namespace orvx::testing
