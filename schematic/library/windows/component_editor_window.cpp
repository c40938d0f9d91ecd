/*
 * Runs the component editor's window: a tool bar, a tree of the open libraries, a panel of fields
 * for the selected part or group, and a preview. The selection lives in editor_ as either
 * currentComp or currentGroup, and tree items carry raw pointers to the same objects. Choosing an
 * item sets the selection and refreshes the panel; leaving a field commits it, marks the library
 * changed and refreshes again. Tool bar, menu and shortcut all go through OnCommand. Before
 * definitions or groups are freed, pointers to them must be dropped, and the tree rebuilt before
 * its labels are read again. CloseEditor offers the changed libraries for saving and can still be
 * cancelled.
 */
#include "schematic/library/windows/component_editor_window.h"
#include "schematic/library/windows/component_import_wizard.h"
#include "schematic/library/windows/new_component_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QRadioButton>
#include <QPainter>
#include <QMouseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "platform/gui/painter_dc.h"
#include "schematic/library/paint/shape_renderer.h"
#include "circuit/component_rebind.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/file_dialogs.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/component_tree_operations.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/windows/component_editor_dialogs.h"
#include "schematic/library/windows/component_preview_frame.h"
#include "schematic/library/windows/component_tool_dialogs.h"
#include "ui/prefs/preference_options.h"

namespace orvx {

namespace {

// A tree item stores a pointer, as an integer, under one of these two roles. The role that was not
// set reads as 0, which is how groups and components are told apart.
constexpr int kRoleGroup = Qt::UserRole;
constexpr int kRoleComponent = Qt::UserRole + 1;
constexpr int kMsgNameUsed = 13621;
constexpr int kMsgUsedInCircuit = 13622;
constexpr int kMsgDeleteGroup = 13623;
constexpr int kMsgRevert = 13511;
constexpr int kMsgRemoveFile = 13619;
constexpr int kMsgFileOfOtherLibrary = 13618;
constexpr unsigned kYesNoQuestion = 4 | 32;
constexpr int kAnswerYes = 6;
constexpr unsigned kOkCancelWarning = 1 | 48;
constexpr int kAnswerOk = 1;
constexpr int kNameLimit = 64;
// The low four bits of a definition's flags hold its palette number, with 0 for none; the other
// bits have to survive a change of palette.
constexpr std::uint32_t kPaletteBits = 0xf;
constexpr std::uint32_t kShowPinNamesFlag = 0x4000;
constexpr int kDefinitionShort = 14;
constexpr int kRootNameLimit = 260;
// Pixels of the tool bar's rows; the panel of the template starts below them.
constexpr int kBarTop = 4;
constexpr int kBarGap = 6;

// The editor remembers where it was within a run of the program; a corner
// of -1 is not shown yet.
RectI& CompEditorRect() {
  static RectI rect{-1, -1, -1, -1};
  return rect;
}
// The editor's size as designed, taken at its first opening.
QSize& CompEditorDesignSize() {
  static QSize size;
  return size;
}
constexpr int kMaxFirstGrowth = 500;

// Library text is handled as Latin-1, one byte per character. A character outside that set does
// not survive the way back through FromQt.
QString ToQt(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

// The tool bar's texts; the command table holds few of them.
const char* CommandLabel(int command) {
  switch (command) {
    case kCmdNewLibraryFile:
      return "New";
    case kCmdLoadComponents:
      return "Load Components";
    case kCmdSaveLibrary:
      return "Save";
    case kCmdSaveLibraryAs:
      return "Save Component as";
    case kCmdRevertLibrary:
      return "Revert";
    case kCmdMerge:
      return "Merge";
    case kCmdRemoveLibraryFile:
      return "Remove File";
    case kCmdImportWizard:
      return "Import Wizard";
    case kCmdTranslateLibrary:
      return "Translate";
    case kCmdPartsList:
      return "Parts List";
    case kCmdAddPartWizard:
      return "Add Part Wizard";
    case kCmdAddPart:
      return "Add Part";
    case kCmdAddGroup:
      return "Add Group";
    case kCmdSetCostPower:
      return "Set Cost and Power";
    case kCmdCompCopy:
      return "Copy";
    case kCmdCompPaste:
      return "Paste";
    case kCmdCompReplace:
      return "Replace";
    case kCmdCompDelete:
      return "Delete";
    case kCmdMoveParts:
      return "Move Parts";
    case kCmdCompUndo:
      return "Undo";
    case kCmdCompRedo:
      return "Redo";
    case kCmdCompFind:
      return "Find Component";
    case kCmdPreviewZoomIn:
      return "Zoom In";
    case kCmdPreviewZoomOut:
      return "Zoom Out";
    case kCmdComponentInfo:
      return "Info";
    case kCmdCompSort:
      return "Sort";
    case kCmdClearPalettes:
      return "Clear Palettes";
    case kCmdEditorHelp:
      return "Help";
    default:
      return "";
  }
}

// Commands whose windows this program does not have yet: shown, never enabled.
bool HasHandler(int command) {
  // Asked both when a button is enabled and when a command runs, so such a command stays blocked
  // even if CompEditorCommandEnabled would allow it.
  switch (command) {
    case kCmdTranslateLibrary:
    case kCmdEditorHelp:
      return false;
    default:
      return true;
  }
}

// A root group stands for the library file itself, so callers treat its text as a file name. Null
// gives false.
bool IsRootGroup(const ComponentGroup* group) { return group && !group->parent; }

// Eight significant digits without trailing zeros: 0.5 shows as "0.5" and 1234567.891 as
// "1234567.9".
std::string FormatValue(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.8g", value);
  return text;
}

// The name of a new group, the edit focused from the start.
class CAddGroupDlg : public CDialog2 {
 public:
  explicit CAddGroupDlg(QWidget* parent) : CDialog2(kAddGroupTemplate, parent) {}
  std::string name;

 protected:
  bool OnInitDialog() override {
    CDialog2::OnInitDialog();
    if (auto* edit = Item<QLineEdit>(kAddGroupEdit)) {
      edit->setMaxLength(kNameLimit);
      edit->setFocus();
    }
    return false;  // the focus is set
  }
  // The text is read while the dialog is still open. After a cancel, name stays empty.
  void OnOK() override {
    if (auto* edit = Item<QLineEdit>(kAddGroupEdit)) name = FromQt(edit->text());
    CDialog2::OnOK();
  }
};

}  // namespace

// On cancel the caller's string is left untouched; on OK it may still be empty, which is the
// caller's to check.
bool AskGroupName(QWidget* parent, std::string* name) {
  CAddGroupDlg dialog(parent);
  if (dialog.DoModal() != kIdOk) return false;
  *name = dialog.name;
  return true;
}

// --- Save list ------------------------------------------------------------------

CSaveChangesDlg::CSaveChangesDlg(const std::string& name, std::vector<EditorSaveEntry>& entries,
                                 QWidget* parent, const std::vector<std::string>* warnings)
    : CDialog2(kSaveChangesTemplate, parent), name_(name), entries_(entries), warnings_(warnings) {}

bool CSaveChangesDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(ToQt(name_));
  // The labels' own texts from the template serve as format strings, with the name as their one
  // argument.
  for (int id : {kSaveChangesTopText, kSaveChangesBottomText})
    if (auto* label = Item<QLabel>(id)) {
      const ReportArg args[] = {ReportArg(name_)};
      label->setText(ToQt(FormatReportText(FromQt(label->text()).c_str(), args)));
    }
  // The warnings go out as one message with a line break between them, before the list is filled.
  if (warnings_ && !warnings_->empty()) {
    std::string text;
    for (const std::string& line : *warnings_) text += (text.empty() ? "" : "\r\n") + line;
    ReportMessage(nullptr, 0, "%SZ", text.c_str());
  }
  auto* list = Item<QListWidget>(kSaveChangesList);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const EditorSaveEntry& entry : entries_) {
    // The list takes ownership of the item. Rows are added in the order of entries_, and OnCommand
    // relies on row i belonging to entry i.
    auto* item = new QListWidgetItem(ToQt(entry.fileName), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  // Space ticks or clears the first file at once.
  list->setCurrentRow(0);
  list->setFocus();
  return false;
}

// Writes the ticks straight into the caller's entries. The button for not saving clears every
// mark, whatever is ticked; other commands leave the entries alone and go to the base class.
bool CSaveChangesDlg::OnCommand(int id) {
  if (id != kSaveChangesSave && id != kSaveChangesDontSave) return CDialog2::OnCommand(id);
  auto* list = Item<QListWidget>(kSaveChangesList);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const QListWidgetItem* item = list && static_cast<int>(i) < list->count() ? list->item(static_cast<int>(i)) : nullptr;
    entries_[i].save = id == kSaveChangesSave && item && item->checkState() == Qt::Checked;
  }
  // The dialog ends with the button's own id, so the caller can tell both answers from a cancel.
  EndDialog(id);
  return true;
}

// --- Symbol preview ----------------------------------------------------------------

void CCompEditorDlg::RedrawPreview() {
  if (preview_) preview_->update();
}

// Turns a point of the drawing into window coordinates, first through the frame's scale and then
// through its place in the dialog. Without a visible preview or a selected part it returns false
// and leaves px and py alone.
bool CCompEditorDlg::PreviewPointAt(std::int32_t x, std::int32_t y, int* px, int* py) const {
  if (!preview_ || !preview_->isVisible() || !editor_.currentComp) return false;
  const QPoint at = preview_->mapTo(this, preview_->ToFrame(x, y));
  *px = at.x();
  *py = at.y();
  return true;
}

// --- Editor ---------------------------------------------------------------------

CCompEditorDlg::CCompEditorDlg(QWidget* parent)
    : CDialog2(kCompEditorTemplate, parent, &CompEditorRect()), editor_(this) {}

// The global pointer refers to a member of this dialog, so it must not outlive it. It is left
// alone if it already points to another editor.
CCompEditorDlg::~CCompEditorDlg() {
  if (TheCompEditor() == &editor_) TheCompEditor() = nullptr;
}

QToolButton* CCompEditorDlg::ToolButton(int command) const {
  const auto found = buttons_.find(command);
  return found == buttons_.end() ? nullptr : found->second;
}

// Makes one button per command in the table's order. A 0 in the table becomes a null entry in
// barOrder_, which LayoutToolBar reads as a gap.
void CCompEditorDlg::BuildToolBar() {
  bar_ = new QWidget(this);
  for (int command : kCompEditorToolBar) {
    if (command == 0) {
      barOrder_.push_back(nullptr);
      continue;
    }
    auto* button = new QToolButton(bar_);
    // Found by its command, as the demonstration aims at the bar's buttons.
    button->setObjectName(QStringLiteral("command:%1").arg(command));
    button->setText(QString::fromLatin1(CommandLabel(command)));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, command] { OnCommand(command); });
    buttons_[command] = button;
    barOrder_.push_back(button);
  }
}

