// The 2D numeric-output page without a sheet edits the stored page format,
// which the preferences file keeps as "OperatingPointFormat": it is written
// there, read back at the next start, and Defaults gives the factory one.
#include "desktop/windows/analysis/plot_sheet_defaults.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <string>

#include "catalog/analysis_kinds.h"
#include "core/profile/number_format.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/plot_view/numeric_output_page.h"
#include "desktop/plot_view/plot_sheet.h"
#include "shell/prefs/default_records.h"
#include "shell/prefs/preferences_section.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

class PlotSheetDefaultsTest : public QtAppTest {
 protected:
  void SetUp() override {
    QtAppTest::SetUp();
    SetDefaultPreferences();
    InstallPlotSheetDefaults();
  }
  void TearDown() override {
    SetPlotSheetDefaults({});
    SetDefaultPreferences();
    QtAppTest::TearDown();
  }
  static std::string WriteSection() {
    std::string text;
    SettingsFileContext f;
    f.OpenStringSink(&text);
    f.mode = 1;
    f.version = kSettingsFileVersion;
    SettingsPreferencesSection(f);
    return text;
  }
  static void ReadSection(const std::string& body) {
    SettingsFileContext f;
    ASSERT_EQ(f.OpenMemoryText(body + "[Next]\r\n"), 0);
    f.version = kSettingsFileVersion;
    SettingsPreferencesSection(f);
  }
  // The page in a preferences sheet; the page format button's label.
  static std::string PageFormatLabel(CG2DNumericOutputPage& page) {
    return page.FormatLabel(kNumOutPageFormat).toStdString();
  }
  static std::string Label(const char* spec) {
    FormatSpec f;
    SetFormatSpec(&f, spec);
    return f.GetLabel();
  }
};

TEST_F(PlotSheetDefaultsTest, ThePageFormatIsKeptInThePreferencesFile) {
  {
    CPropertySheet2 preferences("Preferences", nullptr, nullptr, nullptr);
    auto* page = new CG2DNumericOutputPage(nullptr, kKindPlot2D);
    preferences.AddPage(page);
    preferences.Initialize();
    EXPECT_EQ(PageFormatLabel(*page), Label(kFactoryOperatingPointFormat));
    page->editFormat = [](FormatSpec& spec) {
      SetFormatSpec(&spec, "2F");
      return true;
    };
    page->findChild<QPushButton*>(QString::number(kNumOutPageFormat))->click();
    preferences.accept();
  }
  const std::string written = WriteSection();
  EXPECT_NE(written.find("\r\nOperatingPointFormat=2F\r\n"), std::string::npos) << written;
  ReadSection("G2D NumOutFormatX=5F\r\n");

  // The next start: factory values first, then the file.
  SetDefaultPreferences();
  EXPECT_EQ(std::string(StoredNumericPageFormat().text), kFactoryOperatingPointFormat);
  ReadSection("OperatingPointFormat=2F\r\n");
  EXPECT_EQ(std::string(StoredNumericPageFormat().text), "2F");
  CPropertySheet2 preferences("Preferences", nullptr, nullptr, nullptr);
  auto* page = new CG2DNumericOutputPage(nullptr, kKindPlot2D);
  preferences.AddPage(page);
  preferences.Initialize();
  EXPECT_EQ(PageFormatLabel(*page), Label("2F"));
  // Defaults: the program's own formats, stored once the sheet is
  // accepted: the page's and the columns'.
  page->findChild<QPushButton*>(QString::number(kNumOutDefaults))->click();
  EXPECT_EQ(PageFormatLabel(*page), Label(kFactoryOperatingPointFormat));
  EXPECT_EQ(page->FormatLabel(kNumOutXFormat).toStdString(), Label(kFactoryNumOutFormat2D));
  preferences.accept();
  const std::string reset = WriteSection();
  EXPECT_NE(reset.find("\r\nOperatingPointFormat=3\r\n"), std::string::npos);
  EXPECT_NE(reset.find("\r\nG2D NumOutFormatX=3E\r\n"), std::string::npos);
}

}  // namespace
}  // namespace orvx
