#include "desktop/windows/dialogs/pref_shortcut_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/virtual_keys.h"
#include "shell/bars/button_images.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/shortcuts.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_tool_bars.h"
#include "desktop/windows/frame/tool_bar_customise.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx {
namespace {

constexpr std::uint32_t kSkippedRows = kCommandHidden | kCommandAlias;
constexpr HotKeyCode kNoExtended = static_cast<HotKeyCode>(~kHotKeyExtended);

bool Listed(const CommandDef& def) { return !(def.windowMask & kSkippedRows); }

// The command's path as the menus show it.
std::string CommandPath(const CommandDef& def) {
  if (IsComponentButton(def.id)) {
    const int n = def.id - kFirstComponentButton;
    const std::string& name = ComponentButtonNames()[static_cast<std::size_t>(n)];
    return "Component Button." + (name.empty() ? std::string("(empty)") : name);
  }
  const int group = CommandGroupNameId(def.group);
  if (group) {
    char title[100];
    LoadResText(title, sizeof title, group);
    return std::string(title) + "." + CommandMenuText(def.id);
  }
  return def.label && *def.label ? std::string(def.label) : CommandMenuText(def.id);
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
  return QString::fromStdString(text).contains(QString::fromStdString(part), Qt::CaseInsensitive);
}

int RowOf(const QListWidgetItem* item) { return item ? item->data(Qt::UserRole).toInt() : -1; }

}  // namespace

std::string ShortcutListText(std::string text) {
  std::erase(text, '&');
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  if (text.size() >= 4 && text.ends_with("...")) text.resize(text.size() - 3);
  return text;
}

// ---- key field

CShortcutHotKeyCtrl::CShortcutHotKeyCtrl(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  SetCode(0);
}

void CShortcutHotKeyCtrl::SetCode(HotKeyCode code) {
  code_ = code;
  const std::string text = ShortcutKeyText(code, kShortcutSpaced);
  setText(text.empty() ? QStringLiteral("None") : QString::fromStdString(text));
}

bool CShortcutHotKeyCtrl::event(QEvent* event) {
  // Enter, Esc and Space are keys to capture, not the dialog's buttons.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void CShortcutHotKeyCtrl::keyPressEvent(QKeyEvent* event) {
  const HotKeyCode code = HotKeyCodeFromQtKey(event->key(), event->modifiers());
  if (code & 0xFF) SetCode(code);
  event->accept();
  if (changed) changed();
}

void CShortcutHotKeyCtrl::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  if (changed) changed();
}

// ---- command list

CShortcutListBox::CShortcutListBox(QWidget* parent) : CListBox2(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CShortcutListBox::DrawItem(QPainter& painter, const QRect& whole, int item, bool selected, bool focus) {
  const QListWidgetItem* entry = this->item(item);
  QRect rect = whole;
  rect.setRight(viewport()->width() - 1);
  if (!entry) return;
  QColor text = isEnabled() ? palette().color(QPalette::WindowText) : QColor(0x80, 0x80, 0x80);
  QColor back = palette().color(QPalette::Base);
  if (text == back) text = QColor(0xC0, 0xC0, 0xC0);
  if (selected && isEnabled()) {
    text = palette().color(QPalette::HighlightedText);
    back = palette().color(QPalette::Highlight);
  }
  painter.fillRect(rect, back);
  painter.setPen(text);
  const QString all = entry->text();
  const int tab = all.indexOf('\t');
  const QString left = tab < 0 ? all : all.left(tab);
  painter.drawText(rect.adjusted(27, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, left);
  if (tab >= 0) painter.drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, all.mid(tab + 1));
  ButtonImage image;
  if (MakeButtonImage(image, RowOf(entry), true)) {
    const QPixmap picture = FramedButtonPixmap(image);
    painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - picture.height()) / 2, picture);
  }
  if (focus) {
    painter.setPen(Qt::DotLine);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
}

// ---- page

CPrefShortcutPage::CPrefShortcutPage() : CPropertyPage2(kPrefShortcutTemplate, "Shortcuts") {}

int CPrefShortcutPage::SelectedRow() const {
  const QListWidgetItem* item = commands_ ? commands_->currentItem() : nullptr;
  return item && item->isSelected() ? RowOf(item) : -1;
}