// The buttons in rows as wide as the window; a separator is a gap.
void CCompEditorDlg::LayoutToolBar() {
  // A resize can arrive before OnInitDialog has made the bar; there is nothing to lay out then.
  if (!bar_) return;
  const int width = this->width() - 2 * kBarTop;
  int x = 0, y = 0, rowHeight = 0;
  for (QWidget* w : barOrder_) {
    if (!w) {
      x += kBarGap;
      continue;
    }
    const QSize size = w->sizeHint();
    // A button that would pass the right edge starts a new row: with a width of 300, one 40 wide
    // at x = 280 goes down. The test for x > 0 keeps a button wider than the window from leaving
    // an empty row before it.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += rowHeight;
    }
    w->setGeometry(x, y, size.width(), size.height());
    x += size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
  bar_->setGeometry(kBarTop, kBarTop, width, y + rowHeight);
  // The panel keeps its distance to the right edge, the count and the Close
  // button theirs to the bottom; the tree takes what is left.
  const QSize design = CompEditorDesignSize();
  // The shift is measured from the design size and applied to the design positions, not the
  // current ones, so repeated resizing does not add up. With a design width of 600 and a window of
  // 700, a field designed at x = 300 sits at 400.
  const int dx = design.isEmpty() ? 0 : this->width() - design.width();
  const int dy = design.isEmpty() ? 0 : height() - design.height();
  for (const auto& [child, rect] : designGeometry_) {
    if (child == bar_ || child == tree_) continue;
    const bool bottom = child == GetDlgItem(kCompTotalLabel) || child == GetDlgItem(kIdCancel);
    const bool right = child != GetDlgItem(kCompTotalLabel);
    child->move(rect.x() + (right ? dx : 0), rect.y() + (bottom ? dy : 0));
  }
  if (preview_) {
    // Below the mode buttons, as wide as the panel, down to the Close button.
    const QWidget* modes = GetDlgItem(kPreviewModePins);
    const QWidget* name = GetDlgItem(kCompNameEdit);
    const QWidget* close = GetDlgItem(kIdCancel);
    const int left = name ? name->x() : this->width() / 2;
    const int top = modes ? modes->geometry().bottom() + 4 : height() / 2;
    const int right = name ? name->geometry().right() : this->width() - 8;
    const int bottom = close ? close->y() - 4 : height() - 24;
    // The floor of 40 pixels keeps the frame from getting a zero or negative size when the
    // controls around it come close together.
    preview_->setGeometry(left, top, std::max(40, right - left), std::max(40, bottom - top));
  }
  if (tree_) {
    const QWidget* name = GetDlgItem(kCompNameLabel);
    const QWidget* total = GetDlgItem(kCompTotalLabel);
    // The tree starts at the name label's height or below the bar, whichever is lower, so a bar
    // that wraps into more rows pushes the tree down instead of covering it.
    const int top = std::max(bar_->geometry().bottom() + 4, name ? name->y() : 0);
    const int left = UnitsToPixelsX(7);
    const int right = name ? name->x() - UnitsToPixelsX(5) : left + 200;
    const int bottom = total ? total->y() - 4 : height() - 24;
    tree_->setGeometry(left, top, std::max(40, right - left), std::max(40, bottom - top));
  }
}

