// A designer's whole day in the running program, in the order a user
// lives it: a circuit drawn from nothing, edited, saved and opened again;
// its runs and their plots; a deck of one's own with a typo; the tools;
// printing; the preferences kept over a restart. Everything is done with
// keys and clicks; each numbered step of the day leaves a picture of the
// main window in the folder the test prints, and the files written are
// read back from the disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>
#include <string>

#include "app/tests/user_path/desktop_day_drawing.h"
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/desktop_day_pictures.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "catalog/analysis_kinds.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "core/commands/command_ids.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_keyboard.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_grid.h"
#include "plots/fourier/fft_doc.h"
#include "core/math/data_windows.h"
#include "plots/probe/probe_mode.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/printing.h"
#include "shell/prefs/preference_options.h"
#include "shell/settings/settings_file.h"
#include "shell/prefs/default_records.h"
#include "circuit/circuit_services.h"
#include "core/profile/palette.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/mdi_view.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/windows/documents/text_edit_view.h"
#include "desktop/windows/documents/text_view.h"
#include "core/lists/doc_list.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

class DesktopDay : public UserPathFixture {
 protected:
  // The folder of the day's pictures in the build tree, one per test.
  std::string Pictures() { return DayPictures(); }
  // The main window as it shows now, written as the step's picture.
  static void Picture(UserPath& user, const std::string& folder, const std::string& step, QWidget* window = nullptr) {
    DayPicture(user, folder, step, window);
  }
  // The drawing point of the circuit view's current pane on screen, and back.
  static QPoint OnScreen(CCirWindowView* view, int x, int y) { return DrawingPointOnScreen(view, x, y); }
  static DrawingItem* Part(CCirWindowView* view, const std::string& name) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && GetAttributeText(item, kAttrIdPart) == name) return item;
    }
    return nullptr;
  }
  static int Count(CCirWindowView* view, int kind) {
    int count = 0;
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next)
      count += static_cast<DrawingItem*>(n)->kind == kind;
    return count;
  }
  // Where a part's pin lies on screen.
  static QPoint PinOnScreen(CCirWindowView* view, const std::string& part, int pin) {
    return PartPinOnScreen(view, part, pin);
  }
  static QPoint Middle(CCirWindowView* view, const std::string& part) { return PartMiddleOnScreen(view, part); }
  // A left-button drag as the mouse makes it.
  static void Drag(UserPath& user, QWidget* widget, QPoint from, QPoint to) {
    DragWithMouse(user, widget, from, to);
  }
  // The window bar's tool button clicked; true when the tool is then on.
  static bool Tool(UserPath& user, CCirWindowView* view, int command) {
    QToolButton* button = nullptr;
    const bool found = user.WaitUntil([&] {
      button = WindowBarButton(view, command);
      return button && button->isEnabled();
    });
    if (found) user.Click(button, button->rect().center());
    return found && view->Document()->tool == command;
  }
  // A part's key pressed with the mouse over the drawing point, then a
  // click there drops it; the select tool after.
  static void PlaceByKey(UserPath& user, CCirWindowView* view, Qt::Key key, int x, int y) {
    PlacePartByKey(user, view, key, x, y);
  }
  static void PlaceFromMenu(UserPath& user, CCirWindowView* view, const std::string& item, int x, int y) {
    const QPoint at = OnScreen(view, x, y);
    QTest::mouseMove(view, at);
    ASSERT_TRUE(user.ChooseMenu("Component", item)) << item;
    QTest::mouseMove(view, at);
    user.Pump();
    user.Click(view, at);
    Tool(user, view, kCmdSelect);
  }
  // A wire drawn with the wire tool from one pin to another.
  static void Wire(UserPath& user, CCirWindowView* view, QPoint from, QPoint to) {
    ASSERT_TRUE(DrawWire(user, view, from, to));
  }
  static CCirWindowView* ViewOf(QWidget* frame) {
    if (!frame) return nullptr;
    for (QWidget* w : frame->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) return v;
    return nullptr;
  }
  // The circuit text without the lines that record the screen it was shown on.
  static std::string Placeless(std::string text) {
    for (const char* key : {"\nScreen=", "\nWindow Placement="}) {
      const std::size_t at = text.find(key);
      if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
    }
    return text;
  }
};

