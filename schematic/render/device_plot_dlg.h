// The device plot of the attribute dialog: a modeless dialog beside the
// attribute dialog (a square as tall as it, on the side with more room)
// that shows the curves of the part's characteristic, as its test circuit's
// run gave them, one curve per branch of the run.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/dialog2.h"
#include "plots/device_plot/device_plot_setup.h"

namespace orvx {

inline constexpr int kDevicePlotView = 789;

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
  // Places the dialog beside its parent inside the parent's screen.
  void PlaceBesideParent();

 protected:
  bool OnInitDialog() override;

 private:
  friend class DevicePlotArea;
  std::vector<DevicePlotCurve> curves_;
  DevicePlotRowSpec row_;
  std::string plotTitle_;
  QWidget* area_ = nullptr;
};

}  // namespace orvx
