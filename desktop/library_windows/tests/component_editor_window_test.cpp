// The Component Editor window offscreen as a user first sees it: the library
// tree with the selected part, the panel of its fields and the symbol preview
// with its pins; and the tree while a part is dragged into a group, with the
// dragged picture, the lit target and the hint line (golden images).
#include "desktop/library_windows/component_editor_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>

#include "circuit/component_library.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/shape_def.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_file.h"
#include "desktop/library_windows/component_preview_frame.h"

namespace orvx {
namespace {

const char kLibrary[] =
    "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=3\r\n"
    "[group]\r\nName=\"Passive\"\r\n"
    "[compdef]\r\nName=R1\r\nDefinition=Macro\r\nShape=Res\r\nmemo=two leads\r\n"
    "PinCnt=2\r\nPin=\"In\",0,1\r\nPin=\"Out\",6,1\r\n"
    "[compdef]\r\nName=R2\r\nDefinition=Resistor\r\nShape=Res\r\n"
    "[group]\r\nEnd=\"Passive\"\r\n"
    "[group]\r\nName=\"Digital\"\r\n"
    "[compdef]\r\nName=Gate\r\nDefinition=Resistor\r\nShape=Res\r\n"
    "[group]\r\nEnd=\"Digital\"\r\n";

// The whole window's tolerance (one pixel in a thousand) would let a pin name
// or a tree label go missing; within these parts of it at most a few pixels
// may differ from the golden image.
::testing::AssertionResult RegionMatchesGolden(const QImage& picture, const QRect& region, const std::string& name) {
  if (qEnvironmentVariableIntValue("ORVX_UPDATE_GOLDEN") == 1) return ::testing::AssertionSuccess();
  const QImage golden =
      QImage(QString::fromStdString(std::string(ORVX_TEST_DATA) + "/golden/" + name)).convertToFormat(QImage::Format_RGB32);
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  if (golden.size() != image.size()) return ::testing::AssertionFailure() << name << ": sizes differ";
  int differing = 0;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x) {
      const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
      differing += std::abs(qRed(a) - qRed(b)) > 32 || std::abs(qGreen(a) - qGreen(b)) > 32 ||
                   std::abs(qBlue(a) - qBlue(b)) > 32;
    }
  if (differing > 4)
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ in (" << region.x() << ","
                                         << region.y() << " " << region.width() << "x" << region.height() << ")";
  return ::testing::AssertionSuccess();
}

class ComponentEditorWindowTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    InstallShapeLibraryFiles();
    ShapeDef* res = ShapeLibraries().At(ShapeLibraries().Add("/lib/a.shp"))->AddShape("Res");
    ShapeObject* body = AddShapeObject(*res, kKindRectangle);
    body->rect = {8, 0, 40, 16};
    body->fColor = kNoColour;
    AddShapeObject(*res, kKindLine)->rect = {0, 8, 8, 8};
    AddShapeObject(*res, kKindLine)->rect = {40, 8, 48, 8};
    res->frame = {0, 0, 48, 16};
    library_ = GetComponentLibrary(AddComponentLibrary(dir_.Write("golden.cmp", kLibrary).c_str()));
    ASSERT_EQ(LoadComponentLibrary(*library_, library_->header.fileName, false, nullptr, true), 0);
    ResolveComponentShapes();
    library_->header.writable = 1;
    // The tree shows the root by its file name: a fixed one for the image
    // (nothing is changed, so nothing is written there).
    library_->header.fileName = "/lib/golden.cmp";
    library_->root.text = library_->header.fileName;
  }
  void TearDown() override {
    CurrentPlacementComp() = nullptr;
    FreeComponentEditorGlobals();
    FreeProgramFolders();
    RemoveAllLibraries();
    ShapeLibraries().Clear();
    SetShapeLibraryFiles(nullptr);
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  testing::ScratchFolder dir_;
  ComponentLibrary* library_ = nullptr;
};

TEST_F(ComponentEditorWindowTest, ShowsTreePanelAndPreviewOfTheSelectedPart) {
  GoldenStyleScope style;
  ComponentDef* r1 = FindComponentDef("R1");
  ASSERT_NE(r1, nullptr);
  CurrentPlacementComp() = r1;
  CCompEditorDlg dialog(nullptr);
  QImage seen;
  QRect rows, preview;
  std::vector<std::string> texts;
  QTimer::singleShot(0, [&] {
    dialog.resize(900, 560);
    QApplication::processEvents();
    for (QTreeWidgetItemIterator it(dialog.Tree()); *it; ++it) texts.push_back((*it)->text(0).toStdString());
    // The focus off the name field, so that no blinking caret is caught.
    dialog.Tree()->setFocus();
    QApplication::processEvents();
    seen = dialog.grab().toImage();
    QTreeWidget* tree = dialog.Tree();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) rows |= tree->visualItemRect(*it);
    rows.moveTopLeft(tree->viewport()->mapTo(&dialog, rows.topLeft()));
    preview = QRect(dialog.Preview()->mapTo(&dialog, QPoint(0, 0)), dialog.Preview()->size());
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Close")) return button->click();
    ADD_FAILURE() << "no Close button";
    dialog.reject();
  });
  dialog.DoModal();
  // The selected part's group has its parts made; the other group's wait.
  EXPECT_EQ(texts, (std::vector<std::string>{"/lib/golden.cmp (3)", "Passive (2)", "R1", "R2", "Digital (1)"}));
  EXPECT_TRUE(MatchesGolden(seen, "component_editor.png"));
  EXPECT_TRUE(RegionMatchesGolden(seen, rows, "component_editor.png"));
  EXPECT_TRUE(RegionMatchesGolden(seen, preview, "component_editor.png"));
}

