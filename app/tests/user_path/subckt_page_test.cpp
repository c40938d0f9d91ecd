// A subcircuit part whose .SUBCKT stands on the schematic's own Text page,
// as a user meets it: the transient runs with the page's definition (the
// output's values by hand), and Info on the page's X line shows the
// definition it calls while no run is on, and during a run Info on an X
// line of the page shows that call's level. In a SPICE text window the same
// Info during a run shows the call's level there: "[X1]" in the title, its
// definition scrolled to the top, and Up Level back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <sstream>
#include <string>

#include "app/tests/user_path/tab_bar_clicks.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "engine/context/run_flags.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "schematic/render/cir_tab_bar.h"
#include "schematic/render/cir_window_view.h"
#include "ui/windows/text_edit_view.h"

namespace orvx::testing {
namespace {

class SubcktPagePath : public UserPathFixture {
 protected:
  // The RC low pass (V1 1 V, R1 1k, RL 3k at OUT) with X1 calling TWO
  // from OUT; TWO, on the Text page, is two calls of HALF (1k each), so X1
  // is 2k from OUT to ground.
  static constexpr const char* kPage[] = {".SUBCKT HALF A B", "R A B 1k",      ".ENDS HALF", ".SUBCKT TWO IN OUT",
                                          "XA IN OUT HALF",   "XB OUT 0 HALF", ".ENDS TWO"};
  static constexpr int kCallRow = 4;
  // The same circuit with the call written on the Text page instead (XQ,
  // its row 1) and a transient long enough to act on while it goes.
  static constexpr const char* kCallOnPage[] = {".SPICE", "XQ OUT 0 TWO", ".ENDSPICE"};
  std::string Fixture(bool callOnPage = false) {
    std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
    const std::string area = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
    const std::size_t at = text.find(area);
    const std::size_t comp = text.find("[Comp]");
    EXPECT_TRUE(at != std::string::npos && comp != std::string::npos && comp < at);
    std::string lines;
    if (callOnPage)
      for (const char* line : kCallOnPage) lines += std::string("Text=\"") + line + "\"\r\n";
    for (const char* line : kPage) lines += std::string("Text=\"") + line + "\"\r\n";
    text.insert(at + area.size(), lines);
    if (callOnPage) {
      for (const auto& [from, to] :
           {std::pair{"TRange=5m\r\n", "TRange=1\r\n"}, std::pair{"TStep=0\r\n", "TStep=10u\r\n"}})
        if (const std::size_t p = text.find(from); p != std::string::npos)
          text.replace(p, std::string(from).size(), to);
      dir_.Write("rc.cir", text);
      return dir_.Path("rc.cir");
    }
    text.insert(comp,
                "[Comp]\r\nName=Subckt\r\nPx=256,80\r\n\r\n[Attr]\r\nON=4,-30,PART\r\nV=X1\r\nStyle=8192\r\n\r\n"
                "[Attr]\r\nON=4,-18,NAME\r\nV=TWO\r\nStyle=8192\r\n\r\n");
    dir_.Write("rc.cir", text);
    return dir_.Path("rc.cir");
  }
  static CCirTabBar* PageBar(QWidget* view) {
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
        for (QWidget* child : frame->findChildren<QWidget*>())
          if (auto* b = dynamic_cast<CCirTabBar*>(child); b && b->isVisible() && b->IsPageBar()) return b;
        return nullptr;
      }
    return nullptr;
  }
  static TextEditView* PageEditor(QWidget* view) {
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
        auto* editor = dynamic_cast<TextEditView*>(frame->findChild<QWidget*>(QStringLiteral("CircuitTextPage")));
        return editor && editor->isVisible() ? editor : nullptr;
      }
    return nullptr;
  }
  static QPoint RowPoint(TextEditView* editor, int row) {
    return QPoint(editor->charWidth * 2, editor->lineHeight * row + editor->lineHeight / 2);
  }
  // The Text page shown and the Info tool chosen on the page's bar; the
  // page's editor, null when either did not come.
  static TextEditView* InfoOnTextPage(UserPath& user, QWidget* view) {
    CCirTabBar* bar = PageBar(view);
    if (!bar) return nullptr;
    user.Click(bar, TabCentre(bar, "Text"));
    TextEditView* editor = nullptr;
    if (!user.WaitUntil([&] { return (editor = PageEditor(view)) != nullptr; })) return nullptr;
    QToolButton* info = nullptr;
    if (!user.WaitUntil([&] { return (info = WindowBarButton(editor, kToolInfo)) && info->isEnabled(); }))
      return nullptr;
    user.Click(info, info->rect().center());
    return editor;
  }
  // A double click handled before it returns (inside a timer while a run
  // goes on).
  static void DoubleClickNow(QWidget* widget, QPoint at) {
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton},
                                        std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
      QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                        Qt::NoModifier);
      QApplication::sendEvent(widget, &event);
    }
  }
  // The analysis leaves the circuit's window small: the user maximises it.
  static void Maximise(QWidget* view) {
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
        sub->mdiArea()->setActiveSubWindow(sub);
        sub->showMaximized();
        return;
      }
  }
};

