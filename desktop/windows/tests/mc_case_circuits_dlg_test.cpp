// The Monte Carlo case-circuit dialog without circuit windows: a listing
// without cases, a listing whose circuit is nowhere, and the listing the
// dialog starts with. (Opening case circuits runs in the desktop tests.)
#include "desktop/windows/analysis/mc_case_circuits_dlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "core/files/search_paths.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class McCaseCircuitsDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    reports.mainWindow = true;
    Services::SetReportHost(&reports);
  }
  void TearDown() override {
    Services::SetReportHost(nullptr);
    McCaseListingName().clear();
  }
  // The dialog's report of a message naming the file.
  bool Reported(const std::string& words, const std::string& file) const {
    for (const MessageRecord& m : reports.dialogs) {
      const std::string all = m.text + " " + m.formattedText + " " + m.fileName;
      if (all.find(words) != std::string::npos && all.find(file) != std::string::npos) return true;
    }
    return false;
  }
  doubles::RecordingReportHost reports;
  testing::ScratchFolder dir;
};

TEST_F(McCaseCircuitsDlgTest, BadListingsAndMissingCircuitsAreReported) {
  dir.Write("empty.TNO", "no cases here\r\n");
  dir.Write("lost.TNO", "Monte Carlo Case 1\r\nv(out)>1 occurred for the following parameters:\r\n");
  McCaseListingName() = dir.Path("empty.TNO");
  CLoadMonteCarloFileDlg dialog(nullptr);
  dialog.Initialize();  // the remembered listing is read at once
  auto* list = dialog.Item<QListWidget>(kMcCaseList);
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(dialog.Item<QPushButton>(kMcCaseSelectAll)->isEnabled());
  EXPECT_FALSE(dialog.Item<QPushButton>(kIdOk)->isEnabled());
  EXPECT_TRUE(Reported("no Monte Carlo cases", "empty.TNO"));

  // A listing that cannot be read lists nothing and says nothing.
  reports.dialogs.clear();
  dialog.Item<QLineEdit>(kMcCaseFile)->setText(QString::fromStdString(dir.Path("gone.TNO")));
  dialog.BuildList();
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(reports.dialogs.empty());

  // lost.cir exists nowhere: nothing is made and the circuit is named.
  dialog.Item<QLineEdit>(kMcCaseFile)->setText(QString::fromStdString(dir.Path("lost.TNO")));
  dialog.BuildList();
  ASSERT_EQ(list->count(), 1);
  EXPECT_TRUE(dialog.Item<QPushButton>(kMcCaseSelectAll)->isEnabled());
  dialog.OnCommand(kMcCaseSelectAll);
  EXPECT_TRUE(dialog.Item<QPushButton>(kIdOk)->isEnabled());
  dialog.accept();
  EXPECT_TRUE(dialog.Made().empty());
  EXPECT_TRUE(Reported("could not be opened", "lost.CIR"));
  EXPECT_EQ(McCaseListingName(), dir.Path("lost.TNO")) << "the next opening starts with it";
}

// A listing whose circuit is neither beside it nor open finds it along the
// search folders, whatever the case of its extension there.
TEST_F(McCaseCircuitsDlgTest, ListingCircuitIsLookedUpInTheSearchFolders) {
  std::filesystem::create_directories(dir.Dir() / "lib");
  std::filesystem::create_directories(dir.Dir() / "out");
  const std::string circuit = dir.Write("lib/amp.cir", "amp\r\n");
  const std::string listing = dir.Write("out/amp.TNO", "");
  const std::string savedData = PathSetting(kPathData);
  EXPECT_TRUE(LocateMcListingCircuit(listing).path.empty());
  SetPathSetting(kPathData, dir.Path("lib"));
  const McListingCircuit found = LocateMcListingCircuit(listing);
  SetPathSetting(kPathData, savedData);
  EXPECT_EQ(found.open, nullptr);
  EXPECT_EQ(std::filesystem::path(found.path), std::filesystem::path(circuit));
  // One beside the listing comes first.
  const std::string beside = dir.Write("out/amp.CIR", "amp\r\n");
  SetPathSetting(kPathData, dir.Path("lib"));
  EXPECT_EQ(LocateMcListingCircuit(listing).path, beside);
  SetPathSetting(kPathData, savedData);
}

}  // namespace
}  // namespace orvx
