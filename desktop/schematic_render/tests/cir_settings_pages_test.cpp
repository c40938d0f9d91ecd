// The document sheet's settings pages offscreen: which pages each document
// kind gets, the view page's clamping and its measurement rule, the
// shape-group order, Cancel on the format page, the dialect radios and
// OK marking the document changed.
#include "desktop/schematic_render/cir_settings_pages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "circuit/cir_thread.h"
#include "circuit/tests/circuit_fixture.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/toolbar_page.h"
#include "desktop/schematic_render/cir_color_font_page.h"
#include "desktop/schematic_render/cir_prop_sheet.h"

namespace orvx {
namespace {

class CirSettingsPagesTest : public QtAppTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so this member is constructed before and
  // destroyed after every test body.
  ScopedCircuitServicesReset reset_;
};

// Relies on the controls being named by their decimal id. The result is null when no child has
// both that name and type T, so a wrong type looks the same as a missing control.
template <class T>
T* Control(QWidget* page, int id) {
  return page->findChild<T*>(QString::number(id));
}

// QLineEdit::setText emits neither textEdited nor editingFinished, so both are sent by hand, in
// the order a user typing and then leaving the field would cause.
void Type(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->textEdited(text);
  emit edit->editingFinished();
}

TEST_F(CirSettingsPagesTest, CircuitsHaveSevenPagesAndTextDocumentsFour) {
  testing_support::DocPtr circuit(NewCircuitDocument());
  testing_support::DocPtr text(NewSpiceTextDocument());
  ASSERT_TRUE(circuit && text);
  CCirPropSheet big(circuit.get(), nullptr);
  ASSERT_EQ(big.PageCount(), 7);
  // The other tests pass these positions to SetActivePage: 2 before using the dialect page, 3 the
  // format page, 4 the view page and 5 the info page. A change of order has to be carried over to
  // those calls.
  const int templates[7] = {438, 2840, 301, 3421, 3401, 2800, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(big.Page(i)->TemplateId(), templates[i]) << i;
  EXPECT_EQ(big.Page(6), big.ToolBarPage());
  CCirPropSheet small(text.get(), nullptr);
  ASSERT_EQ(small.PageCount(), 4);
  EXPECT_EQ(small.Page(0), small.ColourPage());
  EXPECT_EQ(small.Page(1), small.SpiceTypePage());
  EXPECT_EQ(small.Page(2), small.InfoPage());
  EXPECT_EQ(small.Page(3), small.ToolBarPage());
  // A text document's sheet has no view page, so its accessor gives null and callers must allow
  // for that.
  EXPECT_EQ(small.ViewPage(), nullptr);
}

TEST_F(CirSettingsPagesTest, ViewIntervalsAreClampedWhenTheEditIsLeft) {
  struct Case {
    int edit;
    const char* typed;
    const char* kept;
  };
  // The bold grid is held to 1 to 500. Graph paper is held to 2 to 500, and a 9 becomes 8 although
  // it lies inside that range, so limiting the range alone would not pass.
  for (const Case c : {Case{kViewBoldGridEdit, "0", "1"}, Case{kViewBoldGridEdit, "750", "500"},
                       Case{kViewBoldGridEdit, "-3", "1"}, Case{kViewGraphPaperEdit, "1", "2"},
                       Case{kViewGraphPaperEdit, "9", "8"}, Case{kViewGraphPaperEdit, "600", "500"}}) {
    // A new document for each case keeps one case's stored interval out of the next.
    testing_support::DocPtr doc(NewCircuitDocument());
    CCirPropSheet sheet(doc.get(), nullptr);
    sheet.Initialize();
    sheet.SetActivePage(4);
    auto* edit = Control<QLineEdit>(sheet.ViewPage(), c.edit);
    ASSERT_NE(edit, nullptr);
    Type(edit, QString::fromLatin1(c.typed));
    // Checked before accept(), because the correction belongs to leaving the edit and not to OK.
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.kept)) << c.typed;
    sheet.accept();
    const CircuitWindowLayout& l = doc->fileSettings.layout;
    EXPECT_EQ(c.edit == kViewBoldGridEdit ? l.gridUser : l.graphPaper, QString::fromLatin1(c.kept).toInt());
  }
}

