// Graphic objects on a plot as a user makes them: the Rectangle tool drags
// out a rectangle drawn in the new shapes' outline colour; the Polygon tool
// takes a vertex per click and a second click on the last vertex closes the
// outline; a click on an object selects it. Label Waveform on the plot's
// tool bar labels each branch of a stepped run where the branches differ
// most.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <vector>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/commands/command_ids.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/text_measure.h"
#include "plots/plot2d/data_point_labels.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/text_tags.h"
#include "desktop/plot_view/waveform_labels.h"
#include "shell/prefs/default_records.h"
#include "desktop/windows/analysis/analysis_text_sheet.h"

namespace orvx::testing {
namespace {

class PlotObjectsPath : public UserPathFixture {
 protected:
  static CPlotViewWnd* PlotView(UserPath& user) {
    for (QWidget* w : user.MainWindow()->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<CPlotViewWnd*>(w);
          v && v->isVisible() && v->view.doc && v->view.doc->recordCount > 0)
        return v;
    return nullptr;
  }
  static CPlotViewWnd* RunDeck(UserPath& user, const char* name) {
    if (!RunSchematicTransientFromLimits(user, name) ||
        !user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; }))
      return nullptr;
    user.Pump(200);
    return PlotView(user);
  }
  // The plot window's tool-bar button of the command, clicked once enabled.
  static bool ClickBar(UserPath& user, QWidget* view, int command) {
    QToolButton* button = nullptr;
    const bool found = user.WaitUntil([&] {
      button = WindowBarButton(view, command);
      return button && button->isEnabled();
    });
    if (found) user.Click(button, button->rect().center());
    return found;
  }
  static void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                   Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  static void Drag(UserPath& user, QWidget* widget, QPoint from, QPoint to) {
    Send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
      Send(widget, QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    user.Pump();
  }
  // A click of a polygon being drawn: the mouse moves there, presses and
  // lets go.
  static void PolygonClick(UserPath& user, QWidget* widget, QPoint at) {
    Send(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    user.Pump();
  }
  // Pixels of the colour along a row of the image between two columns.
  static int RowPixels(const QImage& image, int y, int x1, int x2, QRgb colour) {
    int n = 0;
    for (int x = x1; x <= x2; ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  }
  std::string RcStepDeck() {
    return dir_.Write("rc_step.cir",
                      "RC step\nI1 0 OUT PULSE(0 1m 0.1m 1n 1n 10 20)\nR1 OUT 0 1k\nC1 OUT 0 1u\n"
                      ".TRAN 10u 6m 0 10u\n.END\n");
  }
};

// The new shapes' outline colour (0x800000 as the program keeps colours:
// blue in its high byte) as the screen shows it.
constexpr QRgb kNewShapeOutline = qRgb(0, 0, 0x80);

TEST_F(PlotObjectsPath, RectangleAndPolygonToolsDrawOnThePlot) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const int before = doc.graphicObjects.count;
    const QRect area = plot->rect();
    const QPoint c = area.center();

    // The rectangle: dragged out over the plot, drawn in the outline colour.
    ASSERT_TRUE(ClickBar(user, plot, kCmdRect));
    const QPoint from = c - QPoint(80, 40), to = c + QPoint(60, 30);
    Drag(user, plot, from, to);
    ASSERT_EQ(doc.graphicObjects.count, before + 1);
    const PlotGraphicObject* rect = static_cast<const PlotGraphicObject*>(doc.graphicObjects.head);
    EXPECT_EQ(rect->objectKind, kObjRectangle);
    EXPECT_EQ(rect->lineColour, kNewShapeLineColour);
    EXPECT_EQ(rect->width, 1);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Add Rectangle");
    // Deselected (a click on empty paper), its top edge shows in the colour.
    ASSERT_TRUE(user.WaitUntil([&] { return doc.tool == kCmdSelect || ClickBar(user, plot, kCmdSelect); }));
    user.Click(plot, {area.left() + 80, area.top() + 60});
    user.Pump(100);
    QImage shown = plot->grab().toImage();
    const QRect r = plot->ObjectDeviceRect(*rect);
    EXPECT_GT(RowPixels(shown, r.top(), r.left() + 5, r.right() - 5, kNewShapeOutline), (r.width() - 10) * 3 / 4);
    EXPECT_EQ(RowPixels(shown, r.top() - 6, r.left() + 5, r.right() - 5, kNewShapeOutline), 0);
    // A click on its edge selects it.
    user.Click(plot, {r.left() + r.width() / 2, r.top()});
    EXPECT_TRUE(rect->flags & kObjSelected);
    // The Edit menu deletes it, one undo step.
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Delete").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Delete"));
    EXPECT_EQ(doc.graphicObjects.count, before);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Clear"));
    ASSERT_EQ(doc.graphicObjects.count, before + 1);
    rect = static_cast<const PlotGraphicObject*>(doc.graphicObjects.head);
    user.Click(plot, {area.left() + 80, area.top() + 60});
    EXPECT_FALSE(rect->flags & kObjSelected);

