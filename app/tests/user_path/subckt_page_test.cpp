// A subcircuit part whose .SUBCKT stands on the schematic's own Text page,
// as a user meets it: the transient runs with the page's definition (the
// output's values by hand), and Info on the page's X line shows the
// definition it calls while no run is on, and during a run Info on an X
// line of the page shows that call's level. In a SPICE text window the same
// Info during a run shows the call's level there: "[X1]" in the title, its
// definition scrolled to the top, and Up Level back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/user_path/during_run.h"
#include "app/tests/user_path/tab_bar_clicks.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/item_bounds.h"
#include "core/commands/command_ids.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/schematic_render/cir_tab_bar.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/item_navigation.h"
#include "desktop/windows/documents/text_edit_view.h"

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
  // The same circuit with X1's definitions in a library file the Text page
  // includes (no document holds it), or that a file the page includes
  // includes in turn (nested), and a transient long enough to act on while
  // it goes.
  // With viaLibrary the page names outer.lib (which includes two.lib) with
  // .LIB instead, as a model library.
  std::string LibraryFixture(bool nested = false, bool viaLibrary = false) {
    nested = nested || viaLibrary;
    std::string lib;
    for (const char* line : kPage) lib += std::string(line) + "\n";
    dir_.Write("two.lib", lib);
    if (nested) dir_.Write("outer.lib", "* the parts' definitions\n.INC " + dir_.Path("two.lib") + "\n");
    std::string text = ReadWholeFile(Fixture());
    for (const char* line : kPage) {
      const std::string entry = std::string("Text=\"") + line + "\"\r\n";
      if (const std::size_t p = text.find(entry); p != std::string::npos) text.erase(p, entry.size());
    }
    const std::string area = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
    text.insert(text.find(area) + area.size(),
                std::string("Text=\"") + (viaLibrary ? ".LIB " : ".INC ") +
                    dir_.Path(nested ? "outer.lib" : "two.lib") + "\"\r\n");
    // A run to act on while it goes; a library run only needs its values.
    for (const auto& [from, to] :
         {std::pair{"TRange=5m\r\n", "TRange=1\r\n"}, std::pair{"TStep=0\r\n", "TStep=10u\r\n"}})
      if (const std::size_t p = text.find(from); !viaLibrary && p != std::string::npos)
        text.replace(p, std::string(from).size(), to);
    dir_.Write("rc.cir", text);
    return dir_.Path("rc.cir");
  }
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
  // The transient started from its limits window runs without a message,
  // and its first row is 1 V over R1 1k and RL 3k || X1 2k = 1.2k.
  void ExpectTransientOfTheDivider(UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    std::string output;
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          output = ReadWholeFile(dir_.Path("rc.TNO"));
          return !RunFlags().runActive.load() && output.find("Waveform Values") != std::string::npos;
        },
        20000));
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
    const std::size_t head = output.find("V(OUT)", output.find("Waveform Values"));
    ASSERT_NE(head, std::string::npos) << output.substr(0, 600);
    std::istringstream row(output.substr(output.find('\n', head) + 1));
    double t = -1, out = -1;
    ASSERT_TRUE(row >> t >> out);
    EXPECT_NEAR(out, 1.2 / 2.2, 1e-6);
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
    if (!user.WaitUntil(
            [&] { return (info = WindowBarButton(editor, kCmdPanelComponentInfo)) && info->isEnabled(); }))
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
  // The poll started, the transient run from its limits window, and a wait
  // until the poll has taken its last step and the run has ended; what the
  // run showed as messages fails the test.
  static void RunWhilePolling(UserPath& user, QTimer& poll, const int& step, int last) {
    poll.start(20);
    const bool started = RunSchematicTransientFromLimits(user, "rc") != nullptr;
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
    ASSERT_TRUE(started);
    ASSERT_TRUE(user.WaitUntil([&] { return step >= last && !RunFlags().runActive.load(); }, 60000)) << step;
    poll.stop();
  }
  // A click on the middle of a part's box handled before it returns.
  static void ClickNow(CCirWindowView* view, const Rect& box) {
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    const QPoint onPart(area.left + (box.left + box.right) / 2 - page->scrollX[pane],
                        area.top + (box.top + box.bottom) / 2 - page->scrollY[pane]);
    orvx::testing::ClickNow(view, onPart);
  }
  // The bounding box of the circuit's Subckt part (an empty one when there
  // is none).
  static Rect SubcktPartBox(CCirWindowView* view) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && static_cast<ComponentItem*>(item)->definition &&
          static_cast<ComponentItem*>(item)->definition->type == 49)
        return ComputeBoundingRect(static_cast<ComponentItem*>(item));
    }
    return Rect{};
  }
  // A deck whose X1 calls TWO, and TWO two HALFs, with a transient long
  // enough to act on while it goes; rows from 0: X1 on 3, HALF's header on
  // 4, TWO's on 7, XA in TWO on 8; padded so that a header can scroll to
  // the top.
  std::string WriteLevelsDeck(const std::string& analysis = ".TRAN 10u 1") {
    std::string text =
        "text levels\nV1 IN 0 1\nR1 IN OUT 1k\nX1 OUT 0 TWO\n.SUBCKT HALF A B\nR A B 1k\n.ENDS HALF\n"
        ".SUBCKT TWO IN OUT\nXA IN OUT HALF\nXB OUT 0 HALF\n.ENDS TWO\n" + analysis + "\n.END\n" +
        std::string(60, '*') + "\n";
    for (int i = 0; i < 60; ++i) text += "*\n";
    return dir_.Write("deck.cir", text);
  }
  // The deck's window and its text editor, with the Info tool chosen; null
  // when either did not come.
  static TextEditView* InfoOnDeck(UserPath& user, QWidget*& window) {
    if (!user.WaitUntil([&] { return (window = user.FindWindow("deck")) != nullptr; })) return nullptr;
    TextEditView* editor = nullptr;
    if (!user.WaitUntil([&] {
          for (QWidget* w : window->findChildren<QWidget*>())
            if (auto* e = dynamic_cast<TextEditView*>(w); e && e->isVisible()) editor = e;
          return editor != nullptr;
        }))
      return nullptr;
    QToolButton* info = nullptr;
    if (!user.WaitUntil(
            [&] { return (info = WindowBarButton(editor, kCmdPanelComponentInfo)) && info->isEnabled(); }))
      return nullptr;
    user.Click(info, info->rect().center());
    return editor;
  }
  // The deck's text window made current again from the Windows menu (a
  // run makes its plot current); false when its item did not come.
  static bool ChooseDeckWindow(UserPath& user, const std::string& file) {
    std::string item;
    if (!user.WaitUntil([&] {
          for (const char* n : {"1 ", "2 ", "3 ", "4 "})
            if (user.FindMenuItem("Windows", n + file).enabled) item = n + file;
          return !item.empty();
        }))
      return false;
    return user.ChooseMenu("Windows", item);
  }
  // While the deck's transient runs (started from its limits window, which
  // is returned; null when it did not start): the deck's window maximised,
  // then Info (a double click) on each of the rows (from 0) in turn; the
  // window's title and top line after each. Waits for the run's end.
  struct RowSeen {
    std::string title;
    int top = -1;
  };
  static QWidget* InfoOnRowsDuringRun(UserPath& user, TextEditView* editor, QWidget* frame,
                                      const std::vector<int>& rows, std::vector<RowSeen>& seen) {
    std::size_t step = 0;
    bool maximised = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!RunFlags().runActive.load() || RunFlags().runPaused.load() || step >= rows.size()) return;
      if (!maximised) {
        maximised = true;
        Maximise(editor);
        return;
      }
      if (editor->height() < 200) return;
      DoubleClickNow(editor, RowPoint(editor, rows[step] - editor->Editor()->view.topLine));
      seen.push_back({frame->windowTitle().toStdString(), editor->Editor()->view.topLine});
      ++step;
    });
    poll.start(20);
    QWidget* limits = RunSchematicTransientFromLimits(user, "deck");
    if (limits && !user.WaitUntil([&] { return step == rows.size() && !RunFlags().runActive.load(); }, 60000))
      ADD_FAILURE() << "Info came on " << step << " of " << rows.size() << " rows during the run";
    return limits;
  }
};

