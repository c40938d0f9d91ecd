// The dynamic modes' limits dialogs without a desktop: what each shows
// (golden images), their bars of display buttons, the quantity rules on
// the radio buttons and Cancel giving back what the dialog opened with.
// The run contexts' header before Qt's, whose keywords it would meet.
#include "engine/context/thread.h"

#include "desktop/windows/analysis/dynamic_limits_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

#include "catalog/analysis_kinds.h"
#include "plots/limits/limits_doc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// The limits record holds known texts before any dialog is built. A dialog works on this record
// directly, so the tests read its effects from plot_.
class DynamicLimitsDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    plot_.dynamicFrequency = "1k";
    plot_.dynamicTemperature = "27";
    plot_.dynamicThird = "5";
  }
  static QImage Render(QWidget& dialog) {
    QImage image(dialog.size(), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; without the fill, spots the dialog does not paint
    // would differ from run to run.
    image.fill(Qt::white);
    dialog.render(&image);
    return image;
  }
  CAnalysisLimitsDoc plot_{kAnalysisAC};
};

TEST_F(DynamicLimitsDlgTest, GoldenImagesOfTheTwoDialogs) {
  GoldenStyleScope style;
  {
    // The inner block ends the DC dialog before the AC dialog opens on the same record.
    CDynamicLimitDlg dialog(kDynamicDC, plot_, nullptr);
    dialog.Initialize();
    ASSERT_FALSE(dialog.InitFailed());
    EXPECT_EQ(dialog.ToolBar()->actions().size(), 8);
    EXPECT_EQ(dialog.windowTitle(), "Dynamic DC Limits");
    EXPECT_EQ(dialog.Item<QLineEdit>(kDynDCTemperatureEdit)->text(), "27");
    // The DC dialog's step field shows dynamicThird, here "5", next to the temperature.
    EXPECT_EQ(dialog.Item<QLineEdit>(kDynStepEdit)->text(), "5");
    QApplication::processEvents();
    EXPECT_TRUE(MatchesGolden(Render(dialog), "dynamic_dc_limits.png"));
  }
  CDynamicLimitDlg dialog(kDynamicAC, plot_, nullptr);
  dialog.Initialize();
  ASSERT_FALSE(dialog.InitFailed());
  EXPECT_EQ(dialog.ToolBar()->actions().size(), 7);
  EXPECT_EQ(dialog.Item<QLineEdit>(kDynFrequencyEdit)->text(), "1k");
  EXPECT_FALSE(dialog.GetDlgItem(kDynStopButton)->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(kDynPreviousButton)->isEnabled());
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(Render(dialog), "dynamic_ac_limits.png"));
}

TEST_F(DynamicLimitsDlgTest, QuantityRulesAndCancelPutBack) {
  CDynamicLimitDlg dialog(kDynamicAC, plot_, nullptr);
  dialog.Initialize();
  ASSERT_FALSE(dialog.InitFailed());
  auto radio = [&](int id) { return dialog.Item<QRadioButton>(id); };
  EXPECT_TRUE(radio(kQuantityMag)->isChecked());
  EXPECT_TRUE(radio(kQuantityDegrees)->isChecked());
  // Imag can be chosen only together with Real, so it is greyed while Mag is the first quantity.
  EXPECT_FALSE(radio(kQuantityImag)->isEnabled());
  // Real with Degrees: Imag; Degrees and Radians greyed.
  radio(kQuantityReal)->click();
  EXPECT_TRUE(radio(kQuantityImag)->isChecked());
  EXPECT_FALSE(radio(kQuantityDegrees)->isEnabled());
  // Index 0 holds the first quantity and index 1 the second, each as the control id of its radio
  // button. They change at the click, without waiting for OK.
  EXPECT_EQ(plot_.displayQuantities[0], kQuantityReal);
  EXPECT_EQ(plot_.displayQuantities[1], kQuantityImag);
  // None for the first: the second cannot be none as well.
  radio(kQuantityFirstNone)->click();
  EXPECT_FALSE(radio(kQuantitySecondNone)->isEnabled());
  // Mag has to come first: while the first quantity is None the second None is disabled, and Qt
  // ignores a click on a disabled button.
  radio(kQuantityMag)->click();
  radio(kQuantitySecondNone)->click();
  EXPECT_EQ(plot_.displayQuantities[1], kQuantitySecondNone);

  dialog.Item<QCheckBox>(kDynInfoTextCheck)->click();
  EXPECT_EQ(plot_.showDynamicInfoText, 0);
  dialog.Item<QLineEdit>(kDynFrequencyEdit)->setText("5k");
  // The clicks have already changed the record, so Cancel must restore the opening values: Mag,
  // Degrees and the info text flag at 1. The typed "5k" must not remain either.
  dialog.reject();
  EXPECT_EQ(plot_.dynamicFrequency, "1k");
  EXPECT_EQ(plot_.displayQuantities[0], kQuantityMag);
  EXPECT_EQ(plot_.displayQuantities[1], kQuantityDegrees);
  EXPECT_EQ(plot_.showDynamicInfoText, 1);
}

TEST_F(DynamicLimitsDlgTest, OkStoresTheTexts) {
  CDynamicLimitDlg dialog(kDynamicDC, plot_, nullptr);
  dialog.Initialize();
  dialog.Item<QLineEdit>(kDynDCTemperatureEdit)->setText("50");
  dialog.Item<QLineEdit>(kDynStepEdit)->setText("2");
  dialog.accept();
  EXPECT_EQ(plot_.dynamicTemperature, "50");
  EXPECT_EQ(plot_.dynamicThird, "2");
  // The step text is read back from dynamicThird, so it follows the "2" stored by OK.
  EXPECT_EQ(DynamicStepPercentText(plot_), "2");
}

}  // namespace
}  // namespace orvx
