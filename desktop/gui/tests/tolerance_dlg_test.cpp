/*
 * Runs the tolerance dialog and its two name dialogs as a user would and checks what reaches the
 * logic behind them. A test first queues its work with WhenOpen, then starts the modal dialog; the
 * work runs inside the dialog's event loop, operates the controls and closes it, which lets the
 * run function return its result. RecordingLogic supplies the list contents and control states and
 * keeps what the dialog handed over. The golden image test builds the dialog directly and compares
 * a rendering of it with a stored picture.
 */
#include "desktop/gui/tolerance_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <functional>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/input_dialogs.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// A logic that fills the lists as a small resistor circuit would and
// records what the dialog hands it.
class RecordingLogic : public IToleranceDialogLogic {
 public:
  // The entries marked true start out selected. Update comes last because the control states
  // depend on which parameters are selected.
  void Open() override {
    types = {{"DIODE", 2, false}, {"RESISTOR", 14, true}};
    models = {{"<Blank> (R3)", 14, false}, {"RMOD (R1,R2)", 14, true}};
    parameters = {{"R=1K LOT=10%", 0, true}, {"TC1=0", 1, false}, {"TC2=0", 2, false}};
    templates = {{"E12", 0, false}, {"E24", 1, true}, {"E48", 2, false}, {"E96", 3, false}};
    lot.value = "5%";
    Update();
  }
  void Ok() override { ended = "ok"; }
  void Cancel() override { ended = "cancel"; }
  void Command(int id) override {
    commands.push_back(id);
    // A copy is taken because later clicks go on changing lot. It shows whether the dialog had
    // stored the fields before it sent the command.
    lotAtCommand = lot;
    Update();
  }
  void RenameTemplate() override { ++renames; }
  // Apply and the radios need at least one selected parameter; a group's fields also need that
  // group to be in set mode. With "R=1K LOT=10%" selected, choosing keep for lot therefore turns
  // off the lot fields but leaves the radios usable.
  void Update() {
    bool any = false;
    for (const auto& p : parameters) any = any || p.selected;
    controls.apply = controls.radios = any;
    controls.lotFields = any && lot.mode == ToleranceGroup::kSet;
    controls.devFields = any && dev.mode == ToleranceGroup::kSet;
    controls.selectModels = controls.selectParameters = true;
    controls.saveTemplate = controls.applyTemplate = controls.deleteTemplate = true;
  }

  std::vector<int> commands;
  ToleranceGroup lotAtCommand;
  // Stays empty until the dialog reports how it was closed.
  std::string ended;
  int renames = 0;
};

// A host whose hint-bar preference is on.
class HintBarHost final : public IDialogHost {
 public:
  class Bar final : public CHintBar {
   public:
    // The widget is a child of the dialog, so Qt deletes it with its parent and the bar just keeps
    // a pointer to it.
    explicit Bar(QWidget* dialog) : bar_(new QWidget(dialog)) {}
    QWidget* Window() override { return bar_; }
    int Height() override { return 20; }
    void LayOut() override {}
    void ShowPrompt(int) override {}

   private:
    QWidget* bar_;
  };
  bool StatusBarShown() override { return shown; }
  std::unique_ptr<CHintBar> CreateHintBar(QWidget* dialog) override { return std::make_unique<Bar>(dialog); }
  bool shown = true;
};

class ToleranceDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetDialogs(&dialogs_);
    Services::SetReportHost(&report_);
  }
  // Must be called before the dialog is run. The zero timer fires once the modal event loop is
  // turning, and the work has to close the dialog or the run function does not return.
  static void WhenOpen(std::function<void(CDialog2&)> work) {
    QTimer::singleShot(0, [work] {
      auto* dialog = dynamic_cast<CDialog2*>(TopOpenDialog());
      // A failed assertion leaves just this lambda, which is enough to keep the work from using a
      // null dialog.
      ASSERT_NE(dialog, nullptr);
      work(*dialog);
    });
  }
  static QAbstractButton* Button(CDialog2& d, int id) { return d.Item<QAbstractButton>(id); }
  static QListWidget* List(CDialog2& d, int id) { return d.Item<QListWidget>(id); }

  ScopedServicesReset reset_;
  WindowSmallDialogs dialogs_;
  doubles::RecordingReportHost report_;
};

