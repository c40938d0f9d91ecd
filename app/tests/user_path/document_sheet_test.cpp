// The document's property sheet as a user reaches it: a double-click on an
// empty place of a schematic page opens it with its seven pages, typed
// intervals are held to their ranges, OK marks the circuit changed and a
// save writes what the pages set; a SPICE text window's bar button opens
// the four-page sheet of the text; Default Properties edits the dialect
// new texts are read in.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/circuit_services.h"
#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "core/files/spice_dialect.h"
#include "core/profile/palette.h"
#include "schematic/ctwindow/text_document.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/prefs/default_records.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx::testing {
namespace {

// Works property sheets through simulated clicks and keys, then checks the settings in memory and,
// where a test saves, the file on disk. A test that opens a sheet first arms a WhenShown with a
// step, because the action that opens the sheet may run the sheet's own loop before it returns.
// The step copies what it sees into captured locals and presses OK or Cancel. The test body waits
// for the step's flag and for the sheet to be gone before it reads them. Tests that change
// program-wide defaults put them back at the end.
class DocumentSheetPath : public UserPathFixture {
 protected:
  // Controls carry their numeric id, written in decimal, as object name: id 3403 finds the child
  // named "3403". The result is null when no child of class T has that name. Pages of one sheet
  // can repeat an id, so callers pass the page's own widget where the first match in the whole
  // sheet could be the wrong one.
  template <class T>
  static T* Control(QWidget* window, int id) {
    return window->findChild<T*>(QString::number(id));
  }
  // The bar of the window shows the command's button.
  static bool Shown(QWidget* window, int command) {
    // Goes through all buttons with the command's name, since one visible button is enough. A
    // button that exists but is hidden, or sits in a hidden parent, does not count.
    for (QToolButton* b : window->findChildren<QToolButton*>(QString::number(command)))
      if (b->isVisible()) return true;
    return false;
  }
  // Gives the captions in tab order, so comparing with a list checks the order as well as the
  // names. A sheet without a tab widget gives an empty list, which fails such a comparison instead
  // of crashing the step.
  static QStringList TabTexts(QWidget* sheet) {
    QStringList texts;
    if (auto* tabs = sheet->findChild<QTabWidget*>())
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    return texts;
  }
};

// The step changes one typed value and one switch on two pages. The checks after the sheet has
// closed follow both from the document into the saved text.
TEST_F(DocumentSheetPath, ADoubleClickOpensTheSheetWhoseOkMarksAndSavesTheSettings) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    // Called for the view it finds; the part's position is not used further down.
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    CCirDoc* doc = view->Document();
    // Cleared here so that the check after OK cannot pass on a flag left over from loading.
    doc->modified = false;
    QStringList tabs;
    QString kept;
    bool done = false;
    // Declared after the locals its step captures by reference, so it is destroyed before them,
    // and its polling stops with it.
    WhenShown sheet("Properties", [&](QWidget* window) {
      tabs = TabTexts(window);
      EXPECT_TRUE(ChooseTab(window, "View"));
      user.Pump();
      if (auto* bold = Control<QLineEdit>(window, 3403)) {
        TypeInto(bold, "750");
        // Read back after typing to record what the field made of the entry: 750 goes in and 500
        // is expected, both here and in gridUser. If the field is not found, kept stays empty and
        // the comparison fails.
        kept = bold->text();
      }
      EXPECT_TRUE(ChooseTab(window, "Info"));
      user.Pump();
      // A check box answers only to clicks on its indicator and label, so the centre of a wide one
      // may miss. The point (6, 6) lies near the left edge, where the indicator is.
      if (auto* system = Control<QCheckBox>(window, 2803)) QTest::mouseClick(system, Qt::LeftButton, {}, QPoint(6, 6));
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
      done = true;
    });
    const int pane = view->Model().currentPane;
    const CircuitPage* shown = doc->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    // Page point (700, 420) turned into view coordinates: add the pane's corner, subtract the
    // scroll position. With area.left 10 and scrollX 50, x is 10 + 700 - 50 = 660. The same spot
    // of the page is hit however the pane is scrolled, and it has to be an empty one.
    user.DoubleClick(view,
                     QPoint(area.left + 700 - shown->scrollX[pane], area.top + 420 - shown->scrollY[pane]));
    // The flag alone says only that the step ran to its end; the second condition makes sure the
    // sheet has also closed before its results are read.
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Properties"); }));
    EXPECT_EQ(tabs, (QStringList{"Color/Font", "Grid Text", "SPICE Type", "Number Formats", "View", "Info",
                                 "Tool Bar"}));
    EXPECT_EQ(kept, "500");
    EXPECT_TRUE(doc->modified);
    EXPECT_EQ(doc->fileSettings.layout.gridUser, 500);
    // The click toggles the switch, so 0 here relies on the example opening with System on.
    EXPECT_EQ(doc->infoPageFlags[kInfoPageSystem], 0);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("GridUser=500"), std::string::npos);
    EXPECT_NE(saved.find("System=False"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// The Info switch decides whether a run writes the listing on the Info page.
TEST_F(DocumentSheetPath, TheInfoSwitchDecidesWhetherARunListsTheDeck) {
  const std::string deck = "RC\nV1 IN 0 DC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\n.TRAN 20u 1m\n.END\n";
  // An ASSERT inside the lambda leaves only the lambda, and the test goes on. The value -1 then
  // fails both final checks, as it is neither above 0 nor equal to 0.
  std::int64_t listed[2] = {-1, -1};
  // Each round writes the deck anew and starts its own run of the program; the switch value
  // doubles as the index into listed.
  for (int on : {1, 0}) {
    const std::string file = dir_.Write("rc.cir", deck);
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      QWidget* window = nullptr;
      // The condition assigns as it tests, so window holds the found window once the wait
      // succeeds.
      ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("rc.cir")) != nullptr; }));
      auto* sub = qobject_cast<QMdiSubWindow*>(window);
      // The window found is the MDI frame and the text view is the widget inside it. Either cast
      // yields null for a window of another kind, which the next assertion catches.
      auto* view = sub ? dynamic_cast<CTxtView*>(sub->widget()) : nullptr;
      ASSERT_NE(view, nullptr);
      CTxtDoc* doc = view->TextDocument();
      // Set straight on the document, before the run starts, since this test is about what the run
      // does with the switch and not about the sheet.
      doc->infoPageFlags[kInfoPageShown] = on;
      ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
      QWidget* limits = nullptr;
      ASSERT_TRUE(
          user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
      QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
      ASSERT_NE(run, nullptr);
      user.Click(run, run->rect().center());
      // The Measurements item becoming enabled is the sign that the run has got far enough. The
      // extra pump afterwards matters most with the switch off: an empty page offers no event to
      // wait for, so late text must get its chance to appear.
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; }));
      user.Pump(200);
      listed[on] = doc->GetPageTextLength(0, 1);
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_GT(listed[1], 0);
  EXPECT_EQ(listed[0], 0);
}

