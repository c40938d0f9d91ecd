// The buffer dialogs' logic: list lines and tab stops, buttons by option
// bits, renaming, deleting around protected buffers, the limit check, the
// room check of the save-curve commands, the save-curve menus and the
// preview's points.
#include "plots/plot2d/waveform_buffer_dialog.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/services/services.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

// Drives the buffer dialogs without a window. Tests fill a WaveformBufferStore, hand it to a
// WaveformBufferDialogState, call Init and then pass in user actions such as a selection, a new
// name or a command. Results are read from the state's button flags and selection, from the store
// they share, and from the recording host, which also supplies the answers to questions. The menu
// and preview tests further down call plain functions on data they build themselves and need no
// fixture.
WaveformBuffer Buffer(const std::string& name, const std::string& circuit, int points) {
  WaveformBuffer b;
  b.name = name;
  b.circuitName = circuit;
  b.AllocBufferArrays(points, false);
  for (int i = 0; i < points; ++i) b.points[static_cast<std::size_t>(i)] = {double(i), double(i)};
  // Extents run low X, high X, low Y, high Y. The points climb from (0, 0) to (points - 1, points
  // - 1), so just the two highs are set here.
  b.extents[1] = b.extents[3] = points - 1;
  return b;
}

class BufferDialogState : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    host.mainWindow = true;
    store.buffers.push_back(Buffer("first", "rc.cir", 10));
    store.buffers.push_back(Buffer("second", "amp.cir", 20));
    store.buffers.push_back(Buffer("third", "rc.cir", 30));
  }
  // The host is a member of the fixture, so the global pointer to it must be cleared before the
  // fixture goes away.
  void TearDown() override { Services::SetReportHost(nullptr); }
  doubles::RecordingReportHost host;
  WaveformBufferStore store;
};

TEST_F(BufferDialogState, ListLinesTabStopsAndInitialSelection) {
  std::tm when{};
  // A tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024. The -1 below lets
  // mktime decide about daylight saving, which keeps the expected hour right in any time zone.
  when.tm_year = 124, when.tm_mon = 2, when.tm_mday = 5, when.tm_hour = 14, when.tm_min = 7, when.tm_sec = 9;
  when.tm_isdst = -1;
  store.buffers[0].savedTime = std::mktime(&when);
  EXPECT_EQ(BufferListLine(store.buffers[0]), "first\trc.cir\t<Mar 05 2024 14:07:09>\t<10 points>");

  // Written in capitals to show that the current buffer is found without regard to case.
  store.currentName = "THIRD";
  WaveformBufferDialogState state(store, true, 1, 0);
  state.Init(2);
  EXPECT_EQ(state.selection, (std::vector<int>{2}));
  EXPECT_EQ(state.topIndex, 1);
  EXPECT_EQ(state.shownIndex, 2);
  EXPECT_EQ(state.nameText, "third");
  const auto stops = state.TabStops([](const std::string& s) { return int(s.size()) * 5; });
  // Each stop follows the widest text of its column, at 5 units a character here. "second" gives
  // 30 + 8 = 38; "amp.cir" adds 35 and a second gap of 8, giving 81.
  EXPECT_EQ(stops, (std::pair<int, int>{6 * 5 + 8, 6 * 5 + 7 * 5 + 16}));
}

