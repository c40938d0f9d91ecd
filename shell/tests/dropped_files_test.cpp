/*
 * Checks how a list of dropped paths becomes a list of actions, without a window or real files.
 * PlanDroppedFiles asks its host about shortcuts, document kinds, picture sizes and a running
 * analysis, and FakeDrop answers from maps and a flag that the test fills before the call. One
 * host serves a whole test, so whatever is set on it stays in force for the later calls.
 */
#include "shell/main_window/dropped_files.h"

#include <gtest/gtest.h>

#include <map>

namespace orvx {
namespace {

struct FakeDrop : DropHost {
  std::map<std::string, std::string> shortcuts;
  std::map<std::string, std::pair<int, int>> pictures;
  bool analysis = false;
  std::string ResolveShortcut(const std::string& path) override {
    auto it = shortcuts.find(path);
    return it == shortcuts.end() ? std::string() : it->second;
  }
  // The endings are compared exactly, in lower case; a path with another ending is no document and
  // gets -1.
  int DocumentKind(const std::string& path) override {
    if (path.ends_with(".cir")) return 1;
    if (path.ends_with(".txt")) return 2;
    return -1;
  }
  bool AnalysisActive() override { return analysis; }
  bool PictureSize(const std::string& path, int& w, int& h) override {
    auto it = pictures.find(path);
    if (it == pictures.end()) return false;
    w = it->second.first;
    h = it->second.second;
    return true;
  }
};

std::vector<std::string> Opened(const std::vector<DropAction>& actions) {
  std::vector<std::string> out;
  for (const DropAction& a : actions) out.push_back(a.path);
  return out;
}

TEST(DroppedFiles, ShortcutsResolveAndAStopperEndsTheDrop) {
  FakeDrop host;
  // A shortcut whose target cannot be found is skipped; the pdf ends the drop.
  EXPECT_EQ(Opened(PlanDroppedFiles({"a.lnk", "b.cir", "c.pdf", "d.cir"}, DropTarget::kOther, 0, 0, host)),
            (std::vector<std::string>{"b.cir"}));
  // The target decides, not the shortcut's own name: p.lnk leads to a PDF and so ends the drop
  // before d.cir, while x.unknown is only passed over.
  host.shortcuts["a.LNK"] = "/data/amp.cir";
  host.shortcuts["p.lnk"] = "/data/manual.PDF";
  EXPECT_EQ(Opened(PlanDroppedFiles({"a.LNK", "x.unknown", "n.txt", "p.lnk", "d.cir"}, DropTarget::kOther, 0,
                                    0, host)),
            (std::vector<std::string>{"/data/amp.cir", "n.txt"}));
  host.analysis = true;  // circuits wait while an analysis is active
  EXPECT_EQ(Opened(PlanDroppedFiles({"b.cir", "n.txt"}, DropTarget::kOther, 0, 0, host)),
            (std::vector<std::string>{"n.txt"}));
  for (const char* stop :
       {"x.ZIP", "x.rar", "x.tar", "x.cur", "x.xls", "x.exe", "x.com", "x.dll", "x.mp3", "x.Mp4"})
    EXPECT_TRUE(EndsDrop(stop)) << stop;
  // The ending of the whole path counts, so a folder named like a pdf does not end the drop.
  EXPECT_FALSE(EndsDrop("/a.pdf/b.cir"));
}

TEST(DroppedFiles, PicturesStackInOneUndoStep) {
  FakeDrop host;
  host.pictures = {{"a.png", {0, 0}}, {"b.png", {50, 30}}, {"c.bmp", {20, 10}}};
  auto actions = PlanDroppedFiles({"a.png", "b.png", "c.bmp"}, DropTarget::kCircuitPane, 100, 200, host);
  ASSERT_EQ(actions.size(), 3u);
  // A picture whose size is given as zero gets 160 by 160. Each next one starts 2 below the
  // previous bottom: 200 + 160 + 2 = 362, then 362 + 30 + 2 = 394.
  const int expected[3][4] = {{100, 200, 160, 160}, {100, 362, 50, 30}, {100, 394, 20, 10}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(actions[i].kind, DropActionKind::kPictureOnCircuit);
    EXPECT_EQ(actions[i].x, expected[i][0]);
    EXPECT_EQ(actions[i].y, expected[i][1]);
    EXPECT_EQ(actions[i].width, expected[i][2]);
    EXPECT_EQ(actions[i].height, expected[i][3]);
    EXPECT_EQ(actions[i].startsUndo, i == 0);
  }
  EXPECT_TRUE(PlanDroppedFiles({"a.png"}, DropTarget::kCircuitNoPane, 0, 0, host).empty());
  // On a plot a new column starts right of the widest picture.
  actions = PlanDroppedFiles({"b.png", "c.bmp", "b.png"}, DropTarget::kPlotWindow, 10, 0, host, 45);
  // The limit is 45. The first two end at 30 and 40, with no gap; the third would reach 70, so it
  // returns to the top at x = 10 + 50 = 60.
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[1].y, 30);
  EXPECT_EQ(actions[2].x, 60);
  EXPECT_EQ(actions[2].y, 0);
  // Elsewhere a picture opens a new circuit, not while an analysis is active.
  actions = PlanDroppedFiles({"c.bmp"}, DropTarget::kOther, 0, 0, host);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, DropActionKind::kPictureInNewCircuit);
  host.analysis = true;
  EXPECT_TRUE(PlanDroppedFiles({"c.bmp"}, DropTarget::kOther, 0, 0, host).empty());
}

}  // namespace
}  // namespace orvx
