// Fitting to standard values from the circuit window: the run over a
// schematic (its parts, its models' tolerance, its report page) as one undo
// step, the two dialogs and the settings page on screen.
#include "desktop/windows/tools/fit_standard_values_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "expr/tests/calculator_expressions.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "schematic/standard_values/combination_settings.h"
#include "shell/documents/document_factory.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/pref_combinations_page.h"

namespace orvx {
namespace {

// Installs the expression evaluator and the report host that every test here runs against. Both
// are members passed to Services by address, so TearDown clears the two pointers before the
// members are destroyed.
class FitStandardValuesDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions_);
    Services::SetReportHost(&host_);
    InitModelTypeTable();
    PrepareModelTables();
    ResetCombinationsSettings();
    dir_ = testing::MakePrivateFolder("orvx_fit_window");
    // The parts file offers three digits and one multiplier, so the only resistors to be had are
    // 1K, 1.2K and 1.5K. Neither 2.2k nor 2.7k is among them: a combination reaches them exactly,
    // as 1K+1.2K and 1.2K+1.5K, while a single part can only come near. The tests' expected values
    // all follow from this list.
    std::ofstream(dir_ / "r.res") << "Tolerance\n1%\nDigits\n1\n1.2\n1.5\nMultipliers\n1K\n";
    ResistorFitter().file = (dir_ / "r.res").string();
    CapacitorFitter().file = "";
    InductorFitter().file = "";
    resistor_.type = kFitKindResistor;
  }
  void TearDown() override {
    // The document goes first, while the services it was used with and the resistor_ definition
    // its parts point to still exist. It is null in the tests that make no schematic.
    if (schematic_) CloseAndDeleteDocument(schematic_);
    ResetCombinationsSettings();
    Services::SetReportHost(nullptr);
    Services::SetExpressions(nullptr);
    std::filesystem::remove_all(dir_);
  }

  // A schematic with the resistors R1 (2.2k, model RMOD) and R2 (2.7k TC=1m)
  // and RMOD on its Models page.
  void MakeSchematic() {
    schematic_ = NewCircuitDocument();
    ASSERT_NE(schematic_, nullptr);
    CCirThread& c = schematic_->circuit;
    r1_ = Part("R1", "2.2k");
    SetAttribute(r1_, kAttrIdModel, "RMOD");
    r2_ = Part("R2", "2.7k TC=1m");
    const int models = c.sections[0].FindPageByName("Models");
    ASSERT_GE(models, 0);
    CCirThread::SetPageText(c.sections[0].pages[models], ".MODEL RMOD RES(R=1)\r\n");
  }
  // Adds a part to section 0, the section whose pages PageText reads. The part keeps a plain
  // pointer to the fixture's resistor_, so the document must not outlive the fixture.
  ComponentItem* Part(const char* name, const char* value) {
    ComponentItem* part = schematic_->circuit.NewComponent();
    SetAttribute(part, kAttrIdPart, name);
    SetAttribute(part, kAttrIdResistance, value);
    part->place.macroInstance = 1;
    part->place.section = 0;
    part->definition = &resistor_;
    return part;
  }
  std::string PageText(const char* name) {
    const CircuitSection& s = schematic_->circuit.sections[0];
    const int page = s.FindPageByName(name);
    return page < 0 ? "<none>" : CCirThread::GetPageText(s.pages[page]);
  }

  ScopedServicesReset reset_;
  testing_doubles::CalculatorExpressions expressions_;
  doubles::RecordingReportHost host_;
  std::filesystem::path dir_;
  ComponentDef resistor_;
  CCirDoc* schematic_ = nullptr;
  ComponentItem* r1_ = nullptr;
  ComponentItem* r2_ = nullptr;
};

