// The limits dialog's zoomed editor: its label, caption and text, the text
// OK gives with line ends as blanks, and the zoom kept for the next one.
#include "desktop/windows/analysis/limits_zoom_edit_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

using LimitsZoomEditDlgTest = QtAppTest;

TEST_F(LimitsZoomEditDlgTest, EditsOneCellText) {
  GoldenStyleScope style;
  CZoomEditDlg::ZoomFactor() = 1.0;
  CLimitsZoomEditDlg dialog(nullptr, "db(v(out))", "Y Expression", true);
  dialog.Initialize();
  EXPECT_EQ(dialog.TemplateId(), kLimitsZoomTemplate);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Y Expression");
  ASSERT_NE(dialog.Item<QLabel>(kZoomEditLabel), nullptr);
  EXPECT_EQ(dialog.Item<QLabel>(kZoomEditLabel)->text().toStdString(), "Y Expression");
  QTextEdit* editor = dialog.Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->toPlainText().toStdString(), "db(v(out))");
  EXPECT_GE(dialog.width(), kLimitsZoomMinWidth);
  EXPECT_LE(dialog.width(), kLimitsZoomMaxWidth);
  editor->setCursorWidth(0);  // a blinking caret would make the image vary
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "limits_zoom_edit.png"));

  editor->setPlainText("v(1)\n+v(2)\n+v(3)");
  dialog.accept();
  EXPECT_EQ(dialog.CellText(), "v(1) +v(2) +v(3)");
}

// Shown straight away, as a modal run shows it, the editor has its
// controls on screen (they are made while it is being shown).
TEST_F(LimitsZoomEditDlgTest, ShownWithoutInitialisingFirstItsControlsAreVisible) {
  CLimitsZoomEditDlg dialog(nullptr, "v(out)", "Y Expression", true);
  dialog.show();
  QApplication::processEvents();
  ASSERT_NE(dialog.Editor(), nullptr);
  EXPECT_TRUE(dialog.Editor()->isVisible());
  ASSERT_NE(dialog.Item<QLabel>(kZoomEditLabel), nullptr);
  EXPECT_TRUE(dialog.Item<QLabel>(kZoomEditLabel)->isVisible());
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
  EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 2);
  dialog.reject();
}

TEST_F(LimitsZoomEditDlgTest, ZoomIsKeptForTheNextEditor) {
  CZoomEditDlg::ZoomFactor() = 1.0;
  CLimitsZoomEditDlg first(nullptr, "x", "X Expression", false);
  first.Initialize();
  const qreal size = first.Editor()->font().pointSizeF();
  first.ZoomBy(2.0);
  EXPECT_DOUBLE_EQ(CZoomEditDlg::ZoomFactor(), 2.0);
  EXPECT_NEAR(first.Editor()->font().pointSizeF(), 2 * size, 0.01);
  CLimitsZoomEditDlg second(nullptr, "x", "X Expression", false);
  second.Initialize();
  EXPECT_NEAR(second.Editor()->font().pointSizeF(), 2 * size, 0.01);
  CZoomEditDlg::ZoomFactor() = 1.0;
}

// Accepts the zoomed editor once it runs, after typing the text.
void AcceptNextEditor(const QString& text) {
  QTimer::singleShot(0, [text] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = dynamic_cast<CLimitsZoomEditDlg*>(w); dialog && dialog->isVisible()) {
        dialog->Editor()->setPlainText(text);
        dialog->accept();
      }
  });
}

TEST_F(LimitsZoomEditDlgTest, ColumnEditKeepsTheFixedRows) {
  CAnalysisLimitsDoc doc(3);
  ASSERT_EQ(doc.SetPlotRowCount(3), 0);
  doc.fixedRowCount = 1;
  doc.rows[0].yExp = "fixed";
  doc.runCounter = 2;
  AcceptNextEditor("v(a)\n+v(b)");
  const std::optional<std::string> text = ZoomLimitsCell(nullptr, doc, kColumnYExp, -1, "y");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "v(a) +v(b)");
  EXPECT_EQ(doc.rows[0].yExp, "fixed");
  EXPECT_EQ(doc.rows[1].yExp, "v(a) +v(b)");
  EXPECT_EQ(doc.rows[2].yExp, "v(a) +v(b)");
  EXPECT_EQ(doc.runCounter, 0);

  // A cell: its text comes back for the cell, the rows stay.
  AcceptNextEditor("1,0");
  EXPECT_EQ(ZoomLimitsCell(nullptr, doc, -1, kColumnXRng, "").value_or("-"), "1,0");
  EXPECT_EQ(doc.rows[1].xRng, "");
  // The plot-number column is not zoomed.
  EXPECT_FALSE(ZoomLimitsCell(nullptr, doc, -1, kColumnPlot, "1").has_value());
}

}  // namespace
}  // namespace orvx