TEST_F(SubcktPagePath, TheTextPagesDefinitionRunsAndInfoOnItsCallShowsTheDefinition) {
  const std::string file = Fixture();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "X1", &view, &at));
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    std::string output;
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          output = ReadWholeFile(dir_.Path("rc.TNO"));
          return !RunFlags().runActive.load() && output.find("Waveform Values") != std::string::npos;
        },
        20000));
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
    // The first row: 1 V over R1 1k and RL 3k || X1 2k = 1.2k.
    const std::size_t head = output.find("V(OUT)", output.find("Waveform Values"));
    ASSERT_NE(head, std::string::npos) << output.substr(0, 600);
    std::istringstream row(output.substr(output.find('\n', head) + 1));
    double t = -1, out = -1;
    ASSERT_TRUE(row >> t >> out);
    EXPECT_NEAR(out, 1.2 / 2.2, 1e-6);

    // No run on: Info on the X line selects the definition it calls.
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    TextEditView* editor = InfoOnTextPage(user, view);
    ASSERT_NE(editor, nullptr);
    user.DoubleClick(editor, RowPoint(editor, kCallRow));
    TextBuffer& buffer = editor->Buffer();
    EXPECT_TRUE(user.WaitUntil([&] { return buffer.HasSelection() && buffer.LineFromChar(-1) == 0; }, 3000))
        << "selection on line " << buffer.LineFromChar(-1);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(SubcktPagePath, InfoOnTheXLineDuringARunShowsThatCallsLevel) {
  const std::string file = Fixture(true);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("rc")) != nullptr; }));
    CCirWindowView* view = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<CCirWindowView*>(w)) view = v;
    ASSERT_NE(view, nullptr);
    TextEditView* editor = InfoOnTextPage(user, view);
    ASSERT_NE(editor, nullptr);

    int level = 0, step = 0;
    std::string title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!RunFlags().runActive.load() || RunFlags().runPaused.load()) return;
      if (step == 0) {
        step = 1;
        Maximise(view);
      } else if (step == 1) {
        if (view->height() < 100 || !PageEditor(view)) return;
        step = 2;
        DoubleClickNow(PageEditor(view), RowPoint(PageEditor(view), 1));
        level = view->Model().level;
        title = view->windowTitle().toStdString();
      }
    });
    poll.start(20);
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return step == 2 && !RunFlags().runActive.load(); }, 60000)) << step;
    poll.stop();
    EXPECT_GE(level, 2) << "the X line's instance is shown";
    EXPECT_NE(title.find("[XQ]"), std::string::npos) << title;
    // The X line's pin OUT is the drawn node labelled OUT. Its second pin
    // puts TWO's OUT on ground, so XQ is one HALF (1k): 1 V over R1 1k and
    // RL 3k || 1k = 0.75k.
    const std::string output = ReadWholeFile(dir_.Path("rc.TNO"));
    const std::size_t head = output.find("V(OUT)", output.find("Waveform Values"));
    ASSERT_NE(head, std::string::npos) << output.substr(0, 600);
    std::istringstream row(output.substr(output.find('\n', head) + 1));
    double t = -1, out = -1;
    ASSERT_TRUE(row >> t >> out);
    EXPECT_NEAR(out, 0.75 / 1.75, 1e-6);
    // Alt+Up goes back to the circuit.
    view->setFocus();
    user.Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(view->Model().level, 1);
    EXPECT_EQ(view->windowTitle().toStdString().find("[XQ]"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(SubcktPagePath, InfoOnAnXLineOfATextWindowDuringARunShowsItsLevel) {
  // Rows from 0: X1 on 3, HALF's header on 4, TWO's on 7, XA in TWO on 8.
  const std::string file = dir_.Write("deck.cir",
                                      "text levels\nV1 IN 0 1\nR1 IN OUT 1k\nX1 OUT 0 TWO\n.SUBCKT HALF A B\n"
                                      "R A B 1k\n.ENDS HALF\n.SUBCKT TWO IN OUT\nXA IN OUT HALF\nXB OUT 0 HALF\n"
                                      ".ENDS TWO\n.TRAN 10u 1\n.END\n" +
                                          std::string(60, '*') + "\n" + [] {
                                            std::string pad;
                                            for (int i = 0; i < 60; ++i) pad += "*\n";
                                            return pad;
                                          }());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("deck")) != nullptr; }));
    TextEditView* editor = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (QWidget* w : window->findChildren<QWidget*>())
        if (auto* e = dynamic_cast<TextEditView*>(w); e && e->isVisible()) editor = e;
      return editor != nullptr;
    }));
    QToolButton* info = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (info = WindowBarButton(editor, kToolInfo)) && info->isEnabled(); }));
    user.Click(info, info->rect().center());
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    const std::string plain = frame->windowTitle().toStdString();

    struct Seen {
      std::string title;
      int top = -1;
    };
    std::vector<Seen> seen;
    int step = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!RunFlags().runActive.load() || RunFlags().runPaused.load() || step > 2) return;
      if (step == 0) {
        step = 1;
        Maximise(editor);
        return;
      }
      if (editor->height() < 200) return;
      const int top = editor->Editor()->view.topLine;
      DoubleClickNow(editor, RowPoint(editor, (step == 1 ? 3 : 8) - top));
      seen.push_back({frame->windowTitle().toStdString(), editor->Editor()->view.topLine});
      ++step;
    });
    poll.start(20);
    ASSERT_NE(RunSchematicTransientFromLimits(user, "deck"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return step == 3 && !RunFlags().runActive.load(); }, 60000)) << step;
    poll.stop();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].title.find("[X1]"), std::string::npos) << seen[0].title;
    EXPECT_EQ(seen[0].top, 7) << "TWO's header at the top";
    EXPECT_NE(seen[1].title.find("[X1.XA]"), std::string::npos) << seen[1].title;
    EXPECT_EQ(seen[1].top, 4) << "HALF's header at the top";
    // Up Level (the window bar's button, then Alt+Up) climbs back one level
    // at a time.
    // The text window current again (the run made its plot current).
    std::string item;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (const char* n : {"1 ", "2 ", "3 "})
        if (user.FindMenuItem("Windows", n + file).enabled) item = n + file;
      return !item.empty();
    }));
    ASSERT_TRUE(user.ChooseMenu("Windows", item));
    QToolButton* up = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (up = WindowBarButton(editor, 17320)) && up->isEnabled(); }));
    user.Click(up, up->rect().center());
    EXPECT_NE(frame->windowTitle().toStdString().find("[X1]"), std::string::npos) << frame->windowTitle().toStdString();
    editor->setFocus();
    user.Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(frame->windowTitle().toStdString(), plain);
    EXPECT_TRUE(user.WaitUntil([&] { return !up->isEnabled(); })) << "nothing above the text itself";
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