TEST_F(CirSettingsPagesTest, RmsCollectionForcesVoltagesAndItsDisplayFallsBack) {
  testing_support::DocPtr doc(NewCircuitDocument());
  CCirPropSheet sheet(doc.get(), nullptr);
  sheet.Initialize();
  sheet.SetActivePage(4);
  QWidget* page = sheet.ViewPage();
  auto* rms = Control<QCheckBox>(page, kViewRmsCheck);
  auto* voltage = Control<QCheckBox>(page, kViewVoltageCheck);
  auto* showRms = Control<QRadioButton>(page, kViewFirstMeasureRadio + 1);
  ASSERT_TRUE(rms && voltage && showRms);
  EXPECT_FALSE(showRms->isEnabled());
  // click() emits clicked as a mouse click does, which setChecked() would not. It also does
  // nothing on a disabled button, so the click on showRms below counts only because RMS collection
  // is on by then.
  rms->click();
  EXPECT_TRUE(voltage->isChecked());
  EXPECT_FALSE(voltage->isEnabled());
  EXPECT_TRUE(showRms->isEnabled());
  showRms->click();
  EXPECT_EQ(sheet.ViewPage()->Shown().measure, 1);
  // Switching collection off takes away the quantity being displayed: measure goes from 1 back to
  // 0. The voltage box is unlocked but keeps its tick.
  rms->click();
  EXPECT_TRUE(voltage->isEnabled());
  EXPECT_TRUE(voltage->isChecked()) << "stays as forced";
  EXPECT_EQ(sheet.ViewPage()->Shown().measure, 0) << "back to the last value";
  // Collecting RMS again does not bring its display back, so the document ends with calcRMS 1 and
  // displayMeasure 0.
  rms->click();
  sheet.accept();
  const CircuitWindowLayout& l = doc->fileSettings.layout;
  EXPECT_EQ(l.calcRMS, 1);
  EXPECT_EQ(l.calcVoltage, 1);
  EXPECT_EQ(l.displayMeasure, 0);
}

TEST_F(CirSettingsPagesTest, ShapeGroupsMoveWithinTheListOnly) {
  testing_support::DocPtr doc(NewCircuitDocument());
  doc->shapeGroups = {"Main", "Euro", "US"};
  CCirPropSheet sheet(doc.get(), nullptr);
  sheet.Initialize();
  sheet.SetActivePage(4);
  CCirViewPage* page = sheet.ViewPage();
  auto* list = Control<QListWidget>(page, kViewGroupList);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(1)->text(), "2) Euro");
  // The first row cannot go up and the last cannot go down; both clicks leave the order alone. The
  // later Up from row 2 swaps Euro and US, and the selection moves along to row 1.
  list->setCurrentRow(0);
  Control<QPushButton>(page, kViewGroupUp)->click();
  EXPECT_EQ(page->Shown().shapeGroups, (std::vector<std::string>{"Main", "Euro", "US"}));
  list->setCurrentRow(2);
  Control<QPushButton>(page, kViewGroupDown)->click();
  EXPECT_EQ(page->Shown().shapeGroups, (std::vector<std::string>{"Main", "Euro", "US"}));
  Control<QPushButton>(page, kViewGroupUp)->click();
  EXPECT_EQ(list->item(1)->text(), "2) US") << "numbers follow";
  EXPECT_EQ(list->currentRow(), 1);
  sheet.accept();
  EXPECT_EQ(doc->shapeGroups, (std::vector<std::string>{"Main", "US", "Euro"}));
}

