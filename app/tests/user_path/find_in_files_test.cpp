// Find in Files as a user does: Edit > Find in Files, a text, a pattern and
// a folder typed, Find lists the matching circuit with the totals, and
// Open shows the file that was not open in its own window; the recent
// lists reach the settings file. Clicking a line shows its file in a
// temporary window, scrolled to the match, which a new search or the
// dialog's closing takes away again.
// The model document headers come before Qt's, whose keyword macros would
// rename their members.
// clang-format off
#include "tools/model/mdl_document.h"
#include "tools/models/model_library.h"
#include "desktop/windows/documents/lbr_view.h"
#include "desktop/windows/tools/mdl_view.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/sections.h"
#include "engine/context/documents.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"

namespace orvx::testing {
namespace {

// The tests share one course: files are written under `dir_`, `UserPath::Run` starts the program
// on the low-pass schematic, and `WithFindInFiles` opens the dialog and hands its boxes to the
// steps. The steps type with `Type`, click the buttons and copy what they see into locals declared
// outside, so that it can still be checked once the dialog or the program has ended. A result list
// ends with a totals row, so one match makes two rows.
class FilesSearchPath : public UserPathFixture {};

// Works through the box's line edit, so `box` must be editable; on any other box `lineEdit()` is
// null. The click gives the edit the focus, and the old text is deleted first because a box may
// already hold a pattern or the text of the search before.
void Type(UserPath& user, QComboBox* box, const QString& text) {
  QLineEdit* edit = box->lineEdit();
  user.Click(edit, edit->rect().center());
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
  user.Pump();
}

// The dialog's editable boxes, in their order: search text, file
// patterns, folders.
struct SearchBoxes {
  QComboBox* text = nullptr;
  QComboBox* patterns = nullptr;
  QComboBox* folders = nullptr;
};
// Fills the fields in the order `findChildren` returns the boxes, so the result depends on how the
// dialog creates them. With fewer than three editable boxes the remaining fields stay null, which
// `WithFindInFiles` checks; a fourth would replace `folders`.
SearchBoxes BoxesOf(QWidget* dialog) {
  SearchBoxes boxes;
  for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
    // A box that is not editable has no line edit for `Type`, and counting it would shift the
    // boxes after it into the wrong fields.
    if (!box->isEditable()) continue;
    (!boxes.text ? boxes.text : !boxes.patterns ? boxes.patterns : boxes.folders) = box;
  }
  return boxes;
}

// Edit > Find in Files; the modal dialog is worked from a timer once it is
// up, with its boxes.
void WithFindInFiles(UserPath& user, const std::function<void(QWidget*, const SearchBoxes&)>& steps) {
  // The timer has to run before the menu is chosen: the modal dialog keeps `ChooseMenu` from
  // returning, and its event loop is what delivers the ticks. The lambda may capture by reference
  // because `poll` and `steps` live until this function returns.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = DialogTitled("Find in Files");
    // Ticks that come before the dialog is up do nothing, and the next one looks again.
    if (!dialog) return;
    // Stopped before the steps run, because they process events themselves; a further tick would
    // find the dialog still up and start the same steps a second time inside the first.
    poll.stop();
    const SearchBoxes boxes = BoxesOf(dialog);
    // A failed assertion here leaves just this lambda, so the steps are skipped while the caller
    // carries on; the callers' own checks must therefore fail on untouched results.
    ASSERT_TRUE(boxes.text && boxes.patterns && boxes.folders);
    steps(dialog, boxes);
  });
  poll.start();
  ASSERT_TRUE(user.ChooseMenu("Edit", "Find in Files"));
  poll.stop();
}

