// The digital path-delay dialog: the rows of digital/path_delay.h in a
// four-column list with Close, highlight colour, Print and Help. One dialog
// is open at a time; a second open request brings it to the front.
#pragma once

#include <functional>
#include <vector>

#include "digital/path_delay.h"
#include "desktop/gui/dialog2.h"

class QTreeWidget;

namespace orvx {

inline constexpr int kPathDelayTemplate = 333;
inline constexpr int kPathDelayList = 115;
inline constexpr int kPathDelayClose = 23;
inline constexpr int kPathDelayColour = 31;
inline constexpr int kPathDelayPrint = 200;
inline constexpr int kPathDelayHelp = 9;

// What the dialog asks of its owner: the path of a selected row shown in
// the circuit, the highlight colour chosen, the rows printed, the help page.
struct PathDelayActions {
  std::function<void(int row)> highlight;
  std::function<void()> chooseColour;
  std::function<void(const std::vector<PathRowTexts>& rows)> print;
  std::function<void()> help;
};

class CPathDelayDlg : public CDialog2 {
 public:
  CPathDelayDlg(std::vector<PathRowTexts> rows, PathDelayActions actions, QWidget* owner);
  ~CPathDelayDlg() override;
  bool OnCommand(int id) override;
  QTreeWidget* List() const { return list_; }

  // The open dialog, or null.
  static CPathDelayDlg* Current();
  // Opens the dialog (not modal) with the rows, or, when one is open,
  // brings that one to the front and leaves its rows as they are.
  static CPathDelayDlg* Open(std::vector<PathRowTexts> rows, PathDelayActions actions, QWidget* owner);

 protected:
  bool OnInitDialog() override;

 private:
  void SizeColumns();

  std::vector<PathRowTexts> rows_;
  PathDelayActions actions_;
  QTreeWidget* list_ = nullptr;
};

}  // namespace orvx