bool CCompEditorDlg::OnInitDialog() {
  // This and the size are taken before the base class initialises the dialog, so nothing done
  // there can affect them.
  const bool firstOpening = CompEditorRect().left == -1 && CompEditorRect().top == -1;
  const QSize designed = size();
  CDialog2::OnInitDialog();
  if (CompEditorDesignSize().isEmpty()) CompEditorDesignSize() = designed;
  // Recorded before the bar, the tree and the preview are made. LayoutToolBar therefore shifts the
  // controls that were already there and sizes the three others by itself.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    designGeometry_[child] = child->geometry();
  // With the design size as the minimum, the shifts in LayoutToolBar do not go below zero.
  setMinimumSize(CompEditorDesignSize());
  if (firstOpening) {
    // The first opening takes what the work area has to spare, at most 500
    // pixels each way, centred.
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const QSize frame = frameGeometry().size() - size();
    // The frame's borders count as used space. With an area 1920 wide, a window of 700 and borders
    // of 16, 1204 pixels are free and the window grows by 500; without a screen the result is
    // negative and becomes 0.
    const int dx = std::clamp(area.width() - width() - frame.width(), 0, kMaxFirstGrowth);
    const int dy = std::clamp(area.height() - height() - frame.height(), 0, kMaxFirstGrowth);
    resize(width() + dx, height() + dy);
    if (area.isValid()) {
      QPoint corner = area.center() - QPoint((width() + frame.width()) / 2, (height() + frame.height()) / 2);
      // If the centred window would still reach below the work area, it goes to the top so that
      // its title bar stays in reach.
      if (corner.y() + height() + frame.height() > area.bottom()) corner.setY(1);
      move(corner);
    }
  }
  // Kept as a name, not a pointer, because the definition may be freed or read again during the
  // session. CloseEditor looks it up once more.
  if (CurrentPlacementComp()) placementName_ = CurrentPlacementComp()->name;
  BuildToolBar();
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("LibraryTree"));
  tree_->setHeaderHidden(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelection(); });
  connect(tree_, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowContextMenu(at); });
  // Delete in the tree is the Delete command.
  auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), tree_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, [this] { OnCommand(kCmdCompDelete); });
  if (auto* palette = Item<QComboBox>(kCompPaletteList)) {
    palette->setEditable(false);
    // "None" takes index 0, so the list index equals the palette number stored in the flags.
    palette->addItem(QStringLiteral("None"));
    for (int n = 1; n <= 9; ++n) palette->addItem(QString::number(n));
    // The signal activated comes from a choice by the user, not from setCurrentIndex, so
    // UpdatePanel can set the list without causing an edit.
    connect(palette, &QComboBox::activated, this, [this](int index) { OnPalette(index); });
  }
  if (auto* name = Item<QLineEdit>(kCompNameEdit))
    connect(name, &QLineEdit::editingFinished, this, [this] { CommitName(); });
  for (int id : {kCompMemoEdit, kCompLinkEdit})
    if (auto* edit = Item<QLineEdit>(id))
      connect(edit, &QLineEdit::editingFinished, this, [this, id] { CommitText(id); });
  for (int id : {kCompCostEdit, kCompPowerEdit})
    if (auto* edit = Item<QLineEdit>(id))
      connect(edit, &QLineEdit::editingFinished, this, [this, id] { CommitNumber(id); });
  // Enter commits the field being edited; it never closes the editor.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  preview_ = new CompPreviewFrame(this);
  for (int mode : {kPreviewModePins, kPreviewModeTexts, kPreviewModeTurnedTexts})
    if (auto* radio = Item<QRadioButton>(mode)) {
      // Checked before the signal is connected, so setting the initial mode does not run the
      // handler.
      radio->setChecked(mode == previewMode_);
      connect(radio, &QRadioButton::toggled, this, [this, mode](bool on) {
        // Switching modes toggles two buttons, the one going off and the one coming on; the second
        // alone sets the mode.
        if (!on) return;
        previewMode_ = mode;
        RedrawPreview();
      });
    }
  LayoutToolBar();
  // Made while the editor shows for the first time: shown by hand.
  bar_->show();
  tree_->show();
  preview_->show();
  TheCompEditor() = &editor_;
  // Started after the tree, the bar and the preview exist, because RebuildTree returns at once
  // when there is no tree to fill.
  BeginComponentEditorSession(editor_);
  UpdatePanel();
  return true;
}

void CCompEditorDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  LayoutToolBar();
}

void CCompEditorDlg::closeEvent(QCloseEvent* event) {
  // The window must not close by itself: CloseEditor may ask questions, and a cancel there leaves
  // the editor open.
  event->ignore();
  CloseEditor();
}

void CCompEditorDlg::EnableCommand(int command, bool enabled) {
  // Both conditions must hold for an enabled button. A command without a button on the bar is
  // ignored.
  if (QToolButton* button = ToolButton(command)) button->setEnabled(enabled && HasHandler(command));
}

void CCompEditorDlg::Close() { CloseEditor(); }

void CCompEditorDlg::ShowTotalCount(int count) {
  if (auto* label = Item<QLabel>(kCompTotalLabel))
    label->setText(QStringLiteral("Total Components %1").arg(count));
}

// Qt keeps override cursors on a stack, so a call with true needs a matching call with false on
// every path.
void CCompEditorDlg::SetWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// --- Tree -----------------------------------------------------------------------

