/*
 * Lets the user compose a dot command through one of five stacked pages, with a preview that
 * follows each edit. The host dialog owns the builder that holds the command's fields; a page
 * keeps almost no state of its own and reaches its part of the builder through the host. User
 * input flows from a control into the builder and then to the host's UpdatePreview, while
 * UpdateControls carries the fields back into the controls. On OK the host writes the built
 * command through the caller's string pointer. The two functions at the end run the dialog for a
 * circuit window and for a rich text being edited.
 */
#include "desktop/windows/dialogs/command_builder_dlg.h"

#include <strings.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include "catalog/program_globals.h"
#include "circuit/cir_thread.h"
#include "engine/spice/dot_keywords.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/rich_edit2.h"
#include "schematic/built_command.h"
#include "schematic/circuit_input.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The point is static because its address is handed to the dialog base class and must outlive this
// call. A stored placement overwrites it at each call; without one it keeps its last value, at
// first -1, -1.
PointI* PositionStore() {
  static PointI at{-1, -1};
  if (std::int32_t* kept = GetProgramGlobals().FindPlacement(kBuildCommandPositionKey))
    at = PointI{kept[0], kept[1]};
  return &at;
}

// Measure page controls.
constexpr int kAnalysisList = 24404, kName = 24413, kKeyword0 = 24414, kKeyword1 = 24436,
              kExpression0 = 24415, kExpression1 = 24437, kCondition0 = 24416, kCondition1 = 24438,
              kValue0 = 24417, kValue1 = 24439, kDelay0 = 24420, kDelay1 = 24440, kEdge0 = 24418,
              kEdge1 = 24441, kCount0 = 24419, kCount1 = 24442, kWhenValue = 24421, kFromValue = 24427,
              kToValue = 24428;

}  // namespace

// ---- page base -------------------------------------------------------------

CBCCommandDlg::CBCCommandDlg(int row, CBuildCommandDlg* host)
    : CDialog2(CommandBuilderTable[static_cast<std::size_t>(row)].templateId, host), host_(host), row_(row) {
  // Qt::Widget drops the window type, so the page is embedded in the host as a plain child instead
  // of opening as a window.
  setWindowFlags(Qt::Widget);
  setObjectName(QString::number(CommandBuilderTable[static_cast<std::size_t>(row)].templateId));
}

CommandBuilderPage& CBCCommandDlg::Model() { return host_->Builder().Page(row_); }

bool CBCCommandDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (QComboBox* list = ComboOf(kIdCommandList)) {
    list->setEditable(false);
    // The keyword index travels as item data, so choosing and selecting a command depend on that
    // value and not on the position in the list.
    for (const CommandBuilderRow& r : CommandBuilderTable)
      list->addItem(QString::fromLatin1(DotKeywordName(r.keywordIndex)), r.keywordIndex);
    // The activated signal comes from user choices only, so the setCurrentIndex call in ShowPage
    // does not start another command change.
    connect(list, &QComboBox::activated, this, [this, list](int index) {
      host_->ChooseCommand(list->itemData(index).toInt(), S(list->itemText(index)));
    });
  }
  return true;
}

QLineEdit* CBCCommandDlg::EditOf(int id) const { return Item<QLineEdit>(id); }
QComboBox* CBCCommandDlg::ComboOf(int id) const { return Item<QComboBox>(id); }

// Connects an edit to a setter for its field. textEdited fires for typing but not for setText, so
// SetEditText can refresh the control without feeding the value back. The setter runs before the
// preview is rebuilt, and a missing control is skipped.
void CBCCommandDlg::BindEdit(int id, std::function<void(const std::string&)> set) {
  if (QLineEdit* edit = EditOf(id))
    connect(edit, &QLineEdit::textEdited, this, [this, set](const QString& text) {
      set(S(text));
      UpdatePreview();
    });
}

// Unlike BindEdit this does not refresh the preview; the handler must end in UpdatePreview, or in
// UpdateControls when the choice also affects other controls.
void CBCCommandDlg::BindChoice(int id, std::function<void(int, const std::string&)> chosen) {
  if (QComboBox* combo = ComboOf(id)) {
    combo->setEditable(false);
    connect(combo, &QComboBox::activated, this,
            [combo, chosen](int index) { chosen(index, S(combo->itemText(index))); });
  }
}

