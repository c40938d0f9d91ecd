// The model library window over a fixture library of NPN and D models: the
// type it opens on, the name list, the grid's columns by width and the bold
// cells (golden image); typed values, a refused value, Add, Delete with its
// question, Copy within the library, Pack and the export as text.
#include "desktop/windows/documents/lbr_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "tools/models/library_text.h"
#include "shell/documents/io_document.h"

namespace orvx {
namespace {

constexpr int kDiode = 1, kNpn = 2;

// Save As answers with the proposed name.
class KeepNameHost final : public IIODocumentHost {
 public:
  void SaveAsDialog(CIODoc*, std::string&, const std::string&, int) override {}
};

class LbrViewTest : public QtAppTest {
 protected:
  static void SetUpTestSuite() {
    QtAppTest::SetUpTestSuite();
    PrepareModelTables();
  }
  void SetUp() override {
    Services::SetMessages(&messages);
    Services::SetDialogs(&dialogs);
    Services::SetQuestions(&questions);
    // The fixture: two NPN models (one with a value off its default) and
    // a diode.
    CLBRDoc fixture;
    for (const char* name : {"Q1", "Q2"}) {
      LibraryModel* m = fixture.AddNewModel(kNpn);
      std::snprintf(m->name, sizeof m->name, "%s", name);
    }
    fixture.FindModelOfType(kNpn, 0)->values[ModelParamIndex(kNpn, "BF")] = 250;
    std::snprintf(fixture.AddNewModel(kDiode)->name, kLibraryNameSize, "D1");
    path = dir.Path("fixture.lbr");
    ASSERT_EQ(fixture.WriteLibraryFile(path), 0);
  }
  void Open(int width, int height) {
    doc = new CLBRFileDoc;
    doc->pathName = path;
    ASSERT_EQ(doc->library.ReadLibraryFile(path, true), 0);
    view = std::make_unique<CLBRView>(doc);
    view->resize(width, height);
    view->show();
    QApplication::processEvents();
    view->LoadFromDocument();
  }
  void TearDown() override {
    view.reset();
    delete doc;
    Services::SetDialogs(nullptr);
    Services::SetQuestions(nullptr);
    Services::SetMessages(nullptr);
    ShowBinningSetting() = 0;
  }
  template <class T>
  T* Control(int id) const {
    return view->findChild<T*>(QString::number(id));
  }
  // Types into a value cell and leaves it, as a user tabs on.
  void TypeIntoCell(int cell, const char* text) {
    QLineEdit* e = view->ValueCell(cell);
    e->setFocus();
    e->setText(text);
    Control<QLineEdit>(kLbrName)->setFocus();
    QApplication::processEvents();
  }
  int CellOf(const char* parameter) const {
    for (int i = 0; i < view->VisibleCells(); ++i)
      if (view->NameCell(i)->text() == parameter) return i;
    return -1;
  }
  doubles::RecordingMessages messages;
  doubles::ScriptedDialogs dialogs;
  doubles::FixedAnswers questions;
  testing::ScratchFolder dir;
  std::string path;
  CLBRFileDoc* doc = nullptr;
  std::unique_ptr<CLBRView> view;
};

TEST_F(LbrViewTest, OpensOnTheFullestTypeWithItsListAndAGridByWidth) {
  GoldenStyleScope style;
  Open(1000, 560);
  EXPECT_EQ(view->CurrentType(), kNpn);
  EXPECT_EQ(Control<QComboBox>(kLbrTypeSelector)->currentData().toInt(), kNpn);
  auto* list = Control<QListWidget>(kLbrNameList);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Q1");
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(Control<QLineEdit>(kLbrName)->text(), "Q1");
  EXPECT_EQ(view->Columns(), 4);
  EXPECT_GT(view->VisibleCells(), 0);
  EXPECT_EQ(view->VisibleCells() % 4, 0);
  // Cell i sits in column i mod 4; BF off its default is bold, IS is not.
  EXPECT_EQ(view->ValueCell(1)->y(), view->ValueCell(0)->y());
  EXPECT_GT(view->ValueCell(4)->y(), view->ValueCell(0)->y());
  const int bf = CellOf("BF"), is = CellOf("IS");
  ASSERT_GE(bf, 0);
  ASSERT_GE(is, 0);
  EXPECT_EQ(view->ValueCell(bf)->text(), "250");
  EXPECT_TRUE(view->ValueCell(bf)->font().bold());
  EXPECT_FALSE(view->ValueCell(is)->font().bold());
  // The binning box is for the BSIM types only; Delete, Copy and Find act
  // on the selected model.
  EXPECT_FALSE(Control<QCheckBox>(kLbrShowBinning)->isVisible());
  EXPECT_TRUE(Control<QPushButton>(kLbrDelete)->isEnabled());
  EXPECT_TRUE(MatchesGolden(view->grab().toImage(), "lbr_view_npn.png"));
  // Narrower windows take fewer columns.
  const int wide = view->width();
  for (int columns = 3; columns >= 1; --columns) {
    int w = wide;
    while (w > 100 && view->Columns() > columns) view->resize(w -= 20, view->height());
    EXPECT_EQ(view->Columns(), columns) << w;
  }
  // Another type: the diode's list.
  view->SwitchToType(kDiode);
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(Control<QLineEdit>(kLbrName)->text(), "D1");
}

TEST_F(LbrViewTest, TypedValuesAreStoredOrPutBack) {
  Open(1000, 360);
  LibraryModel* q1 = view->CurrentModel();
  const int bf = CellOf("BF"), level = CellOf("LEVEL");
  ASSERT_GE(bf, 0);
  ASSERT_GE(level, 0);
  TypeIntoCell(bf, "120");
  EXPECT_EQ(q1->values[ModelParamIndex(kNpn, "BF")], 120);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->lastEditChanged);
  // A LEVEL of another type is refused with a message; the cell shows
  // the stored value again.
  const std::string before = view->ValueCell(level)->text().toStdString();
  TypeIntoCell(level, "3");
  EXPECT_EQ(view->ValueCell(level)->text().toStdString(), before);
  EXPECT_FALSE(doc->lastEditChanged);
  EXPECT_EQ(messages.messages.size(), 1u);
  // A name with blanks and dots is cleaned; the list follows.
  auto* name = Control<QLineEdit>(kLbrName);
  name->setFocus();
  name->setText("Q 1.x");
  view->ValueCell(0)->setFocus();
  QApplication::processEvents();
  EXPECT_STREQ(q1->name, "Q_1_x");
  EXPECT_EQ(Control<QListWidget>(kLbrNameList)->item(0)->text(), "Q_1_x");
  // Up and Down move through the grid by rows.
  view->ValueCell(4)->setFocus();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(view->ValueCell(4), &down);
  EXPECT_TRUE(view->ValueCell(8)->hasFocus());
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(view->ValueCell(8), &up);
  EXPECT_TRUE(view->ValueCell(4)->hasFocus());
  QKeyEvent page(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QApplication::sendEvent(view->ValueCell(4), &page);
  EXPECT_GT(view->ScrollRow(), 0) << view->VisibleCells() << " " << view->Columns();
}

// A BSIM3 model: its binning parameters hidden until Show Binning is
// checked, which lengthens the scroll range; a hidden one asked for by
// Find reports itself hidden.
TEST_F(LbrViewTest, ShowBinningShowsTheBsimBinningParameters) {
  constexpr int kBsim3N = 36;
  Open(1000, 360);
  view->SwitchToType(kBsim3N);
  Control<QPushButton>(kLbrAdd)->click();
  auto* box = Control<QCheckBox>(kLbrShowBinning);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isChecked());
  int binning = -1;
  for (int i = 0; i < ListedParamCount(kBsim3N) && binning < 0; ++i)
    if (ModelParamRecord(kBsim3N, i)->Flags & kParamBinning) binning = i;
  ASSERT_GE(binning, 0);
  auto* bar = Control<QScrollBar>(kLbrScrollBar);
  const int hiddenRange = bar->maximum();
  EXPECT_TRUE(view->FocusParameter(binning));
  box->click();
  EXPECT_EQ(ShowBinningSetting(), 1);
  EXPECT_GT(bar->maximum(), hiddenRange);
  EXPECT_FALSE(view->FocusParameter(binning));
  EXPECT_TRUE(QApplication::focusWidget() &&
              QApplication::focusWidget()->objectName().toInt() >= kLbrCellValue);
}

TEST_F(LbrViewTest, AddDeleteCopyPackAndExport) {
  Open(1000, 560);
  auto* list = Control<QListWidget>(kLbrNameList);
  // Add: "New" at the end, selected.
  Control<QPushButton>(kLbrAdd)->click();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(2)->text(), "New");
  EXPECT_EQ(list->currentRow(), 2);
  // Delete asks first: Cancel keeps the model, OK removes it.
  questions.answer = 2;
  Control<QPushButton>(kLbrDelete)->click();
  EXPECT_EQ(list->count(), 3);
  questions.answer = 1;
  Control<QPushButton>(kLbrDelete)->click();
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentRow(), 1);
  ASSERT_EQ(questions.asked.size(), 2u);
  EXPECT_EQ(questions.asked.back(), "Delete the model New?\n");
  // Copy Q1 within the library twice: Q1_copy, then Q1_copy1.
  list->setCurrentRow(0);
  dialogs.editText = [&](InputRequest& r) {
    EXPECT_EQ(r.text, "Q1");
    EXPECT_EQ(r.text2, path);
  };
  Control<QPushButton>(kLbrCopy)->click();
  list->setCurrentRow(0);
  Control<QPushButton>(kLbrCopy)->click();
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(2)->text(), "Q1_copy");
  EXPECT_EQ(list->item(3)->text(), "Q1_copy1");
  EXPECT_EQ(doc->library.FindModelOfType(kNpn, 3)->values[ModelParamIndex(kNpn, "BF")], 250);
  // Pack drops a later model of the same name.
  std::snprintf(doc->library.FindModelOfType(kNpn, 3)->name, kLibraryNameSize, "Q2");
  Control<QPushButton>(kLbrPack)->click();
  EXPECT_EQ(list->count(), 3);
  // Export as text: the written file is opened as a text document.
  KeepNameHost host;
  SetIODocumentHost(&host);
  std::string opened;
  LibraryExport().openTextDocument = [&](const std::string& p) { opened = p; };
  EXPECT_TRUE(view->DispatchCommand(kCmdLibraryToText));
  SetIODocumentHost(nullptr);
  LibraryExport().openTextDocument = nullptr;
  EXPECT_EQ(opened, dir.Path("fixture.LIB"));
  const std::string text = testing::ReadBytes(opened);
  EXPECT_NE(text.find(".MODEL Q1 NPN"), std::string::npos) << text;
  EXPECT_NE(text.find(".MODEL D1 D"), std::string::npos) << text;
  // Save writes the library; reading it back gives the packed list.
  ASSERT_EQ(doc->SaveToPath(nullptr), 0);
  EXPECT_FALSE(doc->IsModified());
  CLBRDoc saved;
  ASSERT_EQ(saved.ReadLibraryFile(path, true), 0);
  EXPECT_EQ(saved.CountModelsOfType(kNpn), 3);
}

// Copy into a library that cannot be read: the reader's report, then
// nothing; the file is left as it was.
TEST_F(LbrViewTest, CopyIntoAnUnreadableLibraryStopsAfterTheReport) {
  const std::string broken = dir.Path("broken.lbr");
  dir.Write("broken.lbr", "not a library");
  Open(1000, 560);
  dialogs.editText = [&](InputRequest& r) { r.text2 = broken; };
  Control<QPushButton>(kLbrCopy)->click();
  EXPECT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages.back().text.find("broken.lbr"), std::string::npos)
      << messages.messages.back().text;
  EXPECT_EQ(testing::ReadBytes(broken), "not a library");
  EXPECT_EQ(doc->library.ModelCount(), 3);
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace
}  // namespace orvx