TEST_F(FilesSearchPath, FindListsTheMatchAndOpenShowsTheFile) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string other = Example("diode_rectifier_schematic.cir");
  // A near miss for the pattern: `*.cir` must not take in `.cirx`, which the total of 2 files
  // searched confirms, the two example circuits being the ones counted.
  dir_.Write("notes.cirx", "OUT\n");
  std::string folder = dir_.Path("");
  // The folder is typed without its closing slash, as a user would write it.
  if (folder.back() == '/') folder.pop_back();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    std::vector<std::string> lines;
    // Starts as true so that the check after the dialog fails if the steps never got as far as
    // reading the button.
    bool stopEnabledBefore = true;
    WithFindInFiles(user, [&](QWidget* dialog, const SearchBoxes& boxes) {
      QComboBox *text = boxes.text, *patterns = boxes.patterns, *folders = boxes.folders;
      EXPECT_EQ(patterns->itemText(0), "*.cir");  // the default patterns, newest first
      Type(user, text, "DRECT");
      Type(user, patterns, "*.cir");
      Type(user, folders, QString::fromStdString(folder));
      QPushButton* find = Named<QPushButton>(dialog, "Find");
      QPushButton* stop = Named<QPushButton>(dialog, "Stop");
      ASSERT_TRUE(find && stop);
      stopEnabledBefore = stop->isEnabled();
      user.Click(find, find->rect().center());
      auto* results = dialog->findChild<QListWidget*>();
      ASSERT_NE(results, nullptr);
      // The texts are copied because the list belongs to the dialog and the checks come after it.
      for (int i = 0; i < results->count(); ++i) lines.push_back(results->item(i)->text().toStdString());
      ASSERT_FALSE(lines.empty());
      // The row is made current and also selected, so the choice does not depend on the list's
      // selection mode.
      results->setCurrentRow(0);
      results->item(0)->setSelected(true);
      QPushButton* open = Named<QPushButton>(dialog, "Open");
      ASSERT_NE(open, nullptr);
      user.Click(open, open->rect().center());
    });
    EXPECT_FALSE(stopEnabledBefore);
    ASSERT_EQ(lines.size(), 2u);
    // The row starts with the full path of the file; what follows it is left unchecked.
    EXPECT_EQ(lines[0].substr(0, other.size()), other);
    // `rfind` with position 0 tests for a prefix, so the time taken, which differs from run to
    // run, stays out of the comparison.
    EXPECT_EQ(lines[1].rfind("Total files found=1 Total files searched=2 Time=", 0), 0u) << lines[1];
    EXPECT_TRUE(
        user.WaitUntil([&] { return user.FindWindow("diode_rectifier_schematic") != nullptr; }, 5000));
    // Leaving the program writes the settings, with the lists just used.
    user.AnswerDialog("Orvane", "Yes");
    // The answer to the closing question is set up beforehand, since choosing Exit may not return
    // until that question is answered.
    ASSERT_TRUE(user.ChooseMenu("File", "Exit"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }));
  });
  EXPECT_EQ(status, 0);
  // Read after `Run` has returned, when the program has written its settings; entry 1 of both
  // lists is what was typed last.
  const std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
  EXPECT_NE(settings.find("Text_1=DRECT"), std::string::npos);
  EXPECT_NE(settings.find("Types_1=*.cir"), std::string::npos);
}

// The editor of a text window's text page.
CTxtEdit* TextEditorOf(QWidget* window) {
  // Each step passes a null on, so a null window, another kind of view or a missing page gives
  // null rather than a crash. The caller may hand over the result of `FindWindow` unchecked.
  auto* frame = dynamic_cast<CMDIFrame*>(window);
  auto* doc = frame && frame->view ? dynamic_cast<CCTDoc*>(frame->view->Document()) : nullptr;
  CircuitPage* page = doc ? doc->TextPage(0, 0) : nullptr;
  return page ? page->textWindow : nullptr;
}

