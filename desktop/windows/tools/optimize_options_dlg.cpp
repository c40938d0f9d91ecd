/*
 * Lets the user choose a name and a parameter of one of three kinds, with an enabled state, and
 * converts such a choice from and to text through CStepping. The checked kind decides which names
 * FillNames asks the source for, and the chosen name decides what FillParameters lists.
 * chosenName_ and chosenParameter_ hold the texts last handled, so that NameChanged and
 * ParameterChanged skip repeats. ReadBack moves the controls into reference_ on a change of kind
 * and on OK, and OnOK accepts only entries that the lists contain.
 */
#include "desktop/windows/tools/optimize_options_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "circuit/file/stepping_flags.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"

namespace orvx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The third state exists only in the model program's template.
PointI g_pickerPosition{-1, -1};

}  // namespace

PickedReference PickedFromText(const std::string& text) {
  CStepping record;
  record.ParseDesignation(text);
  PickedReference r;
  r.name = record.name;
  r.parameter = record.param;
  r.flags =
      static_cast<std::uint32_t>(record.flags) & (kPickPart | kPickModel | kPickSymbolic | kPickEnabled);
  // A reference always leaves here with a kind: if parsing sets only kPickEnabled, the result is
  // kPickPart | kPickEnabled.
  if (!(r.flags & (kPickPart | kPickModel | kPickSymbolic))) r.flags |= kPickPart;
  return r;
}

// The way back from PickedFromText, with the same four flag bits. kPickThird is masked out, so the
// third state does not reach the text.
std::string PickedDescription(const PickedReference& reference) {
  CStepping record;
  record.name = reference.name;
  record.param = reference.parameter;
  record.flags =
      static_cast<std::int32_t>(reference.flags & (kPickPart | kPickModel | kPickSymbolic | kPickEnabled));
  return record.GetDescription();
}

// The template decides whether the third state exists: lastStateRadio_ is kPickerThirdRadio for
// the model template only, and the other methods test it for that. The window position is one
// variable shared by all instances.
COptimizeOptionsDlg::COptimizeOptionsDlg(QWidget* parent, PickedReference& reference, PickerSource source,
                                         bool topLevelOnly, bool hideState, int templateId)
    : CDialog2(templateId, &g_pickerPosition, parent),
      reference_(reference),
      source_(std::move(source)),
      topLevelOnly_(topLevelOnly),
      hideState_(hideState),
      lastStateRadio_(templateId == kPickerModelTemplate ? kPickerThirdRadio : kPickerDisabledRadio) {}

QComboBox* COptimizeOptionsDlg::Names() const { return Item<QComboBox>(kPickerNameList); }
QComboBox* COptimizeOptionsDlg::Parameters() const { return Item<QComboBox>(kPickerParameterList); }

