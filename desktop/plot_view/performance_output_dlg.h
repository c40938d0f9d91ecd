// The file-name dialog of a performance plot's numeric output (template
// 304): the proposed name in an edit field, a Browse button, OK.
#pragma once

#include <string>

#include "desktop/gui/dialog2.h"

namespace orvx {

inline constexpr int kPerformanceOutputTemplate = 304;
inline constexpr int kPerformanceOutputNameEdit = 116;
inline constexpr int kPerformanceOutputBrowse = 1363;

class CPFMNumOutDlg : public CDialog2 {
 public:
  // name: the caller's file name, shown at the start and written on OK
  // (at most 260 characters); analysisType chooses the browse filter.
  CPFMNumOutDlg(QWidget* parent, std::string* name, int analysisType);

  bool OnCommand(int id) override;
  void OnBrowse();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string EditText() const;
  std::string* name_;
  int analysisType_;
};

// The browse filter of an analysis type: transient, AC and DC have their
// own; other types take the transient one.
int PerformanceOutputFilter(int analysisType);

// Makes the dialog the performance plots' confirmation of the file name.
void InstallPerformanceOutputDialog();

}  // namespace orvx