// Equal text is left alone because setText would move the cursor to the end, which would disturb
// someone typing in the field while the page refreshes.
void CBCCommandDlg::SetEditText(int id, const std::string& text) {
  if (QLineEdit* edit = EditOf(id); edit && S(edit->text()) != text) edit->setText(Q(text));
}

void CBCCommandDlg::FillCombo(int id, const std::vector<std::string>& entries) {
  QComboBox* combo = ComboOf(id);
  if (!combo) return;
  QStringList now;
  for (int i = 0; i < combo->count(); ++i) now << combo->itemText(i);
  QStringList wanted;
  for (const std::string& e : entries) wanted << Q(e);
  // An unchanged list is not rebuilt, so its current selection survives repeated calls from
  // UpdateControls.
  if (now == wanted) return;
  combo->clear();
  combo->addItems(wanted);
}

// Matches without regard to case. When nothing matches, the first entry is selected, or none in an
// empty list, and false tells the caller that the shown entry is not the requested one.
bool CBCCommandDlg::SelectEntry(int id, const std::string& text) {
  QComboBox* combo = ComboOf(id);
  if (!combo) return false;
  for (int i = 0; i < combo->count(); ++i)
    if (strcasecmp(S(combo->itemText(i)).c_str(), text.c_str()) == 0) {
      combo->setCurrentIndex(i);
      return true;
    }
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  return false;
}