TEST_F(FilesSearchPath, ClickingALineShowsItsFileInATemporaryWindow) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  Example("diode_rectifier_schematic.cir");
  std::string deck = "* a deck\r\n";
  for (int line = 2; line < 40; ++line) deck += line == 20 ? "V1 1 0 NEEDLE\r\n" : "R1 1 0 1k\r\n";
  dir_.Write("deck.ckt", deck);
  std::string folder = dir_.Path("");
  if (folder.back() == '/') folder.pop_back();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    bool deckShown = false, deckGoneWithNewSearch = false, circuitShown = false;
    // The -1 values cannot match the expected ones, so a missing editor shows up as failed checks
    // below.
    int firstLine = -1;
    std::int64_t selectionStart = -1, selectionEnd = -1;
    WithFindInFiles(user, [&](QWidget* dialog, const SearchBoxes& boxes) {
      QComboBox *text = boxes.text, *patterns = boxes.patterns, *folders = boxes.folders;
      auto* results = dialog->findChild<QListWidget*>();
      QPushButton* find = Named<QPushButton>(dialog, "Find");
      ASSERT_TRUE(results && find);
      auto clickLine = [&](int row) {
        // `visualItemRect` is in the viewport's coordinates, so the click goes to the viewport and
        // not to the list itself.
        const QRect rect = results->visualItemRect(results->item(row));
        user.Click(results->viewport(), rect.center());
      };
      // Typed in lower case while the deck has capitals, so the match also needs a search that
      // ignores case.
      Type(user, text, "needle");
      Type(user, patterns, "*.ckt");
      Type(user, folders, QString::fromStdString(folder));
      user.Click(find, find->rect().center());
      // One match and the totals; the assertion also makes sure row 0 exists before it is clicked.
      ASSERT_EQ(results->count(), 2);
      clickLine(0);
      QWidget* window = user.FindWindow("deck.ckt");
      deckShown = window != nullptr;
      if (CTxtEdit* editor = TextEditorOf(window)) {
        firstLine = editor->FirstVisibleLine();
        editor->GetSelection(&selectionStart, &selectionEnd);
      }
      // A new search takes the temporary window away.
      Type(user, text, "DRECT");
      Type(user, patterns, "*.cir");
      user.Click(find, find->rect().center());
      deckGoneWithNewSearch = user.WaitUntil([&] { return user.FindWindow("deck.ckt") == nullptr; }, 3000);
      ASSERT_EQ(results->count(), 2);
      clickLine(0);
      circuitShown = user.FindWindow("diode_rectifier_schematic") != nullptr;
      QPushButton* close = Named<QPushButton>(dialog, "Close");
      ASSERT_NE(close, nullptr);
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(deckShown);
    // The match's line (19 from 0) six lines below the top, the match selected.
    EXPECT_EQ(firstLine, 13);
    // The offset counts both characters of each line end: 10 for the first line, 18 lines of 11,
    // then 7 before the text, which gives 215, and the selection ends at 221.
    const std::int64_t at = static_cast<std::int64_t>(deck.find("NEEDLE"));
    EXPECT_EQ(selectionStart, at);
    EXPECT_EQ(selectionEnd, at + 6);
    EXPECT_TRUE(deckGoneWithNewSearch);
    EXPECT_TRUE(circuitShown);
    // The circuit shown for a line goes with the dialog.
    EXPECT_TRUE(
        user.WaitUntil([&] { return user.FindWindow("diode_rectifier_schematic") == nullptr; }, 3000));
    // The schematic the program was started with was not opened by a result line, so it must
    // outlast the dialog.
    EXPECT_NE(user.FindWindow("rc_lowpass_schematic"), nullptr);
  });
  EXPECT_EQ(status, 0);
}

// A text only an analysis window holds (a curve's Y expression) gives the
// Limits line of the file, which cannot be shown.
TEST_F(FilesSearchPath, ALimitsRowGivesTheAnalysisLine) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  // The copy sits alone in its own folder, so the original beside that folder is not searched and
  // the totals read 1 found and 1 searched.
  std::filesystem::create_directory(dir_.Path("lib"));
  const std::string copy = dir_.Write("lib/copy.cir", ReadWholeFile(file));
  std::vector<std::string> lines;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    WithFindInFiles(user, [&](QWidget* dialog, const SearchBoxes& boxes) {
      QComboBox *text = boxes.text, *patterns = boxes.patterns, *folders = boxes.folders;
      Type(user, text, "v(in)");
      Type(user, patterns, "*.cir");
      Type(user, folders, QString::fromStdString(dir_.Path("lib")));
      QPushButton* find = Named<QPushButton>(dialog, "Find");
      ASSERT_NE(find, nullptr);
      user.Click(find, find->rect().center());
      auto* results = dialog->findChild<QListWidget*>();
      for (int i = 0; results && i < results->count(); ++i)
        lines.push_back(results->item(i)->text().toStdString());
      QPushButton* close = Named<QPushButton>(dialog, "Close");
      ASSERT_NE(close, nullptr);
      user.Click(close, close->rect().center());
    });
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 2u) << lines.back();
  EXPECT_EQ(lines[0], copy + "\tTransient Limits");
  EXPECT_EQ(lines[1].rfind("Total files found=1 Total files searched=1", 0), 0u) << lines[1];
}

