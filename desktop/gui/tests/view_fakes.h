// Fakes of the layers above the window framework for the view, frame and
// gesture tests: a host whose answers a test sets and which records what
// the views asked of it, and a document that counts selected objects and
// records its undo labels.
#pragma once

#include <QMdiArea>
#include <string>
#include <utility>
#include <vector>

#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"

namespace orvx::testing_views {

// The answers are plain fields that a test changes before it calls the view. By default a main
// window exists and the other yes-or-no answers are false, so a test sets just what it depends on.
struct FakeHost : IViewHost {
  bool mainWindow = true, minimised = false, probe = false, macro = false, pathDelay = false, busy = false;
  bool running = false, paused = false, dynamic = false, analysis = false, plotRecords = false,
       pointData = false;
  bool blockSelect = false;
  bool textPage = false, clipboardObjects = false, clipboardText = false, textSelection = false,
       picture = false;
  // Not owned; it stays null unless a test supplies an area.
  QMdiArea* area = nullptr;
  std::string shortcut;
  std::string menuText;
  // Pairs of argument and opcode in the order they were sent, as the order is part of what the
  // tests check.
  std::vector<std::pair<std::intptr_t, std::uint32_t>> tracker;
  std::vector<int> tips, dropDowns;
  int pauses = 0, resumes = 0, tabRebuilds = 0, cursorChanges = 0;

  bool MainWindowExists() override { return mainWindow; }
  QMdiArea* MdiClient() override { return area; }
  bool ApplicationMinimised() override { return minimised; }
  void RebuildDocumentTabs() override { ++tabRebuilds; }
  bool DynamicAnalysisMode() override { return dynamic; }
  std::string MainMenuText(int) override { return menuText; }
  std::string ShortcutText(int) override { return shortcut; }
  bool BlockSelect() override { return blockSelect; }
  bool RunInProgress() override { return running; }
  bool RunPaused() override { return paused; }
  bool ModelProgramBusy() override { return busy; }
  bool PathDelayDialogOpen() override { return pathDelay; }
  bool ProbeMode() override { return probe; }
  CMDIView* analysedView = nullptr;
  bool preparing = false;
  // One entry per call, so repeated edits of the same view show up as repeats.
  std::vector<CMDIView*> edited;
  CMDIView* CurrentAnalysisView() override { return analysedView; }
  bool RunBeingPrepared() override { return preparing; }
  void OnCircuitEdited(CMDIView* view, int) override { edited.push_back(view); }
  // Pausing succeeds each time. Comparing pauses with resumes shows whether the threads were let
  // go again.
  bool PauseRunThreads() override {
    ++pauses;
    return true;
  }
  void ResumeRunThreads() override { ++resumes; }
  bool InMacroLevel(const CMDIView*) override { return macro; }
  bool IsAnalysisDocument(const CDoc*) override { return analysis; }
  bool HasPlotRecords(const CDoc*) override { return plotRecords; }
  bool HasPointData(const CDoc*) override { return pointData; }
  void OpenDropDown(CMDIView*, int command) override { dropDowns.push_back(command); }
  void CursorToolChanged(CMDIView*) override { ++cursorChanges; }
  // Answers 1 to any opcode, so a gesture under test sees each tracker command accepted.
  int DragTrackerCommand(std::intptr_t argument, std::uint32_t opcode) override {
    tracker.emplace_back(argument, opcode);
    return 1;
  }
  void ShowTip(int id) override { tips.push_back(id); }
  bool ShowsTextPage(const CMDIView*) override { return textPage; }
  bool ClipboardHasObjects(const CMDIView*) override { return clipboardObjects; }
  bool ClipboardHasText() override { return clipboardText; }
  bool TextPageHasSelection(const CMDIView*) override { return textSelection; }
  bool ClipboardHasPicture() override { return picture; }
  int toolbars = 0;
  bool toolbarFails = false;
  // The call is counted even when it is told to fail, so a test can tell a failed attempt from
  // none.
  bool BuildKindToolbar(CMDIView*) override {
    ++toolbars;
    return !toolbarFails;
  }

  // Drops the arguments, so a whole command sequence can be compared with a list of numbers.
  std::vector<std::uint32_t> Opcodes() const {
    std::vector<std::uint32_t> out;
    for (const auto& [argument, opcode] : tracker) out.push_back(opcode);
    return out;
  }
};

// Registers the fake host for one test.
struct ScopedHost {
  FakeHost host;
  // The host is registered by address and lives exactly as long as this object. The destructor
  // registers null, not an earlier host, so two of these must not be nested.
  ScopedHost() { SetViewHost(&host); }
  ~ScopedHost() { SetViewHost(nullptr); }
};

struct FakeDoc : CDoc {
  int selected = 0;
  std::vector<std::string> undoLabels;
  std::vector<int> orderModes;
  int changes = 0;
  // Gives the number a test has set and ignores both arguments; changing an object's flags in a
  // test does not alter it.
  int CountSelected(int, void**) const override { return selected; }
  int SaveUndo(const char* label) override {
    // A null label is kept as an empty string, so the undo step still counts as one entry.
    undoLabels.emplace_back(label ? label : "");
    return 0;
  }
  // Goes to the same list as SaveUndo, so the tests see one common order of undo steps.
  void SaveObjectUndo(void*, const char* label) override { undoLabels.emplace_back(label); }
  void BringSelectionToFront(int mode) override { orderModes.push_back(mode); }
  void NotifyChanged() override { ++changes; }
};

// A view that records its refresh hints.
struct FakeView : CMDIView {
  using CMDIView::CMDIView;
  std::vector<std::uint32_t> hints;
  // Records the hint and does not call the base class, so nothing is repainted.
  void RefreshView(std::uint32_t h) override { hints.push_back(h); }
};

}  // namespace orvx::testing_views
