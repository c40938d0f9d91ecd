// The device plot of the attribute dialog: a modeless dialog beside the
// attribute dialog (a square as tall as it, on the side with more room)
// that shows the curves of the part's characteristic, as its test circuit's
// run gave them, one curve per branch of the run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/dialog2.h"
#include "plots/device_plot/device_plot_setup.h"

namespace orvx {

inline constexpr int kDevicePlotView = 789;
// The plot's limits command (also F9 in the plot) and the limits dialog's
// apply and default-limits buttons and its edits.
inline constexpr int kCmdDevicePlotLimits = 16071;
inline constexpr int kLimitsApply = 1071, kLimitsDefaults = 1073, kLimitsFirstEdit = 17131;

// The limits dialog of the device plot: modal over the plot, it edits the
// shown plot's analysis limits (range, step or points, temperature, maximum
// change: the fields of its analysis kind). Apply reads the edits into the
// plot's limit strings and refreshes the plot; Default Limits refreshes it
// with the set-up's own limits; both show the limits the run used.
class CAttLimitsDlg : public CDialog2 {
 public:
  // `limitStrings`: the plot document's ten limit texts, kept by the owner.
  CAttLimitsDlg(int analysisKind, std::string* limitStrings, QWidget* parent);
  std::function<void()> apply, defaults;
  std::function<bool()> running;
  // While set, the first two edits are disabled.
  bool lockRanges = false;
  int AnalysisKind() const { return kind_; }
  // Apply enabled with the flag; the first two edits unless locked.
  void UpdateLimitsDialog(bool enable);
  void FillFields();
  void ReadLimitEdits();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;

 private:
  int kind_;
  std::string* strings_;
};

class CDevicePlotDlg : public CDialog2 {
 public:
  explicit CDevicePlotDlg(QWidget* parent);
  // The curves shown, the row that made them (axes linear or logarithmic)
  // and the analysis kind the title names.
  void ShowPlot(int analysisKind, const std::string& plotTitle, const DevicePlotRowSpec& row,
                std::vector<DevicePlotCurve> curves);
  const std::vector<DevicePlotCurve>& Curves() const { return curves_; }
  const DevicePlotRowSpec& Row() const { return row_; }
  const std::string& PlotTitle() const { return plotTitle_; }
  // The plot's view, and a point of the view on the drawn curve `curve`
  // (false when no such curve is drawn); a double click there chooses the
  // curve's colour.
  QWidget* PlotArea() const { return area_; }
  bool PointOnCurve(int curve, QPoint* at) const;
  // Places the dialog beside its parent inside the parent's screen.
  void PlaceBesideParent();
  // Opens the limits dialog of the shown plot (command 16071, F9).
  std::function<void()> openLimits;
  // Closing while the plot runs only asks the run to stop (true then).
  std::function<bool()> stopsOnly;
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void OnCancel() override;

 private:
  friend class DevicePlotArea;
  std::vector<DevicePlotCurve> curves_;
  DevicePlotRowSpec row_;
  std::string plotTitle_;
  QWidget* area_ = nullptr;
};

}  // namespace orvx
