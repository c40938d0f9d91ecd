// The limits dialog (main-window command SANITY): the model types in a
// list, and eight rows of a type's parameters with their defaults and
// their lower and upper limits. Limits change as their fields lose the
// focus; OK saves them to user.san, Cancel restores the copy taken at
// opening, the factory button reloads default.san.
#pragma once

#include <vector>

#include "desktop/gui/dialog2.h"
#include "shell/main_window/sanity_limits.h"

class QListWidget;
class QScrollBar;
class QCheckBox;

namespace orvx {

inline constexpr int kLimitsTypeList = 20641;
inline constexpr int kLimitsScrollBar = 20674;
inline constexpr int kLimitsNameFirst = 20642;
inline constexpr int kLimitsValueFirst = 20650;
inline constexpr int kLimitsLowerFirst = 20658;
inline constexpr int kLimitsUpperFirst = 20666;
inline constexpr int kLimitsShowAll = 3010;
inline constexpr int kLimitsFactory = 1065;
inline constexpr int kLimitsRows = 8;
inline constexpr int kLimitsFindParameter = 1897;

// The find-parameter dialog of the Find button: the parameter chosen for a
// model type, or -1. The program's find model parameter dialog unless a
// test puts another in (null puts it back).
using FindParameterDialog = int (*)(QWidget* owner, int modelType);
void SetFindParameterDialog(FindParameterDialog dialog);

// The show-all-parameters setting (binning parameters of the BSIM types
// are hidden while it is off).
bool& ShowAllModelParameters();

class CSanityLimitsDlg : public CDialog2 {
 public:
  explicit CSanityLimitsDlg(QWidget* owner);
  bool OnCommand(int id) override;
  void OnOK() override;
  void OnCancel() override;
  // Shows a model type (its list position selected).
  void ShowType(int modelType);
  int ShownType() const { return type_; }
  // The parameters listed for the type, in display order.
  const std::vector<int>& Shown() const { return shown_; }
  void ScrollTo(int position);
  // A limit field left: the text becomes the limit and the rows refill.
  void LimitEdited(int controlId);
  // Brings a parameter of the shown type into view (showing all parameters
  // when it is hidden) and puts the focus on its lower limit.
  void GoToParameter(int parameter);
  int TopRow() const { return top_; }

 protected:
  bool OnInitDialog() override;

 private:
  void FillRows();

  std::vector<std::vector<SanityLimit>> copy_;
  std::vector<int> shown_;
  int type_ = -1;
  int top_ = 0;
  QListWidget* list_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QCheckBox* showAll_ = nullptr;
};

}  // namespace orvx
