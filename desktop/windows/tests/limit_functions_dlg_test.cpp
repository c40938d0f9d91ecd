// The limit functions dialog on screen: its three lists, the preview, the
// text OK gives and how it resizes.
#include "desktop/windows/analysis/limit_functions_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "catalog/component_type.h"
#include "expr/variable_lister.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Only the addresses of these two matter: they serve as the family pointers of the parts, so M1
// and M2 share a family because both carry &kMosfets.
const int kResistors = 1, kMosfets = 2;

// Gives the same two variables whatever the family. A tab parts the name from its description, and
// only the name reaches the preview, as in "M1.X".
struct Lister : IVariableLister {
  bool FamilyHasVariables(CThread*, int, const void*) override { return true; }
  std::vector<std::string> FillPartVariableList(CThread*, int, const void*) override {
    return {"X\tthe internal x", "GM\ttransconductance"};
  }
};

class LimitFunctionsDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    InitComponentTypeTable();
    SetVariableLister(&lister);
    SetLimitCircuitSource([] {
      LimitCircuit c;
      // The first entry spells out std::tuple so that the braced entries after it take its type;
      // int() makes the type field an int, which the plain 8s then fit.
      for (auto [name, type, family, familyName] :
           {std::tuple{"R1", int(kRowResistor), &kResistors, "Resistor"},
            {"M1", 8, &kMosfets, "MOSFET"},
            {"M2", 8, &kMosfets, "MOSFET"}}) {
        LimitPart p;
        p.name = name, p.componentType = type, p.family = family, p.familyName = familyName;
        c.parts.push_back(p);
      }
      return c;
    });
    // These globals outlive a dialog, so they are set before each test; the family named here
    // decides which row the dialog opens on.
    LastLimitFamily = "MOSFET";
    LastLimitPart.clear(), LastLimitVariable.clear();
  }
  void TearDown() override {
    // The lister is a member of the fixture, so it is detached before the fixture goes and leaves
    // a dangling pointer.
    SetLimitCircuitSource(nullptr);
    SetVariableLister(nullptr);
  }
  Lister lister;
};

TEST_F(LimitFunctionsDlgTest, PicksAnInternalVariableOfAPart) {
  GoldenStyleScope style;
  CLimitFunctionsDlg dialog(kLimitCategoryInternal, 3521, nullptr, "Internal Variables...");
  dialog.Initialize();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Internal Variables");
  auto* families = dialog.Item<QListWidget>(kLimitFamilyList);
  auto* parts = dialog.Item<QListWidget>(kLimitPartList);
  auto* variables = dialog.Item<QListWidget>(kLimitVariableList);
  auto* preview = dialog.Item<QLabel>(kLimitPreview);
  ASSERT_TRUE(families && parts && variables && preview);
  EXPECT_EQ(families->currentRow(), 1);  // the family chosen last time
  ASSERT_EQ(parts->count(), 2);
  // X is the lister's first variable but stands at row 1 here.
  variables->setCurrentRow(1);
  EXPECT_EQ(preview->text().toStdString(), "M1.X");
  // Changing the part keeps the chosen variable, and LastLimitPart follows at once, before OK.
  parts->setCurrentRow(1);
  EXPECT_EQ(preview->text().toStdString(), "M2.X");
  EXPECT_EQ(LastLimitPart, "M2");
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "limit_functions.png"));

  // Larger: the variables widen and lengthen, the buttons move down;
  // smaller than made is refused.
  const QSize made = dialog.size();
  // Taken before the resize, so the checks below compare differences and not fixed pixels.
  const QRect list = variables->geometry(), ok = dialog.GetDlgItem(kIdOk)->geometry();
  dialog.resize(made + QSize(60, 40));
  QApplication::processEvents();
  EXPECT_EQ(variables->width(), list.width() + 60);
  EXPECT_EQ(variables->height(), list.height() + 40);
  EXPECT_EQ(dialog.GetDlgItem(kIdOk)->y(), ok.y() + 40);
  EXPECT_EQ(dialog.minimumSize(), made);
  dialog.accept();
  EXPECT_EQ(dialog.Result(), "M2.X");
}

}  // namespace
}  // namespace orvx