// A schematic runs on a copy of its drawing, yet the listing lands on the
// Info page its window shows; "Defines" off leaves the definitions out and
// "Warnings" off the parts' warnings.
TEST_F(DocumentSheetPath, ASchematicsRunListsOnItsOwnInfoPageAsTheSwitchesSay) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string grid = "[Grid Text]\r\nText=\".define RVAL 1k\"\r\nPx=80,240\r\n\r\n";
  // The grid text has to go in ahead of this section's header. The position is asserted first
  // because std::string::insert throws when given npos.
  const std::size_t at = text.find("[Schematic]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, grid);
  std::string listed[2];
  // Both switches move together: round 0 has definitions and warnings off, round 1 has both on.
  // The file name differs by round, so each listing can be told by its name.
  for (int on : {0, 1}) {
    const std::string name = on ? "listed_on" : "listed_off";
    const std::string file = dir_.Write(name + ".cir", text);
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint part;
      ASSERT_TRUE(FindPartOnScreen(user, name.c_str(), "R1", &view, &part));
      CCirDoc* doc = view->Document();
      // The page is added before the run so that the listing has somewhere to land. The returned
      // index is checked only for success; the page is looked up again later.
      ASSERT_GE(doc->circuit.AddPage(0, kPageInfo, "Info", true), 0);
      const CircuitPage* info = nullptr;
      // The first part carries a warning.
      ASSERT_NE(doc->circuit.items.head, nullptr);
      ASSERT_NE(SetAttribute(static_cast<DrawingItem*>(doc->circuit.items.head), kAttrIdWarning, "mind R"), nullptr);
      doc->infoPageFlags[kInfoPageDefines] = on;
      doc->infoPageFlags[kInfoPageWarnings] = on;
      ASSERT_NE(RunSchematicTransientFromLimits(user, name.c_str()), nullptr);
      // The listing lands once the netlist is generated.
      ASSERT_TRUE(user.WaitUntil([&] {
        // Looked up afresh at each poll, because the page or its text window may not be there yet.
        // "Files used" is expected whichever way the switches stand, so the same wait serves both
        // rounds.
        info = doc->circuit.GetPage(0, doc->circuit.FindInfoPage(1, 0));
        return info && info->textWindow && info->textWindow->GetText().find("Files used") != std::string::npos;
      }));
      user.Pump(200);
      listed[on] = info->textWindow->GetText();
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_NE(listed[1].find("RVAL"), std::string::npos) << listed[1];
  EXPECT_NE(listed[1].find("mind R"), std::string::npos) << listed[1];
  EXPECT_EQ(listed[0].find("RVAL"), std::string::npos) << listed[0];
  EXPECT_EQ(listed[0].find("mind R"), std::string::npos) << listed[0];
  // Shows that the listing was really written with the switches off. Without it, the two checks
  // above would also pass on an empty page.
  EXPECT_NE(listed[0].find("listed_off"), std::string::npos) << listed[0];
}

// Opens the same document's sheet twice and makes the same click both times; only the closing
// button differs, so any difference in the outcome comes from OK or Cancel.
TEST_F(DocumentSheetPath, ATextWindowsBarOpensItsFourPagesAndCancelKeepsTheText) {
  const std::string file = Example("bjt_amplifier.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("bjt_amplifier.cir")) != nullptr; }));
    auto* sub = qobject_cast<QMdiSubWindow*>(window);
    auto* view = sub ? dynamic_cast<CTxtView*>(sub->widget()) : nullptr;
    ASSERT_NE(view, nullptr);
    CTxtDoc* doc = view->TextDocument();
    ASSERT_NE(doc, nullptr);
    QToolButton* button = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      // Waits for the button to be enabled as well as present, since click() on a disabled button
      // does nothing.
      button = window->findChild<QToolButton*>(QString::number(15678));
      return button && button->isEnabled();
    }));
    // Cancel has to come first. Its round expects the Warnings flag still at 1, and the OK round
    // turns it to 0; in the other order the Cancel round would start from 0 and fail.
    for (bool ok : {false, true}) {
      doc->modified = false;
      QStringList tabs;
      bool done = false;
      WhenShown sheet("Properties", [&](QWidget* shown) {
        tabs = TabTexts(shown);
        EXPECT_TRUE(ChooseTab(shown, "Info"));
        user.Pump();
        if (auto* warnings = Control<QCheckBox>(shown, 2802))
          QTest::mouseClick(warnings, Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseClick(Named<QPushButton>(shown, ok ? "OK" : "Cancel"), Qt::LeftButton);
        done = true;
      });
      // The button may sit in the bar's overflow: its action runs either way.
      button->click();
      ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Properties"); }));
      EXPECT_EQ(tabs, (QStringList{"Color/Font", "SPICE Type", "Info", "Tool Bar"}));
      EXPECT_EQ(doc->modified, ok);
      EXPECT_EQ(doc->infoPageFlags[kInfoPageWarnings], ok ? 0 : 1);
    }
  });
  EXPECT_EQ(status, 0);
}