void COptimizeOptionsDlg::BuildControls() {
  setWindowTitle("Choose Parameter");
  resize(UnitsToPixelsX(236), UnitsToPixelsY(112));
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    return PlaceControl(this, w, id, x, y, width, height);
  };
  const struct {
    int id;
    const char* text;
    int x, y;
  } radios[] = {{kPickerPartRadio, "Part", 6, 6},          {kPickerModelRadio, "Model", 6, 18},
                {kPickerSymbolicRadio, "Symbolic", 6, 30}, {kPickerEnabledRadio, "Enabled", 6, 58},
                {kPickerDisabledRadio, "Disabled", 6, 70}, {kPickerThirdRadio, "Fixed", 6, 82}};
  for (const auto& r : radios) {
    // In the other templates this radio is never created, so lookups of its id must allow for
    // null.
    if (r.id == kPickerThirdRadio && lastStateRadio_ != kPickerThirdRadio) continue;
    const bool state = r.id >= kPickerEnabledRadio;
    auto* radio = new QRadioButton(r.text, this);
    place(radio, r.id, r.x, r.y, 60, 10);
    // All the radios have the same parent, so Qt would treat them as one group and checking
    // "Enabled" would uncheck "Part". The click handler keeps the two groups apart instead.
    radio->setAutoExclusive(false);
    const int id = r.id;
    connect(radio, &QRadioButton::clicked, this, [this, id, state] {
      // Each group keeps one radio checked.
      const int first = state ? kPickerEnabledRadio : kPickerPartRadio;
      const int last = state ? kPickerThirdRadio : kPickerSymbolicRadio;
      // Relies on the ids of each group being consecutive. It also checks the clicked radio again,
      // since without auto-exclusion a click on a checked radio unchecks it. setChecked does not
      // emit clicked, so the handler does not call itself.
      for (int other = first; other <= last; ++other)
        if (auto* b = Item<QRadioButton>(other)) b->setChecked(other == id);
      OnCommand(id);
    });
  }
  place(new QLabel("State", this), kPickerStateLabel, 6, 48, 60, 9);
  place(new QLabel("Name", this), 0, 72, 6, 60, 9);
  auto* names = new QComboBox(this);
  place(names, kPickerNameList, 72, 16, 158, 12);
  names->setEditable(true);
  names->setInsertPolicy(QComboBox::NoInsert);
  connect(names, &QComboBox::activated, this, [this] { NameChanged(); });
  // A typed name arrives here and a picked one through activated. Both may come for the same name;
  // NameChanged ignores the second.
  connect(names->lineEdit(), &QLineEdit::editingFinished, this, [this] { NameChanged(); });
  place(new QLabel("Parameter", this), 0, 72, 34, 60, 9);
  auto* parameters = new QComboBox(this);
  place(parameters, kPickerParameterList, 72, 44, 158, 12);
  parameters->setEditable(true);
  parameters->setInsertPolicy(QComboBox::NoInsert);
  // Fires for typed text as well as for a pick, so ParameterChanged may run at each keystroke.
  connect(parameters, &QComboBox::currentTextChanged, this, [this] { ParameterChanged(); });
  for (const auto& [id, text, x] : {std::tuple{kIdOk, "OK", 126}, {kIdCancel, "Cancel", 180}}) {
    auto* button = new QPushButton(text, this);
    place(button, id, x, 94, 50, 14);
    const int command = id;
    if (command == kIdOk) button->setDefault(true);
    ConnectCommandButton(this, button, command);
  }
}

bool COptimizeOptionsDlg::OnInitDialog() {
  BuildControls();
  CDialog2::OnInitDialog();
  if (hideState_)
    for (int id : {kPickerStateLabel, kPickerEnabledRadio, kPickerDisabledRadio, kPickerThirdRadio})
      if (QWidget* w = GetDlgItem(id)) w->hide();
  // Enabled wins over the third state. A reference with kPickThird shows as Disabled when the
  // dialog has no third radio.
  const int state = reference_.flags & kPickEnabled ? kPickerEnabledRadio
                    : (reference_.flags & kPickThird) && lastStateRadio_ == kPickerThirdRadio
                        ? kPickerThirdRadio
                        : kPickerDisabledRadio;
  Item<QRadioButton>(state)->setChecked(true);
  if (!source_.hasSymbols) {
    GetDlgItem(kPickerSymbolicRadio)->setEnabled(false);
    // Without symbols a symbolic reference becomes a part attribute.
    if (reference_.flags & kPickSymbolic) reference_.flags = (reference_.flags & ~kPickSymbolic) | kPickPart;
  }
  // Must follow the symbolic correction above, or the disabled Symbolic radio would be checked. It
  // must also come before the fills, which read the kind from the radios. If both bits are set,
  // part wins over model.
  const int kind = reference_.flags & kPickPart    ? kPickerPartRadio
                   : reference_.flags & kPickModel ? kPickerModelRadio
                                                   : kPickerSymbolicRadio;
  Item<QRadioButton>(kind)->setChecked(true);
  FillNames();
  FillParameters();
  return true;
}

// Symbolic is the fallback: it is returned whenever neither Part nor Model is checked.
std::uint32_t COptimizeOptionsDlg::CheckedKind() const {
  if (Item<QRadioButton>(kPickerPartRadio)->isChecked()) return kPickPart;
  if (Item<QRadioButton>(kPickerModelRadio)->isChecked()) return kPickModel;
  return kPickSymbolic;
}

void COptimizeOptionsDlg::FillNames() {
  QComboBox* names = Names();
  // Keeps clear, fill and selection from reaching NameChanged, which would refill the parameters
  // halfway through.
  QSignalBlocker block(names);
  names->clear();
  if (source_.names)
    for (const std::string& name : source_.names(CheckedKind())) names->addItem(Q(name));
  names->model()->sort(0);
  // Searched after the sort, since sorting moves the indexes. Case is ignored; a name not in the
  // list gives way to the first entry, and an empty list to no selection.
  const int at = names->findText(Q(reference_.name), Qt::MatchFixedString);
  names->setCurrentIndex(at >= 0 ? at : (names->count() > 0 ? 0 : -1));
}