void CCompEditorDlg::FillGroup(QTreeWidgetItem* item, ComponentGroup* group,
                               const ComponentLibrary& library) {
  // The group remembers its item as an integer. The value goes stale once the tree is cleared and
  // is set anew by the next fill.
  group->treeItem = reinterpret_cast<std::uintptr_t>(item);
  for (const auto& child : group->children) {
    auto* sub = new QTreeWidgetItem(item);
    sub->setData(0, kRoleGroup, QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
    // Subgroups are filled depth first and come before the group's own components, which are added
    // after this loop.
    FillGroup(sub, child.get(), library);
    if (child->expanded) sub->setExpanded(true);
  }
  for (const auto& def : library.definitions) {
    // A definition names its group by id, so the whole library is scanned once for each group.
    // Within a group, components keep the library's order.
    if (def->group != group->id) continue;
    auto* leaf = new QTreeWidgetItem(item);
    leaf->setData(0, kRoleComponent, QVariant::fromValue(reinterpret_cast<quintptr>(def.get())));
  }
}

// Throws away the items and builds them again from the open libraries. It is needed after
// definitions or groups are added, moved or freed, since the old items may point to what is gone.
void CCompEditorDlg::RebuildTree(bool reselect) {
  if (!tree_) return;
  // Clearing and filling can change the current item. Without the guard OnTreeSelection would take
  // that for a choice by the user and overwrite the selection.
  treeGuard_ = true;
  tree_->clear();
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    // A library with an empty root text is left out; RemoveLibraryFile empties that text on the
    // record it keeps.
    if (library->root.text.empty()) continue;
    auto* top = new QTreeWidgetItem(tree_);
    top->setData(0, kRoleGroup, QVariant::fromValue(reinterpret_cast<quintptr>(&library->root)));
    FillGroup(top, &library->root, *library);
    top->setExpanded(true);
  }
  RefreshLabels();
  treeGuard_ = false;
  if (reselect) ShowSelection();
}

// Items are created without text and get it here. Each item passes one pointer and one null to the
// label function, and the pointers must still be valid.
void CCompEditorDlg::RefreshLabels() {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    auto* group = reinterpret_cast<ComponentGroup*>((*it)->data(0, kRoleGroup).value<quintptr>());
    auto* def = reinterpret_cast<ComponentDef*>((*it)->data(0, kRoleComponent).value<quintptr>());
    (*it)->setText(0, ToQt(LibraryTreeItemLabel(group, def)));
  }
}

void CCompEditorDlg::ShowSelection() {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    const auto group = (*it)->data(0, kRoleGroup).value<quintptr>();
    const auto def = (*it)->data(0, kRoleComponent).value<quintptr>();
    // The null checks are needed because an unset role reads as 0: without them a null
    // currentGroup would match the first component item.
    if ((editor_.currentGroup && group == reinterpret_cast<quintptr>(editor_.currentGroup)) ||
        (editor_.currentComp && def == reinterpret_cast<quintptr>(editor_.currentComp))) {
      // The item is made current for display alone. Unguarded, it would run OnTreeSelection, which
      // drops the undo state and resets the preview's offset.
      treeGuard_ = true;
      tree_->setCurrentItem(*it);
      tree_->scrollToItem(*it);
      treeGuard_ = false;
      return;
    }
  }
}

void CCompEditorDlg::OnTreeSelection() {
  if (treeGuard_ || closing_) return;
  // The undo state belongs to the part that was selected, so it goes before the selection changes.
  editor_.DropUndo();
  editor_.previewOffsetX = editor_.previewOffsetY = 0;
  editor_.currentComp = nullptr;
  editor_.currentGroup = nullptr;
  if (QTreeWidgetItem* item = tree_->currentItem()) {
    editor_.currentGroup = reinterpret_cast<ComponentGroup*>(item->data(0, kRoleGroup).value<quintptr>());
    editor_.currentComp = reinterpret_cast<ComponentDef*>(item->data(0, kRoleComponent).value<quintptr>());
    // Selecting a group leaves the part chosen for placement as it was.
    if (editor_.currentComp) CurrentPlacementComp() = editor_.currentComp;
  }
  if (preview_) preview_->FitScale();
  UpdatePanel();
  // An open info window follows the selection; none is opened here.
  if (CCompInfoDlg* info = TheCompInfoWnd()) ShowInfo(info);
}

void CCompEditorDlg::ShowContextMenu(const QPoint& at) {
  QTreeWidgetItem* item = tree_->itemAt(at);
  if (!item) return;
  // Moves the selection to the clicked item first. OnTreeSelection runs within this call, so the
  // entries below are enabled for that item and not for the previous one.
  tree_->setCurrentItem(item);
  QMenu menu(this);
  const bool comp = editor_.currentComp != nullptr;
  struct Entry {
    int command;
    const char* text;
    bool enabled;
  };
  const Entry entries[] = {
      {kCmdAddPartWizard, "Add Part Wizard...", editor_.CanEditSelection() && HasHandler(kCmdAddPartWizard)},
      {kCmdAddPart, "Add Part", editor_.CanEditSelection()},
      {kCmdAddGroup, "Add Group", CompEditorCommandEnabled(editor_, kCmdAddGroup)},
      {kCmdComponentInfo, "Info...", true},
      {0, nullptr, false},
      {kCmdCompCopy, "Copy", comp},
      {kCmdCompPaste, "Paste", editor_.CanPaste()},
      {kCmdCompReplace, "Replace", CompEditorCommandEnabled(editor_, kCmdCompReplace)},
      {kCmdCompDelete, comp ? "Delete" : "Delete...", editor_.CanUseSelection()},
  };
  for (const Entry& e : entries) {
    if (!e.text) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromLatin1(e.text));
    action->setEnabled(e.enabled);
    action->setData(e.command);
  }
  // A menu dismissed without a choice returns null. A chosen entry takes the same way as a tool
  // bar button, with the same check.
  if (QAction* chosen = menu.exec(tree_->viewport()->mapToGlobal(at))) OnCommand(chosen->data().toInt());
}

// --- Panel ----------------------------------------------------------------------