void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

TEST_F(ComponentEditorWindowTest, ShowsTheDragOfAPartIntoAGroup) {
  GoldenStyleScope style;
  CurrentPlacementComp() = FindComponentDef("R1");
  CCompEditorDlg dialog(nullptr);
  QImage seen;
  QRect tree, hint;
  QString hintText;
  QTimer::singleShot(0, [&] {
    dialog.resize(900, 560);
    QApplication::processEvents();
    dialog.Tree()->setFocus();
    QTreeWidget* list = dialog.Tree();
    QWidget* view = list->viewport();
    QTreeWidgetItem* r2 = nullptr;
    QTreeWidgetItem* digital = nullptr;
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
      if ((*it)->text(0) == QStringLiteral("R2")) r2 = *it;
      if ((*it)->text(0) == QStringLiteral("Digital (1)")) digital = *it;
    }
    if (!r2 || !digital) {
      ADD_FAILURE() << "tree items missing";
      return dialog.reject();
    }
    // R2 taken and held over the expand button of "Digital": into it.
    const QPoint from = list->visualItemRect(r2).center();
    const QRect target = list->visualItemRect(digital);
    const QPoint over(target.left() - list->indentation() / 2, target.center().y());
    SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, from + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
    hintText = dialog.HintText();
    seen = dialog.grab().toImage();
    tree = QRect(view->mapTo(&dialog, QPoint(0, 0)), view->size());
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->isVisible() && label->text() == hintText)
        hint = QRect(label->mapTo(&dialog, QPoint(0, 0)), label->size());
    // Let go on itself: nothing moves.
    SendMouse(view, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    dialog.reject();
  });
  dialog.DoModal();
  EXPECT_EQ(hintText, QStringLiteral("Move R2 Into Digital (1)"));
  ASSERT_FALSE(hint.isEmpty());
  EXPECT_TRUE(MatchesGolden(seen, "component_editor_drag.png"));
  // The list (the dragged picture and the lit target) and the hint line are
  // held to a few pixels: a wrong word or a missing picture fails them.
  EXPECT_TRUE(RegionMatchesGolden(seen, tree, "component_editor_drag.png"));
  EXPECT_TRUE(RegionMatchesGolden(seen, hint, "component_editor_drag.png"));
}

}  // namespace
}  // namespace orvx
