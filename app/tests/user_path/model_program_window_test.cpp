// The model program window as a user reaches it: File Open of a .mdl
// document with a diode's forward curve, the window with its graph panes,
// Optimize from the window's tool bar, the fitted curve drawn over the
// data, the same parameters as the headless fitting engine gives, and the
// fit saved with File Save.
// The view's header before Qt's (its document has members named "slots").
// clang-format off
#include "desktop/windows/tools/mdl_view.h"
#include "desktop/windows/tools/optimize_options_dlg.h"
// clang-format on

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QApplication>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/model_program_view.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "catalog/model_types.h"
#include "desktop/gui/mdi_frame.h"
#include "tools/model/mdl_limits.h"
#include "tools/tests/mdl_test_util.h"
#include "desktop/windows/tools/mdl_engine.h"

namespace orvx::testing {
namespace {

constexpr double kIs = 2e-14, kN = 1.6, kRs = 0.5;

class ModelProgramWindowTest : public UserPathFixture {
 protected:
  void PickIntoSecondRow(const std::string& expected);
  // A document of one diode with forward data, fitted by least squares,
  // then Powell.
  std::string WriteDiodeDocument() {
    CMDLDoc doc;
    MdlFitRunner maker(doc);
    AddForwardDiode(maker, "D1N", kIs, kN, kRs, 2);
    for (int k = 0; k < 4; ++k) doc.shownFlags[kMdlDiode][k] = 1;
    ApplyFactoryAppearance(doc);
    const std::string path = dir_.Path("diode.mdl");
    EXPECT_EQ(doc.WriteFile(path), 0);
    return path;
  }
  // The headless engine's fit of the file's current graph.
  static std::vector<double> HeadlessFit(const std::string& path) {
    CMDLDoc doc;
    EXPECT_EQ(doc.LoadFile(path), 0);
    MdlFitRunner engine(doc);
    engine.SelectPart(doc.Part(0));
    engine.SetRunLock(0);
    engine.OptimizePart();
    engine.SetRunLock(1);
    return doc.Part(0)->values;
  }
  static CMDLView* ModelView(UserPath& user) { return ModelProgramView(user); }
  // Pixels of the colour inside the pane.
  static int CountColour(const QImage& image, const MdlRect& pane, QRgb colour) {
    int n = 0;
    for (int y = pane.top; y < pane.bottom; ++y)
      for (int x = pane.left; x < pane.right; ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  }
};

TEST_F(ModelProgramWindowTest, OpenFitAndSaveADiodeFromItsData) {
  PrepareModelTables();
  ASSERT_EQ(AllocateLimitTables(dir_.Path("MDL.DAT")), 0);
  const std::string path = WriteDiodeDocument();
  const std::vector<double> expected = HeadlessFit(path);
  FreeLimitTables();
  const std::string first = Example("rc_lowpass.cir");
  std::vector<double> fitted;
  const int status = UserPath::Run(Arguments(first), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.AnswerDialogWithText("Open", path, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(user.DialogsAnswered());
    ASSERT_TRUE(user.WaitUntil([&] { return ModelView(user) != nullptr; }));
    CMDLView* view = ModelView(user);
    user.Pump(100);
    // Four panes with their titles, the forward graph's underlined.
    for (int g = 0; g < 4; ++g) EXPECT_FALSE(view->PaneRect(g).Empty()) << g;
    EXPECT_TRUE(view->Title(0)->font().underline());
    EXPECT_EQ(view->Title(0)->text().toStdString().rfind("If vs. Vf LM=", 0), 0u);
    // The Model menu: its graph list hides a graph and shows it again.
    EXPECT_TRUE(user.FindMenuItem("Model", "Sort Parts").enabled);
    EXPECT_FALSE(user.FindMenuItem("Model", "Next Part").enabled);
    ASSERT_TRUE(user.ChooseMenu("Model", "Cj vs. Vr"));
    ASSERT_TRUE(user.WaitUntil([&] { return view->PaneRect(1).Empty(); }));
    EXPECT_FALSE(view->Title(1)->isVisible());
    ASSERT_TRUE(user.ChooseMenu("Model", "Cj vs. Vr"));
    ASSERT_TRUE(user.WaitUntil([&] { return !view->PaneRect(1).Empty(); }));
    // The graph shown last became the current one; a click on the forward
    // graph's title selects it again.
    EXPECT_TRUE(view->Title(1)->font().underline());
    user.Click(view->Title(0), view->Title(0)->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return view->Title(0)->font().underline(); }));
    // Optimize from the window's tool bar.
    QToolButton* optimize = nullptr;
    for (QToolButton* b : view->frame->findChildren<QToolButton*>())
      if (b->objectName() == QString::number(kCmdMdlOptimizePart)) optimize = b;
    ASSERT_NE(optimize, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return optimize->isEnabled(); }));
    // The fitting tip comes first.
    user.AnswerDialog("Did you know?", "OK");
    user.Click(optimize, optimize->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return view->Engine().runLock == 1 && !view->Busy(); }));
    user.Pump(100);
    fitted = view->Model().Part(0)->values;
    // The title carries the fit's error; the curve now runs through the
    // points (navy curve and red squares inside the forward pane).
    const std::string title = view->Title(0)->text().toStdString();
    EXPECT_NE(title.find("LM="), std::string::npos) << title;
    const QImage shown = view->grab().toImage();
    EXPECT_GT(CountColour(shown, view->PaneRect(0), qRgb(0, 0, 128)), 60);
    EXPECT_GT(CountColour(shown, view->PaneRect(0), qRgb(255, 0, 0)), 60);
    // File Save writes the fitted values.
    QWidget* name = view->findChild<QWidget*>("7202");
    ASSERT_NE(name, nullptr);
    user.Click(name, name->rect().center());
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return !view->FileDocument()->IsModified(); }));
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(fitted.size(), expected.size());
  for (std::size_t i = 0; i < fitted.size(); ++i) EXPECT_EQ(fitted[i], expected[i]) << i;
  const int is = ModelParamIndex(ModelTypeOfPart(kMdlDiode, 1), "IS");
  EXPECT_NEAR(fitted[static_cast<std::size_t>(is)] / kIs, 1, 0.02);
  CMDLDoc saved;
  ASSERT_EQ(saved.ReadFile(path), 0);
  EXPECT_EQ(saved.Part(0)->values, fitted);
}

