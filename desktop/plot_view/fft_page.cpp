// The run's documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/fourier/fft_doc.h"
#include "desktop/plot_view/fft_page.h"
// clang-format on

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "core/numbers/evaluate_text.h"
#include "core/resources/string_table.h"
#include "desktop/plot_view/plot_sheet.h"

namespace orvx {

namespace {

// A control's number, written as text, is its object name; the lookups by id find controls through
// it.
QString Id(int id) { return QString::number(id); }

// The limit labels in time and in frequency wording.
constexpr int kTimeUpperText = 10151, kTimeLowerText = 10152;
constexpr int kFrequencyUpperText = 10153, kFrequencyLowerText = 10154;

std::string Format(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The working copy's text a control shows.
std::string* TextOf(FFTParameters& p, int id) {
  switch (id) {
    case kFftUpperEdit:
      return &p.upperLimit;
    case kFftLowerEdit:
      return &p.lowerLimit;
    case kFftPointsCombo:
      return &p.numberOfPoints;
    case kFftCountEdit:
      return &p.autoScaleHarmonics;
    case kFftFirstLevelEdit:
      return &p.baseLine;
    case kFftSecondLevelEdit:
      return &p.phaseLimit;
    default:
      return nullptr;
  }
}

bool IsDistortion(int analysis) {
  return analysis == kAnalysisHmDistortion || analysis == kAnalysisImDistortion;
}

}  // namespace

// Eleven values from 1024 to 1048576. The assertion ties the last one to the largest transform, so
// changing that limit alone stops the build instead of leaving the list out of step.
std::array<int, 11> FFTPointChoices() {
  std::array<int, 11> choices{};
  int n = 1024;
  for (int& c : choices) c = n, n *= 2;
  static_assert(1024 << 10 == kMaxFftPoints);
  return choices;
}

// With an upper limit of 0.001 and a frequency of 2000 the period is 0.0005 and the result
// "0.0005". At 500 the period is 0.002, the difference is negative, and the result is "0".
std::string LowerLimitForResolution(double upper, double frequency) {
  // A frequency of 0 (or an upper limit of 0) would divide by zero.
  if (!(frequency > 0) || !std::isfinite(frequency) || !(upper > 0) || !std::isfinite(upper)) return {};
  const double lower = upper - 1 / frequency;
  return lower / upper > 1e-6 ? Format(lower) : "0";
}

CFFTPage::CFFTPage(CG2DPropSheet* sheet, int viewKind)
    : CPropertyPage2(kFftPageTemplate, "FFT"), sheet_(sheet), viewKind_(viewKind) {}

QLineEdit* CFFTPage::Edit(int id) const { return findChild<QLineEdit*>(Id(id)); }
QCheckBox* CFFTPage::Box(int id) const { return findChild<QCheckBox*>(Id(id)); }
QRadioButton* CFFTPage::Radio(int id) const { return findChild<QRadioButton*>(Id(id)); }
QLabel* CFFTPage::Label(int id) const { return findChild<QLabel*>(Id(id)); }

// Without a document the page behaves as for a transient run.
int CFFTPage::Analysis() const { return doc_ ? doc_->analysisKind : kAnalysisTransient; }

bool CFFTPage::TimeDomainRun() const {
  const int a = Analysis();
  return a == kAnalysisTransient || IsDistortion(a);
}

CThread* CFFTPage::Context() const { return doc_ && doc_->ownerDoc ? GetDocThread(doc_->ownerDoc) : nullptr; }

// With a context this is the run's own record, not a copy, so an evaluation made while the user
// types overwrites it. OnCancel evaluates again for that reason.
FFTSetup& CFFTPage::GetTargetRecord() {
  CThread* context = Context();
  return context ? context->fftSetup : ownSetup_;
}

// Works on a copy, so texts filled in for the run never appear in the page's fields. The numbers
// land in the target record, which callers read after checking the result.
int CFFTPage::Evaluate(const FFTParameters& parameters, int report) {
  CThread* context = Context();
  FFTEvaluationFacts facts;
  facts.context = context;
  facts.analysis = Analysis();
  facts.runStart = context ? context->expression.TSTART : 0;
  facts.usesWaveformFunctions = report;
  // A plot's texts never set are evaluated as its run takes them.
  FFTParameters copy = parameters.value == kFftParametersFftWindow
                           ? parameters
                           : PlotFFTParametersForRun(parameters, facts.analysis);
  return EvaluateFFTParameters(copy, GetTargetRecord(), facts, report, 0);
}

bool CFFTPage::OnInitDialog() {
  doc_ = sheet_ ? sheet_->Document() : nullptr;
  if (doc_) {
    auto* fftDoc = dynamic_cast<CFFTDoc*>(doc_);
    // An FFT view whose document is not an FFT document falls back to the plot's record. Without a
    // document record_ stays null, which OnOK and OnCancel test for.
    record_ = viewKind_ != kKindFFT || !fftDoc ? &doc_->fftParameters : &fftDoc->fft;
    working_ = *record_;
  } else {
    working_ = StoredFFTParameters(viewKind_);
  }
  opening_ = working_;

  auto* grid = new QGridLayout(this);
  auto addEdit = [&](int id, int labelId, const QString& text, int row) {
    auto* label = new QLabel(text, this);
    label->setObjectName(Id(labelId));
    grid->addWidget(label, row, 0);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Id(id));
    grid->addWidget(edit, row, 1);
    connect(edit, &QLineEdit::textChanged, this, [this, id] { OnTextChanged(id); });
    return edit;
  };
  addEdit(kFftUpperEdit, kFftUpperLabel, {}, 0);
  addEdit(kFftLowerEdit, kFftLowerLabel, {}, 1);
  auto* pointsLabel = new QLabel(QStringLiteral("Number of Points"), this);
  grid->addWidget(pointsLabel, 2, 0);
  points_ = new QComboBox(this);
  points_->setObjectName(Id(kFftPointsCombo));
  points_->setEditable(true);
  for (int n : FFTPointChoices()) points_->addItem(QString::number(n));
  grid->addWidget(points_, 2, 1);
  connect(points_, &QComboBox::activated, this, [this] { OnTextChanged(kFftPointsCombo); });
  // Choosing a list entry can raise both signals; the second call finds the text already stored
  // and changes nothing.
  connect(points_, &QComboBox::editTextChanged, this, [this] { OnTextChanged(kFftPointsCombo); });
  addEdit(kFftCountEdit, 0, QStringLiteral("Number of Harmonics"), 3);
  QLineEdit* resolution =
      addEdit(kFftResolutionEdit, kFftResolutionLabel, QStringLiteral("Frequency Step"), 4);
  // The resolution box has no field in the working copy, so the general handler would ignore it.
  // It gets its own handler, which changes the lower limit instead.
  disconnect(resolution, &QLineEdit::textChanged, this, nullptr);
  connect(resolution, &QLineEdit::textChanged, this, [this] { OnResolutionChanged(); });
  addEdit(kFftFirstLevelEdit, kFftFirstLevelLabel, QStringLiteral("Minimum Magnitude (dB)"), 5);
  addEdit(kFftSecondLevelEdit, kFftSecondLevelLabel, QStringLiteral("Phase Threshold (dB)"), 6);
  auto* dc = new QCheckBox(QStringLiteral("Include DC Harmonic"), this);
  dc->setObjectName(Id(kFftSwitchBox));
  grid->addWidget(dc, 7, 0, 1, 2);
  connect(dc, &QCheckBox::clicked, this, [this] { OnSwitchClicked(kFftSwitchBox); });
  auto* twoSided = new QCheckBox(QStringLiteral("Plot Negative Frequencies"), this);
  twoSided->setObjectName(Id(kFftSecondSwitchBox));
  grid->addWidget(twoSided, 8, 0, 1, 2);
  connect(twoSided, &QCheckBox::clicked, this, [this] { OnSwitchClicked(kFftSecondSwitchBox); });
  auto* mode = new QGroupBox(QStringLiteral("Transform"), this);
  mode->setObjectName(Id(kFftModeGroup));
  auto* modeLayout = new QVBoxLayout(mode);
  auto* group = new QButtonGroup(this);
  const std::pair<int, const char*> radios[] = {{kFftModeInterpolated, "FFT of N Interpolated Points"},
                                                {kFftModeIntegral, "Fourier Integral of the Run's Points"}};
  for (const auto& [id, text] : radios) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), mode);
    radio->setObjectName(Id(id));
    modeLayout->addWidget(radio);
    // The button ids are the very values stored as the points mode, so a click can be written to
    // the working copy unchanged.
    group->addButton(radio, id);
    connect(radio, &QRadioButton::clicked, this, [this, id] { OnPointsModeClicked(id); });
  }
  grid->addWidget(mode, 9, 0, 1, 2);
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(Id(kFftDefaultsButton));
  grid->addWidget(defaults, 0, 2);
  connect(defaults, &QPushButton::clicked, this, [this] { LoadDefaults(); });
  auto* setDefault = new QPushButton(QStringLiteral("Set As Default"), this);
  setDefault->setObjectName(Id(kFftSetDefaultButton));
  grid->addWidget(setDefault, 1, 2);
  connect(setDefault, &QPushButton::clicked, this, [this] { StoreDefaults(); });
  grid->setRowStretch(10, 1);
  SetAltPrompt(!sheet_);

  // Outside a sheet there is no other default to store into.
  if (!sheet_) setDefault->hide();
  // A 2D plot's transform has no display levels and always interpolates.
  if (viewKind_ != kKindFFT) {
    // Relies on the ids from 1677 to 1681 being consecutive: both levels, their labels and the
    // second switch. A new control numbered inside that range would be hidden for 2D plots too.
    for (int id = kFftFirstLevelEdit; id <= kFftSecondSwitchBox; ++id)
      if (QWidget* w = findChild<QWidget*>(Id(id))) w->hide();
    mode->hide();
  }
  ShowSettings();
  // Needed even though showing the limits can trigger the same update: setting a box to the text
  // it already holds, such as an empty limit, sends no signal.
  UpdateResolution();
  return true;
}