TEST_F(FitStandardValuesDlgTest, RunOverTheSchematicIsOneUndoStep) {
  MakeSchematic();
  const std::string models = PageText("Models");
  FitRun run(nullptr, true, true);
  ASSERT_TRUE(FitSchematicToStandardValues(*schematic_, run));
  // Both values can be met without error, so only the spelling changes, from 2.2k to 2.2K.
  // Whatever follows the value, such as TC=1m, has to survive the rewrite.
  EXPECT_STREQ(GetAttributeText(r1_, kAttrIdResistance), "2.2K");
  EXPECT_STREQ(GetAttributeText(r2_, kAttrIdResistance), "2.7K TC=1m");
  EXPECT_STREQ(GetAttributeText(r1_, AttrName(kCombinationAttribute)), "2.2K = 1K+1.2K (e=0% n=2)");
  // The file's tolerance reaches the schematic's own .MODEL text, and the
  // report its own page.
  EXPECT_NE(PageText("Models").find("LOT=1%"), std::string::npos) << PageText("Models");
  EXPECT_NE(PageText(kStandardValuesPage).find("Fit To Standard Values Command Results"), std::string::npos);
  ASSERT_NE(schematic_->CurrentUndoRecord(), nullptr);
  EXPECT_STREQ(schematic_->CurrentUndoRecord()->label, kFitUndoLabel);

  // One undo puts back every value, attribute and page (the parts are the
  // schematic's items again after the exchange).
  ASSERT_EQ(schematic_->Undo(), 0);
  std::vector<std::string> values, combinations;
  // Walks the schematic's own list instead of using r1_ and r2_, so it checks what the document
  // holds after the undo. The parts are expected in the order they were made, R1 before R2.
  for (CNode* n = schematic_->circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    values.push_back(GetAttributeText(item, kAttrIdResistance));
    combinations.push_back(GetAttributeText(item, AttrName(kCombinationAttribute)));
  }
  EXPECT_EQ(values, (std::vector<std::string>{"2.2k", "2.7k TC=1m"}));
  EXPECT_EQ(combinations, (std::vector<std::string>{"", ""}));
  // The whole page is compared with the text taken before the run, so a leftover LOT=1% or any
  // other change to the page fails here.
  EXPECT_EQ(PageText("Models"), models);
  EXPECT_EQ(PageText(kStandardValuesPage), "<none>");
}

TEST_F(FitStandardValuesDlgTest, DialogKeepsTheChoicesAndRunsTheCommand) {
  GoldenStyleScope style;
  MakeSchematic();
  CFitToStandardValuesDlg dialog(*schematic_, nullptr);
  dialog.Initialize();
  // The choices checked here are the defaults that SetUp restored with ResetCombinationsSettings;
  // settings left over from another test would break both the checks and the golden image.
  EXPECT_TRUE(dialog.Item<QRadioButton>(kFitMethodCombinations)->isChecked());
  EXPECT_TRUE(dialog.Item<QCheckBox>(kFitReportCheck)->isChecked());
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "fit_standard_values.png"));
  dialog.Item<QRadioButton>(kFitMethodSingle)->click();
  EXPECT_FALSE(dialog.Item<QRadioButton>(kFitMethodCombinations)->isChecked());
  dialog.Item<QCheckBox>(kFitReportCheck)->setChecked(false);
  // Accepting does two things: it stores the choices in FitSettings and runs the fit on the
  // schematic given to the constructor.
  dialog.accept();
  EXPECT_EQ(FitSettings().method, kFitMethodSingle);
  EXPECT_EQ(FitSettings().createReport, 0);
  // One part must now stand for 2.7k. The nearest of the three is 1.5K, 1.2k away, against 1.5k
  // for 1.2K and 1.7k for 1K. No combination text is written in this mode.
  EXPECT_STREQ(GetAttributeText(r2_, kAttrIdResistance), "1.5K TC=1m");
  EXPECT_STREQ(GetAttributeText(r1_, AttrName(kCombinationAttribute)), "");
  EXPECT_EQ(PageText(kStandardValuesPage), "<none>");  // no report asked for
}

