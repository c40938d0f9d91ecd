// The shape editor's point-count and insert-shape dialogs offscreen, run
// modally as the object tools run them and answered as a user answers.
#include "desktop/library_windows/shape_insert_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Runs the polygon point-count and insert-shape dialogs mostly through RunShapeObjectTool, which
// blocks until the dialog closes. A test therefore calls Answer first, to queue its steps, and
// then starts the tool; Step plays them one by one from timers inside the modal loop. Type, Press
// and Choose do nothing when called but return such steps. The queue and its position live in the
// fixture, because the timers fire after Answer has returned.
class ShapeInsertDialogsTest : public QtAppTest {
 protected:
  void SetUp() override { Services::SetMessages(&messages_); }
  void TearDown() override { ShapeLibraries().Clear(); }

  // The steps run one after the other on the dialog that is up, each once
  // the event loop is running again.
  void Answer(std::vector<std::function<void(CDialog2&)>> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    QTimer::singleShot(0, [this] { Step(); });
  }
  void Step() {
    auto* dialog = dynamic_cast<CDialog2*>(QApplication::activeModalWidget());
    if (!dialog || next_ >= steps_.size()) {
      // With no modal dialog up yet, steps that remain are tried again after 5 ms. The same wait
      // bridges a step that closes one dialog while later steps are meant for the next.
      if (next_ < steps_.size()) QTimer::singleShot(5, [this] { Step(); });
      return;
    }
    // The position moves on before the step runs, and the next timer is set only after the step
    // has returned, so steps never overlap.
    steps_[next_++](*dialog);
    if (next_ < steps_.size()) QTimer::singleShot(0, [this] { Step(); });
  }
  // Keeps just the pointer, so the text must live until the step runs; string literals do. It
  // serves the point-count dialog alone, as it insists on that dialog's edit.
  static std::function<void(CDialog2&)> Type(const char* text) {
    return [text](CDialog2& dialog) {
      auto* edit = dynamic_cast<QLineEdit*>(dialog.focusWidget());
      ASSERT_NE(edit, nullptr);  // the dialog opens with the focus in its edit
      EXPECT_EQ(edit, dialog.GetDlgItem(kPolygonPointsEdit));
      edit->selectAll();
      edit->insert(text);
    };
  }
  // The id must belong to a button in the dialog, since the cast's result is used unchecked.
  static std::function<void(CDialog2&)> Press(int id) {
    return [id](CDialog2& dialog) { dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click(); };
  }
  static std::function<void(CDialog2&)> Choose(const char* name) {
    return [name](CDialog2& dialog) {
      auto* list = dynamic_cast<QListWidget*>(dialog.GetDlgItem(kInsertShapeList));
      const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << name;
      list->setCurrentItem(found.front());
    };
  }
  // Shapes keep the order of the names, so shapes[1] is the second name. Each starts with one
  // rectangle, which the tests count on when they check that nothing was added.
  ShapeLibrary* Library(std::vector<const char*> names) {
    ShapeLibrary* library = ShapeLibraries().At(ShapeLibraries().Add("/lib/a.shp"));
    for (const char* name : names)
      AddShapeObject(*library->AddShape(name), kKindRectangle)->rect = {0, 0, 16, 16};
    return library;
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  std::vector<std::function<void(CDialog2&)>> steps_;
  std::size_t next_ = 0;
};

TEST_F(ShapeInsertDialogsTest, PointCountGivesThePolygonAndRefusesBadCounts) {
  ShapeDef shape("Edited");
  Answer({Type("4"), Press(kIdOk)});
  ShapeObject* polygon = RunShapeObjectTool(kCmdPolyClosedTool, shape, nullptr, nullptr);
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->kind, kKindPolyClosed);
  // Point i, from 0, starts at 5 * (i + 1) in both directions, so four points end at 20, 20.
  EXPECT_EQ(polygon->points, (std::vector<ShapePoint>{{5, 5}, {10, 10}, {15, 15}, {20, 20}}));
  EXPECT_TRUE(polygon->Selected());
  EXPECT_TRUE(messages_.messages.empty());

  // Each bad count is named and refused; the dialog stays up until Cancel.
  Answer({Type("0"), Press(kIdOk), Type("-3"), Press(kIdOk), Type("99999999999"), Press(kIdOk), Type("many"),
          Press(kIdOk), Type("1001"), Press(kIdOk), Press(kIdCancel)});
  EXPECT_EQ(RunShapeObjectTool(kCmdPolyOpenTool, shape, nullptr, nullptr), nullptr);
  // One message for each refused count: 0 and -3 are below 2, 99999999999 is beyond a 32-bit int,
  // "many" is no number, and 1001 is one above the limit.
  ASSERT_EQ(messages_.messages.size(), 5u);
  EXPECT_EQ(messages_.messages[1].text, "\"-3\" is not a number of points: type a number from 2 to 1000.\n");
  EXPECT_EQ(messages_.messages[3].text,
            "\"many\" is not a number of points: type a number from 2 to 1000.\n");
  // The one object is the polygon from the first run; the cancelled run added none.
  EXPECT_EQ(shape.ObjectCount(), 1);