// A text's colour page lists its eight elements, the enciphered text's
// among them; with "Save Options to File" checked, OK and a save write the
// chosen keyword colour into the file's trailer, and it is read back.
TEST_F(DocumentSheetPath, ATextsColourPageSavesItsOptionsToTheFile) {
  const std::string file = Example("bjt_amplifier.cir");
  // The index must agree with the palette button clicked in the step: entry 13 goes with control
  // 19813, as entry 21 goes with 19821 in the test of the text defaults.
  const ColorValue chosen = ProgramPalette()[13];
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("bjt_amplifier.cir")) != nullptr; }));
    auto* sub = qobject_cast<QMdiSubWindow*>(window);
    auto* view = sub ? dynamic_cast<CTxtView*>(sub->widget()) : nullptr;
    ASSERT_NE(view, nullptr);
    CTxtDoc* doc = view->TextDocument();
    ASSERT_NE(doc, nullptr);
    // The step's click toggles the option, so the flag has to start at 0 for the later 1 to mean
    // that it was switched on.
    ASSERT_EQ(doc->trailerFlag, 0);
    QToolButton* button = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      button = window->findChild<QToolButton*>(QString::number(15678));
      return button && button->isEnabled();
    }));
    int listed = -1;
    bool done = false;
    WhenShown sheet("Properties", [&](QWidget* shown) {
      auto* list = Control<QListWidget>(shown, 1010);
      auto* box = Control<QCheckBox>(shown, 17228);
      // A failed assertion here leaves only the step. The flag done then stays false, so the wait
      // in the test body cannot be met and the failure shows there too.
      ASSERT_TRUE(list && box);
      listed = list->count();
      EXPECT_FALSE(list->findItems("Encrypted Text", Qt::MatchExactly).isEmpty());
      const auto keyword = list->findItems("Keyword", Qt::MatchExactly);
      ASSERT_FALSE(keyword.isEmpty());
      // Item rectangles are in viewport coordinates and the viewport receives the mouse, so the
      // click goes there and not to the list. The line has to be selected before the palette
      // button is pressed, as the colour is given to the selected element.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(keyword.first()).center());
      QTest::mouseClick(Control<QToolButton>(list->parentWidget(), 19813), Qt::LeftButton);
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 6));
      QTest::mouseClick(Named<QPushButton>(shown, "OK"), Qt::LeftButton);
      done = true;
    });
    button->click();
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Properties"); }));
    EXPECT_EQ(listed, 8);
    EXPECT_EQ(doc->trailerFlag, 1);
    EXPECT_TRUE(doc->modified);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    // On failure, prints the end of the file, where the trailer stands. The size test guards an
    // unsigned subtraction: 1000 characters print from 600 on, while 300 would wrap round to a
    // huge offset and make substr throw, so such a text is printed whole.
    EXPECT_NE(saved.find(";$KeyWordColor=" + FormatHtmlColor(chosen)), std::string::npos) << saved.substr(saved.size() > 400 ? saved.size() - 400 : 0);
  });
  EXPECT_EQ(status, 0);
}

