// A performance tag as a user places it: after a transient run the tag
// tool is chosen (the plot window's tool-bar button), a click on the curve opens
// the Change Object dialog, a rise-time call typed there is shown on the
// plot with its value; Cancel on the next new tag leaves nothing behind.
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>
#include <QToolButton>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/commands/command_ids.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/text_measure.h"
#include "desktop/plot_view/plot_annotations.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

class PerformanceTagUserPathTest : public UserPathFixture {};

CPlotViewWnd* ShownPane(UserPath& user) {
  for (QWidget* w : user.MainWindow()->findChildren<QWidget*>())
    if (auto* pane = dynamic_cast<CPlotViewWnd*>(w); pane && pane->isVisible() && pane->width() > 0)
      return pane;
  return nullptr;
}

// The tag tool's button on the plot window's own tool bar.
QAction* TagTool(QWidget* pane) {
  QToolButton* button = WindowBarButton(pane, kCmdPTag);
  return button ? button->defaultAction() : nullptr;
}

// A client point on a curve: down the middle column, then across.
QPoint PointOnCurve(CPlotViewWnd* pane) {
  for (int x = pane->width() / 2; x < pane->width() - 10; x += 7)
    for (int y = 0; y < pane->height(); ++y)
      if (pane->curveAt(QPoint(x, y)) >= 0) return {x, y};
  return {-1, -1};
}

std::vector<PlotGraphicObject*> Tags(CAPDoc* doc) {
  std::vector<PlotGraphicObject*> tags;
  for (CNode* n = doc->graphicObjects.head; n; n = n->next)
    if (static_cast<PlotGraphicObject*>(n)->objectKind == kObjPointTag)
      tags.push_back(static_cast<PlotGraphicObject*>(n));
  return tags;
}