void CBCCommandDlg::ShowControls(std::initializer_list<int> ids, bool show) {
  for (int id : ids)
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void CBCCommandDlg::EnableControls(std::initializer_list<int> ids, bool enable) {
  for (int id : ids)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

void CBCCommandDlg::Activate() {
  Model().Activate();
  ShowPage();
}

// Brings the page up from the builder's state. The fixed lists are filled once, on the first
// showing, and before UpdateControls, because that selects entries in them.
void CBCCommandDlg::ShowPage() {
  if (!listsFilled_) {
    listsFilled_ = true;
    FillLists();
  }
  if (QComboBox* list = ComboOf(kIdCommandList))
    list->setCurrentIndex(list->findData(Model().KeywordIndex()));
  host_->ShowBuilder(row_);
  UpdateControls();
}

void CBCCommandDlg::UpdatePreview() { host_->UpdatePreview(); }

// ---- .MEASURE --------------------------------------------------------------

CBuildMeasureDlg::CBuildMeasureDlg(CBuildCommandDlg* host) : CBCCommandDlg(0, host) {}

MeasureCommandBuilder& CBuildMeasureDlg::M() { return host_->Builder().Measure(); }

bool CBuildMeasureDlg::OnInitDialog() {
  CBCCommandDlg::OnInitDialog();
  // Remembers where five controls stand before any layout change. The order must match the array
  // in UpdateLayout, which moves each control from the rectangle with the same index.
  const int saved[5] = {24425, kValue0, 24433, 24426, kWhenValue};
  for (int i = 0; i < 5; ++i)
    if (QWidget* w = GetDlgItem(saved[i])) whenRects_[static_cast<std::size_t>(i)] = w->geometry();
  // The first entry is stored as an empty string; UpdateControls turns an empty field back into
  // that entry.
  BindChoice(kAnalysisList, [this](int index, const std::string& text) {
    M().analysis.text = index == 0 ? std::string() : text;
    UpdatePreview();
  });
  for (int s = 0; s < 2; ++s) {
    // A new keyword can change the kind of measurement, and with it the lists and visible
    // controls, so the whole page is refreshed and not just the preview.
    BindChoice(s == 0 ? kKeyword0 : kKeyword1, [this, s](int, const std::string& text) {
      M().SetKeyword(s, text);
      UpdateControls();
    });
    BindChoice(s == 0 ? kEdge0 : kEdge1, [this, s](int index, const std::string& text) {
      M().side[s].edgeKeyword.text = index == 0 ? std::string() : text;
      UpdateControls();
    });
    BindChoice(s == 0 ? kCondition0 : kCondition1, [this, s](int, const std::string& text) {
      M().side[s].conditionKeyword.text = text;
      UpdateControls();
    });
    BindEdit(s == 0 ? kExpression0 : kExpression1,
             [this, s](const std::string& t) { M().side[s].expression.text = t; });
    BindEdit(s == 0 ? kValue0 : kValue1,
             [this, s](const std::string& t) { M().side[s].conditionValue.text = t; });
    BindEdit(s == 0 ? kDelay0 : kDelay1,
             [this, s](const std::string& t) { M().side[s].delayValue.text = t; });
    BindEdit(s == 0 ? kCount0 : kCount1, [this, s](const std::string& t) { M().side[s].edgeCount.text = t; });
  }
  BindEdit(kName, [this](const std::string& t) { M().name.text = t; });
  BindEdit(kWhenValue, [this](const std::string& t) { M().whenValue.text = t; });
  BindEdit(kFromValue, [this](const std::string& t) { M().fromValue.text = t; });
  BindEdit(kToValue, [this](const std::string& t) { M().toValue.text = t; });
  return true;
}

// The second keyword list and the first condition list are absent here because their entries
// depend on the current measurement; UpdateControls fills them.
void CBuildMeasureDlg::FillLists() {
  FillCombo(kAnalysisList, {kAnalysisNames.begin(), kAnalysisNames.end()});
  std::vector<std::string> keywords;
  for (const MeasureKeywordRow& r : MeasureKeywordTable) keywords.emplace_back(r.keyword);
  FillCombo(kKeyword0, keywords);
  FillCombo(kCondition1, MeasureCommandBuilder::SecondConditionList());
  FillCombo(kEdge0, MeasureCommandBuilder::EdgeList());
  FillCombo(kEdge1, MeasureCommandBuilder::EdgeList());
}

// Normalises the fields first, because the kind, lists and selections used below are read from the
// result. The dependent lists must be filled before entries are selected in them. Layout and
// preview come last, once the controls agree with the builder.
void CBuildMeasureDlg::UpdateControls() {
  MeasureCommandBuilder& m = M();
  m.Normalize();
  if (m.kind == 2) FillCombo(kKeyword1, m.SecondKeywordList());
  if (m.kind == 2 || m.kind == 3) FillCombo(kCondition0, m.FirstConditionList());
  SetEditText(kName, m.name.text);
  SelectEntry(kAnalysisList, m.analysis.Empty() ? kAnalysisNames[0] : m.analysis.text);
  // Kind 0 refreshes no side, kind 2 refreshes both, and other kinds only side 0.
  for (int s = 0; s < (m.kind == 2 ? 2 : 1) && m.kind != 0; ++s) {
    const MeasureCommandBuilder::Side& d = m.side[s];
    if (m.kind != 1) SelectEntry(s == 0 ? kCondition0 : kCondition1, d.conditionKeyword.text);
    SetEditText(s == 0 ? kValue0 : kValue1, d.conditionValue.text);
    SetEditText(s == 0 ? kDelay0 : kDelay1, d.delayValue.text);
    SetEditText(s == 0 ? kCount0 : kCount1, d.edgeCount.text);
    SelectEntry(s == 0 ? kEdge0 : kEdge1, d.edgeKeyword.Empty() ? "none" : d.edgeKeyword.text);
    // A count can be entered only while an edge keyword is chosen; "none" leaves the field
    // disabled.
    EnableControls({s == 0 ? kCount0 : kCount1}, !d.edgeKeyword.Empty());
    SetEditText(s == 0 ? kExpression0 : kExpression1, d.expression.text);
    SelectEntry(s == 0 ? kKeyword0 : kKeyword1, d.keyword.Empty() ? "None" : d.keyword.text);
    // The second side's remaining controls stay disabled until its keyword is chosen. kCount1 is
    // not in this group, as it follows the edge keyword above.
    if (s == 1)
      EnableControls({24451, kExpression1, 24435, kCondition1, 24449, 24443, kValue1, 24444, 24447, kDelay1,
                      24445, kEdge1, 24448, 24446},
                     !d.keyword.Empty());
  }
  // No measurement chosen yet: the list shows none.
  if (m.kind == 0 && !SelectEntry(kKeyword0, m.side[0].keyword.text))
    if (QComboBox* list = ComboOf(kKeyword0)) list->setCurrentIndex(-1);
  SetEditText(kWhenValue, m.whenValue.text);
  SetEditText(kFromValue, m.fromValue.text);
  SetEditText(kToValue, m.toValue.text);
  UpdateLayout();
  UpdatePreview();
}

// Shows each group of controls according to flags computed by the builder, then places the movable
// ones.
void CBuildMeasureDlg::UpdateLayout() {
  const MeasureCommandBuilder::Layout l = M().ControlLayout();
  ShowControls({24450, kKeyword1, 24451, kExpression1, 24435, kCondition1, 24449, 24443, kValue1},
               l.secondSide);
  ShowControls({24422, kFromValue, 24423, kToValue}, l.fromTo);
  ShowControls({24424, kCondition0}, l.firstCondition);
  ShowControls({24425, kValue0}, l.firstConditionValue);
  ShowControls({24452, kExpression0}, l.firstExpression);
  ShowControls({24432}, l.conditionEqualsLabel);
  ShowControls({24433, 24426, kWhenValue}, l.whenValue);
  ShowControls({24429, 24431, kDelay0, 24412, kEdge0, 24434, 24430, kCount0}, l.firstClauses);
  ShowControls({24444, 24447, kDelay1, 24445, kEdge1, 24448, 24446, kCount1}, l.secondClauses);
  // A WHEN condition takes the place of the hidden expression.
  const QWidget* expression = GetDlgItem(kExpression0);
  // The shift aligns the first value field with the expression field. If the expression starts at
  // x 200 and the value was recorded at x 320, dx is -120 and all five controls move left by 120.
  // It is applied to the recorded rectangles, so repeated calls do not add up, and a dx of 0
  // restores the original places.
  const int dx = l.whenShift && expression ? expression->geometry().left() - whenRects_[1].left() : 0;
  const int moved[5] = {24425, kValue0, 24433, 24426, kWhenValue};
  for (int i = 0; i < 5; ++i)
    if (QWidget* w = GetDlgItem(moved[i]))
      w->setGeometry(whenRects_[static_cast<std::size_t>(i)].translated(dx, 0));
}

// ---- .WARNING --------------------------------------------------------------

CBuildWarningDlg::CBuildWarningDlg(CBuildCommandDlg* host) : CBCCommandDlg(1, host) {}

WarningCommandBuilder& CBuildWarningDlg::W() { return host_->Builder().Warning(); }

bool CBuildWarningDlg::OnInitDialog() {
  CBCCommandDlg::OnInitDialog();
  BindChoice(kAnalysisList, [this](int index, const std::string& text) {
    W().analysis.text = index == 0 ? std::string() : text;
    UpdatePreview();
  });
  BindEdit(24471, [this](const std::string& t) { W().name.text = t; });
  BindEdit(24472, [this](const std::string& t) { W().message.text = t; });
  BindEdit(24473, [this](const std::string& t) { W().condition.text = t; });
  BindEdit(24474, [this](const std::string& t) { W().second.text = t; });
  return true;
}

void CBuildWarningDlg::FillLists() {
  FillCombo(kAnalysisList, {kAnalysisNames.begin(), kAnalysisNames.end()});
}

// Copies the normalised fields into the controls. An empty analysis selects the first entry, the
// reverse of the handler that stores that entry as an empty string.
void CBuildWarningDlg::UpdateControls() {
  WarningCommandBuilder& w = W();
  w.Normalize();
  SelectEntry(kAnalysisList, w.analysis.Empty() ? kAnalysisNames[0] : w.analysis.text);
  SetEditText(24471, w.name.text);
  SetEditText(24472, w.message.text);
  SetEditText(24473, w.condition.text);
  SetEditText(24474, w.second.text);
  UpdatePreview();
}

// ---- .DEFINE ---------------------------------------------------------------

CBuildDefineDlg::CBuildDefineDlg(CBuildCommandDlg* host) : CBCCommandDlg(2, host) {}

DefineCommandBuilder& CBuildDefineDlg::D() { return host_->Builder().Define(); }

bool CBuildDefineDlg::OnInitDialog() {
  CBCCommandDlg::OnInitDialog();
  // Choosing the first distribution stores an empty string, and UpdateControls shows an empty
  // field as that first entry again.
  BindChoice(24481, [this](int index, const std::string& text) {
    D().distribution.text = index == 0 ? std::string() : text;
    UpdatePreview();
  });
  BindEdit(24483, [this](const std::string& t) { D().lotNumber.text = t; });
  BindEdit(24484, [this](const std::string& t) { D().tolerance.text = t; });
  BindEdit(24487, [this](const std::string& t) { D().name.text = t; });
  BindEdit(24488, [this](const std::string& t) { D().value.text = t; });
  return true;
}

void CBuildDefineDlg::FillLists() {
  FillCombo(24481,
            {DefineCommandBuilder::kDistributions.begin(), DefineCommandBuilder::kDistributions.end()});
}

// Handles the two check boxes, which the Bind helpers do not cover, and passes other ids to the
// base class. The state is read back from the control, and a missing box counts as unchecked.
bool CBuildDefineDlg::OnCommand(int id) {
  auto checked = [this](int box) {
    auto* b = Item<QAbstractButton>(box);
    return b && b->isChecked();
  };
  if (id == 24482) {
    D().lotOn = checked(24482);
    // The lot box governs four controls, including the percent box. They are only disabled, so
    // their contents remain for when the box is checked again.
    EnableControls({24483, 24481, 24484, 24485}, D().lotOn);
    UpdatePreview();
    return true;
  }
  if (id == 24485) {
    D().percentOn = checked(24485);
    UpdatePreview();
    return true;
  }
  return CBCCommandDlg::OnCommand(id);
}

void CBuildDefineDlg::UpdateControls() {
  DefineCommandBuilder& d = D();
  d.Normalize();
  if (auto* b = Item<QAbstractButton>(24482)) b->setChecked(d.lotOn);
  if (auto* b = Item<QAbstractButton>(24485)) b->setChecked(d.percentOn);
  EnableControls({24483, 24481, 24484, 24485}, d.lotOn);
  SetEditText(24483, d.lotNumber.text);
  SelectEntry(24481, d.distribution.Empty() ? DefineCommandBuilder::kDistributions[0] : d.distribution.text);
  SetEditText(24484, d.tolerance.text);
  SetEditText(24487, d.name.text);
  SetEditText(24488, d.value.text);
  UpdatePreview();
}

// ---- .HELP -----------------------------------------------------------------

CBuildHelpDlg::CBuildHelpDlg(CBuildCommandDlg* host) : CBCCommandDlg(3, host) {}

HelpCommandBuilder& CBuildHelpDlg::H() { return host_->Builder().Help(); }

bool CBuildHelpDlg::OnInitDialog() {
  CBCCommandDlg::OnInitDialog();
  // Connected directly because BindChoice would make the list non-editable, and setEditText in
  // UpdateControls has no effect on such a list.
  if (QComboBox* list = ComboOf(24491))
    connect(list, &QComboBox::activated, this, [this, list](int) {
      H().parameter.text = S(list->currentText());
      UpdatePreview();
    });
  BindEdit(24492, [this](const std::string& t) { H().text.text = t; });
  return true;
}

void CBuildHelpDlg::UpdateControls() {
  HelpCommandBuilder& h = H();
  FillCombo(24491, h.parameterNames);
  if (QComboBox* list = ComboOf(24491)) {
    // The fixed-string match ignores case and gives -1 for a name that is not listed; setEditText
    // then still shows the name as it is stored.
    const int at = list->findText(Q(h.parameter.text), Qt::MatchFixedString);
    list->setCurrentIndex(at);
    list->setEditText(Q(h.parameter.text));
  }
  SetEditText(24492, h.text.text);
  UpdatePreview();
}

// ---- .PARAMETERS -----------------------------------------------------------

CBuildParametersDlg::CBuildParametersDlg(CBuildCommandDlg* host) : CBCCommandDlg(4, host) {}

ParametersCommandBuilder& CBuildParametersDlg::P() { return host_->Builder().Parameters(); }
int CBuildParametersDlg::PairCount() { return static_cast<int>(P().pairs.size()); }

// Sets up kRows rows of controls as a window onto the list of pairs: row k shows pair scroll_ + k.
// Consecutive ids link the parts of a row: names start at 24502, values at 24510, insert buttons
// at 24520, delete buttons at 24530 and numbers at 24540.
bool CBuildParametersDlg::OnInitDialog() {
  CBCCommandDlg::OnInitDialog();
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setObjectName(QString::number(24550));
  const QWidget* first = GetDlgItem(24502);
  const QWidget* last = GetDlgItem(24502 + kRows - 1);
  if (first && last)
    bar_->setGeometry(UnitsToPixelsX(322), first->geometry().top(), UnitsToPixelsX(10),
                      last->geometry().bottom() - first->geometry().top());
  // When the bar already agrees with scroll_ there is nothing to do, so only a real move reaches
  // ScrollTo.
  connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (value != scroll_) ScrollTo(value);
  });
  for (int k = 0; k < kRows; ++k) {
    // Only the row is captured; the pair index is worked out at each edit, because scrolling puts
    // another pair in the same row. A name typed in a row without a pair is ignored.
    BindEdit(24502 + k, [this, k](const std::string& t) {
      const std::size_t i = static_cast<std::size_t>(scroll_ + k);
      if (i < P().pairs.size()) P().pairs[i].name.text = t;
    });
    BindEdit(24510 + k,
             [this, k](const std::string& t) { P().SetValue(static_cast<std::size_t>(scroll_ + k), t); });
  }
  return true;
}