// Steps 1 to 4: a start with no file, an RC low-pass and a one-transistor
// stage drawn from nothing, the attribute dialog, save, close and reopen.
TEST_F(DesktopDay, MorningDrawsTheCircuitsSavesAndReopensThem) {
  const std::string pictures = Pictures();
  const std::string file = dir_.Path("day_rc.cir");
  std::vector<std::string> noFile = Arguments("");
  noFile.pop_back();
  std::string drawn, again, ran;
  int status = UserPath::Run(noFile, [&](UserPath& user) {
    // 1. No file: an empty circuit fills the frame, the tool bars show
    // their buttons, and neither the welcome nor the tip comes (the
    // preferences ask for neither).
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("circuit1")) != nullptr; }));
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(user.WaitUntil([&] { return frame->isMaximized() || frame->geometry() == frame->mdiArea()->viewport()->rect(); }, 3000));
    int buttons = 0;
    for (QToolBar* bar : user.MainWindow()->findChildren<QToolBar*>())
      if (bar->isVisible())
        for (QToolButton* b : bar->findChildren<QToolButton*>()) buttons += b->isVisible() && !b->icon().isNull();
    EXPECT_GT(buttons, 20);
    EXPECT_EQ(user.FindWindow("Tip of the Day"), nullptr);
    EXPECT_EQ(user.FindWindow("Welcome"), nullptr);
    Picture(user, pictures, "01_start");

    // 2. The RC low-pass: a pulse source from the Component menu, R and C
    // by their keys, two grounds by G; wires pin to pin.
    CCirWindowView* view = ViewOf(window);
    ASSERT_NE(view, nullptr);
    PlaceFromMenu(user, view, "Analog > Sources > Pulse source", 96, 160);
    PlaceByKey(user, view, Qt::Key_R, 200, 96);
    PlaceByKey(user, view, Qt::Key_C, 320, 160);
    ASSERT_NE(Part(view, "V1"), nullptr);
    ASSERT_NE(Part(view, "R1"), nullptr);
    ASSERT_NE(Part(view, "C1"), nullptr);
    // Rotate the source and the capacitor upright (Ctrl+R on the clicked
    // part); each turn taken back and done again.
    for (const char* name : {"V1", "C1"}) {
      user.Click(view, Middle(view, name));
      ASSERT_TRUE(Part(view, name)->style.flags & kStyleSelected) << name;
      user.Key(Qt::Key_R, Qt::ControlModifier);
      const int turned = Part(view, name)->rotation;
      EXPECT_NE(turned, 0) << name;
      user.Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(Part(view, name)->rotation, 0) << name;
      user.Key(Qt::Key_Y, Qt::ControlModifier);
      EXPECT_EQ(Part(view, name)->rotation, turned) << name;
    }
    // The source flipped over (Flip X) so that its plus pin is on top.
    const int plusY = PinOnScreen(view, "V1", 0).y();
    user.Click(view, Middle(view, "V1"));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Flip X"));
    EXPECT_LT(PinOnScreen(view, "V1", 0).y(), plusY);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Flip"));
    EXPECT_EQ(PinOnScreen(view, "V1", 0).y(), plusY);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Redo Flip"));
    // Grounds below both, and the wires pin to pin.
    PlaceByKey(user, view, Qt::Key_G, 120, 240);
    PlaceByKey(user, view, Qt::Key_G, 344, 240);
    const int wiresBefore = Count(view, kItemWire);
    Wire(user, view, PinOnScreen(view, "V1", 0), PinOnScreen(view, "R1", 0));
    EXPECT_GT(Count(view, kItemWire), wiresBefore);
    const int wires = Count(view, kItemWire);
    user.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Count(view, kItemWire), wiresBefore);
    user.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Count(view, kItemWire), wires);
    Wire(user, view, PinOnScreen(view, "R1", 1), PinOnScreen(view, "C1", 1));
    Wire(user, view, PinOnScreen(view, "V1", 1), OnScreen(view, 120, 240));
    Wire(user, view, PinOnScreen(view, "C1", 0), OnScreen(view, 344, 240));
    // The one-transistor stage after it: the low-pass drives the base
    // through RB, a collector resistor to a battery, grounds by G.
    PlaceByKey(user, view, Qt::Key_R, 400, 136);
    PlaceByKey(user, view, Qt::Key_Q, 560, 160);
    PlaceByKey(user, view, Qt::Key_R, 600, 64);
    PlaceByKey(user, view, Qt::Key_B, 680, 160);
    PlaceByKey(user, view, Qt::Key_G, 584, 240);
    PlaceByKey(user, view, Qt::Key_G, 728, 240);
    ASSERT_NE(Part(view, "Q1"), nullptr);
    ASSERT_NE(Part(view, "V2"), nullptr);
    Wire(user, view, PinOnScreen(view, "C1", 1), PinOnScreen(view, "R2", 0));
    Wire(user, view, PinOnScreen(view, "R2", 1), PinOnScreen(view, "Q1", 1));
    Wire(user, view, PinOnScreen(view, "Q1", 0), PinOnScreen(view, "R3", 0));
    Wire(user, view, PinOnScreen(view, "R3", 1), PinOnScreen(view, "V2", 0));
    Wire(user, view, PinOnScreen(view, "V2", 1), OnScreen(view, 728, 240));
    Wire(user, view, PinOnScreen(view, "Q1", 2), OnScreen(view, 584, 240));
    EXPECT_EQ(Count(view, kItemComponent), 11);

    // A rubber band around R3 selects it; dragged, it moves on the grid with
    // its wires; Undo and Redo take the move back and do it again.
    const QPoint r3 = Middle(view, "R3");
    Drag(user, view, r3 - QPoint(34, 18), r3 + QPoint(34, 18));
    ASSERT_TRUE(Part(view, "R3")->style.flags & kStyleSelected);
    const int x3 = Part(view, "R3")->x, y3 = Part(view, "R3")->y;
    Drag(user, view, r3, r3 + QPoint(0, -16));
    EXPECT_EQ(Part(view, "R3")->y, y3 - 16);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Move"));
    EXPECT_EQ(Part(view, "R3")->y, y3);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Redo Move"));
    EXPECT_EQ(Part(view, "R3")->y, y3 - 16);
    EXPECT_EQ(Part(view, "R3")->x, x3);
    // The band took the ends of its wires along: back where it connects.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Move"));
    EXPECT_EQ(Part(view, "R3")->y, y3);

    // R2 renamed RB in its attribute dialog: the PART row, its new value.
    bool renamed = false;
    WhenShown rename("Resistor", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QListWidget*>(QString::number(kAttrList));
      for (int i = 0; list && i < list->count(); ++i)
        if (list->item(i)->text().startsWith("PART")) {
          QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                            list->visualItemRect(list->item(i)).center());
          break;
        }
      QWidget* value = dialog->findChild<QWidget*>(QString::number(kAttrValueBox));
      if (value) {
        QTest::mouseClick(value, Qt::LeftButton);
        QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(value, "RB");
      }
      Picture(user, pictures, "02_rename_dialog", dialog);
      QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
      renamed = true;
    });
    user.DoubleClick(view, Middle(view, "R2"));
    ASSERT_TRUE(user.WaitUntil([&] { return renamed; }));
    EXPECT_EQ(Part(view, "R2"), nullptr);
    EXPECT_NE(Part(view, "RB"), nullptr);
    Picture(user, pictures, "02_drawn");

    // 3. Values and a model through the attribute dialog (a double click
    // opens it on the value, selected: typing replaces it).
    struct Value {
      const char* part;
      const char* title;
      const char* keys;
    };
    for (const Value& v : {Value{"R1", "Resistor", "1k"}, Value{"C1", "Capacitor", "1n"},
                           Value{"RB", "Resistor", "10k"}, Value{"R3", "Resistor", "2k"},
                           Value{"V2", "Battery", "5"}}) {
      user.AnswerDialogWithKeys(v.title, v.keys, "OK");
      user.DoubleClick(view, Middle(view, v.part));
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); })) << v.part;
    }
    // The pulse source takes a new model with the type's defaults (New),
    // the transistor a model of the library, chosen in the list.
    bool seen = false;
    WhenShown pulse("Pulse source", [&](QWidget* dialog) {
      QTest::mouseClick(Named<QPushButton>(dialog, "New"), Qt::LeftButton);
      Picture(user, pictures, "03_pulse_dialog", dialog);
      QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
      seen = true;
    });
    user.DoubleClick(view, Middle(view, "V1"));
    ASSERT_TRUE(user.WaitUntil([&] { return seen; }));
    EXPECT_FALSE(std::string(GetAttributeText(Part(view, "V1"), kAttrIdModel)).empty());
    seen = false;
    WhenShown npn("NPN", [&](QWidget* dialog) {
      auto* models = dialog->findChild<QListWidget*>(QString::number(kAttrModelList));
      if (models) {
        const QList<QListWidgetItem*> small = models->findItems("Q_NPN_SMALL", Qt::MatchExactly);
        if (!small.isEmpty())
          QTest::mouseClick(models->viewport(), Qt::LeftButton, Qt::NoModifier,
                            models->visualItemRect(small.front()).center());
      }
      Picture(user, pictures, "03_npn_dialog", dialog);
      QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
      seen = true;
    });
    user.DoubleClick(view, Middle(view, "Q1"));
    ASSERT_TRUE(user.WaitUntil([&] { return seen; }));
    EXPECT_EQ(std::string(GetAttributeText(Part(view, "Q1"), kAttrIdModel)), "Q_NPN_SMALL");
    // Opened again, changed, then Cancel: nothing of it stays.
    const std::string undoBefore = user.MenuItems("Edit").front();
    user.AnswerDialogStep("Resistor", "99k", ">");
    user.AnswerDialogWithKeys("Resistor", "77k", "Cancel");
    user.DoubleClick(view, Middle(view, "R1"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(user.MenuItems("Edit").front(), undoBefore);
    Picture(user, pictures, "03_values");

    // 4. Saved under its name (Ctrl+S asks for it), one more change, then
    // Ctrl+F4: the question, Yes saves and closes.
    user.AnswerDialogWithText("Save As", file, "Save");
    user.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("day_rc") != nullptr; }));
    user.AnswerDialogWithKeys("Resistor", "12k", "OK");
    user.DoubleClick(view, Middle(view, "RB"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(view->Document()->modified);
    user.AnswerDialog("", "Yes");
    user.Key(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && user.FindWindow("day_rc") == nullptr; }));
    drawn = ReadWholeFile(file);
    EXPECT_NE(drawn.find("V=12k"), std::string::npos);
    // The recent files name it; choosing it there opens it again.
    std::string recent;
    for (const std::string& item : user.MenuItems("File"))
      if (item.find("day_rc.cir") != std::string::npos) recent = item;
    ASSERT_FALSE(recent.empty());
    recent = recent.substr(0, recent.find('\t'));
    std::erase(recent, '&');
    ASSERT_TRUE(user.ChooseMenu("File", recent));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("day_rc") != nullptr; }));
    Picture(user, pictures, "04_reopened");
    // Read back, it is the circuit drawn: saved again, the same text.
    user.AnswerDialogWithText("", dir_.Path("day_rc_again.cir"), "Save");
    ASSERT_TRUE(user.ChooseMenu("File", "Save As"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    again = ReadWholeFile(dir_.Path("day_rc_again.cir"));

    // 5, first part: the drawn circuit's transient and AC runs from the
    // Analysis menu, each started with F2 from its limits and left again;
    // each writes the numeric output the batch program writes for it. The
    // AC limits get a range around the RC's corner and the capacitor's
    // voltage in their rows (the default rows plot the first node, the
    // source's, flat at 0 dB): the pulse source excites 1 V in an AC run,
    // and V(C1) falls 3 dB near 1 / (2 pi R1 C1).
    struct Run {
      const char* item;
      const char* limits;
      const char* extension;
      const char* picture;
    };
    for (const Run& r : {Run{"Transient...", "Transient Analysis Limits", ".TNO", "05_drawn_transient"},
                         Run{"AC...", "AC Analysis Limits", ".ANO", "05_drawn_ac"}}) {
      const std::size_t messages = user.MessagesSeen().size();
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", r.item).enabled; })) << r.item << [&] {
        std::string all;
        for (const std::string& item : user.MenuItems("Analysis")) all += item + "|";
        for (const std::string& item : user.MenuItems("Windows")) all += item + "|";
        return all;
      }();
      ASSERT_TRUE(user.ChooseMenu("Analysis", r.item));
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow(r.limits) != nullptr; })) << r.item << [&] {
        std::string all;
        for (const std::string& m : user.MessagesSeen()) all += m + "|";
        return all;
      }();
      const bool ac = r.extension == std::string(".ANO");
      if (ac) {
        QWidget* limits = user.FindWindow(r.limits);
        auto* range = ControlWithText<QLineEdit>(limits, "1E8,1Meg");
        ASSERT_NE(range, nullptr);
        user.Click(range, range->rect().center());
        range->selectAll();
        QTest::keyClicks(range, "10Meg,1k");
        for (const auto& [slot, text] : {std::pair{0, "dB(V(C1))"}, std::pair{1, "ph(V(C1))"}}) {
          auto* cell = limits->findChild<QTextEdit*>(QString::number(GridCellId(slot, 3)));
          ASSERT_NE(cell, nullptr) << slot;
          user.Click(cell, cell->rect().center());
          cell->selectAll();
          QTest::keyClicks(cell, text);
        }
        Picture(user, pictures, "05_drawn_ac_limits", limits);
      }
      user.Key(Qt::Key_F2);
      const std::string output = dir_.Path(std::string("day_rc_again") + r.extension);
      EXPECT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(output).empty(); }, 20000)) << r.item;
      user.Pump(300);
      Picture(user, pictures, r.picture);
      if (ac) {
        PlotWindow w = FindPlotWindow(user);
        ASSERT_NE(w.doc, nullptr);
        const PlotWaveform* db = nullptr;
        for (int c = 0; c < w.doc->recordCount; ++c)
          if (w.doc->plotRecords[c].expressionText[1] == "dB(V(C1))") db = &w.doc->plotRecords[c];
        ASSERT_NE(db, nullptr);
        ASSERT_FALSE(db->firstPoint.empty());
        // The stage loads the RC through RB = 12k: Q1 is off at the operating
        // point, its junctions 12p (VBE = 0) and 5p / (1 + 5 / 0.6)^0.35 =
        // 2.29p (VBC = -5 V). With them the corner moves from 1 / (2 pi R1 C1)
        // = 159.15 kHz to 156.62 kHz (scipy, the network solved exactly).
        const double plain = 1 / (2 * M_PI * 1e3 * 1e-9), loaded = 156617.7;
        const double corner = CornerOf(w.doc, *db);
        EXPECT_NEAR(corner, loaded, 1e-3 * loaded);
        EXPECT_NEAR(corner, plain, 0.02 * plain);
      }
      for (std::size_t m = messages; m < user.MessagesSeen().size(); ++m)
        ADD_FAILURE() << r.item << ": " << user.MessagesSeen()[m];
      // The limits stay up beside the plot with the keys: F3 there leaves
      // the transient as File > Exit Analysis leaves the AC.
      EXPECT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Exit Analysis").enabled; }, 5000));
      if (r.extension == std::string(".TNO")) {
        QWidget* limits = user.FindWindow(r.limits);
        ASSERT_NE(limits, nullptr);
        ASSERT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->window() == limits->window())
            << "the limits have not the keys";
        user.Key(Qt::Key_F3);
      } else {
        ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
      }
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", r.item).found; }, 5000)) << r.item << [&] {
        std::string all;
        for (const std::string& item : user.MenuItems("File")) all += item + "|";
        return all;
      }();
      // The circuit fills the area again, and the limits went with the plot.
      Picture(user, pictures, std::string(r.picture) + "_left");
      // The limits typed are the circuit's: saved, the batch runs them too.
      if (ac) {
        CCirWindowView* saved = ViewOf(user.FindWindow("day_rc_again"));
        ASSERT_NE(saved, nullptr);
        user.Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(user.WaitUntil([&] { return !saved->Document()->modified; }, 5000));
        ran = ReadWholeFile(dir_.Path("day_rc_again.cir"));
      }
      EXPECT_EQ(user.FindWindow(r.limits), nullptr) << r.item;
      auto* circuitFrame = qobject_cast<QMdiSubWindow*>(user.FindWindow("day_rc_again"));
      ASSERT_NE(circuitFrame, nullptr);
      EXPECT_TRUE(circuitFrame->isMaximized()) << r.item;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Placeless(again), Placeless(drawn));
  for (const auto& [flag, extension] : {std::pair{"/T", ".TNO"}, std::pair{"/A", ".ANO"}}) {
    const std::string written = ReadWholeFile(dir_.Path(std::string("day_rc_again") + extension));
    EXPECT_FALSE(written.empty()) << extension;
    EXPECT_TRUE(written == BatchOutput("day_rc_again.cir", ran, flag, extension)) << extension;
  }
  for (const char* part : {"V=R1", "V=C1", "V=RB", "V=R3", "V=Q1", "V=V1", "V=V2", "V=Q_NPN_SMALL"})
    EXPECT_NE(drawn.find(std::string("\n") + part + "\r\n"), std::string::npos) << part;
}

