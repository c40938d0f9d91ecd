// The analysis popups of the main menu and the numeric-output window.
#include "plots/plot2d/analysis_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/documents/run_lifecycle.h"

namespace orvx {
namespace {

// Builds the menu bar of a circuit window, nine menus wide, or ten when the child window is
// maximised. The extra entry moves the position of the first analysis popup from 5 to 6, which is
// why the tests compute it from the flag.
MemoryMenuBar CircuitBar(bool maximised) {
  MemoryMenuBar bar;
  bar.maximised = maximised;
  const int count = maximised ? 10 : 9;
  for (int i = 0; i < count; ++i) bar.InsertAt(i, bar.LoadMenu(100 + i), "menu" + std::to_string(i));
  return bar;
}

// Returns copies of the labels, so a list taken before an install still holds the old state
// afterwards. It says nothing about which popup hangs under a label.
std::vector<std::string> Texts(const MemoryMenuBar& bar) {
  std::vector<std::string> out;
  for (const auto& e : bar.entries) out.push_back(e.text);
  return out;
}

TEST(AnalysisMenusTest, InstallThenRestoreLeavesTheMenuAsBefore) {
  // Maximised child and probe state, each with and without.
  for (bool maximised : {false, true})
    for (bool probe : {false, true}) {
      // Each of the four combinations starts from a new bar and a new state, so nothing left by
      // one can hide an error in the next.
      MemoryMenuBar bar = CircuitBar(maximised);
      // Keeps popups as well as texts: the restore has to put back the same popups, not just
      // entries with the same labels.
      const auto before = bar.entries;
      AnalysisMenuState state;
      InstallAnalysisMenus(bar, state, 1, probe, false);
      const int first = maximised ? 6 : 5;
      // Without probe the count stays the same, so the analysis popup at this position takes a
      // circuit menu's place instead of being added beside it. With probe the bar grows by one,
      // for example from 9 to 10.
      EXPECT_EQ(bar.Count(), static_cast<int>(before.size()) + (probe ? 1 : 0));
      EXPECT_EQ(MemoryMenuBar::AsPopup(bar.PopupAt(first))->menuId, probe ? 903 : 910);
      EXPECT_EQ(bar.TextAt(first), probe ? "903" : "13971");
      // The entry just left of the insertion point must be untouched, which catches an install
      // that starts one place too early.
      EXPECT_EQ(bar.TextAt(first - 1), before[static_cast<std::size_t>(first - 1)].text);
      RestoreCircuitMenus(bar, state, false);
      // Stops the test on a wrong count, because the loop below indexes the restored entries by
      // the old size.
      ASSERT_EQ(bar.Count(), static_cast<int>(before.size()));
      for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(bar.entries[i].popup, before[i].popup) << maximised << probe << i;
        EXPECT_EQ(bar.entries[i].text, before[i].text);
      }
    }
}

// Eleven items remain for each type: index 9 is 91009 in all three cases, and index 10 is the one
// item that belongs to the type, such as 91010 for type 3.
TEST(AnalysisMenusTest, AnalysisPopupLosesTheDistortionItemsOfOtherTypes) {
  struct Case {
    int type;
    std::vector<int> lastItems;  // items 9.. of the remaining popup
  } cases[] = {{3, {91009, 91010}}, {4, {91009, 91011}}, {0, {91009, 91012}}};
  for (const Case& c : cases) {
    MemoryMenuBar bar = CircuitBar(false);
    AnalysisMenuState state;
    InstallAnalysisMenus(bar, state, c.type, false, false);
    const auto& items = MemoryMenuBar::AsPopup(bar.PopupAt(5))->items;
    // Must hold before the next line, which starts an iterator range at item 9.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(std::vector<int>(items.begin() + 9, items.end()), c.lastItems) << c.type;
  }
}

TEST(AnalysisMenusTest, QuietRunsLeaveTheMenuAloneAndRestoreRemovesOnlyInsertedPopups) {
  MemoryMenuBar bar = CircuitBar(false);
  const auto before = Texts(bar);
  AnalysisMenuState state;
  // The last argument makes the install quiet. The state must then record nothing, or the restore
  // that follows would take away menus the circuit owns.
  InstallAnalysisMenus(bar, state, 0, false, true);
  EXPECT_EQ(Texts(bar), before);
  RestoreCircuitMenus(bar, state, false);  // nothing was installed
  EXPECT_EQ(Texts(bar), before);

  // Installed in a probe state (four popups), restored after the document
  // left it: still exactly the four go.
  InstallAnalysisMenus(bar, state, 2, true, false);
  // The caller passes nothing here that tells of the earlier probe install, so what to remove has
  // to come from the state filled at install time.
  RestoreCircuitMenus(bar, state, false);
  EXPECT_EQ(Texts(bar), before);
}

// Stands in for the application's windows. A test sets open, reloads and maximised to choose the
// path, then reads calls for the order of actions and placed for the last placement handed over.
struct FakeOutputHost : NumericOutputHost {
  CDoc* open = nullptr;
  // The same document is returned by each OpenTextWindow, so flags set by one call are still there
  // in the next unless the test clears them.
  CDoc made;
  bool reloads = true, maximised = false;
  std::vector<std::string> calls;
  WindowPlacement placed;
  std::string NumericOutputPath(CG2DDoc&) override { return "/out/a.TNO"; }
  CDoc* FindTextDocument(const std::string& path) override {
    calls.push_back("find " + path);
    return open;
  }
  void Activate(CDoc&) override { calls.push_back("activate"); }
  CDoc* OpenTextWindow(const std::string&) override {
    calls.push_back("open");
    return &made;
  }
  // Leaves no entry in calls, so the expected lists show a failed load only through the close that
  // follows it.
  bool ReloadText(CDoc&) override { return reloads; }
  void CloseDocument(CDoc&) override { calls.push_back("close"); }
  bool TopFrameMaximised() override { return maximised; }
  void RestorePlacement(CDoc&, const WindowPlacement& p) override { placed = p; }
  void RefreshPanels(int mask) override { calls.push_back("panels " + std::to_string(mask)); }
  void MaximiseFrame(CDoc&) override { calls.push_back("maximise"); }
};

// A file just written: shown in its open window, else in a new one that
// must load; maximised only when asked and the top window was.
TEST(WrittenTextTest, ShowsTheFileInItsWindowOrANewOne) {
  FakeOutputHost host;
  EXPECT_EQ(ShowWrittenText(host, "/out/r.txt", kWrittenTextActivate), &host.made);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"find /out/r.txt", "open"}));
  host.calls.clear();
  host.maximised = true;
  // Both conditions hold here, the flag and a maximised top window, and the maximise comes after
  // the open.
  EXPECT_EQ(ShowWrittenText(host, "/out/r.txt", kWrittenTextActivate | kWrittenTextMaximised), &host.made);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"find /out/r.txt", "open", "maximise"}));
  CDoc shown;
  host.open = &shown;
  host.calls.clear();
  // An open window is reused: the log has an activate and no open.
  EXPECT_EQ(ShowWrittenText(host, "/out/r.txt", kWrittenTextActivate), &shown);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"find /out/r.txt", "activate"}));
  host.open = nullptr;
  host.reloads = false;
  host.calls.clear();
  // The new window is opened before the text is loaded, so a failed load has to close it again,
  // and the caller gets null instead of a closed document.
  EXPECT_EQ(ShowWrittenText(host, "/out/r.txt", kWrittenTextActivate), nullptr);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"find /out/r.txt", "open", "close"}));
}