// The document's file changed on disk while the program was in the
// background: coming back asks whether to reload it, naming the file.
TEST_F(ModelProgramWindowTest, AFileChangedOnDiskAsksToReloadWithItsPath) {
  PrepareModelTables();
  ASSERT_EQ(AllocateLimitTables(dir_.Path("MDL.DAT")), 0);
  const std::string path = WriteDiodeDocument();
  FreeLimitTables();
  std::vector<std::string> seen;
  const int status = UserPath::Run(Arguments(path), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return ModelView(user) != nullptr; }));
    user.Pump(200);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    user.AnswerDialog("", "No");
    // The program comes back to the front.
    user.MainWindow()->activateWindow();
    QEvent back(QEvent::ActivationChange);
    QApplication::sendEvent(user.MainWindow(), &back);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    seen = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  bool asked = false;
  for (const std::string& m : seen) {
    EXPECT_EQ(m.find("Unknown error"), std::string::npos) << m;
    asked |= m.find(path) != std::string::npos && m.find("Reload") != std::string::npos;
  }
  EXPECT_TRUE(asked);
}

// A user part's parameter row: its "..." button opens the picker over the
// test circuit's parts, OK puts the chosen part into the row, and Save
// writes it. An empty row opens on the reference entered last (none yet:
// the first part, R1).
TEST_F(ModelProgramWindowTest, ParameterButtonPicksAPartOfTheTestCircuit) {
  struct Case {
    const char* remembered;
    const char* expected;
  } cases[] = {{"", "R1"}, {"V1", "V1"}};
  for (const Case& c : cases) {
    RememberedMdlParameter() = {*c.remembered ? kPickPart : 0u, c.remembered};
    PickIntoSecondRow(c.expected);
    EXPECT_EQ(RememberedMdlParameter().text.substr(0, 2), c.expected);
  }
}

void ModelProgramWindowTest::PickIntoSecondRow(const std::string& expected) {
  PrepareModelTables();
  const std::string deck = dir_.Write("divider.cir", kDividerDeck);
  const std::string path = dir_.Path("user.mdl");
  ASSERT_EQ(WriteDividerUserDocument(path, deck, "R2"), 0);
  std::string shown;
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.AnswerDialogWithText("Open", path, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return ModelView(user) != nullptr; }));
    CMDLView* view = ModelView(user);
    user.Pump(100);
    auto* button = view->findChild<QWidget*>("7321");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return button->isEnabled() && button->isVisible(); }));
    // The picker lists the deck's parts in order: R1 comes first.
    user.AnswerDialog("Choose Parameter", "OK");
    user.Click(button, button->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    QLabel* label = view->ParameterLabel(1);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return label->text().startsWith(QString::fromStdString(expected)); }))
        << label->text().toStdString();
    shown = label->text().toStdString();
    EXPECT_TRUE(view->FileDocument()->IsModified());
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return !view->FileDocument()->IsModified(); }));
  });
  EXPECT_EQ(status, 0);
  CMDLDoc saved;
  ASSERT_EQ(saved.ReadFile(path), 0);
  MdlGraph* g = saved.Part(0)->GetGraph(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->paramCount, 2);
  EXPECT_EQ(MdlSlotOf(*g, 1)->name, shown);
}

