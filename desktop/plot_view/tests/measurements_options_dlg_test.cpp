// The measurements options dialog offscreen: default file names stored as
// it opens, the delimiter radios both ways, and OK writing the set.
// The documents come before any Qt header (whose "slots" macro they would
// meet).
#include "engine/context/documents.h"
#include "desktop/plot_view/measurements_options_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "desktop/gui/tests/qt_test_app.h"
#include "plots/measurements/measurement_options.h"

namespace orvx {
namespace {

// Drives a measurements options dialog over one plot document and reads the document's measurement
// set directly after each step. The plot points to a text document whose path supplies the stem of
// the default file names. Constructing the dialog already changes the set, while edits in the
// controls reach it through accept. The last test checks the two delimiter conversions without a
// dialog.
class MeasurementsOptionsTest : public QtAppTest {
 protected:
  void SetUp() override {
    circuit.pathName = "/tmp/orvx_options/amp.cir";
    plot.ownerDoc = &circuit;
    std::snprintf(format.text, sizeof format.text, "3");
    format.Parse();
  }
  CCTDoc circuit{2};  // a text document
  CG2DDoc plot{0};
  FormatSpec format;
};

TEST_F(MeasurementsOptionsTest, OpeningStoresDefaultNamesAndOkWritesTheSet) {
  MeasurementSet& set = plot.measurementSet;
  set.delimiter = '|';
  set.generateMeasureText = 1;
  {
    CMeasurementsOptionsDlg dlg(nullptr, &format, &plot);
    // The names are checked between construction and Initialize, so the constructor alone must
    // have stored them. The search accepts whatever directory comes before the name.
    EXPECT_NE(set.performanceFileName.find("amp_Performance.txt"), std::string::npos) << set.performanceFileName;
    EXPECT_NE(set.measureFileName.find("amp_Measure.txt"), std::string::npos);
    dlg.Initialize();
    ASSERT_TRUE(dlg.Item<QRadioButton>(kDelimOther));
    EXPECT_TRUE(dlg.Item<QRadioButton>(kDelimOther)->isChecked());
    EXPECT_EQ(dlg.Item<QLineEdit>(kDelimOtherEdit)->text(), "|");
    EXPECT_TRUE(dlg.Item<QCheckBox>(kGenerateMeasureText)->isChecked());
    dlg.reject();
  }
  EXPECT_FALSE(set.measureFileName.empty()) << "the defaults stay after Cancel";

  CMeasurementsOptionsDlg dlg(nullptr, &format, &plot);
  dlg.Initialize();
  dlg.Item<QLineEdit>(kDelimOtherEdit)->clear();  // "other" without a character: a blank
  dlg.Item<QCheckBox>(kGeneratePerformanceWorkbook)->setChecked(true);
  dlg.Item<QCheckBox>(kGenerateMeasureText)->setChecked(false);
  dlg.Item<QLineEdit>(kPerformanceFileEdit)->setText("  /tmp/orvx_options/p.txt ");
  // setText moves no focus, so the handler is called by hand; it trims the blanks around the path.
  dlg.OnKillFocusPerformanceFile();
  EXPECT_EQ(dlg.Item<QLineEdit>(kPerformanceFileEdit)->text(), "/tmp/orvx_options/p.txt");
  dlg.accept();
  EXPECT_EQ(set.delimiter, ' ');
  EXPECT_EQ(set.generatePerformanceWorkbook, 1);
  EXPECT_EQ(set.generateMeasureText, 0);
  EXPECT_EQ(set.performanceFileName, "/tmp/orvx_options/p.txt");
  EXPECT_TRUE(set.performanceFileNameFromUser);
  // Only the performance name was edited, so the measure name still counts as a default.
  EXPECT_FALSE(set.measureFileNameFromUser);
}

TEST(MeasurementDelimiters, RadiosAndCharacters) {
  const std::pair<char, int> cases[] = {
      {'\t', kDelimTab}, {';', kDelimSemicolon}, {',', kDelimComma}, {' ', kDelimBlank}, {'#', kDelimOther}};
  // Each pair is checked both ways. '#' has no radio of its own, so it comes back from the edit
  // text, which the four fixed radios ignore.
  for (const auto& [c, radio] : cases) {
    EXPECT_EQ(DelimiterRadio(c), radio);
    EXPECT_EQ(DelimiterOfRadio(radio, "#"), c);
  }
  EXPECT_EQ(DelimiterOfRadio(kDelimOther, ""), ' ');
}

}  // namespace
}  // namespace orvx