TEST_F(BufferDialogState, ButtonsFollowTheOptionBits) {
  struct Case {
    int adding, options;
    std::vector<int> selected;
    bool toPlot, toLimits, name;
  };
  // Two selected buffers can still be added but not renamed, since a name belongs to one buffer.
  // With kBufferExactlyOne the same selection turns everything off, and with adding at 0 just the
  // renaming is left.
  const Case cases[] = {
      {1, 0, {0}, true, true, true},
      {1, 0, {0, 1}, true, true, false},
      {1, kBufferExactlyOne, {0, 1}, false, false, false},
      {1, kBufferNoAddToPlot, {1}, false, true, true},
      {1, kBufferNoAddToLimits, {1}, true, false, true},
      {0, 0, {1}, false, false, true},
      {1, 0, {}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    WaveformBufferDialogState state(store, true, c.adding, c.options);
    state.Init(8);
    state.SetSelection(c.selected);
    EXPECT_EQ(state.addToPlotEnabled, c.toPlot);
    EXPECT_EQ(state.addToLimitsEnabled, c.toLimits);
    EXPECT_EQ(state.nameEnabled, c.name);
    // Deleting all does not depend on the selection, so it stays on even for the empty one.
    EXPECT_TRUE(state.deleteAllEnabled);
  }
}

TEST_F(BufferDialogState, RenameDeleteAndLimit) {
  WaveformBufferDialogState state(store, true, 1, 0);
  state.Init(8);
  state.SetSelection({1});
  // The name clashes with "first" although the case differs, so the store adds a number to keep
  // names distinct.
  EXPECT_TRUE(state.OnNameChanged("FIRST"));
  EXPECT_EQ(store.buffers[1].name, "FIRST#1");
  // The list line has to be rebuilt along with the stored name; these 8 characters include the tab
  // that ends the name column.
  EXPECT_EQ(state.lines[1].text.substr(0, 8), "FIRST#1\t");
  EXPECT_EQ(state.selection, (std::vector<int>{1}));
  EXPECT_FALSE(state.OnNameChanged("FIRST#1"));

  // Protected buffers survive a delete; with only them selected it is off.
  state.SetChecks({true, false, false});
  state.SetSelection({0});
  EXPECT_FALSE(state.deleteEnabled);
  EXPECT_FALSE(state.Delete());
  EXPECT_EQ(store.Count(), 3);
  state.SetSelection({0, 1});
  EXPECT_TRUE(state.deleteEnabled);
  // The selection holds a protected and an unprotected buffer. Just the second goes, and the call
  // still reports a change.
  EXPECT_TRUE(state.Delete());
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.buffers[0].name, "first");
  EXPECT_EQ(state.selection, (std::vector<int>{0}));  // the line at the old anchor

  // A limit below the memory in use: message 1869 and the old limit.
  store.memoryLimitMB = 5;
  EXPECT_FALSE(state.OnLimitChanged(0));
  EXPECT_EQ(store.memoryLimitMB, 5u);
  ASSERT_EQ(host.dialogs.size(), 1u);
  // The two buffers left hold 10 and 30 points, far less than 1 MB, so this limit is accepted
  // without another message.
  EXPECT_TRUE(state.OnLimitChanged(1));
  EXPECT_EQ(store.memoryLimitMB, 1u);

  // Delete all asks (Yes/No with the question icon) and keeps protected ones.
  int writes = 0;
  state.writeFile = [&] { ++writes; };
  // An answer other than kMessageAnswerYes must leave both buffers in place.
  host.dialogAnswer = 7;
  EXPECT_FALSE(state.DeleteAll());
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(host.dialogs.back().style & 0xFF, kStyleYesNoQuestion);
  host.dialogAnswer = kMessageAnswerYes;
  EXPECT_TRUE(state.DeleteAll());
  ASSERT_EQ(store.Count(), 1);
  // The survivor is "first", protected by SetChecks above.
  EXPECT_TRUE(store.buffers[0].isProtected);
  // One write for two calls: the refused one does not touch the file.
  EXPECT_EQ(writes, 1);
}

TEST_F(BufferDialogState, CommandsEndOrActByOption) {
  WaveformBufferDialogState picker(store, true, 1, kBufferExactlyOne | kBufferNoAddToLimits);
  picker.Init(8);
  picker.SetSelection({2});
  // Without kBufferActInPlace the command is returned to the caller, which carries it out after
  // the dialog ends; the selected buffer has become the store's current one by then.
  EXPECT_EQ(picker.OnCommand(kBufferAddToPlot), kBufferAddToPlot);
  EXPECT_EQ(store.currentName, "third");

  std::vector<int> rows;
  int realized = 0;
  WaveformBufferDialogState open(store, true, 1, kBufferActInPlace);
  open.actions.addRows = [&](const std::vector<int>& b) { rows = b; };
  open.actions.realizeCurves = [&] { ++realized; };
  open.Init(8);
  open.SetSelection({0, 1});
  // Acting in place returns 0, so the dialog stays open and the work is done through the actions.
  // Adding to the limits passes on the selected rows but does not realize curves; adding to the
  // plot does.
  EXPECT_EQ(open.OnCommand(kBufferAddToLimits), 0);
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));
  EXPECT_EQ(realized, 0);
  EXPECT_EQ(open.OnCommand(kBufferAddToPlot), 0);
  EXPECT_EQ(realized, 1);

  WaveformBufferDialogState chooser(store, false, 0, 0x12);
  chooser.Init(8);
  EXPECT_EQ(chooser.chooseButtonText, "OK");
  chooser.SetSelection({1});
  // Choosing ends the dialog as OK and leaves the buffer's name in chosenName for the caller.
  EXPECT_EQ(chooser.OnCommand(kBufferChoose), kDialogOk);
  EXPECT_EQ(chooser.chosenName, "second");
}