void CFFTPage::SetText(int id, const std::string& text) {
  if (QLineEdit* edit = Edit(id)) edit->setText(QString::fromStdString(text));
}

// Copies the working copy into the controls. The flag showing_ is up meanwhile, so the text
// handlers that run as a result do not mark the page modified.
void CFFTPage::ShowSettings() {
  if (!points_) return;
  showing_ = true;
  const int a = Analysis();
  const bool time = !sheet_ || viewKind_ == kKindFFT || TimeDomainRun();
  Label(kFftUpperLabel)
      ->setText(QString::fromLatin1(ProgramString(time ? kTimeUpperText : kFrequencyUpperText)));
  Label(kFftLowerLabel)
      ->setText(QString::fromLatin1(ProgramString(time ? kTimeLowerText : kFrequencyLowerText)));
  const bool resolution = sheet_ && TimeDomainRun();
  Edit(kFftResolutionEdit)->setVisible(resolution);
  Label(kFftResolutionLabel)->setVisible(resolution);
  Edit(kFftResolutionEdit)->setEnabled(!IsDistortion(a));
  Edit(kFftUpperEdit)->setEnabled(sheet_ && !IsDistortion(a));
  Edit(kFftLowerEdit)->setEnabled(sheet_ && !IsDistortion(a));
  // The spectrum of an AC-like run starts at 0 Hz.
  if (sheet_ && (a == kAnalysisAC || a == kAnalysisStability)) {
    // The working copy is changed as well as the box, so OK writes this "0" into the record. It
    // has to happen before the limits are shown below.
    Edit(kFftLowerEdit)->setEnabled(false);
    working_.lowerLimit = "0";
  }
  SetText(kFftUpperEdit, working_.upperLimit);
  SetText(kFftLowerEdit, working_.lowerLimit);
  {
    const QSignalBlocker block(points_);
    points_->setEditText(QString::fromStdString(working_.numberOfPoints));
  }
  SetText(kFftCountEdit, working_.autoScaleHarmonics);
  Box(kFftSwitchBox)->setChecked(working_.includeDcHarmonic != 0);
  if (viewKind_ == kKindFFT) {
    SetText(kFftFirstLevelEdit, working_.baseLine);
    SetText(kFftSecondLevelEdit, working_.phaseLimit);
    const bool integral = working_.pointsMode == kFftModeIntegral;
    Radio(integral ? kFftModeIntegral : kFftModeInterpolated)->setChecked(true);
    Box(kFftSecondSwitchBox)->setChecked(working_.plotNegativeFrequencies != 0);
    // The integral uses the run's own points, so a point count has no use there.
    if (dynamic_cast<CFFTDoc*>(doc_)) points_->setEnabled(!integral);
  }
  showing_ = false;
}

