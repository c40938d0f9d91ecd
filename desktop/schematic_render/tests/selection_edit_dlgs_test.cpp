// The Step, Mirror and Rename Components dialogs offscreen: what each shows
// against a golden image, the remembered answers it opens with, and Step's
// refusal of a count outside 0..500 (the dialog stays, nothing is kept).
// Regenerate the images with
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R SelectionEditDialogs
// and look at them before committing.
#include "desktop/schematic_render/selection_edit_dlgs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/rename_components.h"

namespace orvx {
namespace {

class SelectionEditDialogs : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages);
    StepRemembered() = StepSettings{};
    MirrorRemembered() = MirrorSettings{};
    RenameOrderRemembered() = kRenameByColumns;
  }
  void TearDown() override { Services::SetMessages(nullptr); }
  static bool Checked(const CDialog2& dialog, int id) {
    auto* button = dialog.Item<QAbstractButton>(id);
    return button && button->isChecked();
  }
  doubles::RecordingMessages messages;
};

TEST_F(SelectionEditDialogs, GoldenImagesShowTheRememberedAnswers) {
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  GoldenStyleScope style;
  StepRemembered() = StepSettings{2, 3, true};
  CStepBox step(nullptr);
  step.Initialize();
  EXPECT_EQ(step.Item<QLineEdit>(11303)->text().toStdString(), "2");
  EXPECT_EQ(step.Item<QLineEdit>(11304)->text().toStdString(), "3");
  EXPECT_TRUE(Checked(step, 11302));
  EXPECT_TRUE(MatchesGolden(step.grab().toImage(), "step_dialog.png"));

  MirrorRemembered() = MirrorSettings{11301, false};
  CMirrorBox mirror(nullptr);
  mirror.Initialize();
  EXPECT_FALSE(Checked(mirror, 11300));
  EXPECT_TRUE(Checked(mirror, 11301));
  EXPECT_TRUE(MatchesGolden(mirror.grab().toImage(), "mirror_dialog.png"));

  RenameOrderRemembered() = kRenameByRows;
  CRenameComponentDlg rename(nullptr);
  rename.Initialize();
  EXPECT_FALSE(Checked(rename, kRenameByColumns));
  EXPECT_TRUE(Checked(rename, kRenameByRows));
  EXPECT_TRUE(MatchesGolden(rename.grab().toImage(), "rename_components_dialog.png"));
}

// A count above 500 or not a number is refused with a message and nothing
// is kept; a good pair is kept for the next Step.
TEST_F(SelectionEditDialogs, StepRefusesACountOutsideItsRange) {
  struct Case {
    const char *across, *down;
    bool kept;
  };
  const Case cases[] = {{"501", "0", false}, {"x", "1", false}, {"4", "-1", false}, {"500", "0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.across) + " x " + c.down);
    StepRemembered() = StepSettings{};
    messages.messages.clear();
    CStepBox step(nullptr);
    step.Initialize();
    step.Item<QLineEdit>(11303)->setText(c.across);
    step.Item<QLineEdit>(11304)->setText(c.down);
    step.accept();
    EXPECT_EQ(messages.messages.empty(), c.kept);
    EXPECT_EQ(StepRemembered().nx, c.kept ? 500 : 1);
  }
}

}  // namespace
}  // namespace orvx
