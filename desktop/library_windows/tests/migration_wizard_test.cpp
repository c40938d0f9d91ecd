// The migration wizard's check list offscreen: notes and lines that cannot
// be carried over are shown greyed and cannot be checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/library_windows/migration_wizard.h"

namespace orvx {
namespace {

// Fills the wizard's engine by hand with three header lines and four file lines, then has the
// sheet turn them into list rows and checks their text, ticks and enabled state. Row numbers
// follow the order of the AddItem calls, so a new item moves the later indexes.
class MigrationWizardTest : public QtAppTest {};

TEST_F(MigrationWizardTest, CheckListGreysLinesThatCannotBeCarriedOver) {
  GoldenStyleScope style;
  CMigrateSheet sheet(nullptr);
  MigrationEngine& engine = sheet.Engine();
  // AddItem returns the new item's index, and the subscript is applied after the vector has grown.
  engine.items[static_cast<std::size_t>(engine.AddItem(0, 0, MigrationHeaderText(0), {}))].selected = 1;
  engine.items[static_cast<std::size_t>(engine.AddItem(8, 0, "/old/OV9/orvx.dat", "/data/orvx.dat"))].selected = 1;
  engine.AddItem(2, 0, MigrationHeaderText(2), {});
  engine.AddItem(10, 1, "/old/OV9/mine.cmp", "/data/mine.cmp");
  engine.AddItem(4, 0, MigrationHeaderText(4), {});
  const int missing = engine.AddItem(12, 0, "missing.lib", {});
  engine.items[static_cast<std::size_t>(missing)].error = 1;
  engine.items[static_cast<std::size_t>(missing)].note = "File not found.";
  engine.AddItem(12, 0, "/shared/models.lib", "/shared/models.lib");
  sheet.ShowItemLines();
  sheet.resize(560, 420);
  sheet.show();
  QApplication::processEvents();
  QListWidget* list = nullptr;
  // The name may belong to more than one list, so the visible one is taken, which works only after
  // show().
  for (QListWidget* candidate : sheet.findChildren<QListWidget*>("115"))
    if (candidate->isVisible()) list = candidate;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 7);
  EXPECT_EQ(list->item(5)->text(), "Error can't Add missing.lib to Nom.lib (File not found.)");
  EXPECT_FALSE(list->item(5)->flags() & Qt::ItemIsEnabled);
  // This item has the same first number, 12, as the missing file, so it is the error mark that
  // greys row 5.
  EXPECT_TRUE(list->item(6)->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(3)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "migration_check_list.png"));
}

}  // namespace
}  // namespace orvx