void CCompEditorDlg::UpdatePanel() {
  RedrawPreview();
  for (const auto& [command, button] : buttons_)
    EnableCommand(command, CompEditorCommandEnabled(editor_, command));
  ShowTotalCount(CountAllComponents());
  const ComponentLibrary* library = editor_.GetCurrentLibrary();
  const bool writable = library && library->header.writable;
  const bool root = IsRootGroup(editor_.currentGroup);
  auto* nameLabel = Item<QLabel>(kCompNameLabel);
  auto* name = Item<QLineEdit>(kCompNameEdit);
  const bool any = editor_.currentComp || editor_.currentGroup;
  nameLabel->setVisible(any);
  name->setVisible(any);
  // A root's name stays editable in a library that cannot be written, because it names the file
  // and another name may be writable.
  name->setEnabled(writable || root);
  const bool comp = editor_.currentComp != nullptr;
  for (int id : {12326, kCompMemoEdit, 12361, kCompLinkEdit, 12343, kCompCostEdit, 12345, kCompPowerEdit,
                 12306, kCompPaletteList, kCompShowPartBox, kCompShowPinsBox})
    if (QWidget* w = GetDlgItem(id)) {
      w->setVisible(comp);
      w->setEnabled(writable);
    }
  if (editor_.currentGroup) {
    nameLabel->setText(root ? QStringLiteral("Library File") : QStringLiteral("Group Name"));
    name->setMaxLength(root ? kRootNameLimit : kNameLimit);
    name->setText(ToQt(editor_.currentGroup->text));
    // The component fields were hidden above, so a group has nothing more to show.
    return;
  }
  if (!comp) return;
  const ComponentDef& def = *editor_.currentComp;
  // The name of the last part shown is kept for CloseEditor, which makes that part the one for
  // placement if it still exists.
  placementName_ = def.name;
  nameLabel->setText(QStringLiteral("Name"));
  name->setMaxLength(kNameLimit);
  name->setText(ToQt(def.name));
  Item<QLineEdit>(kCompMemoEdit)->setText(ToQt(def.memo));
  Item<QLineEdit>(kCompLinkEdit)->setText(ToQt(def.link));
  Item<QLineEdit>(kCompCostEdit)->setText(ToQt(FormatValue(def.cost)));
  Item<QLineEdit>(kCompPowerEdit)->setText(ToQt(FormatValue(def.power)));
  auto* palette = Item<QComboBox>(kCompPaletteList);
  palette->setCurrentIndex(static_cast<int>(def.flags & kPaletteBits));
  palette->setEnabled(writable && def.type != kDefinitionShort);
  // The part name means nothing for a short, a ground or a jumper.
  const bool partName = def.type != kDefinitionShort && def.type != kRowGround && def.type != kRowJumper;
  if (!partName) editor_.currentComp->flags &= ~kNewComponentFlags;
  Item<QCheckBox>(kCompShowPartBox)->setEnabled(writable && partName);
  Item<QCheckBox>(kCompShowPartBox)->setChecked(def.flags & kNewComponentFlags);
  Item<QCheckBox>(kCompShowPinsBox)->setChecked(def.flags & kShowPinNamesFlag);
}

// Handles three kinds of name: a component's must be unique, a root's is a file name, and another
// group's is free. Empty text or no library puts the stored name back through UpdatePanel.
void CCompEditorDlg::CommitName() {
  if (closing_) return;
  auto* field = Item<QLineEdit>(kCompNameEdit);
  const std::string text = FromQt(field->text());
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (text.empty() || !library) {
    UpdatePanel();
    return;
  }
  if (ComponentDef* def = editor_.currentComp) {
    if (text == def->name || !library->header.writable) {
      UpdatePanel();
      return;
    }
    // Names compare ignoring case; the placeholder's name counts as taken.
    if (FindComponentDef(text.c_str(), def) || str_equal_nocase(text, BuiltinComponentDef().name)) {
      // The old name goes back into the field before the message, so a further commit finds
      // nothing changed and does not report the same clash again.
      field->setText(ToQt(def->name));
      ReportMessage(nullptr, 0, "E", kMsgNameUsed, text.c_str());
      field->setFocus();
      return;
    }
    // The undo state has to be taken while the definition still has its old name.
    editor_.PushUndo();
    def->name = text;
    library->header.changed = 1;
    editor_.modified = true;
    // The index was built with the old name and has to go with it.
    library->FreeNameIndex();
  } else if (ComponentGroup* group = editor_.currentGroup) {
    if (IsRootGroup(group)) {
      // A library's root names its file; the file of another open library
      // is not taken.
      const std::string file = MakeComponentFileName(text.c_str());
      if (file != library->header.fileName) {
        // The library's own index is passed to the check for loaded names, so that its own entry
        // does not count as a clash.
        const int index = FindLibraryByFileName(library->header.fileName.c_str());
        if (!file.empty() && !IsLibraryNameLoaded(file.c_str(), index) && IsFileWritable(file.c_str())) {
          library->header.fileName = file;
          library->header.changed = 1;
          editor_.modified = true;
        }
        // Checked again whether or not the new name was taken, for whichever file name the header
        // now holds.
        UpdateWritableFlag(library->header, library->header.fileName.c_str());
      }
      // Taken from the header and not from the input: a refused name disappears from the tree and
      // the field, and an accepted one shows in its completed form.
      group->text = library->header.fileName;
    } else if (library->header.writable && text != group->text) {
      group->text = text;
      library->header.changed = 1;
      editor_.modified = true;
    }
  }
  RefreshLabels();
  UpdatePanel();
}

void CCompEditorDlg::OnPalette(int index) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!def || !library || !library->header.writable || index < 0 || index > 9) return;
  // Choosing the number already set makes no undo step and does not mark the library changed.
  if (static_cast<std::uint32_t>(index) == (def->flags & kPaletteBits)) return;
  editor_.PushUndo();
  library->header.changed = 1;
  editor_.modified = true;
  // Only the low four bits are replaced: flags 0x4003 with index 5 become 0x4005, so the pin-name
  // flag stays.
  def->flags = (def->flags & ~kPaletteBits) | static_cast<std::uint32_t>(index);
}

void CCompEditorDlg::CommitText(int id) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (closing_ || !def || !library || !library->header.writable) return;
  const std::string text = FromQt(Item<QLineEdit>(id)->text());
  std::string& stored = id == kCompMemoEdit ? def->memo : def->link;
  if (text == stored) return;
  // Worked out before stored is overwritten, since both gaining and losing the marker memo call
  // for new labels in the tree.
  const bool marker = str_equal_nocase(text, kCheckShapeMemo) || str_equal_nocase(stored, kCheckShapeMemo);
  editor_.PushUndo();
  library->header.changed = 1;
  editor_.modified = true;
  stored = text;
  if (id == kCompMemoEdit && marker) RefreshLabels();
  UpdatePanel();
}

