/*
 * Runs the update check, the download of update groups and the cleanup window against a loopback
 * HTTP server. The fixture points process-wide settings (internet client, message sink, update
 * server) at its own members, so a test has to publish its pages with server_.Set before the code
 * under test asks for them. GetWebInfo turns the version page into an UpdateInfo, which the
 * installer takes together with an environment whose download callback runs the real transfer. The
 * dialog tests work through item ids, and two of them also compare the window with a stored
 * picture.
 */
#include "desktop/windows/tools/update_dialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/net/http_client.h"
#include "desktop/net/tests/loopback_http_server.h"
#include "shell/prefs/preferences_section.h"
#include "shell/tests/update_fixtures.h"
#include "shell/update/download_transfer.h"

namespace orvx {
namespace {

using namespace update_fixtures;
using testing::LoopbackHttpServer;

class UpdateDialogsTest : public QtAppTest {
 protected:
  // The globals receive the addresses of fixture members, so they are valid for the length of one
  // test and have to be set anew for the next.
  void SetUp() override {
    SetInternet(&client_);
    Services::SetMessages(&messages_);
    MainWindowSettings().updateServer = server_.Base();
  }
  // Runs before the members are destroyed: the globals let go of client_ and messages_ while both
  // still exist, and no later test inherits this server's address.
  void TearDown() override {
    SetInternet(nullptr);
    Services::SetMessages(nullptr);
    MainWindowSettings().updateServer.clear();
  }
  HttpClient client_;
  LoopbackHttpServer server_;
  doubles::RecordingMessages messages_;
  ScratchFolder dir_;
};

// Without any window: the page read over HTTP, then the help archive
// fetched by the transfer, verified and extracted into a program folder.
TEST_F(UpdateDialogsTest, HeadlessCheckAndHelpDownloadOverHttp) {
  SigningKey key;
  const std::string help = Archive({{"ov11.chm", "chm"}, {"help.ov11", "help"}, {"tip.ov11", "tips"}});
  // The signature is made over the plain archive, whereas the server hands out
  // Scramble(Gzip(help)). Both layers have to come off before the bytes can match it.
  server_.Set("/version.html", {200,
                                "<HTML><BODY>\nLatest=11.2.0.3\nOV11=11.2.0.3\nOV11MANUAL=1/1/2000\n"
                                "OV11HELP=2/3/2004\nSIG help.tmp=" +
                                    key.Sign("help.tmp", help) + "\n</BODY></HTML>",
                                -1, true});
  server_.Set("/update/ov11/help.tmp", {200, Scramble(Gzip(help))});
  UpdateInfo info;
  GetWebInfo(info);
  EXPECT_EQ(info.connected, 1);
  EXPECT_EQ(info.product.text, "11.2.0.3");
  EXPECT_EQ(info.latest.text, "11.2.0.3");
  EXPECT_EQ(info.helpCurrent, 0);  // no help file here
  EXPECT_EQ(info.signatures.size(), 1u);
  EXPECT_NE(server_.Requests().front().find("User-Agent: VersionRequest\r\n"), std::string::npos);

  std::vector<std::string> progress, errors;
  UpdateLines lines;
  lines.progress = [&](const std::string& t) { progress.push_back(t); };
  lines.error = [&](const std::string& t) { errors.push_back(t); };
  UpdateEnvironment env;
  env.programFolder = dir_.path();
  env.publicKey = key.PublicHex();
  env.download = [](const std::string& url, const std::string& local, const std::string& label) {
    TransferJob job;
    job.url = url;
    job.localPath = local;
    job.label = label;
    job.file = std::fopen(local.c_str(), "wb");
    // Starts as a failure, so a transfer that never reports completion counts as one. The value is
    // read as soon as RunTransfer returns, so the event has to fire before that.
    int result = -1;
    TransferEvents events;
    events.complete = [&](int code, const std::string&) { result = code; };
    RunTransfer(job, events);
    return result == 0;
  };
  UpdateInstaller installer(env, lines, info);
  // Both groups start ticked and the failing one comes last, which is why the last progress line
  // below is the failure text although the help went through.
  std::vector<UpdateInstaller::Group> groups = {{kGroupHelp, "Help (Update Available)", true},
                                                {kGroupManuals, "Manuals (Update Available)", true}};
  installer.OnDownload(groups, 0);
  EXPECT_EQ(dir_.Read("ov11.chm"), "chm");
  EXPECT_EQ(dir_.Read("help.ov11"), "help");
  EXPECT_EQ(dir_.Read("tip.ov11"), "tips");
  // The manuals are not on the server (404): that group fails.
  EXPECT_EQ(errors, std::vector<std::string>{"Download aborted."});
  EXPECT_EQ(progress.back(), "Download Failed.");
  // The ticks carry the outcome back: an installed group loses its tick, a failed one keeps it and
  // stays selected.
  EXPECT_FALSE(groups[0].checked);
  EXPECT_TRUE(groups[1].checked);
}

TEST_F(UpdateDialogsTest, DownloadDialogFetchesUnscrambledOrReportsTheStatus) {
  const std::string content(3000, 'd');
  // Scrambled but not gzipped: the transfer itself undoes the scrambling, so the local file must
  // equal the 3000 plain bytes.
  server_.Set("/update/ov11/help.tmp", {200, Scramble(content)});
  CHttpDownloadDlg download(nullptr);
  download.url = UpdateUrl("/update/ov11/help.tmp");
  download.localPath = dir_ / "Temp.xxx";
  download.label = "Help (Update Available)";
  EXPECT_EQ(download.DoModal(), kIdOk);
  EXPECT_EQ(dir_.Read("Temp.xxx"), content);
  EXPECT_EQ(download.windowTitle().toStdString(), "100% download");
  EXPECT_TRUE(messages_.messages.empty());

  // No page is set for this path, so the server answers 404. The dialog must then end with cancel,
  // leave no local file behind and give exactly one message.
  CHttpDownloadDlg missing(nullptr);
  missing.url = UpdateUrl("/update/ov11/manuals.tmp");
  missing.localPath = dir_ / "Temp2.xxx";
  missing.label = "Manuals";
  EXPECT_EQ(missing.DoModal(), kIdCancel);
  EXPECT_FALSE(dir_.Has("Temp2.xxx"));
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_NE(messages_.messages[0].text.find("The update server answered with status 404"), std::string::npos)
      << messages_.messages[0].text;
}

TEST_F(UpdateDialogsTest, UpdatesDialogShowsTheGroupsAsTheUserSeesThem) {
  server_.Set("/version.html", {200,
                                "<body>\nLatest=12.0.0.1\nOV11=11.2.0.4\nOV11MANUAL=1/1/2090\n"
                                "OV11HELP=1/1/2090\n</body>"});
  // Declared before the dialog, so the style is in force while the window is built and outlives
  // it.
  const GoldenStyleScope style;
  CUpdatesDlg dialog(nullptr, 0);
  dialog.Initialize();
  EXPECT_TRUE(dialog.Connected());
  auto* groups = dialog.Item<QListWidget>(kUpdatesGroups);
  ASSERT_EQ(groups->count(), 4);
  EXPECT_EQ(groups->item(0)->text().toStdString(), "Orvane Executable (Update Available)");
  EXPECT_EQ(groups->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.Item<QLabel>(kUpdatesLatestVersion)->text().toStdString(), "12.0.0.1");
  EXPECT_EQ(dialog.Item<QLabel>(kUpdatesProductVersion)->text().toStdString(), "11.2.0.4");
  EXPECT_EQ(dialog.Item<QPushButton>(kUpdatesDownload)->text().toStdString(), "&Download");
  // Nothing ticked: nothing to download.
  for (int i = 0; i < groups->count(); ++i) groups->item(i)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(dialog.Item<QPushButton>(kUpdatesDownload)->isEnabled());
  // The tick goes on row 3 and the current row is 2, so the picture shows the two states apart.
  groups->item(3)->setCheckState(Qt::Checked);
  groups->setCurrentRow(2);
  dialog.show();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "updates_dialog.png"));
}

