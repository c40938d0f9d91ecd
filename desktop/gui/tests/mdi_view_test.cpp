// Tools, Edit-menu updates and drawing order of the view base.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"

namespace orvx {
namespace {

using testing_views::FakeDoc;
using testing_views::FakeView;
using testing_views::ScopedHost;

// Member order matters: host refers into scoped, and view takes the address of doc. Members are
// destroyed in reverse, so view goes before doc and doc before the host.
class MdiViewTest : public QtAppTest {
 protected:
  ScopedHost scoped;
  testing_views::FakeHost& host = scoped.host;
  FakeDoc doc;
  FakeView view{&doc};
  void SetUp() override {
    doc.tool = kCmdSelect;
    view.kind = kKindCircuit;
  }
  // Sends a fresh command state through the view and returns it as the view filled it in. It also
  // expects the view to handle the id, so use it just for commands the view knows. The default
  // menu = false stands for a tool-bar update.
  CmdUIState Update(int id, bool menu = false) {
    CmdUIState cmd;
    cmd.id = id;
    cmd.fromMenu = menu;
    EXPECT_TRUE(view.UpdateViewCommand(cmd));
    return cmd;
  }
};

// Each case starts from the line tool, so the expected tool can't be left over from the case
// before. Key 27 is Escape. The probe flag is tried on top of a macro level, where it takes
// precedence over the component info tool.
TEST_F(MdiViewTest, EscapeReturnsToSelectOrToTheMacroLevelTool) {
  struct Case {
    bool macro, probe;
    int expected;
  } cases[] = {{false, false, kCmdSelect}, {true, false, kCmdPanelComponentInfo}, {true, true, kCmdProbe}};
  for (const Case& c : cases) {
    host.macro = c.macro;
    host.probe = c.probe;
    doc.tool = kCmdLine;
    view.OnViewKeyDown(27, 0, 0);
    EXPECT_EQ(doc.tool, c.expected) << c.macro << c.probe;
  }
}

TEST_F(MdiViewTest, CreationMakesTheTextHelperAndTheKindsToolBar) {
  EXPECT_EQ(view.OnCreate(), 0);
  ASSERT_NE(view.textHelper, nullptr);
  // The view itself is never shown here, so isVisible() would be false in any case; isVisibleTo()
  // tells whether the helper was hidden on its own account.
  EXPECT_FALSE(view.textHelper->isVisibleTo(&view));
  // QRect built from two points includes both corners, so this rectangle is 288 by 248 pixels.
  EXPECT_EQ(view.textHelper->geometry(), QRect(QPoint(2, 2), QPoint(289, 249)));
  EXPECT_EQ(CMDIView::ControlIdOf(view.textHelper, &view), kTextHelperId);
  // The view is not one of its own controls and yields 0.
  EXPECT_EQ(CMDIView::ControlIdOf(&view, &view), 0);
  EXPECT_EQ(host.toolbars, 1);
  // Text views have no helper; plot views build no tool bar of their own.
  const struct {
    int kind;
    bool helper;
    int toolbars;
  } cases[] = {{kKindSpiceText, false, 1}, {kKindPlot2D, true, 0}, {kKindThumbnail, false, 0}};
  for (const auto& c : cases) {
    FakeView other(&doc);
    other.kind = c.kind;
    // The counter lives in the shared host, so it is cleared for each view to count that view's
    // tool bars alone.
    host.toolbars = 0;
    EXPECT_EQ(other.OnCreate(), 0);
    EXPECT_EQ(other.textHelper != nullptr, c.helper) << c.kind;
    EXPECT_EQ(host.toolbars, c.toolbars) << c.kind;
  }
  // A tool bar that can't be made turns the result of OnCreate into -1. The flag stays set for the
  // second call below, which shows that a secondary view doesn't even try to build one.
  host.toolbarFails = true;
  FakeView failing(&doc);
  failing.kind = kKindModelLibrary;
  EXPECT_EQ(failing.OnCreate(), -1);
  failing.secondary = 1;  // side-panel views skip every step
  EXPECT_EQ(failing.OnCreate(), 0);
}

TEST_F(MdiViewTest, TheEscapeKeyReachesTheView) {
  doc.tool = kCmdRect;
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the tool can be checked at once. This goes
  // through Qt's event handling, whereas the earlier Escape test calls OnViewKeyDown directly.
  QApplication::sendEvent(&view, &esc);
  EXPECT_EQ(doc.tool, kCmdSelect);
}

TEST_F(MdiViewTest, ToggleModeTwiceReturnsToTheShapeTool) {
  view.OnViewCommand(kCmdEllipse);
  EXPECT_EQ(doc.tool, kCmdEllipse);
  view.OnViewCommand(kCmdToggleMode);
  EXPECT_EQ(doc.tool, kCmdSelect);
  view.OnViewCommand(kCmdToggleMode);
  EXPECT_EQ(doc.tool, kCmdEllipse);
  // In probe mode a circuit view toggles between PROBE and the last tool.
  host.probe = true;
  // Both tools are set by hand, so the probe toggle doesn't depend on the ellipse steps above. Two
  // toggles must lead from PROBE to the component info tool and back.
  doc.tool = kCmdProbe;
  doc.previousTool = kCmdPanelComponentInfo;
  view.OnViewCommand(kCmdToggleMode);
  EXPECT_EQ(doc.tool, kCmdPanelComponentInfo);
  view.OnViewCommand(kCmdToggleMode);
  EXPECT_EQ(doc.tool, kCmdProbe);
}

TEST_F(MdiViewTest, AnalysisToolsAreHandledByTheAnalysisViewsAndCursorChangesAreAnnounced) {
  // A circuit view leaves the scale tool alone, so the tool stays SELECT from SetUp.
  view.OnViewCommand(kCmdScale);
  EXPECT_EQ(doc.tool, kCmdSelect);
  // Entering the cursor tool and leaving it are announced; setting it again while it is active is
  // not. Three calls therefore give two announcements, and the cursor ends up as the previous
  // tool.
  view.SetToolMode(kCmdCursor);
  view.SetToolMode(kCmdCursor);
  view.SetToolMode(kCmdSelect);
  EXPECT_EQ(host.cursorChanges, 2);
  EXPECT_EQ(doc.previousTool, kCmdCursor);
}

// The host flags build on each other from step to step, so the order of the lines matters: a flag
// stays set until a later line clears it.
TEST_F(MdiViewTest, ToolUpdatesFollowModesRunsAndTheToolList) {
  doc.toolCommands = {kCmdSelect, kCmdLine, kCmdProbe, kCmdPanelComponentInfo};
  EXPECT_TRUE(Update(kCmdLine).enabled);
  EXPECT_FALSE(Update(kCmdRect).enabled);   // not in the list
  EXPECT_FALSE(Update(kCmdProbe).enabled);  // outside probe mode
  // In a macro level the line tool is disabled although it is in the list, while component info
  // becomes available. The dynamic flag set next lifts that limit on the line tool.
  host.macro = true;
  EXPECT_FALSE(Update(kCmdLine).enabled);
  EXPECT_TRUE(Update(kCmdPanelComponentInfo).enabled);
  host.dynamic = true;
  EXPECT_TRUE(Update(kCmdLine).enabled);
  host.macro = host.dynamic = false;
  host.running = true;
  EXPECT_FALSE(Update(kCmdLine).enabled);
  host.paused = true;
  EXPECT_TRUE(Update(kCmdLine).enabled);
  // Path delay disables even SELECT, although the run is paused and the paused state had just
  // enabled the tools again.
  host.pathDelay = true;
  EXPECT_FALSE(Update(kCmdSelect).enabled);
  host.pathDelay = false;
  // Analysis documents without points keep only SELECT.
  view.kind = kKindPlot2D;
  host.analysis = true;
  EXPECT_TRUE(Update(kCmdSelect).enabled);
  EXPECT_FALSE(Update(kCmdLine).enabled);
  // GRAPHIC carries the check mark of any shape tool.
  doc.tool = kCmdPie;
  // The check mark follows the document's current tool and not the tool list: PIE was never added
  // to toolCommands and is still checked.
  EXPECT_TRUE(Update(kCmdGraphic).checked);
  EXPECT_TRUE(Update(kCmdPie).checked);
  EXPECT_FALSE(Update(kCmdLine).checked);
}

TEST_F(MdiViewTest, UndoAndRedoMenuTextsCarryTheLabelAndTheShortcut) {
  // The fake host gives this shortcut for every command, which is why Redo shows Ctrl+Z as well.
  host.shortcut = "\tCtrl+Z";
  EXPECT_EQ(Update(kCmdUndo, true).text, "Can't Undo\tCtrl+Z");
  EXPECT_EQ(Update(kCmdRedo, true).text, "Can't Redo\tCtrl+Z");
  doc.view = &view;  // a document records steps only with a view
  doc.AddUndoRecord(kUndoSnapshot, "Move");
  CmdUIState undo = Update(kCmdUndo, true);
  EXPECT_TRUE(undo.enabled);
  EXPECT_EQ(undo.text, "&Undo Move\tCtrl+Z");
  // A null label is accepted and leaves the text empty after the word Undo; the space before the
  // tab stays. The menu shows the newest record, so Move is no longer seen.
  doc.AddUndoRecord(kUndoSnapshot, nullptr);
  EXPECT_EQ(Update(kCmdUndo, true).text, "&Undo \tCtrl+Z");
  EXPECT_TRUE(Update(kCmdUndo, false).text.empty());  // tool-bar updates keep their text
  host.running = true;
  EXPECT_FALSE(Update(kCmdUndo).enabled);
  // The view is destroyed before doc, so the pointer to it is dropped while it is still valid.
  doc.view = nullptr;
}

TEST_F(MdiViewTest, DrawingOrderNeedsExactlyOneSelectedObject) {
  // The undo label is made from this menu text: the dots, the tab and the shortcut are cut off,
  // and the ampersand stays. The fake returns one text for both commands, so both labels read the
  // same.
  host.menuText = "Bring to &Front...\tCtrl+F";
  for (int count : {0, 2}) {
    doc.selected = count;
    EXPECT_FALSE(Update(kCmdToFront).enabled);
    // The command is sent even though its update says disabled; with zero or two objects selected
    // it must not reach the document.
    view.OnViewCommand(kCmdToFront);
  }
  EXPECT_TRUE(doc.orderModes.empty());
  doc.selected = 1;
  EXPECT_TRUE(Update(kCmdToBack).enabled);
  view.OnViewCommand(kCmdToFront);
  view.OnViewCommand(kCmdToBack);
  // To front arrives as mode 2 and to back as mode 1. Each reorder also records one undo label and
  // sends one hint.
  EXPECT_EQ(doc.orderModes, (std::vector<int>{2, 1}));
  EXPECT_EQ(doc.undoLabels, (std::vector<std::string>{"Bring to &Front", "Bring to &Front"}));
  EXPECT_EQ(view.hints, (std::vector<std::uint32_t>{0x418, 0x418}));
  // Macro levels and other kinds never reorder.
  host.macro = true;
  // One object is still selected here, so the macro level alone disables the command.
  EXPECT_FALSE(Update(kCmdToFront).enabled);
}

TEST_F(MdiViewTest, CloseAndPrintRulesRespectModalStatesAndRuns) {
  EXPECT_TRUE(Update(kCmdFileClose).enabled);
  host.busy = true;
  EXPECT_FALSE(Update(kCmdFileClose).enabled);
  host.busy = false;
  EXPECT_TRUE(Update(kCmdPrint).enabled);
  host.running = true;
  EXPECT_FALSE(Update(kCmdPrint).enabled);
  // The run is still on; the dynamic flag is what makes printing available again.
  host.dynamic = true;
  EXPECT_TRUE(Update(kCmdPrint).enabled);
  EXPECT_FALSE(Update(kCmdPrintPreview).enabled);  // not a printable document
  view.kind = kKindModelLibrary;
  // Printing is refused for this kind even with the dynamic flag still set.
  EXPECT_FALSE(Update(kCmdPrint).enabled);
  EXPECT_FALSE(Update(kCmdClipboardBitmapSelect).enabled);
  // The bitmap selection command needs an area, and this rectangle provides it.
  doc.selectionRect = DocRect{1, 1, 5, 5};
  EXPECT_TRUE(Update(kCmdClipboardBitmapSelect).enabled);
}

TEST_F(MdiViewTest, DrawRectAndBackgroundFollowFixedSizeAndDevice) {
  view.resize(300, 200);
  // Without a fixed size the drawing area is the widget's own area. With fixedSize set, the 640 by
  // 480 below replaces the 300 by 200 of the widget.
  EXPECT_EQ(view.GetDrawRect(nullptr), QRect(0, 0, 300, 200));
  view.fixedSize = 1;
  view.fixedWidth = 640;
  view.fixedHeight = 480;
  int w = 0, h = 0;
  view.GetDrawSize(nullptr, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  doc.fonts[0].colour = 0x102030;
  EXPECT_EQ(view.GetBkColor(nullptr), 0x102030u);
  DocRect page{0, 0, 100, 100};
  doc.fixedPageRect = &page;  // fixed-page drawing is white unless printing backgrounds
  EXPECT_EQ(view.GetBkColor(nullptr), 0xffffffu);
  // The page is a local variable while doc belongs to the fixture and lives longer, so the pointer
  // is cleared before the page goes away.
  doc.fixedPageRect = nullptr;
}

TEST_F(MdiViewTest, ClipboardCommandsFollowTheEditState) {
  // Circuit objects: the selection and the object clipboard.
  doc.selected = 2;
  host.clipboardObjects = true;
  host.clipboardText = false;
  EXPECT_TRUE(Update(kCmdCut).enabled);
  EXPECT_TRUE(Update(kCmdPaste).enabled);
  // Inside a macro level nothing is cut or pasted.
  host.macro = true;
  EXPECT_FALSE(Update(kCmdCopy).enabled);
  EXPECT_FALSE(Update(kCmdPaste).enabled);
  host.macro = false;
  // A text page goes by the text selection and the system clipboard.
  host.textPage = true;
  // Two objects are still selected and the object clipboard is still filled, yet neither counts on
  // a text page.
  EXPECT_FALSE(Update(kCmdCopy).enabled);
  EXPECT_FALSE(Update(kCmdPaste).enabled);
  host.textSelection = host.clipboardText = true;
  EXPECT_TRUE(Update(kCmdClear).enabled);
  EXPECT_TRUE(Update(kCmdPaste).enabled);
  // Pictures paste only where objects can take them, never during a run.
  host.textPage = false;
  host.picture = true;
  EXPECT_TRUE(Update(kCmdPasteImage).enabled);
  host.running = true;
  EXPECT_FALSE(Update(kCmdPasteImage).enabled);
  host.running = false;
  view.kind = kKindModelLibrary;
  EXPECT_FALSE(Update(kCmdPasteImage).enabled);
}

TEST_F(MdiViewTest, DrawingOutsideAPaintShowsAtTheNextPaint) {
  view.resize(0, 0);
  // A view of zero size has no drawing surface, so callers of GetDrawDC must be ready for null.
  EXPECT_EQ(view.GetDrawDC(), nullptr);  // nothing to draw on
  view.kind = kKindPlot2D;
  doc.fonts[0].colour = 0xffffff;
  view.resize(40, 30);
  {
    // The inner block ends the drawing context before the view is grabbed, so the drawing is
    // finished by then.
    auto dc = view.GetDrawDC();
    ASSERT_NE(dc, nullptr);
    dc->Context().dc->FillRect(RectI{10, 10, 20, 20}, 0x0000ff);  // red
  }
  // Grabbing makes the widget paint itself, so the red square must have been kept since it was
  // drawn. Pixel (15, 15) lies inside the square and (2, 2) outside, where the white background
  // shows.
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(shown.pixelColor(15, 15), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(2, 2), QColor(255, 255, 255));
}

// The area a window copy takes: scroll bars and section tabs trimmed from
// text and whole circuit windows, a selection box kept to the window, all
// of it kept to the virtual screen; nothing left gives 15055.
TEST(WindowCapture, AreaIsTrimmedToTheWindowAndTheScreen) {
  auto facts = [] {
    WindowCaptureFacts f;
    f.client = {0, 0, 400, 300};
    f.clientOnScreen = {100, 50};
    f.virtualScreen = {0, 0, 1600, 1000};
    // All cases start with 17-pixel scroll bars. The plot case keeps its full 400 by 300 all the
    // same, because trimming depends on the window's kind.
    f.hScrollHeight = f.vScrollWidth = 17;
    return f;
  };
  struct Case {
    const char* what;
    WindowCaptureFacts f;
    int result;
    RectI area;
  };
  std::vector<Case> cases;
  cases.push_back({"a plot window whole", facts(), 0, {0, 0, 400, 300}});
  WindowCaptureFacts text = facts();
  text.textWindow = true;
  // Trimming gives 400 - 17 + 1 = 384 and 300 - 17 + 1 = 284, one pixel less than the bar's full
  // width.
  cases.push_back({"a text window", text, 0, {0, 0, 384, 284}});
  WindowCaptureFacts circuit = facts();
  circuit.circuitWindow = true;
  cases.push_back({"a circuit of one section", circuit, 0, {0, 0, 384, 284}});
  circuit.sections = 2;
  // A second section takes another 19 pixels off the bottom for the tabs: 284 - 19 = 265. The
  // facts are copied into the table, so changing circuit afterwards leaves stored cases alone.
  cases.push_back({"a circuit of two sections", circuit, 0, {0, 0, 384, 265}});
  circuit.useSelection = true;
  circuit.selection = {350, 280, 500, 400};
  // The box is cut at the window's edges, 500 to 400 and 400 to 300, and the scroll bars are not
  // trimmed from it.
  cases.push_back({"a circuit's selection box", circuit, 0, {350, 280, 400, 300}});
  circuit.selection = {450, 10, 500, 40};
  cases.push_back({"a box beside the window", circuit, kErrNothingToCapture, {}});
  WindowCaptureFacts left = facts();
  left.clientOnScreen = {-150, 50};
  // The result is in client coordinates: with the window at -150 on the screen, its first visible
  // column is 150.
  cases.push_back({"partly off the left edge", left, 0, {150, 0, 400, 300}});
  left.clientOnScreen = {-500, 50};
  cases.push_back({"wholly off the screen", left, kErrNothingToCapture, {}});
  WindowCaptureFacts wide = facts();
  wide.widenToFrame = true;
  wide.frameClientBottom = 420;
  // The frame's bottom is a screen coordinate: 420 less the client's top at 50 gives 370. The
  // other three sides grow by 2.
  cases.push_back({"widened to the frame's controls", wide, 0, {-2, -2, 402, 370}});
  for (const Case& c : cases) {
    // The odd start values make an area that was never written fail the comparison. After an error
    // result the area is not looked at.
    RectI area{-9, -9, -9, -9};
    EXPECT_EQ(WindowCaptureArea(c.f, &area), c.result) << c.what;
    if (c.result != 0) continue;
    EXPECT_EQ(area.left, c.area.left) << c.what;
    EXPECT_EQ(area.top, c.area.top) << c.what;
    EXPECT_EQ(area.right, c.area.right) << c.what;
    EXPECT_EQ(area.bottom, c.area.bottom) << c.what;
  }
}

}  // namespace
}  // namespace orvx
