/*
 * Draws two message dialogs and a line-style picker and hands the pictures to MatchesGolden. The
 * fixture saves the application's font, palette and style, replaces them with fixed ones before
 * each test and puts them back afterwards, with a recording report host installed in between. The
 * widgets are rendered by grab() or by direct drawing calls, so no test opens a window or runs a
 * modal loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/message_dlg.h"
#include "desktop/gui/style_combos.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Every image is drawn in the fixed font and the same widget style.
class GoldenImages : public QtAppTest {
 protected:
  void SetUp() override {
    // Checked before anything is replaced: a substitute font would make the comparisons fail for a
    // reason their messages do not show.
    ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
    savedFont_ = QApplication::font();
    savedPalette_ = QApplication::palette();
    savedStyle_ = QApplication::style()->name();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(GoldenFont(12));
    Services::SetReportHost(&host_);
  }
  void TearDown() override {
    // host_ dies with the fixture, so its address is withdrawn while it still exists.
    Services::SetReportHost(nullptr);
    QApplication::setFont(savedFont_);
    QApplication::setStyle(savedStyle_);
    QApplication::setPalette(savedPalette_);
  }

  QFont savedFont_;
  QPalette savedPalette_;
  QString savedStyle_;
  doubles::RecordingReportHost host_;
};

TEST_F(GoldenImages, QuestionMessage) {
  MessageRecord record;
  record.style = 0x24;
  record.text = "Save the changes to amp.cir before closing?";
  record.caption = "OV11 Test";
  CMessageDlg dialog(record, kMessageDialogTemplate, nullptr);
  // Called before the grab in both message tests, as the dialog is not run modally here.
  dialog.Initialize();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "message_question.png"));
}

TEST_F(GoldenImages, ErrorMessageWithContextLines) {
  MessageRecord record;
  record.style = 0x10;
  record.text = "Unknown parameter VTO2 in model NMOD.";
  record.caption = "OV11 Error";
  record.linesInDialog = 1;
  record.lines = {{"Part:", "X1.M5"}, {"File:", "amp.cir"}};
  CMessageDlg dialog(record, kMessageDialogTemplate, nullptr);
  dialog.Initialize();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "message_error_lines.png"));
}

// The entries of the line-style picker as its list shows them, then the
// first entry selected and disabled, and the closed combo.
TEST_F(GoldenImages, LineStylePicker) {
  CPenStyleCombo combo;
  FillStyleCombo(&combo, 3);
  combo.resize(120, combo.minimumHeight() + 4);
  const int rowHeight = combo.itemHeight;
  // Two rows are added for the selected and the disabled drawing. With n entries these are rows n
  // and n + 1, and the closed combo starts at y = (n + 2) * rowHeight.
  const int rows = combo.count() + 2;
  QImage image(120, rows * rowHeight + combo.height(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so whatever the rows leave unpainted would vary from run
  // to run.
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that painting has ended before the image is compared.
    QPainter painter(&image);
    for (int i = 0; i < combo.count(); ++i)
      combo.DrawItem(painter, QRect(0, i * rowHeight, 120, rowHeight), i, {});
    StyleItemState selected, disabled;
    selected.selected = true;
    disabled.disabled = true;
    combo.DrawItem(painter, QRect(0, combo.count() * rowHeight, 120, rowHeight), 1, selected);
    combo.DrawItem(painter, QRect(0, (combo.count() + 1) * rowHeight, 120, rowHeight), 1, disabled);
    // Here the combo paints itself, unlike the rows above, which call DrawItem directly and need
    // no open popup.
    painter.drawImage(0, rows * rowHeight, combo.grab().toImage());
  }
  EXPECT_TRUE(MatchesGolden(image, "line_style_picker.png"));
}

}  // namespace
}  // namespace orvx
