// The curve-fit import of the Optimize dialog (template 391, "Import Curve
// Fit"): a file of measured points and the plotted curve they are for; OK
// makes one Equates goal per point. The file name, the append switch and
// the curve name are kept from one use to the next.
#pragma once

#include <string>

#include "desktop/gui/dialog2.h"

class QComboBox;

namespace orvx {

class CG2DDoc;
class CThread;
class OptimizationProblem;

inline constexpr int kImportCurveDialog = 391;
inline constexpr int kImportFileEdit = 18995, kImportBrowse = 18996, kImportCurveList = 18997,
                     kImportAppendBox = 18998;

class COptimizeImportDlg : public CDialog2 {
 public:
  COptimizeImportDlg(QWidget* parent, OptimizationProblem& problem, CG2DDoc* plot, CThread* context);
  bool OnCommand(int id) override;
  QComboBox* Curves() const;
  // Lists the curves of the file named in the edit (when it changed).
  void ScanFile();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void TakeValues();

  OptimizationProblem& problem_;
  CG2DDoc* plot_;
  CThread* context_;
  std::string scanned_;
};

}  // namespace orvx