// Edit > Default Properties... in a text window: the text's own
// graphic-object defaults; OK keeps a wider pen and marks the text changed.
TEST_F(DocumentSheetPath, ATextsGraphicObjectDefaultsFromTheEditMenu) {
  const std::string file = Example("bjt_amplifier.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("bjt_amplifier.cir")) != nullptr; }));
    auto* sub = qobject_cast<QMdiSubWindow*>(window);
    auto* view = sub ? dynamic_cast<CTxtView*>(sub->widget()) : nullptr;
    ASSERT_NE(view, nullptr);
    CTxtDoc* doc = view->TextDocument();
    ASSERT_NE(doc, nullptr);
    doc->modified = false;
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Default Properties...").enabled; }));
    bool shown = false;
    WhenShown sheet("Graphic Objects", [&](QWidget* shownSheet) {
      shown = true;
      auto* width = shownSheet->findChild<QComboBox*>("18811");
      ASSERT_NE(width, nullptr);
      // Chosen by the entry's data, not its place in the list, so 4 is the same number that
      // objectPen.width is checked against. If no entry had that data, findData would give -1 and
      // the box would be left without a selection.
      width->setCurrentIndex(width->findData(4));
      QTest::mouseClick(Named<QPushButton>(shownSheet, "OK"), Qt::LeftButton);
    });
    ASSERT_TRUE(user.ChooseMenu("Edit", "Default Properties..."));
    ASSERT_TRUE(user.WaitUntil([&] { return shown && !DialogTitled("Graphic Objects"); }));
    EXPECT_EQ(doc->objectPen.width, 4);
    EXPECT_TRUE(doc->modified);
  });
  EXPECT_EQ(status, 0);
}

