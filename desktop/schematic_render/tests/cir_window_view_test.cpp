// The circuit window offscreen: real mouse events through the widget, and
// a grab of a window split four ways. After an intended change of what the
// window shows, regenerate the image with
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R CircuitWindow.GoldenImages
// and look at it before committing.
#include "desktop/schematic_render/cir_window_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/component_def.h"
#include "circuit/edit_cursors.h"
#include "circuit/pane_geometry.h"
#include "core/commands/command_ids.h"
#include "core/demo/demo_state.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/schematic_render/grid_text_sheet.h"
#include "desktop/schematic_render/tests/app_scope.h"
#include "desktop/schematic_render/tests/paint_fixture.h"
#include "shell/prefs/preference_options.h"

namespace orvx {
namespace {

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

struct WindowFixture {
  AppScope app;
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  std::unique_ptr<CCirWindowView> view;
  ComponentDef def;
  ComponentShape shape{"Res", Rect{0, 0, 32, 16}};

  explicit WindowFixture(int width = 417, int height = 317) {
    doc->tool = kCmdSelect;
    view = std::make_unique<CCirWindowView>(doc.get());
    view->resize(width, height);
    // A hidden widget gets its resize event at its first grab; take it now,
    // since a resize cancels a drag.
    (void)view->grab();
    def.name = "Resistor";
    def.shapeName = "Res";
    def.shape = &shape;
    view->chosenPart = &def;
  }
  ~WindowFixture() { view.reset(); }

  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(view.get(), &event);
  }
  void LeftDrag(QPoint from, QPoint to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, from + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  int Pane() const {
    for (int p = 0; p < kPaneCount; ++p)
      if (view->Model().paneInUse[p]) return p;
    return -1;
  }
};

TEST(CircuitWindow, PlacesPartsAndDrawsWires) {
  WindowFixture f;
  ASSERT_GE(f.Pane(), 0);
  f.doc->tool = kCmdComponent;
  f.Send(QEvent::MouseButtonPress, {45, 27}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(f.doc->tracking, kMousePlacing);
  ASSERT_EQ(f.doc->circuit.items.count, 1);
  f.Send(QEvent::MouseButtonRelease, {45, 27}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f.doc->tracking, 0);
  const auto* part = static_cast<const ComponentItem*>(f.doc->circuit.items.head);
  EXPECT_EQ(part->x, 48);
  EXPECT_EQ(part->y, 24);

  f.doc->tool = kCmdWire;
  f.LeftDrag({16, 96}, {81, 121});
  EXPECT_EQ(f.doc->tracking, 0);
  EXPECT_EQ(f.doc->circuit.items.count, 3);
  const auto* wire = static_cast<const DrawingItem*>(f.doc->circuit.items.tail);
  EXPECT_EQ(wire->kind, kItemWire);
  EXPECT_EQ(wire->endX, 80);
  EXPECT_EQ(wire->endY, 120);
  // On the page the pane shows, as the part is.
  EXPECT_EQ(wire->place.page, f.doc->circuit.GetCurrentPageIndexOfView(f.Pane()));
  EXPECT_EQ(wire->place.page, part->place.page);
}

TEST(CircuitWindow, RightButtonZoomsOpensThePopupAndPans) {
  WindowFixture f;
  const int p = f.Pane();
  CircuitPage* page = f.doc->circuit.GetCurrentPageOfView(p);
  f.Send(QEvent::MouseButtonPress, {200, 150}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
  f.Send(QEvent::MouseButtonRelease, {200, 150}, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(page->Scale[p], 4.0);
  f.Send(QEvent::MouseButtonPress, {200, 150}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
  f.Send(QEvent::MouseButtonRelease, {200, 150}, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(page->Scale[p], 1.0);
  EXPECT_EQ(f.view->LastPopup(), nullptr);

  f.Send(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
  f.Send(QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, Qt::NoButton);
  QMenu* menu = f.view->LastPopup();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* a : menu->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains("Edit Item...")) << texts.join("|").toStdString();
  EXPECT_TRUE(texts.contains("Color")) << texts.join("|").toStdString();
  menu->hide();

  page->scrollX[p] = 100;
  f.Send(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
  f.Send(QEvent::MouseMove, {97, 100}, Qt::NoButton, Qt::RightButton);
  f.Send(QEvent::MouseButtonRelease, {97, 100}, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(page->scrollX[p], 103);
  EXPECT_EQ(f.view->LastPopup(), menu);  // no second menu
  EXPECT_EQ(f.view->HorizontalBar(p)->value(), 103);

  // ZOOMIN steps the pane's scale one entry in.
  EXPECT_TRUE(f.view->OnCommand(kCmdZoomIn));
  EXPECT_DOUBLE_EQ(page->Scale[p], 2.0 / 3);
}

TEST(CircuitWindow, DoubleClickOnTheSplitterBoxSplitsAtHalfWidth) {
  WindowFixture f;
  SplitterLayout layout;
  layout.client = {0, 0, 417, 317};
  layout.scrollBar = 17;
  const Rect box = VerticalSplitterBox(layout);
  // No scroll bar covers the boxes.
  EXPECT_EQ(f.view->childAt(box.left + 1, box.top + 1), nullptr);
  const Rect hbox = HorizontalSplitterBox(layout);
  EXPECT_EQ(f.view->childAt(hbox.left + 1, hbox.top + 1), nullptr);
  f.Send(QEvent::MouseButtonDblClick, {box.left + 1, box.top + 1}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(f.doc->splitterX, 208);
  int shown = 0;
  for (int p = 0; p < kPaneCount; ++p) shown += f.view->Model().paneInUse[p];
  EXPECT_EQ(shown, 2);
}

TEST(CircuitWindow, HoverHighlightsAndPreviews) {
  WindowFixture f;
  DrawingItem* wire = f.doc->circuit.NewItem(kItemWire);
  wire->x = 16, wire->y = 40, wire->endX = 96, wire->endY = 40;
  wire->style.weight = 1;
  wire->boundsDirty = 1;
  f.Send(QEvent::MouseMove, {50, 40}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(f.view->Highlighted(), wire);
  EXPECT_EQ(f.view->statusText, "Grid 6,5");
  EXPECT_EQ(f.view->lastRefreshHints, kHintHoverHighlight);
  f.Send(QEvent::MouseMove, {50, 200}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(f.view->Highlighted(), nullptr);
  // A copy of the window as it shows leaves the highlight out.
  f.Send(QEvent::MouseMove, {50, 40}, Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(f.view->Highlighted(), wire);
  f.view->ClearFeedbackForCapture();
  EXPECT_EQ(f.view->Highlighted(), nullptr);

  // In COMP mode the preview follows the mouse, but not with Shift held.
  f.doc->tool = kCmdComponent;
  f.Send(QEvent::MouseMove, {81, 121}, Qt::NoButton, Qt::NoButton);
  EXPECT_GE(f.view->Input().previewPane, 0);
  EXPECT_EQ(f.view->Input().previewGrid.x, 10);
  EXPECT_EQ(f.view->Input().previewGrid.y, 15);
  f.view->ClearFeedbackForCapture();  // nor is the preview in a copy
  EXPECT_EQ(f.view->Input().previewPane, -1);
  f.Send(QEvent::MouseMove, {81, 121}, Qt::NoButton, Qt::NoButton);
  EXPECT_GE(f.view->Input().previewPane, 0);
  f.Send(QEvent::MouseMove, {90, 121}, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(f.view->Input().previewPane, -1);
}

TEST(CircuitWindow, GoldenImages) {
  AppScope app;
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  GoldenStyleScope style;
  WindowFixture f(300, 220);
  f.doc->splitterX = 150;
  f.doc->splitterY = 110;
  DrawingItem* wire = f.doc->circuit.NewItem(kItemWire);
  wire->x = 8, wire->y = 24, wire->endX = 96, wire->endY = 24;
  wire->style.weight = 1;
  wire->boundsDirty = 1;
  f.view->LayoutPanes();
  int tabBars = 0, scrollBars = 0;
  for (int p = 0; p < kPaneCount; ++p) {
    tabBars += !f.view->TabBar(p)->isHidden() && f.view->TabBar(p)->GetTabCount() > 0;
    scrollBars += !f.view->HorizontalBar(p)->isHidden() + !f.view->VerticalBar(p)->isHidden();
  }
  EXPECT_EQ(tabBars, 4);
  EXPECT_EQ(scrollBars, 8);
  const QImage image = f.view->grab().toImage();
  // Every pane shows the wire, the ones away from the window's origin too.
  for (const Rect& a : {f.view->PaneArea(0), f.view->PaneArea(1), f.view->PaneArea(2), f.view->PaneArea(3)})
    EXPECT_NE(image.pixel(a.left + 50, a.top + 24) & 0xFFFFFF, 0xFFFFFFu) << a.left << "," << a.top;
  EXPECT_TRUE(MatchesGolden(image, "circuit_window_four_panes.png"));
}

// A rubber band under way is drawn by the paint, over the page, with the
// splitter boxes at the scroll bars' ends.
TEST(CircuitWindow, RubberBandGoldenImages) {
  AppScope app;
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  GoldenStyleScope style;
  WindowFixture f(200, 150);
  f.Send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
  f.Send(QEvent::MouseMove, {21, 20}, Qt::NoButton, Qt::LeftButton);
  f.Send(QEvent::MouseMove, {120, 90}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(f.doc->tracking, kMouseBand);
  const QImage image = f.view->grab().toImage();
  EXPECT_NE(image.pixel(70, 20) & 0xFFFFFF, 0xFFFFFFu);  // the band's top edge
  EXPECT_TRUE(MatchesGolden(image, "circuit_window_rubber_band.png"));
  f.Send(QEvent::MouseButtonRelease, {120, 90}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f.doc->tracking, 0);
}

// A wire under way is drawn as the L it will make (across first, as the
// first move went across), and a band left behind stands as the selection
// rectangle with its eight handles.
TEST(CircuitWindow, WireTrackAndSelectionRectangleGoldenImages) {
  AppScope app;
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  GoldenStyleScope style;
  WindowFixture f(200, 150);
  f.doc->tool = kCmdWire;
  f.Send(QEvent::MouseButtonPress, {24, 24}, Qt::LeftButton, Qt::LeftButton);
  f.Send(QEvent::MouseMove, {40, 26}, Qt::NoButton, Qt::LeftButton);
  f.Send(QEvent::MouseMove, {120, 88}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(f.doc->tracking, kMouseWire);
  QImage image = f.view->grab().toImage();
  EXPECT_NE(image.pixel(80, 24) & 0xFFFFFF, 0xFFFFFFu);  // across first
  EXPECT_NE(image.pixel(120, 60) & 0xFFFFFF, 0xFFFFFFu);  // then down
  EXPECT_TRUE(MatchesGolden(image, "circuit_window_wire_track.png"));
  f.Send(QEvent::MouseButtonRelease, {120, 88}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f.doc->tracking, 0);

  f.doc->tool = kCmdSelect;
  f.LeftDrag({60, 50}, {150, 110});
  ASSERT_NE(f.doc->selectionRect.left, -1);
  EXPECT_EQ(f.doc->circuit.CountSelected(1, nullptr), 1);  // the wire down through the band
  image = f.view->grab().toImage();
  EXPECT_NE(image.pixel(105, 50) & 0xFFFFFF, 0xFFFFFFu);  // a handle of the rectangle's top edge
  EXPECT_TRUE(MatchesGolden(image, "circuit_window_selection_rectangle.png"));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(CircuitWindow, GraphicObjectTextAndFlagToolsPlace) {
  WindowFixture f;
  f.doc->tool = kCmdRect;
  f.LeftDrag({40, 40}, {120, 90});
  EXPECT_EQ(f.doc->tracking, 0);
  ASSERT_EQ(f.doc->circuit.items.count, 1);
  const auto* box = static_cast<const GraphicObjectItem*>(f.doc->circuit.items.head);
  EXPECT_EQ(box->kind, kItemGraphicObject);
  EXPECT_EQ(box->objectType, 3);
  EXPECT_EQ(box->x, 40);
  EXPECT_EQ(box->endX, 120);
  EXPECT_EQ(box->endY, 90);
  // A click without a drag draws nothing.
  f.doc->tool = kCmdEllipse;
  f.LeftDrag({200, 200}, {200, 200});
  EXPECT_EQ(f.doc->circuit.items.count, 1);

  std::string answer = "hello";
  std::string caption;
  f.view->runTextSheet = [&](CGridTextSheet& sheet) {
    caption = sheet.windowTitle().toStdString();
    sheet.Initialize();
    sheet.findChild<QPlainTextEdit*>("116")->setPlainText(QString::fromStdString(answer));
    sheet.OnOK();
    return sheet.result();
  };
  f.doc->tool = kCmdText;
  f.LeftDrag({45, 27}, {45, 27});
  ASSERT_EQ(f.doc->circuit.gridTexts.count, 1);
  const auto* text = static_cast<const GridTextItem*>(f.doc->circuit.gridTexts.head);
  EXPECT_STREQ(text->block.text, "hello");
  EXPECT_EQ(text->x, 48);
  EXPECT_EQ(text->y, 24);
  EXPECT_FALSE(text->flags & kGridTextFlagMarker);
  EXPECT_EQ(caption, "Grid Text");
  answer = "START";
  f.doc->tool = kCmdFlag;
  f.LeftDrag({100, 100}, {100, 100});
  ASSERT_EQ(f.doc->circuit.gridTexts.count, 2);
  EXPECT_EQ(caption, "Flag");
  EXPECT_TRUE(static_cast<const GridTextItem*>(f.doc->circuit.gridTexts.tail)->flags & kGridTextFlagMarker);
  // An empty text places nothing.
  answer.clear();
  f.LeftDrag({150, 100}, {150, 100});
  EXPECT_EQ(f.doc->circuit.gridTexts.count, 2);
  EXPECT_EQ(f.doc->tool, kCmdFlag);
  // With the preference to return to the select tool, placing a text does.
  answer = "GND";
  Preferences().cirSelectMode = 1;
  f.LeftDrag({150, 100}, {150, 100});
  Preferences().cirSelectMode = 0;
  EXPECT_EQ(f.doc->circuit.gridTexts.count, 3);
  EXPECT_EQ(f.doc->tool, kCmdSelect);
}

TEST(CircuitWindow, SelectedPictureResizesByItsCorner) {
  WindowFixture f;
  GraphicObjectItem* picture = f.doc->circuit.NewGraphicObject();
  picture->objectType = kObjectPicture;
  picture->x = picture->y = 40;
  picture->endX = 80, picture->endY = 72;
  picture->keepAspectRatio = 1;
  // Unselected: a press on the corner is an ordinary selection click.
  f.Send(QEvent::MouseButtonPress, {80, 72}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_NE(f.doc->tracking, kMousePictureResize);
  f.Send(QEvent::MouseButtonRelease, {80, 72}, Qt::LeftButton, Qt::NoButton);
  picture->style.flags |= kStyleSelected;
  f.Send(QEvent::MouseButtonPress, {82, 71}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(f.doc->tracking, kMousePictureResize);
  f.Send(QEvent::MouseMove, {83, 71}, Qt::NoButton, Qt::LeftButton);
  f.Send(QEvent::MouseMove, {120, 90}, Qt::NoButton, Qt::LeftButton);
  f.Send(QEvent::MouseButtonRelease, {120, 90}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f.doc->tracking, 0);
  // 80 wide; the height keeps the 40:32 ratio.
  EXPECT_EQ(picture->endX, 120);
  EXPECT_EQ(picture->endY, 104);
  EXPECT_EQ(picture->x, 40);
}

TEST(CircuitWindow, PopupRoutesToolAndEditCommands) {
  WindowFixture f;
  std::vector<int> forwarded;
  f.view->commandSink = [&](int id) {
    forwarded.push_back(id);
    return true;
  };
  f.Send(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
  f.Send(QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, Qt::NoButton);
  QMenu* menu = f.view->LastPopup();
  ASSERT_NE(menu, nullptr);
  QAction* wire = nullptr;
  QAction* selectAll = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->data().toInt() == kCmdWire) wire = a;
    if (a->data().toInt() == kCmdSelectAll) selectAll = a;
  }
  ASSERT_NE(wire, nullptr);
  ASSERT_NE(selectAll, nullptr);
  menu->hide();
  wire->trigger();
  EXPECT_EQ(f.doc->tool, kCmdWire);
  selectAll->trigger();
  EXPECT_EQ(forwarded, std::vector<int>{kCmdSelectAll});
}

TEST(CircuitWindow, SectionTabRowSwitchesThePanesSection) {
  WindowFixture f;
  const int p = f.Pane();
  ASSERT_GE(p, 0);
  EXPECT_TRUE(f.view->SectionTabBar(p)->isHidden());
  const Rect single = f.view->PaneArea(p);
  ASSERT_EQ(f.doc->circuit.AppendMacroSection("Amp"), 1);
  ASSERT_GE(f.doc->circuit.AddPage(1, kPageSchematic, "Page 1", false), 0);
  f.view->LayoutPanes();
  CCirTabBar* row = f.view->SectionTabBar(p);
  EXPECT_FALSE(row->isHidden());
  ASSERT_EQ(row->GetTabCount(), 2);
  EXPECT_EQ(row->GetTabName(1), "Amp");
  // The row sits below the page tabs, taking room from the pane.
  EXPECT_GT(row->geometry().top(), f.view->TabBar(p)->geometry().top());
  EXPECT_EQ(single.bottom, 317 - 16);
  EXPECT_EQ(f.view->PaneArea(p).bottom, 317 - 16 - 19);
  EXPECT_EQ(row->geometry().bottom(), 316);  // the last row of the window
  row->SelectTab(1, true);
  EXPECT_EQ(f.doc->circuit.GetCurrentSectionOfView(p), 1);
}

TEST(CircuitWindow, TheCrossHairFollowsTheGridAndLeavesWithTheMouse) {
  WindowFixture f;
  f.view->show();
  QApplication::setActiveWindow(f.view.get());
  f.view->setFocus();
  QApplication::processEvents();
  if (!f.view->hasFocus()) GTEST_SKIP() << "no keyboard focus on this platform";
  const int p = f.Pane();
  const Rect a = f.view->PaneArea(p);
  f.doc->fileSettings.show[kShowCrossHair] = 1;
  f.Send(QEvent::MouseMove, {a.left + 13, a.top + 11}, Qt::NoButton, Qt::NoButton);
  // Between grid lines: on the nearest ones (8 pixels apart at zoom 1).
  EXPECT_EQ(f.view->CrossHairPoint(), QPoint(a.left + 16, a.top + 8));
  EXPECT_TRUE(f.view->CrossHairWatched());
  // The mouse leaves: the next watch tick takes the lines away (not while
  // a demonstration plays: it moves the mouse itself).
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.view.get(), &leave);
  DemoPlayer().running = 1;
  f.view->OnCrossHairTimer();
  DemoPlayer().running = 0;
  EXPECT_GE(f.view->CrossHairPoint().x(), 0);
  f.view->OnCrossHairTimer();
  EXPECT_LT(f.view->CrossHairPoint().x(), 0);
  EXPECT_FALSE(f.view->CrossHairWatched());
  // Suspended, or with the switch off, nothing is drawn.
  f.view->SuspendCrossHair(true);
  f.Send(QEvent::MouseMove, {a.left + 13, a.top + 11}, Qt::NoButton, Qt::NoButton);
  EXPECT_LT(f.view->CrossHairPoint().x(), 0);
  f.view->ResumeCrossHair();
  f.doc->fileSettings.show[kShowCrossHair] = 0;
  f.Send(QEvent::MouseMove, {a.left + 21, a.top + 11}, Qt::NoButton, Qt::NoButton);
  EXPECT_LT(f.view->CrossHairPoint().x(), 0);
}

TEST(CircuitWindow, TheCursorFollowsTheToolAndShift) {
  WindowFixture f;
  f.view->show();
  QApplication::processEvents();
  const Rect a = f.view->PaneArea(f.Pane());
  f.doc->tool = kCmdText;
  f.Send(QEvent::MouseMove, {a.left + 30, a.top + 30}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(f.view->cursor().shape(), Qt::IBeamCursor);
  // Holding Shift shows the select cursor whatever the tool, at once.
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QApplication::sendEvent(f.view.get(), &shift);
  EXPECT_EQ(f.view->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(f.view->CursorAt({a.left + 30, a.top + 30}, Qt::ShiftModifier), kCursorSelect);
  EXPECT_EQ(f.view->CursorAt({a.left + 30, a.top + 30}, Qt::NoModifier), kCursorText);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QApplication::sendEvent(f.view.get(), &up);
  EXPECT_EQ(f.view->cursor().shape(), Qt::IBeamCursor);
  // With a part ready to place its outline follows the mouse, not the
  // cursor, unless the "Component Cursor" preference is off.
  ComponentDef part;
  f.view->chosenPart = &part;
  f.doc->tool = kCmdComponent;
  EXPECT_EQ(f.view->CursorAt({a.left + 30, a.top + 30}, Qt::NoModifier), kCursorNone);
  f.view->componentCursor = [] { return false; };
  EXPECT_EQ(f.view->CursorAt({a.left + 30, a.top + 30}, Qt::NoModifier), kCursorComponent);
  f.view->chosenPart = nullptr;
  f.doc->tool = kCmdText;
  // Dragging with the right button pans, with the pan cursor until release.
  f.Send(QEvent::MouseButtonPress, {a.left + 30, a.top + 30}, Qt::RightButton, Qt::RightButton);
  f.Send(QEvent::MouseMove, {a.left + 50, a.top + 40}, Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(f.view->cursor().shape(), Qt::OpenHandCursor);
  f.Send(QEvent::MouseButtonRelease, {a.left + 50, a.top + 40}, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(f.view->cursor().shape(), Qt::IBeamCursor);
}

TEST(CircuitWindow, ADragOutsideThePaneKeepsGoing) {
  WindowFixture f;
  const Rect a = f.view->PaneArea(f.Pane());
  f.doc->tool = kCmdWire;
  f.Send(QEvent::MouseButtonPress, {a.left + 20, a.top + 20}, Qt::LeftButton, Qt::LeftButton);
  f.Send(QEvent::MouseMove, {a.left + 40, a.top + 20}, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(f.view->DragAutoScrollRunning());
  f.Send(QEvent::MouseMove, {a.right + 5, a.top + 20}, Qt::NoButton, Qt::LeftButton);
  f.view->OnDragAutoScrollTimer();  // the mouse rests outside: the track moves on
  EXPECT_TRUE(f.view->DragAutoScrollRunning());
  f.Send(QEvent::MouseButtonRelease, {a.right + 5, a.top + 20}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(f.view->DragAutoScrollRunning());
}

TEST(CircuitWindow, LevelTitleNamesTheInstance) {
  EXPECT_EQ(CircuitLevelTitle("amp.cir", "X1", "opamp.lib", 1, "Main"), "amp.cir [X1] (opamp.lib)");
  EXPECT_EQ(CircuitLevelTitle("amp.cir", "X1", "opamp.lib", 2, "Main"), "amp.cir [X1] (opamp.lib:Main)");
  WindowFixture f;
  f.doc->title = "amp.cir";
  f.doc->splitterX = 200;
  f.view->LayoutPanes();
  auto shown = [&] {
    int n = 0;
    for (int p = 0; p < kPaneCount; ++p) n += !Empty(f.view->PaneArea(p));
    return n;
  };
  EXPECT_EQ(shown(), 2);
  const int sub = f.doc->circuit.AddMacroInstance(kInstanceInitialPage, "X1", nullptr);
  ASSERT_GE(sub, 2);
  f.doc->circuit.instances[sub].sourceIndex = AddSourceName("opamp.lib");
  ASSERT_EQ(f.doc->circuit.BuildMacroInstanceSections(sub, 0), 0);
  EXPECT_TRUE(f.view->ShowLevel(sub));
  EXPECT_EQ(f.view->windowTitle().toStdString(), "amp.cir [X1] (opamp.lib)");
  // A subcircuit shows one pane, whatever the splits, with the pages of
  // the instance in its tab bar.
  EXPECT_EQ(shown(), 1);
  EXPECT_FALSE(Empty(f.view->PaneArea(0)));
  EXPECT_EQ(f.view->Model().currentPane, 0);
  CCirTabBar* tabs = f.view->TabBar(0);
  ASSERT_EQ(tabs->GetTabCount(), 2);
  EXPECT_EQ(tabs->GetTabName(0), "Text");
  EXPECT_EQ(tabs->GetTabName(1), "Info");
  f.view->ShowLevel(1);
  EXPECT_EQ(f.view->windowTitle().toStdString(), "amp.cir");
  EXPECT_EQ(shown(), 2);
  EXPECT_FALSE(f.view->ShowLevel(99));  // no such instance: nothing changes
  EXPECT_EQ(f.view->Model().level, 1);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A grid text far outside the pane comes to its middle; one in view leaves
// the pane where it is; something that is not the circuit's moves nothing.
TEST(CircuitWindow, ScrollToItemBringsAnObjectIntoView) {
  WindowFixture f;
  const int p = f.Pane();
  CircuitPage* page = f.doc->circuit.GetCurrentPageOfView(p);
  GridTextItem* text = f.doc->circuit.NewGridText();
  ASSERT_NE(text, nullptr);
  text->place.page = f.doc->circuit.GetCurrentPageIndexOfView(p);
  text->x = 4000;
  text->y = 3000;
  f.doc->circuit.view->ScrollToItem(p, text);
  const Rect a = f.view->PaneArea(p);
  const double zoom = page->Scale[p];
  const int px = DrawingToPixel(text->x, page->scrollX[p], zoom);
  const int py = DrawingToPixel(text->y, page->scrollY[p], zoom);
  EXPECT_NEAR(px, (a.right - a.left) / 2, 2);
  EXPECT_NEAR(py, (a.bottom - a.top) / 2, 2);
  const int x = page->scrollX[p], y = page->scrollY[p];
  f.doc->circuit.view->ScrollToItem(p, text);  // in view: stays
  EXPECT_EQ(page->scrollX[p], x);
  int other = 0;
  f.doc->circuit.view->ScrollToItem(p, &other);
  EXPECT_EQ(page->scrollY[p], y);
}

// A formatted grid text shows with its own colours; its plain form alone
// would be drawn in the text colour.
TEST(CircuitWindow, FormattedGridTextShowsItsColours) {
  WindowFixture f;
  const int p = f.Pane();
  auto count = [&](QRgb colour) {
    const QImage image = f.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  };
  const int before = count(qRgb(255, 0, 0));
  GridTextItem* text = f.doc->circuit.NewGridText();
  ASSERT_NE(text, nullptr);
  text->place.page = f.doc->circuit.GetCurrentPageIndexOfView(p);
  text->x = 80, text->y = 80;
  text->block.text = str_dup("WWWW");
  text->block.richText = str_dup("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}{\\cf1\\b\\fs40 WWWW}}");
  f.view->update();
  EXPECT_GT(count(qRgb(255, 0, 0)), before + 20);
}

// While value sliders are shown, a part of each slider kind gets its track
// and thumb only where the run gives it a live value: not on a page the
// circuit leaves out (the page not enabled, though a pane may show it), and
// not when the part itself is excluded; a part of another kind never does.
TEST(CircuitWindow, ValueSlidersArePaintedOnlyForLiveParts) {
  WindowFixture f;
  CCirThread& c = f.doc->circuit;
  const int off = c.AddPage(0, kPageSchematic, "Page 2", false);
  ASSERT_GT(off, 0);
  c.sections[0].pages[off].Enable = 0;
  f.view->valueSlidersShown = [] { return true; };
  struct Case {
    int page;
    bool excluded;
  };
  for (int kind : {1, 2, 3, 4, 11, 30, 5})
    for (const Case& k : {Case{0, false}, Case{off, false}, Case{0, true}}) {
      ComponentDef def;
      def.type = kind;
      ComponentItem* part = c.NewComponent();
      ASSERT_NE(part, nullptr);
      part->definition = &def;
      part->place.macroInstance = 1;
      part->place.section = 0;
      part->place.page = k.page;
      if (k.excluded) part->style.flags |= kStyleExcluded;
      CRecordingDC dc;
      CDrawContext ctx(&dc);
      f.view->PaintComponentSlider(ctx, *part);
      const bool painted = kind != 5 && k.page == 0 && !k.excluded;
      EXPECT_EQ(test::CountCalls(dc.calls, "Rectangle"), painted ? 1 : 0)
          << "kind " << kind << ", page " << k.page << (k.excluded ? ", excluded" : "");
      EXPECT_EQ(test::CountCalls(dc.calls, "LineTo"), painted ? 1 : 0);
      c.DeleteItem(part);
    }
}

}  // namespace
}  // namespace orvx