// Step 5 goes on over the example RC schematic: its transient from the
// limits and F2, the FFT window of its curve, then probe mode plotting the
// node clicked on the schematic. Step 6: a deck of one's own, edited in its
// text window with a typo the run stops at; the error window names the
// file, the line and the reason, and a double click on it goes there.
TEST_F(DesktopDay, AfternoonRunsPlotsProbesAndADeckOfOnesOwn) {
  const std::string pictures = Pictures();
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string deck = dir_.Write("my_rc.ckt",
                                      "* my own rc deck\nV1 in 0 PULSE(0 1 0 1u 1u 1m 2m)\nR1 in out 1k\n"
                                      "C1 out 0 1u\n.tran 10u 5m\n.end\n");
  std::vector<std::string> arguments = Arguments(file);
  const int status = UserPath::Run(arguments, [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    user.Key(Qt::Key_F2);
    PlotWindow w;
    ASSERT_TRUE(user.WaitUntil([&] {
      w = FindPlotWindow(user);
      return w.doc && w.doc->recordCount > 0 && user.FindMenuItem("Transient", "Run").enabled;
    }, 20000));
    user.Pump(200);
    Picture(user, pictures, "05_example_transient");
    // The FFT window of the transient's first curve.
    user.AnswerDialog("FFT Window Properties", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add FFT Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && user.FindWindow("Fourier:") != nullptr; }));
    Picture(user, pictures, "05_fft_window");
    CFFTDoc* fft = ShownFFTDocument(user);
    ASSERT_NE(fft, nullptr);
    // Its spectrum is numpy's of the same samples: the run's stored points
    // are the fixture's, and so are the plotted bins, the upper half the
    // lower one's image as the transform of N points gives it.
    {
      std::vector<std::pair<double, double>> samples;
      std::vector<std::tuple<int, double, double>> bins;
      std::istringstream fixture(ReadWholeFile(std::string(ORVX_USER_PATH_DATA) + "/example_vout_fft.txt"));
      for (std::string line; std::getline(fixture, line);) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "S") {
          double t = 0, v = 0;
          fields >> t >> v;
          samples.emplace_back(t, v);
        } else if (tag == "F") {
          int k = 0;
          double f = 0, db = 0;
          fields >> k >> f >> db;
          bins.emplace_back(k, f, db);
        }
      }
      ASSERT_FALSE(bins.empty());
      EXPECT_EQ(fft->rows[0].fft.window, kWindowRectangular);
      EXPECT_EQ(fft->settings.points, 8192);
      EXPECT_EQ(fft->settings.start, 0.0);
      EXPECT_NEAR(fft->settings.end, 5e-3, 1e-15);
      const PlotWaveform& source = w.doc->plotRecords[0];
      ASSERT_EQ(source.expressionText[1], "V(OUT)");
      ASSERT_EQ(source.lastPoint[0] - source.firstPoint[0] + 1, static_cast<int>(samples.size()));
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const int p = source.firstPoint[0] + static_cast<int>(i);
        EXPECT_NEAR(*w.doc->GetPointValue(nullptr, source.xColumn, p), samples[i].first, 1e-12) << i;
        EXPECT_NEAR(*w.doc->GetPointValue(nullptr, source.yColumn, p), samples[i].second, 1e-9) << i;
      }
      const PlotWaveform& c = fft->plotRecords[0];
      ASSERT_EQ(c.lastPoint[0] - c.firstPoint[0] + 1, 8192);
      for (const auto& [k, f, db] : bins) {
        EXPECT_NEAR(*fft->GetPointValue(nullptr, c.xColumn, c.firstPoint[0] + k), f, 1e-6) << k;
        EXPECT_NEAR(*fft->GetPointValue(nullptr, c.yColumn, c.firstPoint[0] + k), db, 1e-3) << k;
      }
    }
    // Leaving the analysis closes the FFT window with it; the circuit
    // keeps it, and the next transient opens it again.
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Probe Transient...").enabled; }));
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("Fourier:") == nullptr; }, 3000));
    Picture(user, pictures, "05_fft_left");
    // The FFT window filled the area: the circuit fills it again.
    auto* circuitFrame = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
    ASSERT_NE(circuitFrame, nullptr);
    EXPECT_TRUE(circuitFrame->isMaximized());
    ASSERT_NE(OpenSchematicTransientLimits(user), nullptr);
    user.Key(Qt::Key_F2);
    ASSERT_TRUE(user.WaitUntil([&] {
      w = FindPlotWindow(user);
      CFFTDoc* again = ShownFFTDocument(user);
      return w.doc && w.doc->recordCount > 0 && !RunFlags().runActive.load() && again && again->recordCount > 0 &&
             !again->plotRecords[0].firstPoint.empty() && again->plotRecords[0].lastPoint[0] > again->plotRecords[0].firstPoint[0];
    }, 20000));
    EXPECT_NE(user.FindWindow("Fourier:"), nullptr);
    user.Pump(200);
    Picture(user, pictures, "05_fft_again");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Probe Transient...").enabled; }));
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("Fourier:") == nullptr; }, 3000));

    // The schematic stores no DC limits: the limits dialog gives the first
    // sweep variable its first choice, TEMP, as it gives every empty
    // choice; F2 sweeps the temperature and the plot names it.
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "DC...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "DC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("DC Analysis Limits") != nullptr; }));
    const std::size_t messagesBefore = user.MessagesSeen().size();
    user.Key(Qt::Key_F2);
    PlotWindow dc;
    ASSERT_TRUE(user.WaitUntil([&] {
      dc = FindPlotWindow(user);
      return dc.doc && dc.doc->analysisKind == kAnalysisDC && dc.doc->recordCount > 0 &&
             !dc.doc->plotRecords[0].firstPoint.empty() && !RunFlags().runActive.load();
    }, 20000));
    user.Pump(200);
    Picture(user, pictures, "05_dc_of_the_temperature");
    auto* dcLimits = dynamic_cast<CAnalysisLimitsDoc*>(dc.doc);
    ASSERT_NE(dcLimits, nullptr);
    EXPECT_EQ(dcLimits->limitStrings[3], "TEMP");
    EXPECT_EQ(dc.doc->plotRecords[0].expressionText[0], "TEMP");
    EXPECT_EQ(dc.doc->plotRecords[0].label[0], "TEMP");
    EXPECT_EQ(user.MessagesSeen().size(), messagesBefore);
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Probe Transient...").enabled; }));

    // Probe mode: the run collected, a click on the capacitor's upper pin
    // plots V(OUT) beside the schematic.
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Probe Transient..."));
    auto ready = [] {
      CAnalysisLimitsDoc* doc = ProbeDocument();
      return doc && doc->runMode == kProbeReady && !RunFlags().runActive.load();
    };
    ASSERT_TRUE(user.WaitUntil(ready, 20000));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(ProbeDocument()->plotRecords[0].expressionText[1], "V(OUT)");
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.minY, 0.75, 1e-3);
    Picture(user, pictures, "05_probe");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").found; }));

    // 6. The deck opened, a line with a typo typed into it, the run.
    user.AnswerDialogWithText("Open", deck, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && user.FindWindow("my_rc") != nullptr; }));
    auto* frame = dynamic_cast<CMDIFrame*>(user.FindWindow("my_rc"));
    ASSERT_NE(frame, nullptr);
    auto* text = dynamic_cast<CTxtView*>(frame->view);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return text->EditorWindow() != nullptr; }));
    QWidget* editor = text->EditorWindow();
    user.Click(editor, QPoint(40, 10));
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClicks(editor, "Q1 out in 0 NOSUCHMODEL");
    QTest::keyClick(editor, Qt::Key_Return);
    Picture(user, pictures, "06_deck_edited");
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    user.AnswerDialog("OV11 Error", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    QPlainTextEdit* errors = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (QPlainTextEdit* text : user.MainWindow()->findChildren<QPlainTextEdit*>())
        if (text->isReadOnly() && text->isVisible() && text->toPlainText().contains("NOSUCHMODEL")) errors = text;
      return errors != nullptr;
    }));
    user.Pump(200);
    if (QWidget* open = user.FindWindow("Transient Analysis Limits")) open->close();
    const std::string shown = errors->toPlainText().toStdString();
    EXPECT_NE(shown.find("my_rc.ckt"), std::string::npos) << shown;
    Picture(user, pictures, "06_error_window");
    int line = 0;
    for (QTextBlock block = errors->document()->firstBlock(); block.isValid(); block = block.next(), ++line)
      if (block.text().contains("NOSUCHMODEL")) break;
    const QRect place = errors->cursorRect(QTextCursor(errors->document()->findBlockByNumber(line)));
    QTest::mouseDClick(errors->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    std::string selected;
    EXPECT_TRUE(user.WaitUntil([&] {
      TextPageEditor* editor = text->CurrentEditor();
      if (!editor) return false;
      std::int64_t start = 0, end = 0;
      editor->GetSelection(&start, &end);
      const std::string all = editor->GetText();
      selected = start < end && end <= static_cast<std::int64_t>(all.size())
                     ? all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))
                     : std::string();
      return !selected.empty();
    }, 3000));
    EXPECT_EQ(selected.rfind("Q1 out in 0 NOSUCHMODEL", 0), 0u) << selected;
    Picture(user, pictures, "06_error_place");
  });
  EXPECT_EQ(status, 0);
}

