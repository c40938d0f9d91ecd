// The font page on the offscreen display. Faces differ between machines,
// so the checks use whatever face the page lists first, or none.
#include "desktop/gui/font_page.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <memory>

#include "desktop/gui/color_page.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Holds the font record that a page edits. It is declared before the sheet and so outlives it, and
// page is valid only as long as the sheet it was added to.
class FontPageTest : public QtAppTest {
 protected:
  // The page starts from the record as it stands at this call, so a test fills the record first. A
  // second call replaces the sheet and the page together.
  void Open(bool allowEffects) {
    sheet = std::make_unique<CPropertySheet2>("Font", nullptr, nullptr, nullptr);
    page = new CFontPage(kFontPageTemplate, allowEffects);
    page->SetFontRecord(&record, kFaceFilterAll);
    sheet->AddPage(page);
    sheet->Initialize();
  }
  void TypeSize(const char* text) {
    page->Combo(kFontSizeCombo)->setEditText(text);
    // Setting the text does not itself stand for leaving the field, so the handler is called
    // directly.
    page->OnSizeEntered();
  }
  FontDesc record;
  std::unique_ptr<CPropertySheet2> sheet;
  CFontPage* page = nullptr;
};

TEST_F(FontPageTest, SizeTextsClampAndKeep) {
  record.SetDefault();
  record.height = -16;
  Open(true);
  ASSERT_TRUE(page->Initialised());
  const int ppi = page->PixelsPerInch();
  // A text that is no number leaves the height as it was.
  TypeSize("abc");
  EXPECT_EQ(page->EditFont().lfHeight, -16);
  TypeSize("1000");
  // The page keeps the typed size as it is; the limit is applied to the record on OK. Heights are
  // negative here, like the -16 above, so a size that is too large ends at the minimum.
  EXPECT_EQ(page->EditFont().lfHeight, FontSizeTextHeight("1000", ppi));
  sheet->accept();
  EXPECT_EQ(record.height, kFontHeightMin);
}

TEST_F(FontPageTest, RotationAndEffectsAreDroppedAsAsked) {
  record.SetDefault();
  record.style = kFontUnderline | kFontRotated90;
  Open(false);
  sheet->accept();
  EXPECT_EQ(record.style & (kFontUnderline | kFontRotationBits), 0);

  record.style = kFontBold | kFontRotated180;
  Open(true);
  EXPECT_EQ(page->CurrentStyle(), kStyleBold);
  sheet->reject();
  // Cancel keeps the bold style but does not bring the rotation back.
  EXPECT_EQ(record.style, kFontBold);
}

TEST_F(FontPageTest, NamedStyleListAppliesAStyleButKeepsTheColour) {
  FontDesc big;
  big.SetDefault();
  big.height = -32;
  big.style = kFontBold;
  big.colour = 0x0000FF;
  // The lambda refers to the local big, so the source is cleared at the end of the test, before
  // big is gone.
  SetNamedFontStyleSource([&] { return std::vector<NamedFontStyle>{{"Normal", FontDesc{}}, {"Big", big}}; });
  record.SetDefault();
  record.height = -13;
  record.colour = 0x00FF00;
  sheet = std::make_unique<CPropertySheet2>("Font", nullptr, nullptr, nullptr);
  page = new CFontPage(kFontPageTemplate, true);
  // Must be set before the sheet is initialised, which is why this test builds the sheet itself
  // instead of calling Open.
  page->SetHasStyleList(true);
  page->SetFontRecord(&record, kFaceFilterAll);
  sheet->AddPage(page);
  sheet->Initialize();
  auto* list = page->findChild<QComboBox*>(QString::number(kFontStyleList));
  ASSERT_NE(list, nullptr);
  // One entry comes before the two named styles, so "Big" is at index 2.
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(2).toStdString(), "Big");
  page->OnNamedStyleChosen(2);
  EXPECT_EQ(page->EditFont().lfHeight, -32);
  EXPECT_EQ(page->CurrentStyle(), kStyleBold);
  EXPECT_EQ(record.colour, 0x00FF00u) << "the text keeps its colour";
  sheet->reject();
  EXPECT_EQ(record.height, -13) << "Cancel restores the descriptor";
  Open(true);
  EXPECT_EQ(page->findChild<QComboBox*>(QString::number(kFontStyleList)), nullptr)
      << "only where the template has it";
  SetNamedFontStyleSource({});
}

TEST_F(FontPageTest, ScalableFacesListTheStandardSizes) {
  record.SetDefault();
  Open(true);
  QComboBox* faces = page->Combo(kFontFaceCombo);
  // Stays -1 when the display has no scalable face, and then a made-up name is typed instead.
  int scalable = -1;
  for (int i = 0; i < faces->count() && scalable < 0; ++i)
    if (QFontDatabase::isScalable(faces->itemText(i))) scalable = i;
  // A typed face the display lacks is listed with the standard sizes too.
  faces->setEditText(scalable >= 0 ? faces->itemText(scalable) : QString("NoSuchFaceAnywhere"));
  page->OnFaceChosen();
  QComboBox* sizes = page->Combo(kFontSizeCombo);
  ASSERT_EQ(sizes->count(), 16);
  EXPECT_EQ(sizes->itemText(0), "8");
  EXPECT_EQ(sizes->itemText(15), "72");
  QComboBox* styles = page->Combo(kFontStyleCombo);
  ASSERT_GE(styles->count(), 1);
  for (int i = 0; i < styles->count(); ++i) {
    const int data = styles->itemData(i).toInt();
    // Of the four values allowed, 33 is 32 and 1 combined.
    EXPECT_TRUE(data == 64 || data == 32 || data == 1 || data == 33) << data;
  }
  // A typed face the display lacks is taken with the default character set
  // and pitch 0.
  faces->setEditText("NoSuchFaceAnywhere");
  page->OnFaceChosen();
  EXPECT_STREQ(page->EditFont().lfFaceName, "NoSuchFaceAnywhere");
  EXPECT_EQ(page->EditFont().lfCharSet, kDefaultCharSet);
  EXPECT_EQ(page->EditFont().lfPitchAndFamily, 0);
  EXPECT_EQ(sizes->count(), 16);
}

