/*
 * Runs the component editor window: it shows the loaded libraries as a tree, the selected part or
 * group in a panel of fields, and writes edits back into the library data. The selection in
 * editor_ (currentComp or currentGroup) links the halves: OnTreeSelection sets it, UpdatePanel
 * fills the controls from it, and the commit handlers read the controls back into it. Handlers
 * that change a part check that its library is writable, mark header.changed and editor_.modified,
 * and refresh the panel. treeGuard_ and filling_ keep the window's own updates from being taken
 * for the user's. Tree items carry raw pointers to groups and parts, so the tree must be rebuilt
 * when those objects move.
 */
#include "desktop/library_windows/component_editor_window.h"

#include "desktop/library_windows/component_editor_parts.h"
#include "desktop/library_windows/combo_list_target.h"
#include "desktop/library_windows/component_import_wizard.h"
#include "desktop/library_windows/new_component_wizard.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QScrollBar>
#include <QCursor>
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
#include <cctype>
#include <cstdio>

#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/library/component_library_tools.h"
#include "desktop/shape_paint/shape_renderer.h"
#include "circuit/component_rebind.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/demo/demo_state.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "schematic/library/component_editor_pins.h"
#include "schematic/library/component_lists.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/component_tree_operations.h"
#include "schematic/library/shape_library.h"
#include "desktop/library_windows/component_editor_dialogs.h"
#include "desktop/library_windows/component_preview_frame.h"
#include "desktop/library_windows/component_tool_dialogs.h"
#include "core/files/file_search.h"
#include "core/utilities/small_dialogs.h"
#include "desktop/gui/virtual_keys.h"
#include "shell/documents/document_windows.h"
#include "shell/prefs/preference_options.h"
#include "shell/services/autorun/usage_file.h"

namespace orvx {

using namespace component_editor_parts;

namespace component_editor_parts {

// Library text is taken as Latin-1, one byte for one character, and the length is passed along, so
// a zero byte inside the text does not end it. FromQt is the way back.
QString ToQt(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Null gives false, so UpdatePanel can pass currentGroup unchecked while a part is selected.
bool IsRootGroup(const ComponentGroup* group) { return group && !group->parent; }

}  // namespace component_editor_parts

namespace {

constexpr int kMsgNameUsed = 13621;
// The most characters a part, group or pin name edit accepts. The pin dialog is given one more,
// 65, as its text size.
constexpr int kNameLimit = 64;
// The low four bits of a definition's flags are one number, not four switches: 0 is "None" and 1
// to 9 are the palettes, the same as the row in the palette list. Flags of 0x83 mean palette 3
// with kBitNameAsModel set.
constexpr std::uint32_t kPaletteBits = 0xf;
constexpr std::uint32_t kShowPinNamesFlag = 0x4000;
// The check boxes' bits of a definition's flags.
constexpr std::uint32_t kBitNameAsModel = 0x80;
constexpr std::uint32_t kBitShowValue = 0x800;
// Shares one check box with kBitShowModel: for a macro the box stands for this bit, for other
// types for 0x40. ShowComponentFields and OnFlagBox must make the same choice, or ticking the box
// would change a bit other than the one shown.
constexpr std::uint32_t kBitMacroOption = 0x20;
constexpr std::uint32_t kBitShowModel = 0x40;
constexpr std::uint32_t kBitCopyOption = 0x2000;
// A component type number. Such a definition gets no palette choice and no part name box.
constexpr int kDefinitionShort = 14;
// The text of a root group is the library's file name, so its edit takes more than the 64
// characters of a plain name.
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
  // A default QSize is invalid and counts as empty, which LayoutToolBar takes as "not known yet"
  // and then moves nothing.
  static QSize size;
  return size;
}
constexpr int kMaxFirstGrowth = 500;
// The window kind of the command-table rows that belong to the editor.
constexpr std::uint32_t kCompEditorWindowKind = 0x2000;
// Item data of the two fixed rows in the shape group list. The other rows carry their index in the
// definition's aliases, from 0 up, so the fixed values have to be negative to stay apart from
// them.
constexpr int kShapeGroupMain = -9;
constexpr int kShapeGroupEditList = -10;
constexpr int kMsgNumericPinName = 10876;

// The shape group chosen last, selected again for the next definition.
std::string& RememberedShapeGroup() {
  // Kept as a caption and not as an index, since the next definition has its own list of aliases
  // in which the same index may be another group.
  static std::string caption;
  return caption;
}

// Characters outside Latin-1 do not survive this, so a text typed with them is stored changed.
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

// The tool bar's texts; the command table holds few of them.
const char* CommandLabel(int command) {
  // A command without a case here gives an empty text, so a command newly put on the tool bar
  // needs its label added here or its button stays blank.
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
    case kCmdFindComponent:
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
    case kCmdHelpDialog:
      return "Help";
    default:
      return "";
  }
}



// Eight significant digits, so the field may show less than is stored: 1234567.891 appears as
// 1234567.9, while 0.05 stays 0.05.
std::string FormatValue(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.8g", value);
  return text;
}


// A running demonstration waits for the handler that holds one.
struct DemoBusyScope {
  // Tied to a scope so that the busy state is left again on every return path; OnDefinition and
  // OnShape both return early after making one. It cannot be copied, as a copy would leave the
  // state twice.
  DemoBusyScope() { EnterDemoBusy(); }
  ~DemoBusyScope() { LeaveDemoBusy(); }
  DemoBusyScope(const DemoBusyScope&) = delete;
  DemoBusyScope& operator=(const DemoBusyScope&) = delete;
};

// Component types and shape addresses are both looked up in the lists as unsigned 64-bit item
// data. OnDefinition and OnShape read them back with toULongLong, so the two sides have to agree
// on this form.
QVariant ValueData(std::uint64_t value) { return QVariant::fromValue(static_cast<qulonglong>(value)); }

// Shows a control's hint in the editor's hint line while the mouse is over it.
class ControlHintFilter : public QObject {
 public:
  // The filter is a child of the control it watches and goes with it. It keeps a reference to the
  // editor's data, which therefore must outlive the control.
  ControlHintFilter(QLabel* hint, const ComponentEditorData& editor, int id, QObject* parent)
      : QObject(parent), hint_(hint), editor_(editor), id_(id) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // The text is asked for when the mouse enters, not when the filter is made, so it fits the
    // part selected at that moment.
    if (event->type() == QEvent::Enter) hint_->setText(ToQt(EditorControlHint(id_, editor_.currentComp)));
    if (event->type() == QEvent::Leave) hint_->clear();
    return false;
  }

 private:
  QLabel* hint_;
  const ComponentEditorData& editor_;
  int id_;
};

// Hands the tree's mouse and keys to the editor's drag.
class TreeDragFilter : public QObject {
 public:
  // One filter serves two widgets: OnInitDialog installs it on the tree's viewport, which gets the
  // mouse events, and on the tree itself, which gets the keys.
  TreeDragFilter(CCompEditorDlg* editor, QObject* parent) : QObject(parent), editor_(editor) {}
  bool eventFilter(QObject*, QEvent* event) override { return editor_->TreeDragEvent(event); }

 private:
  CCompEditorDlg* editor_;
};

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
  void OnOK() override {
    // The text is copied out while the edit is still there; AskGroupName reads it after the dialog
    // has closed.
    if (auto* edit = Item<QLineEdit>(kAddGroupEdit)) name = FromQt(edit->text());
    CDialog2::OnOK();
  }
};

}  // namespace

// The name is written only after OK, so a cancelled dialog leaves the caller's string as it was.
// An empty edit is not refused here: true with an empty name is possible and is the caller's to
// handle.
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
  // The template's label texts are themselves formats; the name is put into each and the result
  // replaces the format.
  for (int id : {kSaveChangesTopText, kSaveChangesBottomText})
    if (auto* label = Item<QLabel>(id)) {
      const ReportArg args[] = {ReportArg(name_)};
      label->setText(ToQt(FormatReportText(FromQt(label->text()).c_str(), args)));
    }
  // The warnings are joined into a single message and shown before the list is filled. Lines "a"
  // and "b" become "a", a line break and "b", with no break before the first. The joined text goes
  // in as an argument and not as the format, so a percent sign in it stays plain text.
  if (warnings_ && !warnings_->empty()) {
    std::string text;
    for (const std::string& line : *warnings_) text += (text.empty() ? "" : "\r\n") + line;
    ReportMessage(nullptr, 0, "%SZ", text.c_str());
  }
  auto* list = Item<QListWidget>(kSaveChangesList);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Row i of the list stands for entries_[i]. OnCommand relies on that when it reads the ticks
  // back, so the list must not be sorted or filtered.
  for (const EditorSaveEntry& entry : entries_) {
    auto* item = new QListWidgetItem(ToQt(entry.fileName), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  // Space ticks or clears the first file at once.
  list->setCurrentRow(0);
  list->setFocus();
  return false;
}

// Only the Save and Don't Save buttons are handled here and write the answers; other commands go
// to the base and leave the entries alone. With three files and the second unticked, Save stores
// true, false, true, while Don't Save stores false for all three whatever is ticked. A row that
// cannot be found counts as not ticked.
bool CSaveChangesDlg::OnCommand(int id) {
  if (id != kSaveChangesSave && id != kSaveChangesDontSave) return CDialog2::OnCommand(id);
  auto* list = Item<QListWidget>(kSaveChangesList);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const QListWidgetItem* item = list && static_cast<int>(i) < list->count() ? list->item(static_cast<int>(i)) : nullptr;
    entries_[i].save = id == kSaveChangesSave && item && item->checkState() == Qt::Checked;
  }
  // The dialog ends with the button's own id, so the caller can tell Save with nothing ticked from
  // Don't Save.
  EndDialog(id);
  return true;
}