// Pages of a PDF: its page objects.
int PdfPages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

// The first page of a PDF rendered as a viewer shows it (pdftoppm, at 40
// dots an inch); null when the renderer is not installed, which fails the
// test where the renderer is required.
QImage RenderedPage(const std::string& pdf, const std::string& picture) {
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) {
    const char* required = std::getenv("ORVX_REQUIRE_PDFTOPPM");
    if (required && *required) ADD_FAILURE() << "pdftoppm is required but not installed";
    return {};
  }
  const std::string stem = picture.substr(0, picture.size() - 4);
  const std::string command = "pdftoppm -f 1 -l 1 -singlefile -r 40 -png '" + pdf + "' '" + stem + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return QImage(QString::fromStdString(picture));
}

// The share of a region of a page (in fractions of its width and height)
// that is not paper.
double InkShare(const QImage& page, double left, double top, double right, double bottom) {
  const int x0 = static_cast<int>(left * page.width()), x1 = static_cast<int>(right * page.width());
  const int y0 = static_cast<int>(top * page.height()), y1 = static_cast<int>(bottom * page.height());
  int ink = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) ink += qGray(page.pixel(x, y)) < 200;
  return all ? static_cast<double>(ink) / all : 0.0;
}

// The entry of the Colors and Fonts page of circuits (Options > Default
// Preferences) chosen by a click: the page, or null.
QWidget* ChooseCircuitElement(QWidget* sheet, const char* element) {
  if (!ChooseTreePage(sheet, "Colors and Fonts")) return nullptr;
  QApplication::processEvents();
  for (auto* list : sheet->findChildren<QListWidget*>("1010")) {
    const auto found = list->findItems(element, Qt::MatchExactly);
    if (!list->isVisible() || found.isEmpty()) continue;
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    return list->parentWidget();
  }
  return nullptr;
}

