// The shape editor's library bar tips: the new-shape button tells of title
// blocks only in the title-block editor.
#include <gtest/gtest.h>

#include <QToolButton>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/shape_editor_session.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/shape_editor_window.h"

namespace orvx {
namespace {

// Opens the editor once on the shape list and once on the title-block list and compares the
// new-shape button's tip and text, while TearDown empties both global lists and clears the open
// flag.
class ShapeEditorTipsTest : public QtAppTest {
 protected:
  void TearDown() override {
    ShapeLibraries().Clear();
    TitleBlockLibraries().Clear();
    ShapeEditorOpen() = false;
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
};

TEST_F(ShapeEditorTipsTest, TheNewShapeButtonTellsOfTitleBlocksInTheirEditor) {
  Services::SetMessages(&messages_);
  for (const bool titleBlocks : {false, true}) {
    SCOPED_TRACE(titleBlocks);
    ShapeLibraryList& list = titleBlocks ? TitleBlockLibraries() : ShapeLibraries();
    // The library is added to the very list the dialog is given, so each pass has one writable
    // library to open on.
    list.At(AddShapeLibrary(list, "/lib/fixture.shp"))->header.writable = 1;
    CShapeEditDlg dialog(titleBlocks, list, nullptr);
    dialog.Initialize();
    QToolButton* newShape = dialog.ToolButton(kCmdShapeNewShape);
    ASSERT_NE(newShape, nullptr);
    EXPECT_EQ(newShape->toolTip().toStdString(), titleBlocks ? "New Title Block" : "New Shape");
    // The tip alone changes with the mode; the button's text stays the same in both.
    EXPECT_EQ(newShape->text().toStdString(), "New Shape");
  }
}

}  // namespace
}  // namespace orvx
