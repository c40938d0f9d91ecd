// The modeless analysis limits dialog: the limit fields of the current
// analysis, its run options and the grid of its plot rows, every edit
// written straight back into the analysis document; Run starts the run.
// One exists at a time, over the desktop window. The document reaches it
// through the limits dialog host this file installs.
#pragma once

#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/gui/dialog2.h"
#include "desktop/gui/rich_edit2.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_expression_menus.h"
#include "plots/limits/limits_grid.h"
#include "plots/limits/limits_type_controls.h"

class QCheckBox;
class QComboBox;
class QHeaderView;
class QMimeData;
class QMenu;
class QScrollBar;
class QStandardItemModel;

namespace orvx {

class CAnalysisLimitsDlg;
class CAnalysisLimitsDoc;

// One edit cell of the grid (id 300 + 100 x slot + column): a single-line
// rich edit that colours its parentheses by depth (and, from the X
// expression on, a trailing ";" comment) and hands a right click to the
// dialog. Text and selection read as a line edit's do.
class CLimitsGridCell : public CRichEditNotify2 {
 public:
  CLimitsGridCell(int id, CAnalysisLimitsDlg* dialog);
  int Id() const { return id_; }

  QString text() const { return toPlainText(); }
  void setText(const QString& text);
  int cursorPosition() const { return textCursor().position(); }
  void setCursorPosition(int position);
  bool hasSelectedText() const { return textCursor().hasSelection(); }
  QString selectedText() const { return textCursor().selectedText(); }
  // The selection's start, -1 without a selection.
  int selectionStart() const { return hasSelectedText() ? textCursor().selectionStart() : -1; }
  void setSelection(int start, int length);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  int id_;
  CAnalysisLimitsDlg* dialog_;
  QPoint pressedAt_;  // global point of the last right press
};

// The small button of a grid row (ids 1250..1279): its menu, and a drag of
// the row up or down.
class CLimitsRowButton : public QPushButton {
 public:
  CLimitsRowButton(int slot, CAnalysisLimitsDlg* dialog);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int slot_;
  CAnalysisLimitsDlg* dialog_;
  QPoint pressed_;
  bool dragging_ = false;
};

class CAnalysisLimitsDlg : public CDialog2, public ILimitsTypeDialog {
 public:
  CAnalysisLimitsDlg(CAnalysisLimitsDoc& doc, QWidget* parent);
  ~CAnalysisLimitsDlg() override;

  CAnalysisLimitsDoc& Document() const { return doc_; }
  int Type() const { return type_; }
  // Refills the fields and the visible grid rows from the document.
  void FillLimitsDialog(bool keepShowState);
  void FocusLimitItem(int kind, int index, int column);
  void ShowCellErrorMarks();
  void CommitGridCell(int id);
  // What is being typed into a cell or a field goes into the document, as
  // when the focus leaves it (a run started by its key keeps the focus).
  void CommitTyping();
  // Up, Down and the page keys from a field or a cell.
  void LimitsKeyNavigation(LimitsKey key);
  bool OnCommand(int id) override;
  void OnClose();
  int Capacity() const { return capacity_; }
  int VisibleRows() const { return visibleRows_; }
  int ScrollPosition() const { return scroll_; }
  void SetScrollPosition(int position);
  int RowHeight() const { return rowHeight_; }
  int IconCellWidth() const { return iconCellWidth_; }
  int MinimumWidth() const { return minWidth_; }
  bool Changed() const { return changed_ != 0; }
  // A grid control could not be made: the dialog did not initialise.
  bool InitFailed() const { return initFailed_; }
  void SetChanged() { changed_ = 1; }
  int FocusedCell() const { return focusedCell_; }
  const std::array<int, 6>& ColumnWidths() const;
  // Where slot i's cells sit (y of its top edge) and the grid's top.
  int SlotTop(int slot) const;
  // Pixels that are not grid rows (fields, options, header, frame).
  int NonGridHeight() const { return gridTop_ + headerHeight_ + 4; }
  // The dialog's height for the visible rows.
  void FitDialogToRows();
  void UpdateGridScrollBar();
  void LayoutGridCells();
  void AutoFitColumns();
  // The column choice menu's value for a cell (id) or, with cell 0, a column.
  void ChooseColumnValue(int cellId, int column, int item);
  // A click on the icon strip at a point of the dialog.
  void ClickIconStrip(QPoint at);
  // The prompt the hint line shows for the control id (0: none).
  int LimitsHelpPromptId(int controlId, QPoint at) const;
  // The main window's status-bar option changed: the hint line follows it.
  void ShowHintBar(bool shown);