// --- Symbol preview ----------------------------------------------------------------

void CCompEditorDlg::RedrawPreview() {
  if (preview_) preview_->update();
}

// Two steps: ToFrame turns the point into the preview's own pixels, and mapTo turns those into the
// dialog's. Without a visible preview or a selected part it returns false and leaves px and py
// untouched.
bool CCompEditorDlg::PreviewPointAt(std::int32_t x, std::int32_t y, int* px, int* py) const {
  if (!preview_ || !preview_->isVisible() || !editor_.currentComp) return false;
  const QPoint at = preview_->mapTo(this, preview_->ToFrame(x, y));
  *px = at.x();
  *py = at.y();
  return true;
}

// --- Editor ---------------------------------------------------------------------

CCompEditorDlg::CCompEditorDlg(QWidget* parent)
    : CDialog2(kCompEditorTemplate, parent, &CompEditorRect()), editor_(this) {
  InstallCommands();
}

CCompEditorDlg::~CCompEditorDlg() {
  // Cleared only while it still points at this window's data, so an editor registered since then
  // is not lost.
  if (TheCompEditor() == &editor_) TheCompEditor() = nullptr;
  // The base's teardown deletes the tree, whose last events must not reach
  // a dialog that is no longer whole.
  if (tree_ && treeDragFilter_) {
    tree_->viewport()->removeEventFilter(treeDragFilter_);
    tree_->removeEventFilter(treeDragFilter_);
  }
}

// Null for a command that has no button on the bar. EnableCommand counts on this and passes over
// such commands.
QToolButton* CCompEditorDlg::ToolButton(int command) const {
  const auto found = buttons_.find(command);
  return found == buttons_.end() ? nullptr : found->second;
}

// barOrder_ keeps the sequence for the layout, with null for each separator (command 0 in the
// table), and buttons_ finds a button by its command. A click goes through OnCommand, as the
// shortcuts and the context menu do, so a command behaves alike from all three.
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
  // A resize event can arrive before OnInitDialog has made the bar.
  if (!bar_) return;
  const int width = this->width() - 2 * kBarTop;
  int x = 0, y = 0, rowHeight = 0;
  for (QWidget* w : barOrder_) {
    if (!w) {
      x += kBarGap;
      continue;
    }
    const QSize size = w->sizeHint();
    // Wraps when the button would pass the right edge. With a width of 200 and buttons 80, 80 and
    // 60 wide, the third would end at 220 and starts a new row at x = 0. The test for x > 0 keeps
    // a button wider than the whole bar from leaving an empty row above it.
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
  const int dx = design.isEmpty() ? 0 : this->width() - design.width();
  const int dy = design.isEmpty() ? 0 : height() - design.height();
  // Positions are worked out from the designed geometry and not from where a control is now, so
  // repeated resizing does not add up. Designed at 600 by 400 and now 700 by 450, dx is 100 and dy
  // 50: a field designed at (300, 40) goes to (400, 40), the Close button moves by both, and the
  // count label moves down only.
  for (const auto& [child, rect] : designGeometry_) {
    if (child == bar_ || child == tree_) continue;
    const bool bottom = child == GetDlgItem(kCompTotalLabel) || child == GetDlgItem(kIdCancel);
    const bool right = child != GetDlgItem(kCompTotalLabel);
    child->move(rect.x() + (right ? dx : 0), rect.y() + (bottom ? dy : 0));
  }
  // The preview, the hint line and the tree come after the loop because they are fitted between
  // controls the loop has just moved. The lower limits on width and height keep a cramped window
  // from giving a negative size.
  if (preview_) {
    // Below the mode buttons, as wide as the panel, down to the Close button.
    const QWidget* modes = GetDlgItem(kPreviewModePins);
    const QWidget* name = GetDlgItem(kCompNameEdit);
    const QWidget* close = GetDlgItem(kIdCancel);
    const int left = name ? name->x() : this->width() / 2;
    const int top = modes ? modes->geometry().bottom() + 4 : height() / 2;
    const int right = name ? name->geometry().right() : this->width() - 8;
    const int bottom = close ? close->y() - 4 : height() - 24;
    preview_->setGeometry(left, top, std::max(40, right - left), std::max(40, bottom - top));
  }
  if (hint_) {
    // The hint line: between the count and the Close button.
    const QWidget* total = GetDlgItem(kCompTotalLabel);
    const QWidget* close = GetDlgItem(kIdCancel);
    const int left = total ? total->geometry().right() + 8 : 8;
    const int right = close ? close->x() - 8 : this->width() - 8;
    hint_->setGeometry(left, total ? total->y() : height() - 20, std::max(10, right - left),
                       total ? total->height() : 16);
  }
  if (tree_) {
    const QWidget* name = GetDlgItem(kCompNameLabel);
    const QWidget* total = GetDlgItem(kCompTotalLabel);
    // Starts at the height of the name label, or lower when the tool bar has wrapped into enough
    // rows to reach past it.
    const int top = std::max(bar_->geometry().bottom() + 4, name ? name->y() : 0);
    const int left = UnitsToPixelsX(7);
    const int right = name ? name->x() - UnitsToPixelsX(5) : left + 200;
    const int bottom = total ? total->y() - 4 : height() - 24;
    tree_->setGeometry(left, top, std::max(40, right - left), std::max(40, bottom - top));
  }
}