TEST_F(CirSettingsPagesTest, CancelAfterAFormatChangeRestoresAllFour) {
  testing_support::DocPtr doc(NewCircuitDocument());
  FormatSpec* f = doc->fileSettings.numberFormats;
  const char* texts[4] = {"4", "5E", "3", "6F"};
  // Four different texts, so a format restored to the wrong slot would be noticed.
  for (int i = 0; i < 4; ++i) SetFormatSpec(&f[i], texts[i]);
  {
    CCirPropSheet sheet(doc.get(), nullptr);
    sheet.Initialize();
    sheet.SetActivePage(3);
    sheet.FormatPage()->SetFormat(2, "7G");
    sheet.FormatPage()->OnDefaults();  // the document takes the program defaults at once
    sheet.reject();
  }
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(f[i].text, texts[i]) << i;
  {
    CCirPropSheet sheet(doc.get(), nullptr);
    sheet.Initialize();
    sheet.SetActivePage(3);
    // Only a change of the label is asked for, so the exact look of its sample is left open.
    auto* label = Control<QLabel>(sheet.FormatPage(), kCirFormatLabels[2]);
    ASSERT_NE(label, nullptr);
    const QString before = label->text();
    sheet.FormatPage()->SetFormat(2, "7G");
    EXPECT_NE(label->text(), before);
    sheet.accept();
  }
  EXPECT_STREQ(f[2].text, "7G");
}

TEST_F(CirSettingsPagesTest, DialectRadiosAndInfoSwitchesEditTheDocument) {
  testing_support::DocPtr doc(NewCircuitDocument());
  // Set before the sheet is built, so the page opens on this dialect. The radio ids are themselves
  // the values stored in spiceType.
  doc->fileSettings.spiceType = 19607;
  CCirPropSheet sheet(doc.get(), nullptr);
  sheet.Initialize();
  sheet.SetActivePage(2);
  EXPECT_TRUE(Control<QRadioButton>(sheet.SpiceTypePage(), 19607)->isChecked());
  sheet.SpiceTypePage()->Choose(19602);
  sheet.SetActivePage(5);
  auto* system = Control<QCheckBox>(sheet.InfoPage(), 2803);
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->isChecked());
  system->click();
  sheet.accept();
  EXPECT_EQ(doc->fileSettings.spiceType, 19602);
  EXPECT_EQ(doc->infoPageFlags[kInfoPageSystem], 0);
  EXPECT_EQ(doc->infoPageFlags[kInfoPageShown], 1);
}

TEST_F(CirSettingsPagesTest, OkMarksTheDocumentChangedCancelDoesNot) {
  for (bool ok : {true, false}) {
    testing_support::DocPtr doc(NewCircuitDocument());
    // Cleared first so that the flag's final value comes from the sheet. Nothing is edited: OK
    // alone marks the document.
    doc->modified = false;
    CCirPropSheet sheet(doc.get(), nullptr);
    sheet.Initialize();
    ok ? sheet.accept() : sheet.reject();
    EXPECT_EQ(doc->modified, ok);
  }
}

TEST_F(CirSettingsPagesTest, InfoDefaultsAndSaveAsDefaultUseTheKindsDefaults) {
  // These defaults outlive the sheet and OnSaveAsDefault overwrites them, so they are copied here
  // and put back at the end. The checks in between are EXPECTs, which carry on after a failure and
  // so still reach that step.
  const InfoPageFlags kept = TextInfoPageDefaults();
  InfoPageFlags flags{};
  // The sheet is given pointers to these locals. Declared before it, they are destroyed after it.
  PointI position{-1, -1};
  int active = 0;
  CPropertySheet2 sheet("Info", &position, nullptr, &active);
  auto* info = new CCTInfoPage(&flags, 2, false);
  CCTInfoPage& page = *info;
  sheet.AddPage(info);
  sheet.Initialize();
  page.OnDefaults();
  EXPECT_EQ(page.Shown(), TextInfoPageDefaults());
  // OnDefaults has just switched the component counts on, so this click turns them off and 0 is
  // what gets saved. The circuit defaults must stay at 1.
  Control<QCheckBox>(&page, 2810)->click();
  page.OnSaveAsDefault();
  EXPECT_EQ(TextInfoPageDefaults()[kInfoPageComponentCounts], 0);
  EXPECT_EQ(CircuitInfoPageDefaults()[kInfoPageComponentCounts], 1);
  TextInfoPageDefaults() = kept;
  sheet.reject();
  EXPECT_EQ(flags, InfoPageFlags{}) << "Cancel puts back what the page found";
}

}  // namespace
}  // namespace orvx