void CCompEditorDlg::CommitNumber(int id) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (closing_ || !def || !library || !library->header.writable) return;
  auto* field = Item<QLineEdit>(id);
  double& stored = id == kCompCostEdit ? def->cost : def->power;
  std::string error;
  const double value = EvaluateTextDefault(FromQt(field->text()).c_str(), &error);
  // Text with an error or an unchanged value leaves the definition alone. The field is then
  // rewritten from the stored value, so bad input vanishes and 0.50 shows as 0.5.
  if (error.empty() && value != stored) {
    editor_.PushUndo();
    library->header.changed = 1;
    editor_.modified = true;
    stored = value;
  }
  field->setText(ToQt(FormatValue(stored)));
  UpdatePanel();
}

// --- Commands -------------------------------------------------------------------

bool CCompEditorDlg::OnCommand(int id) {
  // Commands of the bar are checked again because the menu and the Delete shortcut do not go
  // through a button's enabled state. Ids without a button, such as the check boxes and Close,
  // pass.
  if (buttons_.count(id) && !(CompEditorCommandEnabled(editor_, id) && HasHandler(id)) &&
      id != kCmdComponentInfo)
    return true;
  // A field being edited is committed first.
  if (QWidget* focus = QApplication::focusWidget(); focus && focus != tree_ && isAncestorOf(focus))
    setFocus();
  switch (id) {
    case kCmdNewLibraryFile:
      NewLibraryFile();
      return true;
    case kCmdLoadComponents:
      LoadLibraryFile();
      return true;
    case kCmdSaveLibrary:
      SaveLibrary();
      return true;
    case kCmdSaveLibraryAs:
      SaveLibraryAs();
      return true;
    case kCmdRevertLibrary:
      RevertLibrary();
      return true;
    case kCmdRemoveLibraryFile:
      editor_.DropUndo();
      RemoveLibraryFile();
      return true;
    case kCmdMerge:
      if (OnMergeLibrary(editor_)) RebuildTree(true);
      UpdatePanel();
      return true;
    case kCmdAddPartWizard:
      editor_.DropUndo();
      RunNewComponentWizard(editor_, this);
      UpdatePanel();
      return true;
    case kCmdImportWizard:
      editor_.DropUndo();
      RunComponentImportWizard(editor_, this);
      UpdatePanel();
      return true;
    case kCmdAddPart:
      editor_.DropUndo();
      if (editor_.NewComponent(kNewComponentBase, true)) editor_.modified = true;
      UpdatePanel();
      return true;
    case kCmdAddGroup:
      AddGroup();
      return true;
    case kCmdCompCopy:
      editor_.CopyToClipboard();
      UpdatePanel();
      return true;
    case kCmdCompPaste:
      PasteAsNew();
      return true;
    case kCmdCompReplace:
      // Replace pastes over the selected part, unlike Paste, which makes a new one in PasteAsNew.
      if (editor_.PasteFromClipboard()) editor_.modified = true;
      RefreshLabels();
      UpdatePanel();
      return true;
    case kCmdCompDelete:
      DeleteSelection();
      return true;
    case kCmdCompUndo:
      editor_.Undo();
      // Going back also alters the library's contents, so it counts as a change to be saved.
      if (ComponentLibrary* library = editor_.GetCurrentLibrary()) library->header.changed = 1;
      RefreshLabels();
      UpdatePanel();
      return true;
    case kCmdCompRedo:
      editor_.Redo();
      if (ComponentLibrary* library = editor_.GetCurrentLibrary()) library->header.changed = 1;
      RefreshLabels();
      UpdatePanel();
      return true;
    case kCmdPreviewZoomIn:
      // Zooming in halves the value: from 1 it goes to 0.5, 0.25 and 0.125, where the test stops
      // it.
      if (editor_.currentComp && editor_.previewZoom >= 0.25) editor_.previewZoom *= 0.5;
      RedrawPreview();
      return true;
    case kCmdPreviewZoomOut:
      // Zooming out doubles the value as long as it is at most 1, so from 1 it reaches 2 and stays
      // there.
      if (editor_.currentComp && editor_.previewZoom <= 1) editor_.previewZoom *= 2;
      RedrawPreview();
      return true;
    case kCmdComponentInfo:
      ShowInfo(OpenComponentInfoWindow(this));
      return true;
    case kCmdClearPalettes:
      // The palettes are cleared only after a yes, since the second call is not made when the
      // first gives false.
      if (AskYesNo(kMsgClearPalettes, "") && ClearPalettes()) editor_.modified = true;
      UpdatePanel();
      return true;
    case kCompShowPartBox:
    case kCompShowPinsBox:
      if (ComponentDef* def = editor_.currentComp; def && editor_.GetCurrentLibrary()->header.writable) {
        editor_.PushUndo();
        const std::uint32_t bit = id == kCompShowPartBox ? kNewComponentFlags : kShowPinNamesFlag;
        // The click has already switched the box, so the flag follows the box. For a library that
        // cannot be written, UpdatePanel sets the box back to the stored flag.
        if (Item<QCheckBox>(id)->isChecked())
          def->flags |= bit;
        else
          def->flags &= ~bit;
        editor_.GetCurrentLibrary()->header.changed = 1;
        editor_.modified = true;
      }
      UpdatePanel();
      return true;
    case kCmdSetCostPower:
      if (RunCostPowerDialog(this)) {
        if (ComponentLibrary* library = editor_.GetCurrentLibrary()) library->header.changed = 1;
        editor_.modified = true;
      }
      UpdatePanel();
      RedrawPreview();
      return true;
    case kCmdPartsList:
      RunPartsListDialog(editor_, this);
      return true;
    case kCmdMoveParts:
      if (RunComponentGroupMove(editor_, this)) RebuildTree(true);
      UpdatePanel();
      return true;
    case kCmdCompFind:
      if (ComponentDef* found = RunEditorFindDialog(this)) {
        // RebuildTree selects the found part under the guard, so OnTreeSelection does not run; the
        // undo state, the selection and the panel are therefore handled here.
        editor_.DropUndo();
        editor_.currentComp = found;
        editor_.currentGroup = nullptr;
        RebuildTree(true);
        UpdatePanel();
      }
      return true;
    case kCmdCompSort:
      if (SortComponents(editor_, editor_.currentComp)) editor_.modified = true;
      RebuildTree(true);
      UpdatePanel();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CCompEditorDlg::AddGroup() {
  editor_.DropUndo();
  CAddGroupDlg dialog(this);
  // A reference to the dialog's member, so after DoModal it shows the name that was typed.
  const std::string& name = dialog.name;
  if (dialog.DoModal() != kIdOk || name.empty() || !editor_.currentGroup) return;
  if (editor_.NewGroup(editor_.currentGroup, name.c_str(), true, -1)) editor_.modified = true;
  UpdatePanel();
}

void CCompEditorDlg::PasteAsNew() {
  editor_.DropUndo();
  const ComponentClipboard& clip = CompClipboard();
  if (!clip.held) return;
  // The copy's name starts from the original's with "_" added, so "R1" asks for "R1_". What
  // NewComponent made of it is read back below.
  const std::string base = clip.def.name + "_";
  ComponentDef* made = editor_.NewComponent(base.c_str(), false);
  if (!made) return;
  // PasteFrom takes over the clipboard's definition, so the new part's own name and group are
  // saved first and put back afterwards.
  const std::string name = made->name;
  const std::int32_t group = made->group;
  made->PasteFrom(clip.def);
  made->name = name;
  made->group = group;
  // The mark may come along from the original, but the copy is not placed in a circuit. Left set,
  // it would keep the copy from being deleted.
  made->flags &= ~kMaskUsedInCircuit;
  editor_.modified = true;
  RebuildTree(true);
  UpdatePanel();
}

// A part goes at once, a root group means removing its file, and another group asks first if it
// holds anything. Parts used in the circuit stop the deletion of both a part and a group.
void CCompEditorDlg::DeleteSelection() {
  editor_.DropUndo();
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  if (ComponentDef* def = editor_.currentComp) {
    if (!library->header.writable) return;
    if (def->flags & kMaskUsedInCircuit) {
      ReportMessage(nullptr, 0, "E", kMsgUsedInCircuit);
      return;
    }
    // The item above becomes the selection; below when that is a group.
    QTreeWidgetItem* item = tree_->currentItem();
    // The neighbour is found before the removal, while the items still stand. In a group with A
    // above B, deleting B selects A; deleting A finds the group above and takes B instead.
    QTreeWidgetItem* next = item ? tree_->itemAbove(item) : nullptr;
    if (next && next->data(0, kRoleGroup).value<quintptr>() && tree_->itemBelow(item))
      next = tree_->itemBelow(item);
    ComponentDef* nextComp =
        next ? reinterpret_cast<ComponentDef*>(next->data(0, kRoleComponent).value<quintptr>()) : nullptr;
    ComponentGroup* nextGroup =
        next ? reinterpret_cast<ComponentGroup*>(next->data(0, kRoleGroup).value<quintptr>()) : nullptr;
    // Pointers to the definition are dropped before RemoveDef, after which they would be left
    // dangling.
    if (CurrentPlacementComp() == def) CurrentPlacementComp() = nullptr;
    library->RemoveDef(def);
    editor_.currentComp = nextComp;
    // Exactly one of the two ends up set: the component, else the neighbouring group, else the
    // library's root.
    editor_.currentGroup = nextComp ? nullptr : (nextGroup ? nextGroup : &library->root);
    library->header.changed = 1;
    editor_.modified = true;
    editor_.RebuildTree(true);
    ValidatePlacementComponent();
    UpdatePanel();
    return;
  }
  ComponentGroup* group = editor_.currentGroup;
  if (IsRootGroup(group)) {
    RemoveLibraryFile();
    return;
  }
  if (!group || !library->header.writable) return;
  if (library->HasUsedComponent(group)) {
    ReportMessage(nullptr, 0, "E", kMsgUsedInCircuit);
    return;
  }
  // True with a subgroup or a component of its own. An empty group is deleted without a question.
  bool holds = group->ChildCount() > 0;
  for (const auto& def : library->definitions) holds = holds || def->group == group->id;
  if (holds) {
    const ReportArg args[] = {ReportArg(group->text)};
    const std::string question =
        FormatReportText(Services::Strings().GetString(kMsgDeleteGroup).c_str(), args);
    if (Services::Questions().Ask({}, question, kYesNoQuestion) != kAnswerYes) return;
  }
  // The parent is read and selected while the group still exists; RemoveGroup ends the use of that
  // pointer.
  editor_.currentGroup = group->parent;
  library->RemoveGroup(group);
  library->header.changed = 1;
  editor_.modified = true;
  editor_.RebuildTree(true);
  // The part for placement may have been in the deleted group, so it is dropped without looking
  // and then checked anew.
  CurrentPlacementComp() = nullptr;
  ValidatePlacementComponent();
  UpdatePanel();
}

void CCompEditorDlg::NewLibraryFile() {
  editor_.DropUndo();
  std::string path = "New";
  // Both a cancelled dialog and an empty path end the command before a library is made.
  if (SaveFileDialog(this, nullptr, path, kNewComponentFilter, "New Component", 1) != 1 || path.empty())
    return;
  const std::string file = MakeComponentFileName(path.c_str());
  if (editor_.OpenOrNewLibrary(file.c_str(), kCmdNewLibraryFile) == 0) {
    if (ComponentLibrary* library = editor_.GetCurrentLibrary()) library->header.changed = 1;
    editor_.modified = true;
  }
  UpdatePanel();
}

void CCompEditorDlg::LoadLibraryFile() {
  editor_.DropUndo();
  std::string path;
  if (RunFileDialog(1, this, nullptr, path, kLoadComponentFilter, nullptr, "Load Components", 0, nullptr) !=
          1 ||
      path.empty())
    return;
  editor_.OpenOrNewLibrary(path.c_str(), kCmdLoadComponents);
  if (ComponentLibrary* library = editor_.GetCurrentLibrary()) {
    library->header.secondFileName = library->header.fileName;
    library->header.changed = 0;
  }
  UpdatePanel();
}

void CCompEditorDlg::SaveLibrary() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  // On failure the changed mark stays set, so the edits still count as unsaved.
  if (const int rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion)) {
    ReportMessage(nullptr, 0, "fE", library->header.fileName.c_str(), rc);
    return;
  }
  library->header.changed = 0;
  library->header.secondFileName = library->header.fileName;
  UpdatePanel();
}