bool CCompEditorDlg::OnInitDialog() {
  // Read before the base's initialisation, because the base was handed this rectangle in the
  // constructor. The designed size is taken early as well, before anything here resizes the
  // window.
  const bool firstOpening = CompEditorRect().left == -1 && CompEditorRect().top == -1;
  const QSize designed = size();
  CDialog2::OnInitDialog();
  if (CompEditorDesignSize().isEmpty()) CompEditorDesignSize() = designed;
  // Recorded before the bar, tree, hint line and preview are made, so the map holds the template's
  // controls only. The later ones are placed by LayoutToolBar on their own terms.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    designGeometry_[child] = child->geometry();
  // The window cannot get smaller than designed, which keeps the dx and dy of LayoutToolBar from
  // going negative.
  setMinimumSize(CompEditorDesignSize());
  if (firstOpening) {
    // The first opening takes what the work area has to spare, at most 500
    // pixels each way, centred.
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const QSize frame = frameGeometry().size() - size();
    // The spare room counts the window frame too. In an area 1920 wide, a window of 900 with a
    // frame of 16 has 1004 to spare and grows by the limit of 500; in one 1000 wide it grows by
    // 84. A window already too large grows by 0.
    const int dx = std::clamp(area.width() - width() - frame.width(), 0, kMaxFirstGrowth);
    const int dy = std::clamp(area.height() - height() - frame.height(), 0, kMaxFirstGrowth);
    resize(width() + dx, height() + dy);
    if (area.isValid()) {
      QPoint corner = area.center() - QPoint((width() + frame.width()) / 2, (height() + frame.height()) / 2);
      if (corner.y() + height() + frame.height() > area.bottom()) corner.setY(1);
      // Never above or left of the work area: the centre of an even area
      // rounds down, and a corner off it is refused as off the screen.
      corner.setX(std::max(corner.x(), area.left()));
      corner.setY(std::max(corner.y(), area.top()));
      move(corner);
    }
  }
  // The part to be placed is remembered by name as well, so that EndDrag can look it up again
  // after parts have been moved between groups or libraries.
  if (CurrentPlacementComp()) placementName_ = CurrentPlacementComp()->name;
  BuildToolBar();
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("LibraryTree"));
  tree_->setHeaderHidden(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelection(); });
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnGroupExpanding(item, true); });
  connect(tree_, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { OnGroupExpanding(item, false); });
  connect(tree_, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowContextMenu(at); });
  treeDragFilter_ = new TreeDragFilter(this, tree_);
  // Both are needed: mouse events of an item view arrive at its viewport, key events at the view
  // itself. The destructor removes both again.
  tree_->viewport()->installEventFilter(treeDragFilter_);
  tree_->installEventFilter(treeDragFilter_);
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("HintLine"));
  // The item under the mouse tells what it is in the hint line.
  tree_->setMouseTracking(true);
  for (int id : {kCompNameAsModelBox, kCompShowValueBox, kCompShowModelBox, kCompShapeGroupList})
    if (QWidget* control = GetDlgItem(id)) control->installEventFilter(new ControlHintFilter(hint_, editor_, id, control));
  // The keys the user gave the editor's commands (their rows carry the
  // editor's window kind); Delete stays the tree's, as the fields need it.
  const std::vector<CommandDef>& rows = CommandTable();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (!(rows[row].windowMask & kCompEditorWindowKind) || rows[row].id == kCmdCompDelete) continue;
    for (int slot = 0; slot < 2; ++slot) {
      // A command row has two shortcut slots. Code 0 is an empty slot, and a code that gives no Qt
      // key is passed over too.
      const HotKeyCode code = EffectiveShortcut(static_cast<int>(row), slot);
      if (code == 0) continue;
      int key = 0;
      Qt::KeyboardModifiers modifiers;
      QtKeyFromHotKeyCode(code, &key, &modifiers);
      if (!key) continue;
      const int command = rows[row].id;
      auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))), this);
      connect(shortcut, &QShortcut::activated, this, [this, command] { OnCommand(command); });
    }
  }
  // Delete in the tree is the Delete command.
  auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), tree_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, [this] { OnCommand(kCmdCompDelete); });
  if (auto* palette = Item<QComboBox>(kCompPaletteList)) {
    palette->setEditable(false);
    palette->addItem(QStringLiteral("None"));
    // Row n holds palette n and row 0 holds "None", so OnPalette can store the row index and
    // ShowComponentFields can select by the stored number. Another order would break both.
    for (int n = 1; n <= 9; ++n) palette->addItem(QString::number(n));
    connect(palette, &QComboBox::activated, this, [this](int index) { OnPalette(index); });
  }
  if (auto* types = Item<QComboBox>(kCompDefinitionList)) {
    types->setEditable(false);
    ComboListTarget target(types, true);
    ListFiller(&target).FillComponentTypes();
    // Sorting moves the rows, so a row number says nothing about the type. The type travels as
    // item data, and the list is searched and read through that.
    types->model()->sort(0);
    connect(types, &QComboBox::activated, this, [this](int index) { OnDefinition(index); });
  }
  if (auto* shapes = Item<QComboBox>(kCompShapeList)) {
    shapes->setEditable(false);
    ComboListTarget target(shapes, true);
    ListFiller(&target).FillShapeNames();
    // The list drops down as wide as its widest name.
    shapes->view()->setMinimumWidth(shapes->view()->sizeHintForColumn(0) + 24);
    connect(shapes, &QComboBox::activated, this, [this](int index) { OnShape(index); });
  }
  if (auto* groups = Item<QComboBox>(kCompShapeGroupList)) {
    groups->setEditable(false);
    connect(groups, &QComboBox::activated, this, [this](int index) { OnShapeGroup(index); });
  }
  if (auto* ibis = Item<QComboBox>(kCompIbisList)) {
    ibis->setEditable(false);
    // The row order is part of the contract: ClassifyPinSet returns the row to select, and
    // ApplyIbisPinSet takes the row that was chosen.
    for (const char* set : kIbisSetNames) ibis->addItem(QString::fromLatin1(set));
    connect(ibis, &QComboBox::activated, this, [this](int index) { OnIbisSet(index); });
  }
  // editingFinished comes on Enter and also when the field loses the focus, so a commit can run
  // with nothing changed. That is why the commit handlers compare with the stored value before
  // they mark the library as changed.
  if (auto* first = Item<QLineEdit>(kCompFirstCount))
    connect(first, &QLineEdit::editingFinished, this, [this] { CommitFirstCount(); });
  if (auto* second = Item<QLineEdit>(kCompSecondCount))
    connect(second, &QLineEdit::editingFinished, this, [this] { CommitSecondCount(); });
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
      // Set before the signal is connected, so the preselection does not run the handler.
      radio->setChecked(mode == previewMode_);
      connect(radio, &QRadioButton::toggled, this, [this, mode](bool on) {
        // A switch between radio buttons sends two signals, one for the button going off and one
        // for the button going on; only the second sets the mode.
        if (!on) return;
        previewMode_ = mode;
        RedrawPreview();
      });
    }
  LayoutToolBar();
  // Made while the editor shows for the first time: shown by hand.
  bar_->show();
  tree_->show();
  hint_->show();
  preview_->show();
  // From here on other code can reach the editor through TheCompEditor, so it is set only when
  // every control has been made. UpdatePanel comes last and shows what the session start has
  // selected.
  TheCompEditor() = &editor_;
  BeginComponentEditorSession(editor_);
  UpdatePanel();
  return true;
}

void CCompEditorDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  LayoutToolBar();
}

// Qt's own closing is refused and the request passed to CloseEditor, so the window's close button
// takes the same way out as Close().
void CCompEditorDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  CloseEditor();
}

void CCompEditorDlg::EnableCommand(int command, bool enabled) {
  if (QToolButton* button = ToolButton(command)) button->setEnabled(enabled);
}

void CCompEditorDlg::Close() { CloseEditor(); }

void CCompEditorDlg::ShowTotalCount(int count) {
  if (auto* label = Item<QLabel>(kCompTotalLabel))
    label->setText(QStringLiteral("Total Components %1").arg(count));
}

// Override cursors form a stack in Qt: each call with true needs one with false, or the wait
// cursor stays over the whole program.
void CCompEditorDlg::SetWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// --- Tree -----------------------------------------------------------------------

namespace {

// The library whose tree holds the item: the one whose root its top item shows.
ComponentLibrary* LibraryOfItem(QTreeWidgetItem* item) {
  while (item && item->parent()) item = item->parent();
  if (!item) return nullptr;
  // A group item carries only kRoleGroup and a part item only kRoleComponent. A role that was
  // never set reads back as 0, which is why null tests tell the two kinds apart all over the tree
  // code. Here the top item's group address is compared with the address of each library's root.
  const auto root = item->data(0, kRoleGroup).value<quintptr>();
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (reinterpret_cast<quintptr>(&GetComponentLibrary(i)->root) == root) return GetComponentLibrary(i);
  return nullptr;
}

// Tells whether a group's parts have been made yet. Subgroups do not count, and a group without
// parts gives false each time, which costs another search but adds nothing.
bool HasComponentChild(const QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->data(0, kRoleComponent).value<quintptr>()) return true;
  return false;
}

}  // namespace