// The sheet's Tool Bar page: a button unchecked there leaves the window's bar.
TEST_F(DocumentSheetPath, TheToolBarPageTakesAButtonOffTheWindowsBar) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    QWidget* window = user.FindWindow("rc_lowpass_schematic");
    ASSERT_NE(window, nullptr);
    // Zero means that no button has been picked yet. It ends the search after the first match, and
    // the assertion after the sheet closes rejects a search that found none.
    int command = 0;
    bool done = false;
    WhenShown sheet("Properties", [&](QWidget* shown) {
      EXPECT_TRUE(ChooseTab(shown, "Tool Bar"));
      user.Pump();
      // More than one list in the sheet may bear this name, so the items decide: checkable,
      // checked, and with a button now visible on the window's bar. That last condition gives the
      // final check its meaning, as a button already hidden in the overflow would pass it without
      // having been removed.
      for (auto* list : shown->findChildren<QListWidget*>(QString::number(1010)))
        for (int r = 0; !command && r < list->count(); ++r)
          if (QListWidgetItem* item = list->item(r);
              item->flags() & Qt::ItemIsUserCheckable && item->checkState() == Qt::Checked &&
              Shown(window, item->data(Qt::UserRole).toInt())) {
            command = item->data(Qt::UserRole).toInt();
            item->setCheckState(Qt::Unchecked);
          }
      QTest::mouseClick(Named<QPushButton>(shown, "OK"), Qt::LeftButton);
      done = true;
    });
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    user.DoubleClick(view, QPoint(area.left + 700 - page->scrollX[pane], area.top + 420 - page->scrollY[pane]));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Properties"); }));
    ASSERT_NE(command, 0);
    user.Pump();
    EXPECT_FALSE(Shown(window, command)) << command;
  });
  EXPECT_EQ(status, 0);
}

// Default Properties > Colors and Fonts of circuits: a palette colour given
// to "Wire" becomes the wire colour new schematic pages start from.
TEST_F(DocumentSheetPath, DefaultPropertiesColoursAreWhatNewPagesStartFrom) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const ColorValue chosen = ProgramPalette()[13];
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // The wire colour must differ from the chosen one beforehand, or the final comparison would
    // prove nothing.
    ASSERT_NE(CircuitServices::Environment().schematicPageDefaults.wireColor, chosen);
    bool done = false;
    WhenShown sheet("Default Properties", [&](QWidget* shown) {
      EXPECT_TRUE(ChooseTreePage(shown, "Colors and Fonts"));
      user.Pump();
      QListWidget* list = nullptr;
      // Takes the list that is both visible and has a "Wire" line, since lists on other pages may
      // share the name. Its parent then serves as the page in which the remaining controls are
      // looked up.
      for (auto* l : shown->findChildren<QListWidget*>("1010"))
        if (l->isVisible() && !l->findItems("Wire", Qt::MatchExactly).isEmpty()) list = l;
      ASSERT_NE(list, nullptr);
      QWidget* page = list->parentWidget();
      // The circuit's defaults: one scheme for schematic pages, one for
      // Text and Info pages; nothing to save them into.
      auto* chooser = Control<QComboBox>(page, 2349);
      ASSERT_NE(chooser, nullptr);
      ASSERT_EQ(chooser->count(), 2);
      EXPECT_EQ(chooser->itemText(0), "Schematic");
      EXPECT_EQ(chooser->itemText(1), "Text");
      EXPECT_EQ(list->count(), 31);
      EXPECT_FALSE(Control<QPushButton>(page, 1349)->isVisible());
      const auto wire = list->findItems("Wire", Qt::MatchExactly);
      // With 31 lines the wanted one may lie outside the visible part, where a click at its
      // rectangle would miss the viewport.
      list->scrollToItem(wire.first());
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(wire.first()).center());
      QTest::mouseClick(Control<QToolButton>(page, 19813), Qt::LeftButton);
      // The Text scheme lists the seven elements of a text page.
      chooser->setCurrentIndex(1);
      EXPECT_EQ(list->count(), 7);
      // Going to the Text scheme and back before OK also checks that the colour given to "Wire"
      // survives a change of scheme.
      chooser->setCurrentIndex(0);
      QTest::mouseClick(Named<QPushButton>(shown, "OK"), Qt::LeftButton);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Default Properties"); }));
    EXPECT_EQ(CircuitServices::Environment().schematicPageDefaults.wireColor, chosen);
    // What the settings file keeps.
    EXPECT_EQ(NamedColors().fonts[static_cast<std::size_t>(NamedColorIndex("Wire"))].colour, chosen);
    // These defaults belong to the whole process, so they are reset for the tests that follow. The
    // named colours are reset first and published after.
    SetDefaultCircuitColors();
    PublishPageColourDefaults();
  });
  EXPECT_EQ(status, 0);
}

