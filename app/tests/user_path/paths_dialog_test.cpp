// The Paths dialog as a user works it: File > Paths, folders typed and kept
// with OK (the settings file holds them), then a path set deleted and
// Cancel putting it back; the .Path button writing the lists into the
// circuit as one undo step, saved with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "desktop/windows/dialogs/paths_dlg.h"

namespace orvx::testing {
namespace {

class FolderListsPath : public UserPathFixture {};

// Works the modal Paths dialog with the steps once it is up.
void WithPathsDialog(UserPath& user, const std::function<void(QWidget*)>& steps) {
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = DialogTitled("Paths");
    if (!dialog) return;
    poll.stop();
    // Run from a posted event, not inside the timer: questions the steps
    // raise are then answered by the harness's own timer.
    QMetaObject::invokeMethod(
        qApp, [dialog, &steps] { steps(dialog); }, Qt::QueuedConnection);
  });
  poll.start();
  ASSERT_TRUE(user.ChooseMenu("File", "Paths"));
  poll.stop();
}

void Click(UserPath& user, QWidget* dialog, const QString& text) {
  QPushButton* button = Named<QPushButton>(dialog, text);
  ASSERT_NE(button, nullptr) << text.toStdString();
  user.Click(button, button->rect().center());
}

TEST_F(FolderListsPath, OkKeepsTheTypedFoldersAndCancelPutsADeletedSetBack) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  dir_.Write("mine/readme.txt", "");
  const std::string mine = dir_.Path("mine");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    int sets = -1;
    WithPathsDialog(user, [&](QWidget* dialog) {
      const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
      ASSERT_EQ(edits.size(), 4);
      for (QLineEdit* edit : edits) {
        user.Click(edit, edit->rect().center());
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(mine));
      }
      sets = dialog->findChildren<QListWidget*>().value(0)->count();
      Click(user, dialog, "OK");
    });
    EXPECT_EQ(DialogTitled("Paths"), nullptr);
    const std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
    EXPECT_NE(settings.find("ORVXDATA=" + mine), std::string::npos);
    ASSERT_GE(sets, 1);  // the start-up's own set at least

    // Deleting a set and cancelling keeps it.
    int setsAfterDelete = -1;
    WithPathsDialog(user, [&](QWidget* dialog) {
      auto* list = dialog->findChildren<QListWidget*>().value(0);
      ASSERT_EQ(list->count(), sets);
      list->item(0)->setSelected(true);
      list->setCurrentRow(0);
      Click(user, dialog, "Delete");
      setsAfterDelete = list->count();
      Click(user, dialog, "Cancel");
    });
    EXPECT_EQ(setsAfterDelete, sets - 1);
    WithPathsDialog(user, [&](QWidget* dialog) {
      EXPECT_EQ(dialog->findChildren<QListWidget*>().value(0)->count(), sets);
      EXPECT_EQ(dialog->findChildren<QLineEdit*>().value(0)->text().toStdString(), mine);
      Click(user, dialog, "Cancel");
    });
  });
  EXPECT_EQ(status, 0);
}

// A folder that does not exist is refused by OK while missing folders are
// not allowed: the message names it and the dialog stays up.
TEST_F(FolderListsPath, OkRefusesAFolderThatDoesNotExist) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string missing = dir_.Path("no/such/folder");
  const std::string existing = dir_.Path("there");
  std::filesystem::create_directories(existing);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    bool stayed = false;
    WithPathsDialog(user, [&](QWidget* dialog) {
      QCheckBox* allow = Named<QCheckBox>(dialog, "Allow folders that do not exist");
      ASSERT_NE(allow, nullptr);
      if (allow->isChecked()) user.Click(allow, QPoint(6, allow->height() / 2));
      // Data names a folder that does not exist, the other lists one that does.
      const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
      ASSERT_EQ(edits.size(), 4);
      for (int i = 0; i < 4; ++i) {
        user.Click(edits[i], edits[i]->rect().center());
        edits[i]->selectAll();
        QTest::keyClicks(edits[i], QString::fromStdString(i == 0 ? missing : existing));
      }
      // The saved path sets go (they name the program's own folders, which a
      // test build may lack), so that only the folder typed is refused.
      auto* sets = dialog->findChildren<QListWidget*>().value(0);
      ASSERT_NE(sets, nullptr);
      while (sets->count() > 0) {
        sets->item(0)->setSelected(true);
        sets->setCurrentRow(0);
        const int before = sets->count();
        Click(user, dialog, "Delete");
        if (sets->count() == before) break;
      }
      user.AnswerDialog("Orvane", "OK");
      Click(user, dialog, "OK");
      user.Pump(100);
      stayed = DialogTitled("Paths") != nullptr;
      if (stayed) Click(user, dialog, "Cancel");
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(user.DialogsAnswered());
    bool named = false;
    for (const std::string& message : user.MessagesSeen())
      named = named || message.find("The path '" + missing + "' does not exist.") != std::string::npos;
    EXPECT_TRUE(named);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadWholeFile(dir_.Path("orvx.dat")).find("ORVXDATA=" + missing), std::string::npos);
}