void CBuildParametersDlg::ScrollTo(int position) {
  // The last position is the pair count less 6: 10 pairs allow 0 to 4. With 4 pairs the inner
  // result is at most -2, and the outer max raises it to 0.
  position = std::max(0, std::min(position, PairCount() - 6));
  if (position == scroll_) return;
  scroll_ = position;
  // Takes the focus off the row edits before they are refilled with other pairs.
  setFocus();
  // Blocks valueChanged while the bar is set, since scroll_ is already updated and the rows are
  // refreshed just below.
  const QSignalBlocker block(bar_);
  bar_->setValue(scroll_);
  UpdateControls();
}

bool CBuildParametersDlg::OnCommand(int id) {
  if (id >= 24520 && id < 24520 + kRows) {
    const int k = id - 24520;
    const int i = scroll_ + k;
    const int before = PairCount();
    // An empty pair goes in before the one in the clicked row: with scroll_ 2 and k 2 it gets
    // index 4. An index equal to the count appends; anything beyond is ignored.
    if (i <= before) {
      P().pairs.insert(P().pairs.begin() + i, ParameterPair{});
      // The appending row stays in view.
      if (k == kRows - 1 && i == before) ++scroll_;
    }
    UpdateControls();
    return true;
  }
  if (id >= 24530 && id < 24530 + kRows) {
    const int i = scroll_ + (id - 24530);
    if (i < PairCount()) P().pairs.erase(P().pairs.begin() + i);
    // Removal can leave the position past the new end: 8 pairs at position 2 become 7, whose last
    // position is 1.
    scroll_ = std::max(0, std::min(scroll_, PairCount() - 6));
    UpdateControls();
    return true;
  }
  return CBCCommandDlg::OnCommand(id);
}