// Only the group items are made when the tree is filled; a group's parts are
// made when it is first expanded, so a large library opens at once.
void CCompEditorDlg::FillGroup(QTreeWidgetItem* item, ComponentGroup* group, const std::set<int>& holding) {
  // The group keeps its item's address in turn. RebuildTree deletes the items, so this address
  // holds only until the next rebuild, which writes a new one for the groups it shows.
  group->treeItem = reinterpret_cast<std::uintptr_t>(item);
  // A group whose parts are not made yet still shows that it can be opened.
  if (holding.count(group->id)) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  for (const auto& child : group->children) {
    auto* sub = new QTreeWidgetItem(item);
    sub->setData(0, kRoleGroup, QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
    FillGroup(sub, child.get(), holding);
  }
}

void CCompEditorDlg::InsertComponentItems(QTreeWidgetItem* item) {
  auto* group = reinterpret_cast<ComponentGroup*>(item->data(0, kRoleGroup).value<quintptr>());
  const ComponentLibrary* library = LibraryOfItem(item);
  // A part item already present means the parts were made before, so repeated calls from
  // expanding, rebuilding and selecting do not add them twice.
  if (!group || !library || HasComponentChild(item)) return;
  for (const auto& def : library->definitions) {
    // A part names its group by id, so the whole library is searched. The parts appear in the
    // order of the definitions, below the subgroups that are already there.
    if (def->group != group->id) continue;
    auto* leaf = new QTreeWidgetItem(item);
    leaf->setData(0, kRoleComponent, QVariant::fromValue(reinterpret_cast<quintptr>(def.get())));
    leaf->setText(0, ToQt(LibraryTreeItemLabel(nullptr, def.get())));
  }
  // The forced expand button is needed only while the parts are unmade. Now the real children
  // decide, and a group left without any loses it.
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CCompEditorDlg::OnGroupExpanding(QTreeWidgetItem* item, bool expanded) {
  auto* group = reinterpret_cast<ComponentGroup*>(item->data(0, kRoleGroup).value<quintptr>());
  if (!group) return;
  // The rebuild expands groups too, and those signals also arrive here. The third argument is
  // false then, which tells the user's own expanding from the window's.
  OnLibraryGroupExpanded(*group, expanded, !treeGuard_, [&] { InsertComponentItems(item); });
}

void CCompEditorDlg::ExpandSavedGroups(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* sub = item->child(i);
    auto* group = reinterpret_cast<ComponentGroup*>(sub->data(0, kRoleGroup).value<quintptr>());
    if (!group) continue;
    // Expanding sends itemExpanded, which comes back through OnGroupExpanding and may append part
    // items to sub while this walk is under way. They carry no group, so the recursion passes over
    // them.
    if (group->expanded) sub->setExpanded(true);
    ExpandSavedGroups(sub);
  }
}

// Throws away every item and builds the tree anew, so no item pointer from before may be used
// after this call. A library whose root has no text is left out. With reselect false, editor_
// keeps its selection but no item is made current for it.
void CCompEditorDlg::RebuildTree(bool reselect) {
  if (!tree_) return;
  treeGuard_ = true;
  tree_->clear();
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    if (library->root.text.empty()) continue;
    auto* top = new QTreeWidgetItem(tree_);
    top->setData(0, kRoleGroup, QVariant::fromValue(reinterpret_cast<quintptr>(&library->root)));
    std::set<int> holding;  // the ids of the groups that hold a part
    for (const auto& def : library->definitions) holding.insert(def->group);
    FillGroup(top, &library->root, holding);
    InsertComponentItems(top);
    top->setExpanded(true);
    ExpandSavedGroups(top);
  }
  // The group items have no text until here: FillGroup sets only their data, and this call gives
  // all of them their labels in one pass.
  RefreshLabels();
  // Lowered before ShowSelection, which raises and lowers the guard itself around its own change.
  treeGuard_ = false;
  if (reselect) ShowSelection();
}

void CCompEditorDlg::RefreshLabels() {
  // Covers the items that exist now. Parts not made yet need nothing, as InsertComponentItems asks
  // for their label when it makes them.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    auto* group = reinterpret_cast<ComponentGroup*>((*it)->data(0, kRoleGroup).value<quintptr>());
    auto* def = reinterpret_cast<ComponentDef*>((*it)->data(0, kRoleComponent).value<quintptr>());
    (*it)->setText(0, ToQt(LibraryTreeItemLabel(group, def)));
  }
}

// The item of the selected part may not be made yet: its group's parts are
// made first.
void CCompEditorDlg::ShowSelection() {
  if (editor_.currentComp && !editor_.currentGroup) {
    ComponentLibrary* library = FindLibraryOfComponent(editor_.currentComp);
    const ComponentGroup* group = library ? library->GroupOf(editor_.currentComp) : nullptr;
    for (QTreeWidgetItemIterator it(tree_); group && *it; ++it)
      if ((*it)->data(0, kRoleGroup).value<quintptr>() == reinterpret_cast<quintptr>(group)) {
        InsertComponentItems(*it);
        break;
      }
  }
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    const auto group = (*it)->data(0, kRoleGroup).value<quintptr>();
    const auto def = (*it)->data(0, kRoleComponent).value<quintptr>();
    // Each pointer is tested for null before it is compared. Without that, a null currentGroup
    // would match the first part item, whose group role reads as 0.
    if ((editor_.currentGroup && group == reinterpret_cast<quintptr>(editor_.currentGroup)) ||
        (editor_.currentComp && def == reinterpret_cast<quintptr>(editor_.currentComp))) {
      // Guarded because making an item current runs OnTreeSelection, which would drop the undo
      // state and reset the preview's offset although the selection is the same as before.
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
  // The undo state does not outlive a change of selection, and the preview offset set for the
  // former item is cleared with it.
  editor_.DropUndo();
  editor_.previewOffsetX = editor_.previewOffsetY = 0;
  editor_.currentComp = nullptr;
  editor_.currentGroup = nullptr;
  if (QTreeWidgetItem* item = tree_->currentItem()) {
    // Only one of the two roles is set on an item, so at most one of these pointers is not null
    // afterwards.
    editor_.currentGroup = reinterpret_cast<ComponentGroup*>(item->data(0, kRoleGroup).value<quintptr>());
    editor_.currentComp = reinterpret_cast<ComponentDef*>(item->data(0, kRoleComponent).value<quintptr>());
    // Selecting a group leaves the part to be placed as it was; only another part replaces it.
    if (editor_.currentComp) CurrentPlacementComp() = editor_.currentComp;
  }
  if (preview_) preview_->FitScale();
  UpdatePanel();
  if (CCompInfoDlg* info = TheCompInfoWnd()) ShowInfo(info);
}

void CCompEditorDlg::ShowContextMenu(const QPoint& at) {
  QTreeWidgetItem* item = tree_->itemAt(at);
  if (!item) return;
  // Done before the menu is built: the change runs OnTreeSelection, and the entries' enabled
  // states below are worked out from the selection it sets.
  tree_->setCurrentItem(item);
  QMenu menu(this);
  const bool comp = editor_.currentComp != nullptr;
  struct Entry {
    int command;
    const char* text;
    bool enabled;
  };
  const Entry entries[] = {
      {kCmdAddPartWizard, "Add Part Wizard...", editor_.CanEditSelection()},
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
  if (QAction* chosen = menu.exec(tree_->viewport()->mapToGlobal(at))) OnCommand(chosen->data().toInt());
}

// --- Dragging in the tree -------------------------------------------------------

namespace {

// A null item, as when the mouse is over empty space, gives a TreeItemRef with nothing filled in.
TreeItemRef RefOfItem(const QTreeWidgetItem* item) {
  TreeItemRef ref;
  if (!item) return ref;
  ref.group = reinterpret_cast<ComponentGroup*>(item->data(0, kRoleGroup).value<quintptr>());
  ref.component = reinterpret_cast<ComponentDef*>(item->data(0, kRoleComponent).value<quintptr>());
  return ref;
}

// Whether the point lies on the item's expand button, left of its text.
bool OnExpandButton(const QTreeWidget* tree, const QTreeWidgetItem* item, const QPoint& at) {
  const QRect text = tree->visualItemRect(item);
  // The button lies in the one indentation step before the text. With the text starting at 40 and
  // an indentation of 20, x from 20 to 39 hits it; 19 belongs to the level above.
  return at.x() < text.left() && at.x() >= text.left() - tree->indentation();
}

}  // namespace

QString CCompEditorDlg::HintText() const { return hint_ ? hint_->text() : QString(); }

// Follows a drag from press to release. A press notes the item, moving past the start distance
// makes it a drag, and the release drops. It returns true, keeping the event from the tree, only
// while a drag is running, so plain clicks, selection and expanding work as usual.
bool CCompEditorDlg::TreeDragEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        // Null when the press is on empty space; the moves after it then start no drag.
        dragSource_ = tree_->itemAt(mouse->position().toPoint());
        dragStart_ = mouse->position().toPoint();
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!(mouse->buttons() & Qt::LeftButton)) {
        const TreeItemRef over = RefOfItem(tree_->itemAt(mouse->position().toPoint()));
        // Without a button held this is plain hovering, and the hint line describes the item under
        // the mouse. During a drag the line belongs to UpdateDrag.
        if (hint_ && !dragging_) hint_->setText(ToQt(TreeItemHint(over.component, over.group)));
        return false;
      }
      if (!dragSource_) return false;
      const QPoint at = mouse->position().toPoint();
      if (!dragging_) {
        // Horizontal and vertical distance are added. With a start distance of 10, a move of 4
        // right and 5 down (9) is still a click, and one of 6 and 5 (11) starts the drag.
        if ((at - dragStart_).manhattanLength() < QApplication::startDragDistance()) return false;
        dragging_ = true;
        dragTarget_ = nullptr;
        // The dragged picture: the item's text, 16 pixels in, 24 wider.
        const QRect rect = tree_->visualItemRect(dragSource_);
        dragImage_ = new QLabel(tree_->viewport());
        dragImage_->setObjectName(QStringLiteral("DragImage"));
        dragImage_->setText(dragSource_->text(0));
        dragImage_->setFont(tree_->font());
        dragImage_->setIndent(16);
        dragImage_->setStyleSheet(QStringLiteral("background: white; color: black;"));
        dragImage_->resize(tree_->fontMetrics().horizontalAdvance(dragSource_->text(0)) + 24, rect.height());
        // The picture lies inside the viewport near the mouse and must not catch the events that
        // steer the drag.
        dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
        dragImage_->show();
      }
      UpdateDrag(at, mouse->modifiers());
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!dragging_) {
        // A plain click: the noted item is forgotten, so a later move cannot start a drag from it.
        dragSource_ = nullptr;
        return false;
      }
      EndDrag(true);
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (!dragging_ || key->key() != Qt::Key_Control) return false;
      // Pressing or letting go of Ctrl switches between copying and moving at once, without
      // waiting for the mouse to move. A key event has no position in the tree, so the cursor's
      // own is used.
      UpdateDrag(tree_->viewport()->mapFromGlobal(QCursor::pos()), key->modifiers());
      return true;
    }
    default:
      return false;
  }
}

