// The model library window as a user reaches it: File Open of a .lbr file
// of NPN and D models, the window on the NPN models, a parameter typed into
// its cell and the library saved with File Save; then the parameter limits
// from the Options menu, a start value typed into the dialog and OK, which
// writes MDL.DAT.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <string>
#include <vector>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/text_fit.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "desktop/gui/mdi_frame.h"
#include "tools/model/mdl_limits.h"
#include "tools/models/library_text.h"
#include "desktop/windows/documents/lbr_view.h"

namespace orvx::testing {
namespace {

constexpr int kDiode = 1, kNpn = 2;

class ModelLibraryWindowTest : public UserPathFixture {
 protected:
  std::string WriteLibrary() {
    PrepareModelTables();
    CLBRDoc library;
    for (const char* name : {"Q2N2222", "Q2N3904"})
      std::snprintf(library.AddNewModel(kNpn)->name, kLibraryNameSize, "%s", name);
    std::snprintf(library.AddNewModel(kDiode)->name, kLibraryNameSize, "D1N4148");
    const std::string path = dir_.Path("parts.lbr");
    EXPECT_EQ(library.WriteLibraryFile(path), 0);
    return path;
  }
  static CLBRView* LibraryView(UserPath& user) {
    for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
      auto* frame = dynamic_cast<CMDIFrame*>(w);
      if (frame && frame->isVisible())
        if (auto* view = dynamic_cast<CLBRView*>(frame->view)) return view;
    }
    return nullptr;
  }
};

TEST_F(ModelLibraryWindowTest, OpenEditAndSaveALibraryThenItsParameterLimits) {
  const std::string path = WriteLibrary();
  // The first row of the op-amp's limits (the type the dialog starts on)
  // whose start a user can type.
  int row = -1, parameter = -1;
  for (int r = 0; r < 8 && row < 0; ++r) {
    const int p = ParameterAtPosition(r, 0);
    const ModelParameter* record = ModelParamRecord(0, p);
    if (record && record->ValueType == kValueNumber && !(record->Flags & kParamLevel)) row = r, parameter = p;
  }
  ASSERT_GE(row, 0);
  char name[64];
  GetModelParamName(name, sizeof name, 0, parameter);
  const std::string first = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(first), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.AnswerDialogWithText("Open", path, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(user.DialogsAnswered());
    ASSERT_TRUE(user.WaitUntil([&] { return LibraryView(user) != nullptr; }));
    CLBRView* view = LibraryView(user);
    user.Pump(100);
    // The NPN models, the first one shown.
    EXPECT_EQ(view->CurrentType(), kNpn);
    auto* list = view->findChild<QListWidget*>(QString::number(kLbrNameList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Q2N3904");
    // The second model, then its BF typed over.
    user.Click(list->viewport(), list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(user.WaitUntil([&] { return view->CurrentModelIndex() == 1; }));
    int bf = -1;
    for (int i = 0; i < view->VisibleCells(); ++i)
      if (view->NameCell(i)->text() == "BF") bf = i;
    ASSERT_GE(bf, 0);
    QLineEdit* cell = view->ValueCell(bf);
    user.Click(cell, cell->rect().center());
    user.Key(Qt::Key_A, Qt::ControlModifier);
    for (Qt::Key k : {Qt::Key_3, Qt::Key_0, Qt::Key_0}) user.Key(k);
    // Down stores the value and goes to the cell below.
    user.Key(Qt::Key_Down);
    EXPECT_TRUE(user.WaitUntil([&] { return view->FileDocument()->IsModified(); }));
    EXPECT_TRUE(cell->font().bold());
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return !view->FileDocument()->IsModified(); }));
    // The parameter limits from the Options menu: a start value typed into
    // the row's start cell, then OK.
    user.AnswerDialogInField("Parameter Limits", std::to_string(550 + row), "7", "OK");
    ASSERT_TRUE(user.ChooseMenu("Options", "Parameter Limits"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
  });
  EXPECT_EQ(status, 0);
  CLBRDoc saved;
  ASSERT_EQ(saved.ReadLibraryFile(path, true), 0);
  ASSERT_NE(saved.FindModelOfType(kNpn, 1), nullptr);
  EXPECT_EQ(saved.FindModelOfType(kNpn, 1)->values[ModelParamIndex(kNpn, "BF")], 300);
  EXPECT_EQ(saved.FindModelOfType(kNpn, 0)->values[ModelParamIndex(kNpn, "BF")],
            ModelParamRecord(kNpn, ModelParamIndex(kNpn, "BF"))->DefaultN);
  const std::string limits = ReadWholeFile(dir_.Path("MDL.DAT"));
  const std::string line = std::string(name) + "=";
  const std::size_t at = limits.find("\n" + line);
  ASSERT_NE(at, std::string::npos) << limits.substr(0, 2000);
  const std::string entry = limits.substr(at + 1, limits.find('\n', at + 1) - at - 1);
  EXPECT_NE(entry.find(",7,"), std::string::npos) << entry;
}

// "Sort Model Parameters" on the preferences' General page reaches the
// open library's grid at OK: off, the type's own order; on again, the
// alphabetical one (LEVEL first).
TEST_F(ModelLibraryWindowTest, SortModelParametersReordersTheOpenGridAtOk) {
  const std::string path = WriteLibrary();
  const std::string first = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(first), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.AnswerDialogWithText("Open", path, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return LibraryView(user) != nullptr; }));
    CLBRView* view = LibraryView(user);
    user.Pump(100);
    const auto names = [&] {
      std::vector<std::string> shown;
      for (int i = 0; i < 4 && i < view->VisibleCells(); ++i)
        shown.push_back(view->NameCell(i)->text().toStdString());
      return shown;
    };
    // Clicks the option on the General page and confirms: whether it was on.
    const auto toggle = [&] {
      bool wasOn = false;
      WhenShown preferences("Preferences", [&](QWidget* sheet) {
        auto* box = sheet->findChild<QCheckBox*>("19742");
        ASSERT_NE(box, nullptr);
        wasOn = box->isChecked();
        sheet->activateWindow();
        user.Pump();
        user.Click(box, QPoint(6, box->height() / 2));
        EXPECT_NE(box->isChecked(), wasOn);
        auto* ok = Named<QPushButton>(sheet, "OK");
        user.Click(ok, ok->rect().center());
      });
      EXPECT_TRUE(user.ChooseMenu("Options", "Preferences"));
      EXPECT_TRUE(user.WaitUntil(
          [&] { return user.DialogsAnswered() && user.FindWindow("Preferences") == nullptr; }));
      user.Pump(100);
      return wasOn;
    };
    std::vector<std::string> own, sorted;
    PrepareParameterOrder(kNpn);
    for (int i = 0; i < 4; ++i) {
      char name[64];
      GetModelParamName(name, sizeof name, kNpn, i);
      own.push_back(name);
      GetModelParamName(name, sizeof name, kNpn, ModelTypeRow(kNpn).Params[i].SortIndex);
      sorted.push_back(name);
    }
    ASSERT_NE(own, sorted);
    EXPECT_TRUE(toggle());
    EXPECT_EQ(names(), own);
    EXPECT_FALSE(toggle());
    EXPECT_EQ(names(), sorted);
    // Back as the test found it.
    EXPECT_TRUE(toggle());
  });
  EXPECT_EQ(status, 0);
}