TEST_F(SubcktPagePath, TheTextPagesDefinitionRunsAndInfoOnItsCallShowsTheDefinition) {
  const std::string file = Fixture();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "X1", &view, &at));
    ExpectTransientOfTheDivider(user);
    if (HasFatalFailure()) return;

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

// The Text page names a model library with .LIB, and that library only
// includes the file holding TWO: the transient runs with TWO found through
// the library, without a message.
TEST_F(SubcktPagePath, ALibraryThatIncludesTheDefinitionServesTheCall) {
  const std::string file = LibraryFixture(false, true);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "X1", &view, &at));
    ExpectTransientOfTheDivider(user);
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
      if (!RunGoingAndMaximised(view, step)) return;
      if (step == 1) {
        if (!PageEditor(view)) return;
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
  const std::string file = WriteLevelsDeck();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    TextEditView* editor = InfoOnDeck(user, window);
    ASSERT_NE(editor, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    const std::string plain = frame->windowTitle().toStdString();

    std::vector<RowSeen> seen;
    ASSERT_NE(InfoOnRowsDuringRun(user, editor, frame, {3, 8}, seen), nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].title.find("[X1]"), std::string::npos) << seen[0].title;
    EXPECT_EQ(seen[0].top, 7) << "TWO's header at the top";
    EXPECT_NE(seen[1].title.find("[X1.XA]"), std::string::npos) << seen[1].title;
    EXPECT_EQ(seen[1].top, 4) << "HALF's header at the top";
    // Up Level (the window bar's button, then Alt+Up) climbs back one level
    // at a time.
    // The text window current again (the run made its plot current).
    ASSERT_TRUE(ChooseDeckWindow(user, file));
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

TEST_F(SubcktPagePath, RunningTheDeckAgainDropsTheLevelItsTextWindowShows) {
  // Its values printed at a few points, its steps still small.
  const std::string file = WriteLevelsDeck(".TRAN 0.1 1 0 10u\n.PRINT TRAN V(IN) V(OUT)");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    TextEditView* editor = InfoOnDeck(user, window);
    ASSERT_NE(editor, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    const std::string plain = frame->windowTitle().toStdString();
    // During the first run, Info on X1 shows its level.
    std::vector<RowSeen> seen;
    QWidget* limits = InfoOnRowsDuringRun(user, editor, frame, {3}, seen);
    ASSERT_NE(limits, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].title.find("[X1]"), std::string::npos) << seen[0].title;
    ASSERT_NE(frame->windowTitle().toStdString().find("[X1]"), std::string::npos) << "the level outlives its run";
    ASSERT_TRUE(ChooseDeckWindow(user, file));
    QToolButton* up = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (up = WindowBarButton(editor, 17320)) && up->isEnabled(); }));

    // The user edits the deck (V1 from 1 V to 2 V) and runs it again (Run
    // of its limits window): the new run reads the text afresh and makes
    // its own X1, and the window lets go of the old one's level.
    QToolButton* select = WindowBarButton(editor, kCmdSelect);
    ASSERT_NE(select, nullptr);
    user.Click(select, select->rect().center());
    user.Click(editor, RowPoint(editor, 0));
    user.Key(Qt::Key_Home, Qt::ControlModifier);
    user.Key(Qt::Key_Down);
    user.Key(Qt::Key_End);
    user.Key(Qt::Key_Backspace);
    user.Key(Qt::Key_2);
    ASSERT_NE(editor->Buffer().Text().find("V1 IN 0 2"), std::string_view::npos) << "the value was typed";
    // A click in the text tells the analysis of the edit.
    user.Click(editor, RowPoint(editor, 2 - editor->Editor()->view.topLine));
    bool started = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { started = started || RunFlags().runActive.load(); });
    watch.start(5);
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    const bool ran = user.WaitUntil([&] { return started && !RunFlags().runActive.load(); }, 20000);
    watch.stop();
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
    ASSERT_TRUE(ran) << "the second run " << (started ? "did not end" : "did not start");
    // It ran the edited deck: X1 is one HALF (XB is shorted), 1k from OUT
    // to ground, so OUT is half of V1's 2 V.
    std::string output;
    EXPECT_TRUE(user.WaitUntil(
        [&] { return (output = ReadWholeFile(dir_.Path("deck.TNO"))).find("Waveform Values") != std::string::npos; },
        20000));
    for (char& c : output) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t head = output.find("V(OUT)", output.find("WAVEFORM VALUES"));
    ASSERT_NE(head, std::string::npos) << output.substr(0, 900);
    std::istringstream row(output.substr(output.find('\n', head) + 1));
    double t = -1, in = -1, out = -1;
    ASSERT_TRUE(row >> t >> in >> out) << output.substr(head, 300);
    EXPECT_NEAR(in, 2.0, 1e-9);
    EXPECT_NEAR(out, 1.0, 1e-6);
    EXPECT_TRUE(user.WaitUntil([&] { return frame->windowTitle().toStdString().find("[X1]") == std::string::npos; }))
        << frame->windowTitle().toStdString() << " was " << plain;
    ASSERT_TRUE(ChooseDeckWindow(user, file));
    EXPECT_TRUE(user.WaitUntil([&] { return !up->isEnabled(); })) << "Up Level has no level to leave";
  });
  EXPECT_EQ(status, 0);
}

