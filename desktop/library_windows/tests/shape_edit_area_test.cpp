// The shape editor's drawing area offscreen: at zoom 2 it shows the grid's
// crosses and dots, the origin mark and the shape (golden image), and the
// object list opened on a shape lists its objects and keeps its tool bar
// to the ten title-block tools in that mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/draw_support.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/object_edit_dlg.h"
#include "desktop/library_windows/shape_editor_window.h"
#include "shell/bars/command_pictures.h"

namespace orvx {
namespace {

class ShapeEditAreaTest : public QtAppTest {
 protected:
  void TearDown() override {
    ShapeLibraries().Clear();
    ShapeEditorOpen() = false;
    ShapeEditorView() = ShapeEditorViewState{};
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
};

TEST_F(ShapeEditAreaTest, ZoomTwoShowsGridCrossesAndTheOrigin) {
  GoldenStyleScope style;
  Services::SetMessages(&messages_);
  ShapeLibrary* library = ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), "/lib/area.shp"));
  library->header.writable = 1;
  ShapeDef* res = library->AddShape("Res");
  AddShapeObject(*res, kKindRectangle)->rect = {8, 0, 40, 16};
  AddShapeObject(*res, kKindLine)->rect = {0, 8, 8, 8};
  ShapeEditorView() = ShapeEditorViewState{};
  ShapeEditorView().lastShapeName = "Res";
  CShapeEditDlg dialog(false, ShapeLibraries(), nullptr);
  dialog.Initialize();
  dialog.resize(900, 420);
  dialog.OnCommand(kCmdZoomOut);
  EXPECT_EQ(ShapeEditorView().zoom, 2);
  EXPECT_TRUE(dialog.EditButton(kCmdShowGrid)->isChecked());
  EXPECT_TRUE(MatchesGolden(dialog.DrawingArea()->grab().toImage(), "shape_area_zoom2.png"));
  // Without the grid only the origin and the shape remain.
  dialog.OnCommand(kCmdShowGrid);
  EXPECT_FALSE(dialog.EditButton(kCmdShowGrid)->isChecked());
}

TEST_F(ShapeEditAreaTest, ObjectListShowsTheObjectsAndItsModesTools) {
  ShapeDef shape("Part");
  AddShapeObject(shape, kKindRectangle)->rect = {0, 0, 20, 20};
  ShapeObject* text = AddShapeObject(shape, kKindText);
  text->text = "Q";
  for (bool titleBlock : {false, true}) {
    CObjectEditDlg dialog(shape, &shape.objects[1], titleBlock, nullptr, nullptr);
    dialog.Initialize();
    ASSERT_NE(dialog.List(), nullptr);
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->item(1)->text().toStdString(), "TEXT (Q)");
    EXPECT_EQ(dialog.CurrentIndex(), 1);
    EXPECT_EQ(dialog.ToolCommands(titleBlock).size(), titleBlock ? 10u : 25u);
    EXPECT_EQ(dialog.ToolButton(17603) != nullptr, !titleBlock);  // no Block in title blocks
    dialog.OnCommand(kObjectCloseButton);
    EXPECT_FALSE(dialog.modified);
  }
}

// A block's rows show each pin's style as its picture from the program's
// pin-style strip (not its name); a polygon's rows all show the Line
// picture.
TEST_F(ShapeEditAreaTest, ObjectListRowsShowThePinStylePictures) {
  SetBitmapResourceLoader([](int id) -> std::unique_ptr<CBitmap> {
    ButtonBitmap words;
    if (!ProgramBitmapWords(id, words)) return nullptr;
    QImage image(words.width, words.height, QImage::Format_RGB32);
    for (int y = 0; y < words.height; ++y)
      for (int x = 0; x < words.width; ++x) image.setPixel(x, y, 0xFF000000u | words.At(x, y));
    return std::make_unique<CImageBitmap>(std::move(image));
  });
  ShapeDef shape("Part");
  ShapeObject* block = AddShapeObject(shape, kKindBlock);
  block->rect = {0, 0, 16, 32};
  block->pins = {
      {kPinStyleClock, -8, 8}, {kPinStyleInv, -8, 24}, {kPinStyleLine, 24, 8}, {kPinStyleInvClock, 24, 24}};
  ShapeObject* poly = AddShapeObject(shape, kKindPolyClosed);
  poly->points = {{0, 0}, {8, 0}, {0, 8}};
  CObjectEditDlg dialog(shape, &shape.objects[0], false, nullptr, nullptr);
  dialog.Initialize();
  const auto picture = [&](int row) { return dialog.RowPicture(row)->icon().pixmap(16, 15).toImage(); };
  std::vector<QImage> shown;
  for (int row = 0; row < 4; ++row) {
    ASSERT_NE(dialog.RowPicture(row), nullptr);
    EXPECT_TRUE(dialog.RowPicture(row)->text().isEmpty()) << row;
    EXPECT_FALSE(dialog.RowPicture(row)->icon().isNull()) << row;
    shown.push_back(picture(row));
  }
  EXPECT_EQ(dialog.RowPicture(0)->toolTip(), "Clock");
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(shown[a], shown[b]) << a << " " << b;
  dialog.List()->setCurrentRow(1);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(picture(row), shown[2]) << row;  // Line
  dialog.OnCommand(kObjectCloseButton);
  SetBitmapResourceLoader(nullptr);
}

