/*
 * Stores a waveform or a stimulus under a name in a preset slot that the user picks. On opening,
 * each dialog copies its slot names into a local array, and ShowSlots labels the radio buttons and
 * checks the one FirstFreePresetSlot returns. On OK, CheckedSlot reads the choice back, and it
 * goes to the preset store with the typed name and the value given at construction. A slot number
 * serves both as array index and as button offset.
 */
#include "desktop/schematic_render/attribute_preset_dlgs.h"

#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "schematic/model_dialogs/attribute_presets.h"

namespace orvx {
namespace {

constexpr int kNameEdit = 1711;
constexpr int kFirstSlotButton = 1701;  // slot n is button 1701 + n

void ShowSlots(CDialog2* dialog, const std::string* names, int first, int last) {
  const int checked = FirstFreePresetSlot(names, first, last);
  for (int slot = first; slot <= last; ++slot)
    if (auto* radio = dialog->Item<QRadioButton>(kFirstSlotButton + slot)) {
      radio->setText(QString::fromStdString(PresetSlotLabel(names[slot])));
      radio->setChecked(slot == checked);
    }
}

// With no button checked the first slot of the range is returned: 1 for a waveform, 0 for a
// stimulus.
int CheckedSlot(const CDialog2* dialog, int first, int last) {
  for (int slot = first; slot <= last; ++slot)
    if (auto* radio = dialog->Item<QRadioButton>(kFirstSlotButton + slot); radio && radio->isChecked()) return slot;
  return first;
}

std::string NameText(const CDialog2* dialog) {
  auto* edit = dialog->Item<QLineEdit>(kNameEdit);
  return edit ? edit->text().toStdString() : std::string();
}

}  // namespace

// Block and tab index the preset table directly in OnInitDialog, so they are forced into range
// here: a block of -1 becomes 0.
CAttSaveSettingsDlg::CAttSaveSettingsDlg(QWidget* parent, int block, int tab, std::string value)
    : CDialog2(kSavePresetTemplate, parent),
      block_(std::clamp(block, 0, kPresetBlocks - 1)),
      tab_(std::clamp(tab, 0, kPresetTabs - 1)),
      value_(std::move(value)) {}

bool CAttSaveSettingsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  std::string names[kPresetSlots];
  for (int slot = 0; slot < kPresetSlots; ++slot) names[slot] = WaveformPresets().entries[block_][tab_][slot].name;
  // Slot 0 is the tab's own waveform: the user keeps slots 1 to 5.
  ShowSlots(this, names, 1, kPresetSlots - 1);
  return true;
}

void CAttSaveSettingsDlg::OnOK() {
  SaveWaveformPreset(block_, tab_, CheckedSlot(this, 1, kPresetSlots - 1), NameText(this), value_);
  CDialog2::OnOK();
}

CAttSaveStimSettingsDlg::CAttSaveStimSettingsDlg(QWidget* parent, std::string command, std::string text,
                                                 std::string format, int key)
    : CDialog2(kSaveStimulusPresetTemplate, parent),
      command_(std::move(command)),
      text_(std::move(text)),
      format_(std::move(format)),
      key_(key) {}

bool CAttSaveStimSettingsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kNameEdit)) edit->setText(QString::fromStdString(command_));
  // If the key has no record yet, the names stay empty and the slots are labelled from empty
  // strings.
  std::string names[kPresetSlots];
  if (const StimulusPreset* record = FindStimulusPreset(key_))
    for (int slot = 0; slot < kPresetSlots; ++slot) names[slot] = record->name[slot];
  ShowSlots(this, names, 0, kPresetSlots - 1);
  return true;
}

void CAttSaveStimSettingsDlg::OnOK() {
  SaveStimulusPreset(key_, CheckedSlot(this, 0, kPresetSlots - 1), NameText(this), text_, format_);
  CDialog2::OnOK();
}

}  // namespace orvx