void CBuildParametersDlg::UpdateControls() {
  const int n = PairCount();
  if (bar_) {
    // setRange may clamp the value and emit valueChanged, which would re-enter this method through
    // ScrollTo.
    const QSignalBlocker block(bar_);
    bar_->setRange(0, std::max(0, n - 6));
    bar_->setPageStep(kRows);
    bar_->setValue(scroll_);
    bar_->setVisible(n > 6);
  }
  // Stays 0 when there are no pairs, so the closing parenthesis then stands beside the first row.
  int lastRow = 0;
  for (int k = 0; k < kRows; ++k) {
    const int j = scroll_ + k;
    if (j < n) {
      SetEditText(24502 + k, P().pairs[static_cast<std::size_t>(j)].name.text);
      SetEditText(24510 + k, P().pairs[static_cast<std::size_t>(j)].value.text);
      lastRow = k;
    }
    // The insert button also appears one row past the last pair, where it appends. With 3 pairs
    // and no scrolling, rows 0 to 3 have it but only rows 0 to 2 show the other controls.
    ShowControls({24520 + k}, j <= n);
    ShowControls({24530 + k, 24502 + k, 24510 + k, 24540 + k}, j < n);
    if (auto* label = Item<QLabel>(24540 + k)) label->setText(QString::number(j + 1));
  }
  // The closing parenthesis follows the last row that holds a pair.
  if (QWidget* close = GetDlgItem(24551))
    if (const QWidget* edit = GetDlgItem(24510 + lastRow)) {
      QRect r = close->geometry();
      r.moveTop(edit->geometry().center().y() - r.height() / 2);
      close->setGeometry(r);
    }
  P().Normalize();
  UpdatePreview();
}