    // The polygon: a vertex per click; the second click on the last one
    // ends it, closed.
    ASSERT_TRUE(ClickBar(user, plot, kCmdPolyClosedTool));
    const QPoint p0 = c + QPoint(-120, 60), p1 = c + QPoint(-20, 60), p2 = c + QPoint(-70, 10);
    PolygonClick(user, plot, p0);
    PolygonClick(user, plot, p1);
    PolygonClick(user, plot, p2);
    const auto* polygon = static_cast<const PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_EQ(polygon->objectKind, kObjPolygon);
    EXPECT_EQ(polygon->pointCount, 3);
    PolygonClick(user, plot, p2);
    user.Pump(100);
    EXPECT_EQ(doc.graphicObjects.count, before + 2);
    ASSERT_EQ(polygon->pointCount, 4);
    EXPECT_EQ(polygon->points[6], polygon->points[0]);
    EXPECT_EQ(polygon->points[7], polygon->points[1]);
    const PointI v1 = plot->view.VertexToDevice(*polygon, 1);
    EXPECT_LE(std::abs(v1.x - p1.x()) + std::abs(v1.y - p1.y()), 1);
    EXPECT_EQ(doc.tool, kCmdSelect);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Add Poly");
    // Its bottom edge from p0 to p1 shows in the outline colour.
    shown = plot->grab().toImage();
    EXPECT_GT(RowPixels(shown, p0.y(), p0.x() + 5, p1.x() - 5, kNewShapeOutline), 60);

    // Undo takes the polygon away again.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Add Poly"));
    EXPECT_EQ(doc.graphicObjects.count, before + 1);
  });
  EXPECT_EQ(status, 0);
}

// Edit > Default Properties... in the plot window edits the deck's
// graphic-object defaults; the next rectangle drawn on the plot takes that
// pen width and line style, in the program's line colour the deck copied.
TEST_F(PlotObjectsPath, NewPlotObjectsStartFromTheDecksGraphicObjectDefaults) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Default Properties...").enabled; }));
    bool done = false;
    WhenShown sheet("Graphic Objects", [&](QWidget* window) {
      auto* width = window->findChild<QComboBox*>("18811");
      ASSERT_NE(width, nullptr);
      width->setCurrentIndex(width->findData(3));
      auto* style = window->findChild<QComboBox*>("18810");
      ASSERT_NE(style, nullptr);
      style->setCurrentIndex(2);
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Edit", "Default Properties..."));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Graphic Objects"); }));
    const int before = doc.graphicObjects.count;
    ASSERT_TRUE(ClickBar(user, plot, kCmdRect));
    const QPoint c = plot->rect().center();
    Drag(user, plot, c - QPoint(80, 40), c + QPoint(60, 30));
    ASSERT_EQ(doc.graphicObjects.count, before + 1);
    const auto* rect = static_cast<const PlotGraphicObject*>(doc.graphicObjects.head);
    EXPECT_EQ(rect->objectKind, kObjRectangle);
    EXPECT_EQ(rect->width, 3);
    EXPECT_EQ(rect->style[1], 2);
    EXPECT_EQ(rect->lineColour, Defaults().object.style.lineColor);
  });
  EXPECT_EQ(status, 0);
}

