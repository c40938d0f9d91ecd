// The file dialogs: filter lists, the name checks on OK, File Open's preview.
// Regenerate the preview image: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenImages
#include "desktop/gui/file_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/files/document_files.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Routes reports to a recording double, so a test can count the messages a refused name raises
// without a real dialog opening.
class FileDialogsTest : public QtAppTest {
 protected:
  void SetUp() override {
    reports.mainWindow = true;
    Services::SetReportHost(&reports);
  }
  ScopedServicesReset services;
  doubles::RecordingReportHost reports;
};

TEST_F(FileDialogsTest, FilterListsInTheFrameworksForm) {
  // Labels and patterns alternate between the bars. The first label already shows its pattern and
  // is kept as it is; "Both" has none, so its patterns are added in brackets, with the semicolon
  // turned into the space Qt expects.
  EXPECT_EQ(QtFilterList("Circuit Files (*.cir)|*.cir|Both|*.cir;*.mac|"),
            (QStringList{"Circuit Files (*.cir)", "Both (*.cir *.mac)"}));
  EXPECT_TRUE(QtFilterList("no bars").isEmpty());
}

TEST_F(FileDialogsTest, CheckedDialogRefusesAnotherExtensionAndStaysOpen) {
  testing::ScratchFolder scratch;
  CCheckedFileDialog dialog(nullptr, false, "Circuits (*.cir;*.mac)|*.cir;*.mac|", "Save");
  dialog.setDirectory(QString::fromStdString(scratch.Dir().string()));
  dialog.selectFile("amp.txt");
  dialog.accept();
  // A QDialog starts with result 0 and accept() would make it Accepted, so 0 here shows that the
  // dialog refused to close.
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(dialog.lastMessage, "File name must have an 'cir' or 'mac' extension.");
  ASSERT_EQ(reports.dialogs.size(), 1u);
  dialog.selectFile("amp.mac");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FileDialogsTest, AnInvalidNameIsCleanedOnceAndShownAgain) {
  testing::ScratchFolder scratch;
  CCheckedFileDialog dialog(nullptr, false, "Circuits (*.cir)|*.cir|", "Save");
  dialog.setDirectory(QString::fromStdString(scratch.Dir().string()));
  // The characters <, > and | are dropped, which leaves "abc.cir". The first OK only puts the
  // cleaned name in the field, so the user can see it before a second OK takes it.
  dialog.selectFile("a<b>|c.cir");
  dialog.accept();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(dialog.TypedName(), "abc.cir");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The chosen name is the full path in the dialog's folder, while TypedName gives just the
  // field's text.
  EXPECT_EQ(dialog.ChosenName(), scratch.Path("abc.cir"));
}

TEST_F(FileDialogsTest, SaveAsRefusesAWrongCircuitExtensionAndCompletesABareName) {
  testing::ScratchFolder scratch;
  CTypedFileDialog dialog(nullptr, kTypedSave, "Circuit Files (*.cir)|*.cir|", "Save As");
  // With this kind set, the message below names MAC although the filter lists only *.cir, so the
  // allowed extensions do not come from the filter.
  dialog.kind = 1;
  dialog.setDirectory(QString::fromStdString(scratch.Dir().string()));
  dialog.selectFile("x.txt");
  EXPECT_FALSE(dialog.ValidateName());
  EXPECT_EQ(dialog.lastMessage, "File name must have an 'CIR' or 'MAC' extension.");
  dialog.selectFile("amp");
  std::string name;
  // The completed path is returned through the pointer. The earlier call passes none, so the check
  // can also be made without asking for the name.
  EXPECT_TRUE(dialog.ValidateName(&name));
  EXPECT_EQ(name, scratch.Path("amp.cir"));  // the default extension of the filter
  EXPECT_EQ(dialog.kind, 1);
}

TEST_F(FileDialogsTest, AFilterChangeCarriesTheTypedExtensionsLetterCase) {
  testing::ScratchFolder scratch;
  CTypedFileDialog dialog(nullptr, kTypedSave, "Circuit (*.cir)|*.cir|Macro (*.mac)|*.mac|", "Save As");
  dialog.setDirectory(QString::fromStdString(scratch.Dir().string()));
  for (const auto& [typed, renamed] : {std::pair{"amp.cir", "amp.mac"}, {"AMP.CIR", "AMP.MAC"}}) {
    // The name is selected again in each round, because the filter change of the round before has
    // rewritten it.
    dialog.selectFile(typed);
    // Filters count from 1, so 2 is the Macro entry.
    dialog.OnFilterChange(2);
    EXPECT_EQ(dialog.TypedName(), renamed);
  }
}

