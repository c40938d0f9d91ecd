// The numeric output's file-name dialog offscreen: the proposed name shown,
// OK writing the edited name back, Cancel keeping it, and the browse filter
// of each analysis type.
// The documents come before any Qt header (whose "slots" macro they would
// meet).
#include "plots/performance/performance_doc.h"
#include "desktop/plot_view/performance_output_dlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "catalog/analysis_kinds.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class PerformanceOutputDlgTest : public QtAppTest {};

TEST_F(PerformanceOutputDlgTest, ShowsTheNameAndOkWritesItBack) {
  std::string name = "/tmp/amp Rise_Time(V(OUT),1,1,0.1,0.9) vs Temperature.TNO";
  {
    CPFMNumOutDlg dlg(nullptr, &name, kAnalysisTransient);
    dlg.Initialize();
    ASSERT_TRUE(dlg.Item<QLineEdit>(kPerformanceOutputNameEdit));
    EXPECT_EQ(dlg.Item<QLineEdit>(kPerformanceOutputNameEdit)->text().toStdString(), name);
    ASSERT_TRUE(dlg.GetDlgItem(kPerformanceOutputBrowse));
    dlg.Item<QLineEdit>(kPerformanceOutputNameEdit)->setText("/tmp/other.TNO");
    dlg.reject();
  }
  EXPECT_EQ(name.substr(0, 9), "/tmp/amp ") << "Cancel keeps the name";
  CPFMNumOutDlg dlg(nullptr, &name, kAnalysisTransient);
  dlg.Initialize();
  dlg.Item<QLineEdit>(kPerformanceOutputNameEdit)->setText("/tmp/other.TNO");
  dlg.accept();
  EXPECT_EQ(name, "/tmp/other.TNO");
  EXPECT_EQ(dlg.result(), kIdOk);
}

TEST(PerformanceOutputFilters, ByAnalysisType) {
  EXPECT_EQ(PerformanceOutputFilter(kAnalysisTransient), 10110);
  EXPECT_EQ(PerformanceOutputFilter(kAnalysisAC), 10111);
  EXPECT_EQ(PerformanceOutputFilter(kAnalysisDC), 10112);
  EXPECT_EQ(PerformanceOutputFilter(kAnalysisStability), 10110);
}

}  // namespace
}  // namespace orvx
