// A line of the error window leads to the place its message names: a run
// that stopped at a limit field brings the limits dialog back with that
// field focused when the line is double-clicked. The message of such a
// run stands over the limits dialog with the main window disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cstring>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/text_edit_view.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx::testing {
namespace {

QLineEdit* EditShowing(QWidget* dialog, const QString& text) {
  for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
    if (edit->isVisible() && edit->text() == text) return edit;
  return nullptr;
}

class ErrorWindowPlacesTest : public UserPathFixture {
 protected:
  // The limits' time range given a name the circuit does not know; the
  // Run button that starts the run which stops at it (null when either is
  // not there).
  static QPushButton* RunWithAnUnknownName(UserPath& user, QWidget* limits) {
    QLineEdit* range = EditShowing(limits, "5m");
    if (!range) return nullptr;
    user.Click(range, range->rect().center());
    range->selectAll();
    QTest::keyClicks(range, "5m+nosuch");
    return ControlWithText<QPushButton>(limits, "Run");
  }
};

// The error window: the read-only text of the main window's docked bar.
QPlainTextEdit* ErrorText(QWidget* main) {
  for (QPlainTextEdit* text : main->findChildren<QPlainTextEdit*>())
    if (text->isReadOnly() && text->isVisible()) return text;
  return nullptr;
}

// The error window once it shows the text; null (with the window's text
// reported) when it does not come.
QPlainTextEdit* WaitForErrorText(UserPath& user, const char* text) {
  QPlainTextEdit* errors = nullptr;
  const bool shown = user.WaitUntil([&] {
    errors = ErrorText(user.MainWindow());
    return errors && errors->toPlainText().contains(text, Qt::CaseInsensitive);
  });
  if (shown) return errors;
  ADD_FAILURE() << (errors ? errors->toPlainText().toStdString() : "no error window");
  return nullptr;
}

TEST_F(ErrorWindowPlacesTest, ALimitFieldsErrorLineOpensTheLimitsAtTheField) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    QPushButton* run = RunWithAnUnknownName(user, limits);
    ASSERT_NE(run, nullptr);
    // The run stops at the field and says so in a message box too.
    user.AnswerDialog("OV11 Error", "OK");
    user.Click(run, run->rect().center());
    QPlainTextEdit* errors = WaitForErrorText(user, "nosuch");
    ASSERT_NE(errors, nullptr);
    // The dialog closed, the line double-clicked: the dialog is back with
    // the field that failed focused.
    user.Pump(200);
    limits->close();
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("Transient Analysis Limits") == nullptr; }));
    const QRect line = errors->cursorRect(QTextCursor(errors->document()->firstBlock()));
    QTest::mouseDClick(errors->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    ASSERT_TRUE(
        user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    EXPECT_TRUE(user.WaitUntil([&] {
      QWidget* focused = QApplication::focusWidget();
      return focused && focused->window() == limits && focused == EditShowing(limits, "5m+nosuch");
    }));
  });
  EXPECT_EQ(status, 0);
}

// A part whose value does not evaluate: the line of its message leads back
// to the part, selected alone on its page of the schematic.
// Counts the paint events a widget gets.
struct PaintCounter : QObject {
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;
};

