// The plot sheet's numeric-output header page offscreen: the separator
// radios and the other-separator box, the boxed preview at the line width
// (a long text wraps onto further boxed lines), and OK and Cancel.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "plots/limits/limits_doc.h"
#include "desktop/plot_view/num_out_header_page.h"
#include "desktop/plot_view/plot_sheet.h"
// clang-format on

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "core/lists/doc_list.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class NumOutHeaderPageTest : public QtAppTest {
 protected:
  void SetUp() override {
    doc.kind = kKindPlot2D;
    doc.numericOut.settings.headerLeft = "Left";
    doc.numericOut.settings.delimiter = ',';
  }
  CG2DNumOutHeaderPage* Open(CG2DPropSheet& sheet) {
    sheet.Initialize();
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
    return sheet.NumericHeaderPage();
  }
  QRadioButton* Radio(CG2DNumOutHeaderPage* page, int id) {
    return page->findChild<QRadioButton*>(QString::number(id));
  }
  CAnalysisLimitsDoc doc;
  int pageStore = 0;
};

TEST_F(NumOutHeaderPageTest, TheRadiosAndTheOtherBoxSetTheSeparatorAtOnce) {
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DNumOutHeaderPage* page = Open(sheet);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Radio(page, kSeparatorComma)->isChecked());
  const struct {
    int id;
    char separator;
  } radios[] = {
      {kSeparatorTab, '\t'}, {kSeparatorSemicolon, ';'}, {kSeparatorSpace, ' '}, {kSeparatorComma, ','}};
  for (const auto& r : radios) {
    Radio(page, r.id)->click();
    EXPECT_EQ(doc.numericOut.settings.delimiter, r.separator) << r.id;
  }
  // Typing into the box chooses the other radio; an empty box is a space.
  QLineEdit* other = page->Edit(kSeparatorOtherEdit);
  EXPECT_EQ(other->maxLength(), 1);
  other->setText("|");
  EXPECT_TRUE(Radio(page, kSeparatorOther)->isChecked());
  EXPECT_EQ(doc.numericOut.settings.delimiter, '|');
  other->clear();
  EXPECT_EQ(doc.numericOut.settings.delimiter, ' ');
  // Cancel takes back what the radios changed at once.
  sheet.reject();
  EXPECT_EQ(doc.numericOut.settings.delimiter, ',');
  // A separator without a radio of its own shows in the box.
  doc.numericOut.settings.delimiter = '#';
  CG2DPropSheet again(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  page = Open(again);
  EXPECT_TRUE(Radio(page, kSeparatorOther)->isChecked());
  EXPECT_EQ(page->Edit(kSeparatorOtherEdit)->text().toStdString(), "#");
  again.reject();
}

TEST_F(NumOutHeaderPageTest, ThePreviewBoxesEveryWrappedLineAtTheLineWidth) {
  const std::string texts[3] = {"Left", "", "one two three four five six"};
  // Width 20: 12 characters of text per boxed line.
  EXPECT_EQ(HeaderPreviewText(texts, nullptr, 20),
            "********************\r\n"
            "*** Left         ***\r\n"
            "*** one two      ***\r\n"
            "*** three four   ***\r\n"
            "*** five six     ***\r\n"
            "********************\r\n");
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DNumOutHeaderPage* page = Open(sheet);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->LineWidth(), 80);
  page->Edit(kNumOutHeaderEdits[1])->setText("Middle");
  const std::string stars(80, '*');
  std::string middle = "*** Middle";
  middle += std::string(72 - 6, ' ') + " ***";
  const std::string preview = page->Preview()->toPlainText().toStdString();
  EXPECT_EQ(preview.substr(0, 81), stars + "\n");
  EXPECT_NE(preview.find(middle), std::string::npos) << preview;
  // OK keeps the edited texts.
  sheet.accept();
  EXPECT_EQ(doc.numericOut.settings.headerCenter, "Middle");
  EXPECT_EQ(doc.numericOut.settings.headerLeft, "Left");
}

}  // namespace
}  // namespace orvx