TEST_F(FileDialogsTest, FileNameDialogTrimsTheNameAndReturnsTheCheckBox) {
  std::string path = "old.txt";
  CFileNameDlg dialog(nullptr, "Export", path, 2);
  // Set before Initialize, which carries the value to the check box; accept reads the box back
  // into the same field.
  dialog.check = 1;
  dialog.Initialize();
  EXPECT_EQ(dialog.windowTitle(), "Export");
  auto* edit = dialog.Item<QLineEdit>(116);
  auto* box = dialog.Item<QCheckBox>(2902);
  ASSERT_TRUE(edit && box);
  EXPECT_EQ(edit->text(), "old.txt");
  EXPECT_TRUE(box->isChecked());
  edit->setText("  new.txt ");
  box->setChecked(false);
  dialog.accept();
  // The dialog was given the string itself, so accept writes the trimmed text into the caller's
  // variable.
  EXPECT_EQ(path, "new.txt");
  EXPECT_EQ(dialog.check, 0);
}

TEST_F(FileDialogsTest, FileOpenPreviewShowsACircuitAndOnlyANoticeForAProtectedOne) {
  testing::ScratchFolder scratch;
  const std::string amp = scratch.Write("amp.cir", "* Amplifier\nR1 1 0 1k\nC1 1 0 1u\n");
  // The length must be given: "CRP", the zero byte and "secret" make 10 characters, and without it
  // the string would end after "CRP".
  const std::string locked = scratch.Write("locked.cir", std::string("CRP\0secret", 10));
  COpenDocumentsDialog dialog(nullptr, "Circuit Files (*.cir)|*.cir|");
  dialog.ShowPreview(amp);
  EXPECT_EQ(dialog.PreviewTitle(), "amp.cir");
  EXPECT_TRUE(dialog.PreviewText().startsWith("* Amplifier\nR1 1 0 1k"));
  dialog.ShowPreview(scratch.Write("notes.txt", "text"));  // not a circuit: unchanged
  EXPECT_EQ(dialog.PreviewTitle(), "amp.cir");
  dialog.ShowPreview(locked);
  EXPECT_EQ(dialog.PreviewTitle(), "Password Protected");
  EXPECT_EQ(dialog.PreviewText(), "locked.cir is as Password Protected file");
  EXPECT_EQ(dialog.PreviewText().indexOf("secret"), -1);
}

// A circuit window the preview host opens; closing it is recorded.
class FakePreviewHost final : public IFilePreviewHost {
 public:
  // Records the path even when it refuses. A nonzero answer goes to the code with a null window;
  // otherwise the new view is a child of the given parent.
  QWidget* OpenCircuitPreview(const std::string& path, QWidget* parent, int* code) override {
    opened.push_back(path);
    *code = answer;
    if (answer) return nullptr;
    auto* view = new QLabel("schematic", parent);
    view->setObjectName("circuitView");
    return view;
  }
  void ClosePreview(QWidget* view) override {
    ++closed;
    // Deleting a child widget also takes it off its parent, so the dialog does not delete it a
    // second time.
    delete view;
  }
  std::vector<std::string> opened;
  int closed = 0;
  int answer = 0;
};

TEST_F(FileDialogsTest, PreviewShowsTheCircuitWindowAndClosesItWithTheDialog) {
  testing::ScratchFolder scratch;
  FakePreviewHost host;
  // The host is a local object installed by address, so it is removed at the end, after the block
  // has destroyed the dialog that uses it.
  SetFilePreviewHost(&host);
  const std::string amp = scratch.Write("amp.cir", "* Amplifier\n");
  const std::string other = scratch.Write("other.cir", "* Other\n");
  {
    COpenDocumentsDialog dialog(nullptr, "Circuit Files (*.cir)|*.cir|");
    dialog.ShowPreview(amp);
    ASSERT_NE(dialog.previewDocument, nullptr);
    EXPECT_EQ(dialog.previewDocument->parentWidget(), dialog.Preview());
    dialog.ShowPreview(other);  // the previous preview document goes first
    // The one closed window is amp's; the window for other is open at this point.
    EXPECT_EQ(host.closed, 1);
    host.answer = 13509;  // the reader found a protected file
    // Closes the window for other, the second close, and gets no new one because the host refuses.
    dialog.ShowPreview(amp);
    EXPECT_EQ(dialog.previewDocument, nullptr);
    EXPECT_EQ(dialog.PreviewTitle(), "Password Protected");
    host.answer = 0;
    dialog.ShowPreview(amp);
    // Closes the window opened by the line above, which brings the count to 3.
    dialog.reject();
    EXPECT_EQ(dialog.previewDocument, nullptr);
    EXPECT_EQ(host.closed, 3);
  }
  // Four calls but only three windows: the third call was the refused one.
  EXPECT_EQ(host.opened, (std::vector<std::string>{amp, other, amp, amp}));
  // Unchanged after the dialog's destruction, so a window closed by reject is not closed again.
  EXPECT_EQ(host.closed, 3);
  SetFilePreviewHost(nullptr);
}