void CCompEditorDlg::ShowInfo(CCompInfoDlg* info) {
  if (!info) return;
  if (editor_.currentComp) {
    ShowComponentInfo(info, editor_.currentComp);
  } else if (editor_.currentGroup) {
    std::string text = GroupInfoText(*editor_.currentGroup);
    // The edit shows line feeds.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    info->Edit()->setPlainText(ToQt(text));
    info->setWindowTitle(QStringLiteral("Info"));
  }
  info->show();
}

bool CCompEditorDlg::AskYesNo(int message, const std::string& argument) {
  const ReportArg args[] = {ReportArg(argument)};
  const std::string question = FormatReportText(Services::Strings().GetString(message).c_str(), args);
  return Services::Questions().Ask({}, question, kYesNoQuestion) == kAnswerYes;
}

void CCompEditorDlg::SaveLibraryAs() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  std::string path = library->header.fileName;
  if (SaveFileDialog(this, nullptr, path, kNewComponentFilter, "Save Component as", 1) != 1 || path.empty())
    return;
  const std::string file = MakeComponentFileName(path.c_str());
  // The library's own entry is left out of the check that follows, so saving under the present
  // name is not refused.
  const int index = FindLibraryByFileName(library->header.fileName.c_str());
  if (IsLibraryNameLoaded(file.c_str(), index)) {
    // Saving over another open library would lose one of the two: refused, and said so.
    ReportMessage(nullptr, 0, "E", kMsgFileOfOtherLibrary, file.c_str());
  } else if (CheckWritablePath(this, file) == 0) {
    // Save is given just the library, so the new name must be in the header before the call. If
    // saving fails, the new name stays and the changed mark is not cleared.
    library->header.fileName = file;
    library->root.text = file;
    if (const int rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion))
      ReportMessage(nullptr, 0, "fE", file.c_str(), rc);
    else
      library->header.changed = 0;
  }
  UpdateWritableFlag(library->header, library->header.fileName.c_str());
  RefreshLabels();
  UpdatePanel();
}