// ---- the host --------------------------------------------------------------

CBuildCommandDlg::CBuildCommandDlg(QWidget* parent, std::string* text, CThread* context,
                                   std::vector<std::string> gridTexts, int richMode)
    : CDialog2(kCommandBuilderHostTemplate, PositionStore(), parent),
      text_(text),
      richMode_(richMode ? 1 : 0),
      builder_(context) {
  // The grid texts are handed to the help builder before parsing starts in OnInitDialog.
  builder_.Help().pageGridTexts = std::move(gridTexts);
}

CBuildCommandDlg::~CBuildCommandDlg() = default;

bool CBuildCommandDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* preview = Item<QTextEdit>(kIdCommandPreview)) preview->setLineWrapMode(QTextEdit::WidgetWidth);
  // The order is fixed: each page passes its own row number, 0 to 4, to the base class, and the
  // host uses that number as the index into this array.
  pages_ = {new CBuildMeasureDlg(this), new CBuildWarningDlg(this), new CBuildDefineDlg(this),
            new CBuildHelpDlg(this), new CBuildParametersDlg(this)};
  // The pages lie on top of each other at the same origin and start hidden; ShowBuilder later
  // makes exactly one of them visible.
  for (CBCCommandDlg* page : pages_) {
    page->Initialize();
    page->move(0, 0);
    page->hide();
  }
  // The bold button formats rich text only.
  if (QWidget* bold = GetDlgItem(kIdCommandBold)) bold->setEnabled(richMode_ != 0);
  bool read = true;
  if (richMode_) {
    // The command is assembled in a hidden work control; without one the
    // builder cannot act and closes as if cancelled.
    work_ = new CRichEdit2();
    if (work_->CreateRTF(this) != 0) {
      delete work_;
      work_ = nullptr;
      read = false;
    } else {
      // It holds the command as built: no parenthesis colouring on change.
      work_->blockSignals(true);
      work_->hide();
    }
  }
  // While busy is set UpdatePreview returns at once, so nothing is previewed from a partly parsed
  // command.
  busy = true;
  if (read)
    read = richMode_ ? builder_.ParseInitialRtf(text_ ? *text_ : std::string())
                     : builder_.ParseInitialText(text_ ? *text_ : std::string());
  busy = false;
  if (!read) {
    // A start text that is no command of the builder closes it as if cancelled.
    QTimer::singleShot(0, this, [this] { reject(); });
    return true;
  }
  CurrentPage()->ShowPage();
  return true;
}

