// The folder browser of the Paths and find-in-files dialogs: a folder
// typed into its name field is taken as typed, existing or not; an empty
// field takes the folder shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "core/tests/file_test_util.h"
#include "desktop/windows/dialogs/paths_dlg.h"

namespace orvx {
namespace {

TEST(FolderBrowser, TakesTheTypedFolderOrTheOneShown) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> app(QApplication::instance() ? nullptr : new QApplication(argc, argv));
  testing::ScratchFolder folder;
  const std::string start = folder.Dir().string();
  struct Case {
    const char* typed;
    std::string chosen;
  } cases[] = {{"not yet made", start + "/not yet made"}, {"", start}, {"/elsewhere/x", "/elsewhere/x"}};
  for (const Case& c : cases) {
    FolderBrowser browser(nullptr, "Data Path", start);
    browser.show();
    EXPECT_EQ(browser.windowTitle().toStdString(), "Data Path");
    auto* field = browser.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    field->setText(c.typed);
    browser.accept();
    EXPECT_EQ(browser.result(), QDialog::Accepted) << c.typed;
    EXPECT_EQ(browser.Chosen(), c.chosen) << c.typed;
  }
}

}  // namespace
}  // namespace orvx