TEST_F(BufferDialogState, RoomForACurveIsAskedFor) {
  store.memoryLimitMB = 1;
  // At 24 bytes a point this exceeds the whole limit of 1048576 bytes, so emptying the store would
  // not be enough; the callback has to raise the limit too.
  const std::int64_t points = 44000;  // 1056000 bytes: more than the room left
  int opened = 0;
  host.dialogAnswer = kMessageAnswerYes;
  EXPECT_TRUE(MakeRoomForCurve(store, points, false, [&] {
    ++opened;
    store.RemoveAllBuffers();
    store.memoryLimitMB = 2;  // the user raised the limit
  }));
  // Room is found after one visit to the dialog, so the question is not put again.
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].style & 0x0F, kStyleYesNo);
  host.dialogAnswer = 7;
  // Even at 24 bytes a point this needs 24 million bytes against a limit of 2 MB. The user
  // declines, so the callback does not run and the count stays at 1.
  EXPECT_FALSE(MakeRoomForCurve(store, 1000000, true, [&] { ++opened; }));
  EXPECT_EQ(opened, 1);
}

TEST(BufferCurveMenu, TenItemsAColumnAndAnEmptyItem) {
  std::vector<CurveMenuCurve> curves;
  for (int i = 0; i < 12; ++i) curves.push_back({"t", "v(" + std::to_string(i) + ")", i == 3, false});
  const auto items = AppendCurveMenuItems(curves, kCmdSaveCurveFirst, false);
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items[0].text, "v(0) vs. t...");
  // Ids follow the curve's index and not its place in the menu. Leaving out curve 3 puts curve 4
  // at item 3, still with id first + 4, so a command can be traced back to its curve.
  EXPECT_EQ(items[3].id, kCmdSaveCurveFirst + 4);  // curve 3 draws imported data
  EXPECT_FALSE(items[9].newColumn);
  EXPECT_TRUE(items[10].newColumn);  // the 11th item starts a column
  const auto none = AppendCurveMenuItems({{"t", "v(1)", true, false}, {"t", "p", false, true}},
                                         kCmdSaveCurveAndPlotFirst, true);
  // When no curve qualifies the menu still gets one item, disabled and without text, instead of
  // being left empty.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].id, kCmdSaveCurveAndPlotFirst);
  EXPECT_TRUE(none[0].text.empty());
  EXPECT_FALSE(none[0].enabled);
}

// The save-curve submenu is refilled after its last separator on every
// opening; its entry and items follow the enable rule, which a second
// instance, a run, dynamic mode or an empty plot turn off.
TEST(BufferCurveMenu, UpdateRefillsTheSubmenuAndGreysItByTheRule) {
  const std::vector<CurveMenuCurve> curves = {{"t", "v(1)", false, false}, {"t", "IMPORT(a)", true, false}};
  BufferCommandState on;
  on.analysisOpen = true;
  // The submenu as it stands before opening: an item and a separator that must survive, and a
  // placeholder after them that must be replaced.
  std::vector<CurveMenuItem> submenu = {{1, "kept", false, true, false}, {0, "", false, true, true},
                                        {kCmdSaveCurveFirst, "dummy"}};
  EXPECT_TRUE(UpdateCurveMenuCommand(on, curves, false, kCmdSaveCurveFirst, kCmdSaveCurveFirst, &submenu));
  ASSERT_EQ(submenu.size(), 3u);
  EXPECT_EQ(submenu[0].text, "kept");
  EXPECT_TRUE(submenu[1].separator);
  EXPECT_EQ(submenu[2].text, "v(1) vs. t...");
  EXPECT_TRUE(submenu[2].enabled);
  // The commands themselves: an imported curve is never saved.
  EXPECT_TRUE(UpdateCurveMenuCommand(on, curves, false, kCmdSaveCurveAndPlotFirst, kCmdSaveCurveAndPlotFirst,
                                     nullptr));
  // The second id belongs to curve 1, which draws imported data, so the command is off although
  // the state allows saving.
  EXPECT_FALSE(UpdateCurveMenuCommand(on, curves, false, kCmdSaveCurveFirst + 1, kCmdSaveCurveFirst, nullptr));
  EXPECT_TRUE(BufferDialogCommandEnabled(on));

  struct Off {
    const char* what;
    BufferCommandState state;
    bool dialog;  // the manager stays enabled
  };
  // Each copy differs from the enabled state in one field, so a failure points to the rule that
  // was missed.
  BufferCommandState second = on, run = on, dynamic = on, closed = on;
  second.firstInstance = false;
  run.runActive = true;
  dynamic.dynamicMode = true;
  closed.analysisOpen = false;
  for (const Off& c : {Off{"second instance", second, true}, Off{"run", run, false},
                       Off{"dynamic mode", dynamic, false}, Off{"no analysis", closed, false}}) {
    SCOPED_TRACE(c.what);
    std::vector<CurveMenuItem> items = {{kCmdSaveCurveAndPlotFirst, "dummy"}};
    EXPECT_FALSE(UpdateCurveMenuCommand(c.state, curves, false, kCmdSaveCurveAndPlotFirst,
                                        kCmdSaveCurveAndPlotFirst, &items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].enabled);
    EXPECT_FALSE(UpdateCurveMenuCommand(c.state, curves, false, kCmdSaveCurveFirst, kCmdSaveCurveFirst, nullptr));
    // A second instance may not save curves but can still open the manager; the other three states
    // turn off both.
    EXPECT_EQ(BufferDialogCommandEnabled(c.state), c.dialog);
  }
  // No eligible curve: the entry is grey over its one empty item.
  std::vector<CurveMenuItem> items;
  EXPECT_FALSE(UpdateCurveMenuCommand(on, {curves[1]}, false, kCmdSaveCurveFirst, kCmdSaveCurveFirst, &items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].text.empty());
  EXPECT_FALSE(UpdateCurveMenuCommand(on, {}, false, kCmdSaveCurveFirst, kCmdSaveCurveFirst, nullptr));
}

