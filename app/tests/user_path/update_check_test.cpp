// The update check as a user meets it: Help > Check for Updates against an
// update server on this machine (its version page, signed and compressed
// downloads), a group ticked off and one brought up to date through the
// download dialog, the files on disk; with no server set the dialog says
// it could not connect and offers Retry. File > Clean Up lists the
// generated files of the kinds chosen, deletes the selected ones and keeps
// the kinds marked for deletion at exit in the settings file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/files/search_paths.h"
#include "desktop/net/tests/loopback_http_server.h"
#include "shell/prefs/generated_files.h"
#include "shell/prefs/preferences_section.h"
#include "shell/tests/update_fixtures.h"

namespace orvx::testing {
namespace {

using namespace update_fixtures;

class UpdateCheckPath : public UserPathFixture {
 protected:
  void TearDown() override {
    MainWindowSettings().updateServer.clear();
    MainWindowSettings().updatePublicKey.clear();
  }
};

// Runs the steps in the modal dialog of the title once the menu item has
// opened it.
void WithDialog(UserPath& user, const QString& title, const std::string& menu, const std::string& item,
                const std::function<void(QWidget*)>& steps) {
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = DialogTitled(title);
    if (!dialog) return;
    poll.stop();
    QMetaObject::invokeMethod(
        qApp, [dialog, &steps] { steps(dialog); }, Qt::QueuedConnection);
  });
  poll.start();
  ASSERT_TRUE(user.ChooseMenu(menu, item));
  poll.stop();
}

void Click(UserPath& user, QWidget* dialog, const QString& text) {
  QPushButton* button = Named<QPushButton>(dialog, text);
  ASSERT_NE(button, nullptr) << text.toStdString();
  user.Click(button, button->rect().center());
}

std::vector<std::string> Lines(QListWidget* list) {
  std::vector<std::string> lines;
  for (int i = 0; list && i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

QListWidget* ListAt(QWidget* dialog, int index) { return dialog->findChildren<QListWidget*>().value(index); }

TEST_F(UpdateCheckPath, ManualsComeDownVerifiedAndNoServerMeansRetry) {
  const std::string circuit = Example("rc_lowpass_schematic.cir");
  std::filesystem::create_directories(dir_.Path("docs"));
  LoopbackHttpServer server;
  SigningKey key;
  const std::string manuals = Archive({{"rm11.pdf", "reference manual"}, {"ug11.pdf", "user guide"}});
  server.Set(
      "/version.html",
      {200,
       "<html><body>\r\nLatest=11.2.0.3\r\nOV11=11.2.0.3\r\nOV11MANUAL=1/1/2090\r\nOV11HELP=1/1/1990\r\n"
       "SIG manuals.tmp=" +
           key.Sign("manuals.tmp", manuals) + "\r\n</body></html>"});
  server.Set("/update/ov11/manuals.tmp", {200, Scramble(Gzip(manuals))});
  const int status = UserPath::Run(Arguments(circuit), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.FindMenuItem("Help", "Check for Updates...").enabled);

    // No server set: nothing is contacted.
    WithDialog(user, "Check for Updates", "Help", "Check for Updates...", [&](QWidget* dialog) {
      EXPECT_EQ(Named<QLabel>(dialog, "NA") != nullptr, true);
      EXPECT_EQ(Lines(ListAt(dialog, 2)), std::vector<std::string>{"COULD NOT CONNECT."});
      EXPECT_EQ(Lines(ListAt(dialog, 1)),
                std::vector<std::string>{"PLEASE MAKE SURE YOUR INTERNET CONNECTION IS ACTIVE."});
      EXPECT_NE(Named<QPushButton>(dialog, "Retry"), nullptr);
      EXPECT_FALSE(ListAt(dialog, 0)->isEnabled());
      Click(user, dialog, "Close");
    });
    EXPECT_TRUE(server.Requests().empty());

    MainWindowSettings().updateServer = server.Base();
    MainWindowSettings().updatePublicKey = key.PublicHex();
    SetPathSetting(kPathDocument, dir_.Path("docs"));
    WithDialog(user, "Check for Updates", "Help", "Check for Updates...", [&](QWidget* dialog) {
      QListWidget* groups = ListAt(dialog, 0);
      ASSERT_EQ(groups->count(), 4);
      EXPECT_EQ(groups->item(0)->text().toStdString(), "Orvane Executable (Up to Date)");
      EXPECT_EQ(groups->item(1)->text().toStdString(), "Help (Update Available)");
      EXPECT_EQ(groups->item(2)->text().toStdString(), "Manuals (Update Available)");
      EXPECT_EQ(groups->item(3)->text().toStdString(), "Sample Circuits");
      EXPECT_EQ(groups->item(1)->checkState(), Qt::Checked);
      // The help stays as it is: its tick goes with the space bar.
      const QRect help = groups->visualItemRect(groups->item(1));
      user.Click(groups->viewport(), help.center());
      QTest::keyClick(groups, Qt::Key_Space);
      ASSERT_EQ(groups->item(1)->checkState(), Qt::Unchecked);
      ASSERT_EQ(groups->item(2)->checkState(), Qt::Checked);
      Click(user, dialog, "Download");
      EXPECT_EQ(Lines(ListAt(dialog, 2)), std::vector<std::string>{});
      const std::vector<std::string> progress = Lines(ListAt(dialog, 1));
      ASSERT_FALSE(progress.empty());
      EXPECT_EQ(progress.front(), "Downloading file group Manuals");
      EXPECT_EQ(progress.back(), "Finished Updating.");
      Click(user, dialog, "Close");
    });
    EXPECT_TRUE(user.MessagesSeen().empty()) << user.MessagesSeen().front();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadWholeFile(dir_.Path("docs/rm11.pdf")), "reference manual");
  EXPECT_EQ(ReadWholeFile(dir_.Path("docs/ug11.pdf")), "user guide");
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);  // the page, the manuals, the page again
  EXPECT_EQ(requests[1].rfind("GET /update/ov11/manuals.tmp ", 0), 0u);
}