bool CPrefShortcutPage::OnInitDialog() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Show commands containing:"), this), 0, 0);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QString::number(kShortcutFilter));
  grid->addWidget(filter_, 1, 0);
  commands_ = new CShortcutListBox(this);
  commands_->setObjectName(QString::number(kShortcutCommands));
  commands_->setUniformItemSizes(true);
  commands_->setMinimumWidth(320);
  grid->addWidget(commands_, 2, 0, 8, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("Shortcuts for the selected command:"), this));
  shortcuts_ = new QComboBox(this);
  shortcuts_->setObjectName(QString::number(kShortcutCombo));
  right->addWidget(shortcuts_);
  right->addWidget(new QLabel(QStringLiteral("Press the new shortcut key:"), this));
  key_ = new CShortcutHotKeyCtrl(this);
  key_->setObjectName(QString::number(kShortcutKeyField));
  right->addWidget(key_);
  const auto button = [&](int id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
  };
  assign_ = button(kShortcutAssign, "Assign");
  remove_ = button(kShortcutRemove, "Remove");
  auto* row = new QHBoxLayout;
  row->addWidget(assign_);
  row->addWidget(remove_);
  right->addLayout(row);
  right->addWidget(new QLabel(QStringLiteral("Currently used by:"), this));
  conflicts_ = new QListWidget(this);
  conflicts_->setObjectName(QString::number(kShortcutConflicts));
  right->addWidget(conflicts_);
  chooseImage_ = button(kShortcutChooseImage, "Choose Image...");
  resetImage_ = button(kShortcutResetImage, "Reset Image");
  auto* defaults = button(kShortcutDefaults, "Defaults");
  auto* images = new QHBoxLayout;
  images->addWidget(chooseImage_);
  images->addWidget(resetImage_);
  right->addLayout(images);
  right->addWidget(defaults);
  right->addStretch(1);
  grid->addLayout(right, 0, 1, 10, 1);

  connect(commands_, &QListWidget::currentRowChanged, this, [this] {
    if (filling_) return;
    ShowShortcuts(SelectedRow());
    UpdateButtons();
  });
  connect(filter_, &QLineEdit::textChanged, this, [this] { FillCommandList(); });
  key_->changed = [this] { ShowConflicts(); };
  connect(conflicts_, &QListWidget::currentRowChanged, this, [this] { OnSelectConflict(); });
  connect(assign_, &QPushButton::clicked, this, [this] {
    if (key_->Code()) AssignShortcut(key_->Code());
    UpdateButtons();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    AssignShortcut(0);
    UpdateButtons();
  });
  connect(chooseImage_, &QPushButton::clicked, this, [this] { OnChooseImage(); });
  connect(resetImage_, &QPushButton::clicked, this, [this] { OnResetImage(); });
  connect(defaults, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });

  filter_->clear();
  FillCommandList();
  commands_->setCurrentRow(0);
  ShowShortcuts(SelectedRow());
  UpdateButtons();
  return true;
}

void CPrefShortcutPage::FillCommandList() {
  const std::string filter = filter_->text().toStdString();
  filling_ = true;
  commands_->setUpdatesEnabled(false);
  commands_->clear();
  const std::vector<CommandDef>& table = CommandTable();
  for (std::size_t row = 0; row < table.size(); ++row) {
    const CommandDef& def = table[row];
    if (!Listed(def)) continue;
    std::string text = ShortcutListText(CommandPath(def));
    if (!filter.empty() && !ContainsNoCase(text, filter)) continue;
    if (text.empty()) text = "XXXXXXXXXXXXXXXXXXXXXXXXX";
    if (def.key1) text += '\t' + ShortcutKeyText(static_cast<HotKeyCode>(def.key1), 0);
    auto* item = new QListWidgetItem(QString::fromStdString(text), commands_);
    item->setData(Qt::UserRole, static_cast<int>(row));
  }
  commands_->setUpdatesEnabled(true);
  filling_ = false;
  commands_->viewport()->update();
}

void CPrefShortcutPage::SelectRow(int row) {
  for (int i = 0; i < commands_->count(); ++i)
    if (RowOf(commands_->item(i)) == row) {
      filling_ = true;
      commands_->setCurrentRow(i);
      filling_ = false;
      return;
    }
}

void CPrefShortcutPage::ShowShortcuts(int row) {
  shortcuts_->clear();
  if (row >= 0) {
    const CommandDef& def = CommandTable()[static_cast<std::size_t>(row)];
    for (int slot = 0; slot < 2; ++slot)
      if (def.Key(slot)) shortcuts_->addItem(QString::fromStdString(ShortcutKeyText(static_cast<HotKeyCode>(def.Key(slot)), 0)), slot);
  }
  shortcuts_->setCurrentIndex(shortcuts_->count() ? 0 : -1);
  key_->SetCode(0);
  ShowConflicts();
}

void CPrefShortcutPage::UpdateButtons() {
  const int row = SelectedRow();
  const CommandDef* def = row >= 0 ? &CommandTable()[static_cast<std::size_t>(row)] : nullptr;
  resetImage_->setEnabled(def && def->image != -1);
  remove_->setEnabled(def && def->key1 != 0);
  shortcuts_->setEnabled(def && def->key1 != 0);
}