void CCompEditorDlg::UpdateDrag(const QPoint& at, Qt::KeyboardModifiers modifiers) {
  dragCopy_ = (modifiers & Qt::ControlModifier) != 0;
  if (dragImage_) dragImage_->move(at + QPoint(8, 8));
  // Above or below the list: one item further.
  if (at.y() < 0 || at.y() >= tree_->viewport()->height()) {
    // Each call scrolls by one step, so the list goes on scrolling only while mouse or Ctrl key
    // events keep coming.
    QScrollBar* bar = tree_->verticalScrollBar();
    if (dragImage_) dragImage_->hide();
    bar->setValue(bar->value() + (at.y() < 0 ? -1 : 1));
    if (dragImage_) dragImage_->show();
  }
  QTreeWidgetItem* item = tree_->itemAt(at);
  // The old item loses its highlight as soon as the mouse leaves it. Over empty space dragTarget_
  // itself is kept, so the last item passed stays the target.
  if (dragTarget_ && dragTarget_ != item) dragTarget_->setBackground(0, QBrush());
  if (item) {
    // Over the expand button the drop goes into the item, anywhere else it goes after it. The hint
    // line spells it out, for example "Copy R1 Into Resistors".
    dragInto_ = OnExpandButton(tree_, item, at);
    item->setBackground(0, palette().brush(QPalette::Highlight).color().lighter(160));
    dragTarget_ = item;
  }
  if (hint_ && dragSource_ && dragTarget_)
    hint_->setText(ToQt(std::string(dragCopy_ ? "Copy " : "Move ") + FromQt(dragSource_->text(0)) +
                        (dragInto_ ? " Into " : " After ") + FromQt(dragTarget_->text(0))));
}

void CCompEditorDlg::EndDrag(bool drop) {
  // Copied to locals because the members are cleared before the drop is carried out. The clean-up
  // comes before every early return, so a cancelled or refused drop leaves no picture, highlight
  // or drag state behind.
  QTreeWidgetItem* source = dragSource_;
  QTreeWidgetItem* target = dragTarget_;
  if (target) target->setBackground(0, QBrush());
  delete dragImage_;
  dragImage_ = nullptr;
  dragging_ = false;
  dragSource_ = dragTarget_ = nullptr;
  if (hint_) hint_->clear();
  if (!drop || !source) return;
  // Onto itself or into its own subtree: refused.
  for (const QTreeWidgetItem* up = target; up; up = up->parent())
    if (up == source) {
      QApplication::beep();
      return;
    }
  // The groups and parts are read from the items now, as RebuildTree below deletes the items.
  const TreeItemRef from = RefOfItem(source), to = RefOfItem(target);
  const bool changed = MoveOrCopyTreeItem(editor_, from, to, dragCopy_, dragInto_);
  // The part to be placed is looked up again by name, since the drop may have left the old pointer
  // behind. When the name is no longer found the pointer stays, and ValidatePlacementComponent is
  // called in either case.
  if (!placementName_.empty())
    if (ComponentDef* kept = FindComponentDef(placementName_.c_str())) CurrentPlacementComp() = kept;
  ValidatePlacementComponent();
  if (!changed) return;
  editor_.modified = true;
  if (editor_.currentComp) CurrentPlacementComp() = editor_.currentComp;
  RebuildTree(true);
  UpdatePanel();
}

// --- Panel ----------------------------------------------------------------------

void CCompEditorDlg::UpdatePanel() {
  // Brings the whole window in line with the selection: buttons, count, which controls show, and
  // their contents. It may be called at any time, which is why handlers also use it to put a
  // refused entry back to the stored value.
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
  // A root group's name stays editable in a read-only library, because it is the file name: giving
  // another one is the way to get a writable file. For parts and inner groups the library has to
  // be writable.
  name->setEnabled(writable || root);
  const bool comp = editor_.currentComp != nullptr;
  // The component controls, shown and hidden together.
  for (int id : {12326, kCompMemoEdit, 12361, kCompLinkEdit, kCompOpenLink, 12343, kCompCostEdit, 12345,
                 kCompPowerEdit, 12306, kCompPaletteList, kCompNameAsModelBox, kCompShowPartBox, kCompShowValueBox,
                 kCompShowModelBox, kCompShowPinsBox, kCompCopyOptionBox, kCompShapeList, kCompDefinitionList, 12311,
                 12312, 12359, kCompShapeGroupList, kPreviewModePins, kPreviewModeTexts, kPreviewModeTurnedTexts})
    if (QWidget* w = GetDlgItem(id)) {
      // First pass only: every control of a part follows the library's writable state.
      // ShowComponentFields then narrows this by type, so it has to run afterwards.
      w->setVisible(comp);
      w->setEnabled(writable);
    }
  if (preview_) preview_->setVisible(comp);
  // The count fields and the IBIS list are only hidden here. For a part, ShowComponentFields
  // decides by type which of them show.
  if (!comp)
    for (int id : {kCompFirstCountLabel, kCompFirstCount, kCompSecondCountLabel, kCompSecondCount, kCompIbisList})
      if (QWidget* w = GetDlgItem(id)) w->setVisible(false);
  if (editor_.currentGroup) {
    nameLabel->setText(ToQt(Services::Strings().GetString(root ? 12271 : 12270)));
    // Set before the text, since a QLineEdit cuts a text longer than its limit. With the 64 of a
    // part shown earlier still in force, a long file name would lose its end.
    name->setMaxLength(root ? kRootNameLimit : kNameLimit);
    name->setText(ToQt(editor_.currentGroup->text));
    return;
  }
  if (!comp) return;
  // While this is set, the count, list and flag handlers that test it return at once, so filling a
  // control is not taken for an edit.
  filling_ = true;
  ShowComponentFields(*editor_.currentComp, writable);
  filling_ = false;
}