TEST(NumericOutputWindowTest, OpensTheTextWindowWithItsToolModeAndFlags) {
  CurrentAnalysisState& current = CurrentAnalysis();
  // The analysis state is shared through a reference, so it is copied here and put back at the end
  // to keep later tests independent of this one.
  const CurrentAnalysisState saved = current;
  CG2DDoc doc{kAnalysisTransient};
  FakeOutputHost host;
  current.currentKind = -1;
  current.dynamicMode = -1;
  // With both kinds at -1 the function returns before it even looks for an open window, hence the
  // empty log.
  EXPECT_EQ(ShowNumericOutput(host, doc), nullptr);  // no analysis
  EXPECT_TRUE(host.calls.empty());

  current.currentKind = 0;
  doc.outputWindowPlacement.showCmd = kShowMaximised;
  EXPECT_EQ(ShowNumericOutput(host, doc), &host.made);
  EXPECT_EQ(host.made.tool, kToolNumericOutput);
  // Only these bits are checked, and others may be set too. The dynamic case below compares the
  // whole value.
  EXPECT_EQ(host.made.flags & 0x1034, 0x1034);
  // The document remembers a maximised window, but the top frame decides: the placement is turned
  // to normal before it is passed on.
  EXPECT_EQ(host.placed.showCmd, kShowNormal);  // the top frame is not maximised
  EXPECT_EQ(host.calls, (std::vector<std::string>{"find /out/a.TNO", "open", "panels 32"}));

  CDoc dynamicText;
  // Cleared because the same document is opened again. Bits left from the first call would upset
  // the exact comparison with 0x1004.
  host.made.flags = 0;
  host.maximised = true;
  current.dynamicMode = 6;
  ShowNumericOutput(host, doc);
  // Dynamic mode 6 leaves out the bits 0x30 that the plain run had: 0x1034 without 0x30 is 0x1004.
  EXPECT_EQ(host.made.flags, 0x1004);
  EXPECT_EQ(host.placed.showCmd, kShowMaximised);
  EXPECT_TRUE(host.placed.flags & kPlacementMaximised);

  // An open window is activated; a text that does not load is closed.
  host.open = &dynamicText;
  host.calls.clear();
  EXPECT_EQ(ShowNumericOutput(host, doc), &dynamicText);
  EXPECT_EQ(host.calls[1], "activate");
  host.open = nullptr;
  host.reloads = false;
  host.calls.clear();
  EXPECT_EQ(ShowNumericOutput(host, doc), nullptr);
  // Entries 0 and 1 are the find and the open, so the close is the third call.
  EXPECT_EQ(host.calls[2], "close");
  current = saved;
}

}  // namespace
}  // namespace orvx