void CFFTPage::OnTextChanged(int id) {
  std::string* field = TextOf(working_, id);
  if (!field || !points_) return;
  const QString typed = id == kFftPointsCombo ? points_->currentText() : Edit(id)->text();
  const std::string text = typed.trimmed().toStdString();
  // Compared after trimming, so a trailing space alone does not count as a change.
  if (text != *field) {
    *field = text;
    if (!showing_) setWindowModified(true);
  }
  // When the resolution box has just set the lower limit, updating_ is up and this call returns at
  // once.
  if (id == kFftUpperEdit || id == kFftLowerEdit) UpdateResolution();
}

// Runs on clicks, which setChecked does not send, so showing_ need not be tested here.
void CFFTPage::OnSwitchClicked(int id) {
  const bool on = Box(id)->isChecked();
  (id == kFftSwitchBox ? working_.includeDcHarmonic : working_.plotNegativeFrequencies) = on ? 1 : 0;
  setWindowModified(true);
}

void CFFTPage::OnPointsModeClicked(int id) {
  working_.pointsMode = id;
  if (dynamic_cast<CFFTDoc*>(doc_)) points_->setEnabled(id == kFftModeInterpolated);
  setWindowModified(true);
}

// Derives the resolution box from the limits and point count; OnResolutionChanged goes the other
// way.
void CFFTPage::UpdateResolution() {
  if (updating_ || !points_ || !sheet_ || !TimeDomainRun()) return;
  // The evaluation fills the target record read below. If it fails, for instance on a half-typed
  // limit, the box keeps its last value.
  if (Evaluate(working_, 0) != 0) return;
  const FFTSetup& target = GetTargetRecord();
  CThread* context = Context();
  const double f0 = target.fundamental > 0 ? target.fundamental : context ? context->distortionFrequency : 0;
  // The frequency step starts at -1, so one that remains negative empties the box instead of
  // showing a number.
  double timeStep = 0, frequencyStep = -1;
  target.GridSteps(f0, &timeStep, &frequencyStep);
  // Without the flag, filling the box would run OnResolutionChanged, which would replace the lower
  // limit the user is typing with one computed from the rounded step.
  updating_ = true;
  SetText(kFftResolutionEdit,
          frequencyStep >= 0 && std::isfinite(frequencyStep) ? Format(frequencyStep) : "");
  updating_ = false;
}

