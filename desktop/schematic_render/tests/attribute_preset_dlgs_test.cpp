// The save-as-preset dialogs offscreen: the slots show their names or
// "Undefined" with the first free one offered, OK keeps the name and the
// value in the chosen slot, an empty name empties it, and a stimulus of a
// new kind gets a record of its own.
#include "desktop/schematic_render/attribute_preset_dlgs.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/model_dialogs/attribute_presets.h"

namespace orvx {
namespace {

class AttributePresetDialogs : public QtAppTest {
 protected:
  void SetUp() override {
    WaveformPresets() = WaveformPresetTable{};
    StimulusPresets().clear();
  }
  static QString Label(const CDialog2& d, int id) { return d.Item<QRadioButton>(id)->text(); }
  static bool On(const CDialog2& d, int id) { return d.Item<QRadioButton>(id)->isChecked(); }
};

TEST_F(AttributePresetDialogs, WaveformSlotsNamesAndEmptying) {
  WaveformPresets().entries[1][2][1].name = "Fast";
  {
    CAttSaveSettingsDlg dialog(nullptr, 1, 2, "SIN 0 1 1k");
    dialog.Initialize();
    EXPECT_EQ(Label(dialog, 1702), "Fast");
    EXPECT_EQ(Label(dialog, 1703), "Undefined");
    EXPECT_TRUE(On(dialog, 1703));  // the first slot without a name
    dialog.Item<QLineEdit>(1711)->setText("Slow");
    dialog.accept();
  }
  EXPECT_EQ(WaveformPresets().entries[1][2][2].name, "Slow");
  EXPECT_EQ(WaveformPresets().entries[1][2][2].value, "SIN 0 1 1k");
  EXPECT_EQ(WaveformPresets().entries[1][2][1].name, "Fast");  // untouched
  {
    CAttSaveSettingsDlg dialog(nullptr, 1, 2, "ignored");
    dialog.Initialize();
    dialog.Item<QRadioButton>(1703)->setChecked(true);
    dialog.accept();  // no name: the slot is emptied
  }
  EXPECT_EQ(WaveformPresets().entries[1][2][2].name, "");
  EXPECT_EQ(WaveformPresets().entries[1][2][2].value, "");
  // Every slot named: the first is offered.
  for (int slot = 1; slot < kPresetSlots; ++slot) WaveformPresets().entries[0][0][slot].name = "n";
  CAttSaveSettingsDlg full(nullptr, 0, 0, "");
  full.Initialize();
  EXPECT_TRUE(On(full, 1702));
}

TEST_F(AttributePresetDialogs, StimulusOfANewKindGetsItsRecord) {
  {
    CAttSaveStimSettingsDlg dialog(nullptr, "CLOCK", "0 1 5n 0", "1", 8);
    dialog.Initialize();
    EXPECT_EQ(dialog.Item<QLineEdit>(1711)->text(), "CLOCK");
    EXPECT_TRUE(On(dialog, 1701));
    EXPECT_EQ(Label(dialog, 1706), "Undefined");
    dialog.accept();
  }
  ASSERT_NE(FindStimulusPreset(8), nullptr);
  EXPECT_EQ(FindStimulusPreset(8)->name[0], "CLOCK");
  EXPECT_EQ(FindStimulusPreset(8)->value[0], "0 1 5n 0");
  EXPECT_EQ(FindStimulusPreset(8)->format[0], "1");
  EXPECT_EQ(FindStimulusPreset(4), nullptr);
  CAttSaveStimSettingsDlg again(nullptr, "", "x", "2", 8);
  again.Initialize();
  EXPECT_TRUE(On(again, 1702));  // slot 0 has its name now
  EXPECT_EQ(Label(again, 1701), "CLOCK");
  EXPECT_EQ(StimulusPresets().size(), 1u);
}

}  // namespace
}  // namespace orvx