void CPrefShortcutPage::ShowConflicts() {
  HotKeyCode code = key_->Code();
  const int vk = code & 0xFF;
  // Navigation keys are extended keys.
  if ((vk >= 33 && vk <= 40) || vk == 45 || vk == 46) {
    code |= kHotKeyExtended;
    if (code != key_->Code()) key_->SetCode(code);
  }
  const QSignalBlocker quiet(conflicts_);
  conflicts_->clear();
  const HotKeyCode plain = code & kNoExtended;
  if (plain == 0) return;
  ClearFilter();
  const std::vector<CommandDef>& table = CommandTable();
  for (int i = 0; i < commands_->count(); ++i) {
    const int row = RowOf(commands_->item(i));
    const CommandDef& def = table[static_cast<std::size_t>(row)];
    if (!Listed(def)) continue;
    for (int slot = 0; slot < 2; ++slot)
      if (def.Key(slot) && (static_cast<HotKeyCode>(def.Key(slot)) & kNoExtended) == plain) {
        const QString text = commands_->item(i)->text().section('\t', 0, 0);
        auto* entry = new QListWidgetItem(text, conflicts_);
        entry->setData(Qt::UserRole, i);
      }
  }
}

void CPrefShortcutPage::ClearFilter() {
  if (filter_->text().isEmpty()) return;
  const int row = SelectedRow();
  {
    const QSignalBlocker quiet(filter_);
    filter_->clear();
  }
  FillCommandList();
  SelectRow(row);
}

void CPrefShortcutPage::OnSelectConflict() {
  const QListWidgetItem* entry = conflicts_->currentItem();
  if (!entry) return;
  const int index = entry->data(Qt::UserRole).toInt();
  ClearFilter();
  filling_ = true;
  commands_->setCurrentRow(index);
  filling_ = false;
  const int row = SelectedRow();
  // The conflict list is emptied by ShowShortcuts: not while it reports.
  QTimer::singleShot(0, this, [this, row] {
    if (SelectedRow() != row) return;
    ShowShortcuts(row);
    UpdateButtons();
  });
}

void CPrefShortcutPage::AssignShortcut(HotKeyCode code) {
  const int row = SelectedRow();
  if (row < 0) return;
  CommandDef& def = CommandTable()[static_cast<std::size_t>(row)];
  if (code == 0) {
    const int chosen = shortcuts_->currentIndex();
    if (chosen < 0) return;
    const int slot = shortcuts_->itemData(chosen).toInt();
    def.Key(slot) = 0;
    if (slot == 0 && def.key2 != 0) {
      def.key1 = def.key2;
      def.key2 = 0;
    }
  } else if (def.key1 == 0) {
    def.key1 = code;
  } else if (def.key2 == 0) {
    def.key2 = code;
  } else {
    return;  // both in use: a third shortcut is not taken
  }
  const int index = commands_->currentRow();
  const int top = commands_->indexAt(QPoint(1, 1)).row();
  {
    const QSignalBlocker quiet(filter_);
    filter_->clear();
  }
  FillCommandList();
  filling_ = true;
  commands_->setCurrentRow(index);
  filling_ = false;
  SelectRow(row);
  if (top >= 0) commands_->scrollToItem(commands_->item(top), QAbstractItemView::PositionAtTop);
  ShowShortcuts(row);
  UpdateButtons();
  setWindowModified(true);
}

void CPrefShortcutPage::OnChooseImage() {
  const int row = SelectedRow();
  if (row < 0) return;
  CommandDef& def = CommandTable()[static_cast<std::size_t>(row)];
  const int chosen = EditButtonImage(def.image == -1 ? row : def.image, this);
  changed_ = true;
  setWindowModified(true);
  if (chosen >= 0) {
    def.image = chosen == row ? -1 : chosen;
    commands_->viewport()->update();
  }
  UpdateButtons();
}

void CPrefShortcutPage::OnResetImage() {
  const int row = SelectedRow();
  if (row < 0) return;
  CommandDef& def = CommandTable()[static_cast<std::size_t>(row)];
  if (def.image == -1) return;
  changed_ = true;
  setWindowModified(true);
  def.image = -1;
  commands_->viewport()->update();
  UpdateButtons();
}

void CPrefShortcutPage::OnRestoreDefaults() {
  const int index = commands_->currentRow();
  ResetShortcutsToDefaults();
  {
    const QSignalBlocker quiet(filter_);
    filter_->clear();
  }
  FillCommandList();
  filling_ = true;
  commands_->setCurrentRow(index >= 0 ? index : 0);
  filling_ = false;
  ShowShortcuts(SelectedRow());
  UpdateButtons();
  setWindowModified(true);
  changed_ = true;
}

void CPrefShortcutPage::ApplyToolBars() {
  if (!changed_) return;
  CMainFrame* frame = MainFrame();
  if (!frame) return;
  // The main bars and every document window's bar show the new images.
  RebuildMainToolBarImages(*frame);
  for (int kind = 1; kind <= kKindFFT; ++kind) RebuildWindowToolBars(frame->MdiArea(), kind);
}

void CPrefShortcutPage::OnOK() {
  RebuildAccelerators();
  UpdateMenuShortcuts(nullptr);
  ApplyToolBars();
}

void CPrefShortcutPage::OnCancel() {
  // The command table keeps the page's edits; only the bars are redrawn.
  ApplyToolBars();
}

}  // namespace orvx
