// The worst-case dialog's three small dialogs: the eight report number
// formats of a settings block (template 11541), the list of tolerance
// columns (template 16974) and one tolerance cell's Neg, Pos and Rnd texts
// (template 16980). Their logic is the headless part in
// circuit/worst_case_settings; these are the windows over it.
#pragma once

#include <functional>

#include "circuit/worst_case_settings.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/ole_drag_list.h"

namespace orvx {

inline constexpr int kWcFormatDialog = 11541;
inline constexpr int kWcToleranceDialog = 16974;
inline constexpr int kWcToleranceColumnList = 16909;
inline constexpr int kWcToleranceAddColumn = 16975;
inline constexpr int kWcToleranceRemoveColumn = 16976;
inline constexpr int kWcToleranceColumnName = 16977;
inline constexpr int kWcToleranceEditDialog = 16980;
inline constexpr int kWcToleranceNegEdit = 16981;
inline constexpr int kWcTolerancePosEdit = 16982;
inline constexpr int kWcToleranceRndEdit = 16983;

class CWCFormatDlg : public CDialog2 {
 public:
  // Edits one format; true on OK. The default runs the spin-edit dialog.
  using FormatEditor = std::function<bool(QWidget* parent, FormatSpec& format)>;
  CWCFormatDlg(QWidget* parent, WorstCaseSettings& settings, FormatEditor editor = {});
  bool OnCommand(int id) override;
  // Every row's label from its format.
  void RefreshLabels();

 protected:
  bool OnInitDialog() override;

 private:
  WorstCaseSettings& settings_;
  FormatEditor editor_;
};

// A column list whose lines are dragged into a new order; the dialog hears
// which line moved where and fills the list again from its table, so the
// list itself neither inserts nor deletes. Lines from other lists are not
// columns and are not taken.
class CWCColumnList : public COLEDragAndDropListBox {
 public:
  explicit CWCColumnList(QWidget* parent, std::function<void(int from, int at)> moved)
      : COLEDragAndDropListBox(parent), moved_(std::move(moved)) {}
  bool InsertDropped(int index, const QByteArray& block) override;
  void DeleteItem(int) override {}

 private:
  std::function<void(int, int)> moved_;
};

class CWCToleranceDlg : public CDialog2 {
 public:
  // table: the worst-case dialog's table, written back only on OK.
  CWCToleranceDlg(QWidget* parent, ToleranceTable& table);
  bool OnCommand(int id) override;
  // A dragged line dropped at index at (-1: past the end).
  void DropColumn(int from, int at);
  const ToleranceColumnEditor& Editor() const { return editor_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Refill();
  void ShowSelection();
  ToleranceTable& target_;
  ToleranceColumnEditor editor_;
  bool refilling_ = false;
};

class CWCToleranceEditDlg : public CDialog2 {
 public:
  CWCToleranceEditDlg(QWidget* parent, ToleranceCell& cell);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  ToleranceCell& cell_;
};

}  // namespace orvx