// A double-click on a drawn rectangle opens its element editor: a wider pen
// applied shows at once and Cancel puts it back; OK keeps it as one
// "Change Object" step, which Undo takes back. A drawn line's editor picks
// its end marker.
TEST_F(PlotObjectsPath, ElementEditorChangesADrawnObjectAsOneStep) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const QPoint c = plot->rect().center();
    ASSERT_TRUE(ClickBar(user, plot, kCmdRect));
    Drag(user, plot, c - QPoint(80, 40), c + QPoint(60, 30));
    auto* rect = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_EQ(rect->objectKind, kObjRectangle);
    ASSERT_TRUE(user.WaitUntil([&] { return doc.tool == kCmdSelect || ClickBar(user, plot, kCmdSelect); }));
    const QRect r = plot->ObjectDeviceRect(*rect);
    auto edit = [&](const char* title, QPoint at, std::function<void(QWidget*)> choose,
                    std::vector<const char*> buttons) {
      bool done = false;
      int appliedWidth = -1;
      WhenShown shown(title, [&](QWidget* window) {
        choose(window);
        for (const char* button : buttons) {
          QTest::mouseClick(Named<QPushButton>(window, button), Qt::LeftButton);
          if (std::string(button) == "Apply") appliedWidth = rect->width;
        }
        done = true;
      });
      user.DoubleClick(plot, at);
      EXPECT_TRUE(user.WaitUntil([&] { return done && !DialogTitled(title); })) << title;
      return appliedWidth;
    };
    auto width = [](int w) {
      return [w](QWidget* window) {
        auto* combo = window->findChild<QComboBox*>("18811");
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findData(w));
      };
    };
    const QPoint edge(r.left() + r.width() / 2, r.top());
    EXPECT_EQ(edit("Rectangle", edge, width(5), {"Apply", "Cancel"}), 5);
    EXPECT_EQ(rect->width, 1);
    edit("Rectangle", edge, width(3), {"OK"});
    EXPECT_EQ(rect->width, 3);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Change Object");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Change Object"));
    rect = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    EXPECT_EQ(rect->width, 1);

    ASSERT_TRUE(ClickBar(user, plot, kCmdLine));
    const QPoint a = c + QPoint(-100, 60), b = c + QPoint(100, 60);
    Drag(user, plot, a, b);
    auto* line = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_EQ(line->objectKind, kObjLine);
    ASSERT_TRUE(user.WaitUntil([&] { return doc.tool == kCmdSelect || ClickBar(user, plot, kCmdSelect); }));
    edit("Line", (a + b) / 2,
         [](QWidget* window) {
           auto* end = window->findChild<QComboBox*>("18814");
           ASSERT_NE(end, nullptr);
           EXPECT_EQ(window->findChild<QWidget*>("19866")->isVisible(), false);
           end->setCurrentIndex(end->findData(0x2));
         },
         {"OK"});
    EXPECT_EQ(line->flags2 & 0xF00F, 0x2u);
    // Drawn after the rectangle's editor closed with OK: its pen, not the
    // one applied and cancelled.
    EXPECT_EQ(line->width, 3);

    // A polygon's editor lists its points; a point inserted before the
    // first row is one more point of the polygon.
    ASSERT_TRUE(ClickBar(user, plot, kCmdPolyClosedTool));
    const QPoint p0 = c + QPoint(-120, -60), p1 = c + QPoint(-20, -60), p2 = c + QPoint(-70, -110);
    for (QPoint at : {p0, p1, p2, p2}) PolygonClick(user, plot, at);
    user.Pump(100);
    auto* polygon = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_EQ(polygon->objectKind, kObjPolygon);
    const int points = polygon->pointCount;
    const std::uint32_t bound = polygon->flags2 & kObjBoundToCurve;
    ASSERT_EQ(polygon->behindCurves, 0);
    int rowsShown = 0;
    auto tick = [](QWidget* window, int id) {
      auto* box = window->findChild<QCheckBox*>(QString::number(id));
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->isVisible() && box->isEnabled()) << id;
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    edit("Polygon", (p0 + p1) / 2,
         [&](QWidget* window) {
           for (int i = 0; i < 9; ++i)
             if (auto* x = window->findChild<QWidget*>(QString::number(17530 + i)); x && x->isVisible()) ++rowsShown;
           QTest::mouseClick(Named<QPushButton>(window, "Insert"), Qt::LeftButton);
           // Bound to the curve, and drawn before the curves.
           tick(window, 111);
           tick(window, 17560);
         },
         {"OK"});
    EXPECT_EQ(rowsShown, points);
    EXPECT_EQ(polygon->pointCount, points + 1);
    EXPECT_EQ(polygon->flags2 & kObjBoundToCurve, bound ^ kObjBoundToCurve);
    EXPECT_EQ(polygon->behindCurves, 1);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Change Object");
  });
  EXPECT_EQ(status, 0);
}

