// The model program window's dialogs as a user reaches them from its Model
// menu and keys: the parameter step moving the curve and Cancel putting
// the value back, the manual scale refusing a logarithmic axis from 0 and
// then keeping good ranges, the part search, the parts list deleting a
// part, the property sheet's formats (F10), the special paste through the
// text import, the data export, and File New asking for the first part.
// Each change is checked on screen and, after File Save, on disk.
// clang-format off
#include "desktop/windows/tools/mdl_view.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/model_program_view.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "desktop/gui/mdi_frame.h"
#include "tools/model/mdl_limits.h"
#include "tools/tests/mdl_test_util.h"
#include "desktop/windows/tools/mdl_prop_sheet.h"

namespace orvx::testing {
namespace {

class ModelProgramDialogsTest : public UserPathFixture {
 protected:
  // Two diodes: D1N with forward data, D2 with a memo.
  std::string WriteDocument() {
    CMDLDoc doc;
    MdlFitRunner maker(doc);
    AddForwardDiode(maker, "D1N", 2e-14, 1.6, 0.5, 2);
    MdlPart& second = AddForwardDiode(maker, "D2", 1e-12, 1.9, 1, 2);
    second.memo = "zener clamp";
    doc.currentPart = doc.Part(0);
    doc.shownFlags[kMdlDiode][0] = 1;
    ApplyFactoryAppearance(doc);
    const std::string path = dir_.Path("diode.mdl");
    EXPECT_EQ(doc.WriteFile(path), 0);
    return path;
  }
  static CMDLView* ModelView(UserPath& user) { return ModelProgramView(user); }
  // The program up with the document's window open.
  CMDLView* OpenDocument(UserPath& user, const std::string& path) {
    if (!user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; })) return nullptr;
    user.AnswerDialogWithText("Open", path, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    if (!user.WaitUntil([&] { return ModelView(user) != nullptr; })) return nullptr;
    // The graph commands act on the current graph, which the window picks
    // once it has laid out its first part.
    CMDLView* view = ModelView(user);
    if (!user.WaitUntil([&] {
          const CMDLDoc& doc = view->Model();
          return doc.currentPart && doc.currentPart->GetGraph(doc.currentGraph[doc.currentPart->type]);
        }))
      return nullptr;
    user.Pump(100);
    return view;
  }
  static std::string FieldText(CMDLView* view, int id) {
    auto* edit = view->findChild<QLineEdit*>(QString::number(id));
    return edit ? edit->text().toStdString() : std::string();
  }
  static void ClickButton(QWidget* dialog, const char* text) {
    if (auto* button = Named<QPushButton>(dialog, text)) QTest::mouseClick(button, Qt::LeftButton);
  }
  void SetUp() override {
    PrepareModelTables();
    ASSERT_EQ(AllocateLimitTables(dir_.Path("MDL.DAT")), 0);
    path_ = WriteDocument();
    FreeLimitTables();
  }
  std::string path_;
};

TEST_F(ModelProgramDialogsTest, StepMovesTheCurveAndCancelPutsTheValueBack) {
  std::string before, stepped, after;
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    CMDLView* view = OpenDocument(user, path_);
    ASSERT_NE(view, nullptr);
    before = FieldText(view, kMdlParamField);
    bool done = false;
    WhenShown step("Step Parameter", [&](QWidget* dialog) {
      // Multiplying from half the value: the first step halves IS.
      ClickButton(dialog, "Step");
      stepped = FieldText(view, kMdlParamField);
      EXPECT_TRUE(Named<QPushButton>(dialog, "Next") != nullptr);
      ClickButton(dialog, "Cancel");
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Model", "Step Parameter"));
    ASSERT_TRUE(user.WaitUntil([&] { return done; }));
    user.Pump(50);
    after = FieldText(view, kMdlParamField);
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(stepped, before);
  EXPECT_EQ(after, before);
}

TEST_F(ModelProgramDialogsTest, ManualScaleRefusesALogAxisFromZeroThenKeepsTheRanges) {
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    CMDLView* view = OpenDocument(user, path_);
    ASSERT_NE(view, nullptr);
    // The forward graph's current axis is logarithmic: Y min 0 is refused
    // and the dialog comes back.
    user.AnswerDialogInField("Manual Scale", "15381", "0", "OK");
    user.AnswerDialog("Orvane", "OK");  // "Error...bad ranges"
    user.AnswerDialogInField("Manual Scale", "15381", "1p", "OK");
    ASSERT_TRUE(user.ChooseMenu("Model", "Manual Scale"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 30000));
    bool refused = false;
    for (const std::string& m : user.MessagesSeen())
      refused = refused || m.find("bad ranges") != std::string::npos;
    EXPECT_TRUE(refused);
    MdlGraph& g = view->Model().Part(0)->graphs[0];
    EXPECT_EQ(g.manualScale, 1);
    EXPECT_EQ(g.rangeTexts[2], "1p");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return !view->FileDocument()->IsModified(); }));
  });
  EXPECT_EQ(status, 0);
  CMDLDoc saved;
  ASSERT_EQ(saved.ReadFile(path_), 0);
  EXPECT_EQ(saved.Part(0)->graphs[0].manualScale, 1);
  EXPECT_EQ(saved.Part(0)->graphs[0].rangeTexts[2], "1p");
}