TEST_F(FitStandardValuesDlgTest, CircuitWindowRoutesTheCommand) {
  MakeSchematic();
  CCirHostView view(schematic_, false);
  bool shown = false;
  // The command opens a modal dialog and does not return until it closes, so the timer has to be
  // set beforehand. It fires inside the dialog's own event loop and accepts it; set after
  // OnCommand, it would never be reached. The flag shows that the dialog really was the active
  // modal widget.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = dynamic_cast<CFitToStandardValuesDlg*>(QApplication::activeModalWidget())) {
      shown = true;
      dialog->accept();
    }
  });
  EXPECT_TRUE(view.Window()->OnCommand(kCmdFit));
  EXPECT_TRUE(shown);
  EXPECT_STREQ(GetAttributeText(r1_, AttrName(kCombinationAttribute)), "2.2K = 1K+1.2K (e=0% n=2)");
  // A neighbouring id that the window does not handle must be reported as not handled.
  EXPECT_FALSE(view.OnWindowCommand(kCmdFit + 1));
}

TEST_F(FitStandardValuesDlgTest, AskDialogShowsTheReport) {
  GoldenStyleScope style;
  // The report is passed in as finished text, so no schematic is needed. Its figures agree: 1.5K
  // for 1.4k is off by 0.1/1.4, about 7.1 percent. The label must show the same lines with each CR
  // LF turned into a single newline.
  CCombinationAskDlg dialog(nullptr,
                            "File = standard.res\r\nOriginal Value = 1.4k\r\nCombinations Value = 1.5K\r\n"
                            "Percent Error = 7.1\r\nNumber of parts needed = 1\r\n1.5K");
  dialog.Initialize();
  EXPECT_EQ(dialog.Item<QLabel>(kCombinationReportText)->text().toStdString(),
            "File = standard.res\nOriginal Value = 1.4k\nCombinations Value = 1.5K\nPercent Error = 7.1\n"
            "Number of parts needed = 1\n1.5K");
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "combination_ask.png"));
}

TEST_F(FitStandardValuesDlgTest, SettingsPageClampsOnOkAndRestoresOnCancel) {
  GoldenStyleScope style;
  // A fixed file name keeps the path of the private test folder out of the golden image.
  ResistorFitter().file = "standard.res";
  CPropertySheet2 sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = new CPrefCombinationsPage;
  sheet.AddPage(page);
  sheet.Initialize();
  EXPECT_EQ(page->Edit(1833)->text().toStdString(), "0.1");
  EXPECT_EQ(page->Edit(1838)->text().toStdString(), "2");
  EXPECT_EQ(page->Edit(1848)->text().toStdString(), "5");
  sheet.show();
  QApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no blinking caret
  EXPECT_TRUE(MatchesGolden(page->grab().toImage(), "standard_values_page.png"));
  // Three entries lie outside their ranges and are brought to the nearest limit on OK instead of
  // being refused: 20 parts become 10, 0 elements become 1 and an error of -1 becomes 0. The file
  // name is stored as typed.
  page->Edit(1846)->setText("20");
  page->Edit(1834)->setText("0");
  page->Edit(1833)->setText("-1");
  page->Edit(1839)->setText("other.cap");
  sheet.accept();
  EXPECT_EQ(ResistorFitter().maxPartsCount, 10);
  EXPECT_EQ(ResistorFitter().maxElements, 1);
  EXPECT_EQ(ResistorFitter().maxError, 0);
  EXPECT_EQ(CapacitorFitter().file, "other.cap");

  CPropertySheet2 again("Preferences", nullptr, nullptr, nullptr);
  auto* second = new CPrefCombinationsPage;
  again.AddPage(second);
  again.Initialize();
  second->Edit(1847)->setText("3");
  // Defaults puts 5 in the field although 10 is stored from the first sheet. Cancel must then
  // leave 10 in the settings, so neither the typed 3 nor the defaults may last.
  second->OnDefaults();
  EXPECT_EQ(second->Edit(1846)->text().toStdString(), "5");
  again.reject();
  EXPECT_EQ(ResistorFitter().maxPartsCount, 10);  // the settings it opened with
  EXPECT_EQ(CapacitorFitter().file, "other.cap");
}

}  // namespace
}  // namespace orvx