// A double-click on a cursor tag opens the tag's editor: its text colour
// and font instead of a fill; OK with a wider pen is one "Change Object"
// step.
TEST_F(PlotObjectsPath, ATagsElementEditorChangesItsPen) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    user.Click(plot, plot->rect().center());
    user.Key(Qt::Key_F8);
    for (int i = 0; i < 30; ++i) user.Key(Qt::Key_Right);
    const int objects = doc.graphicObjects.count;
    user.Key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(doc.graphicObjects.count, objects + 1);
    auto* tag = static_cast<PlotGraphicObject*>(doc.graphicObjects.tail);
    ASSERT_EQ(tag->objectKind, kObjTag);
    user.Pump(100);
    ASSERT_TRUE(user.WaitUntil([&] { return doc.tool == kCmdSelect || ClickBar(user, plot, kCmdSelect); }));
    bool shown = false, textColour = false, formatsShown = false, curveOffered = true;
    int cases = 0;
    // Format... opens the two number formats of the tag's point.
    WhenShown formats("Number Formats", [&](QWidget* window) {
      formatsShown = true;
      auto* digits = window->findChild<QLineEdit*>("5805");
      ASSERT_NE(digits, nullptr);
      digits->setText("6");
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    WhenShown editor("Tag", [&](QWidget* window) {
      shown = true;
      auto* second = window->findChild<QPushButton*>("19866");
      textColour = second && second->isVisible() && second->text() == "Text Color...";
      EXPECT_NE(window->findChild<QPushButton*>("18022"), nullptr);
      auto* width = window->findChild<QComboBox*>("18811");
      ASSERT_NE(width, nullptr);
      width->setCurrentIndex(width->findData(4));
      // A tag on a point keeps its curve; its case may be chosen.
      curveOffered = window->findChild<QWidget*>("18816")->isVisible();
      auto* one = window->findChild<QRadioButton*>("3503");
      ASSERT_NE(one, nullptr);
      QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(6, one->height() / 2));
      cases = window->findChild<QComboBox*>("18813")->count();
      QTest::mouseClick(Named<QPushButton>(window, "Format..."), Qt::LeftButton);
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    // The tag's label box stands around its text end.
    const QRect r = plot->ObjectDeviceRect(*tag);
    for (const QPoint at : {QPoint(r.right() + 8, r.top() + 4), QPoint(r.right() + 4, r.top()),
                            QPoint(r.left() + 8, r.top() + 4), QPoint(r.left() + 4, r.top()),
                            QPoint(r.right() + 8, r.bottom() - 4), QPoint(r.left() + 8, r.bottom() - 4)}) {
      if (shown) break;
      user.DoubleClick(plot, at);
      user.Pump(50);
    }
    ASSERT_TRUE(user.WaitUntil([&] { return shown && !DialogTitled("Tag"); }));
    EXPECT_TRUE(textColour);
    EXPECT_EQ(tag->width, 4);
    EXPECT_FALSE(curveOffered);
    EXPECT_EQ(cases, 1);  // one run: its one case, chosen
    EXPECT_EQ(tag->branch, 0);
    EXPECT_TRUE(formatsShown);
    EXPECT_STREQ(tag->formats[0].text, "6");
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Change Object");
    // The next tag starts in this one's pen.
    const int before = doc.graphicObjects.count;
    for (int i = 0; i < 10; ++i) user.Key(Qt::Key_Left);
    user.Click(plot, plot->rect().center());
    user.Key(Qt::Key_F8);
    for (int i = 0; i < 10; ++i) user.Key(Qt::Key_Right);
    user.Key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(doc.graphicObjects.count, before + 1);
    EXPECT_EQ(static_cast<PlotGraphicObject*>(doc.graphicObjects.tail)->width, 4);
  });
  EXPECT_EQ(status, 0);
}

// A region box on a plot (the plot's tools draw none; a circuit file may
// hold one, made here from a drawn rectangle): a double click opens its
// "Region Enable" editor, whose rounded corners OK keeps as one step.
TEST_F(PlotObjectsPath, ARegionBoxOnAPlotOpensItsEditor) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const QPoint c = plot->rect().center();
    ASSERT_TRUE(ClickBar(user, plot, kCmdRect));
    Drag(user, plot, c - QPoint(80, 40), c + QPoint(60, 30));
    auto* box = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_EQ(box->objectKind, kObjRectangle);
    box->objectKind = kObjRegionEnable;
    ASSERT_TRUE(user.WaitUntil([&] { return doc.tool == kCmdSelect || ClickBar(user, plot, kCmdSelect); }));
    const QRect r = plot->ObjectDeviceRect(*box);
    bool shown = false, formula = true;
    WhenShown editor("Region Enable", [&](QWidget* window) {
      shown = true;
      formula = window->findChild<QWidget*>("116")->isVisible();
      auto* rounded = window->findChild<QCheckBox*>("18804");
      ASSERT_NE(rounded, nullptr);
      QTest::mouseClick(rounded, Qt::LeftButton, {}, QPoint(6, rounded->height() / 2));
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    user.DoubleClick(plot, QPoint(r.left() + r.width() / 2, r.top()));
    ASSERT_TRUE(user.WaitUntil([&] { return shown && !DialogTitled("Region Enable"); }));
    EXPECT_FALSE(formula);
    EXPECT_EQ(box->flags2 & 0x2, 0x2u);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Change Object");
  });
  EXPECT_EQ(status, 0);
}