// With Dynamic Auto Run on, an edit of a deck whose transient is shown runs
// the analysis again as soon as the user leaves the edit (a click in the
// text), as a schematic edit does: no Run pressed. A second click in the
// unchanged text runs nothing. Without Dynamic Auto Run the edit waits for
// the next Run. By hand: V1 2 V over R1 into X1's 1k, so OUT is 1 V.
TEST_F(SubcktPagePath, AnEditedDeckRunsAgainByItselfUnderDynamicAutoRun) {
  const std::string file = WriteLevelsDeck(".TRAN 0.1 1 0 10u\n.PRINT TRAN V(IN) V(OUT)");
  const int autoRun = Preferences().dynamicAutoRun;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    TextEditView* editor = InfoOnDeck(user, window);
    ASSERT_NE(editor, nullptr);
    QWidget* limits = RunSchematicTransientFromLimits(user, "deck");
    ASSERT_NE(limits, nullptr);
    auto plot = [] { return CurrentAnalysis().plotDocument; };
    ASSERT_TRUE(user.WaitUntil([&] { return plot() && plot()->finishedRuns >= 1 && !RunFlags().runActive.load(); },
                               30000));
    // The first value row of the numeric output: V(IN) and V(OUT).
    auto firstRow = [&](double* in, double* out) {
      std::string output = ReadWholeFile(dir_.Path("deck.TNO"));
      for (char& c : output) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const std::size_t head = output.find("V(OUT)", output.find("WAVEFORM VALUES"));
      if (head == std::string::npos) return false;
      std::istringstream row(output.substr(output.find('\n', head) + 1));
      double t = -1;
      return static_cast<bool>(row >> t >> *in >> *out);
    };
    double in = -1, out = -1;
    ASSERT_TRUE(firstRow(&in, &out));
    EXPECT_NEAR(in, 1.0, 1e-9);

    // V1 1 V -> 2 V, typed in the deck with the select tool.
    ASSERT_TRUE(ChooseDeckWindow(user, file));
    QToolButton* select = WindowBarButton(editor, kCmdSelect);
    ASSERT_NE(select, nullptr);
    user.Click(select, select->rect().center());
    auto typeV1 = [&](Qt::Key digit) {
      user.Click(editor, RowPoint(editor, 0));
      user.Key(Qt::Key_Home, Qt::ControlModifier);
      user.Key(Qt::Key_Down);
      user.Key(Qt::Key_End);
      user.Key(Qt::Key_Backspace);
      user.Key(digit);
    };
    Preferences().dynamicAutoRun = 1;
    typeV1(Qt::Key_2);
    ASSERT_NE(editor->Buffer().Text().find("V1 IN 0 2"), std::string_view::npos) << "the value was typed";
    int runs = plot()->finishedRuns;
    user.Click(editor, RowPoint(editor, 2 - editor->Editor()->view.topLine));
    ASSERT_TRUE(user.WaitUntil([&] { return plot()->finishedRuns > runs && !RunFlags().runActive.load(); }, 30000))
        << "the edited deck did not run again";
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
    ASSERT_TRUE(firstRow(&in, &out));
    EXPECT_NEAR(in, 2.0, 1e-9);
    EXPECT_NEAR(out, 1.0, 1e-6);
    // The limits dialog keeps the "Auto" ranges the user left it (in its
    // grid's cells, rich edits of one line).
    bool autoRange = false;
    for (QTextEdit* cell : limits->findChildren<QTextEdit*>()) autoRange = autoRange || cell->toPlainText() == "Auto";
    EXPECT_TRUE(autoRange);
    runs = plot()->finishedRuns;
    user.Click(editor, RowPoint(editor, 3 - editor->Editor()->view.topLine));
    user.Pump(500);
    EXPECT_EQ(plot()->finishedRuns, runs) << "a click in unchanged text ran it again";

    // Dynamic Auto Run off: the edit runs nothing by itself.
    Preferences().dynamicAutoRun = 0;
    ASSERT_TRUE(ChooseDeckWindow(user, file));
    typeV1(Qt::Key_4);
    user.Click(editor, RowPoint(editor, 2 - editor->Editor()->view.topLine));
    user.Pump(500);
    EXPECT_EQ(plot()->finishedRuns, runs);
    EXPECT_FALSE(RunFlags().runActive.load());
  });
  Preferences().dynamicAutoRun = autoRun;
  EXPECT_EQ(status, 0);
}