// A model library's and a model program's lines show their windows at the
// model and the part found.
TEST_F(FilesSearchPath, ModelLibraryAndProgramLinesShowTheirEntry) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::filesystem::create_directory(dir_.Path("models"));
  {
    PrepareModelTables();
    CLBRDoc library;
    // The text goes into the last of the three models, and below into the second of two parts, so
    // a window that merely opened at its first entry would fail the checks.
    for (const char* name : {"D1N4148", "Q2N2222", "Q2N3904"}) {
      LibraryModel* model = library.AddNewModel(1);
      ASSERT_NE(model, nullptr);
      std::snprintf(model->name, kLibraryNameSize, "%s", name);
      if (model->memo)
        std::strcpy(model->memo, std::strcmp(name, "Q2N3904") == 0 ? "a bench needle part" : "");
    }
    ASSERT_EQ(library.WriteLibraryFile(dir_.Path("models/parts.lbr")), 0);
    CMDLDoc program;
    MdlPart* first = program.AddPart();
    MdlPart* second = program.AddPart();
    ASSERT_TRUE(first && second);
    first->name = "DIODE1";
    second->name = "BJT1";
    second->author = "Needle Lab";
    ASSERT_EQ(program.WriteFile(dir_.Path("models/parts.mdl")), 0);
  }
  std::string shownModel, shownPart, markedMemo;
  bool memoShowsMark = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    WithFindInFiles(user, [&](QWidget* dialog, const SearchBoxes& boxes) {
      Type(user, boxes.text, "needle");
      Type(user, boxes.patterns, "*.lbr;*.mdl");
      Type(user, boxes.folders, QString::fromStdString(dir_.Path("models")));
      QPushButton* find = Named<QPushButton>(dialog, "Find");
      auto* results = dialog->findChild<QListWidget*>();
      ASSERT_TRUE(find && results);
      user.Click(find, find->rect().center());
      // Stops one short of the count to leave out the totals row; an empty list gives no pass at
      // all.
      for (int row = 0; row + 1 < results->count(); ++row) {
        const QRect rect = results->visualItemRect(results->item(row));
        user.Click(results->viewport(), rect.center());
        // Looks through the windows after every click and tells them apart by the type of their
        // view, so it does not matter whether the library or the program is listed first.
        for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
          auto* frame = dynamic_cast<CMDIFrame*>(w);
          if (!frame || !frame->isVisible()) continue;
          if (auto* view = dynamic_cast<CLBRView*>(frame->view); view && view->CurrentModel()) {
            shownModel = view->CurrentModel()->name;
            // The memo field holding the text: its selection is on screen
            // while the focus stays in the result list.
            for (QLineEdit* edit : view->findChildren<QLineEdit*>()) {
              // The field is recognised by its whole text, as the view may hold several line
              // edits.
              if (edit->text() != "a bench needle part") continue;
              markedMemo = edit->selectedText().toStdString();
              const QImage picture = edit->grab().toImage();
              // The focus is in the result list, so the field paints its selection in the inactive
              // highlight colour. One pixel of exactly that colour is enough and ends both loops;
              // `selectedText` alone would not show that the mark is visible.
              const QColor highlight = edit->palette().color(QPalette::Inactive, QPalette::Highlight);
              for (int y = 0; y < picture.height() && !memoShowsMark; ++y)
                for (int x = 0; x < picture.width() && !memoShowsMark; ++x)
                  memoShowsMark = picture.pixelColor(x, y) == highlight;
            }
          }
          if (auto* view = dynamic_cast<CMDLView*>(frame->view); view && view->Engine().Part())
            shownPart = view->Engine().Part()->name;
        }
      }
      QPushButton* close = Named<QPushButton>(dialog, "Close");
      ASSERT_NE(close, nullptr);
      user.Click(close, close->rect().center());
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shownModel, "Q2N3904");
  EXPECT_EQ(markedMemo, "needle");
  EXPECT_TRUE(memoShowsMark);
  EXPECT_EQ(shownPart, "BJT1");
}

}  // namespace
}  // namespace orvx::testing