TEST_F(ModelProgramDialogsTest, FindSelectsAPartAndThePartsListDeletesOne) {
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    CMDLView* view = OpenDocument(user, path_);
    ASSERT_NE(view, nullptr);
    // The search types into its field; the first found part is chosen.
    user.AnswerDialogWithKeys("Find Part", "D2", "OK");
    ASSERT_TRUE(user.ChooseMenu("Model", "Find"));
    ASSERT_TRUE(user.WaitUntil([&] { return FieldText(view, kMdlHeaderField) == "D2"; }));
    // The parts list deletes the selected part of its right side.
    bool done = false;
    WhenShown parts("Parts List", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QListWidget*>("15418");
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->count(), 2);
      EXPECT_FALSE(dialog->findChild<QWidget*>("1366")->isEnabled());
      list->findItems("D1N", Qt::MatchExactly).first()->setSelected(true);
      ClickButton(dialog, "Delete");
      EXPECT_EQ(list->count(), 1);
      ClickButton(dialog, "Close");
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Model", "Parts List"));
    ASSERT_TRUE(user.WaitUntil([&] { return done; }));
    EXPECT_EQ(view->Model().PartCount(), 1);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return !view->FileDocument()->IsModified(); }));
  });
  EXPECT_EQ(status, 0);
  CMDLDoc saved;
  ASSERT_EQ(saved.ReadFile(path_), 0);
  ASSERT_EQ(saved.PartCount(), 1);
  EXPECT_EQ(saved.Part(0)->name, "D2");
}

TEST_F(ModelProgramDialogsTest, PropertiesRestoreTheDefaultFormats) {
  QImage before, after;
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    CMDLView* view = OpenDocument(user, path_);
    ASSERT_NE(view, nullptr);
    before = view->grab().toImage();
    bool done = false;
    WhenShown sheet("Model Program Properties - diode.mdl", [&](QWidget* dialog) {
      auto* tabs = dialog->findChild<QTabWidget*>();
      ASSERT_NE(tabs, nullptr);
      EXPECT_EQ(tabs->count(), 3);
      tabs->setCurrentIndex(1);
      QApplication::processEvents();
      QWidget* restore = tabs->currentWidget()->findChild<QWidget*>("1348");
      ASSERT_NE(restore, nullptr);
      QTest::mouseClick(restore, Qt::LeftButton);
      ClickButton(dialog, "OK");
      done = true;
    });
    QWidget* name = view->findChild<QWidget*>("7202");
    user.Click(name, name->rect().center());
    user.Key(Qt::Key_F10);
    ASSERT_TRUE(user.WaitUntil([&] { return done; }));
    user.Pump(100);
    after = view->grab().toImage();
    EXPECT_TRUE(view->FileDocument()->IsModified());
    // The parameter format is the program's and is not saved.
    EXPECT_STREQ(view->Model().valueFormat.text, "3");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return !view->FileDocument()->IsModified(); }));
  });
  EXPECT_EQ(status, 0);
  // The axis labels are written with two digits now.
  EXPECT_NE(after, before);
  CMDLDoc saved;
  ASSERT_EQ(saved.ReadFile(path_), 0);
  EXPECT_STREQ(saved.xFormat.text, "2");
  EXPECT_STREQ(saved.yFormat.text, "2");
}