// A selected rectangle dragged with the select tool follows the mouse (as
// one undo step "Move"); dragged with Ctrl a copy moves and the rectangle
// stays where it was; a drag past the window's edge stops at the edge.
TEST_F(PlotObjectsPath, SelectedObjectsDragAndCtrlDragCopies) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const int before = doc.graphicObjects.count;
    const QPoint c = plot->rect().center();
    ASSERT_TRUE(ClickBar(user, plot, kCmdRect));
    Drag(user, plot, c - QPoint(60, 30), c + QPoint(40, 20));
    ASSERT_EQ(doc.graphicObjects.count, before + 1);
    auto* rect = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_TRUE(user.WaitUntil([&] { return doc.tool == kCmdSelect || ClickBar(user, plot, kCmdSelect); }));
    QRect r = plot->ObjectDeviceRect(*rect).normalized();
    user.Click(plot, {r.left() + r.width() / 2, r.top()});
    ASSERT_TRUE(rect->flags & kObjSelected);

    const QPoint grab(r.left() + r.width() / 2, r.top());
    Drag(user, plot, grab, grab + QPoint(40, 25));
    const QRect moved = plot->ObjectDeviceRect(*rect).normalized();
    EXPECT_LE(std::abs(moved.left() - (r.left() + 40)) + std::abs(moved.top() - (r.top() + 25)), 2)
        << moved.left() << "," << moved.top() << " from " << r.left() << "," << r.top();
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Move");

    // Ctrl-drag: the copy moves, the rectangle stays.
    r = moved;
    const QPoint from(r.left() + r.width() / 2, r.top());
    Send(plot, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) {
      const QPoint at = from + QPoint(0, 60) * step / 4;
      QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(plot->mapToGlobal(at)), Qt::NoButton,
                        Qt::LeftButton, Qt::ControlModifier);
      QApplication::sendEvent(plot, &event);
    }
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(from + QPoint(0, 60)),
                   QPointF(plot->mapToGlobal(from + QPoint(0, 60))), Qt::LeftButton, Qt::NoButton,
                   Qt::ControlModifier);
    QApplication::sendEvent(plot, &up);
    user.Pump();
    ASSERT_EQ(doc.graphicObjects.count, before + 2);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Drag Copy");
    const PlotGraphicObject* copy = nullptr;
    for (CNode* n = doc.graphicObjects.head; n; n = n->next)
      if (n != rect) copy = static_cast<const PlotGraphicObject*>(n);
    ASSERT_NE(copy, nullptr);
    EXPECT_LE(std::abs(plot->ObjectDeviceRect(*rect).normalized().top() - r.top()), 1);
    EXPECT_LE(std::abs(plot->ObjectDeviceRect(*copy).normalized().top() - (r.top() + 60)), 2);
    EXPECT_TRUE(copy->flags & kObjSelected);
    EXPECT_FALSE(rect->flags & kObjSelected);

    // Far past the left edge: the copy stops a pixel inside the window.
    const QRect at = plot->ObjectDeviceRect(*copy).normalized();
    const QPoint hold(at.left() + at.width() / 2, at.top());
    Drag(user, plot, hold, hold - QPoint(2000, 0));
    EXPECT_EQ(plot->ObjectDeviceRect(*copy).normalized().left(), 1);
  });
  EXPECT_EQ(status, 0);
}

// Edit > Copy then Edit > Paste on a plot: the copy lands at the window's
// paste position selected alone, one "Paste" step; a second Paste steps
// right by the copy's width so that the copies do not cover each other;
// Cut takes the rectangle away and Undo brings it back.
TEST_F(PlotObjectsPath, CopyAndPasteOfPlotObjectsFromTheEditMenu) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const int before = doc.graphicObjects.count;
    const QPoint c = plot->rect().center();
    ASSERT_TRUE(ClickBar(user, plot, kCmdRect));
    Drag(user, plot, c - QPoint(60, 30), c + QPoint(40, 20));
    ASSERT_EQ(doc.graphicObjects.count, before + 1);
    auto* rect = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_TRUE(user.WaitUntil([&] { return doc.tool == kCmdSelect || ClickBar(user, plot, kCmdSelect); }));
    const QRect r = plot->ObjectDeviceRect(*rect).normalized();
    user.Click(plot, {r.left() + r.width() / 2, r.top()});
    ASSERT_TRUE(rect->flags & kObjSelected);

    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Paste").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste"));
    ASSERT_EQ(doc.graphicObjects.count, before + 2);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Paste");
    std::vector<const PlotGraphicObject*> copies;
    for (CNode* n = doc.graphicObjects.head; n; n = n->next)
      if (n != rect && static_cast<const PlotGraphicObject*>(n)->objectKind == kObjRectangle)
        copies.push_back(static_cast<const PlotGraphicObject*>(n));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0]->flags & kObjSelected);
    EXPECT_FALSE(rect->flags & kObjSelected);
    const QRect first = plot->ObjectDeviceRect(*copies[0]).normalized();
    EXPECT_EQ(first.size(), r.size());
    EXPECT_LE(std::abs(first.left()) + std::abs(first.top()), 2) << first.left() << "," << first.top();

    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste"));
    ASSERT_EQ(doc.graphicObjects.count, before + 3);
    const PlotGraphicObject* second = nullptr;
    for (CNode* n = doc.graphicObjects.head; n; n = n->next)
      if (n != rect && n != copies[0] && static_cast<const PlotGraphicObject*>(n)->objectKind == kObjRectangle)
        second = static_cast<const PlotGraphicObject*>(n);
    ASSERT_NE(second, nullptr);
    const QRect next = plot->ObjectDeviceRect(*second).normalized();
    EXPECT_LE(std::abs(next.left() - (first.left() + r.width())), 2) << next.left();
    EXPECT_EQ(next.top(), first.top());

    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Paste"));
    EXPECT_EQ(doc.graphicObjects.count, before + 2);
  });
  EXPECT_EQ(status, 0);
}