void COptimizeOptionsDlg::FillParameters() {
  QComboBox* parameters = Parameters();
  {
    QSignalBlocker block(parameters);
    parameters->clear();
    // The source gets the address of this and may set it to the entry to select. Left at -1 or out
    // of range, the first entry is taken.
    int selected = -1;
    const std::string name = Names()->currentText().trimmed().toStdString();
    if (source_.parameters && !name.empty() && CheckedKind() != kPickSymbolic)
      for (const std::string& p : source_.parameters(CheckedKind(), name, reference_.parameter, &selected))
        parameters->addItem(Q(p));
    if (selected >= 0 && selected < parameters->count())
      parameters->setCurrentIndex(selected);
    else if (parameters->count() > 0)
      parameters->setCurrentIndex(0);
    // A symbolic reference has no parameter: its list stays empty and disabled.
    parameters->setEnabled(CheckedKind() != kPickSymbolic);
  }
  // Recorded after the fill, so that the change handlers compare against what the lists now show.
  // A later editingFinished with the same name then does nothing.
  chosenName_ = Names()->currentText().toStdString();
  chosenParameter_ = Parameters()->currentText().toStdString();
}

void COptimizeOptionsDlg::ReadBack() {
  reference_.name = Names()->currentText().trimmed().toStdString();
  reference_.parameter = Parameters()->currentText().trimmed().toStdString();
  std::uint32_t flags = CheckedKind();
  if (Item<QRadioButton>(kPickerEnabledRadio)->isChecked()) flags |= kPickEnabled;
  // The radio is looked up only if the template has it; otherwise Item would be dereferenced as
  // null.
  if (lastStateRadio_ == kPickerThirdRadio && Item<QRadioButton>(kPickerThirdRadio)->isChecked())
    flags |= kPickThird;
  reference_.flags = flags;
}

void COptimizeOptionsDlg::NameChanged() {
  const std::string text = Names()->currentText().toStdString();
  if (str_equal_nocase(text, chosenName_)) return;
  // Does not go through ReadBack, so the parameter looked for under the new name is the one in
  // reference_, not the one last shown in the list.
  FillParameters();
  OnSelectionChanged();
  chosenName_ = text;
}

void COptimizeOptionsDlg::ParameterChanged() {
  const std::string text = Parameters()->currentText().toStdString();
  if (str_equal_nocase(text, chosenParameter_)) return;
  OnSelectionChanged();
  // Set after OnSelectionChanged, which therefore still finds the previous parameter here. In
  // NameChanged, FillParameters has already stored the new one by then.
  chosenParameter_ = text;
}

bool COptimizeOptionsDlg::OnCommand(int id) {
  switch (id) {
    case kPickerPartRadio:
    case kPickerModelRadio:
    case kPickerSymbolicRadio:
      // The order matters: ReadBack stores the current name first, so FillNames can select it
      // again if the new kind has it too. FillParameters then depends on the name selected.
      ReadBack();
      FillNames();
      FillParameters();
      OnSelectionChanged();
      return true;
    case kPickerEndButton:
      // Ends with this button's id as the result and without OnOK, so neither ReadBack nor the
      // list checks run.
      EndDialog(kPickerEndButton);
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void COptimizeOptionsDlg::OnOK() {
  ReadBack();
  // The whole entry (in any case): a typed beginning of one is not enough.
  if (Names()->findText(Q(reference_.name), Qt::MatchFixedString) < 0) {
    ReportMessage(nullptr, 0, "E", kMsgNotInList, reference_.name.c_str());
    Names()->setFocus();
    return;
  }
  // Checked for part and model only; for a symbolic reference the parameter list is empty and no
  // text could be found in it. As with the name, a miss reports the text, moves the focus there
  // and leaves the dialog open.
  if ((reference_.flags & (kPickPart | kPickModel)) &&
      Parameters()->findText(Q(reference_.parameter), Qt::MatchFixedString) < 0) {
    ReportMessage(nullptr, 0, "E", kMsgNotInList, reference_.parameter.c_str());
    Parameters()->setFocus();
    return;
  }
  CDialog2::OnOK();
}

}  // namespace orvx