  // Cancel keeps the count as it was.
  GoldenStyleScope style;
  CPolygonPointsDlg dialog(nullptr);
  dialog.Initialize();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "polygon_points.png"));
  dialog.pointCount = 7;
  Answer({Type("12"), Press(kIdCancel)});
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_EQ(dialog.pointCount, 7);
  // Spaces around the number are accepted. The same dialog object is run a second time, after its
  // Cancel.
  Answer({Type(" 12 "), Press(kIdOk)});
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(dialog.pointCount, 12);
}

TEST_F(ShapeInsertDialogsTest, InsertShapeListsTheLibrarySortedAndSkipsTheEditedShape) {
  ShapeLibrary* library = Library({"Res10", "cap", "Res2"});
  // The edited shape is cap, the second one added.
  ShapeDef& edited = *library->shapes[1];
  GoldenStyleScope style;
  {
    CInsertShapeDlg dialog(nullptr, &edited, nullptr);
    dialog.Initialize();
    std::vector<std::string> names;
    for (int i = 0; i < dialog.ShapeList()->count(); ++i)
      names.push_back(dialog.ShapeList()->item(i)->text().toStdString());
    // The order ignores case and compares digits as numbers: cap before Res2, and Res2 before
    // Res10. The edited shape is listed here; choosing it is what yields nothing, as the second
    // run below shows.
    EXPECT_EQ(names, (std::vector<std::string>{"cap", "Res2", "Res10"}));
    EXPECT_EQ(dialog.chosenShape, nullptr);
    EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "insert_shape.png"));
  }

  Answer({Press(kIdOk)});  // nothing chosen
  EXPECT_EQ(RunShapeObjectTool(kCmdRootTool, edited, nullptr, nullptr), nullptr);
  Answer({Choose("cap"), Press(kIdOk)});  // the edited shape itself
  EXPECT_EQ(RunShapeObjectTool(kCmdRootTool, edited, nullptr, nullptr), nullptr);
  Answer({Choose("Res2"), Press(kIdCancel)});
  EXPECT_EQ(RunShapeObjectTool(kCmdRootTool, edited, nullptr, nullptr), nullptr);
  // Still just the rectangle from Library: none of the three runs left an object behind.
  EXPECT_EQ(edited.ObjectCount(), 1);

  Answer({Choose("Res2"), Press(kIdOk)});
  ShapeObject* root = RunShapeObjectTool(kCmdRootTool, edited, nullptr, nullptr);
  ASSERT_NE(root, nullptr);
  // The new object points at the library's own Res2, not at a copy, and also records its name.
  EXPECT_EQ(root->rootShape, library->shapes[2].get());
  EXPECT_EQ(root->rootName, "Res2");
  EXPECT_EQ(root->rootOrigin, (ShapePoint{20, 20}));

  // A library of the edited shape alone offers nothing.
  ShapeLibrary* single = ShapeLibraries().At(ShapeLibraries().Add("/lib/single.shp"));
  ShapeDef* only = single->AddShape("Only");
  CInsertShapeDlg lonely(nullptr, only, nullptr);
  lonely.Initialize();
  // Unlike cap above, an edited shape with no others beside it is not listed.
  EXPECT_EQ(lonely.ShapeList()->count(), 0);
}

TEST_F(ShapeInsertDialogsTest, EachDialogOpensAgainWhereItWasClosed) {
  ShapeLibrary* library = Library({"A", "B"});
  for (int command : {kCmdPolyOpenTool, kCmdRootTool}) {
    // The steps write to these by reference, which holds because they run before
    // RunShapeObjectTool returns.
    QPoint closedAt, openedAt;
    // The shift takes the dialog away from where it first opened, so equal positions cannot come
    // from a fixed opening place. The position is read in a later step, after the event loop has
    // run again.
    Answer({[&](CDialog2& dialog) { dialog.move(dialog.pos() + QPoint(37, 23)); },
            [&](CDialog2& dialog) {
              closedAt = dialog.pos();
              dialog.reject();
            }});
    RunShapeObjectTool(command, *library->shapes[0], nullptr, nullptr);
    Answer({[&](CDialog2& dialog) {
      openedAt = dialog.pos();
      dialog.reject();
    }});
    RunShapeObjectTool(command, *library->shapes[0], nullptr, nullptr);
    EXPECT_EQ(openedAt, closedAt) << command;
  }
}

}  // namespace
}  // namespace orvx