// Step 8: the schematic and its transient plot printed onto a printer
// that writes a PDF; each has one page, and that page rendered shows the
// drawing. Step 9: a warning time, the wire colour and the attribute
// font changed in the preferences are there after a restart; a damaged
// settings file then starts the program on its defaults with a message.
TEST_F(DesktopDay, EveningPrintsAndKeepsThePreferences) {
  const std::string pictures = Pictures();
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string pdf = dir_.Path("printed.pdf");
  PdfPrintHost printer(pdf, 100);
  SetPrintHost(&printer);
  QImage schematicPage, plotPage;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Window").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Print Window"));
    const std::string schematic = ReadWholeFile(pdf);
    EXPECT_EQ(PdfPages(schematic), 1);
    std::rename(pdf.c_str(), dir_.Path("schematic.pdf").c_str());
    schematicPage = RenderedPage(dir_.Path("schematic.pdf"), pictures + "/08_schematic_page.png");
    Picture(user, pictures, "08_printed_schematic");
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; }, 20000));
    user.Pump(200);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Print"));
    EXPECT_EQ(PdfPages(ReadWholeFile(pdf)), 1);
    plotPage = RenderedPage(pdf, pictures + "/08_plot_page.png");
    Picture(user, pictures, "08_printed_plot");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));

    // 9. Options > Preferences, General: the warning time typed, OK.
    bool done = false;
    WhenShown sheet("Preferences", [&](QWidget* window) {
      ChooseSheetPage(user, window, "General");
      for (QLineEdit* edit : window->findChildren<QLineEdit*>("19726"))
        if (edit->isVisible()) TypeInto(edit, "7");
      Picture(user, pictures, "09_preferences", window);
      QTest::mouseClick(window->findChild<QAbstractButton*>("1"), Qt::LeftButton);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Preferences"); }));
    EXPECT_EQ(Preferences().warningTime, 7);
    // Options > Default Preferences, Colors and Fonts: the wire takes the
    // palette's magenta, the attribute text the size 14 typed into its
    // size box.
    done = false;
    WhenShown defaults("Default Properties", [&](QWidget* window) {
      QWidget* page = ChooseCircuitElement(window, "Wire");
      ASSERT_NE(page, nullptr);
      QTest::mouseClick(page->findChild<QToolButton*>("19813"), Qt::LeftButton);
      ASSERT_NE(ChooseCircuitElement(window, "Attribute Text"), nullptr);
      auto* size = page->findChild<QComboBox*>(QString::number(kFontSizeCombo));
      ASSERT_TRUE(size && size->isEditable() && size->isEnabled());
      QTest::mouseClick(size->lineEdit(), Qt::LeftButton);
      size->lineEdit()->selectAll();
      QTest::keyClicks(size->lineEdit(), "14");
      QTest::keyClick(size->lineEdit(), Qt::Key_Tab);
      Picture(user, pictures, "09_colours_and_fonts", window);
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Default Properties"); }));
  });
  SetPrintHost(nullptr);
  ASSERT_EQ(status, 0);
  // What a viewer shows of the pages: the schematic's parts and wires in
  // the middle of the sheet, the plot's curve and grid over most of it.
  if (!schematicPage.isNull()) {
    EXPECT_GT(InkShare(schematicPage, 0.25, 0.25, 0.75, 0.75), 0.01);
    EXPECT_LT(InkShare(schematicPage, 0.0, 0.0, 1.0, 1.0), 0.5) << "a page filled black";
  }
  if (!plotPage.isNull()) {
    for (const auto& [left, top] : {std::pair{0.1, 0.1}, std::pair{0.5, 0.1}, std::pair{0.1, 0.5},
                                    std::pair{0.5, 0.5}})
      EXPECT_GT(InkShare(plotPage, left, top, left + 0.4, top + 0.4), 0.01) << left << " " << top;
    EXPECT_LT(InkShare(plotPage, 0.0, 0.0, 1.0, 1.0), 0.5) << "a page filled black";
  }
  const ColorValue magenta = ProgramPalette()[13];
  const std::size_t wire = static_cast<std::size_t>(NamedColorIndex("Wire"));
  const std::size_t attribute = static_cast<std::size_t>(NamedColorIndex("Attribute Text"));
  const FontDesc chosenFont = NamedColors().fonts[attribute];
  EXPECT_EQ(NamedColors().fonts[wire].colour, magenta);

  // The next start reads them back: the circuit defaults hold them, and
  // the page shows them as it opens.
  Preferences().warningTime = 3;
  SetDefaultCircuitColors();
  PublishPageColourDefaults();
  ASSERT_NE(NamedColors().fonts[wire].colour, magenta);
  std::string sizeShown, wireShown;
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    EXPECT_EQ(Preferences().warningTime, 7);
    EXPECT_EQ(CircuitServices::Environment().schematicPageDefaults.wireColor, magenta);
    EXPECT_TRUE(NamedColors().fonts[attribute].Equals(chosenFont));
    EXPECT_TRUE(user.MessagesSeen().empty());
    bool done = false;
    WhenShown defaults("Default Properties", [&](QWidget* window) {
      if (QWidget* page = ChooseCircuitElement(window, "Attribute Text"))
        if (auto* size = page->findChild<QComboBox*>(QString::number(kFontSizeCombo)))
          sizeShown = size->currentText().toStdString();
      Picture(user, pictures, "09_restarted_colours_and_fonts", window);
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Default Properties"); }));
    Picture(user, pictures, "09_restarted");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sizeShown, "14");

  // A settings file damaged on disk: the program starts on the factory
  // settings, says so once it is up, and keeps the damaged file aside.
  const std::string damaged = "\x89\x01garbage where the settings were\r\n[Ma";
  dir_.Write("orvx.dat", damaged);
  std::vector<std::string> messages;
  UserPath::Start start;
  // The message comes first, over the main window: its picture, then OK.
  // The defaults show the tip of the day again: closed.
  std::unique_ptr<WhenShown> told;
  start.answers = [&](UserPath& user) {
    told = std::make_unique<WhenShown>("Orvane", [&](QWidget* box) {
      Picture(user, pictures, "09_damaged_settings_message", box);
      QTest::mouseClick(Named<QPushButton>(box, "OK"), Qt::LeftButton);
    });
    user.AnswerDialog("Tip of the Day", "Close");
  };
  status = UserPath::Run(Arguments(file), start, [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && !DialogTitled("Orvane"); }));
    EXPECT_EQ(Preferences().warningTime, 3);
    EXPECT_NE(CircuitServices::Environment().schematicPageDefaults.wireColor, magenta);
    Picture(user, pictures, "09_damaged_settings");
    messages = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("could not be used"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("default settings apply"), std::string::npos) << messages[0];
  bool kept = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("")))
    kept = kept || (entry.path().filename() != "orvx.dat" && ReadWholeFile(entry.path().string()) == damaged);
  EXPECT_TRUE(kept) << "the damaged file was not kept";
  SetDefaultCircuitColors();
  PublishPageColourDefaults();
}