// Default Properties > Grid Text: the one record new grid texts of
// schematic pages take; a typed -450 is kept as 90. Defaults then Cancel
// leaves the record as it was.
TEST_F(DocumentSheetPath, DefaultPropertiesGridTextIsWhatNewGridTextsTake) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  // Copies, not references, taken before the program runs, so the sheet's changes cannot reach
  // them.
  const CircuitDisplaySettings kept = CircuitServices::Environment().schematicPageDefaults;
  const GridTextStyle keptStyle = Defaults().gridText;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // The order matters: the OK round stores 90 and the toggled pin, and the Cancel round must
    // find the same values afterwards. That is why the checks after the sheet are alike for both
    // rounds.
    for (const bool ok : {true, false}) {
      bool done = false;
      WhenShown sheet("Default Properties", [&](QWidget* shown) {
        EXPECT_TRUE(ChooseTreePage(shown, "Grid Text"));
        user.Pump();
        auto* angle = Control<QLineEdit>(shown, 18221);
        ASSERT_NE(angle, nullptr);
        QWidget* page = angle->parentWidget();
        EXPECT_FALSE(Control<QComboBox>(page, 2349)->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(page, 2841)->isEnabled());
        if (ok) {
          QTest::mouseClick(angle, Qt::LeftButton);
          // Selecting all makes the typed text replace the old value instead of joining it. Tab
          // then leaves the field, and only after that is the corrected text read.
          angle->selectAll();
          QTest::keyClicks(angle, "-450");
          QTest::keyClick(angle, Qt::Key_Tab);
          EXPECT_EQ(angle->text(), "90");
          auto* pinIt = Control<QCheckBox>(page, 18230);
          QTest::mouseClick(pinIt, Qt::LeftButton, {}, QPoint(6, pinIt->height() / 2));
          QTest::mouseClick(Named<QPushButton>(shown, "OK"), Qt::LeftButton);
        } else {
          QTest::mouseClick(Control<QPushButton>(page, 1348), Qt::LeftButton);
          // The field now shows 0 while the record still holds 90. Cancel must drop the 0, which
          // the check for 90 after this round confirms.
          EXPECT_EQ(angle->text(), "0") << "the built-in style";
          QTest::mouseClick(Named<QPushButton>(shown, "Cancel"), Qt::LeftButton);
        }
        done = true;
      });
      ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
      ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Default Properties"); }));
      const CircuitDisplaySettings& d = CircuitServices::Environment().schematicPageDefaults;
      EXPECT_EQ(d.gridTextAngle, 90) << (ok ? "OK" : "Cancel");
      // The click toggled the switch, so the expected value is the opposite of the one kept at the
      // start.
      EXPECT_EQ(d.gridTextPinIt, keptStyle.pinIt ? 0 : 1);
      EXPECT_EQ(Defaults().gridText.angle, 90);
    }
    Defaults().gridText = keptStyle;
    PublishPageColourDefaults();
  });
  EXPECT_EQ(status, 0);
  // Stands outside the lambda, so it runs even when an assertion has left the lambda early.
  CircuitServices::Environment().schematicPageDefaults = kept;
}

