// The circuit window's bill of materials: the dialog in which the user
// chooses the columns of the parts list, their order (typed, or by dragging
// a column's number label), the sort column, grouping, expansion, the
// delimiter and the output file, sees the list rebuilt after each change,
// exports it to a workbook, and confirms or cancels; the format dialog of
// one column; and the command over a circuit window.
#pragma once

#include <QPointer>
#include <string>

#include "circuit/bom_settings.h"
#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"
#include "plots/bom/bill_of_materials.h"

class QLabel;
class QPushButton;

namespace orvx {

class CCirHostView;
class CMDIView;
class CThread;
class CTxtDoc;

inline constexpr int kBomDialogTemplate = 276;
inline constexpr int kBomFormatTemplate = 291;
inline constexpr int kBomSaveAsFilter = 10118;
// Control ids of the dialog.
inline constexpr int kBomOutputEdit = 116, kBomBrowse = 1363, kBomFirstShowCheck = 1469,
                     kBomPartsShowCheck = 1480, kBomFirstUserCombo = 1476, kBomFirstHeader = 1501,
                     kBomFirstNumberLabel = 1526, kBomFirstSortRadio = 1514, kBomExpand = 1525,
                     kBomExpandDefines = 1551, kBomViewReport = 1540, kBomGroupParts = 1548,
                     kBomOrderEdit = 1539, kBomApplyOrder = 1538, kBomDelimiterTab = 15505,
                     kBomDelimiterOther = 15509, kBomOtherEdit = 15510, kBomSpreadsheet = 1550,
                     kBomDefaults = 1348, kBomUpdate = 1025, kBomDragMarker = 333;
// The format dialog's edits.
inline constexpr int kBomWidthEdit = 1541, kBomDigitsEdit = 1542;

// Enabled when no analysis runs and the document is no bill of materials
// itself (extension ".BOM" in any case).
bool IsBillOfMaterialsEnabled(bool analysisRunning, const std::string& documentPath);

class CBillOfMaterialsDlg : public CDialog2 {
 public:
  // The list is made of the context's parts; settings are edited in place.
  CBillOfMaterialsDlg(QWidget* parent, CThread& context, BomSettings& settings,
                      const std::string& circuitPath, BomBuildHooks hooks);
  ~CBillOfMaterialsDlg() override;

  BomPartList list;
  // The copy Cancel restores: column formats, order, expand, sort column,
  // delimiter and the user attribute names.
  void SaveSettings();
  void RestoreSettings();
  // Takes the control values and applies the rules between them (user
  // columns shown by their names, the sort column among the shown ones).
  void UpdateFromControls();
  void LayoutColumns();
  void ShowColumnOrder();
  void ApplyColumnOrder();
  // Builds the list into its file (or the workbook of the settings).
  void Build();
  BomSettings& Settings() { return settings_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;
  void OnOK() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* ShowControl(int column) const;
  void TakeValues();
  void ShowValues();
  void Refresh();
  void SetDelimiterFromChoice(int id);
  void ShowDelimiterChoice();
  void Defaults();
  void ExportWorkbook();
  void Browse();
  void FormatColumn(int slot);
  void UserComboChanged(int column);
  bool DragEvent(QLabel* label, int slot, QEvent* event);
  void MoveMarker(int x);

  CThread& context_;
  BomSettings& settings_;
  BomBuildHooks hooks_;
  std::string circuitPath_;
  BomColumn savedColumns_[kBomColumnCount];
  int savedOrder_[kBomColumnCount] = {};
  int savedExpand_ = 0, savedSort_ = 0;
  char savedDelimiter_ = ' ';
  std::string savedUser_[kBomUserColumns];
  // Dragging: the slot (-1 none), the grab offset and the marker.
  int dragSlot_ = -1;
  int dragOffset_ = 0;
  QPointer<QPushButton> marker_;
  bool showing_ = false;  // controls are being filled: their signals change nothing
};

class CBOMFormatDlg : public CDialog2 {
 public:
  // title: the column's heading (a user column's combo text).
  CBOMFormatDlg(QWidget* parent, BomSettings& settings, int column, const std::string& title,
                const BomPartList& list);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowValues();
  BomSettings& settings_;
  int column_;
  std::string title_;
  const BomPartList& list_;
  BomColumn kept_;
};

// The command over a circuit window: the dialog on the window's schematic
// (generated through its run document); OK keeps the settings and writes
// the list, Cancel restores them. IDOK, IDCANCEL, or 0 when it could not run.
int RunBillOfMaterials(CCirHostView& view);
// The same over a SPICE text window's document: the parts its text makes;
// the layout is kept with the document while it is open.
int RunTextBillOfMaterials(CMDIView& view, CTxtDoc& text);

}  // namespace orvx