TEST(BufferPreviewPoints, ThinsToSixteenAColumnAndWidensAFlatRange) {
  WaveformBuffer b = Buffer("ramp", "", 100000);
  const BufferPreview p = ComputeBufferPreview(b, 108, 58, false);  // 100 x 50 inside
  // The width is 108 less a margin of 4 on both sides. A step of 62 alone would leave 1613 of the
  // points, so the bound of 1600 below also relies on the limit for each column.
  EXPECT_EQ(p.width, 100);
  // Step 100000 / 1600 = 62: no more than 16 points of a pixel column drawn.
  EXPECT_LE(p.pixels.size(), 100u * 16u);
  // Rows count downward, so the lowest value lies on the bottom row, 4 + 50 - 1 = 53; the last
  // column is 4 + 100 - 1 = 103.
  EXPECT_EQ(p.pixels.front(), (std::pair<int, int>{4, 53}));
  EXPECT_EQ(p.pixels.back().first, 103);

  WaveformBuffer flat = Buffer("flat", "", 3);
  for (auto& point : flat.points) point.y = 2;
  flat.extents[2] = flat.extents[3] = 2;
  const BufferPreview f = ComputeBufferPreview(flat, 108, 58, false);
  // A flat curve has no height to scale by, so the range is widened by a tenth of the value: 2
  // becomes 1.8 to 2.2.
  EXPECT_DOUBLE_EQ(f.yLow, 1.8);
  EXPECT_DOUBLE_EQ(f.yHigh, 2.2);
  // Two values for which a plain tenth fails: for 0 it adds nothing, and for -4 it would put the
  // low end at -3.6, above the high end at -4.4.
  for (double v : {0.0, -4.0}) {
    flat.extents[2] = flat.extents[3] = v;
    const BufferPreview g = ComputeBufferPreview(flat, 108, 58, false);
    EXPECT_LT(g.yLow, g.yHigh) << v;
  }

  // Polar data of an AC run: a centred square over the real and imaginary
  // parts of Y.
  WaveformBuffer polar = Buffer("polar", "", 2);
  polar.AllocBufferArrays(2, true);
  // Each pair is X then Y, so Y is -1 - 2i at the first point and 1 + 2i at the second.
  polar.points = {{1, -1}, {2, 1}};
  polar.imaginary = {{0, -2}, {0, 2}};
  polar.chartType = 1;
  const BufferPreview s = ComputeBufferPreview(polar, 108, 58, true);
  EXPECT_TRUE(s.square);
  EXPECT_EQ(s.width, 50);
  // The side is the smaller of 100 and 50, and half of the 50 columns left over goes before the
  // square, after the margin of 4.
  EXPECT_EQ(s.left, 4 + 25);
  EXPECT_DOUBLE_EQ(s.xLow, -1);
  EXPECT_DOUBLE_EQ(s.yHigh, 2);
  // Real part -1 and imaginary part -2 are both the lowest of their range, which puts the first
  // point in the bottom left corner.
  EXPECT_EQ(s.pixels.front(), (std::pair<int, int>{29, 53}));
}

}  // namespace
}  // namespace orvx