void CFFTPage::OnResolutionChanged() {
  if (updating_ || !points_ || !sheet_ || !TimeDomainRun()) return;
  // An upper limit that did not evaluate leaves the lower one as it is; an
  // empty interval still has its upper limit.
  if (Evaluate(working_, 0) == kErrAlreadyReported) return;
  const FFTSetup& target = GetTargetRecord();
  double f = 0;
  CThread* context = Context();
  // A distortion run takes its frequency from the context; the text in the box is not read.
  if (IsDistortion(Analysis())) {
    f = context ? context->distortionFrequency : 0;
  } else {
    std::string error;
    const std::string typed = Edit(kFftResolutionEdit)->text().trimmed().toStdString();
    f = EvaluateTextInContext(typed.c_str(), &error, context, -1, 0, 0);
    // An empty or unfinished expression leaves the lower limit alone until it evaluates.
    if (typed.empty() || !error.empty()) return;
  }
  // Uses the evaluated upper limit, since the text in the box may be an expression.
  const std::string lower = LowerLimitForResolution(target.end, f);
  if (lower.empty()) return;
  // The lower limit's handler still stores the new text in the working copy; the flag just keeps
  // it from rewriting the resolution box under the user's cursor.
  updating_ = true;
  SetText(kFftLowerEdit, lower);
  updating_ = false;
}

// Changes the working copy alone, so Cancel still undoes it. The kind in value is saved and put
// back around the reset, as it says whose parameters these are. A DC run leaves everything as it
// is.
void CFFTPage::LoadDefaults() {
  if (!sheet_) {
    const std::int32_t kind = working_.value;
    working_.Reset();
    working_.value = kind;
  } else {
    const int a = Analysis();
    if (a == kAnalysisDC) return;
    const std::int32_t kind = working_.value;
    SetFFTDefaults(working_, viewKind_ == kKindFFT ? kFftParametersFftWindow : kFftParametersPlot, a,
                   StoredFFTParameters(kKindPlot2D), StoredFFTParameters(kKindFFT));
    working_.value = kind;
  }
  setWindowModified(true);
  ShowSettings();
  UpdateResolution();
}

void CFFTPage::StoreDefaults() {
  StoreFFTParameters(viewKind_ == kKindFFT ? kKindFFT : kKindPlot2D, working_);
}

// Without a record there are two cases: outside a sheet OK stores the defaults, and in a sheet
// without a document it does nothing.
void CFFTPage::OnOK() {
  if (!record_) {
    if (!sheet_) StoreDefaults();
    return;
  }
  // The record keeps its own kind, whatever the working copy holds; Evaluate chooses by it how
  // unset texts are treated.
  const std::int32_t kind = record_->value;
  *record_ = working_;
  record_->value = kind;
  const int a = Analysis();
  if (viewKind_ == kKindFFT || a == kAnalysisDC || IsDistortion(a)) return;
  // A count the transform cannot take is refused now rather than by the
  // next run: the report, then this sheet again on its FFT page once it
  // has closed.
  if (Evaluate(*record_, 1) == 0) CheckFFTPointCount(*record_, Context());
}

// Does nothing once the sheet has been accepted, so settings already written by OK are not rolled
// back.
void CFFTPage::OnCancel() {
  if (!record_ || (sheet_ && sheet_->Accepted())) return;
  const std::int32_t kind = record_->value;
  *record_ = opening_;
  record_->value = kind;
  // Editing may have left the trial settings' numbers in the run's record; evaluating the restored
  // texts replaces them, without a report.
  if (viewKind_ != kKindFFT && Analysis() != kAnalysisDC) Evaluate(*record_, 0);
}

}  // namespace orvx