// With "ShowAll" every kind is listed, its tick from the flags; an empty
// selection totals 0 files and 0 bytes.
TEST_F(UpdateDialogsTest, CleanupDialogShowsEveryKindAsTheUserSeesIt) {
  const CleanupFolders folders{dir_.path(), dir_.path(), dir_.path()};
  // Takes the address of the local above, which has to stay alive until the reset at the end of
  // the test.
  SetCleanupFoldersForTest(&folders);
  CleanupFlags().showAll = 1;
  // Rows follow the flag index when every kind is listed: flag 1 is expected as the tick on row 1.
  CleanupFlags().deleteAtExit[1] = 1;
  {
    const GoldenStyleScope style;
    CCleanupDlg dialog(nullptr);
    dialog.Initialize();
    auto* kinds = dialog.Item<QListWidget>(kCleanupKinds);
    ASSERT_EQ(kinds->count(), kGeneratedFileKindCount);
    EXPECT_EQ(kinds->item(1)->checkState(), Qt::Checked);
    // Row 1 is ticked, yet the total is zero because all three folders are the scratch folder,
    // into which this test writes nothing.
    EXPECT_EQ(dialog.Item<QLabel>(kCleanupTotal)->text().toStdString(), "0 files selected, 0 bytes");
    dialog.show();
    EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "cleanup_dialog.png"));
  }
  // The inner block has already destroyed the dialog, so nothing in it can still use the folders.
  // The flags are global too and go back to their defaults for the tests that follow.
  SetCleanupFoldersForTest(nullptr);
  CleanupFlags() = CleanupFlagSet{};
}

}  // namespace
}  // namespace orvx