TEST_F(ModelProgramDialogsTest, SpecialPasteAndExportData) {
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    CMDLView* view = OpenDocument(user, path_);
    ASSERT_NE(view, nullptr);
    QApplication::clipboard()->setText("0.5,1e-9\n0.6,2e-8\n0.7,4e-7\n");
    // The comma splits the cells.
    user.AnswerDialog("Text Import", ",");
    user.AnswerDialog("Text Import", "OK");
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Model", "Special Paste").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Model", "Special Paste"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(view->Model().Part(0)->graphs[0].pointCount, 3);
    EXPECT_EQ(FieldText(view, kMdlCell), "0.5");
    user.AnswerDialog("Export Data", "OK");
    ASSERT_TRUE(user.ChooseMenu("Model", "Export Data"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
  });
  EXPECT_EQ(status, 0);
  const std::string exported = ReadWholeFile(dir_.Path("diode.txt"));
  EXPECT_NE(exported.find("Name"), std::string::npos) << exported;
  EXPECT_NE(exported.find("0.6"), std::string::npos) << exported;
}

// Fill Data sweeps the forward graph's voltages; the global optimizer
// settings' OK writes the limits file that keeps them.
TEST_F(ModelProgramDialogsTest, FillDataAndGlobalSettings) {
  std::filesystem::file_time_type before{}, after{};
  std::string limits;
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    CMDLView* view = OpenDocument(user, path_);
    ASSERT_NE(view, nullptr);
    bool filled = false;
    WhenShown fill("Fill Data", [&](QWidget* dialog) {
      const char* texts[3] = {"0.1", "0.8", "0.1"};
      for (int i = 0; i < 3; ++i) dialog->findChild<QLineEdit*>(QString::number(2604 + i))->setText(texts[i]);
      ClickButton(dialog, "OK");
      filled = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Model", "Fill Data"));
    ASSERT_TRUE(user.WaitUntil([&] { return filled; }));
    user.Pump(50);
    EXPECT_EQ(view->Model().Part(0)->graphs[0].pointCount, 8);
    EXPECT_EQ(FieldText(view, kMdlCell + 1), "0.2");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return !view->FileDocument()->IsModified(); }));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path("")))
      if (entry.path().filename() == "MDL.DAT") limits = entry.path().string();
    ASSERT_FALSE(limits.empty());
    before = std::filesystem::last_write_time(limits);
    user.AnswerDialog("Optimizer Settings: Global", "OK");
    ASSERT_TRUE(user.ChooseMenu("Model", "Global Optimizer Settings"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    after = std::filesystem::last_write_time(limits);
  });
  EXPECT_EQ(status, 0);
  EXPECT_GT(after, before);
  CMDLDoc saved;
  ASSERT_EQ(saved.ReadFile(path_), 0);
  ASSERT_EQ(saved.Part(0)->graphs[0].pointCount, 8);
  EXPECT_DOUBLE_EQ(saved.Part(0)->graphs[0].x[7], 0.8);
}

// Import Curve reads measured points into a user graph from a ".csv" file
// through the optimizer's import dialog; Save keeps them.
TEST_F(ModelProgramDialogsTest, ImportCurveFillsTheUserGraph) {
  const std::string deck = dir_.Write("divider.cir", kDividerDeck);
  const std::string points = dir_.Write("points.csv", "DCINPUT1,V(2)\n0,0\n1,0.5\n2,1\n");
  const std::string path = dir_.Path("user.mdl");
  ASSERT_EQ(WriteDividerUserDocument(path, deck, nullptr), 0);
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    CMDLView* view = OpenDocument(user, path);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Model", "Import Curve").enabled; }));
    user.AnswerDialogWithText("Import Curve Fit", points, "OK");
    ASSERT_TRUE(user.ChooseMenu("Model", "Import Curve"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return view->Model().Part(0)->graphs[0].pointCount == 3; }));
    EXPECT_TRUE(view->FileDocument()->IsModified());
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return !view->FileDocument()->IsModified(); }));
  });
  EXPECT_EQ(status, 0);
  CMDLDoc saved;
  ASSERT_EQ(saved.ReadFile(path), 0);
  ASSERT_EQ(saved.Part(0)->graphs[0].pointCount, 3);
  EXPECT_DOUBLE_EQ(saved.Part(0)->graphs[0].y[2], 1);
}