// A SPICE deck of the user's own with a part naming a model that does not
// exist: the run's message names the file and line, and a double-click on
// it selects that statement in the deck's text window.
TEST_F(ErrorWindowPlacesTest, ADecksErrorLineSelectsItsStatementInTheText) {
  const std::string deck =
      "* my rc deck\nV1 in 0 PULSE(0 1 0 1u 1u 1m 2m)\nR1 in out 1k\nC1 out 0 1u\nQ1 out in 0 NOSUCHMODEL\n"
      ".tran 10u 5m\n.end\n";
  const std::string file = dir_.Write("mydeck.ckt", deck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("mydeck") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    // Starting the analysis generates the deck, which stops at the part.
    user.AnswerDialog("OV11 Error", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    QPlainTextEdit* errors = WaitForErrorText(user, "NOSUCHMODEL");
    ASSERT_NE(errors, nullptr);
    user.Pump(200);
    if (QWidget* open = user.FindWindow("Transient Analysis Limits")) open->close();
    int line = 0;
    for (QTextBlock block = errors->document()->firstBlock(); block.isValid(); block = block.next(), ++line)
      if (block.text().contains("NOSUCHMODEL")) break;
    const QRect place = errors->cursorRect(QTextCursor(errors->document()->findBlockByNumber(line)));
    auto* frame = dynamic_cast<CMDIFrame*>(user.FindWindow("mydeck"));
    ASSERT_NE(frame, nullptr);
    auto* text = dynamic_cast<CTxtView*>(frame->view);
    ASSERT_NE(text, nullptr);
    // The window shows the selection: it is painted again after the click.
    user.Pump(100);
    ASSERT_NE(text->EditorWindow(), nullptr);
    PaintCounter paints(text->EditorWindow());
    QTest::mouseDClick(errors->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    EXPECT_TRUE(user.WaitUntil([&] { return paints.count > 0; }, 2000));
    std::string selected;
    EXPECT_TRUE(user.WaitUntil(
        [&] {
          TextPageEditor* editor = text->CurrentEditor();
          if (!editor) return false;
          std::int64_t start = 0, end = 0;
          editor->GetSelection(&start, &end);
          const std::string all = editor->GetText();
          selected = start < end && end <= static_cast<std::int64_t>(all.size())
                         ? all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))
                         : std::string();
          return !selected.empty();
        },
        3000))
        << errors->toPlainText().toStdString();
    EXPECT_EQ(selected.rfind("Q1 out in 0 NOSUCHMODEL", 0), 0u) << selected;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(ErrorWindowPlacesTest, APartsErrorLineSelectsThePartInTheSchematic) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t at = text.find("RESISTANCE\r\nV=1k");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::strlen("RESISTANCE\r\nV=1k"), "RESISTANCE\r\nV=1k+nosuch");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    // Starting the analysis generates the circuit, which stops at the part.
    user.AnswerDialog("OV11 Error", "OK");
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    QPlainTextEdit* errors = WaitForErrorText(user, "nosuch");
    ASSERT_NE(errors, nullptr);
    user.Pump(200);
    if (QWidget* open = user.FindWindow("Transient Analysis Limits")) open->close();
    auto* frame = dynamic_cast<CMDIFrame*>(user.FindWindow("rc_lowpass_schematic"));
    ASSERT_NE(frame, nullptr);
    auto* host = dynamic_cast<CCirHostView*>(frame->view);
    ASSERT_NE(host, nullptr);
    CCirThread& circuit = host->CircuitDocument()->circuit;
    for (CNode* n = circuit.items.head; n; n = n->next)
      static_cast<DrawingItem*>(n)->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
    int line = 0;
    for (QTextBlock block = errors->document()->firstBlock(); block.isValid(); block = block.next(), ++line)
      if (block.text().contains("nosuch", Qt::CaseInsensitive)) break;
    const QRect place = errors->cursorRect(QTextCursor(errors->document()->findBlockByNumber(line)));
    QTest::mouseDClick(errors->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    std::vector<std::string> selected;
    ASSERT_TRUE(user.WaitUntil([&] {
      selected.clear();
      for (CNode* n = circuit.items.head; n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->style.flags & kStyleSelected) selected.emplace_back(GetAttributeText(item, kAttrIdPart));
      }
      return !selected.empty();
    })) << errors->toPlainText().toStdString();
    EXPECT_EQ(selected, std::vector<std::string>{"R1"});
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), frame);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// A message the modeless limits dialog owns keeps the main window's bars
// and documents from input while it is up; the dialog under it stays
// enabled, and everything is enabled again once it is answered.
TEST_F(ErrorWindowPlacesTest, AMessageOverTheLimitsDialogDisablesTheMainWindowUntilAnswered) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    auto* main = qobject_cast<QMainWindow*>(user.MainWindow());
    ASSERT_NE(main, nullptr);
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    QPushButton* run = RunWithAnUnknownName(user, limits);
    ASSERT_NE(run, nullptr);
    bool seen = false, menusOn = true, documentsOn = true, limitsOn = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->windowTitle().contains("OV11 Error")) return;
      seen = true;
      menusOn = main->menuWidget()->isEnabled();
      documentsOn = main->centralWidget()->isEnabled();
      limitsOn = limits->isEnabled();
      user.AnswerDialog("OV11 Error", "OK");
      look.stop();
    });
    look.start(10);
    user.Click(run, run->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return seen && user.DialogsAnswered(); }));
    EXPECT_FALSE(menusOn);
    EXPECT_FALSE(documentsOn);
    EXPECT_TRUE(limitsOn);
    EXPECT_TRUE(user.WaitUntil(
        [&] { return main->menuWidget()->isEnabled() && main->centralWidget()->isEnabled(); }));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