// Step 10: the program quit (File > Exit, Alt+F4's command) while a
// long transient runs and the schematic has an unsaved change. The run
// stops, the quit and save questions come and Yes saves; the program ends
// with 0, and every file it wrote is whole.
TEST_F(DesktopDay, NightQuitsDuringARunAndSaves) {
  const std::string pictures = Pictures();
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  // A run far longer than the test: a thousand seconds in steps of a microsecond.
  for (auto [from, to] : {std::pair{"\nTRange=5m\r", "\nTRange=1000\r"}, std::pair{"\nTStep=0\r", "\nTStep=1u\r"}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, std::string(from).size(), to);
  }
  const std::string file = dir_.Write("long_run.cir", text);
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "long_run", "R1", &view, &r1));
    user.AnswerDialogWithKeys("Resistor", "4.7k", "OK");
    user.DoubleClick(view, r1);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(view->Document()->modified);
    ASSERT_NE(OpenSchematicTransientLimits(user, "long_run"), nullptr);
    // The warning that so many steps take long: go on.
    user.AnswerDialog("Warning", "Yes");
    // The run runs inside the key's handler, reading the keys and clicks
    // as it goes: the quit comes from the event loop while it runs.
    bool quit = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
      PlotWindow w = FindPlotWindow(user);
      if (quit || !RunFlags().runActive.load() || !w.doc || w.doc->recordCount == 0) return;
      quit = true;
      during.stop();
      Picture(user, pictures, "10_running");
      user.AnswerDialog("", "Yes");
      user.AnswerDialog("", "Yes");
      EXPECT_TRUE(user.ChooseMenu("File", "Exit"));
      // A quit that leaves the run going fails here, not by a hung test.
      QTimer::singleShot(15000, [] {
        if (!RunFlags().runActive.load()) return;
        ADD_FAILURE() << "the quit did not stop the run";
        RunKeyboard().stopFlag.store(1);
      });
    });
    during.start(200);
    user.Key(Qt::Key_F2);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }, 20000));
    messages = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  // Asked in turn: whether to quit, then whether to save.
  const auto asked = [&](const std::string& question) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(question) != std::string::npos; });
  };
  EXPECT_TRUE(asked("Do you want to exit the program?"));
  EXPECT_TRUE(asked("Save the changes to long_run.cir?"));
  // The schematic as read with the one change (and the limits' grid laid
  // out as shown), its backup the file as it was.
  std::string saved = ReadWholeFile(file);
  const std::size_t changed = saved.find("\nV=4.7k\r");
  ASSERT_NE(changed, std::string::npos);
  saved.replace(changed, 8, "\nV=1k\r");
  std::string shown;
  for (std::size_t at = 0, end; at < saved.size(); at = end + 1) {
    end = std::min(saved.find('\n', at), saved.size());
    if (saved.compare(at, 3, "Mon") != 0) shown += saved.substr(at, end - at + 1);
  }
  EXPECT_EQ(Placeless(shown), Placeless(text));
  EXPECT_EQ(ReadWholeFile(dir_.Path("long_run.bak_cir")), text);
  // The stopped run's numeric output holds what it reached, to its last line.
  const std::string output = ReadWholeFile(dir_.Path("long_run.TNO"));
  EXPECT_NE(output.find("Capacitor Operating Point Values"), std::string::npos);
  EXPECT_EQ(output.back(), '\n');
  // The settings to their last section, and no temporary file left over.
  const std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
  EXPECT_EQ(settings.rfind("[Main]", 0), 0u);
  EXPECT_NE(settings.find("\n[SHOW]"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"long_run.TNO", "long_run.bak_cir", "long_run.cir", "orvx.dat",
                                             "tool.dat"}));
}

}  // namespace
}  // namespace orvx::testing