void CCompEditorDlg::RevertLibrary() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  // A copy, because the path is still needed after the library's contents have been freed.
  const std::string path = library->header.fileName;
  std::error_code error;
  // The overload with an error code is used, so a path that cannot be examined counts as missing
  // instead of throwing.
  if (path.empty() || !std::filesystem::exists(path, error)) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), kErrNoSuchFile);
    return;
  }
  if (Preferences().warnings[kWarnRevert] && !AskYesNo(kMsgRevert, path)) return;
  SetWaitCursor(true);
  editor_.DropUndo();
  // The selection, the placement part and the tree all point into the contents about to be freed,
  // so they are emptied first.
  editor_.currentComp = nullptr;
  editor_.currentGroup = nullptr;
  CurrentPlacementComp() = nullptr;
  treeGuard_ = true;
  tree_->clear();
  treeGuard_ = false;
  const int index = FindLibraryByFileName(path.c_str());
  library->FreeContents();
  library->header.changed = 0;
  // After a failure the record is gone, so library must not be used in the other branch or below
  // it. On success the root and the writable flag are set up again from the saved path.
  if (LoadComponentFileCommand(index) == 0) {  // a failure is reported and drops the record
    library->root.depth = 0;
    library->root.text = path;
    UpdateWritableFlag(library->header, path.c_str());
    editor_.currentGroup = &library->root;
    ResolveComponentShapes();
  } else {
    editor_.SelectFirstLibrary();
  }
  // Placed parts find their definitions again in what was read.
  RefreshPlacedComponents(kRebindLookUpNames);
  // Comes after the placed parts have been bound to the definitions just read, and before the
  // placement part is checked.
  MarkComponentsInUse();
  ValidatePlacementComponent();
  editor_.RebuildTree(true);
  UpdatePanel();
  SetWaitCursor(false);
}

void CCompEditorDlg::RemoveLibraryFile() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  // The question comes first and the check for used parts after it, so a yes can still end in a
  // refusal.
  if (!library || !AskYesNo(kMsgRemoveFile, library->header.fileName)) return;
  for (const auto& def : library->definitions)
    if (def->flags & kMaskUsedInCircuit) {
      ReportMessage(nullptr, 0, "E", kMsgUsedInCircuit);
      return;
    }
  // Dropped only if it belongs to this library; a placement part from another library stays
  // chosen.
  if (CurrentPlacementComp() && library->Holds(CurrentPlacementComp())) CurrentPlacementComp() = nullptr;
  treeGuard_ = true;
  // The items point to the definitions freed below, and the guard keeps the clearing from being
  // taken for a choice.
  tree_->clear();
  treeGuard_ = false;
  // The record goes at the close; without a file name nothing saves it.
  library->FreeContents();
  library->header.fileName.clear();
  library->root.text.clear();
  library->header.changed = 1;
  editor_.modified = true;
  editor_.currentComp = nullptr;
  editor_.SelectFirstLibrary();
  editor_.RebuildTree(true);
  ValidatePlacementComponent();
  UpdatePanel();
}

void CCompEditorDlg::CloseEditor() {
  if (closing_) return;
  // A field being edited is committed first.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) setFocus();
  if (Preferences().warnings[kWarnDupComponent] && !Services::ReportHost().DemoRunning()) {
    const std::vector<std::string> lines = DuplicateComponentLines();
    if (!lines.empty()) {
      std::string text = std::string(kDuplicateCaption) + "\n";
      for (const std::string& line : lines) text += "\n" + line;
      // Anything but OK returns to the editor with nothing changed yet.
      if (Services::Questions().Ask({}, text, kOkCancelWarning) != kAnswerOk) return;
    }
  }
  std::vector<EditorSaveEntry> entries = ChangedLibraries();
  if (!entries.empty()) {
    CSaveChangesDlg list("Component Editor", entries, this);
    if (list.DoModal() == kIdCancel) return;
  }
  // Set only after the last point where the user can cancel. From here on the field commits and
  // the tree's handler return at once, so none of them touches libraries that are being finished.
  closing_ = true;
  treeGuard_ = true;
  // Emptied before the session ends, since its items hold pointers into the libraries.
  tree_->clear();
  // The entries carry the ticks made in the save list; without changed libraries the list is
  // empty.
  FinishComponentEditorSession(editor_, entries);
  if (!placementName_.empty())
    if (ComponentDef* kept = FindComponentDef(placementName_.c_str())) CurrentPlacementComp() = kept;
  ValidatePlacementComponent();
  TheCompEditor() = nullptr;
  EndDialog(kIdOk);
}

void RunComponentEditorWindow() {
  // The dialog lives on the stack for the length of DoModal, and the global pointer to its editor
  // is cleared before it is destroyed.
  CCompEditorDlg dialog(QApplication::activeWindow());
  dialog.DoModal();
  TheCompEditor() = nullptr;
}

}  // namespace orvx
