// The slider dialog (template 2700): the parameter the slider moves (the
// picker's part, model or symbol and its parameter), its step method, its
// range or list of values, its step size and default, and its number
// format and font. Editing a new slider without a link starts from the
// schematic's one selected part or .define text.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "desktop/windows/tools/optimize_options_dlg.h"

namespace orvx {

struct SliderRecord;

inline constexpr int kSliderFillDefaults = 2701, kSliderFormatButton2 = 2702, kSliderFontButton2 = 2703,
                     kSliderMinEdit = 2704, kSliderMaxEdit = 2705, kSliderListEdit = 2706,
                     kSliderMinLabel = 2707, kSliderMaxLabel = 2708, kSliderListLabel = 2709,
                     kSliderStepEdit2 = 2710, kSliderStepLabel = 2711, kSliderDefaultEdit = 2713,
                     kSliderLinearRadio = 18106, kSliderLogRadio = 18107, kSliderListRadio = 18108;
inline constexpr int kMsgLogSliderZero = 337;

// Holds the picker's reference ahead of the base that edits it.
struct SliderDlgReference {
  PickedReference reference;
};

class CSliderDlg : private SliderDlgReference, public COptimizeOptionsDlg {
 public:
  // valueOf: the present value of a link in the circuit (none when it
  // names nothing).
  using ValueOf = std::function<std::optional<double>(const std::string& link)>;
  CSliderDlg(QWidget* parent, SliderRecord& slider, PickerSource source, ValueOf valueOf);
  bool OnCommand(int id) override;

  // The method of the option buttons (1 Log, 2 Linear, 64 List).
  int CheckedMethod() const;
  virtual void FillDefaults();
  void OnMethodChanged();
  void ReadParamChoice();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  // A new slider's range follows the parameter chosen (Smart Entry).
  void OnSelectionChanged() override;

 private:
  SliderRecord& slider_;
  ValueOf valueOf_;
  void OnFormat();
  void OnFont();
  std::string Field(int id) const;
  void SetField(int id, const std::string& text);
};

// The dialog on a slider record over its document's circuit; true on OK.
bool RunSliderDialog(QWidget* parent, SliderRecord& slider);

}  // namespace orvx