void CCompEditorDlg::ShowComponentFields(ComponentDef& def, bool writable) {
  placementName_ = def.name;
  // The counts as the definition shows them; an N-port gets its 2 ports.
  CountFields counts = DescribeCountFields(def);
  // Writes "2" into the field and lets CommitFirstCount do the work, pins included. That handler
  // returns at once while filling_ is set, so the flag is lowered around the call and raised
  // again. After the commit data1 is 2, so the panel update it makes does not come through here
  // again; the counts are then described anew.
  if (def.type == kRowNPort && def.data1 == 0) {
    Item<QLineEdit>(kCompFirstCount)->setText(QStringLiteral("2"));
    filling_ = false;
    CommitFirstCount();
    filling_ = true;
    counts = DescribeCountFields(def);
  }
  // "Main" and the definition's shape groups; the one chosen last again.
  auto* groups = Item<QComboBox>(kCompShapeGroupList);
  groups->clear();
  // Editing the groups changes the definition, so a read-only library does not offer it.
  if (writable) groups->addItem(QStringLiteral("<Edit List...>"), kShapeGroupEditList);
  groups->addItem(QStringLiteral("Main"), kShapeGroupMain);
  for (std::size_t i = 0; i < def.aliases.size(); ++i)
    groups->addItem(ToQt(def.aliases[i].group), static_cast<int>(i));
  // The match ignores case. A definition without the remembered group shows "Main", while the
  // remembered caption itself stays for the next one.
  const int remembered = groups->findText(ToQt(RememberedShapeGroup()), Qt::MatchFixedString);
  groups->setCurrentIndex(remembered >= 0 ? remembered : groups->findData(kShapeGroupMain));
  auto* shapes = Item<QComboBox>(kCompShapeList);
  // EditedShape reads the current row of the shape group list, so that list has to be filled and
  // set before this. A null result is shown as the placeholder shape.
  const ComponentShape* shape = EditedShape();
  if (!shape) shape = &PlaceholderShape();
  shapes->setCurrentIndex(shapes->findData(ValueData(reinterpret_cast<std::uintptr_t>(shape))));
  shapes->setEnabled(writable);
  // The IBIS sets belong to subcircuits only.
  auto* ibis = Item<QComboBox>(kCompIbisList);
  ibis->setVisible(def.type == kRowSubckt);
  ibis->setEnabled(writable);
  if (def.type != kRowSubckt) def.flags &= ~kMaskPinSetClass;
  ibis->setCurrentIndex(def.ClassifyPinSet());
  auto* firstLabel = Item<QLabel>(kCompFirstCountLabel);
  auto* first = Item<QLineEdit>(kCompFirstCount);
  firstLabel->setVisible(counts.captionShown);
  firstLabel->setText(ToQt(counts.firstCaption));
  first->setVisible(counts.firstShown);
  first->setText(ToQt(counts.firstText));
  first->setReadOnly(counts.readOnly);
  first->setEnabled(writable);
  auto* secondLabel = Item<QLabel>(kCompSecondCountLabel);
  auto* second = Item<QLineEdit>(kCompSecondCount);
  secondLabel->setVisible(counts.secondShown);
  secondLabel->setText(ToQt(counts.secondCaption));
  second->setVisible(counts.secondShown);
  second->setText(ToQt(counts.secondText));
  second->setReadOnly(counts.readOnly);
  second->setEnabled(writable);
  auto* types = Item<QComboBox>(kCompDefinitionList);
  types->setCurrentIndex(types->findData(ValueData(static_cast<std::uint64_t>(def.type))));
  types->setEnabled(writable);
  auto* nameLabel = Item<QLabel>(kCompNameLabel);
  auto* name = Item<QLineEdit>(kCompNameEdit);
  nameLabel->setText(ToQt(Services::Strings().GetString(12272)));
  name->setMaxLength(kNameLimit);
  name->setText(ToQt(def.name));
  Item<QLineEdit>(kCompMemoEdit)->setText(ToQt(def.memo));
  Item<QLineEdit>(kCompLinkEdit)->setText(ToQt(def.link));
  Item<QLineEdit>(kCompCostEdit)->setText(ToQt(FormatValue(def.cost)));
  Item<QLineEdit>(kCompPowerEdit)->setText(ToQt(FormatValue(def.power)));
  auto* palette = Item<QComboBox>(kCompPaletteList);
  palette->setCurrentIndex(static_cast<int>(def.flags & kPaletteBits));
  palette->setEnabled(writable && def.type != kDefinitionShort);
  // The check boxes name the attributes they are about; "NA" where the
  // definition has none.
  const auto label = [](int format, const char* attribute) {
    // The marker is replaced by hand, so a text without "%s" is used as it is. A text reading "Use
    // %s" would become "Use NA" for a type with no such attribute.
    std::string text = Services::Strings().GetString(format);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
      text.replace(at, 2, attribute ? attribute : "NA");
    return ToQt(text);
  };
  const auto setBox = [this](int id, bool enabled, std::uint32_t bit, const ComponentDef& d) {
    auto* box = Item<QCheckBox>(id);
    box->setEnabled(enabled);
    box->setChecked((d.flags & bit) != 0);
  };
  const char* model = GetModelAttributeName(def.type);
  // A bit that means nothing for this type is cleared while the part is shown, so the disabled box
  // appears unticked. The same is done below for the part name, the value and the model.
  if (!model) def.flags &= ~kBitNameAsModel;
  Item<QCheckBox>(kCompNameAsModelBox)->setText(label(12273, model));
  setBox(kCompNameAsModelBox, writable && model, kBitNameAsModel, def);
  // The part name means nothing for a short, a ground or a jumper.
  const bool partName = def.type != kDefinitionShort && def.type != kRowGround && def.type != kRowJumper;
  if (!partName) def.flags &= ~kNewComponentFlags;
  setBox(kCompShowPartBox, writable && partName, kNewComponentFlags, def);
  const char* firstAttribute = GetFirstDefaultAttributeName(def.type);
  // The index test has to come first, as the type's table row may be looked up only for a valid
  // type. A connector, type 0 or a type without a first attribute has no value to show.
  const bool valueUsable = IsDefinitionIndex(def.type) && ComponentTypeRow(def.type).pinScheme != kPinsConnector &&
                           def.type != 0 && firstAttribute;
  if (!valueUsable) def.flags &= ~kBitShowValue;
  Item<QCheckBox>(kCompShowValueBox)->setText(label(12274, firstAttribute));
  setBox(kCompShowValueBox, writable && valueUsable, kBitShowValue, def);
  if (def.type == kRowMacro) {
    Item<QCheckBox>(kCompShowModelBox)->setText(ToQt(Services::Strings().GetString(12275)));
    setBox(kCompShowModelBox, writable, kBitMacroOption, def);
  } else {
    const char* modelOfType = GetModelAttributeNameOfType(def.type);
    if (!modelOfType) def.flags &= ~kBitShowModel;
    Item<QCheckBox>(kCompShowModelBox)->setText(label(12274, modelOfType));
    setBox(kCompShowModelBox, writable && modelOfType, kBitShowModel, def);
  }
  setBox(kCompShowPinsBox, writable, kShowPinNamesFlag, def);
  setBox(kCompCopyOptionBox, writable, kBitCopyOption, def);
  RedrawPreview();
}

void CCompEditorDlg::CommitName() {
  if (closing_) return;
  auto* field = Item<QLineEdit>(kCompNameEdit);
  const std::string text = FromQt(field->text());
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  // An empty name is not accepted: the refresh puts the stored one back into the field.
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
    // A demonstration may give two components one name.
    if (!Services::ReportHost().DemoRunning() &&
        (FindComponentDef(text.c_str(), def) || str_equal_nocase(text, BuiltinComponentDef().name))) {
      // The old name goes back before the message opens. If the field then loses the focus and
      // commits once more, it finds the stored name, and no second message follows.
      field->setText(ToQt(def->name));
      ReportMessage(nullptr, 0, "E", kMsgNameUsed, text.c_str());
      field->setFocus();
      return;
    }
    // Comes before the name is changed, so that what undo brings back is the part as it was.
    editor_.PushUndo();
    def->name = text;
    library->header.changed = 1;
    editor_.modified = true;
    // The index was built with the old name and would go on finding the part under it.
    library->FreeNameIndex();
  } else if (ComponentGroup* group = editor_.currentGroup) {
    if (IsRootGroup(group)) {
      // A library's root names its file; the file of another open library
      // is not taken.
      const std::string file = MakeComponentFileName(text.c_str());
      if (file != library->header.fileName) {
        // The library's own index is handed to the check so that its own entry does not count as
        // another library using the name.
        const int index = FindLibraryByFileName(library->header.fileName.c_str());
        if (!file.empty() && !IsLibraryNameLoaded(file.c_str(), index) && IsFileWritable(file.c_str())) {
          library->header.fileName = file;
          library->header.changed = 1;
          editor_.modified = true;
        }
        // Runs whether or not the new file name was taken, so the writable flag always fits the
        // name now in the header.
        UpdateWritableFlag(library->header, library->header.fileName.c_str());
      }
      // Taken from the header and not from the field: a refused file name falls back to the old
      // one, and an accepted one appears in its completed form.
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
  if (static_cast<std::uint32_t>(index) == (def->flags & kPaletteBits)) return;
  editor_.PushUndo();
  library->header.changed = 1;
  editor_.modified = true;
  // Replaces the number in the low four bits and keeps the rest: flags of 0x83 with row 5 chosen
  // become 0x85.
  def->flags = (def->flags & ~kPaletteBits) | static_cast<std::uint32_t>(index);
}

void CCompEditorDlg::CommitText(int id) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (closing_ || !def || !library || !library->header.writable) return;
  const std::string text = FromQt(Item<QLineEdit>(id)->text());
  // One handler serves both edits; the id picks which text the reference stands for.
  std::string& stored = id == kCompMemoEdit ? def->memo : def->link;
  if (text == stored) return;
  // Worked out before the old text is overwritten, because the tree's labels need a refresh when
  // the marker memo is removed as well as when it is entered.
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
  // The field may hold an expression, not just a number. If it cannot be evaluated, nothing is
  // stored, and the line that rewrites the field brings the stored value back.
  const double value = EvaluateTextDefault(FromQt(field->text()).c_str(), &error);
  if (error.empty() && value != stored) {
    editor_.PushUndo();
    library->header.changed = 1;
    editor_.modified = true;
    stored = value;
  }
  field->setText(ToQt(FormatValue(stored)));
  UpdatePanel();
}

void CCompEditorDlg::OnDefinition(int index) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  auto* types = Item<QComboBox>(kCompDefinitionList);
  if (filling_ || closing_ || !def || !library || !library->header.writable || index < 0) return;
  const DemoBusyScope busy;
  const int type = static_cast<int>(types->itemData(index).toULongLong());
  if (type == def->type) return;
  editor_.PushUndo();
  // Counts and pins have their meaning from the old type, so they go before the new type is set.
  // SetDefaultPins then makes the pins from the new type, and only after that can they be placed
  // on the shape.
  def->data1 = def->data2 = 0;
  def->pins.clear();
  library->header.changed = 1;
  editor_.modified = true;
  def->type = type;
  def->SetDefaultPins(true);
  PlacePinsFromShape();
  UpdatePanel();
}

