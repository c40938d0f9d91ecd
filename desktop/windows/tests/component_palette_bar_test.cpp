#include "desktop/windows/frame/component_palette_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QMainWindow>

#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/component_editor_data.h"

namespace orvx {
namespace {

class PaletteBarTest : public QtAppTest {
 protected:
  void TearDown() override {
    CurrentPlacementComp() = nullptr;
    RemoveAllLibraries();
  }
};

TEST_F(PaletteBarTest, FillsFromItsNumberTogglesAndChoosesTheComponentToPlace) {
  ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("/lib/palettes.cmp"));
  for (const char* name : {"Resistor", "Capacitor", "Inductor"}) {
    ComponentDef* def = library->AddDef();
    def->name = name;
    def->flags = 2;
  }
  library->AddDef()->flags = 5;
  QMainWindow frame;
  ASSERT_TRUE(CreateComponentPalettes(&frame));
  FillComponentPalettes();
  CComponentPaletteBar* second = ComponentPalettes()[1];
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->objectName().toInt(), kPaletteBarIdFirst + 1);
  EXPECT_EQ(second->GetTitle(), "2");
  ASSERT_EQ(second->ListBox()->count(), 3);
  EXPECT_EQ(second->ComboBox()->itemText(1).toStdString(), "Capacitor");
  const QFontMetrics metrics(second->ListBox()->font());
  EXPECT_EQ(second->Sizes().listSize.cy, metrics.height() * 3 + 6);
  EXPECT_EQ(second->ListBox()->height(), second->Sizes().listSize.cy);
  // Docked along the top it is a drop-down list.
  EXPECT_FALSE(second->ListMode());

  // The menu command of an empty palette is disabled; the second's toggles it.
  EXPECT_FALSE(UpdatePaletteCommand(kCmdComponentPalette1 + 2, false).enabled);
  PaletteCommandState state = UpdatePaletteCommand(kCmdComponentPalette1 + 1, false);
  EXPECT_TRUE(state.enabled);
  EXPECT_FALSE(state.checked);
  EXPECT_EQ(state.text.rfind("&2:2", 0), 0u);
  frame.show();
  EXPECT_TRUE(OnPaletteCommand(kCmdComponentPalette1 + 1));
  EXPECT_TRUE(second->isVisible());
  EXPECT_TRUE(UpdatePaletteCommand(kCmdComponentPalette1 + 1, false).checked);

  // Docked at a side it is a list; a click chooses, also the item chosen
  // last.
  frame.addToolBar(Qt::LeftToolBarArea, second);
  EXPECT_TRUE(second->ListMode());
  QApplication::processEvents();
  EXPECT_TRUE(second->ListBox()->isVisible());
  EXPECT_FALSE(second->ComboBox()->isVisible());
  second->ListBox()->setCurrentRow(2);
  EXPECT_EQ(CurrentPlacementComp(), library->definitions[2].get());
  CurrentPlacementComp() = nullptr;
  emit second->ListBox()->itemClicked(second->ListBox()->item(2));
  EXPECT_EQ(CurrentPlacementComp(), library->definitions[2].get());
  second->Choose(7);  // outside the list: nothing
  EXPECT_EQ(CurrentPlacementComp(), library->definitions[2].get());
  // In the list form the prompt is the row under the cursor, not the
  // chosen one; over the bar itself, the palette's name.
  EXPECT_EQ(second->HoverPrompt(false, 1), "Capacitor");
  EXPECT_EQ(second->HoverPrompt(false, -1), "");
  EXPECT_EQ(second->HoverPrompt(true), "Component palette 2");

  HidePaletteBars(kHideForRun);  // docked: stays, greyed
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(second->ListBox()->isEnabled());
  RestorePaletteBars(kHideForRun);
  EXPECT_TRUE(second->ListBox()->isEnabled());
  EXPECT_FALSE(OnPaletteCommand(kCmdComponentPalette9 + 1));
}

}  // namespace
}  // namespace orvx
