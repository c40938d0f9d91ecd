// The enabling rules of the model program window's commands: every command
// with the window idle, then with the run lock taken, over a document of a
// diode, a bipolar transistor and a user part.
#include "tools/model/mdl_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/model_types.h"

namespace orvx {
namespace {

class MdlCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  MdlPart* Add(int type, const std::string& name) {
    MdlPart* p = doc.AddPart();
    p->type = type;
    p->name = name;
    if (type == kMdlUser) {
      p->graphCount = 2;
      p->graphs.resize(2);
      for (MdlGraph& g : p->graphs) g.InitSlots(true);
    } else {
      EXPECT_EQ(p->CreateGraphs(), 0);
    }
    return p;
  }
  bool Enabled(int id) const { return MdlCommandRule(doc, window, id).value_or(MdlCommandState{}).enabled; }
  bool Checked(int id) const { return MdlCommandRule(doc, window, id).value_or(MdlCommandState{}).checked; }

  CMDLDoc doc;
  MdlWindowState window;
};

TEST_F(MdlCommandsTest, EveryRuleIdleAndWithTheRunLockTaken) {
  MdlPart* diode = Add(kMdlDiode, "D1");
  Add(kMdlBipolar, "Q1");
  MdlPart* user = Add(kMdlUser, "U1");
  doc.currentPart = diode;
  doc.currentGraph[kMdlDiode] = 1;
  for (int g = 0; g < 4; ++g) doc.shownFlags[kMdlDiode][g] = 1;

  struct Row {
    int id;
    bool idle;    // diode current, nothing locked
    bool locked;  // the same with the run lock taken
  };
  const std::vector<Row> rows = {
      {kCmdMdlFirstPart, false, false},  // the first part is current
      {kCmdMdlPrevPart, false, false},
      {kCmdMdlNextPart, true, false},
      {kCmdMdlLastPart, true, false},
      {kCmdMdlFind, true, true},
      {kCmdMdlSort, true, false},
      {kCmdMdlMerge, true, false},
      {kCmdMdlAddMenu, true, false},
      {kCmdMdlDiode, true, false},
      {kCmdMdlCore, true, false},
      {kCmdMdlUser, true, false},
      {kCmdMdlTemplateEntry, false, false},  // no templates
      {kCmdMdlTemplateLib, false, false},
      {kCmdMdlEditTemplateLib, false, false},
      {kCmdMdlSavePartToTemplateLib, false, false},  // not a user part
      {kCmdMdlDeletePart, true, false},
      {kCmdMdlImport, false, false},
      {kCmdMdlAddGraph, false, false},
      {kCmdMdlEditGraph, false, false},
      {kCmdMdlOrderGraph, false, false},
      {kCmdMdlDeleteGraph, false, false},
      {kCmdMdlFirstGraph, false, false},  // four graphs shown
      {kCmdMdlLastGraph, false, false},
      {kCmdMdlPrevGraph, true, false},  // graph 0 is shown before graph 1
      {kCmdMdlNextGraph, true, false},
      {kCmdMdlAllGraphs, true, false},
      {kCmdMdlOneAtATime, true, false},
      {kCmdMdlGraphEntry, true, true},
      {kCmdMdlGraphEntry + 9, true, true},
      {kCmdMdlFillData, true, false},
      {kCmdMdlAutoScale, true, false},
      {kCmdMdlManualScale, true, false},
      {kCmdMdlDeleteData, false, false},    // no selected row
      {kCmdMdlSpecialPaste, false, false},  // no clipboard text
      {kCmdMdlChangePolarity, false, false},
      {kCmdMdlChangeCoreUnits, false, false},
      {kCmdMdlInitPart, true, false},
      {kCmdMdlOptimizePart, true, false},
      {kCmdMdlInitPartAllGraphs, true, false},
      {kCmdMdlOptimizePartAllGraphs, true, false},
      {kCmdMdlInitAllParts, true, false},
      {kCmdMdlOptimizeAll, true, false},
      {kCmdMdlLocalAllGraphs, true, true},
      {kCmdMdlLocalSameGraph, true, true},
      {kCmdMdlLogAllGraphs, true, true},
      {kCmdMdlLogSameGraphs, true, true},
      {kCmdMdlGs, true, false},
      {kCmdMdlLs, true, false},
      {kCmdMdlDefault, true, false},
      {kCmdMdlStep, true, false},
      {kCmdMdlPartsList, true, false},
      {kCmdMdlExport, true, false},
  };
  for (const Row& row : rows) {
    window.runLock = 1;
    EXPECT_EQ(Enabled(row.id), row.idle) << row.id << " idle";
    window.runLock = 0;
    EXPECT_EQ(Enabled(row.id), row.locked) << row.id << " locked";
  }
  // The graph entries are checked for shown graphs, but not while locked.
  window.runLock = 1;
  EXPECT_TRUE(Checked(kCmdMdlGraphEntry + 3));
  EXPECT_FALSE(Checked(kCmdMdlGraphEntry + 4));
  window.runLock = 0;
  EXPECT_FALSE(Checked(kCmdMdlGraphEntry + 3));
  // Commands the window does not answer have no rule.
  EXPECT_FALSE(MdlCommandRule(doc, window, 15317).has_value());  // the main window's MDL_NEW
  EXPECT_FALSE(MdlCommandRule(doc, window, 57634).has_value());

  // A fit in another window, or this one busy, holds the fitting commands.
  window.runLock = 1;
  window.anyModelRun = true;
  EXPECT_FALSE(Enabled(kCmdMdlOptimizePart));
  EXPECT_TRUE(Enabled(kCmdMdlSort));
  window.anyModelRun = false;
  window.busy = true;
  EXPECT_FALSE(Enabled(kCmdMdlInitPart));
  window.busy = false;

  // One graph shown: the first/last rules count indexes instead.
  doc.oneAtATime = 1;
  doc.ShowOnlyCurrentGraph();
  EXPECT_TRUE(Checked(kCmdMdlOneAtATime));
  EXPECT_TRUE(Enabled(kCmdMdlFirstGraph));
  EXPECT_TRUE(Enabled(kCmdMdlLastGraph));
  EXPECT_TRUE(Enabled(kCmdMdlPrevGraph));
  doc.currentGraph[kMdlDiode] = 0;
  EXPECT_FALSE(Enabled(kCmdMdlFirstGraph));
  EXPECT_FALSE(Enabled(kCmdMdlPrevGraph));

  // The rules that turn on with a selected row, clipboard text, templates,
  // a user part and a bipolar part.
  window.selectedRow = 0;
  window.clipboardText = true;
  window.templateCount = 1;
  EXPECT_TRUE(Enabled(kCmdMdlDeleteData));
  EXPECT_TRUE(Enabled(kCmdMdlSpecialPaste));
  EXPECT_TRUE(Enabled(kCmdMdlTemplateEntry));
  EXPECT_FALSE(Enabled(kCmdMdlTemplateEntry + 1));
  EXPECT_TRUE(Enabled(kCmdMdlTemplateLib));
  doc.currentPart = user;
  for (int id : {kCmdMdlSavePartToTemplateLib, kCmdMdlImport, kCmdMdlAddGraph, kCmdMdlEditGraph,
                 kCmdMdlOrderGraph, kCmdMdlDeleteGraph, kCmdMdlPrevPart, kCmdMdlFirstPart})
    EXPECT_TRUE(Enabled(id)) << id;
  for (int id : {kCmdMdlLocalSameGraph, kCmdMdlLogSameGraphs, kCmdMdlNextPart})
    EXPECT_FALSE(Enabled(id)) << id;
  // No eleventh graph.
  user->graphCount = kMdlMaxGraphs;
  user->graphs.resize(kMdlMaxGraphs);
  EXPECT_FALSE(Enabled(kCmdMdlAddGraph));
  user->name.clear();
  EXPECT_FALSE(Enabled(kCmdMdlSavePartToTemplateLib));
  doc.currentPart = doc.Part(1);
  EXPECT_TRUE(Enabled(kCmdMdlChangePolarity));
  // No part at all.
  doc.currentPart = nullptr;
  for (int id : {kCmdMdlSort, kCmdMdlFind, kCmdMdlOptimizePart, kCmdMdlLocalAllGraphs, kCmdMdlDeleteData})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kCmdMdlMerge));
}

}  // namespace
}  // namespace orvx