TEST_F(UpdateCheckPath, CleanupListsDeletesAndMarksKindsForTheEnd) {
  const std::string circuit = Example("rc_lowpass_schematic.cir");
  std::filesystem::create_directories(dir_.Path("data"));
  dir_.Write("data/run.TNO", "12345");
  dir_.Write("data/run.ANO", "123");
  dir_.Write("data/keep.cir", "circuit");
  const int status = UserPath::Run(Arguments(circuit), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    SetPathSetting(kPathData, dir_.Path("data"));
    WithDialog(user, "Clean Up", "File", "Clean Up...", [&](QWidget* dialog) {
      QListWidget* kinds = ListAt(dialog, 0);
      ASSERT_EQ(kinds->count(), 2);  // only kinds that have files
      EXPECT_EQ(kinds->item(0)->text().toStdString(), "TNO Transient numeric output");
      EXPECT_EQ(kinds->item(1)->text().toStdString(), "ANO AC numeric output");
      EXPECT_NE(Named<QLabel>(dialog, "0 files selected, 0 bytes"), nullptr);
      user.Click(kinds->viewport(), kinds->visualItemRect(kinds->item(0)).center());
      auto* files = dialog->findChild<QTreeWidget*>();
      ASSERT_EQ(files->topLevelItemCount(), 1);
      EXPECT_EQ(files->topLevelItem(0)->text(0).toStdString(), dir_.Path("data/run.TNO"));
      EXPECT_EQ(files->topLevelItem(0)->text(1).toStdString(), "5");
      user.Click(files->viewport(), files->visualItemRect(files->topLevelItem(0)).center());
      EXPECT_NE(Named<QLabel>(dialog, "1 files selected, 5 bytes"), nullptr);
      Click(user, dialog, "Delete");
      EXPECT_EQ(files->topLevelItemCount(), 0);
      // The AC output is marked for deletion when the program ends.
      user.Click(kinds->viewport(), kinds->visualItemRect(kinds->item(1)).center());
      QTest::keyClick(kinds, Qt::Key_Space);
      ASSERT_EQ(kinds->item(1)->checkState(), Qt::Checked);
      Click(user, dialog, "OK");
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("data/run.TNO")));
  // Deleted at exit, and the settings keep the mark.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("data/run.ANO")));
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("data/keep.cir")));
  const std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
  EXPECT_NE(settings.find("[Cleanup]\r\nANO=True\r\nShowAll=False\r\n"), std::string::npos);
  CleanupFlags() = CleanupFlagSet{};
}

// A settings file refused at start-up decides nothing: the server it names
// is never asked, no updates dialog comes up, and the user is told the file
// was kept aside while the defaults apply.
TEST_F(UpdateCheckPath, ARefusedSettingsFileNamesNoUpdateServer) {
  const std::string circuit = Example("rc_lowpass_schematic.cir");
  LoopbackHttpServer server;
  server.Set("/version.html", {200, "<html><body>\r\nLatest=99.0.0.1\r\nOV11=99.0.0.1\r\n</body></html>"});
  const std::string refused = "[Preferences]\r\nAutoCheckForUpdates=Yes\r\nUpdateServer=" + server.Base() +
                              "\r\n[Main]\r\nFileType=SOMETHING.ELSE\r\n[SHOW]\r\n";
  dir_.Write("orvx.dat", refused);
  UserPath::Start start;
  start.answers = [](UserPath& user) {
    user.AnswerDialog("Orvane", "OK");
    user.AnswerDialog("Tip of the Day", "Close");
  };
  bool updatesShown = true;
  std::vector<std::string> told;
  const int status = UserPath::Run(Arguments(circuit), start, [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(500);
    updatesShown = user.FindWindow("Check for Updates") != nullptr;
    told = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(updatesShown);
  EXPECT_TRUE(server.Requests().empty());
  bool keptSaid = false;
  for (const std::string& text : told)
    keptSaid = keptSaid || text.find("kept as " + dir_.Path("orvx.dat0")) != std::string::npos;
  EXPECT_TRUE(keptSaid);
  EXPECT_EQ(ReadWholeFile(dir_.Path("orvx.dat0")), refused);
}

}  // namespace
}  // namespace orvx::testing