// The Text tool opens the Analysis Text sheet on a new text; OK puts it on
// the plot (an "=" text shows its value). A double click opens the sheet
// on it again: Apply changes it, Cancel puts it back as it was and leaves
// the one undo step of the Apply.
TEST_F(PlotObjectsPath, TheAnalysisTextSheetAddsAppliesAndCancels) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const QPoint at = plot->rect().center() + QPoint(-150, -120);
    // The sheet's steps, in turn, whenever it shows.
    std::vector<std::function<void(QWidget*)>> steps;
    std::size_t step = 0;
    QWidget* answered = nullptr;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* sheet = user.FindWindow("Analysis Text");
      if (!sheet || sheet == answered || step >= steps.size()) return;
      answered = sheet;
      steps[step++](sheet);
    });
    auto edit = [](QWidget* sheet) {
      return sheet->findChild<QPlainTextEdit*>(QString::number(kTextPlainEdit));
    };
    auto press = [](QWidget* sheet, const char* text) {
      if (auto* b = ControlWithText<QPushButton>(sheet, text)) QTest::mouseClick(b, Qt::LeftButton);
    };
    driver.start(20);

    // A new text: no Apply; "=2*3" typed, OK.
    steps.push_back([&](QWidget* sheet) {
      auto* apply = ControlWithText<QPushButton>(sheet, "Apply");
      EXPECT_TRUE(apply == nullptr || !apply->isVisible());
      EXPECT_NE(sheet->findChild<QWidget*>(QString::number(kTextInPlotArea)), nullptr);
      ASSERT_NE(edit(sheet), nullptr);
      edit(sheet)->setPlainText("=2*3");
      press(sheet, "OK");
    });
    ASSERT_TRUE(ClickBar(user, plot, kCmdText));
    user.Click(plot, at);
    ASSERT_TRUE(user.WaitUntil([&] { return step == 1 && user.FindWindow("Analysis Text") == nullptr; }));
    auto* text = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->objectKind, kObjText);
    EXPECT_STREQ(text->text, "=2*3");
    EXPECT_STREQ(TextObjectShownText(*text), "2*3=6");
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Add Text");
    const PointI anchor = plot->view.ObjectToDevice(text->recordIndex, text->x1, text->y1);
    EXPECT_LE(std::abs(anchor.x - at.x()) + std::abs(anchor.y - at.y()), 1);

    // Edited again: Apply, then Cancel.
    const int undoSteps = doc.undoList.count;
    steps.push_back([&](QWidget* sheet) {
      ASSERT_NE(edit(sheet), nullptr);
      EXPECT_EQ(edit(sheet)->toPlainText(), "=2*3");
      edit(sheet)->setPlainText("changed");
      press(sheet, "Apply");
      EXPECT_STREQ(text->text, "changed");
      press(sheet, "Cancel");
    });
    user.Pump(300);  // the double click is not taken for the tool's click
    user.DoubleClick(plot, {anchor.x + 3, anchor.y + 3});
    ASSERT_TRUE(user.WaitUntil([&] { return step == 2 && user.FindWindow("Analysis Text") == nullptr; }));
    driver.stop();
    EXPECT_STREQ(text->text, "=2*3");
    EXPECT_STREQ(TextObjectShownText(*text), "2*3=6");
    EXPECT_EQ(doc.undoList.count, undoSteps + 1);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Text change");
  });
  EXPECT_EQ(status, 0);
}

// A selected text shows its anchor and its turning handle; dragging the
// handle turns the text about its anchor (one "Rotate Text" undo step),
// and Undo turns it back.
TEST_F(PlotObjectsPath, ASelectedTextTurnsByItsHandle) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const QPoint at = plot->rect().center() + QPoint(-150, -120);
    bool answered = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* sheet = user.FindWindow("Analysis Text");
      if (!sheet || answered) return;
      answered = true;
      if (auto* edit = sheet->findChild<QPlainTextEdit*>(QString::number(kTextPlainEdit)))
        edit->setPlainText("turn me");
      if (auto* b = ControlWithText<QPushButton>(sheet, "OK")) QTest::mouseClick(b, Qt::LeftButton);
    });
    driver.start(20);
    ASSERT_TRUE(ClickBar(user, plot, kCmdText));
    user.Click(plot, at);
    ASSERT_TRUE(user.WaitUntil([&] { return answered && user.FindWindow("Analysis Text") == nullptr; }));
    driver.stop();
    auto* text = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->objectKind, kObjText);
    EXPECT_EQ(text->angle, 0);

    // Selected by a click, it shows the handle past its end, on the line
    // through its anchor, in the selection colour.
    ASSERT_TRUE(ClickBar(user, plot, kCmdSelect));
    user.Pump(300);
    const PointI anchor = plot->view.ObjectToDevice(text->recordIndex, text->x1, text->y1);
    user.Click(plot, {anchor.x + 3, anchor.y + 3});
    user.Pump(100);
    ASSERT_TRUE(text->flags & kObjSelected);
    std::unique_ptr<CDC> dc = CreateScreenDC();
    CDrawContext ctx(dc.get());
    const PointI handle = plot->view.TextHandlePoint(&ctx, *text);
    EXPECT_GT(handle.x, anchor.x + 10);
    EXPECT_EQ(handle.y, anchor.y);
    const QImage shown = plot->grab().toImage();
    const QRgb selection = qRgb(0xFF, 0, 0);  // the selection colour 0x0000FF
    int marked = 0;
    for (int dy = -CAPView::kTextHandleHalf; dy <= CAPView::kTextHandleHalf; ++dy)
      marked += RowPixels(shown, handle.y + dy, handle.x - CAPView::kTextHandleHalf,
                          handle.x + CAPView::kTextHandleHalf, selection);
    EXPECT_GE(marked, 8);

    // The handle dragged up and right by as much as it lies to the right:
    // the text turns to 45 degrees about its anchor.
    const int reach = handle.x - anchor.x;
    const int undoSteps = doc.undoList.count;
    Drag(user, plot, {handle.x, handle.y}, {anchor.x + reach, anchor.y - reach});
    EXPECT_NEAR(text->angle, 45, 1);
    const PointI still = plot->view.ObjectToDevice(text->recordIndex, text->x1, text->y1);
    EXPECT_EQ(still.x, anchor.x);
    EXPECT_EQ(still.y, anchor.y);
    EXPECT_EQ(doc.undoList.count, undoSteps + 1);
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Rotate Text");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Rotate Text"));
    user.Pump(100);
    auto* back = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->angle, 0);
  });
  EXPECT_EQ(status, 0);
}

