// The statistics dialog (main-window command 1121): the lines of
// shell/main_window/statistics_lines.h in a list, with Copy and Close.
#pragma once

#include <string>
#include <vector>

#include "desktop/gui/dialog2.h"

class QListWidget;

namespace orvx {

inline constexpr int kStatisticsList = 109;
inline constexpr int kStatisticsCopy = 17052;
inline constexpr int kStatisticsClose = 8;

class CStatisticsDlg : public CDialog2 {
 public:
  // The dialog's place is kept under "Show".
  CStatisticsDlg(std::vector<std::string> lines, QWidget* owner);
  bool OnCommand(int id) override;
  QListWidget* List() const { return list_; }

 protected:
  bool OnInitDialog() override;

 private:
  std::vector<std::string> lines_;
  QListWidget* list_ = nullptr;
};

}  // namespace orvx
