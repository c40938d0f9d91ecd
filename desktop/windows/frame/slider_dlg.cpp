/*
 * Builds a modal dialog over a slider record and writes the choices back on OK. RunSliderDialog
 * opens the document's circuit and wraps it in callbacks that supply names, parameters and present
 * values, so the dialog itself asks the circuit directly only for the Log check. OnInitDialog lets
 * the base build the picker first, then adds the slider's own controls and loads the record into
 * them. Method and parameter changes may refill the range through FillDefaults, and OnOK validates
 * before it copies the fields into the record.
 */
#include "desktop/windows/frame/slider_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/stepping_names.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/spin_edit.h"
#include "shell/prefs/preference_options.h"
#include "shell/sliders/slider_change.h"
#include "shell/sliders/slider_record.h"

namespace orvx {

namespace {

// A new slider takes the schematic's one selected part, or its one
// selected .define text ("PARAM name").
std::string LinkOfSelection(CCirDoc* document) {
  if (!document) return {};
  void* last = nullptr;
  // Exactly one selected object counts; with none or several the link stays empty and the dialog
  // opens without a preset parameter.
  if (document->circuit.CountSelected(1 | 2, &last) != 1 || !last) return {};
  // The selection comes back as an untyped pointer, so membership in the items list decides which
  // cast is valid: found here it is a DrawingItem, otherwise it is handled as grid text.
  for (CNode* n = document->circuit.items.head; n; n = n->next)
    if (n == last) {
      auto* item = static_cast<DrawingItem*>(n);
      return item->kind == kItemComponent ? GetAttributeText(item, kAttrIdPart) : std::string();
    }
  auto* text = static_cast<GridTextItem*>(last);
  if (!text->block.text) return {};
  std::string t(str_trim_blanks(text->block.text));
  if (!str_starts_nocase(t, ".DEFINE")) return {};
  // Drops the seven characters of ".define" and keeps the first word: ".define Gain 10" becomes
  // "Gain 10" and yields "PARAM Gain". Without a blank, find_first_of gives npos and substr takes
  // the whole rest.
  t = std::string(str_trim_blanks(std::string_view(t).substr(7)));
  const std::size_t blank = t.find_first_of(" \t");
  return "PARAM " + t.substr(0, blank);
}

}  // namespace

// A link already in the record wins over the selection. The reference must be built before
// COptimizeOptionsDlg, which receives it in its constructor, so the order of the base classes
// matters.
CSliderDlg::CSliderDlg(QWidget* parent, SliderRecord& slider, PickerSource source, ValueOf valueOf)
    : SliderDlgReference{PickedFromText(slider.Link.empty() ? LinkOfSelection(SliderSchematic(slider.document))
                                                            : slider.Link)},
      COptimizeOptionsDlg(parent, reference, std::move(source), false, true, kPickerSliderTemplate),
      slider_(slider),
      valueOf_(std::move(valueOf)) {}

// Returns the trimmed text, or an empty string when no such edit exists.
std::string CSliderDlg::Field(int id) const {
  auto* edit = Item<QLineEdit>(id);
  return edit ? edit->text().trimmed().toStdString() : std::string();
}

void CSliderDlg::SetField(int id, const std::string& text) {
  if (auto* edit = Item<QLineEdit>(id)) edit->setText(QString::fromStdString(text));
}

bool CSliderDlg::OnInitDialog() {
  COptimizeOptionsDlg::OnInitDialog();
  setWindowTitle("Slider");
  resize(UnitsToPixelsX(236), UnitsToPixelsY(196));
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    return PlaceControl(this, w, id, x, y, width, height);
  };
  const struct {
    int id;
    const char* text;
    int x;
  } methods[] = {
      {kSliderLinearRadio, "Linear", 6}, {kSliderLogRadio, "Log", 60}, {kSliderListRadio, "List", 114}};
  for (const auto& m : methods) {
    auto* radio = new QRadioButton(m.text, this);
    place(radio, m.id, m.x, 112, 50, 10);
    // The lambda outlives this loop and its local table, so it captures a copy of the id, not the
    // reference m.
    const int id = m.id;
    connect(radio, &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
  }
  const struct {
    int edit, label;
    const char* text;
    // Min and List share one place, so OnMethodChanged must keep one of the two hidden.
    int x, y;
  } fields[] = {{kSliderMinEdit, kSliderMinLabel, "Min", 6, 128},
                {kSliderMaxEdit, kSliderMaxLabel, "Max", 120, 128},
                {kSliderListEdit, kSliderListLabel, "List", 6, 128},
                {kSliderStepEdit2, kSliderStepLabel, "Step Size", 6, 146},
                {kSliderDefaultEdit, 0, "Default", 120, 146}};
  for (const auto& f : fields) {
    place(new QLabel(f.text, this), f.label, f.x, f.y + 2, 34, 9);
    auto* edit = new QLineEdit(this);
    // The List edit is wide enough to end where the Max edit does: 42 + 184 = 156 + 70 = 226
    // units.
    place(edit, f.edit, f.x + 36, f.y, f.edit == kSliderListEdit ? 184 : 70, 12);
    edit->setObjectName(QString::number(f.edit));
  }
  const struct {
    int id;
    const char* text;
    int x;
  } buttons[] = {{kSliderFillDefaults, "Defaults", 6},
                 {kSliderFormatButton2, "Format...", 60},
                 {kSliderFontButton2, "Font...", 114}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    place(button, b.id, b.x, 162, 50, 14);
    ConnectCommandButton(this, button, b.id);
  }
  // The base has already made OK and Cancel; they move below the added button row, which ends at
  // 162 + 14 = 176.
  for (int id : {kIdOk, kIdCancel})
    if (QWidget* button = GetDlgItem(id)) button->move(button->x(), UnitsToPixelsY(178));
  // The method is tested as bits, Log before List; a record with neither bit set opens as Linear.
  const int method = slider_.method & kSliderLog    ? kSliderLogRadio
                     : slider_.method & kSliderList ? kSliderListRadio
                                                    : kSliderLinearRadio;
  // setChecked does not emit clicked, so OnMethodChanged is called by hand below, once the fields
  // hold the record's values that it may replace.
  Item<QRadioButton>(method)->setChecked(true);
  SetField(kSliderMinEdit, slider_.Min);
  SetField(kSliderMaxEdit, slider_.Max);
  SetField(kSliderListEdit, slider_.List);
  SetField(kSliderDefaultEdit, slider_.Default);
  SetField(kSliderStepEdit2, slider_.StepSize);
  OnMethodChanged();
  return true;
}

// Dereferences the radio buttons unchecked, so it may run only after OnInitDialog has made them.
int CSliderDlg::CheckedMethod() const {
  if (Item<QRadioButton>(kSliderLogRadio)->isChecked()) return kSliderLog;
  if (Item<QRadioButton>(kSliderLinearRadio)->isChecked()) return kSliderLinear;
  return kSliderList;
}

void CSliderDlg::OnMethodChanged() {
  const bool list = CheckedMethod() == kSliderList;
  for (int id : {kSliderMinEdit, kSliderMinLabel}) GetDlgItem(id)->setVisible(!list);
  // Max and Step Size stay visible but disabled for a list, while Min gives up its place to the
  // List field.
  for (int id : {kSliderMaxEdit, kSliderMaxLabel, kSliderStepEdit2, kSliderStepLabel})
    GetDlgItem(id)->setEnabled(!list);
  for (int id : {kSliderListEdit, kSliderListLabel}) GetDlgItem(id)->setVisible(list);
  if (!Preferences().smartEntry) return;
  // The test reads the record, which keeps its old values until OnOK. A slider with no stored
  // range therefore gets fresh defaults at each change of method, while one with a stored Min or
  // Max keeps its fields.
  if (list ? slider_.List.empty() : (slider_.Min.empty() && slider_.Max.empty())) FillDefaults();
}

void CSliderDlg::OnSelectionChanged() {
  // Before the slider controls exist a selection change must do nothing, as CheckedMethod would
  // dereference missing radio buttons.
  if (!GetDlgItem(kSliderMinEdit) || !Preferences().smartEntry) return;
  const bool list = CheckedMethod() == kSliderList;
  if (list ? slider_.List.empty() : (slider_.Min.empty() && slider_.Max.empty())) FillDefaults();
}

void CSliderDlg::ReadParamChoice() {
  reference.name = Names()->currentText().trimmed().toStdString();
  reference.parameter = Parameters()->currentText().trimmed().toStdString();
  // Clears all three kind bits before setting one, so the reference never names two kinds at once;
  // its other flags survive.
  reference.flags &= ~(kPickPart | kPickModel | kPickSymbolic);
  if (Item<QRadioButton>(kPickerPartRadio)->isChecked())
    reference.flags |= kPickPart;
  else if (Item<QRadioButton>(kPickerModelRadio)->isChecked())
    reference.flags |= kPickModel;
  else
    reference.flags |= kPickSymbolic;
}

// Refills the fields of the checked method from the chosen parameter's present value. They are
// emptied first, so a failed lookup cannot leave numbers belonging to another parameter. Step Size
// is left alone.
void CSliderDlg::FillDefaults() {
  ReadParamChoice();
  reference.flags |= kPickEnabled;
  const bool list = CheckedMethod() == kSliderList;
  // Named arrays: a braced list in a conditional would not outlive it.
  static constexpr int kListFields[] = {kSliderListEdit, kSliderDefaultEdit};
  static constexpr int kRangeFields[] = {kSliderMinEdit, kSliderMaxEdit, kSliderDefaultEdit};
  if (list)
    for (int id : kListFields) SetField(id, "");
  else
    for (int id : kRangeFields) SetField(id, "");
  const std::optional<double> value = valueOf_ ? valueOf_(PickedDescription(reference)) : std::nullopt;
  if (!value) return;  // an undefined parameter leaves the fields empty
  const double v = *value;
  char text[96];
  auto put = [&](int id, double x) {
    std::snprintf(text, sizeof text, "%g", x);
    SetField(id, text);
  };
  if (list) {
    // Half, same and double: a value of 10 gives the list "5,10,20", or Min 5 and Max 20 for a
    // range, with Default 10 in both cases.
    std::snprintf(text, sizeof text, "%g,%g,%g", v / 2, v, 2 * v);
    SetField(kSliderListEdit, text);
  } else {
    put(kSliderMinEdit, v / 2);
    // Doubling zero would give an empty range from 0 to 0, so a zero value gets Max 1.
    put(kSliderMaxEdit, v == 0 ? 1 : 2 * v);
  }
  put(kSliderDefaultEdit, v);
}

void CSliderDlg::OnFormat() {
  CSpinEditDlg dialog(this, &slider_.format);
  dialog.DoModal();
}

void CSliderDlg::OnFont() { DialogHost().EditFont(this, &slider_.font); }

bool CSliderDlg::OnCommand(int id) {
  switch (id) {
    case kSliderLinearRadio:
    case kSliderLogRadio:
    case kSliderListRadio:
      OnMethodChanged();
      return true;
    case kSliderFillDefaults:
      FillDefaults();
      return true;
    case kSliderFormatButton2:
      OnFormat();
      return true;
    case kSliderFontButton2:
      OnFont();
      return true;
    default:
      return COptimizeOptionsDlg::OnCommand(id);
  }
}

void CSliderDlg::OnOK() {
  const int method = CheckedMethod();
  const std::string min = Field(kSliderMinEdit), max = Field(kSliderMaxEdit);
  ReadParamChoice();
  reference.flags |= kPickEnabled;
  const std::string link(str_trim_blanks(PickedDescription(reference)));
  if (method == kSliderLog) {
    CThread* context = slider_.document ? SliderDisplayContext(*slider_.document) : nullptr;
    // Log steps multiply, so neither end may evaluate to zero. The check comes before any write to
    // the record, which an early return thus leaves with its old range, method and link.
    for (const std::string* end : {&min, &max})
      if (EvaluateSliderText(context, *end) == 0) {
        ReportMessage(nullptr, 0, "PE", WindowOf(this), kMsgLogSliderZero);
        return;  // the dialog stays open
      }
  }
  slider_.Min = min;
  slider_.Max = max;
  slider_.List = Field(kSliderListEdit);
  slider_.StepSize = Field(kSliderStepEdit2);
  slider_.Default = Field(kSliderDefaultEdit);
  slider_.method = method;
  slider_.Link = link;
  // Marked after the fields are stored and before the base ends the dialog.
  MarkSlidersChanged(slider_.document);
  COptimizeOptionsDlg::OnOK();
}

bool RunSliderDialog(QWidget* parent, SliderRecord& slider) {
  if (!slider.document) return false;
  // This object must outlive the dialog: the callbacks below keep the context pointer obtained
  // from it.
  SliderCircuit circuit(*slider.document);
  CThread* context = circuit.Context();
  PickerSource source;
  // Without a context the picker gets an empty source and valueOf returns nothing, so the dialog
  // still opens but FillDefaults leaves its fields empty.
  if (context) {
    source.hasSymbols = !SteppingNameChoices(*context, kPickSymbolic).empty();
    source.names = [context](std::uint32_t kind) { return SteppingNameChoices(*context, kind); };
    source.parameters = [context](std::uint32_t kind, const std::string& name, const std::string& current,
                                  int* selected) {
      return SteppingParameterChoices(*context, kind, name, current, false, selected);
    };
  }
  auto valueOf = [context, &slider](const std::string& link) -> std::optional<double> {
    if (!context) return std::nullopt;
    // Binds a throwaway record to the link, so looking up a value does not disturb the slider
    // being edited. A failed bind or a link without a value gives no result.
    SliderRecord probe;
    probe.document = slider.document;
    probe.Link = link;
    if (BindSlider(probe, *context) != 0 || !probe.hasValue) return std::nullopt;
    return probe.current;
  };
  CSliderDlg dialog(parent, slider, std::move(source), valueOf);
  return dialog.DoModal() == kIdOk;
}

}  // namespace orvx