// Label Data Points marks the curve at the typed X values (an empty item
// between them is passed over), with its Y value when asked.
TEST_F(PlotObjectsPath, LabelDataPointsMarksTheCurveAtTheListedValues) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "rc_step");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const int curve = std::max(0, doc.selectedCurve);
    const QImage before = plot->grab().toImage();
    bool done = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Label Data Points");
      if (!dialog || done) return;
      done = true;
      auto* edit = dialog->findChild<QLineEdit*>(QString::number(kLabelPointsList));
      auto* on = dialog->findChild<QRadioButton*>(QString::number(kLabelPointsOn));
      auto* showY = dialog->findChild<QCheckBox*>(QString::number(kLabelPointsShowY));
      ASSERT_TRUE(edit && on && showY);
      EXPECT_FALSE(on->isChecked());
      QTest::keyClicks(edit, "1m, ,3m");  // typing turns the labels on
      EXPECT_TRUE(on->isChecked());
      showY->setChecked(true);
      QTest::mouseClick(ControlWithText<QPushButton>(dialog, "OK"), Qt::LeftButton);
    });
    driver.start(20);
    user.Click(plot, plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Label Data Points...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Transient", "Label Data Points..."));
    ASSERT_TRUE(user.WaitUntil([&] { return done && user.FindWindow("Label Data Points") == nullptr; }));
    driver.stop();
    user.Pump(100);
    const PlotWaveform& c = doc.plotRecords[curve];
    ASSERT_EQ(c.pointLabelTexts, (std::vector<std::string>{"1m", "3m"}));
    ASSERT_EQ(c.pointLabelValues.size(), 1u);
    EXPECT_NEAR(c.pointLabelValues[0][0][0], 1e-3, 1e-12);
    EXPECT_NEAR(c.pointLabelValues[0][0][1], 1 - std::exp(-0.9), 1e-3);
    EXPECT_NEAR(c.pointLabelValues[0][1][1], 1 - std::exp(-2.9), 1e-3);
    // The mark and its text show beside the point.
    const QImage after = plot->grab().toImage();
    const int x = ValueToPixel(c, plot->view.panel, 0, 1e-3), y = ValueToPixel(c, plot->view.panel, 1, 0.593);
    int changed = 0;
    for (int dy = -6; dy < 30; ++dy)
      for (int dx = -6; dx < 60; ++dx) changed += before.pixel(x + dx, y + dy) != after.pixel(x + dx, y + dy);
    EXPECT_GT(changed, 40);
  });
  EXPECT_EQ(status, 0);
}

// R1 rises by 1 % a degree: the ramp at the output is 1/2, 1/2.5 and 1/3 of
// the input's at 27, 77 and 127 degrees, so the branches lie farthest
// apart at the run's end.
constexpr char kStepped[] =
    "Stepped ramp\nV1 IN 0 PWL(0 0 10u 1)\nR1 IN OUT 1k TC1=0.01\nR2 OUT 0 1k\n.OPTIONS TNOM=27\n"
    ".TRAN 0.1u 10u\n.STEP TEMP LIST 27 77 127\n.PLOT TRAN V(OUT)\n.END\n";