void CBuildCommandDlg::ShowBuilder(int row) {
  for (int r = 0; r < kCommandBuilderCount; ++r)
    if (pages_[static_cast<std::size_t>(r)]) pages_[static_cast<std::size_t>(r)]->setVisible(r == row);
}

// Finds the table row for the keyword and switches to its page. The builder must change first,
// since ShowPage reads its fields from there. A keyword without a row changes nothing.
void CBuildCommandDlg::ChooseCommand(int keywordIndex, const std::string& keywordText) {
  for (int r = 0; r < kCommandBuilderCount; ++r)
    if (CommandBuilderTable[static_cast<std::size_t>(r)].keywordIndex == keywordIndex) {
      builder_.Choose(r, keywordText);
      Page(r)->ShowPage();
      return;
    }
}

std::string CBuildCommandDlg::PreviewText() const {
  const auto* preview = Item<QTextEdit>(kIdCommandPreview);
  return preview ? S(preview->toPlainText()) : std::string();
}

// Rebuilds the command from the builder's fields on each call. Plain mode writes it straight to
// the preview; rich mode builds the RTF once and gives the same string to the work control and the
// preview, so both show the same command.
void CBuildCommandDlg::UpdatePreview() {
  if (busy) return;
  auto* preview = Item<QTextEdit>(kIdCommandPreview);
  if (!richMode_) {
    if (preview) preview->setPlainText(Q(builder_.BuildCommandText()));
    return;
  }
  if (!work_) return;
  const std::string rtf = builder_.BuildCommandRtf();
  work_->StreamInRTF(rtf);
  if (preview) RichTextToDocument(rtf, preview->document());
}

