// The 2D plot sheet's waveform export page: the ticked curves of the
// finished run written into a user waveform file (".USR", ".CSV") or a
// ".WAV" sound file, or played, and the document's export settings that a
// run uses to save the file by itself (the file name, the WAV rate, depth
// and full scale, and the save-after-run switch).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/profile/number_format.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/plot_view/plot_pages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace orvx {

class CG2DDoc;
class CG2DPropSheet;

inline constexpr int kWaveformPageTemplate = 15700;
inline constexpr int kWaveExportList = 15701, kWaveSave = 15702, kWaveDelete = 15703, kWaveYLabel = 15704;
inline constexpr int kWaveExportName = 15705, kWaveBrowse = 15706, kWaveFileName = 15707;
inline constexpr int kWavePointCount = 15708, kWaveAllPoints = 15709, kWaveRate = 15710, kWaveBits = 15711;
inline constexpr int kWavePlay = 15712, kWaveStop = 15713, kWaveFullScale = 15714, kWaveSaveAfterRun = 15715;
inline constexpr int kWaveExtension = 15718, kWaveComputeScale = 15719;
// The number format of the user file's values and its label.
inline constexpr int kWaveFormat = 15716, kWaveFormatLabel = 15717;
inline constexpr int kWaveMoveUp = 1984, kWaveMoveDown = 1985;
inline constexpr int kWaveBrowseFilter = 10106;

// The sample rates offered, in order.
inline constexpr int kWaveSampleRates[17] = {6000,  8000,  9600,  11025, 12000, 16000,  22050,  24000, 32000,
                                             44100, 48000, 64000, 88200, 96000, 176400, 192000, 352800};

// AC, DC and stability runs sweep a variable other than time: no sound.
bool IsSweepRun(int analysisKind);
// The WAV settings as they are used: a rate that is not positive becomes
// 11025, a depth other than 8, 16, 24 or 32 becomes 16, a full scale of 0
// becomes 1.
void NormaliseWavSettings(int& rate, int& bits, double& fullScale);

// The case combos choose which run branch of the selected curve is
// exported (temperature, Monte Carlo case, stepped values, kept run).
class CG2DWaveformPage : public CPropertyPage2, public BranchSelector {
 public:
  explicit CG2DWaveformPage(CG2DPropSheet* sheet);
  ~CG2DWaveformPage() override;

  // The handlers, callable by tests.
  void OnListSelChange();
  void UpdatePointCount();
  void OnFileNameChanged();
  void OnExtensionChanged();
  void OnExportNameChanged();
  void OnPointCountChanged();
  void OnSave();
  void OnDeleteWaveform();
  void OnBrowse();
  void OnPlay();
  void OnStop();
  void OnComputeScale();
  void OnMove(int by);
  // 15716: the user file's number format edited.
  void OnFormat();
  // The format dialog 15716 opens (the spin-edit dialog by default): true
  // when confirmed.
  std::function<bool(FormatSpec&)> editFormat;
  // The file dialog Browse opens (the program's by default): true with a
  // chosen name.
  std::function<bool(std::string&)> chooseFile;

  QListWidget* ExportList() const { return list_; }
  QLineEdit* Edit(int id) const;
  QComboBox* Combo(int id) const;
  QCheckBox* Box(int id) const;
  QWidget* Control(int id) const;
  // A file was written while the page was open.
  bool FileWritten() const { return written_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // A case combo chose another branch: the selected curve's export case.
  void CaseComboSelected(int comboId) override;

 private:
  void FillExportList();
  void UpdateForExtension();
  void StoreSettings();
  // mode: 0 play, 1 write the file, 2 measure the peak as the full scale.
  int RunWaveOutput(const std::string& path, int mode);
  int Selected() const;
  int StoredPointCount(int curve, int branch) const;
  bool IsWavName() const;
  void ShowFullScale();
  void ShowFormatLabel();
  CG2DPropSheet* sheet_;
  CG2DDoc* doc_ = nullptr;
  bool sweep_ = false;
  bool written_ = false;
  std::vector<unsigned char> sound_;
  // The document's values at opening, for Cancel.
  int savedSaveAfterRun_ = 0, savedRate_ = 0, savedBits_ = 0;
  double savedFullScale_ = 0;
  std::string savedName_;
  // The user file's number format as edited and as found.
  FormatSpec format_, savedFormat_;
  QWidget* cases_ = nullptr;
  QListWidget* list_ = nullptr;
  bool filling_ = false;
};

}  // namespace orvx