// File > Paths, the lists typed, .Path with Library unchecked, then Cancel:
// what .Path wrote stays in the document.
void RunDotPath(UserPath& user, bool* enabled) {
  WithPathsDialog(user, [&user, enabled](QWidget* dialog) {
    QPushButton* dotPath = Named<QPushButton>(dialog, ".Path...");
    ASSERT_NE(dotPath, nullptr);
    *enabled = dotPath->isEnabled();
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 4);
    edits[0]->setText("/data/one;/data/two");
    edits[1]->setText("/lib/one");
    // The kinds dialog: Library unchecked, the rest left checked.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* kinds = DialogTitled(".Path");
      if (!kinds) return;
      poll.stop();
      QMetaObject::invokeMethod(
          qApp,
          [&, kinds] {
            QCheckBox* library = Named<QCheckBox>(kinds, "Library");
            ASSERT_NE(library, nullptr);
            user.Click(library, QPoint(6, library->height() / 2));  // on its box
            Click(user, kinds, "OK");
          },
          Qt::QueuedConnection);
    });
    poll.start();
    user.Click(dotPath, dotPath->rect().center());
    poll.stop();
    Click(user, dialog, "Cancel");  // the document keeps what .Path wrote
  });
}

TEST_F(FolderListsPath, DotPathWritesTheCheckedListsIntoTheCircuit) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    bool enabled = false;
    RunDotPath(user, &enabled);
    ASSERT_TRUE(enabled);
    EXPECT_EQ(user.FindMenuItem("Edit", "Undo .Path").found, true);
    user.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil(
        [&] { return ReadWholeFile(file).find(".PATH DATA \"/data/two\"") != std::string::npos; }));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find(".PATH DATA \"/data/one\""), std::string::npos);
    EXPECT_EQ(saved.find(".PATH LIBRARY"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// In a SPICE text window the old statement of a kind goes and the kind is
// written at the end of the text.
TEST_F(FolderListsPath, DotPathRewritesATextWindowsStatements) {
  const std::string file = dir_.Write("deck.ckt", "* deck\r\n.PATH DATA \"/old\"\r\nR1 1 0 1k\r\n.END\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("deck.ckt") != nullptr; }));
    bool enabled = false;
    RunDotPath(user, &enabled);
    ASSERT_TRUE(enabled);
    user.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return ReadWholeFile(file).find("/data/two") != std::string::npos; }));
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(saved.find("/old"), std::string::npos);
    EXPECT_EQ(saved.rfind("* deck\r\nR1 1 0 1k\r\n.END\r\n.PATH DATA \"/data/one\"\r\n"
                          ".PATH DATA \"/data/two\"\r\n.PATH PICTURE",
                          0),
              0u)
        << saved;
  });
  EXPECT_EQ(status, 0);
}

// A folder's browse button shows the folder picture and still browses:
// the folder chosen goes into its list.
std::string ChooseMine(QWidget*, const std::string&, const std::string&) { return "/chosen/folder"; }

TEST_F(FolderListsPath, TheBrowseButtonsShowTheFolderPictureAndBrowse) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  SetFolderChooser(ChooseMine);
  bool pictured = false;
  std::string listed;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    WithPathsDialog(user, [&](QWidget* dialog) {
      auto* browse = dialog->findChild<QPushButton*>("11105");
      auto* data = dialog->findChild<QLineEdit*>(QString::number(kPathsFirstEdit));
      if (browse && data) {
        const QImage picture = browse->icon().pixmap(16, 15).toImage();
        // The folder's yellow inside its black outline, no "..." beside it.
        pictured = browse->text().isEmpty() && !picture.isNull() &&
                   QColor(picture.pixel(5, 9)) == QColor(0xF0, 0xC8, 0x18) &&
                   QColor(picture.pixel(1, 13)) == QColor(Qt::black);
        user.Click(browse, browse->rect().center());
        listed = data->text().toStdString();
      }
      Click(user, dialog, "Cancel");
    });
  });
  SetFolderChooser(nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(pictured);
  EXPECT_NE(listed.find("/chosen/folder"), std::string::npos) << listed;
}

}  // namespace
}  // namespace orvx::testing