// The File menu's own model program entry makes a new document in its
// window and asks for its first part; its Open entry lists the model
// program files.
TEST_F(ModelProgramWindowTest, FileMenuMakesANewModelProgramDocument) {
  const std::string first = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(first), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    EXPECT_TRUE(user.FindMenuItem("File", "Open Model Library").enabled);
    // The new document asks for its first part, then its tip comes.
    WhenShown newPart("New Part", [](QWidget* dialog) {
      auto* types = dialog->findChild<QListWidget*>("15495");
      ASSERT_NE(types, nullptr);
      types->setCurrentItem(types->findItems("NPN", Qt::MatchExactly).value(0));
      if (auto* ok = Named<QPushButton>(dialog, "OK")) ok->click();
    });
    user.AnswerDialog("Did you know?", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "New Model Library"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return ModelView(user) != nullptr; }));
    CMDLView* view = ModelView(user);
    ASSERT_EQ(view->Model().PartCount(), 1);
    EXPECT_EQ(view->Model().Part(0)->type, kMdlBipolar);
    EXPECT_NE(view->FileDocument()->pathName.find("mdl1.mdl"), std::string::npos)
        << view->FileDocument()->pathName;
    EXPECT_TRUE(view->FileDocument()->IsModified());
  });
  EXPECT_EQ(status, 0);
}

// The data table of a new diode as a user types a data sheet's points:
// value, Tab, value, Tab goes along each point (Vf, then If, then the next
// point's Vf); a value typed into the last visible row is kept when Enter
// moves on; a click in the graph adds a point and shows it in the table,
// its cell focused.
TEST_F(ModelProgramWindowTest, TypingPointsIntoTheDataTable) {
  const std::string first = Example("rc_lowpass.cir");
  std::vector<std::vector<double>> typed;
  std::string lastRowVf, addedVf;
  int pointsBeforeClick = 0, pointsAfterClick = 0;
  const int status = UserPath::Run(Arguments(first), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    WhenShown newPart("New Part", [](QWidget* dialog) {
      auto* types = dialog->findChild<QListWidget*>("15495");
      ASSERT_NE(types, nullptr);
      types->setCurrentItem(types->findItems("DIODE", Qt::MatchExactly).value(0));
      if (auto* ok = Named<QPushButton>(dialog, "OK")) ok->click();
    });
    user.AnswerDialog("Did you know?", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "New Model Library"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return ModelView(user) != nullptr; }));
    CMDLView* view = ModelView(user);
    user.Pump(100);
    QLineEdit* cell = view->Cell(0, 0);
    ASSERT_NE(cell, nullptr);
    view->activateWindow();
    user.Click(cell, cell->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return QApplication::focusWidget() == cell; }, 3000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    const char* keys[] = {"0.8289", "1e-5", "0.92423", "1e-4", "1.0200", "1e-3"};
    for (const char* k : keys) {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QTest::keyClicks(QApplication::focusWidget(), k);
      user.Key(Qt::Key_Tab);
    }
    user.Pump(50);
    const MdlGraph& g = view->Model().currentPart->graphs[0];
    for (int i = 0; i < g.pointCount; ++i) typed.push_back({g.x[i], g.y[i]});

    // The last visible row: typed, then Enter.
    const int rows = view->Model().visibleRows;
    QLineEdit* last = view->Cell(0, rows - 1);
    ASSERT_NE(last, nullptr);
    user.Click(last, last->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return QApplication::focusWidget() == last; }, 3000));
    QTest::keyClicks(last, "2.5");
    user.Key(Qt::Key_Return);
    user.Pump(50);
    const MdlGraph& after = view->Model().currentPart->graphs[0];
    for (int i = 0; i < after.pointCount; ++i)
      if (after.x[i] == 2.5) lastRowVf = "2.5";

    // A click inside the forward graph's pane, away from the points.
    pointsBeforeClick = after.pointCount;
    const MdlRect pane = view->PaneRect(0);
    user.Click(view, QPoint(pane.left + (pane.right - pane.left) / 3, pane.top + (pane.bottom - pane.top) / 3));
    user.Pump(50);
    pointsAfterClick = view->Model().currentPart->graphs[0].pointCount;
    if (auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget())) addedVf = focused->text().toStdString();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(typed, (std::vector<std::vector<double>>{{0.8289, 1e-5}, {0.92423, 1e-4}, {1.02, 1e-3}}));
  EXPECT_EQ(lastRowVf, "2.5");
  EXPECT_EQ(pointsAfterClick, pointsBeforeClick + 1);
  EXPECT_FALSE(addedVf.empty());
}

}  // namespace
}  // namespace orvx::testing
