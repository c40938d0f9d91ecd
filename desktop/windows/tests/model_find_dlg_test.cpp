// The two model find dialogs on screen: the parameter list a search fills,
// the index OK gives, and the library find dialog's kept scope, edit limit
// and search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>

#include "catalog/model_types.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/list_ctrl2.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/model_dialogs/parameter_find.h"
#include "tools/models/library_find.h"
#include "tools/models/model_library.h"
#include "desktop/windows/dialogs/find_model_parameter_dlg.h"
#include "desktop/windows/dialogs/library_find_dlg.h"

namespace orvx {
namespace {

// Drives each dialog as a user would, by setting text, clicking and accepting, then compares what
// it shows and returns with the model tables and the kept searches. LastParameterFind and
// LastLibraryFind hold their state outside the dialogs, so each test seeds its own before making
// one, and a later dialog can start from what an earlier one left. The library test runs against
// OneView, which records the model it is told to show, and NoWindows, which offers no further
// library.
constexpr int kDiode = 1, kNpn = 2;

class ModelFindDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    PrepareModelTables();
    Services::SetMessages(&messages);
  }
  // Unhooks the recorder while it still exists: gtest calls TearDown before the fixture and its
  // members are destroyed.
  void TearDown() override { Services::SetMessages(nullptr); }
  doubles::RecordingMessages messages;
};

TEST_F(ModelFindDlgTest, FindParameterListsMatchesAndGivesTheIndex) {
  GoldenStyleScope style;
  LastParameterFind() = {"cj", false};
  CFindModelParameterDlg dialog(nullptr, kDiode);
  dialog.Initialize();
  CListCtrl2* list = dialog.List();
  ASSERT_NE(list, nullptr);
  // The expected count comes from the search function itself, so it follows the model tables when
  // they change.
  const auto rows = FindModelParameterRows(kDiode, "cj", false);
  ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(rows.size()));
  EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Parameter");
  EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Description");
  EXPECT_EQ(list->currentIndex().row(), 0);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "find_model_parameter.png"));

  // The wildcard box and a new text refill the list and are kept.
  dialog.Item<QCheckBox>(kFindParameterWildcard)->click();
  // The box is now on, so ? stands for one character, and case does not matter: c?o finds CJO.
  dialog.Item<QLineEdit>(kFindParameterEdit)->setText("c?o");
  ASSERT_GE(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "CJO");
  EXPECT_TRUE(LastParameterFind().wildcard);
  EXPECT_EQ(LastParameterFind().text, "c?o");
  dialog.accept();
  // The test picks no row after the refill, yet OK gives CJO, the first one listed.
  EXPECT_EQ(dialog.ChosenParameter(), ModelParamIndex(kDiode, "CJO"));

  // Nothing matching: OK gives -1.
  CFindModelParameterDlg none(nullptr, kDiode);
  none.Initialize();
  EXPECT_EQ(none.Item<QLineEdit>(kFindParameterEdit)->text().toStdString(), "c?o");  // the kept search
  none.Item<QLineEdit>(kFindParameterEdit)->setText("zzzz");
  EXPECT_EQ(none.List()->topLevelItemCount(), 0);
  none.accept();
  EXPECT_EQ(none.ChosenParameter(), -1);
}

struct OneView : ILibraryFindView {
  CLBRDoc library;
  LibraryModel* selected = nullptr;
  CLBRDoc& Library() override { return library; }
  // Must be the type both models are added under, or the search limited to this type would miss
  // them.
  int ShownType() override { return kNpn; }
  void ShowModel(int, LibraryModel* model) override { selected = model; }
  void BringToFront() override {}
};
struct NoWindows : ILibraryFindWindows {
  std::vector<ILibraryFindView*> OpenLibraryViews() override { return {}; }
  std::vector<std::string> LibraryFolderFiles() override { return {}; }
  ILibraryFindView* OpenLibraryDocument(const std::string&) override { return nullptr; }
};

TEST_F(ModelFindDlgTest, LibraryFindKeepsScopeAndName) {
  GoldenStyleScope style;
  OneView view;
  NoWindows windows;
  std::strcpy(view.library.AddNewModel(kNpn)->name, "2N3904");
  std::strcpy(view.library.AddNewModel(kNpn)->name, "2N2222");
  // Only 2N2222 contains 2N2, so the search has to pass over 2N3904, which was added first.
  LastLibraryFind() = {kLibraryFindThisType, "2N2"};
  CLibraryFindDlg dialog(nullptr, view, windows);
  dialog.Initialize();
  auto* edit = dialog.Item<QLineEdit>(kLibraryFindEdit);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->maxLength(), 30);
  EXPECT_TRUE(dialog.Item<QRadioButton>(kLibraryFindThisType)->isChecked());
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "library_find.png"));
  dialog.accept();
  EXPECT_EQ(dialog.Result(), 0);
  ASSERT_NE(view.selected, nullptr);
  EXPECT_STREQ(view.selected->name, "2N2222");

  CLibraryFindDlg again(nullptr, view, windows);
  again.Initialize();
  again.Item<QRadioButton>(kLibraryFindThisLibrary)->setChecked(true);
  // Thirty characters just fit the edit's limit, but the kept name checked below holds 29 of them.
  again.Item<QLineEdit>(kLibraryFindEdit)->setText(QString(30, 'Q'));
  again.accept();  // ends with OK even when nothing is found
  EXPECT_EQ(again.Result(), kMsgLibraryModelNotFound);
  EXPECT_EQ(LastLibraryFind().scope, kLibraryFindThisLibrary);
  EXPECT_EQ(LastLibraryFind().name, std::string(29, 'Q'));
  EXPECT_EQ(again.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace orvx