TEST_F(FileDialogsTest, FileOpenHelpButtonShowsTheOpenFileTopic) {
  doubles::RecordingHelp help;
  Services::SetHelp(&help);
  COpenDocumentsDialog dialog(nullptr, "Circuit Files (*.cir)|*.cir|");
  auto* button = dialog.findChild<QPushButton*>("helpButton");
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(help.topics, (std::vector<int>{57601}));
}

TEST_F(FileDialogsTest, PictureFilterListsTheCodecsAfterAnAllImagesEntry) {
  const std::string open = PictureFormatFilter(1);
  // Searching backwards from position 0 can match only at the start, so this checks how the filter
  // begins.
  ASSERT_EQ(open.rfind("All Image Files (", 0), 0u) << open;
  EXPECT_NE(open.find("PNG (*.png)|*.png|"), std::string::npos);
  const std::vector<std::string> list = ExtensionListFromFilter(open);
  EXPECT_NE(std::find(list.begin(), list.end(), "png"), list.end());
  EXPECT_NE(std::find(list.begin(), list.end(), "bmp"), list.end());
  EXPECT_NE(PictureFormatFilter(0).find("*.png"), std::string::npos);
  // Icons are read but not offered for saving.
  EXPECT_EQ(BuildPictureFilter(kFilterPictureSave).find("*.ico"), std::string::npos);
  EXPECT_EQ(BuildPictureFilter(kFilterPictureSave), PictureFormatFilter(0));
  // The extension is compared without regard to case, and the file need not exist.
  EXPECT_EQ(IsImageFileName("/x/y.PNG"), 1);
  EXPECT_EQ(IsImageFileName("/x/y.cir"), 0);
}

TEST_F(FileDialogsTest, NameBoxFindsTheLongestTypedPrefixInTheList) {
  testing::ScratchFolder scratch;
  // "b" fits two of these names and "br" only one, so the result shows how much of the typed text
  // was matched.
  for (const char* name : {"alpha.cir", "beta.cir", "bravo.cir"}) scratch.Write(name, "*");
  CTypedFileDialog dialog(nullptr, kTypedOpen, "Circuit Files (*.cir)|*.cir|", "Open");
  dialog.setDirectory(QString::fromStdString(scratch.Dir().string()));
  auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(dialog.nameBox, nullptr);
  // The list fills in the background.
  QElapsedTimer waited;
  waited.start();
  edit->setText("b");
  // An empty answer means the list has no match yet. Events are processed so that the background
  // listing can arrive, and the limit of five seconds keeps a failure from hanging the run.
  while (dialog.nameBox->OnKeyUp().empty() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  edit->setText("BRz");  // no "brz": "br" finds bravo
  EXPECT_EQ(dialog.nameBox->OnKeyUp(), "bravo.cir");
  edit->setText("zeta");
  EXPECT_EQ(dialog.nameBox->OnKeyUp(), "");
  edit->setText("a");
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(edit, &release);  // the watched field: no crash, same search
  EXPECT_EQ(dialog.nameBox->OnKeyUp(), "alpha.cir");
}

TEST_F(FileDialogsTest, GoldenImagesFileOpenPreview) {
  // Another font would change the pixels, so the test stops here rather than compare an image that
  // cannot match.
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  // Declared before the dialog, so the style stays in force until the dialog is gone.
  GoldenStyleScope style;
  testing::ScratchFolder scratch;
  const std::string amp = scratch.Write("amp.cir", "* Amplifier\nR1 1 0 1k\nC1 1 0 1u\nV1 1 0 AC 1\n");
  COpenDocumentsDialog dialog(nullptr, "Circuit Files (*.cir)|*.cir|");
  dialog.ShowPreview(amp);
  QWidget* preview = dialog.Preview();
  // Font and size are fixed and the style is applied before the grab, since the widget is never
  // shown and the image depends on all three.
  preview->setFont(GoldenFont(12));
  preview->setFixedSize(220, 160);
  preview->ensurePolished();
  EXPECT_TRUE(MatchesGolden(preview->grab().toImage(), "file_open_preview.png"));
}

}  // namespace
}  // namespace orvx
