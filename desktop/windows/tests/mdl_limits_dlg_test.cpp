// The parameter limits dialog: eight rows of the chosen type, "NA" cells
// and LEVEL read-only, cells off their defaults in bold, the keys and the
// scroll bar's steps, and Cancel after edits of two types restoring both.
#include "desktop/windows/tools/mdl_limits_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include "catalog/model_types.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "tools/model/mdl_limits.h"
#include "tools/models/library_text.h"

namespace orvx {
namespace {

constexpr int kDiode = 1, kNpn = 2;

class MdlLimitsDlgTest : public QtAppTest {
 protected:
  static void SetUpTestSuite() {
    QtAppTest::SetUpTestSuite();
    PrepareModelTables();
  }
  void SetUp() override {
    Services::SetMessages(&messages);
    ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
    dialog = std::make_unique<CMDLLimitsDlg>(nullptr, kDiode);
    dialog->Initialize();
    dialog->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    dialog.reset();
    FreeLimitTables();
    Services::SetMessages(nullptr);
  }
  // Types over a cell and leaves it.
  void Type(int row, int column, const char* text) {
    QLineEdit* e = dialog->Cell(row, column);
    e->setFocus();
    e->setText(text);
    dialog->Cell((row + 1) % kMdlLimitsRows, kLimitStart)->setFocus();
    QApplication::processEvents();
  }
  void Key(QWidget* w, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  doubles::RecordingMessages messages;
  testing::ScratchFolder dir;
  std::unique_ptr<CMDLLimitsDlg> dialog;
};

TEST_F(MdlLimitsDlgTest, RowsShowTheTypesLimitsAndCancelRestoresEveryType) {
  EXPECT_EQ(dialog->CurrentType(), kDiode);
  const int level = ModelParamIndex(kDiode, "LEVEL");
  ASSERT_EQ(ParameterAtPosition(0, kDiode), level);
  // LEVEL: its box greyed, its cells read-only.
  EXPECT_FALSE(dialog->FixedBox(0)->isEnabled());
  EXPECT_TRUE(dialog->Cell(0, kLimitStart)->isReadOnly());
  // A relative row: "NA" bounds read-only, its start editable.
  int relative = -1;
  for (int r = 1; r < kMdlLimitsRows && relative < 0; ++r)
    if (!dialog->FixedBox(r)->isChecked() && dialog->FixedBox(r)->isEnabled()) relative = r;
  ASSERT_GE(relative, 0);
  EXPECT_EQ(dialog->Cell(relative, kLimitMinimum)->text(), "NA");
  EXPECT_TRUE(dialog->Cell(relative, kLimitMinimum)->isReadOnly());
  EXPECT_FALSE(dialog->Cell(relative, kLimitStart)->isReadOnly());
  EXPECT_FALSE(dialog->Cell(relative, kLimitStart)->font().bold());
  // Its box makes it fixed: the bounds become editable and, off their
  // default "NA", bold.
  dialog->FixedBox(relative)->click();
  EXPECT_FALSE(dialog->Cell(relative, kLimitMinimum)->isReadOnly());
  EXPECT_TRUE(dialog->Cell(relative, kLimitMinimum)->font().bold());
  const int diodeParameter = ParameterAtPosition(relative, kDiode);
  Type(relative, kLimitStart, "42");
  EXPECT_EQ(LimitEntry(kDiode, diodeParameter)->start, 42);
  EXPECT_TRUE(dialog->Cell(relative, kLimitStart)->font().bold());
  // Another type's edit, then Cancel: both types back as they were.
  dialog->ChooseType(kNpn);
  const int npnParameter = ParameterAtPosition(1, kNpn);
  const double npnStart = LimitEntry(kNpn, npnParameter)->start;
  Type(1, kLimitStart, "7");
  EXPECT_EQ(LimitEntry(kNpn, npnParameter)->start, 7);
  dialog->reject();
  EXPECT_EQ(LimitEntry(kNpn, npnParameter)->start, npnStart);
  EXPECT_NE(LimitEntry(kDiode, diodeParameter)->start, 42);
  EXPECT_EQ(LimitEntry(kDiode, diodeParameter)->relative, 1);
}

TEST_F(MdlLimitsDlgTest, KeysMoveThroughTheParametersAndScrollTheRows) {
  dialog->ChooseType(kNpn);
  const int shown = ShownParameterCount(kNpn);
  ASSERT_GT(shown, kMdlLimitsRows);
  auto* bar = dialog->findChild<QScrollBar*>(QString::number(kMdlLimitsScrollBar));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), shown - kMdlLimitsRows);
  EXPECT_EQ(bar->singleStep(), 1);
  EXPECT_EQ(bar->pageStep(), 7);
  // Up from the first parameter wraps to the last; Down from there back.
  dialog->Cell(0, kLimitStart)->setFocus();
  Key(dialog->Cell(0, kLimitStart), Qt::Key_Up);
  EXPECT_EQ(dialog->FirstRow(), shown - kMdlLimitsRows);
  EXPECT_TRUE(dialog->Cell(kMdlLimitsRows - 1, kLimitStart)->hasFocus());
  Key(dialog->Cell(kMdlLimitsRows - 1, kLimitStart), Qt::Key_Down);
  EXPECT_EQ(dialog->FirstRow(), 0);
  EXPECT_TRUE(dialog->Cell(0, kLimitStart)->hasFocus());
  // Page Down moves eight parameters on.
  Key(dialog->Cell(0, kLimitStart), Qt::Key_PageDown);
  EXPECT_EQ(dialog->FirstRow(), 1);
  EXPECT_TRUE(dialog->Cell(kMdlLimitsRows - 1, kLimitStart)->hasFocus());
  // The wheel over a row's cell scrolls one row.
  QLineEdit* cell = dialog->Cell(2, kLimitMaximum);
  QWheelEvent wheel(QPointF(2, 2), cell->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(cell, &wheel);
  EXPECT_EQ(dialog->FirstRow(), 2);
}

}  // namespace
}  // namespace orvx