// Default Properties > Text > Colors and Fonts: the eight elements of a
// text document's scheme; a palette colour given to "Comment" reaches new
// text documents and the named entry the settings file keeps.
TEST_F(DocumentSheetPath, DefaultPropertiesTextColoursAreWhatNewTextsStartFrom) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const ColorValue chosen = ProgramPalette()[21];
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_NE(CircuitServices::Environment().textDocumentDefaults.commentColor, chosen);
    bool done = false;
    WhenShown sheet("Default Properties", [&](QWidget* shown) {
      QListWidget* list = nullptr;
      auto* tree = shown->findChild<QTreeWidget*>("1886");
      ASSERT_NE(tree, nullptr);
      // Nested pages are found only with the recursive flag, and the caption alone is not enough:
      // the parent's text picks the page under "Text" rather than the circuits' page of the same
      // name.
      for (QTreeWidgetItem* item : tree->findItems("Colors and Fonts", Qt::MatchExactly | Qt::MatchRecursive))
        if (item->parent() && item->parent()->text(0) == "Text") {
          // An item under a collapsed parent has no rectangle to click, so the parent is expanded
          // first.
          tree->expandItem(item->parent());
          QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        }
      user.Pump();
      for (auto* l : shown->findChildren<QListWidget*>("1010"))
        if (l->isVisible() && !l->findItems("Comment", Qt::MatchExactly).isEmpty()) list = l;
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->count(), 8);
      EXPECT_FALSE(list->findItems("Encrypted Text", Qt::MatchExactly).isEmpty());
      auto* chooser = Control<QComboBox>(list->parentWidget(), 2349);
      ASSERT_EQ(chooser->count(), 1);
      EXPECT_EQ(chooser->itemText(0), "Text");
      const auto comment = list->findItems("Comment", Qt::MatchExactly);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(comment.first()).center());
      QTest::mouseClick(Control<QToolButton>(list->parentWidget(), 19821), Qt::LeftButton);
      QTest::mouseClick(Named<QPushButton>(shown, "OK"), Qt::LeftButton);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Default Properties"); }));
    EXPECT_EQ(CircuitServices::Environment().textDocumentDefaults.commentColor, chosen);
    // The list shows the element as "Comment", but its named entry is "Text Comment"; both the
    // entry and the defaults for new texts must have taken the colour.
    EXPECT_EQ(NamedColors().fonts[static_cast<std::size_t>(NamedColorIndex("Text Comment"))].colour, chosen);
    ResetTextWindowColors();
    PublishPageColourDefaults();
  });
  EXPECT_EQ(status, 0);
}

// Starts from the "not stated" dialect, reads which radio button the page shows as checked, then
// picks another and confirms with OK. This covers both directions: from the setting to the page
// and from the page to the setting.
TEST_F(DocumentSheetPath, DefaultPropertiesObjectsSetTheDialectOfTextsThatStateNone) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int kept = DefaultSpiceType();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    SetDefaultSpiceType(kSpiceTypeNotStated);
    bool checkedFirst = false, done = false;
    WhenShown sheet("Default Properties", [&](QWidget* shown) {
      EXPECT_TRUE(ChooseTreePage(shown, "Objects"));
      user.Pump();
      EXPECT_TRUE(ChooseTreePage(shown, "SPICE Type"));
      user.Pump();
      // Read before the next click moves the selection. If the button is not found, checkedFirst
      // stays false and the check after the sheet fails.
      if (auto* none = Control<QRadioButton>(shown, 19607)) checkedFirst = none->isChecked();
      if (auto* pspice = Control<QRadioButton>(shown, 19602)) QTest::mouseClick(pspice, Qt::LeftButton, {}, QPoint(6, 6));
      QTest::mouseClick(Named<QPushButton>(shown, "OK"), Qt::LeftButton);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Default Properties"); }));
    EXPECT_TRUE(checkedFirst);
    EXPECT_EQ(DefaultSpiceType(), kPSpice);
  });
  // The dialect is a program-wide setting; restoring it after the run has returned also covers an
  // early exit from the lambda.
  SetDefaultSpiceType(kept);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