// Pixels that differ between two grabs of the same size.
int Changed(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height() && y < b.height(); ++y)
    for (int x = 0; x < a.width() && x < b.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// After a transient run started with F2: the shown panel, its plot
// document, the tag tool's button and a point on the curve, once the run is
// over and the tool can act.
struct TagPlace {
  CPlotViewWnd* pane = nullptr;
  CAPDoc* doc = nullptr;
  QAction* tool = nullptr;
  QPoint on{-1, -1};
};

void RunAndFindTheTagTool(UserPath& user, TagPlace& place) {
  user.Key(Qt::Key_F2);
  ASSERT_TRUE(user.WaitUntil([&] { return (place.pane = ShownPane(user)) != nullptr; }));
  place.doc = place.pane->view.doc;
  ASSERT_TRUE(user.WaitUntil([&] { return place.doc->HasPointData() && !RunFlags().runActive.load(); }));
  user.Pump(300);
  place.tool = TagTool(place.pane);
  ASSERT_NE(place.tool, nullptr);
  // (The idle update asks the buttons in sight.)
  auto* frame = dynamic_cast<CMainFrame*>(user.MainWindow());
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(user.WaitUntil(
      [&] {
        UpdateCommandAction(*frame, kCmdPTag);
        return place.tool->isEnabled();
      },
      3000));
  place.on = PointOnCurve(place.pane);
  ASSERT_GE(place.on.x(), 0);
}

// The tag tool, a click on the curve, the expression typed into the
// Change Object dialog and OK.
void PlaceTag(UserPath& user, const TagPlace& place, const std::string& expression) {
  place.tool->trigger();
  user.AnswerDialogWithKeys("Change Object", expression, "OK");
  user.Click(place.pane, place.on);
  ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
}

TEST_F(PerformanceTagUserPathTest, PlaceARiseTimeTagAndSeeItsValue) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(OpenSchematicTransientLimits(user), nullptr);
    TagPlace place;
    ASSERT_NO_FATAL_FAILURE(RunAndFindTheTagTool(user, place));
    CPlotViewWnd* pane = place.pane;
    CAPDoc* doc = place.doc;
    QAction* tool = place.tool;
    const QPoint on = place.on;
    const QImage before = pane->grab().toImage();

    // A new tag: the dialog opens ready for the expression.
    const std::string expression = "Rise_Time(V(OUT),1,1,0.8,1.4)";
    ASSERT_NO_FATAL_FAILURE(PlaceTag(user, place, expression));
    std::vector<PlotGraphicObject*> tags = Tags(doc);
    ASSERT_EQ(tags.size(), 1u);
    PlotGraphicObject* tag = tags[0];
    ASSERT_NE(tag->text, nullptr);
    const std::string shown = tag->text;
    EXPECT_EQ(shown.rfind(expression + "=", 0), 0u) << shown;
    EXPECT_EQ(shown.find("No Value"), std::string::npos) << shown;
    EXPECT_EQ(tag->subKind, 9) << shown;   // the horizontal dimension of a rise time
    EXPECT_LT(tag->x1, tag->x2) << shown;  // from the low crossing to the high one
    user.Pump(300);
    const QImage after = pane->grab().toImage();
    EXPECT_GT(Changed(before, after), 100);  // the dimension and its text are on the plot

    // A double click on its text opens it again (the expression selected);
    // a new one shows as plain text with its value, one undo step away.
    std::unique_ptr<CDC> dc = CreateScreenDC();
    ASSERT_NE(dc, nullptr);
    CDrawContext ctx(dc.get());
    AnnotationContext where;
    where.doc = doc;
    where.panel = pane->view.panel;
    RectI text{};
    DrawPlotAnnotation(pane->view, ctx, where, *tag, AnnotationFormat{}, nullptr, &text);
    const QPoint onText((text.left + text.right) / 2, (text.top + text.bottom) / 2);
    user.AnswerDialogWithKeys("Change Object", expression + "*2", "OK");
    user.DoubleClick(pane, onText);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(std::string(tag->expression), expression + "*2");
    EXPECT_EQ(tag->subKind, 12) << tag->text;
    EXPECT_EQ(std::string(tag->text).rfind(expression + "*2=", 0), 0u) << tag->text;
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Change Object"));
    EXPECT_EQ(std::string(tag->expression), expression);
    EXPECT_EQ(std::string(tag->text), shown);

    // The next run gives the tag its value again.
    str_pcpy(&tag->text, "stale");
    user.Key(Qt::Key_F2);
    ASSERT_TRUE(user.WaitUntil([&] { return tag->text && std::string(tag->text) == shown; }))
        << (tag->text ? tag->text : "<null>");
    ASSERT_TRUE(user.WaitUntil([&] { return !RunFlags().runActive.load(); }));

    // The next new tag cancelled: nothing is kept.
    tool->trigger();
    user.AnswerDialog("Change Object", "Cancel");
    user.Click(pane, on);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(Tags(doc).size(), 1u);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PerformanceTagUserPathTest, ATagIsSavedWithTheCircuitAndShowsItsValueWhenReopened) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string expression = "Rise_Time(V(OUT),1,1,0.8,1.4)";
  std::string shown;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(OpenSchematicTransientLimits(user), nullptr);
    TagPlace place;
    ASSERT_NO_FATAL_FAILURE(RunAndFindTheTagTool(user, place));
    ASSERT_NO_FATAL_FAILURE(PlaceTag(user, place, expression));
    const std::vector<PlotGraphicObject*> tags = Tags(place.doc);
    ASSERT_EQ(tags.size(), 1u);
    ASSERT_NE(tags[0]->text, nullptr);
    shown = tags[0]->text;
    // Saved from the schematic's window (the plot window is the active one);
    // the tag marked the circuit changed.
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    EXPECT_TRUE(user.FindMenuItem("File", "Revert").enabled);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_FALSE(user.FindMenuItem("File", "Revert").enabled);
  });
  ASSERT_EQ(status, 0);
  // On disk: the tag's expression, not what it showed.
  const std::string saved = ReadWholeFile(file);
  ASSERT_NE(saved.find("[AObject]"), std::string::npos);
  EXPECT_NE(saved.find("Object=PTag"), std::string::npos) << saved.substr(saved.find("[AObject]"));
  EXPECT_NE(saved.find("Text=\"" + expression + "\""), std::string::npos);
  EXPECT_EQ(saved.find(shown), std::string::npos);

  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(OpenSchematicTransientLimits(user), nullptr);
    TagPlace place;
    ASSERT_NO_FATAL_FAILURE(RunAndFindTheTagTool(user, place));
    // The tag came back with the circuit and shows the run's value.
    std::vector<PlotGraphicObject*> tags;
    ASSERT_TRUE(user.WaitUntil([&] {
      tags = Tags(place.doc);
      return tags.size() == 1 && tags[0]->text && shown == tags[0]->text;
    })) << (tags.size() == 1 && tags[0]->text ? tags[0]->text : "<no tag>");
    EXPECT_EQ(std::string(tags[0]->expression), expression);
    EXPECT_EQ(tags[0]->subKind, 9);
    EXPECT_LT(tags[0]->x1, tags[0]->x2);
    EXPECT_NEAR(tags[0]->level, (tags[0]->y1 + tags[0]->y2) / 2, 1e-9);  // its line in the middle
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