// Options > Default Preferences carries the model program's defaults: its
// pages hide Make Defaults, and Restore Defaults gives the factory formats,
// which a new document then takes.
TEST_F(ModelProgramDialogsTest, PreferencesRestoreTheModelProgramDefaults) {
  std::string newFormat;
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    SetFormatSpec(&MdlDefaultFormat(0), "5e");
    bool done = false;
    WhenShown prefs("Default Properties", [&](QWidget* sheet) {
      ASSERT_TRUE(ChooseTreePage(sheet, "Model Program"));
      ASSERT_TRUE(ChooseTreePage(sheet, "Model Formats"));
      auto* tabs = sheet->findChild<QTabWidget*>();
      ASSERT_NE(tabs, nullptr);
      QApplication::processEvents();
      QWidget* page = tabs->currentWidget();
      ASSERT_EQ(tabs->tabText(tabs->currentIndex()).toStdString(), "Model Formats");
      EXPECT_TRUE(page->findChild<QWidget*>("1349")->isHidden());
      QTest::mouseClick(page->findChild<QPushButton*>("1348"), Qt::LeftButton);
      ClickButton(sheet, "OK");
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done; }));
    EXPECT_STREQ(MdlDefaultFormat(0).text, "2");
    WhenShown newPart("New Part", [&](QWidget* dialog) { ClickButton(dialog, "Cancel"); });
    user.AnswerDialog("Did you know?", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "New Model Library"));
    ASSERT_TRUE(user.WaitUntil([&] { return ModelView(user) != nullptr; }));
    newFormat = ModelView(user)->Model().xFormat.text;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(newFormat, "2");
}

// File New asks for the first part: a user part whose curve is listed
// from the test circuit's DC analysis, as the new-part dialog offers it.
TEST_F(ModelProgramDialogsTest, NewUserPartTakesItsCurveFromTheTestCircuit) {
  const std::string deck = dir_.Write("divider.cir", kDividerDeck);
  std::vector<std::string> offered;
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    WhenShown newPart("New Part", [&](QWidget* dialog) {
      auto* types = dialog->findChild<QListWidget*>("15495");
      ASSERT_NE(types, nullptr);
      EXPECT_EQ(types->currentItem()->text().toStdString(), "User");
      auto* circuit = dialog->findChild<QLineEdit*>("7304");
      circuit->setText(QString::fromStdString(deck));
      auto* analysis = dialog->findChild<QComboBox*>("7303");
      analysis->setCurrentIndex(2);
      QApplication::processEvents();
      auto* curves = dialog->findChild<QListWidget*>("15496");
      for (int i = 0; i < curves->count(); ++i) offered.push_back(curves->item(i)->text().toStdString());
      dialog->findChild<QLineEdit*>("15497")->setText("Divider");
      ClickButton(dialog, "OK");
    });
    // The new user part's tip, then the new document's.
    user.AnswerDialog("Did you know?", "OK");
    user.AnswerDialog("Did you know?", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "New Model Library"));
    ASSERT_TRUE(user.WaitUntil([&] { return ModelView(user) != nullptr; }));
    CMDLView* view = ModelView(user);
    ASSERT_TRUE(user.WaitUntil([&] { return view->Model().PartCount() == 1; }));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const MdlPart* part = view->Model().Part(0);
    ASSERT_TRUE(part->IsUser());
    ASSERT_EQ(part->graphCount, 1);
    EXPECT_EQ(part->graphs[0].name, "Divider");
    EXPECT_EQ(part->graphs[0].analysisIndex, 2);
    EXPECT_EQ(part->graphs[0].yText, "V(2)");
    user.Pump(100);
    EXPECT_EQ(FieldText(view, kMdlCircuitField), deck);
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].rfind(" vs. V(2)"), offered[0].size() - 9) << offered[0];
}

}  // namespace
}  // namespace orvx::testing