// Merge with a file that is no library: one message naming it, the
// library as it was; then a good library merged in, its models listed.
TEST_F(ModelLibraryWindowTest, MergeReportsABadFileOnceAndTakesAGoodOne) {
  const std::string path = WriteLibrary();
  dir_.Write("broken.lbr", "not a library");
  CLBRDoc other;
  std::snprintf(other.AddNewModel(kNpn)->name, kLibraryNameSize, "QMERGED");
  ASSERT_EQ(other.WriteLibraryFile(dir_.Path("other.lbr")), 0);
  const std::string first = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(first), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.AnswerDialogWithText("Open", path, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return LibraryView(user) != nullptr; }));
    CLBRView* view = LibraryView(user);
    auto* merge = view->findChild<QPushButton*>(QString::number(kLbrMerge));
    ASSERT_NE(merge, nullptr);
    const std::size_t seen = user.MessagesSeen().size();
    user.AnswerDialogWithText("Merge", dir_.Path("broken.lbr"), "Open");
    user.AnswerDialog("OV11 Error", "OK");
    user.Click(merge, merge->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_EQ(user.MessagesSeen().size(), seen + 1);
    EXPECT_NE(user.MessagesSeen().back().find("broken.lbr"), std::string::npos) << user.MessagesSeen().back();
    EXPECT_EQ(view->FileDocument()->library.ModelCount(), 3);
    EXPECT_FALSE(view->FileDocument()->IsModified());
    user.AnswerDialogWithText("Merge", dir_.Path("other.lbr"), "Open");
    user.Click(merge, merge->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    auto* list = view->findChild<QListWidget*>(QString::number(kLbrNameList));
    ASSERT_TRUE(user.WaitUntil([&] { return list->count() == 3; }));
    EXPECT_EQ(list->item(2)->text(), "QMERGED");
    EXPECT_TRUE(view->FileDocument()->IsModified());
  });
  EXPECT_EQ(status, 0);
}

// Every parameter name of the grid shows whole and ends before its value
// cell, the long temperature names (T_REL_GLOBAL, T_MEASURED) among them,
// down to the end of the list.
TEST_F(ModelLibraryWindowTest, GridNamesShowWhole) {
  const std::string path = WriteLibrary();
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.AnswerDialogWithText("Open", path, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return LibraryView(user) != nullptr; }));
    CLBRView* view = LibraryView(user);
    user.Pump(100);
    auto* bar = view->findChild<QScrollBar*>(QString::number(kLbrScrollBar));
    ASSERT_NE(bar, nullptr);
    QStringList seen;
    std::vector<std::string> cut;
    for (int scroll = 0;; ++scroll) {
      bar->setValue(scroll);
      user.Pump(20);
      for (int i = 0; i < view->VisibleCells(); ++i) {
        QLabel* name = view->NameCell(i);
        if (!name->isVisible() || name->text().isEmpty()) continue;
        seen << name->text();
        if (!LabelShowsWhole(name) || !EndsBefore(name, view->ValueCell(i)))
          cut.push_back(name->text().toStdString());
      }
      if (scroll >= bar->maximum()) break;
    }
    EXPECT_TRUE(seen.contains("T_REL_GLOBAL")) << seen.join(' ').toStdString();
    EXPECT_TRUE(seen.contains("T_MEASURED"));
    EXPECT_TRUE(cut.empty()) << cut.front();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
