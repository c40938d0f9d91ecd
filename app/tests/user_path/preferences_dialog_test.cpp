// Options > Preferences and Options > Default Preferences as a user works
// them: the tree of pages, the option fields with their expressions and
// limits, restore-defaults and Cancel, Apply then Cancel, the furniture
// pages, the thread count and the contexts it frees, the shortcut page,
// the default 2D format page; what is kept reaches orvx.dat and comes back
// after a restart.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/title_block_defaults.h"
#include "core/commands/command_table.h"
#include "core/lists/doc_list.h"
#include "core/profile/palette.h"
#include "engine/context/documents.h"
#include "engine/context/run_threads.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/property_sheet2.h"
#include "shell/bars/document_tabs.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/default_records.h"
#include "shell/prefs/language_thread_prefs.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/preferences_section.h"
#include "shell/prefs/shortcuts.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/dialogs/pref_shortcut_page.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/gui/mdi_frame.h"

namespace orvx::testing {
namespace {

// Runs the real program on an example schematic and works its preference sheets by clicks and
// keys. A test puts the program-wide records it looks at into a known state, RunIn opens a sheet
// from the Options menu and hands it to a step, and the step leaves by OK (id 1) or Cancel (id 2).
// What holds only while the sheet is up is copied into locals by the step; the records and the
// settings file are checked after the sheet is gone. Widgets are found by their number as object
// name, and numbers recur across pages, so the page must be chosen first.
class PreferencesPath : public UserPathFixture {
 protected:
  static void ClickId(QWidget* window, int id) {
    // The lookup ignores visibility and takes the first button of that name below window. For a
    // number used on several pages, pass the page itself as window, as the title block step does
    // for its Defaults button.
    auto* button = window->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    // Aims 6 pixels in from the left edge at half height, where a check box or radio button has
    // its indicator. Qt ignores clicks on the empty part of such a button, so the centre of one
    // stretched wider than its label could miss.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
  }
  static QLineEdit* Edit(QWidget* window, int id) {
    // Several pages may hold a field with this number; the visible one belongs to the page on
    // show. Null comes back when that page has none, so choose the page before asking.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>(QString::number(id)))
      if (edit->isVisible()) return edit;
    return nullptr;
  }
  static QCheckBox* Check(QWidget* window, int id) { return window->findChild<QCheckBox*>(QString::number(id)); }
  // The tree's texts, children after their parent, indented by two spaces.
  static QStringList TreeTexts(QWidget* sheet) {
    QStringList texts;
    auto* tree = sheet->findChild<QTreeWidget*>("1886");
    // A missing tree ends the loop before its first pass and gives an empty list, which then fails
    // the caller's comparison instead of crashing. Only two levels are read, groups and their
    // pages.
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* top = tree->topLevelItem(i);
      texts << top->text(0);
      for (int c = 0; c < top->childCount(); ++c) texts << "  " + top->child(c)->text(0);
    }
    return texts;
  }
  // Opens a dialog from the Options menu and runs the step in it; true
  // once the step ran and the dialog is gone.
  static bool RunIn(UserPath& user, const char* item, const QString& title,
                    const std::function<void(QWidget*)>& step) {
    // Set only after step has returned. A fatal assertion inside step returns from step alone, so
    // done still becomes true; the failure is recorded by gtest, not by RunIn's result.
    bool done = false;
    // The watcher is set up before the menu is chosen, because the step has to run while the
    // dialog is open. It captures done and step by reference and so must stay alive until the wait
    // below is over.
    WhenShown shown(title, [&](QWidget* sheet) {
      step(sheet);
      done = true;
    });
    if (!user.ChooseMenu("Options", item)) return false;
    // Both conditions matter: done alone would let the caller read records while the sheet is
    // still closing, and a missing dialog alone would also hold before it had opened.
    return user.WaitUntil([&] { return done && !DialogTitled(title); });
  }
  // Reads the file afresh on each call, so the text shows what had been written at that moment;
  // call it after the sheet has been closed with OK.
  static std::string SettingsText() { return ReadWholeFile(Settings().path); }
};

// Two runs in one process: the first edits and exits through the File menu, the second starts
// again on the same schematic and must find the values the first one kept.
TEST_F(PreferencesPath, OptionPagesTakeExpressionsKeepLimitsAndSurviveARestart) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    PreferenceVariables& p = Preferences();
    // A known opening value. When 40 is refused, the field has to show this 3 again, which the
    // check on afterForty relies on.
    p.warningTime = 3;
    QStringList tree;
    QString caption, afterForty;
    ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
      tree = TreeTexts(sheet);
      // Taken before a page is chosen, so the caption names the page the sheet opens on, General.
      caption = sheet->windowTitle();
      ChooseSheetPage(user, sheet, "General");
      QLineEdit* warning = Edit(sheet, 19726);
      ASSERT_NE(warning, nullptr);
      // Above the maximum of 30: the value the dialog opened with again.
      TypeInto(warning, "40");
      afterForty = warning->text();
      TypeInto(warning, "2*4");
      // The field shows the result of the expression while the sheet is still open: 2*4 is
      // replaced by 8, and that 8 is what OK stores and the file keeps as "Warning Time=8".
      EXPECT_EQ(warning->text(), "8");
      ChooseSheetPage(user, sheet, "Analysis");
      QLineEdit* buffer = Edit(sheet, 19747);
      ASSERT_NE(buffer, nullptr);
      TypeInto(buffer, "0");
      ClickId(sheet, 1);
    }));
    // The order is compared as well as the names. General, Analysis and Circuit carry the two
    // spaces TreeTexts puts before children; the rest are top-level entries.
    const QStringList expected = {"Options",         "  General",        "  Analysis", "  Circuit",
                                  "Shortcuts",       "Main Tool Bars",   "Palettes",   "Rainbow Colors",
                                  "Status Bar",      "Panel",            "Window Tabs", "Error Window",
                                  "Component Palettes", "Save",          "Warnings",   "Did You Know",
                                  "Styles",          "Standard Values",  "Sliders",    "Language",
                                  "Threads"};
    EXPECT_EQ(tree, expected);
    EXPECT_EQ(caption, "Preferences:General");
    EXPECT_EQ(afterForty, "3");
    EXPECT_EQ(p.warningTime, 8);
    EXPECT_EQ(p.dataPointBufferSize, 1) << "a buffer of 0 points becomes 1";
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find("Warning Time=8"), std::string::npos);
    EXPECT_NE(settings.find("Data Point Buffer Size=1"), std::string::npos);

    // Restore defaults on Warnings, then Cancel: the flags stay as they were.
    p.warnings[kWarnQuit] = 0;
    // The flag starts at 0 so that restoring has something to change: the box turns checked and
    // Apply becomes enabled, yet after Cancel the record must still hold 0.
    bool applyLit = false;
    ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Warnings");
      ClickId(sheet, 23001);
      EXPECT_TRUE(Check(sheet, 23003)->isChecked());
      // Read before Cancel, since the button goes away with the sheet.
      applyLit = ButtonOf(sheet, "Apply")->isEnabled();
      ClickId(sheet, 2);
    }));
    EXPECT_TRUE(applyLit);
    EXPECT_EQ(p.warnings[kWarnQuit], 0);

    // Apply makes a change live; Cancel afterwards puts the opening value back.
    const std::int32_t stamp = p.timeStamp;
    // Neither 0 nor 1, the two values the check below can expect, so a step that stopped before
    // its Apply cannot pass by chance.
    std::int32_t applied = -1;
    ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "General");
      ClickId(sheet, 19715);
      ClickId(sheet, kSheetApplyId);
      // Between Apply and Cancel is the only moment when the changed value is in the record. The
      // click flips the option: an opening 0 must read 1 here, anything else must read 0, and
      // Cancel then brings the opening value back.
      applied = p.timeStamp;
      ClickId(sheet, 2);
    }));
    EXPECT_EQ(applied, stamp ? 0 : 1);
    EXPECT_EQ(p.timeStamp, stamp);
    // The answer is arranged before Exit is chosen, because a question asked on the way out would
    // otherwise hold up the program with nobody to reply.
    user.AnswerDialog("", "Yes");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }));
  });
  // Stops here if the first run failed, as the second would have no kept values to read.
  ASSERT_EQ(status, 0);
  // The next start reads the kept values back.
  Preferences().warningTime = 3;
  // The preference records outlive a run within this process. Setting 3 and 10 here means that the
  // 8 and 1 expected below can come only from the settings file.
  Preferences().dataPointBufferSize = 10;
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    EXPECT_EQ(Preferences().warningTime, 8);
    EXPECT_EQ(Preferences().dataPointBufferSize, 1);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PreferencesPath, FurniturePagesApplyAtOnceAndCancelPutsThemBack) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    MainStatusBar* status = MainStatus();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->Bar()->isVisible());
    // Each flag starts as the opposite of what is expected, so a step that ends early leaves a
    // value that fails its check.
    bool hintBefore = false, hintAfter = true, barAfterApply = true;
    ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
      hintBefore = static_cast<CPropertySheet2*>(sheet)->HintBar() != nullptr;
      ChooseSheetPage(user, sheet, "Status Bar");
      ClickId(sheet, 18174);
      ClickId(sheet, kSheetApplyId);
      // Apply keeps the sheet open, which allows the hint line and the bar to be inspected before
      // Cancel undoes the change.
      hintAfter = static_cast<CPropertySheet2*>(sheet)->HintBar() != nullptr;
      barAfterApply = status->Bar()->isVisible();
      ClickId(sheet, 2);
    }));
    EXPECT_TRUE(hintBefore);
    EXPECT_FALSE(hintAfter) << "the dialog's own hint line goes with the status bar";
    EXPECT_FALSE(barAfterApply);
    EXPECT_TRUE(status->Bar()->isVisible()) << "Cancel after Apply brings the bar back";
    EXPECT_TRUE(Settings().statusBarShown);

    // Window tabs at the bottom as buttons; the palette's fixed colours
    // open nothing, the others the chooser; the save interval takes effect
    // at once and Cancel undoes it.
    GetDocumentTabSettings().pos = kTabsPosTop;
    // Counts how often a colour is asked for. The function set below answers with 0x123456 instead
    // of opening a dialog, which would wait for a user.
    int chooserCalls = 0;
    SetCustomColorChooser([&](QWidget*, ColorValue* colour) {
      ++chooserCalls;
      *colour = 0x123456;
      return true;
    });
    MainWindowSettings().autoSaveEvery = 0;
    int everyWhileOpen = -1;
    ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Save");
      ClickId(sheet, 15903);
      // Neither Apply nor OK has been clicked yet: the change from 0 to 1 must already be in the
      // settings.
      everyWhileOpen = MainWindowSettings().autoSaveEvery;
      ChooseSheetPage(user, sheet, "Palettes");
      // The swatch numbers are 19800 plus the palette entry. This one is entry 5, which is fixed
      // and asks for nothing; the next is entry 20, so the chooser runs once and entry 20 becomes
      // 0x123456.
      ClickId(sheet, 19805);
      ClickId(sheet, 19820);
      ChooseSheetPage(user, sheet, "Window Tabs");
      ClickId(sheet, 1737);
      ClickId(sheet, 1739);
      ClickId(sheet, 1);
    }));
    // Taken out before the test goes on, because the function holds a reference to the local
    // chooserCalls and must not be called once that is gone.
    SetCustomColorChooser(nullptr);
    EXPECT_EQ(everyWhileOpen, 1);
    EXPECT_EQ(chooserCalls, 1) << "entries 0 to 15 are fixed";
    EXPECT_EQ(ProgramPalette()[20], 0x123456u);
    // These settings hold the number of the radio button itself, so the ids clicked are the values
    // expected.
    EXPECT_EQ(GetDocumentTabSettings().pos, 1737);
    EXPECT_EQ(GetDocumentTabSettings().style, 1739);
    const std::string settings = SettingsText();
    // The lowest byte of a colour value is written first: 0x123456 has 56 lowest, then 34, then
    // 12, which gives #563412.
    EXPECT_NE(settings.find("PALETTE_20=#563412"), std::string::npos);
    ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
      // The page now opens with the 1 kept by the earlier OK. The click switches it off at once
      // and Cancel has to return to 1, not to the 0 from before.
      ChooseSheetPage(user, sheet, "Save");
      ClickId(sheet, 15903);
      ClickId(sheet, 2);
    }));
    EXPECT_EQ(MainWindowSettings().autoSaveEvery, 1) << "Cancel restores what the page opened with";
    CreateProgramPalette();
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PreferencesPath, ThreadCountIsClampedAndALowerCountFreesContexts) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // The schematic's run document holds the contexts.
    CCTDoc* circuit = nullptr;
    // Walks the open documents and stops at the first schematic that has a run document; other
    // kinds of document fail the cast and are passed over.
    for (CDoc* doc = GetOpenDocumentList().head; doc && !circuit; doc = doc->nextDoc)
      if (auto* schematic = dynamic_cast<CCirDoc*>(doc)) circuit = SchematicRunDocumentOf(*schematic);
    ASSERT_NE(circuit, nullptr);
    ThreadPreferences& threads = ThreadSettings();
    threads.useThreads = 1;
    // One value below the range and one above it: 0 is raised to 1, and 100000 is cut to whatever
    // MaxSimulationContexts gives on this machine.
    for (const auto& [typed, expected] : {std::pair{"0", 1}, std::pair{"100000", MaxSimulationContexts()}}) {
      ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
        ChooseSheetPage(user, sheet, "Threads");
        TypeInto(Edit(sheet, 2563), typed);
        ClickId(sheet, 1);
      }));
      EXPECT_EQ(threads.processorsToUse, expected) << typed;
    }
    threads.processorsToUse = 4;
    // Contexts 0 to 3 must all be there first, otherwise the null checks on slots 2 and 3 further
    // down would prove nothing. The count is set to 4 directly because the typed one may be
    // clamped lower.
    for (int i = 0; i < 4; ++i) ASSERT_NE(CCTDoc::GetThread(circuit, i), nullptr);
    ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Threads");
      TypeInto(Edit(sheet, 2563), "2");
      ClickId(sheet, 1);
    }));
    // With the count lowered from 4 to 2, slots 0 and 1 stay in use and slots 2 and 3 are emptied
    // as soon as OK is clicked.
    EXPECT_EQ(circuit->runThreadCount, 2);
    EXPECT_NE(circuit->threads[1], nullptr);
    EXPECT_EQ(circuit->threads[2], nullptr);
    EXPECT_EQ(circuit->threads[3], nullptr);
    EXPECT_NE(SettingsText().find("NumberOfProcessorsToUse=2"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PreferencesPath, ShortcutPageFiltersListsConflictsAndCapturesEnter) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    int filtered = 0, unmatched = 0, conflicts = 0, secondBefore = -1, afterThird[2] = {}, row = -1;
    QString filterAfterKey;
    HotKeyCode entered = 0;
    bool openAfterEnter = false;
    ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Shortcuts");
      auto* filter = sheet->findChild<QLineEdit*>("1748");
      auto* commands = sheet->findChild<QListWidget*>("1754");
      auto* conflictList = sheet->findChild<QListWidget*>("1751");
      auto* key = sheet->findChild<QLineEdit*>("1750");
      ASSERT_TRUE(filter && commands && conflictList && key);
      filter->setFocus();
      QTest::keyClicks(filter, "copy");
      filtered = commands->count();
      // An entry's text has the command's name before the first tab. Only that part is compared,
      // ignoring case, and each entry without "copy" adds one to unmatched, which must end at 0.
      for (int i = 0; i < commands->count(); ++i)
        unmatched += !commands->item(i)->text().section('\t', 0, 0).contains("copy", Qt::CaseInsensitive);
      // Ctrl+C in the key field lists who uses it and clears the filter.
      key->setFocus();
      QTest::keyClick(key, Qt::Key_C, Qt::ControlModifier);
      conflicts = conflictList->count();
      filterAfterKey = filter->text();
      // Clicking a conflict selects that command in the main list. This works with the filter
      // cleared; an entry filtered out could not be selected there.
      if (conflicts > 0) {
        QTest::mouseClick(conflictList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          conflictList->visualItemRect(conflictList->item(0)).center());
        // Lets pending events run so that the selection has settled before the current item is
        // read.
        QApplication::processEvents();
        // The item's user data is the command's index in the command table, which stays valid
        // however the list is filtered or ordered; -1 means that nothing was selected.
        row = commands->currentItem() ? commands->currentItem()->data(Qt::UserRole).toInt() : -1;
        // Remembers the second shortcut before anything is assigned; 0 means the slot is free. A
        // free slot must end up with Shift+F11, while a used one must keep its key, and in both
        // cases Shift+F12 changes nothing.
        if (row >= 0) secondBefore = CommandTable()[static_cast<std::size_t>(row)].key2;
      }
      // Two more keys for the selected command: the first takes the free
      // slot, the third shortcut is refused.
      key->setFocus();
      QTest::keyClick(key, Qt::Key_F11, Qt::ShiftModifier);
      ClickId(sheet, 1752);
      key->setFocus();
      QTest::keyClick(key, Qt::Key_F12, Qt::ShiftModifier);
      ClickId(sheet, 1752);
      if (row >= 0) {
        // Read while the sheet is open, since the assignments reach the command table at once and
        // Cancel follows.
        afterThird[0] = CommandTable()[static_cast<std::size_t>(row)].key1;
        afterThird[1] = CommandTable()[static_cast<std::size_t>(row)].key2;
      }
      key->setFocus();
      QTest::keyClick(key, Qt::Key_Return);
      // The field is looked up as a plain line edit, but its key code is known only to the derived
      // control, hence the cast.
      entered = static_cast<CShortcutHotKeyCtrl*>(key)->Code();
      openAfterEnter = sheet->isVisible();
      ClickId(sheet, 2);
    }));
    EXPECT_GT(filtered, 0);
    EXPECT_EQ(unmatched, 0);
    EXPECT_GT(conflicts, 0);
    EXPECT_TRUE(filterAfterKey.isEmpty());
    // Row indexes nothing from here on, but the slots compared below were filled only when a
    // command had been selected.
    ASSERT_GE(row, 0);
    EXPECT_EQ(ShortcutKeyText(static_cast<HotKeyCode>(afterThird[0]), 0), "Ctrl+C");
    // Shift+F11 takes a free second slot; Shift+F12 finds both in use.
    EXPECT_EQ(afterThird[1], secondBefore == 0 ? (0x7A | kHotKeyShift) : secondBefore);
    EXPECT_TRUE(openAfterEnter) << "Enter is a key here, not OK";
    EXPECT_EQ(entered, 0x0D);
    // The command table is shared by the whole process. Reset it first and rebuild the
    // accelerators afterwards, so that they are made from the default keys.
    ResetShortcutsToDefaults();
    RebuildAccelerators();
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PreferencesPath, DefaultPropertiesGridCountsAndRestoreThenCancel) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // Greyed while a modeless tool dialog is open.
    QWidget tool;
    SetCurrentToolDialog(&tool);
    EXPECT_FALSE(user.FindMenuItem("Options", "Default Preferences").enabled);
    // Cleared while tool still exists, as the pointer set above refers to a local widget; the menu
    // entry must then be enabled again.
    SetCurrentToolDialog(nullptr);
    ASSERT_TRUE(user.FindMenuItem("Options", "Default Preferences").enabled);

    // The analysis limits dialog goes before the sheet comes.
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    ASSERT_TRUE(user.FindMenuItem("Options", "Default Preferences").enabled);
    bool limitsWhileOpen = true;
    ASSERT_TRUE(RunIn(user, "Default Preferences", "Default Properties", [&](QWidget* sheet) {
      // Looks for the limits dialog while the sheet is up. The flag starts true, so the check
      // fails unless this step has run and found the dialog gone.
      limitsWhileOpen = user.FindWindow("Transient Analysis Limits") != nullptr;
      ClickId(sheet, 2);
    }));
    EXPECT_FALSE(limitsWhileOpen);

    PlotFormat& f = Defaults().g2d.format;
    f.scaling.values[kGridsX] = 5;
    QStringList tree;
    // Three passes, each with a sheet of its own closed by OK: 1 and 500 are refused and leave the
    // 5, then 7 is taken. The 7 must come last, because the refused values are checked against 5.
    for (const char* typed : {"1", "500", "7"}) {
      ASSERT_TRUE(RunIn(user, "Default Preferences", "Default Properties", [&](QWidget* sheet) {
        tree = TreeTexts(sheet);
        // The group goes first because a page called Format exists under 3D Plots as well.
        ChooseSheetPage(user, sheet, "2D Plots");
        ChooseSheetPage(user, sheet, "Format");
        TypeInto(Edit(sheet, 20229), typed);
        ClickId(sheet, 1);
      }));
      EXPECT_EQ(f.scaling.values[kGridsX], std::string(typed) == "7" ? 7 : 5) << typed;
    }
    for (const char* group : {"Circuit", "Text", "2D Plots", "3D Plots", "Monte Carlo", "Performance Plots",
                              "FFT Windows", "Model Program"})
      EXPECT_TRUE(tree.contains(group)) << group;
    EXPECT_NE(SettingsText().find("G2D Number of Grids X=7"), std::string::npos);

    // Restore, then Cancel: the factory scaling stays, the other edits go.
    f.scaling.values[kSameYScales] = 0;
    int slopeAfter = -1;
    ASSERT_TRUE(RunIn(user, "Default Preferences", "Default Properties", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "2D Plots");
      ChooseSheetPage(user, sheet, "Format");
      ClickId(sheet, 1348);
      TypeInto(Edit(sheet, 20230), "9");
      ClickId(sheet, 2);
    }));
    slopeAfter = Defaults().g2dSlopeMode;
    EXPECT_EQ(f.scaling.values[kSameYScales], 1);
    EXPECT_EQ(f.scaling.values[kGridsX], 5);
    EXPECT_EQ(f.scaling.values[kGridsY], 5);
    EXPECT_EQ(slopeAfter, 0);
  });
  EXPECT_EQ(status, 0);
}