bool CBuildCommandDlg::OnCommand(int id) {
  if (id == kIdCommandBold && richMode_ && work_) {
    // Stays set once the button has been used; RunBuildCommandOnText reports it to its caller
    // after OK.
    formattingApplied = 1;
    builder_.MakeKeywordsBold();
    UpdatePreview();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// Writes the dialog's place to the entry that PositionStore reads at the next opening. Without
// such an entry the position is not kept.
void CBuildCommandDlg::KeepPosition() {
  if (std::int32_t* kept = GetProgramGlobals().FindPlacement(kBuildCommandPositionKey)) {
    kept[0] = pos().x();
    kept[1] = pos().y();
  }
}

void CBuildCommandDlg::OnOK() {
  if (richMode_ && !work_) return;  // nothing to hand back (the dialog is closing)
  // The same string supplied the start text, so it must stay alive while the dialog is open. It is
  // replaced only here, and in the format the dialog was opened with.
  if (text_) *text_ = richMode_ ? builder_.BuildCommandRtf() : builder_.BuildCommandText();
  KeepPosition();
  CDialog2::OnOK();
}

void CBuildCommandDlg::OnCancel() {
  // The position is kept on cancelling too, although the caller's string is left as it was.
  KeepPosition();
  CDialog2::OnCancel();
}

// ---- the circuit window's command ------------------------------------------

int RunBuildCommand(CCirHostView& view) {
  CCirDoc* doc = view.CircuitDocument();
  CCirWindowView* window = view.Window();
  if (!doc || !window) return kIdCancel;
  // Pane and level are read before the dialog opens and used again for the insertion, so the
  // command goes to the place whose grid texts the dialog was given.
  const int pane = window->Model().currentPane;
  const int level = window->Model().level;
  std::string command;
  CBuildCommandDlg dialog(&view, &command, nullptr, PaneGridTexts(*doc, pane, level));
  if (dialog.DoModal() != kIdOk) return kIdCancel;
  InsertBuiltCommand(*doc, pane, level, command);
  window->RefreshView(kHintRepaintEdit);
  return kIdOk;
}

bool RunBuildCommandOnText(CCirHostView& view, QWidget* parent, std::string& rtf, bool& formatted) {
  CCirDoc* doc = view.CircuitDocument();
  CCirWindowView* window = view.Window();
  std::vector<std::string> gridTexts;
  // Without a document or window the dialog still runs, only with no grid texts for the help page.
  if (doc && window) gridTexts = PaneGridTexts(*doc, window->Model().currentPane, window->Model().level);
  // The dialog works on a copy, so cancelling leaves both output arguments untouched.
  std::string text = rtf;
  CBuildCommandDlg dialog(parent, &text, nullptr, std::move(gridTexts), 1);
  if (dialog.DoModal() != kIdOk) return false;
  rtf = text;
  formatted = dialog.formattingApplied != 0;
  return true;
}

}  // namespace orvx