TEST_F(ToleranceDlgTest, ShowsTheStateAndHandsBackEveryChange) {
  RecordingLogic logic;
  WhenOpen([&logic](CDialog2& d) {
    ASSERT_NE(List(d, kTolModelList), nullptr);
    EXPECT_EQ(List(d, kTolModelList)->count(), 2);
    EXPECT_TRUE(List(d, kTolModelList)->item(1)->isSelected());
    EXPECT_EQ(d.Item<QComboBox>(kTolLotTracking)->count(), 101);
    EXPECT_EQ(d.Item<QComboBox>(kTolDevDistribution)->itemText(3), QStringLiteral("WCASE"));
    EXPECT_TRUE(Button(d, kTolLotSet)->isChecked());
    EXPECT_TRUE(d.GetDlgItem(kTolLotValue)->isEnabled());
    d.Item<QComboBox>(kTolLotTracking)->setCurrentIndex(2);  // "1"
    d.Item<QComboBox>(kTolLotDistribution)->setCurrentIndex(2);  // "GAUSS"
    Button(d, kTolApply)->click();
    // The combo boxes were changed without sending a command of their own, so these values show
    // that the fields are read back before the logic is called. The untouched value keeps the "5%"
    // from Open.
    EXPECT_EQ(logic.lotAtCommand.tracking, "1");
    EXPECT_EQ(logic.lotAtCommand.distribution, "GAUSS");
    EXPECT_EQ(logic.lotAtCommand.value, "5%");
    // The keep radio clears the set radio and disables the fields.
    Button(d, kTolLotKeep)->click();
    // The mode is stored before the command is sent, so Update already sees kKeep and switches the
    // lot fields off for the checks below.
    EXPECT_EQ(logic.lot.mode, ToleranceGroup::kKeep);
    EXPECT_FALSE(Button(d, kTolLotSet)->isChecked());
    EXPECT_FALSE(d.GetDlgItem(kTolLotValue)->isEnabled());
    // Selecting a row from code acts like a user's selection: the flag goes to the logic and a
    // command with the list's id follows, the third one recorded.
    List(d, kTolParameterList)->item(1)->setSelected(true);
    EXPECT_TRUE(logic.parameters[1].selected);
    // The signal is emitted directly, which spares the test from making mouse events at the row's
    // position.
    emit List(d, kTolTemplateList)->itemDoubleClicked(List(d, kTolTemplateList)->item(1));
    EXPECT_EQ(logic.renames, 1);
    Button(d, kIdCancel)->click();
  });
  EXPECT_EQ(RunToleranceDialog(logic), kIdCancel);
  EXPECT_EQ(logic.ended, "cancel");
  // Stops the test before the indexing below could run past the end; further commands are allowed.
  ASSERT_GE(logic.commands.size(), 3u);
  EXPECT_EQ(logic.commands[0], kTolApply);
  EXPECT_EQ(logic.commands[1], kTolLotKeep);
  EXPECT_EQ(logic.commands[2], kTolParameterList);
}

// The template list is as wide as its widest name after every fill: a long
// name scrolls into view to its last letter, and once only short names are
// left nothing scrolls sideways.
TEST_F(ToleranceDlgTest, TheTemplateListFitsItsWidestName) {
  // Open adds a fifth, very long name at index 4, and a command cuts the list down to two short
  // ones, so one dialog run covers both a growing and a shrinking width.
  struct LongNames final : RecordingLogic {
    void Open() override {
      RecordingLogic::Open();
      templates.push_back(
          {"Precision metal film, one percent, from the second supplier's catalogue", 4, false});
    }
    void Command(int id) override {
      RecordingLogic::Command(id);
      templates.resize(2);  // E12 and E24
    }
  } logic;
  WhenOpen([](CDialog2& d) {
    QListWidget* list = List(d, kTolTemplateList);
    ASSERT_NE(list, nullptr);
    // Gives the rightmost content position that scrolling can show: a scroll maximum of 120 with
    // 200 visible reaches 320. Pending events are handled first so that a delayed layout has set
    // the scroll range.
    auto reach = [list] {
      QApplication::processEvents();
      return list->horizontalScrollBar()->maximum() + list->viewport()->width();
    };
    const int widest = list->fontMetrics().horizontalAdvance(list->item(4)->text());
    // Without this the next check would prove nothing, as a name that fits the view is reachable
    // without scrolling.
    ASSERT_GT(widest, list->viewport()->width());
    EXPECT_GE(reach(), widest);
    Button(d, kTolApply)->click();  // the logic now offers two short names
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    // Calling reach again handles pending events, so a late layout that brought the scroll range
    // back would be caught.
    EXPECT_LE(reach(), list->viewport()->width());
    Button(d, kIdCancel)->click();
  });
  EXPECT_EQ(RunToleranceDialog(logic), kIdCancel);
}