// The Objects group's graphic-object page and the Circuit group's
// title-block page edit what new objects and title blocks start from:
// OK keeps the edits, Defaults puts the built-in values back at once and
// Cancel brings back what the page found.
// The 3D group has the 3D plot's colour and font pages, the performance
// and FFT groups a plot colour page each: a colour picked there is what
// the preferences file keeps, after a restart too; Defaults on a colour
// page gives the program's own colours.
TEST_F(PreferencesPath, TheResultWindowGroupsHaveTheirColourPages) {
  // Both runs use this file; the second checks that the colours picked in the first come back from
  // the settings.
  const std::string file = Example("rc_lowpass_schematic.cir");
  // A group's page, chosen by clicks in the tree.
  const auto choose = [](UserPath& user, QWidget* sheet, const QString& group, const QString& page) {
    auto* tree = sheet->findChild<QTreeWidget*>("1886");
    ASSERT_NE(tree, nullptr);
    // Without the recursive flag, findItems looks at top-level items only, so a page with the same
    // name as a group cannot be taken for it.
    const QList<QTreeWidgetItem*> groups = tree->findItems(group, Qt::MatchExactly);
    ASSERT_EQ(groups.size(), 1) << group.toStdString();
    // A child of a collapsed group has an empty rectangle, and a click at its centre would miss
    // the page.
    groups[0]->setExpanded(true);
    user.Click(tree->viewport(), tree->visualItemRect(groups[0]).center());
    // Searches below this one group, since "Plot Colors" is the name of a page under more than
    // one.
    for (int c = 0; c < groups[0]->childCount(); ++c)
      if (groups[0]->child(c)->text(0) == page) {
        user.Click(tree->viewport(), tree->visualItemRect(groups[0]->child(c)).center());
        return;
      }
    FAIL() << page.toStdString() << " not under " << group.toStdString();
  };
  // A visible child of the sheet with the object name.
  const auto shown = []<typename W>(QWidget* sheet, int id, W*) -> W* {
    for (W* w : sheet->findChildren<W*>(QString::number(id)))
      if (w->isVisible()) return w;
    return nullptr;
  };
  // The item of the shown list with the text clicked, then the swatch.
  const auto pick = [&](UserPath& user, QWidget* sheet, int listId, const QString& item, int swatch) {
    // The null pointer carries only a type: from it the lambda deduces which widget class to look
    // for.
    auto* list = shown(sheet, listId, static_cast<QListWidget*>(nullptr));
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> found = list->findItems(item, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << item.toStdString();
    // The list item decides which colour is being edited, so it has to be selected before the
    // swatch is clicked.
    user.Click(list->viewport(), list->visualItemRect(found[0]).center());
    auto* button = shown(sheet, swatch, static_cast<QAbstractButton*>(nullptr));
    ASSERT_NE(button, nullptr) << swatch;
    QTest::mouseClick(button, Qt::LeftButton);
  };
  // Swatches 19802 and 19804 used below stand for palette entries 2 and 4. The mask drops the top
  // byte, leaving the three colour bytes for comparison.
  const ColorValue green = ProgramPalette()[2] & 0xFFFFFF, blue = ProgramPalette()[4] & 0xFFFFFF;
  PlotFormat builtIn;
  PlotFormat::SetDefaultColors(builtIn);
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QStringList tree;
    ASSERT_TRUE(RunIn(user, "Default Preferences", "Default Properties", [&](QWidget* sheet) {
      tree = TreeTexts(sheet);
      choose(user, sheet, "Performance Plots", "Plot Colors");
      pick(user, sheet, 20201, "Graph Background", 19802);
      choose(user, sheet, "FFT Windows", "Plot Colors");
      pick(user, sheet, 20201, "Grid", 19804);
      // The grid was just given entry 4's colour; Defaults has to replace it with the built-in
      // one. The visible button is asked for because several pages have one with this number.
      QTest::mouseClick(shown(sheet, 1348, static_cast<QAbstractButton*>(nullptr)), Qt::LeftButton);
      choose(user, sheet, "3D Plots", "Colors");
      pick(user, sheet, 6424, "Grid", 19804);
      ClickId(sheet, 1);
    }));
    const int g3d = tree.indexOf("3D Plots");
    ASSERT_GE(g3d, 0);
    EXPECT_EQ(tree.mid(g3d + 1, 3).join('|').toStdString(), "  Colors|  Font|  Format");
    for (const char* group : {"Performance Plots", "FFT Windows"}) {
      const int at = tree.indexOf(group);
      ASSERT_GE(at, 0) << group;
      // The page is the second child of its group: the group is at position at, its first page at
      // at + 1.
      EXPECT_EQ(tree.value(at + 2), "  Plot Colors") << group;
    }
    EXPECT_EQ(Defaults().performance.graphBackground.colour & 0xFFFFFF, green);
    EXPECT_EQ(Defaults().fftWindow.format.grid.color, builtIn.grid.color)
        << "Defaults gave the built-in grid";
    const std::string settings = SettingsText();
    // The leading line break ties the match to the start of a line, so a longer key ending in the
    // same words does not count.
    EXPECT_NE(settings.find("\r\nPFM Graph Background="), std::string::npos);
  });
  ASSERT_EQ(status, 0);
  // The next start reads them back.
  Defaults().performance.graphBackground.colour = 0;
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    EXPECT_EQ(Defaults().performance.graphBackground.colour & 0xFFFFFF, green);
    // The 3D colours are kept in a table looked up by name; the index is checked before it is cast
    // to an unsigned type, where a negative one would become huge.
    const int grid = NamedColorIndex("3D Grid");
    ASSERT_GE(grid, 0);
    EXPECT_EQ(NamedColors().fonts[static_cast<std::size_t>(grid)].colour & 0xFFFFFF, blue);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PreferencesPath, DefaultGraphicObjectAndTitleBlockPages) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    DefaultObjectStyle& object = Defaults().object;
    // Built-in values first, so that the height saved next is the one Defaults must bring back
    // later.
    ResetObjectDefaults(object);
    const std::int16_t builtInHeight = object.font.height;
    QStringList tree;
    ASSERT_TRUE(RunIn(user, "Default Preferences", "Default Properties", [&](QWidget* sheet) {
      tree = TreeTexts(sheet);
      ChooseSheetPage(user, sheet, "Objects");
      ChooseSheetPage(user, sheet, "Graphic Objects");
      auto* width = sheet->findChild<QComboBox*>("18811");
      ASSERT_NE(width, nullptr);
      ASSERT_TRUE(width->isVisible());
      width->setFocus();
      QTest::keyClick(width, Qt::Key_Down);
      // Each Down moves the width box one entry on, from the built-in width 1 to the 3 expected
      // after OK.
      QTest::keyClick(width, Qt::Key_Down);
      ClickId(sheet, 18822);
      // The font of new texts: a size typed into the size box.
      auto* size = width->parentWidget()->parentWidget()->findChild<QComboBox*>("1003");
      ASSERT_NE(size, nullptr);
      ASSERT_TRUE(size->isVisible());
      QWidget* sample = width->parentWidget()->findChild<QWidget*>("sample");
      ASSERT_NE(sample, nullptr);
      // A picture of the sample before the size changes; the later one must differ, which shows
      // that the page redraws without waiting for OK.
      const QImage before = sample->grab().toImage();
      size->lineEdit()->selectAll();
      QTest::keyClicks(size->lineEdit(), "24");
      QTest::keyClick(size->lineEdit(), Qt::Key_Return);
      user.Pump();
      EXPECT_NE(sample->grab().toImage(), before) << "the sample writes in the size chosen";
      ClickId(sheet, 1);
    }));
    const QStringList objects = tree.mid(tree.indexOf("Objects"), 3);
    EXPECT_EQ(objects, (QStringList{"Objects", "  Graphic Objects", "  SPICE Type"}));
    EXPECT_TRUE(tree.contains("  Title Block"));
    EXPECT_EQ(object.style.width, 3);
    EXPECT_EQ(object.applyBorderToText, 1);
    EXPECT_NE(object.font.height, builtInHeight);
    // Kept for the second visit, where Defaults changes the height and Cancel must restore exactly
    // this one.
    const std::int16_t typedHeight = object.font.height;

    // Defaults, then Cancel: what the page found comes back.
    ASSERT_TRUE(RunIn(user, "Default Preferences", "Default Properties", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Objects");
      ChooseSheetPage(user, sheet, "Graphic Objects");
      // Searches only within the page that holds the width box, as other pages have a Defaults
      // button with the same number.
      ClickId(sheet->findChild<QComboBox*>("18811")->parentWidget(), 1348);
      EXPECT_EQ(object.style.width, 1) << "Defaults reach the record at once";
      EXPECT_EQ(object.font.height, builtInHeight);
      ClickId(sheet, 2);
    }));
    EXPECT_EQ(object.style.width, 3);
    EXPECT_EQ(object.font.height, typedHeight);
    EXPECT_EQ(object.applyBorderToText, 1);

    // The title block: every standard field listed, a value typed in place.
    ResetTitleBlockDefaults();
    TitleBlockDefaults& block = TitleBlockDefaultsRecord();
    int rows = 0;
    ASSERT_TRUE(RunIn(user, "Default Preferences", "Default Properties", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Circuit");
      ChooseSheetPage(user, sheet, "Title Block");
      auto* fields = sheet->findChild<QTreeWidget*>("12812");
      ASSERT_NE(fields, nullptr);
      ASSERT_TRUE(fields->isVisible());
      EXPECT_FALSE(sheet->findChild<QWidget*>("1349")->isVisible()) << "no Apply and Make Default";
      // Lets the page finish its layout, since the item rectangles used for the click are taken
      // from it.
      user.Pump();
      rows = fields->topLevelItemCount();
      QTreeWidgetItem* title = fields->topLevelItem(0);
      const QRect cell = fields->visualItemRect(title);
      // Column 2 holds the value: x is 5 pixels into that column, y the middle of the first row.
      // Return then opens the editor, which exists as a child of the tree only from that point on.
      user.Click(fields->viewport(), QPoint(fields->columnViewportPosition(2) + 5, cell.center().y()));
      QTest::keyClick(fields->viewport(), Qt::Key_Return);
      user.Pump();
      auto* editor = fields->findChild<QLineEdit*>();
      ASSERT_NE(editor, nullptr);
      editor->selectAll();
      QTest::keyClicks(editor, "Amplifier");
      QTest::keyClick(editor, Qt::Key_Return);
      auto* placement = sheet->findChild<QComboBox*>("12813");
      placement->setFocus();
      // Home picks the first placement, top left. It differs from the built-in bottom right, so
      // both OK here and Cancel after Defaults have a visible effect.
      QTest::keyClick(placement, Qt::Key_Home);
      ClickId(sheet, 1);
    }));
    EXPECT_EQ(rows, 13);
    EXPECT_STREQ(GetAttributeText(&block.item, LookupAttributeIndex("#TITLE")), "Amplifier");
    EXPECT_EQ(block.item.placement, kTitleTopLeft);

    // Defaults, then Cancel: the edited block comes back.
    ASSERT_TRUE(RunIn(user, "Default Preferences", "Default Properties", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Circuit");
      ChooseSheetPage(user, sheet, "Title Block");
      // The page's own Defaults (other pages have theirs).
      ClickId(sheet->findChild<QTreeWidget*>("12812")->parentWidget(), 1348);
      EXPECT_EQ(block.item.placement, kTitleBottomRight);
      ClickId(sheet, 2);
    }));
    EXPECT_EQ(block.item.placement, kTitleTopLeft);
    EXPECT_STREQ(GetAttributeText(&block.item, LookupAttributeIndex("#TITLE")), "Amplifier");
    // Both records were changed through OK and live as long as the process, so they are put back
    // for tests that follow.
    ResetTitleBlockDefaults();
    ResetObjectDefaults(object);
  });
  EXPECT_EQ(status, 0);
}

