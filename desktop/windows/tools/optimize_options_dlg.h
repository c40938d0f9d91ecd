// The parameter picker (templates 18098, 15476, 2700): which kind of
// circuit quantity a reference names (a part's attribute, a model's
// parameter, a symbolic parameter), which part, model or symbol, which of
// its parameters, and whether the reference is enabled. It edits the
// reference it is given and nothing else; a name or parameter that is not
// one of its list's entries is refused with message 7450.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/stepping/stepping_record.h"
#include "desktop/gui/dialog2.h"

class QComboBox;

namespace orvx {

inline constexpr int kPickerOptimizeTemplate = 18098, kPickerModelTemplate = 15476,
                     kPickerSliderTemplate = 2700;
inline constexpr int kPickerNameList = 18101, kPickerParameterList = 18102, kPickerPartRadio = 18109,
                     kPickerModelRadio = 18110, kPickerSymbolicRadio = 18111, kPickerEnabledRadio = 18113,
                     kPickerDisabledRadio = 18114, kPickerThirdRadio = 18115, kPickerEndButton = 15477,
                     kPickerStateLabel = 15478;
// Reference flags: part attribute, model parameter, symbolic parameter,
// enabled, and the third state of template 15476.
inline constexpr std::uint32_t kPickPart = 8, kPickModel = 4, kPickSymbolic = 32, kPickEnabled = 16,
                               kPickThird = 512;
inline constexpr int kMsgNotInList = 7450;

// What the circuit offers: the names of a kind and the parameters of a name
// (with the entry to select, -1 for none); whether it has symbolic
// parameters.
struct PickerSource {
  std::function<std::vector<std::string>(std::uint32_t kind)> names;
  std::function<std::vector<std::string>(std::uint32_t kind, const std::string& name,
                                         const std::string& current, int* selected)>
      parameters;
  bool hasSymbols = false;
};

// The reference the picker edits: name, parameter and flag word.
struct PickedReference {
  std::string name, parameter;
  std::uint32_t flags = kPickPart;
};
// A parameter row's text and back ("R1", "R1(TC1)", "NPN QN(BF)",
// "PARAM X"; a leading "*" for a reference that is not enabled).
PickedReference PickedFromText(const std::string& text);
std::string PickedDescription(const PickedReference& reference);

class COptimizeOptionsDlg : public CDialog2 {
 public:
  COptimizeOptionsDlg(QWidget* parent, PickedReference& reference, PickerSource source, bool topLevelOnly,
                      bool hideState, int templateId = kPickerOptimizeTemplate);
  bool OnCommand(int id) override;
  QComboBox* Names() const;
  QComboBox* Parameters() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  // After every change of kind, name or parameter (the sliders' picker
  // follows the choice live).
  virtual void OnSelectionChanged() {}

 private:
  void BuildControls();
  std::uint32_t CheckedKind() const;
  void FillNames();
  void FillParameters();
  void ReadBack();
  void NameChanged();
  void ParameterChanged();

  PickedReference& reference_;
  PickerSource source_;
  bool topLevelOnly_, hideState_;
  int lastStateRadio_;
  std::string chosenName_, chosenParameter_;
};

}  // namespace orvx