TEST_F(ShapeEditAreaTest, ObjectListDeletesSelectingTheOneBeforeAndAddsFromItsBar) {
  ShapeDef shape("Part");
  for (int i = 0; i < 2; ++i) AddShapeObject(shape, kKindRectangle)->rect = {0, 0, 20 + i, 20};
  CObjectEditDlg dialog(shape, &shape.objects[0], false, nullptr, nullptr);
  dialog.Initialize();
  dialog.OnCommand(kObjectDeleteButton);  // the first: the new first is selected
  EXPECT_EQ(shape.ObjectCount(), 1);
  EXPECT_EQ(dialog.CurrentIndex(), 0);
  EXPECT_EQ(shape.objects[0].rect.right, 21);
  dialog.OnCommand(kObjectDeleteButton);  // the only one: nothing is selected
  EXPECT_EQ(shape.ObjectCount(), 0);
  EXPECT_EQ(dialog.CurrentIndex(), -1);
  dialog.OnCommand(17617);  // Animated Motor from the bar
  ASSERT_EQ(shape.ObjectCount(), 1);
  EXPECT_EQ(dialog.CurrentIndex(), 0);
  EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), "ANIMATED MOTOR");
  dialog.OnCommand(kObjectCloseButton);
  EXPECT_TRUE(dialog.modified);
}

// What a drag with the Rectangle tool drags out is drawn over the area
// while the button is down (the XOR band, no fill), and gone once the
// rectangle is made; the tool bar is the editor's whole list.
TEST_F(ShapeEditAreaTest, DragShowsTheTrackedBandUntilTheRelease) {
  Services::SetMessages(&messages_);
  ShapeLibrary* library = ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), "/lib/band.shp"));
  library->header.writable = 1;
  library->AddShape("Box");
  ShapeEditorView() = ShapeEditorViewState{};
  ShapeEditorView().lastShapeName = "Box";
  CShapeEditDlg dialog(false, ShapeLibraries(), nullptr);
  dialog.Initialize();
  dialog.resize(900, 500);
  for (int id : ShapeEditorToolBar(false))
    if (id) {
      EXPECT_TRUE(dialog.ToolButton(id) || dialog.EditButton(id)) << id;
    }
  QWidget* area = dialog.DrawingArea();
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(area, &event);
  };
  const auto darkPixels = [&] {
    const QImage image = area->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 40;
    return dark;
  };
  dialog.OnCommand(17570);  // Rectangle
  const int before = darkPixels();
  send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
  send(QEvent::MouseMove, {150, 130}, Qt::LeftButton);
  send(QEvent::MouseMove, {260, 196}, Qt::LeftButton);
  EXPECT_TRUE(dialog.Session().TrackerActive());
  const int dragging = darkPixels();
  // The band's sides, 160 by 96 pixels, less where its handles and the
  // grid's crosses lie.
  EXPECT_GT(dragging - before, 300);
  send(QEvent::MouseButtonRelease, {260, 196}, Qt::NoButton);
  EXPECT_FALSE(dialog.Session().TrackerActive());
  ASSERT_EQ(dialog.Model().currentShape->ObjectCount(), 1);
  EXPECT_EQ(dialog.Model().currentShape->objects[0].kind, kKindRectangle);
}

}  // namespace
}  // namespace orvx