// "Show Full Paths Title" off: the open circuit window shows its file name
// at once; on again: its whole path.
TEST_F(PreferencesPath, FullPathsTitleReachesOpenWindows) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QWidget* window = user.FindWindow("rc_lowpass_schematic");
    // Climbs from the window found to the frame around it, whose title is the one under test;
    // without such a frame the title is empty and both comparisons fail.
    auto frameTitle = [&] {
      QWidget* w = window;
      while (w && !dynamic_cast<CMDIFrame*>(w)) w = w->parentWidget();
      return w ? w->windowTitle() : QString();
    };
    Preferences().fullPathsInTitle = 1;
    // Off comes first because the option was just set to 1, so each pass is a real change: the
    // title shrinks to the file name, then grows back to the path.
    for (const bool full : {false, true}) {
      ASSERT_TRUE(RunIn(user, "Preferences", "Preferences", [&](QWidget* sheet) {
        ChooseSheetPage(user, sheet, "General");
        QCheckBox* box = Check(sheet, 19738);
        ASSERT_NE(box, nullptr);
        // Clicks only when the box differs from the wanted state, as a click toggles it.
        if (box->isChecked() != full) ClickId(sheet, 19738);
        ClickId(sheet, 1);
      }));
      const QString title = frameTitle();
      if (full)
        EXPECT_EQ(title.toStdString(), file);
      else
        EXPECT_EQ(title, "rc_lowpass_schematic.cir");
    }
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
