/*
 * Lets a user pick which stored branch of a plot document is meant, through a grid of labelled
 * combos for temperature, run, second sweep, Monte Carlo case and step rows. The selector is mixed
 * into property pages and a dialog: Init builds and places the pairs, Attach settles the scroll
 * range, and SetUpCases fills the combos and preselects a branch, in that order. A user's choice
 * travels through the combo's signal to CaseComboSelected, while ReadSelection carries the combos'
 * data back into a PlotRowExtra. The shared flag filling_ mutes those signals while code changes
 * the controls. The plot page adds title, function and axis combos on top of the same selector.
 */
#include "desktop/plot_view/plot_pages.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "catalog/analysis_kinds.h"
#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "plots/limits/limits_doc.h"

namespace orvx {

namespace {

// The grid's cells: a label above its combo; pairs step right by the
// combo width and the gap, rows down by the combo, its label and a gap.
constexpr int kLabelHeight = 16, kComboWidth = 96, kComboHeight = 22, kGapX = 6, kGapY = 20;
constexpr int kScrollWidth = 16;

// The resource text is decoded as Latin-1, one character per byte, from a fixed buffer of 256
// bytes.
QString Text(int id) {
  char buffer[256];
  LoadResText(buffer, sizeof buffer, id);
  return QString::fromLatin1(buffer);
}

// "%g" keeps six significant digits, so 1234567 becomes "1.23457e+06". FillCombos and SetUpCases
// both format through here, which is what lets SetUpCases find a branch's value by comparing
// texts.
QString Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return QString::fromLatin1(buffer);
}

// Step rows occupy a half-open block of kinds, so row r has the kind kCaseKindStepRow + r and
// subtracting the base gives the row back.
bool IsStepKind(int kind) { return kind >= kCaseKindStepRow && kind < kCaseKindStepRow + kCaseStepRows; }

// Returns -1 for a null combo, for no current entry and for an entry without data, so callers can
// tell "nothing chosen" from index 0. ReadIndex folds the same cases into 0.
int DataOf(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return -1;
  const QVariant data = combo->currentData();
  return data.isValid() ? data.toInt() : -1;
}

// The combo's data, 0 when nothing with data is chosen.
int ReadIndex(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return 0;
  const QVariant data = combo->currentData();
  return data.isValid() ? data.toInt() : 0;
}

// Controls carry their numeric id, written in decimal, as object name. The search descends through
// nested children and also checks the type; a null owner gives null.
template <typename T>
T* FindId(QWidget* owner, int id) {
  return owner ? owner->findChild<T*>(QString::number(id)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- selector

BranchSelector::BranchSelector() = default;
BranchSelector::~BranchSelector() = default;

// A linear search by kind that returns null when the grid has no such pair, so callers test the
// result. The pointer refers into pairs_, which is why Init fetches it again after adding an
// element.
BranchSelector::Pair* BranchSelector::PairOf(int kind) {
  for (Pair& p : pairs_)
    if (p.kind == kind) return &p;
  return nullptr;
}
const BranchSelector::Pair* BranchSelector::PairOf(int kind) const {
  for (const Pair& p : pairs_)
    if (p.kind == kind) return &p;
  return nullptr;
}
QComboBox* BranchSelector::CaseCombo(int kind) const {
  const Pair* p = PairOf(kind);
  return p ? p->combo : nullptr;
}
QLabel* BranchSelector::CaseLabel(int kind) const {
  const Pair* p = PairOf(kind);
  return p ? p->label : nullptr;
}

bool BranchSelector::PerformanceDocument() const { return document && document->kind == kKindPerformance; }

bool BranchSelector::IsDistortion() const {
  return document &&
         (document->analysisKind == kAnalysisHmDistortion || document->analysisKind == kAnalysisImDistortion);
}

// Takes the snapshot of the document's dimensions that the later methods work from, so document
// and usesMonteCarlo must be set before the call. It may run again: existing pairs, controls and
// connections are then reused, and the scroll position returns to the top.
void BranchSelector::Init(QWidget* owner, int columns, int visibleRows) {
  owner_ = owner;
  columns_ = std::max(1, columns);
  visibleRows_ = std::max(0, visibleRows);
  scroll_ = 0;
  dims_ = document ? DocumentCaseDimensions(*document) : CaseDimensions{};
  // Without an owner there is nothing to put controls on; the counts and dimensions above are
  // still stored.
  if (!owner) return;
  if (!scrollBar_) {
    // A scroll bar already present under the owner is adopted before a new one is made.
    scrollBar_ = FindId<QScrollBar>(owner, kCaseScrollBarId);
    if (!scrollBar_) {
      scrollBar_ = new QScrollBar(Qt::Vertical, owner);
      scrollBar_->setObjectName(QString::number(kCaseScrollBarId));
    }
    // Request 4 hands over the bar's new value as the thumb position. With the owner as context,
    // Qt drops the connection when the owner is destroyed, but the lambda holds this, so the
    // selector must live as long as the owner can still emit.
    QObject::connect(scrollBar_, &QScrollBar::valueChanged, owner, [this](int value) { Scroll(4, value); });
  }
  // A provisional range. Attach replaces it with the one computed from the number of pairs.
  scrollBar_->setRange(0, 4);
  scrollBar_->setPageStep(std::max(1, visibleRows_));
  scrollBar_->setValue(0);
  // The bar stands just right of the last column. Seven columns put it 7 * (96 + 6) = 714 pixels
  // from gridLeft, and four rows make it 4 * 58 - 20 = 212 high, since the last row needs no gap
  // below it.
  scrollBar_->setGeometry(gridLeft + columns_ * (kComboWidth + kGapX), gridTop, kScrollWidth,
                          std::max(1, visibleRows_) * (kLabelHeight + kComboHeight + kGapY) - kGapY);
  scrollBar_->hide();

  const std::vector<int> kinds = CasePairKinds(dims_, usesMonteCarlo);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const int kind = kinds[k];
    const CaseControlIds ids = CaseControls(kind);
    Pair* pair = PairOf(kind);
    if (!pair) {
      pairs_.push_back(Pair{kind});
      pair = &pairs_.back();
    }
    // The slot is the position in the list of kinds in use, not the kind itself, so the grid has
    // no holes for absent dimensions.
    pair->slot = static_cast<int>(k);
    if (!pair->label) pair->label = FindId<QLabel>(owner, ids.label);
    if (!pair->label) {
      pair->label = new QLabel(owner);
      pair->label->setObjectName(QString::number(ids.label));
      // Only a newly made label gets its text here; one found under the owner keeps its own. Step
      // rows and Monte Carlo are labelled in FillCombos.
      if (kind == kCaseKindSecondSweep) pair->label->setText(Text(kLabelSecondSweepId));
      if (kind == kCaseKindRun) pair->label->setText(Text(kLabelRunId));
      if (kind == kCaseKindTemperature) pair->label->setText(Text(kLabelTemperatureId));
    }
    if (!pair->combo) pair->combo = FindId<QComboBox>(owner, ids.combo);
    if (!pair->combo) {
      pair->combo = new QComboBox(owner);
      pair->combo->setObjectName(QString::number(ids.combo));
    }
    const int comboId = ids.combo;
    // The flag keeps a second Init from connecting the combo again, which would report one choice
    // twice.
    if (!pair->connected) {
      pair->connected = true;
      QObject::connect(pair->combo, &QComboBox::currentIndexChanged, owner, [this, comboId](int) {
        // filling_ is tested when the signal arrives, not when it is connected, so entries changed
        // by code under the flag do not count as a user's choice.
        if (!filling_) CaseComboSelected(comboId);
      });
    }
    pair->label->resize(kComboWidth, kLabelHeight);
    pair->combo->resize(kComboWidth, kComboHeight);
    MovePair(*pair);
  }
  // Computed after the loop because it depends on how many pairs exist by then.
  largestScroll_ = LargestScrollPosition(static_cast<int>(pairs_.size()), columns_, visibleRows_);
}

// Cells are 102 pixels wide and 58 high. Column 2, row 1 puts the label at gridLeft + 204, gridTop
// + 58 and the combo 16 below it. Rows scrolled away still get a position; UpdateControls is what
// hides them.
void BranchSelector::MovePair(const Pair& pair) {
  if (pair.slot < 0) return;
  const CaseCell cell = CaseSlotCell(pair.slot, columns_, scroll_);
  const int x = gridLeft + cell.column * (kComboWidth + kGapX);
  const int y = gridTop + cell.row * (kLabelHeight + kComboHeight + kGapY);
  if (pair.label) pair.label->move(x, y);
  if (pair.combo) pair.combo->move(x, y + kLabelHeight);
}

// Must follow Init, which creates the bar and computes largestScroll_. The bar is shown only when
// there is something to scroll.
void BranchSelector::Attach(bool ownerIsPage, QWidget* owner, bool noAllEntries) {
  ownerIsPage_ = ownerIsPage;
  if (owner) owner_ = owner;
  noAll = noAllEntries;
  if (!scrollBar_) return;
  scrollBar_->setVisible(largestScroll_ > 0);
  // Shrinking the range can clamp the bar's value and emit valueChanged, which would enter Scroll.
  // The former flag is restored rather than cleared, so a caller that is already filling stays
  // muted.
  const bool was = filling_;
  filling_ = true;
  scrollBar_->setRange(0, largestScroll_);
  filling_ = was;
}

// Looks the index up in the entries' data, since positions shift when an "all" entry leads or
// values are left out. With entries all, 0, 2 and index 1, findData gives -1 and the choice falls
// to position 1, the first real value. If the "all" entry stands alone, the limit count() - 1
// selects that.
void BranchSelector::SelectIndex(QComboBox* combo, int index, bool withAll) {
  if (!combo || combo->count() == 0) return;
  if (index == kCaseAll) {
    // Position 0 is the "all" entry when there is one, and otherwise the first value.
    combo->setCurrentIndex(0);
    return;
  }
  const int at = combo->findData(index);
  combo->setCurrentIndex(at >= 0 ? at : std::min(withAll ? 1 : 0, combo->count() - 1));
}

// Rebuilds the combos from the dimensions and the stored branches, then selects what s asks for.
// An entry's data is the index within its dimension, which ReadSelection later reads back, so the
// visible text can change freely as long as SetUpCases builds the same text.
void BranchSelector::FillCombos(const PlotRowExtra& s) {
  if (!document) return;
  filling_ = true;
  const CaseDimensions& d = dims_;
  const bool withAll = AddAll();
  const auto start = [&](QComboBox* combo) {
    combo->clear();
    if (withAll) combo->addItem(Text(kLabelAllId), kCaseAllData);
  };
  const std::vector<BranchRecord>& branches = document->branches;
  if (QComboBox* c = CaseCombo(kCaseKindTemperature);
      c && d.temperatureList &&
      (d.stepping || d.monteCarlo || alwaysRead || d.secondSweep || d.runsKept > 1)) {
    start(c);
    const std::vector<double>& values = document->temperatures.values;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Lists only temperatures that some branch ran at, by exact comparison. With -40, 25 and 85
      // in the list and no branch at 25, the entries carry data 0 and 2, so the data still indexes
      // the document's list.
      const bool stored = std::any_of(branches.begin(), branches.end(),
                                      [&](const BranchRecord& r) { return r.temperature == values[i]; });
      if (stored) c->addItem(Number(values[i]), static_cast<int>(i));
    }
    SelectIndex(c, s.temperature, withAll);
  }
  if (QComboBox* c = CaseCombo(kCaseKindRun); c && d.runsKept >= 2) {
    start(c);
    // Runs are shown from 1 but stored from 0.
    for (int i = 0; i < d.runsKept; ++i) c->addItem(QString::number(i + 1), i);
    SelectIndex(c, s.run, withAll);
  }
  if (QComboBox* c = CaseCombo(kCaseKindSecondSweep);
      c && d.secondSweep &&
      (d.temperatureList || d.stepping || d.monteCarlo || alwaysRead || d.runsKept > 1)) {
    start(c);
    for (int i = 0; i < d.secondSweepValues; ++i) {
      // The sweep value comes from the first branch with this index; an index no branch reached
      // gets no entry.
      const auto r = std::find_if(branches.begin(), branches.end(),
                                  [&](const BranchRecord& b) { return b.dcIndex2 == i; });
      if (r != branches.end()) c->addItem(Number(r->dcValue2), i);
    }
    SelectIndex(c, s.secondSweep, withAll);
  }
  for (int row = 0; row < kCaseStepRows; ++row) {
    Pair* pair = PairOf(kCaseKindStepRow + row);
    if (!pair || !pair->combo) continue;
    // The label is refreshed even if the row turns out to have no values below.
    if (pair->label) pair->label->setText(QString::fromStdString(GetStepParamName(*document, row, false)));
    pair->combo->clear();
    int reached = 0;
    // The highest stepped index plus one gives the entry count: indices 0, 1 and 3 give 4, and so
    // entries 0 to 3. Without branches it stays 0 and the combo is left empty.
    for (const BranchRecord& r : branches) reached = std::max(reached, r.steppedIndices[row] + 1);
    if (reached < 1) continue;
    if (withAll) pair->combo->addItem(Text(kLabelAllId), kCaseAllData);
    for (int i = 0; i < reached; ++i)
      pair->combo->addItem(QString::fromStdString(GetStepValueText(*document, row, i)), i);
    SelectIndex(pair->combo, s.steps[row], withAll);
  }
  if (Pair* pair = PairOf(kCaseKindMonteCarlo); pair && usesMonteCarlo && d.monteCarlo) {
    if (pair->label) pair->label->setText(Text(kLabelCaseId));
    start(pair->combo);
    for (int i = 0; i < d.monteCarloCases; ++i) pair->combo->addItem(QString::number(i + 1), i);
    SelectIndex(pair->combo, s.monteCarlo, withAll);
  }
  filling_ = false;
}

// Returns the kind that runs along the first axis, or 0 for none. Distortion documents always
// yield one of two step kinds, picked by the parity of the combo's code or, without a combo, by
// the check box.
int BranchSelector::FirstAxisKind() const {
  if (!IsDistortion()) return firstAxisCombo ? std::max(0, DataOf(firstAxisCombo)) : 0;
  if (firstAxisCombo) {
    int code = DataOf(firstAxisCombo);
    // With nothing chosen the code becomes a letter. 'H' is 72 and 'P' is 80, both even, so either
    // one leads to kCaseKindStepRow + 51.
    if (code < 0) code = document->analysisKind == kAnalysisHmDistortion ? 'H' : 'P';
    return code % 2 ? kCaseKindStepRow + 50 : kCaseKindStepRow + 51;
  }
  // The box matters only for harmonic distortion; the other distortion analysis gets row 51
  // whether it is checked or not.
  const bool checked = distortionAxisBox && distortionAxisBox->isChecked();
  return document->analysisKind == kAnalysisHmDistortion && checked ? kCaseKindStepRow + 50
                                                                    : kCaseKindStepRow + 51;
}

int BranchSelector::SecondAxisKind() const { return thirdCombo ? std::max(0, DataOf(thirdCombo)) : 0; }

// A dimension that runs along an axis has no single value to choose, so its combo is disabled.
// Scrolling affects visibility alone, so a disabled pair can still be seen.
void BranchSelector::UpdateControls(bool disableAll, bool hasFirstAxis, bool hasThirdCombo) {
  // Distortion documents have an axis kind even when the caller passes no first axis.
  const int first = hasFirstAxis || IsDistortion() ? FirstAxisKind() : 0;
  const int second = hasThirdCombo ? SecondAxisKind() : 0;
  const bool stepAxis = IsStepKind(first) || IsStepKind(second);
  for (const Pair& p : pairs_) {
    if (!p.combo) continue;
    bool enabled = !disableAll && p.kind != first && p.kind != second;
    // Linked step rows advance together, so one of them on an axis takes the others out of choice
    // too.
    if (IsStepKind(p.kind) && dims_.linkedSteps && stepAxis) enabled = false;
    const bool visible =
        !disableAll && (!scrollBar_ || CaseSlotVisible(p.slot, columns_, visibleRows_, scroll_));
    p.combo->setEnabled(enabled);
    if (p.label) p.label->setEnabled(enabled);
    p.combo->setVisible(visible);
    if (p.label) p.label->setVisible(visible);
  }
}

// Writes the combos' indices into s. A step row the document lacks is stored as 0, so an index
// left over from another document does not survive.
bool BranchSelector::ReadSelection(PlotRowExtra& s) {
  const CaseDimensions& d = dims_;
  bool changed = false;
  const int temperature = d.temperatureList && (d.stepping || d.monteCarlo || alwaysRead || d.runsKept > 1)
                              ? ReadIndex(CaseCombo(kCaseKindTemperature))
                              : 0;
  changed |= temperature != s.temperature;
  s.temperature = temperature;
  s.run = d.runsKept > 1 && (d.temperatureList || d.stepping || d.monteCarlo || alwaysRead)
              ? ReadIndex(CaseCombo(kCaseKindRun))
              : 0;
  s.secondSweep =
      d.secondSweep && (d.runsKept > 1 || d.temperatureList || d.stepping || d.monteCarlo || alwaysRead)
          ? ReadIndex(CaseCombo(kCaseKindSecondSweep))
          : 0;
  // Without usesMonteCarlo the record's Monte Carlo index is left as it was, not reset to 0.
  if (usesMonteCarlo) {
    const int mc = d.monteCarlo ? ReadIndex(CaseCombo(kCaseKindMonteCarlo)) : 0;
    changed |= mc != s.monteCarlo;
    s.monteCarlo = mc;
  }
  for (int row = 0; row < kCaseStepRows; ++row) {
    const QComboBox* combo = CaseCombo(kCaseKindStepRow + row);
    const int value = combo && d.StepPresent(row) ? ReadIndex(combo) : 0;
    changed |= value != s.steps[row];
    s.steps[row] = value;
  }
  return changed;
}

// For ordinary documents this also writes the combos into the selection, if there is one, before
// looking up the branch. Performance documents instead return the index from one combo. Without a
// document the result is -1.
int BranchSelector::CurrentBranch() {
  if (!document) return -1;
  if (!PerformanceDocument()) {
    PlotRowExtra local;
    PlotRowExtra& s = selection ? *selection : local;
    ReadSelection(s);
    return FindBranch(*document, dims_, s);
  }
  if (!ownSelection) return 0;
  const PlotRowExtra& own = *ownSelection;
  // A dimension is free when the record holds "all" for it and it is not the axis. The first free
  // one decides, in the order temperature, second sweep, Monte Carlo, step rows. With a fixed
  // temperature and steps[0] at "all" off the axis, the combo of step row 0 answers.
  const auto free = [&](int kind, int index) { return index == kCaseAll && kind != ownAxisKind; };
  if (free(kCaseKindTemperature, own.temperature))
    return std::max(0, DataOf(CaseCombo(kCaseKindTemperature)));
  if (free(kCaseKindSecondSweep, own.secondSweep))
    return std::max(0, DataOf(CaseCombo(kCaseKindSecondSweep)));
  if (free(kCaseKindMonteCarlo, own.monteCarlo)) return std::max(0, DataOf(CaseCombo(kCaseKindMonteCarlo)));
  for (int row = 0; row < kCaseStepRows; ++row)
    if (free(kCaseKindStepRow + row, own.steps[row]))
      return std::max(0, DataOf(CaseCombo(kCaseKindStepRow + row)));
  return 0;
}

// Serves the bar's signal with request 4 and a thumb value; CaseScrollPosition turns the request
// into a position. An unchanged position ends the call before anything is moved.
void BranchSelector::Scroll(int request, int thumb) {
  if (filling_) return;
  const int position = CaseScrollPosition(scroll_, request, thumb, visibleRows_, largestScroll_);
  if (position == scroll_) return;
  scroll_ = position;
  // Brings the bar into line when the position differs from its value. Without the flag, setValue
  // would come back into this method through valueChanged.
  if (scrollBar_ && scrollBar_->value() != position) {
    filling_ = true;
    scrollBar_->setValue(position);
    filling_ = false;
  }
  for (const Pair& p : pairs_) MovePair(p);
  // Visibility depends on scroll_, so it is recomputed once the new position is stored.
  UpdateControls(false, firstAxisCombo != nullptr, thirdCombo != nullptr);
}

// Gives the other step combos the entry position of the changed one. It does nothing unless the
// steps are linked and the id belongs to a step combo in the grid.
void BranchSelector::CopyLinkedStepCombo(int comboId) {
  if (!dims_.linkedSteps) return;
  const Pair* changed = nullptr;
  for (const Pair& p : pairs_)
    if (IsStepKind(p.kind) && CaseControls(p.kind).combo == comboId) changed = &p;
  if (!changed || !changed->combo) return;
  const int position = changed->combo->currentIndex();
  filling_ = true;
  for (const Pair& p : pairs_)
    if (IsStepKind(p.kind) && &p != changed && p.combo && position < p.combo->count())
      p.combo->setCurrentIndex(position);
  filling_ = false;
}

// Closes the empty space between the lowest shown combo and the OK button, which is found by its
// object name "1". It never enlarges the dialog.
void BranchSelector::FitDialog() {
  if (!owner_) return;
  const QComboBox* lowest = nullptr;
  for (const Pair& p : pairs_) {
    // The Monte Carlo pair does not count towards the lowest combo.
    if (!p.combo || p.combo->isHidden() || p.kind == kCaseKindMonteCarlo) continue;
    if (!lowest || p.combo->geometry().bottom() > lowest->geometry().bottom()) lowest = p.combo;
  }
  const QWidget* ok = owner_->findChild<QWidget*>(QStringLiteral("1"));
  if (!lowest || !ok) return;
  const int bottom = lowest->geometry().bottom() + 1;  // exclusive, as a window rectangle's
  // Four pixels remain above the button. With the button at 130 and the combos ending at 90,
  // everything below moves up by 130 - 94 = 36.
  const int shrink = ok->y() - (bottom + 4);
  if (shrink <= 0) return;
  for (QWidget* child : owner_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isEnabled() && child->y() > bottom) child->move(child->x(), child->y() - shrink);
  owner_->setFixedHeight(owner_->height() - shrink);
}

// Needs Init first, for the pairs and dimensions. Entries are filled from the selection and then
// overridden by the preselected branch wherever its text is found; with no branches the combos
// stay unfilled.
void BranchSelector::SetUpCases() {
  if (!document || document->branches.empty()) return;
  PlotRowExtra local;
  FillCombos(selection ? *selection : local);
  UpdateControls(false, false, false);
  // The preselected branch's values pick the entries; the run stays the
  // selection's.
  const int branch = std::clamp(preselectBranch, 0, static_cast<int>(document->branches.size()) - 1);
  // FillCombos has cleared the flag by now, so it is set again to keep the preselection from being
  // reported as user changes.
  filling_ = true;
  for (const Pair& p : pairs_) {
    if (!p.combo || p.kind == kCaseKindRun) continue;
    const double value = BranchValueOfKind(*document, branch, p.kind);
    QString text;
    if (p.kind == kCaseKindMonteCarlo)
      text = QString::number(static_cast<int>(value));
    else if (IsStepKind(p.kind))
      text = QString::fromStdString(GetStepValueText(
          *document, p.kind - kCaseKindStepRow,
          document->branches[static_cast<std::size_t>(branch)].steppedIndices[p.kind - kCaseKindStepRow]));
    else
      text = Number(value);
    // A value that matches no entry leaves the choice made by FillCombos in place.
    const int at = p.combo->findText(text);
    if (at >= 0) p.combo->setCurrentIndex(at);
  }
  filling_ = false;
  // Applied last so that it overrides UpdateControls: for a performance document just the free
  // dimensions can be chosen, by the same test as in CurrentBranch. The run combo keeps its state.
  if (PerformanceDocument() && ownSelection) {
    const PlotRowExtra& own = *ownSelection;
    const auto enable = [&](int kind, bool on) {
      if (QComboBox* c = CaseCombo(kind)) c->setEnabled(on);
    };
    enable(kCaseKindTemperature, own.temperature == kCaseAll && ownAxisKind != kCaseKindTemperature);
    for (int row = 0; row < kCaseStepRows; ++row)
      enable(kCaseKindStepRow + row, own.steps[row] == kCaseAll && ownAxisKind != kCaseKindStepRow + row);
    enable(kCaseKindMonteCarlo, own.monteCarlo == kCaseAll && ownAxisKind != kCaseKindMonteCarlo);
    enable(kCaseKindSecondSweep, own.secondSweep == kCaseAll && ownAxisKind != kCaseKindSecondSweep);
  }
}

// ---------------------------------------------------------------- plot page

CPlotPage::CPlotPage(int templateId, CG2DDoc* doc, const std::string& caption)
    : CPropertyPage2(templateId, caption) {
  document = doc;
  alwaysRead = false;
  // Copies the shared default, so a chooser installed later reaches only pages constructed after
  // that.
  chooseFunction = DefaultFunctionChooser();
}

// Returns a reference to one static function object, so assigning through it sets the default for
// the program. It is empty until then, and SetUpTitle disables the builder button of a page
// without a chooser.
std::function<std::string(CG2DDoc*, const std::string&)>& CPlotPage::DefaultFunctionChooser() {
  static std::function<std::string(CG2DDoc*, const std::string&)> chooser;
  return chooser;
}

std::string* CPlotPage::TitleStore() { return document ? &document->titleText : nullptr; }
std::int32_t* CPlotPage::AutoTitleStore() { return document ? &document->autoTitle : nullptr; }

bool CPlotPage::OnInitDialog() { return true; }

void CPlotPage::CaseComboSelected(int comboId) { OnCaseComboChanged(comboId); }

// Creates the controls on the first call and re-reads the title and its automatic flag on each
// call. The values found are kept so that OnCancel can put them back.
void CPlotPage::SetUpTitle() {
  if (!title_) {
    title_ = new QLineEdit(this);
    title_->setObjectName(QString::number(kPlotTitleEdit));
    title_->setMaxLength(kPlotTitleLimit);
    title_->setGeometry(10, 10, 300, 22);
    autoTitle_ = new QCheckBox(QStringLiteral("Auto"), this);
    autoTitle_->setObjectName(QString::number(kPlotAutoTitleBox));
    autoTitle_->setGeometry(320, 10, 80, 22);
    function_ = new QLineEdit(this);
    function_->setObjectName(QString::number(kPlotFunctionText));
    function_->setGeometry(10, 40, 300, 22);
    builder_ = new QPushButton(QStringLiteral("..."), this);
    builder_->setObjectName(QString::number(kPlotFunctionBuilder));
    builder_->setGeometry(320, 40, 30, 22);
    // textEdited fires for typing but not for setText, so a title set by code does not mark the
    // page modified.
    connect(title_, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(autoTitle_, &QCheckBox::clicked, this, [this] { OnAutoTitleClicked(); });
    connect(builder_, &QPushButton::clicked, this, [this] { OnBuilderClicked(); });
    // textChanged also fires for setText, hence the suppressChanges_ test that SetFunctionText
    // relies on.
    connect(function_, &QLineEdit::textChanged, this, [this] {
      if (!suppressChanges_) OnExpressionChanged();
    });
    connect(function_, &QLineEdit::editingFinished, this, [this] {
      if (!suppressChanges_) OnExpressionChanged();
    });
  }
  builder_->setEnabled(static_cast<bool>(chooseFunction));
  const std::string* title = TitleStore();
  const std::int32_t* automatic = AutoTitleStore();
  foundTitle_ = title ? *title : std::string();
  foundAutoTitle_ = automatic && *automatic != 0;
  autoTitleOn_ = foundAutoTitle_;
  autoTitle_->setChecked(autoTitleOn_);
  if (autoTitleOn_) {
    MakeAutoTitle();
  } else {
    title_->setText(QString::fromStdString(foundTitle_));
    title_->setReadOnly(false);
  }
}

// Connected to clicked, which setChecked does not emit, so SetUpTitle can set the box without
// coming here. The flag stays in the page until OnOK stores it.
void CPlotPage::OnAutoTitleClicked() {
  if (!autoTitle_) return;
  autoTitleOn_ = autoTitle_->isChecked();
  if (autoTitleOn_) {
    MakeAutoTitle();
  } else {
    title_->setReadOnly(false);
    OnManualTitle();
  }
  SetModified();
}

void CPlotPage::OnBuilderClicked() {
  if (!chooseFunction || !function_) return;
  const std::string text = chooseFunction(document, FunctionText());
  if (text.empty()) return;
  // Inserts at the cursor and replaces any selected text, rather than replacing the whole
  // expression. The textChanged it causes is not suppressed, so OnExpressionChanged runs.
  function_->insert(QString::fromStdString(text));
  function_->setFocus();
  SetModified();
}

// Equal text returns early, which leaves the cursor alone; otherwise the text is replaced without
// calling OnExpressionChanged.
void CPlotPage::SetFunctionText(const std::string& text) {
  if (!function_ || FunctionText() == text) return;
  suppressChanges_ = true;
  function_->setText(QString::fromStdString(text));
  suppressChanges_ = false;
}

std::string CPlotPage::FunctionText() const {
  return function_ ? function_->text().toStdString() : std::string();
}

// Does nothing if SetUpTitle never ran, since there is then no title field to store. The limit
// counts QString characters, so the UTF-8 string stored can have more bytes than that.
void CPlotPage::OnOK() {
  if (!title_) return;
  if (std::int32_t* automatic = AutoTitleStore()) *automatic = autoTitleOn_ ? 1 : 0;
  if (std::string* title = TitleStore()) *title = title_->text().left(kPlotTitleLimit).toStdString();
}

// Writes back what the last SetUpTitle found, which also undoes values an earlier OnOK stored.
void CPlotPage::OnCancel() {
  if (!title_) return;
  if (std::int32_t* automatic = AutoTitleStore()) *automatic = foundAutoTitle_ ? 1 : 0;
  if (std::string* title = TitleStore()) *title = foundTitle_;
}

void CPlotPage::OnCaseComboChanged(int comboId) {
  if (comboId >= 20552 && comboId <= 20603) {
    // Linked combos are brought into line first, so that OnCaseChanged sees a consistent set of
    // steps.
    CopyLinkedStepCombo(comboId);
    SetModified();
    OnCaseChanged(comboId);
  } else if (comboId == 20492 || comboId == 20495 || comboId == 20497 || comboId == 20499 ||
             comboId == 20501) {
    OnCaseChanged(comboId);
  }
}

void CPlotPage::OnCaseChanged(int comboId) {
  if (IsDistortion() && comboId == 20497) CopyLinkedStepCombo(comboId);
  SetModified();
}

// Reads axis kinds, distortion codes and the case selection into the caller's records and tells
// whether a compared value differs. axisKinds[1] is left alone unless readSecondAxis is set.
bool CPlotPage::ReadCases(PlotRowExtra& record, int axisKinds[2], int distortionCodes[2],
                          bool readSecondAxis) {
  bool changed = false;
  const int first = FirstAxisKind();
  changed |= first != axisKinds[0];
  axisKinds[0] = first;
  if (readSecondAxis) {
    const int second = SecondAxisKind();
    changed |= second != axisKinds[1];
    axisKinds[1] = second;
  }
  if (IsDistortion() && firstAxisCombo) {
    const bool harmonic = document->analysisKind == kAnalysisHmDistortion;
    const int fallback = harmonic ? kDistortionCodeHarmonic : kDistortionCodeIntermod;
    const auto withBits = [this](int code) {
      const QCheckBox* a = findChild<QCheckBox*>(QString::number(kDistortionBoxFirst));
      const QCheckBox* b = findChild<QCheckBox*>(QString::number(kDistortionBoxSecond));
      // The first box wins when both are checked, so at most one of the two bits is added.
      if (a && a->isChecked()) return code | kDistortionBitFirst;
      if (b && b->isChecked()) return code | kDistortionBitSecond;
      return code;
    };
    const int code = DataOf(firstAxisCombo);
    distortionCodes[0] = withBits(code >= 0 ? code : fallback);
    // Only harmonic distortion has a second code; otherwise distortionCodes[1] keeps the caller's
    // value.
    if (harmonic) {
      const int second = DataOf(thirdCombo);
      distortionCodes[1] = withBits(second >= 0 ? second : fallback);
    }
  }
  // The operator |= does not short-circuit, so the record is filled even if an axis kind has
  // already changed. Using || here would skip that.
  changed |= ReadSelection(record);
  return changed;
}

// Offers as axis kinds the dimensions the document really has. They are computed afresh, so this
// does not depend on Init having run.
void CPlotPage::FillAxisKinds(int firstKind, bool fillFirst, int secondKind, bool fillSecond) {
  if (!document) return;
  const CaseDimensions d = DocumentCaseDimensions(*document);
  struct Entry {
    QString text;
    int kind;
  };
  std::vector<Entry> entries;
  const auto name = [&](int kind) {
    const std::optional<std::string> n = CaseKindName(*document, kind);
    return QString::fromStdString(n ? *n : std::string());
  };
  if (d.runsKept >= 2) entries.push_back({name(kCaseKindRun), kCaseKindRun});
  if (d.temperatureList) entries.push_back({name(kCaseKindTemperature), kCaseKindTemperature});
  if (d.monteCarlo) entries.push_back({name(kCaseKindMonteCarlo), kCaseKindMonteCarlo});
  if (d.secondSweep) entries.push_back({Text(kLabelSecondSweepId), kCaseKindSecondSweep});
  for (int row = 0; row < std::min(d.stepRowsListed, kCaseStepRows); ++row)
    if (d.StepPresent(row)) entries.push_back({name(kCaseKindStepRow + row), kCaseKindStepRow + row});

  const auto fill = [&](QComboBox* combo, const std::vector<Entry>& list, int kind, bool lastWhenNone) {
    if (!combo) return;
    const int previous = combo->currentIndex();
    const bool wasEmpty = combo->count() == 0;
    const bool was = filling_;
    filling_ = true;
    combo->clear();
    for (const Entry& e : list) combo->addItem(e.text, e.kind);
    int at = combo->findData(kind);
    // When the wanted kind is missing, a combo that had entries keeps its old position, while an
    // empty one starts at the first entry or, for the third combo, the last. A position out of
    // range then falls back to 0.
    if (at < 0) at = wasEmpty ? (lastWhenNone ? combo->count() - 1 : 0) : previous;
    if (at < 0 || at >= combo->count()) at = 0;
    combo->setCurrentIndex(combo->count() ? at : -1);
    filling_ = was;
    // Widens only the popup list, to the longest text plus 30 pixels; the combo itself keeps its
    // width.
    int widest = combo->width();
    for (int i = 0; i < combo->count(); ++i)
      widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + 30);
    combo->view()->setMinimumWidth(widest);
  };
  std::vector<Entry> first = entries;
  if (fillFirst && fillSecond && curveKindCombo && DataOf(curveKindCombo) != 4) {
    // Codes from 10 up name a curve by position: 12 picks the third named curve. With no choice,
    // DataOf gives -1 and the position -11, so the first list stays empty.
    const int curve = DataOf(curveKindCombo) - 10;
    const std::vector<std::string> names = DocumentCurveNames();
    first.clear();
    if (curve >= 0 && curve < static_cast<int>(names.size()))
      first.push_back({QString::fromStdString(names[static_cast<std::size_t>(curve)]), kCaseKindCurve});
  }
  if (fillFirst) fill(firstAxisCombo, first, firstKind, false);
  if (fillSecond) fill(thirdCombo, entries, secondKind, true);
}

std::vector<std::string> CPlotPage::DocumentCurveNames() const {
  std::vector<std::string> names;
  if (!document) return names;
  // Curves without a second expression are skipped, so a position in the result counts named
  // curves and is not a record number.
  for (const PlotWaveform& curve : document->InUseRecords())
    if (!curve.expressionText[1].empty()) names.push_back(curve.expressionText[1]);
  return names;
}

void CPlotPage::FillCurveNameCombo(QComboBox* combo, const std::string& name, int defaultIndex) const {
  // A limits document supplies its own names, but only when it has no curve records in use.
  // Records that merely lack names leave the combo empty.
  std::vector<std::string> names = DocumentCurveNames();
  if (document && document->InUseRecords().empty())
    if (const auto* limits = dynamic_cast<const CAnalysisLimitsDoc*>(document))
      names = limits->CurveNameRows();
  FillCurveNameCombo(combo, names, name, defaultIndex);
}

void CPlotPage::FillCurveNameCombo(QComboBox* combo, const std::vector<std::string>& names,
                                   const std::string& name, int defaultIndex) {
  if (!combo) return;
  combo->clear();
  for (const std::string& n : names)
    if (!n.empty()) combo->addItem(QString::fromStdString(n));
  if (combo->count() == 0) return;
  // MatchFixedString compares without regard to case. If the name is missing, defaultIndex applies
  // to the entries shown: names "", "a", "b" with default 1 select "b", because the empty one was
  // not added.
  int at = combo->findText(QString::fromStdString(name), Qt::MatchFixedString);
  if (at < 0) at = defaultIndex >= 0 && defaultIndex < combo->count() ? defaultIndex : 0;
  combo->setCurrentIndex(at);
}

// ---------------------------------------------------------------- cases page

namespace {

// A free function because the template id is needed for the base constructor, before the page
// exists. A null document counts as zero rows.
int CasesTemplate(CG2DDoc* document) {
  const int rows = document ? CaseRowCount(DocumentCaseDimensions(*document)) : 0;
  return rows <= kCasesPageSmallRows ? kCasesPageSmallTemplate : kCasesPageLargeTemplate;
}

}  // namespace

CCasesPage::CCasesPage(CG2DDoc* doc, PlotRowExtra* edited) : CPlotPage(CasesTemplate(doc), doc, "Cases") {
  // Overrides the false set by the base constructor, so that a temperature list, several runs or a
  // second sweep is offered and read even as the document's only dimension.
  alwaysRead = true;
  // The caller keeps ownership of the record, which has to outlive the page's use of it.
  selection = edited;
}

// Follows the template picked at construction, so the grid matches the page size.
int CCasesPage::Columns() const { return TemplateId() == kCasesPageSmallTemplate ? 7 : 6; }

bool CCasesPage::OnInitDialog() {
  // Init comes first because Attach needs its scroll bar and SetUpCases its pairs. Four rows are
  // visible at a time.
  Init(this, Columns(), 4);
  CPlotPage::OnInitDialog();
  Attach(true, this, true);
  SetUpCases();
  return true;
}

// Stores the cases only. The base version is not called, so the title is not written from here.
void CCasesPage::OnOK() {
  if (selection) ReadSelection(*selection);
}

// ---------------------------------------------------------------- dialog

CBranchSelDlg::CBranchSelDlg(QWidget* parent, CG2DDoc* doc, PlotRowExtra* edited)
    : CDialog2(static_cast<PointI*>(nullptr)) {
  // Passing the present window flags keeps this a separate window; setParent with the parent alone
  // would turn it into an embedded child.
  setParent(parent, windowFlags());
  document = doc;
  selection = edited;
}

bool CBranchSelDlg::OnInitDialog() {
  Init(this, 6, 2);
  // Six columns give gridLeft + 612 + 16 + 10 for the width, and two visible rows put the buttons
  // at gridTop + 116. Both figures must match the arguments of Init above.
  const int width = gridLeft + 6 * (kComboWidth + kGapX) + kScrollWidth + 10;
  const int buttonsTop = gridTop + 2 * (kLabelHeight + kComboHeight + kGapY);
  for (const auto& [id, text, x] : {std::tuple{1, "OK", width - 170}, std::tuple{2, "Cancel", width - 90}}) {
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    // The names "1" and "2" are the button ids, and FitDialog finds OK by the first.
    button->setObjectName(QString::number(id));
    button->setGeometry(x, buttonsTop, 80, 24);
    if (id == 1) {
      button->setDefault(true);
      connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
    } else {
      connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
    }
  }
  setFixedSize(width, buttonsTop + 34);
  CDialog2::OnInitDialog();
  Attach(false, this, true);
  SetUpCases();
  return true;
}

void CBranchSelDlg::OnOK() {
  // The combos are read before the base class handles OK, while the dialog is still in its open
  // state.
  if (selection) ReadSelection(*selection);
  CDialog2::OnOK();
}

// Treats the ids as the plot page does, but without marking anything modified, since a dialog has
// no such state here.
void CBranchSelDlg::CaseComboSelected(int comboId) {
  if (comboId >= 20552 && comboId <= 20603) {
    CopyLinkedStepCombo(comboId);
    OnCaseChanged(comboId);
  } else if (comboId == 20492 || comboId == 20495 || comboId == 20497 || comboId == 20499 ||
             comboId == 20501) {
    OnCaseChanged(comboId);
  }
}

void CBranchSelDlg::OnCaseChanged(int comboId) {
  if (IsDistortion() && comboId == 20497) CopyLinkedStepCombo(comboId);
}

}  // namespace orvx