TEST_F(SubcktPagePath, InfoOnALibrarySubcircuitDuringARunShowsItsDefinitionOnItsLevel) {
  // Included by the page, and included by a file the page includes.
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested include" : "include");
    const std::string file = LibraryFixture(nested);
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, "rc", "X1", &view, &at));
      const Rect box = SubcktPartBox(view);
      ASSERT_LT(box.left, box.right) << "the Subckt part is drawn";
      view->setFocus();
      user.Key(Qt::Key_I, Qt::ControlModifier);
      ASSERT_TRUE(user.WaitUntil([&] { return view->Document()->tool == kCmdPanelComponentInfo; }, 3000));
      int level = 0, step = 0, top = -1;
      bool readOnly = false;
      std::string title, shown, deeper;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!RunGoingAndMaximised(view, step)) return;
        if (step == 1) {
          step = 2;
          ClickNow(view, box);
          level = view->Model().level;
          title = view->windowTitle().toStdString();
        } else if (step == 2) {
          // The level's Text page, as the window shows it; Info on its XA
          // line (the row under the header) goes down to X1.XA.
          if (TextEditView* editor = PageEditor(view)) {
            shown = std::string(editor->Buffer().Text());
            top = editor->Editor()->view.topLine;
            readOnly = editor->Editor()->ReadOnly();
            DoubleClickNow(editor, RowPoint(editor, 1));
            deeper = view->windowTitle().toStdString();
            step = 3;
          }
        }
      });
      ASSERT_NO_FATAL_FAILURE(RunWhilePolling(user, poll, step, 3));
      EXPECT_GE(level, 2) << "X1's level is shown";
      EXPECT_NE(title.find("[X1]"), std::string::npos) << title;
      EXPECT_NE(title.find("two.lib"), std::string::npos) << title;
      // The level shows the library's text, read from the file no document
      // holds.
      EXPECT_NE(shown.find(".SUBCKT TWO IN OUT"), std::string::npos) << shown;
      EXPECT_EQ(top, 3) << "TWO's header at the top";
      EXPECT_TRUE(readOnly);
      EXPECT_NE(deeper.find("[X1.XA]"), std::string::npos) << deeper;
    });
    EXPECT_EQ(status, 0);
  }
}

