// The measurements bar's options dialog (template 18307): the number
// format, the text delimiter, the outputs written at the end of every run,
// the flag the .MEASURE processing reads and the two text file names.
#pragma once

#include "core/profile/number_format.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/spin_edit.h"

namespace orvx {

class CG2DDoc;

class CMeasurementsOptionsDlg : public CDialog2 {
 public:
  // format: the caller's copy of the number format, written on OK; the
  // set's empty file names become their defaults at once.
  CMeasurementsOptionsDlg(QWidget* parent, FormatSpec* format, CG2DDoc* plot);

  bool OnCommand(int id) override;
  void OnBrowsePerformanceFile() { Browse(18312); }
  void OnBrowseMeasureFile() { Browse(18313); }
  void OnKillFocusPerformanceFile() { ShortenEdit(18312); }
  void OnKillFocusMeasureFile() { ShortenEdit(18313); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(bool save);

 private:
  void Browse(int edit);
  void ShortenEdit(int edit);
  FormatSpec* format_;
  CG2DDoc* plot_;
  CSpinEdit spin_;
};

}  // namespace orvx
