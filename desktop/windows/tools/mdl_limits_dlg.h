// The parameter limits dialog (template 15316): the model types with
// limits, eight parameter rows of the selected type at a time, each with a
// box for a fixed range and its minimum, start and maximum. The tables are
// edited in place; Cancel puts back every type's limits as they were when
// the dialog opened, OK keeps them (the command then writes MDL.DAT).
#pragma once

#include "desktop/gui/dialog2.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QWheelEvent;
class QWidget;

namespace orvx {

inline constexpr int kMdlLimitsDialog = 15316;
inline constexpr int kMdlLimitsTypeList = 520, kMdlLimitsScrollBar = 521, kMdlLimitsFixedBox = 530,
                     kMdlLimitsMinimum = 540, kMdlLimitsStart = 550, kMdlLimitsMaximum = 560,
                     kMdlLimitsArea = 568, kMdlLimitsDefaults = 1348, kMdlLimitsShowBinning = 3010;
inline constexpr int kMdlLimitsRows = 8;

class CMDLLimitsDlg : public CDialog2 {
 public:
  // initialType: the active model program document's part type, -1 for none.
  CMDLLimitsDlg(QWidget* parent, int initialType);
  int CurrentType() const { return type_; }
  int FirstRow() const { return first_; }
  QLineEdit* Cell(int row, int column) const;
  QCheckBox* FixedBox(int row) const { return row >= 0 && row < kMdlLimitsRows ? boxes_[row] : nullptr; }
  // Selects a type in the list as a click would.
  void ChooseType(int type);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void ShowType(int type);
  void ShowRows();
  void ShowRow(int row);
  void StoreCell(int row, int column);
  void MoveTo(int position, int column);
  void ScrollTo(int first);
  int ParameterOfRow(int row) const;
  int type_ = -1;
  int initialType_ = -1;
  int first_ = 0;
  bool filling_ = false;
  QListWidget* types_ = nullptr;
  QScrollBar* bar_ = nullptr;
  QWidget* area_ = nullptr;
  QCheckBox* binning_ = nullptr;
  QCheckBox* boxes_[kMdlLimitsRows] = {};
  QLineEdit* cells_[kMdlLimitsRows][3] = {};
};

// The command MDL_DEFAULT: the dialog over the active model program
// document's part type; OK writes the limits file.
void RunParameterLimitsDialog(QWidget* parent);

}  // namespace orvx
