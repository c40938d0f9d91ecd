// The FFT page: the interval a plot's (or an FFT window's) transform
// takes, its number of points and the FFT window's display choices. The
// page edits a working copy; OK writes it into the document's record and
// checks it against the run, Cancel puts back the record found at opening.
// Without a sheet it edits the stored defaults of a view kind.
#pragma once

#include <array>
#include <string>

#include "catalog/program_globals_records.h"
#include "engine/fourier/fft_setup.h"
#include "desktop/gui/property_sheet2.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace orvx {

class CG2DDoc;
class CG2DPropSheet;
class CThread;

inline constexpr int kFftPageTemplate = 308;
// The page's controls: the limit labels and boxes, the points combo, the
// DC switch, the count, the resolution box and its label, the FFT view's
// two levels, its second switch and its points-mode radios.
inline constexpr int kFftUpperLabel = 101, kFftLowerLabel = 102;
inline constexpr int kFftUpperEdit = 1670, kFftLowerEdit = 1671, kFftPointsCombo = 1672;
inline constexpr int kFftSwitchBox = 1673, kFftCountEdit = 1674;
inline constexpr int kFftResolutionEdit = 1675, kFftResolutionLabel = 1676;
inline constexpr int kFftFirstLevelEdit = 1677, kFftFirstLevelLabel = 1678;
inline constexpr int kFftSecondLevelEdit = 1679, kFftSecondLevelLabel = 1680;
inline constexpr int kFftSecondSwitchBox = 1681, kFftModeGroup = 1653;
inline constexpr int kFftModeInterpolated = 1654, kFftModeIntegral = 1655;
inline constexpr int kFftDefaultsButton = 1348, kFftSetDefaultButton = 1349;

// The points the combo offers: powers of two from 1024 up to the largest
// transform a run makes.
std::array<int, 11> FFTPointChoices();

// The lower limit one period of f before the upper limit u, as the page
// shows it ("%g"; a result not above 1e-6 of u is "0"). Empty when f or u
// is not positive: such a frequency is ignored.
std::string LowerLimitForResolution(double upper, double frequency);

class CFFTPage : public CPropertyPage2 {
 public:
  // Inside a sheet: the record of the sheet's document (the plot's for a
  // 2D plot view, the FFT window's otherwise). Without a sheet: the stored
  // defaults of viewKind (5 or 13).
  CFFTPage(CG2DPropSheet* sheet, int viewKind);

  // The handlers, callable by tests.
  void OnTextChanged(int id);
  void OnSwitchClicked(int id);
  void OnPointsModeClicked(int id);
  void OnResolutionChanged();
  void UpdateResolution();
  // 1348: the defaults into the working copy; 1349: the working copy
  // becomes the stored default of the view kind.
  void LoadDefaults();
  void StoreDefaults();

  const FFTParameters& Working() const { return working_; }
  int ViewKind() const { return viewKind_; }
  QLineEdit* Edit(int id) const;
  QComboBox* PointsCombo() const { return points_; }
  QCheckBox* Box(int id) const;
  QRadioButton* Radio(int id) const;
  QLabel* Label(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowSettings();
  int Analysis() const;
  bool TimeDomainRun() const;
  // The run's context the settings are evaluated in, and the evaluated
  // record they go into (the context's, or the page's own without one).
  CThread* Context() const;
  FFTSetup& GetTargetRecord();
  // The record evaluated into the target record: 0 when it evaluated.
  int Evaluate(const FFTParameters& parameters, int report);
  void SetText(int id, const std::string& text);
  CG2DPropSheet* sheet_;
  CG2DDoc* doc_ = nullptr;
  FFTParameters* record_ = nullptr;
  int viewKind_;
  FFTParameters working_{kFftParametersPageCopy}, opening_{kFftParametersPageCopy};
  FFTSetup ownSetup_;
  QComboBox* points_ = nullptr;
  // Showing a value in the lower limit or the resolution box does not
  // start the other box's update.
  bool updating_ = false;
  bool showing_ = false;
};

}  // namespace orvx