TEST_F(ToleranceDlgTest, HintBarFollowsThePreference) {
  HintBarHost host;
  // The host is a local object, so it is unregistered at the end of the test before it goes away.
  SetDialogHost(&host);
  for (bool shown : {true, false}) {
    host.shown = shown;
    RecordingLogic logic;
    WhenOpen([shown](CDialog2& d) {
      EXPECT_EQ(d.HintBar() != nullptr, shown);
      Button(d, kIdCancel)->click();
    });
    EXPECT_EQ(RunToleranceDialog(logic), kIdCancel);
  }
  SetDialogHost(nullptr);
}

TEST_F(ToleranceDlgTest, TemplateNameStaysOpenUntilAccepted) {
  ToleranceNameRequest request;
  int asked = 0;
  // Asked at each OK; false refuses the name and leaves the dialog open.
  request.accept = [&asked](const std::string& name) {
    ++asked;
    return name != "E24";
  };
  WhenOpen([](CDialog2& d) {
    auto* edit = d.Item<QLineEdit>(kTolNameEdit);
    edit->setText(QStringLiteral("E24"));
    Button(d, kIdOk)->click();
    EXPECT_TRUE(d.isVisible());  // refused: still open
    edit->setText(QStringLiteral(" Precise "));
    Button(d, kIdOk)->click();
  });
  EXPECT_EQ(RunToleranceNameDialog(request), kIdOk);
  // One call for the refused E24 and one for the accepted name, which comes back without its
  // surrounding blanks.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(request.name, "Precise");
}

TEST_F(ToleranceDlgTest, ModelNameOffersThePartsAllSelected) {
  ToleranceModelNameRequest request;
  request.parts = {"R7", "R3"};
  WhenOpen([](CDialog2& d) {
    auto* list = List(d, kTolNamePartList);
    // The list is sorted although the request names R7 first, so row 0 is R3 and row 1 is R7.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("R3"));
    EXPECT_TRUE(list->item(1)->isSelected());
    list->item(1)->setSelected(false);  // R7
    d.Item<QLineEdit>(kTolNameEdit)->setText(QStringLiteral("RNEW"));
    Button(d, kIdOk)->click();
  });
  EXPECT_EQ(RunToleranceModelNameDialog(request), kIdOk);
  EXPECT_EQ(request.name, "RNEW");
  // The answers follow the order of request.parts, not that of the list: R7 was deselected and
  // comes first.
  EXPECT_EQ(request.selected, (std::vector<bool>{false, true}));
}

// What a user sees: the three lists, both groups and the templates.
TEST_F(ToleranceDlgTest, GoldenImages) {
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  const QFont savedFont = QApplication::font();
  const QPalette savedPalette = QApplication::palette();
  // The name is kept instead of a pointer because QApplication owns its style and deletes it when
  // another is set.
  const QString savedStyle = QApplication::style()->name();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  // Taken after the style is set, so that it is Fusion's palette and not the one of the style
  // before.
  QApplication::setPalette(QApplication::style()->standardPalette());
  QApplication::setFont(GoldenFont(12));
  {
    RecordingLogic logic;
    // No event loop is needed here: Initialize fills the controls and grab renders the widget
    // without showing it. The inner block destroys the dialog before the old style returns.
    CToleranceDlg dialog(&logic, nullptr);
    dialog.Initialize();
    EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "tolerance_dialog.png"));
  }
  QApplication::setFont(savedFont);
  QApplication::setStyle(savedStyle);
  // The palette comes after the style because changing the style can reset it.
  QApplication::setPalette(savedPalette);
}

}  // namespace
}  // namespace orvx