  // The type's combos, check box and presets without their windows (null in
  // probe mode).
  LimitsTypeControls* TypeControls() const { return typeControls_.get(); }
  // A type combo's notification: its selection and text are read from the
  // window first, every type combo is shown again afterwards.
  void TypeComboEvent(int id, ComboEvent event);
  // The expression menu and the node-name menu (absent with too many names).
  const ExprMenuNode& ExpressionMenu() const { return exprMenu_; }
  const std::optional<ExprMenuNode>& NodeNameMenu() const { return nodeMenu_; }
  // A command of the expression menu or the node-name menu: into the AC
  // output field when it has the focus, into a selected header column, or
  // into the focused cell; false when not handled.
  bool OnExpressionCommand(int id);

  // What the type controls ask of the dialog.
  void DialogChanged() override { changed_ = 1; }
  void RefillFields() override;
  void FocusControl(int id, bool selectAll) override;
  void EnableControl(int id, bool enable) override;
  void ApplyTempRule() override { ApplyEnableRules(); }
  void ApplyMaxChngRule() override { ApplyEnableRules(); }
  void ApplyOperatingPointRule() override { ApplyEnableRules(); }
  void ApplyRetraceRunsRule() override { ApplyRetraceRule(); }
  void SetStateChanged() override;
  void ClearDistortionSetupValid() override;

  // Used by the cells and row buttons.
  void CellFocused(int id);
  void CellRightClicked(int id, QPoint global);
  void ShowRowMenu(int slot, QPoint global);
  // globalY: where the button was pressed (the grab point).
  void BeginRowDrag(int slot, int globalY);
  void MoveRowDrag(int globalY);
  void EndRowDrag();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Enter comes here from the fields and cells (the Run button takes it
  // itself): it acts as Down.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // ---- What each analysis type adds (its own class overrides these).
  // Makes the type's own controls (after the shared ones exist); the base
  // class makes those of the distortion types.
  virtual void CreateTypeControls();
  // Fills them from the document and applies their enable rules (with
  // filling_ set, so that the filling is not taken for edits).
  virtual void FillTypeControls();
  // A limit field's text reached the document (the distortion set-up
  // follows its fields).
  virtual void OnLimitFieldCommitted(int /*field*/) {}
  // The expression menu of a Y-expression cell (cellId, 0 from the header),
  // with the expansion item enabled or greyed.
  virtual void ShowExpressionMenu(int cellId, QPoint global, bool expansionEnabled);
  // A right click on a limit field; false leaves the field's own menu.
  virtual bool OnFieldContextMenu(int /*field*/, QPoint /*global*/) { return false; }
  // The zoomed editor of a cell, or of a whole column (cellId 0).
  virtual void OpenZoomEditor(int cellId, int column);
  // The waveform-source submenu of the expression menu, added to the X
  // expression column's choices (and taken out again after use).
  virtual void AddWaveformSourceMenu(QMenu& /*menu*/) {}
  virtual void RemoveWaveformSourceMenu(QMenu& /*menu*/) {}
  // The waveform buffers to add as rows (the buffer manager as a picker);
  // false when none were chosen.
  virtual bool ChooseWaveformBuffers(std::vector<int>& buffers);
  // A grid cell; null (or std::bad_alloc) when it cannot be made, which
  // fails the initialisation.
  virtual CLimitsGridCell* NewGridCell(int id);

  // Shared controls the type classes fill.
  QComboBox* stateSave_ = nullptr;       // 17112
  QComboBox* stateVariables_ = nullptr;  // 17113
  QComboBox* temperatureList_ = nullptr;  // 17118
  QComboBox* stepMethods_[2] = {};       // 17114, 17117 (AC, DC, stability)
  // A field's control: an edit, or a combo for the fields the type makes
  // combos of; null beyond the field count.
  std::array<QWidget*, 14> fields_{};
  bool filling_ = false;
  std::unique_ptr<LimitsTypeControls> typeControls_;
  LimitsCircuitFacts facts_;
  ExprMenuNode exprMenu_;
  std::optional<ExprMenuNode> nodeMenu_;

  // Makes the type controls over the circuit's facts (transient: the lock
  // writes the document's fixed-time-step option).
  void MakeTypeControls();
  // A combo or button of the type at dialog units (x, y), width w.
  QComboBox* AddTypeCombo(int id, int x, int y, int width, bool editable);
  QPushButton* AddTypeButton(int id, const char* text, int x, int y, int width);
  // Every type combo's items, selection, text and enable state shown.
  void MirrorTypeCombos();
  // The x (dialog units) of the column beside the run buttons.
  int SideColumnX() const { return 5 + (fieldCount_ > 7 ? 2 : 1) * 140 + 55; }
  // The edit of a field (a line edit or a combo's edit); null when none.
  QLineEdit* FieldEdit(int field) const;
  // A limit field's edit lost the focus: its text goes to the document.
  void FieldFocusOut(int field);

 private:
  void BuildTopControls();
  bool BuildGrid();
  void LoadBitmaps();
  void SizeWindow();
  void RefreshGridCell(int row, int column);
  void ApplyEnableRules();
  void ApplyRetraceRule();
  // Every shared option control from the document (opening, recall).
  void ReloadControls();
  void ShowPrompt(int controlId, QPoint at);
  // A popup's items show their command prompts; leaving it clears them.
  void TrackMenuPrompts(QMenu& menu);
  void InsertRowAfterFocus();
  void DeleteFocusedRow();
  void ShowColumnChoiceMenu(int cellId, int column, QPoint global);
  void RedrawRowButtons() { update(0, gridTop_, iconStripWidth_, height() - gridTop_); }
  void SetCellButtons(bool focusInCell);
  int FocusedRow() const;
  void AfterStructuralChange(int focusRow, int column);

  CAnalysisLimitsDoc& doc_;
  int type_;
  int fieldCount_ = 0;
  CLimitsGridCell* cells_[kGridMaxSlots][6] = {};
  CLimitsRowButton* rowButtons_[kGridMaxSlots] = {};
  QPushButton* dragButton_ = nullptr;
  int dragSource_ = -1, dragTarget_ = -1, grabOffset_ = 0;
  QHeaderView* header_ = nullptr;
  QStandardItemModel* headerModel_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QPixmap iconBitmap_, chartBitmap_;
  int iconHeight_ = 22, iconCellWidth_ = 24, iconStripWidth_ = 0;
  int rowHeight_ = 19, capacity_ = 2, visibleRows_ = 1, scroll_ = 0;
  int gridTop_ = 0, headerHeight_ = 20;
  int minWidth_ = 0, extraWidth_ = 0;
  int currentRow_ = -1, focusedCell_ = 0, selectedHeaderColumn_ = -1;
  int changed_ = 0;
  bool trackingHeader_ = false;
  bool closed_ = false;
  bool initFailed_ = false;
  bool addingBuffers_ = false;  // waveform buffers are being added as rows
};

// The classes of the analysis types (the distortion types use the base).
class CTransientLimitsDlg : public CAnalysisLimitsDlg {
 public:
  using CAnalysisLimitsDlg::CAnalysisLimitsDlg;