void CCompEditorDlg::OnShape(int index) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  auto* shapes = Item<QComboBox>(kCompShapeList);
  if (filling_ || closing_ || !def || !library || !library->header.writable || index < 0) return;
  const DemoBusyScope busy;
  auto* chosen = reinterpret_cast<ShapeDef*>(static_cast<std::uintptr_t>(shapes->itemData(index).toULongLong()));
  ComponentShape* q = chosen;
  int alias = -1;
  ComponentShape* r = EditedShape(&alias);
  // Nothing to do when the shape is already in use. A part without a shape is shown with the
  // placeholder, so picking the placeholder there is no change either.
  if (!q || q == r || (!r && q == &PlaceholderShape())) return;
  editor_.PushUndo();
  library->header.changed = 1;
  editor_.modified = true;
  // An alias of -1 means that "Main" is shown and the part's own shape is set; otherwise only the
  // chosen shape group gets the shape.
  if (alias < 0) {
    def->SetShape(q);
  } else if (q != &PlaceholderShape() && q != &AutoMacroShape()) {
    // A shape group takes the shape by its name.
    def->aliases[static_cast<std::size_t>(alias)].shape = q;
    def->aliases[static_cast<std::size_t>(alias)].shapeName = q->name;
  }
  if (preview_) preview_->FitScale();
  // The labels are made again only when the placeholder or a missing shape is on either side of
  // the change; swapping one real shape for another leaves them alone.
  if (r == &PlaceholderShape() || q == &PlaceholderShape() || !r) RefreshLabels();
  UpdatePanel();
}

// Finds the shape that the panel is about: the definition's own for "Main", or that of the chosen
// shape group. The alias comes back as -1 for "Main" and as the group's index otherwise.
ComponentShape* CCompEditorDlg::EditedShape(int* alias) const {
  if (alias) *alias = -1;
  const ComponentDef* def = editor_.currentComp;
  if (!def) return nullptr;
  const auto* groups = Item<QComboBox>(kCompShapeGroupList);
  const int chosen = groups && groups->currentIndex() >= 0 ? groups->currentData().toInt() : kShapeGroupMain;
  // Both fixed rows are negative and fall back to the part's own shape. So does an index beyond
  // the aliases, which the list can still hold after the aliases have become fewer.
  if (chosen < 0 || chosen >= static_cast<int>(def->aliases.size())) return def->shape;
  if (alias) *alias = chosen;
  ComponentShape* shape = def->aliases[static_cast<std::size_t>(chosen)].shape;
  // For an automatic macro shape the result is null although the alias has been set, so a null
  // shape does not mean that no group is chosen.
  return shape == &AutoMacroShape() ? nullptr : shape;
}

void CCompEditorDlg::OnShapeGroup(int index) {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  auto* groups = Item<QComboBox>(kCompShapeGroupList);
  if (filling_ || closing_ || !editor_.currentComp || index < 0) return;
  // In a read-only library another group may still be looked at; the null only skips the marking
  // as changed.
  if (library && !library->header.writable) library = nullptr;
  // This row is an action and not a group. The index is replaced by a real group's before the
  // caption is remembered, so the action's own text is never taken for a group. After OK the panel
  // refills the list first, as the new alias can be found only then.
  if (groups->itemData(index).toInt() == kShapeGroupEditList) {
    int alias = -1;
    const bool ok = RunShapeAliasDialog(editor_, this, &alias);
    if (ok) UpdatePanel();  // the list now holds the edited groups
    // After OK the alias just set, else the group shown before.
    index = ok ? groups->findData(alias) : groups->findText(ToQt(RememberedShapeGroup()), Qt::MatchFixedString);
    if (index < 0 || groups->itemData(index).toInt() == kShapeGroupEditList) index = groups->findData(kShapeGroupMain);
    groups->setCurrentIndex(index);
  }
  if (library) {
    library->header.changed = 1;
    editor_.modified = true;
  }
  // Must come before UpdatePanel, which fills the list again and selects the row by this caption;
  // otherwise the choice would jump back to the former group.
  RememberedShapeGroup() = FromQt(groups->itemText(index));
  UpdatePanel();
}

void CCompEditorDlg::OnIbisSet(int index) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (filling_ || closing_ || !def || !library || !library->header.writable || index < 0) return;
  library->header.changed = 1;
  editor_.modified = true;
  editor_.PushUndo();
  // After a failure the panel refresh sets the list back to the set that the pins really form.
  if (!ApplyIbisPinSet(*def, index)) ReportMessage(nullptr, 0, "E", kMsgNotStandardPins);
  UpdatePanel();
}

void CCompEditorDlg::CommitFirstCount() {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (filling_ || closing_ || !def || !library || !library->header.writable) return;
  // For these three types a typed count is ignored; the pin dialog is what adds and deletes their
  // pins.
  if (def->type == kRowLogicExpression || def->type == kRowPinDelayDef || def->type == kRowConstraintDef) return;
  const std::string text = FromQt(Item<QLineEdit>(kCompFirstCount)->text());
  bool ok = false;
  const unsigned value = QString::fromLatin1(text.c_str()).trimmed().toUInt(&ok);
  // Every kind of bad entry ends as -1: "abc" and "-3" do not parse as unsigned, "3000000000"
  // parses but does not fit the signed count, and ComputePinCount turns down what the type does
  // not allow. One message and a refresh then serve them all.
  const int count = ok && value <= 0x7fffffff ? ComputePinCount(*def, static_cast<std::int32_t>(value), def->data2) : -1;
  if (count < 0) {
    const int message = def->type == kRowAdc || def->type == kRowDac ? kMsgConverterCount : kMsgFirstCount;
    ReportMessage(nullptr, 0, "E", message, text.c_str());
    UpdatePanel();
    return;
  }
  const bool changed = static_cast<std::int32_t>(value) != def->data1;
  def->data1 = static_cast<std::int32_t>(value);
  // The pin list is touched only when the number of pins really differs, so committing the same
  // count again keeps the existing pins.
  if (count != def->PinCount()) def->SetPinCount(count);
  PlacePinsFromShape();
  if (changed) {
    library->header.changed = 1;
    editor_.modified = true;
    UpdatePanel();
  }
}

void CCompEditorDlg::CommitSecondCount() {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (filling_ || closing_ || !def || !library || !library->header.writable) return;
  if (def->type == kRowLogicExpression || def->type == kRowPinDelayDef || def->type == kRowConstraintDef) return;
  const std::string text = FromQt(Item<QLineEdit>(kCompSecondCount)->text());
  bool ok = false;
  // Parsed as a signed number, unlike the first count, so a negative entry gets as far as
  // ComputePinCount, which decides whether the type takes it.
  const int value = QString::fromLatin1(text.c_str()).trimmed().toInt(&ok);
  const int count = ok ? ComputePinCount(*def, def->data1, value) : -1;
  if (count < 0) {
    ReportMessage(nullptr, 0, "E", def->type == kRowStim ? kMsgStimCount : kMsgSecondCount, text.c_str());
  } else if (value != def->data2) {
    editor_.PushUndo();
    def->data2 = value;
    if (count != def->PinCount()) def->SetPinCount(count);
    library->header.changed = 1;
    editor_.modified = true;
  }
  UpdatePanel();
}

void CCompEditorDlg::OnFlagBox(int id) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (filling_ || !def || !library || !library->header.writable) return;
  std::uint32_t bit = 0;
  switch (id) {
    case kCompNameAsModelBox:
      bit = kBitNameAsModel;
      break;
    case kCompShowPartBox:
      bit = kNewComponentFlags;
      break;
    case kCompShowValueBox:
      bit = kBitShowValue;
      break;
    case kCompShowModelBox:
      // The same choice as in ShowComponentFields, where this box is labelled and ticked by type.
      bit = def->type == kRowMacro ? kBitMacroOption : kBitShowModel;
      break;
    case kCompShowPinsBox:
      bit = kShowPinNamesFlag;
      break;
    case kCompCopyOptionBox:
      bit = kBitCopyOption;
      break;
    default:
      return;
  }
  library->header.changed = 1;
  editor_.modified = true;
  editor_.PushUndo();
  if (Item<QCheckBox>(id)->isChecked())
    def->flags |= bit;
  else
    def->flags &= ~bit;
  UpdatePanel();
}