// The font-and-colour sheet: captioned after what it edits, its colour
// stored on OK only, and no Apply button.
TEST_F(FontPageTest, FontPropSheetCaptionsAndColour) {
  record.SetDefault();
  ColorValue colour = 0x0000FF;
  {
    CFontProp sheet(nullptr, &record, kFaceFilterAll, &colour);
    sheet.Initialize();
    EXPECT_EQ(sheet.windowTitle().toStdString(), "Font And Color");
    EXPECT_EQ(sheet.PageCount(), 2);
    EXPECT_TRUE(sheet.Button(kSheetApplyId)->isHidden());
    ASSERT_NE(sheet.ColorPage(), nullptr);
    sheet.SetActivePage(1);
    // The click chooses another colour on the page, but Cancel must leave the caller's variable
    // alone.
    sheet.ColorPage()->Grid().Button(2)->click();
    sheet.reject();
    EXPECT_EQ(colour, 0x0000FFu);
  }
  {
    // Without a font record there is no font page, so the colour page moves from index 1 to index
    // 0.
    CFontProp sheet(nullptr, nullptr, kFaceFilterAll, &colour);
    sheet.Initialize();
    EXPECT_EQ(sheet.windowTitle().toStdString(), "Color");
    EXPECT_EQ(sheet.FontPage(), nullptr);
    // The page's grid chooses; OK keeps what it chose.
    sheet.SetActivePage(0);
    // Cells are named by their id, counted from 19800, so this is cell 3 and OK stores entry 3 of
    // the palette.
    QPushButton* cell = sheet.ColorPage()->findChild<QPushButton*>(QString::number(19800 + 3));
    ASSERT_NE(cell, nullptr);
    cell->click();
    sheet.accept();
    EXPECT_EQ(colour, ProgramPalette()[3]);
  }
  CFontProp sheet(nullptr, &record, kFaceFilterAll, nullptr);
  // Read without a call to Initialize, so the caption is already set by the constructor.
  EXPECT_EQ(sheet.windowTitle().toStdString(), "Font");
  EXPECT_EQ(sheet.ColorPage(), nullptr);
}

// A derived template's extra buttons go when the sheet asks for that.
TEST_F(FontPageTest, FontPropHidesTheExtraButtonsOnRequest) {
  record.SetDefault();
  for (const bool hide : {false, true}) {
    CFontProp sheet(nullptr, &record, kFaceFilterAll, nullptr, nullptr, hide);
    // These buttons play the part of a derived template's extras. They are added before
    // Initialize, so that they are there when the sheet looks for them.
    for (const int id : {1348, 1349}) (new QPushButton(sheet.FontPage()))->setObjectName(QString::number(id));
    sheet.Initialize();
    // The sheet is never shown, so isVisible would be false for both buttons in both rounds;
    // isVisibleTo tells whether a button itself was hidden.
    for (const int id : {1348, 1349})
      EXPECT_EQ(sheet.FontPage()->findChild<QPushButton*>(QString::number(id))->isVisibleTo(sheet.FontPage()),
                !hide)
          << id;
  }
}

// Every face entry knows its kind, and an outline face is drawn with its
// glyph before the name.
TEST_F(FontPageTest, FaceEntriesCarryTheirKindGlyph) {
  record.SetDefault();
  Open(true);
  QComboBox* faces = page->Combo(kFontFaceCombo);
  int outline = -1;
  for (int i = 0; i < faces->count(); ++i) {
    // The kind stored with the entry must agree with the kind worked out afresh from its name.
    EXPECT_EQ(faces->itemData(i, kFaceKindRole).toInt(), FaceKindOf(faces->itemText(i)));
    if (outline < 0 && faces->itemData(i, kFaceKindRole).toInt() == kFaceOutline) outline = i;
  }
  if (outline < 0) GTEST_SKIP() << "no outline face on this display";
  QImage image(240, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = image.rect();
  option.palette.setColor(QPalette::Base, Qt::white);
  option.font = faces->font();
  option.fontMetrics = faces->fontMetrics();
  const QModelIndex index = faces->model()->index(outline, 0);
  // Paints one entry with the list's own delegate, so no popup has to be opened.
  faces->view()->itemDelegate()->paint(&painter, option, index);
  // Painting is ended before the image's pixels are read.
  painter.end();
  // Counts the pixels in the glyph's exact blue within the indent left of the name. Requiring more
  // than 10 proves that a glyph was drawn without fixing its shape.
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < kFaceNameIndent; ++x) ink += image.pixel(x, y) == qRgb(0, 0, 160);
  EXPECT_GT(ink, 10);
}

}  // namespace
}  // namespace orvx