 protected:
  void CreateTypeControls() override;
  void FillTypeControls() override;
};
class CACLimitsDlg : public CAnalysisLimitsDlg {
 public:
  using CAnalysisLimitsDlg::CAnalysisLimitsDlg;

 protected:
  void CreateTypeControls() override;
  // The output field's node-name menu, or the node list without it.
  bool OnFieldContextMenu(int field, QPoint global) override;
};
class CDCLimitsDlg : public CAnalysisLimitsDlg {
 public:
  using CAnalysisLimitsDlg::CAnalysisLimitsDlg;

 protected:
  void CreateTypeControls() override;
};
class CStabilityLimitsDlg : public CAnalysisLimitsDlg {
 public:
  using CAnalysisLimitsDlg::CAnalysisLimitsDlg;

 protected:
  void CreateTypeControls() override;
};

// The colour popup: 64 swatches of the palette colours, eight to a column
// (a column break before every eighth item after the first column). A
// click emits the menu's triggered signal with an action whose data is
// firstId + palette index, and closes the menu.
void BuildColorMenu(QMenu& menu, int firstId);

// The dialog of the document's type.
CAnalysisLimitsDlg* MakeLimitsDialog(CAnalysisLimitsDoc& doc, QWidget* parent);
// The open dialog; null when none.
CAnalysisLimitsDlg* OpenLimitsDialog();
// Registers the window layer's limits dialog host; desktop: the parent of
// the dialog (the main window), null for none; services: where the store,
// recall and periodic-steady-state buttons go (null: not available yet).
void InstallLimitsDialogHost(QWidget* desktop, LimitsDialogHost* services = nullptr);
void RemoveLimitsDialogHost();

}  // namespace orvx