TEST_F(SubcktPagePath, ALevelWhoseTextComesFromNoFileGetsATextDocumentOfItsOwn) {
  // The circuit with TWO on its Text page and a transient long enough to
  // act on while it goes; the user then moves its file away, so the
  // definition the run finds comes from no file on disk.
  const std::string file = Fixture();
  std::string text = ReadWholeFile(file);
  for (const auto& [from, to] : {std::pair{"TRange=5m\r\n", "TRange=1\r\n"}, std::pair{"TStep=0\r\n", "TStep=10u\r\n"}})
    if (const std::size_t p = text.find(from); p != std::string::npos) text.replace(p, std::string(from).size(), to);
  dir_.Write("rc.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "X1", &view, &at));
    const Rect box = SubcktPartBox(view);
    ASSERT_LT(box.left, box.right) << "the Subckt part is drawn";
    ASSERT_EQ(std::remove(file.c_str()), 0);
    view->setFocus();
    user.Key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return view->Document()->tool == kCmdPanelComponentInfo; }, 3000));
    int level = 0, step = 0;
    std::string title, shown, documentTitle, documentText;
    bool windowless = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!RunGoingAndMaximised(view, step)) return;
      if (step == 1) {
        step = 2;
        ClickNow(view, box);
        level = view->Model().level;
        title = view->windowTitle().toStdString();
        const CCirThread* circuit = view->Model().circuit;
        const CCirHostView* host = nullptr;
        for (QWidget* w = view; w && !host; w = w->parentWidget()) host = dynamic_cast<CCirHostView*>(w);
        if (level >= 2 && host && circuit && level < circuit->instanceCount && circuit->instances)
          for (CDoc* d = host->LevelTextDocuments().head; d; d = d->nextDoc)
            if (auto* document = dynamic_cast<CTxtDoc*>(d);
                document && ContextCircuit(GetDocThread(document)) == circuit->instances[level].textContext) {
              documentTitle = document->title;
              documentText = document->StoredText() ? document->StoredText() : "";
              windowless = document->view == nullptr;
            }
      } else if (step == 2) {
        if (TextEditView* editor = PageEditor(view)) {
          shown = std::string(editor->Buffer().Text());
          step = 3;
        }
      }
    });
    ASSERT_NO_FATAL_FAILURE(RunWhilePolling(user, poll, step, 3));
    EXPECT_GE(level, 2) << "X1's level is shown";
    EXPECT_NE(title.find("[X1]"), std::string::npos) << title;
    // The level's text has a document of its own: no window, titled with
    // the source's name, holding the text the run read the definition from.
    EXPECT_NE(documentTitle.find("rc.cir"), std::string::npos) << "document titled '" << documentTitle << "'";
    EXPECT_NE(title.find(documentTitle), std::string::npos) << title;
    EXPECT_TRUE(windowless);
    EXPECT_NE(documentText.find(".SUBCKT TWO IN OUT"), std::string::npos) << documentText;
    // The level's Text page shows that text.
    EXPECT_NE(shown.find(".SUBCKT TWO IN OUT"), std::string::npos) << shown;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