void CCompEditorDlg::OpenLink() {
  const ComponentDef* def = editor_.currentComp;
  if (!def || def->link.empty()) return;
  // A copy, because MakeFullPath rewrites its argument and the stored link must stay as the user
  // typed it.
  std::string link = def->link;
  const auto starts = [&link](const char* head) {
    return link.size() >= std::strlen(head) && str_equal_nocase(link.substr(0, std::strlen(head)), head);
  };
  // A web address as it is; anything else names a file.
  if (!starts("http:") && !starts("https:") && !starts("www.")) MakeFullPath(link, -1);
  ShellOpen(link);
}

// A copy of the current library in an older file version; the library
// keeps its own file, version and state.
void CCompEditorDlg::TranslateLibrary() {
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!library) return;
  CCompSaveDlg save(this, kCompSaveTemplate, library->header.fileName, kNewComponentFilter);
  if (save.DoModal() != kIdOk || save.fileName.empty()) return;
  const std::string file = MakeComponentFileName(save.fileName.c_str());
  // The library's own index keeps it from being taken for another library that uses the name. Only
  // a file held by a different open library is refused.
  const int index = FindLibraryByFileName(library->header.fileName.c_str());
  if (file != library->header.fileName && IsLibraryNameLoaded(file.c_str(), index)) {
    ReportMessage(nullptr, 0, "E", kMsgFileOfOtherLibrary, file.c_str());
    return;
  }
  if (CheckWritablePath(this, file) != 0) return;
  CountCommandUse(kCmdTranslateLibrary);
  // Written beside the target and renamed into place, so a failed write
  // leaves an older copy there as it was.
  SaveComponentLibraryCopy(*library, file, save.version);
  UpdatePanel();
}

// --- Pins ---------------------------------------------------------------------

void CCompEditorDlg::PlacePinsFromShape() {
  ComponentDef* def = editor_.currentComp;
  if (!def) return;
  // The outline comes from the preview; without one the pins are placed with an empty list of
  // segments.
  std::vector<PreviewSegment> segments = preview_ ? preview_->CollectSegments() : std::vector<PreviewSegment>{};
  // The namespace is spelled out to reach the free function; the bare name would call this method
  // again.
  orvx::PlacePinsFromShape(*def, segments);
  RedrawPreview();
}

// Picks the form by the component's type and the pin's kind, fills it, runs it and hands back what
// was entered. A pin of -1 asks for a new one. There must be a current part, which both callers
// check. The results are written after a cancel too, so callers have to look at the returned code
// first.
int CCompEditorDlg::RunPinDialog(int pin, std::string* name, std::string* second, char* kind, int* form) {
  const ComponentDef& def = *editor_.currentComp;
  InputRequest request;
  InputRequest::Init(&request);
  // A new pin has nothing to delete.
  request.flags = kInputFocusField | (pin < 0 ? kInputNoEndWith25 : 0);
  request.textSize = kNameLimit + 1;
  request.text2Size = kNameLimit + 1;
  const PinDef* p = pin >= 0 && pin < def.PinCount() ? &def.pins[static_cast<std::size_t>(pin)] : nullptr;
  if (p) request.text = p->name;
  // Kinds are compared in lower case. A new pin starts with the kind used last, and each form
  // below falls back to one of its own kinds when that one does not fit: for a macro, 'd' stays
  // and 'o' becomes 'a'.
  const char own = p ? static_cast<char>(std::tolower(static_cast<unsigned char>(p->kind))) : DefaultNewPinKind();
  if (def.type == kRowMacro || def.type == kRowSubckt) {
    request.templateId = kPinDlgMacroSub;
    request.flags |= kInputSecondField;
    if (p) request.text2 = p->altName;
    request.choice = own == 'd' ? 'd' : 'a';
  } else if (def.type == kRowLogicExpression) {
    request.templateId = kPinDlgLogic;
    request.choice = own == 'o' ? 'o' : 'i';
  } else if (def.type == kRowPinDelayDef && !p) {
    request.templateId = kPinDlgDelayNew;
    request.flags |= kInputSecondField;
    request.choice = own == 'e' ? 'e' : 'r';
  } else if (def.type == kRowPinDelayDef && (own == 'i' || own == 'o')) {
    request.templateId = kPinDlgDelayPair;
    request.flags |= kInputSecondField;
    int input = -1, output = -1;
    // Whichever pin of the pair was picked, both are found, so the first field always holds the
    // input's name and the second the output's.
    def.GetPinPair(pin, &input, &output);
    request.text = def.StoredPinName(input);
    request.text2 = def.StoredPinName(output);
  } else if (def.type == kRowPinDelayDef) {
    request.templateId = kPinDlgDelayPin;
    request.choice = own;
  } else {
    request.templateId = kPinDlgConstraint;
  }
  const int result = RunEditTextDialog(&request);
  // Digits also name a macro's nodes, so a pin named by digits alone may
  // join nodes it does not mean to; the name is kept after the warning.
  const bool digits = !request.text.empty() && std::all_of(request.text.begin(), request.text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  if (result == kIdOk && def.type == kRowMacro && digits) {
    int* shown = &Preferences().warnings[kWarnNumericNodes];
    if (*shown) ReportMessage(nullptr, 0, "CE", shown, kMsgNumericPinName, request.text.c_str());
  }
  *name = request.text;
  *second = request.text2;
  *form = request.templateId;
  // The constraint and pair forms have no choice of kind, so the kind is fixed at 'i' there; the
  // other forms return the one chosen.
  switch (request.templateId) {
    case kPinDlgConstraint:
      *kind = 'i';
      break;
    case kPinDlgDelayPair:
      *kind = 'i';
      break;
    default:
      *kind = static_cast<char>(request.choice);
      break;
  }
  return result;
}

void CCompEditorDlg::AddPinByDialog(std::int32_t gridX, std::int32_t gridY) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!def || !library || !library->header.writable || !DefinitionStoresPinNames(def->type)) return;
  std::string name, second;
  char kind = 0;
  int form = 0;
  if (RunPinDialog(-1, &name, &second, &kind, &form) != kIdOk || name.empty()) return;
  editor_.PushUndo();
  if (form == kPinDlgDelayPair) {
    AddDelayPairAt(*def, name, second, gridX, gridY);
  } else {
    // Remembered for the next new pin, which RunPinDialog offers with this kind. A delay pair has
    // both kinds and leaves it alone.
    DefaultNewPinKind() = kind;
    AddPinAt(*def, kind, name, second, gridX, gridY);
    if (def->type == kRowMacro || def->type == kRowSubckt) def->CheckStandardPins();
  }
  library->header.changed = 1;
  editor_.modified = true;
  UpdatePanel();
}

void CCompEditorDlg::EditPinByDialog(int pin) {
  ComponentDef* def = editor_.currentComp;
  ComponentLibrary* library = editor_.GetCurrentLibrary();
  if (!def || !library || !library->header.writable || pin < 0 || pin >= def->PinCount()) return;
  if (!DefinitionStoresPinNames(def->type)) {
    ReportMessage(nullptr, 0, "E", kMsgGeneratedPinNames);
    return;
  }
  std::string name, second;
  char kind = 0;
  int form = 0;
  const int result = RunPinDialog(pin, &name, &second, &kind, &form);
  const bool pair = def->type == kRowPinDelayDef &&
                    (def->pins[static_cast<std::size_t>(pin)].kind == 'i' || def->pins[static_cast<std::size_t>(pin)].kind == 'o');
  int input = pin, output = -1;
  if (pair) def->GetPinPair(pin, &input, &output);
  // Both ends have to be present. When one is missing, the pin is renamed or deleted alone, as any
  // other.
  const bool pairValid = pair && input >= 0 && input < def->PinCount() && output >= 0 && output < def->PinCount();
  if (result == kIdOk) {
    editor_.PushUndo();
    if (pairValid) {
      def->SetPin(input, 'i', name.c_str(), nullptr);
      def->SetPin(output, 'o', second.c_str(), nullptr);
    } else if (def->type == kRowMacro || def->type == kRowSubckt) {
      def->SetPin(pin, kind, name.c_str(), second.empty() ? nullptr : second.c_str());
      def->CheckStandardPins();
    } else {
      def->SetPin(pin, kind, name.c_str(), nullptr);
      def->SortDigitalPins();
    }
  } else if (result == kPinDlgDelete) {
    editor_.PushUndo();
    if (pairValid) {
      // The higher index goes first, because deleting a pin moves those after it down by one. For
      // the pair 2 and 5, deleting 2 first would make the other one 4, and deleting 5 would then
      // hit the wrong pin.
      def->DeletePin(std::max(input, output));
      def->DeletePin(std::min(input, output));
    } else {
      def->DeletePin(pin);
    }
    def->CheckStandardPins();
  } else {
    // Any other result, such as a cancel, ends here before an undo state is pushed or the library
    // is marked as changed.
    return;
  }
  library->header.changed = 1;
  editor_.modified = true;
  UpdatePanel();
}

}  // namespace orvx
