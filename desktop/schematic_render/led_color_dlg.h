// The LED colour dialogs of an animated analog LED: the table of LED types
// with Add, Delete, Edit and Defaults, and OK giving the selected type to
// the part (COLOR and COLOR_REF); the editor of one type's name, values
// and colour. Changes to the table stay even when the dialog is cancelled.
#pragma once

#include <functional>

#include "circuit/analog_led_type.h"
#include "desktop/gui/dialog2.h"

class QLineEdit;
class QListWidget;

namespace orvx {

struct ComponentItem;
class CColorButton;

inline constexpr int kLedColorDialog = 3900, kLedColorList = 3901, kLedColorAdd = 3902, kLedColorDelete = 3903,
                     kLedColorEdit = 3904, kLedColorDefaults = 1348;
inline constexpr int kLedItemDialog = 3950, kLedItemName = 3951, kLedItemVoltage = 3952, kLedItemCurrent = 3953,
                     kLedItemColour = 3954, kLedItemResistance = 3955, kLedItemCapacitance = 3956;

class CLEDColorItemDlg : public CDialog2 {
 public:
  CLEDColorItemDlg(QWidget* parent, AnalogLedType* record);
  ColorValue& WorkingColour() { return colour_; }
  // The colour chooser of the colour button; none: the colour dialog.
  std::function<bool(ColorValue* colour)> chooseColour;
  void OnColour();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  AnalogLedType* record_;
  ColorValue colour_ = 0;
  CColorButton* colourButton_ = nullptr;
};

class CLEDColorDlg : public CDialog2 {
 public:
  CLEDColorDlg(QWidget* parent, ComponentItem* item);
  QListWidget* List() const { return list_; }
  // Runs the type editor instead of its modal loop (tests); its result.
  std::function<int(CLEDColorItemDlg& dialog)> runItemDialog;
  void FillList();
  void OnAdd();
  void OnDelete();
  void OnEdit();
  void OnDefaults();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int EditType(AnalogLedType* type);
  ComponentItem* item_;
  QListWidget* list_ = nullptr;
};

}  // namespace orvx