TEST_F(PlotObjectsPath, LabelWaveformLabelsEachBranchWhereTheyDifferMost) {
  const std::string file = dir_.Write("ramps.cir", kStepped);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "ramps");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const int curve = std::max(0, doc.selectedCurve);
    const QImage before = plot->grab().toImage();

    bool done = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Label Waveform");
      if (!dialog || done) return;
      done = true;
      auto* automatic = dialog->findChild<QRadioButton*>(QString::number(kLabelAutomatic));
      auto* edit = dialog->findChild<QLineEdit*>(QString::number(kLabelValueEdit));
      ASSERT_TRUE(automatic && edit);
      EXPECT_TRUE(automatic->isChecked());
      EXPECT_EQ(edit->maxLength(), kLabelValueChars);
      auto* ok = ControlWithText<QPushButton>(dialog, "OK");
      ASSERT_NE(ok, nullptr);
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    driver.start(20);
    user.Click(plot, plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Label Waveform...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Transient", "Label Waveform..."));
    ASSERT_TRUE(user.WaitUntil([&] { return done && user.FindWindow("Label Waveform") == nullptr; }));
    driver.stop();
    user.Pump(100);

    std::vector<const PlotGraphicObject*> labels;
    for (CNode* node = doc.graphicObjects.head; node; node = node->next)
      if (static_cast<const PlotGraphicObject*>(node)->listKind == kListWaveformLabel)
        labels.push_back(static_cast<const PlotGraphicObject*>(node));
    ASSERT_EQ(labels.size(), 3u);
    const PlotWaveform& c = doc.plotRecords[curve];
    const std::int32_t* r = c.panelRects[plot->view.panel];
    for (std::size_t i = 0; i < labels.size(); ++i) {
      ASSERT_NE(labels[i]->text, nullptr);
      EXPECT_NE(std::string(labels[i]->text).find(i == 0 ? "27" : i == 1 ? "77" : "127"), std::string::npos)
          << labels[i]->text;
      // At the run's end, moved in to end at the plot's right edge.
      EXPECT_LT(ValueToPixel(c, plot->view.panel, 0, labels[i]->x1), r[2] - 10);
      EXPECT_NEAR(labels[i]->y1, 1.0 / (2 + 0.5 * static_cast<double>(i)), 0.02);
    }
    EXPECT_EQ(doc.UndoMenuText(), "&Undo Label Waveform");
    // The labels show: the area left of the right edge changed.
    const QImage after = plot->grab().toImage();
    int changed = 0;
    for (int y = r[1]; y <= r[3]; ++y)
      for (int x = r[2] - 60; x < r[2]; ++x) changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 30);
  });
  EXPECT_EQ(status, 0);
}

// Ctrl+L on the left cursor moved to the hottest case tags that case: the
// tag shows the case's title, and a run that finds the tag nearer another
// case than the one it kept (here: a tag given a stale case) gives it back
// the case its point lies on.
TEST_F(PlotObjectsPath, ACursorTagBelongsToItsCaseAndFindsItAfterARun) {
  const std::string file = dir_.Write("ramps.cir", kStepped);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPlotViewWnd* plot = RunDeck(user, "ramps");
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    user.Click(plot, plot->rect().center());
    user.Key(Qt::Key_F8);
    ASSERT_EQ(doc.tool, kCmdCursor);
    const int curve = plot->CursorCurve(0);
    ASSERT_GE(curve, 0);
    // Along the ramps (where the cases lie apart), then to another case.
    for (int i = 0; i < 60; ++i) user.Key(Qt::Key_Right);
    const int from = plot->CursorBranchOf(curve, 0);
    user.Key(Qt::Key_Up);
    const int branch = plot->CursorBranchOf(curve, 0);
    ASSERT_GE(branch, 0);
    ASSERT_NE(branch, from);
    const QImage before = plot->grab().toImage();
    const int objects = doc.graphicObjects.count;
    user.Key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(doc.graphicObjects.count, objects + 1);
    auto* tag = static_cast<PlotGraphicObject*>(doc.graphicObjects.tail);
    ASSERT_EQ(tag->objectKind, kObjTag);
    EXPECT_EQ(tag->branch, branch);
    EXPECT_TRUE(tag->flags2 & kObjTagShowsBranch);
    // Its text names the case after its value.
    const std::optional<std::string> title = plot->view.BranchTitle(branch);
    ASSERT_TRUE(title && !title->empty());
    user.Pump(100);
    const QImage after = plot->grab().toImage();
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 100);
    // Without its case the tag's text is shorter: the title is drawn.
    tag->flags2 &= ~kObjTagShowsBranch;
    plot->update();
    user.Pump(100);
    const QImage bare = plot->grab().toImage();
    tag->flags2 |= kObjTagShowsBranch;
    // The label stands above the tagged point (placed 40 units above it),
    // inside the plot: the title's pixels are all there.
    const PlotWaveform& c = doc.plotRecords[curve];
    const std::int32_t* area = c.panelRects[plot->view.panel];
    const int pointY = ValueToPixel(c, plot->view.panel, 1, tag->y1);
    int titled = 0, misplaced = 0;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x) {
        if (bare.pixel(x, y) == after.pixel(x, y)) continue;
        ++titled;
        misplaced += y >= pointY - 20 || x < area[0] || x > area[2];
      }
    EXPECT_GT(titled, 20);
    EXPECT_EQ(misplaced, 0);

    // The next run puts the stale case right.
    tag->branch = from;
    user.Key(Qt::Key_F2);
    ASSERT_TRUE(user.WaitUntil([&] { return tag->branch == branch; }, 10000)) << tag->branch;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
