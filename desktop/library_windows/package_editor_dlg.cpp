/*
 * Runs the package editor window and the dialog that finds a package. The widgets hold no data of
 * their own: edits go straight to model_, and RebuildTabs, RebuildList and RefreshControls then
 * redraw from it, in that order when a library or package changes. Since filling widgets from code
 * sends the same signals as the user does, the shared flag filling_ makes the handlers ignore
 * them. Buttons, tool bar and shortcuts meet in OnCommand, whose answer depends on the enabled
 * states set by UpdateButtons. Before the current library is left, AskSaveChanges settles unsaved
 * changes, which may shift library indexes.
 */
#include "desktop/library_windows/package_editor_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>

#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/virtual_keys.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_find.h"
#include "desktop/library_windows/component_editor_dialogs.h"
#include "desktop/library_windows/comp_view_dlg.h"
#include "desktop/library_windows/find_component_dlg.h"

namespace orvx {

namespace {

constexpr int kCmdNewPackage = 20406;
constexpr int kCmdNewGatePackage = 20411;
constexpr int kCmdCopyPackage = 20414;
constexpr int kCmdDeletePackage = 20412;
constexpr int kCmdClose = 23;
constexpr int kCmdShowComponent = 20433;
// LayOut places these from left to right in this order, takes the size of the first for the
// spacing and counts on there being eight of them.
constexpr int kButtons[] = {kCmdNewPackage,  kCmdNewGatePackage, kCmdCopyPackage, kCmdDeletePackage,
                            kCmdFindPackage, kCmdClose,          9,               kCmdShowComponent};
constexpr int kBarCommands[] = {kCmdNewFile,     kCmdLoadFile,   kCmdMergeFile,
                                kCmdPackageSave, kCmdSaveFileAs, kCmdRemoveFile};
// The commands the window's own shortcuts reach, in the order they are tried.
constexpr int kShortcutCommands[] = {kCmdFindPackage, kCmdNewFile,     kCmdLoadFile,  kCmdMergeFile,
                                     kCmdRemoveFile,  kCmdPackageSave, kCmdSaveFileAs};
constexpr int kYesNoCancel = 3, kYesNo = 4, kOkCancel = 1, kQuestionIcon = 0x20;

QString ToQt(const std::string& text) { return QString::fromStdString(text); }
std::string FromQt(const QString& text) { return text.toStdString(); }

const char* BarText(int command) {
  switch (command) {
    case kCmdNewFile: return "New File";
    case kCmdLoadFile: return "Load";
    case kCmdMergeFile: return "Merge";
    case kCmdPackageSave:
      return "Save";
    case kCmdSaveFileAs: return "Save As";
    // Another command added to kBarCommands needs its own case, or its button would read "Remove".
    default: return "Remove";
  }
}

// CDialog2 gets the address of this rectangle, so it must outlive the window; as a function static
// it does, and it keeps its value from one opening to the next.
RectI& PackageEditorPositionStore() {
  static RectI store{-1, -1, -1, -1};
  return store;
}
RectI& FindPackagePositionStore() {
  static RectI store{-1, -1, -1, -1};
  return store;
}
// The label of the last package found, offered again as the search text the next time OnFind opens
// the dialog.
std::string& FindPackageText() {
  static std::string text;
  return text;
}

// List items carry a plain, non-owning pointer, so a list must be rebuilt once one of its packages
// is deleted. An item without data, such as the "no items" row of the find dialog, gives null.
PackageDef* PackageOf(const QListWidgetItem* item) {
  return item ? static_cast<PackageDef*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

std::string MessageText(int id, const std::string& argument) {
  const ReportArg args[] = {ReportArg(argument)};
  return FormatReportText(Services::Strings().GetString(id).c_str(), args);
}

}  // namespace

// Handlers are registered here, before OnInitDialog builds the widgets that send the commands.
CPackageEditDlg::CPackageEditDlg(QWidget* parent) : CDialog2(kCmdPackageEditor, parent, &PackageEditorPositionStore()) {
  InstallCommands();
}

CPackageEditDlg::~CPackageEditDlg() = default;

// Bar buttons are found by object name, which BuildToolBar sets to the command number in decimal.
// Null means that the bar is not built yet or has no such command, and callers test for it.
QToolButton* CPackageEditDlg::ToolButton(int command) const {
  return bar_ ? bar_->findChild<QToolButton*>(QString::number(command)) : nullptr;
}

bool CPackageEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  CreateRows();
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QString::number(kPackageTabs));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  tabs_->show();
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kPackageList));
  list_->setFlow(QListView::TopToBottom);
  // Top-to-bottom flow with wrapping gives several columns; RebuildList sets their common width.
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->show();
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName(QString::number(kPackagePinScroll));
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    // RefreshControls sets the range and value of this bar, so without the test a redraw would
    // call itself again from here.
    if (filling_) return;
    model_.ScrollTo(value, visibleRows_);
    RefreshControls();
  });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // Qt reports index -1 when the last tab is removed.
    if (filling_ || index < 0) return;
    model_.ChooseTab(tabs_->tabData(index).toInt());
    RebuildList();
    RefreshControls();
  });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_) return;
    PackageDef* p = row >= 0 ? PackageOf(list_->item(row)) : nullptr;
    // A row change to nothing keeps the package the model already has. Only when there is none
    // either does the first package of a non-empty library step in, and the list is rebuilt to
    // show it.
    if (!p) p = model_.package;
    if (!p && model_.Library() && !model_.Library()->packages.empty()) {
      model_.Select(model_.Library()->packages.front().get());
      RebuildList();
    } else {
      model_.package = p;
    }
    model_.ScrollTo(0, visibleRows_);
    RefreshControls();
  });
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // itemChanged is also sent when code sets a check state, so fills must not be taken for a
    // click.
    if (!filling_) OnCheckChanged(list_->row(item));
  });
  if (auto* combo = Item<QComboBox>(kPackageLibraryCombo)) {
    combo->setEditable(false);
    combo->resize(combo->width(), combo->sizeHint().height());
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { OnLibraryChosen(index); });
  }
  if (auto* name = Item<QComboBox>(kPackageNameCombo)) {
    name->resize(name->width(), name->sizeHint().height());
    connect(name, QOverload<int>::of(&QComboBox::activated), this,
            [this, name](int index) { OnRename(FromQt(name->itemText(index)), false); });
    // editingFinished comes on Enter or on loss of focus, so a typed name is applied when the user
    // moves on. This path passes true because the name may be new to the drop-down list, while a
    // picked one is already in it.
    connect(name->lineEdit(), &QLineEdit::editingFinished, this,
            [this, name] { OnRename(FromQt(name->currentText()), true); });
  }
  if (auto* component = Item<QLineEdit>(kPackageComponentName)) component->setReadOnly(true);
  if (auto* count = Item<QLineEdit>(kPackagePinCount))
    connect(count, &QLineEdit::editingFinished, this, [this] { OnPinCount(); });
  // textEdited reports typing but not setText, so RefreshControls can fill these fields without
  // writing back to the model.
  for (int f = 0; f < 4; ++f)
    if (auto* edit = Item<QLineEdit>(kPackageFirstFormat + f))
      connect(edit, &QLineEdit::textEdited, this, [this, f](const QString& text) {
        model_.SetFormatName(f, FromQt(text));
      });
  // The order matters: the combos read the opened model, the tool bar takes its place from the
  // library combo, and RefreshLibrary ends in UpdateButtons, which needs the bar's buttons to
  // exist. LayOut then moves everything to the window's size.
  model_.Open();
  FillLibraryCombo();
  FillNameCombo();
  BuildToolBar();
  RefreshLibrary();
  LayOut();
  return true;
}

// Creates the full set of row widgets once; RefreshControls later shows, hides and fills them, so
// scrolling creates nothing. Places are in dialog units, 14 per row: row 3 has its label at y 72 +
// 42 = 114 and its fields at 112.
void CPackageEditDlg::CreateRows() {
  const QFont font = GetDlgItem(kPackageComponentName) ? GetDlgItem(kPackageComponentName)->font() : this->font();
  for (int r = 0; r < kPackageEditorRows; ++r) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(kPackageRowLabel + r));
    label->setGeometry(UnitsToPixelsX(6), UnitsToPixelsY(72 + 14 * r), UnitsToPixelsX(20), UnitsToPixelsY(8));
    auto* gate = new QComboBox(this);
    gate->setObjectName(QString::number(kPackageRowGate + r));
    // The entry order is a rule shared with RefreshControls: "*" is 0, A to Z are 1 to 26.
    gate->addItem(QStringLiteral("*"));
    for (char c = 'A'; c <= 'Z'; ++c) gate->addItem(QString(QChar(c)));
    gate->setGeometry(UnitsToPixelsX(32), UnitsToPixelsY(70 + 14 * r), UnitsToPixelsX(23), UnitsToPixelsY(13));
    auto* pin = new QComboBox(this);
    pin->setObjectName(QString::number(kPackageRowPin + r));
    pin->setGeometry(UnitsToPixelsX(59), UnitsToPixelsY(70 + 14 * r), UnitsToPixelsX(50), UnitsToPixelsY(13));
    auto* name = new QLineEdit(this);
    name->setObjectName(QString::number(kPackageRowName + r));
    name->setMaxLength(100);
    name->setGeometry(UnitsToPixelsX(113), UnitsToPixelsY(70 + 14 * r), UnitsToPixelsX(30), UnitsToPixelsY(13));
    for (QWidget* w : std::initializer_list<QWidget*>{label, gate, pin, name}) w->setFont(font);
    gate->setToolTip(ToQt(Services::Strings().GetString(20440)));
    pin->setToolTip(ToQt(Services::Strings().GetString(20441)));
    name->setToolTip(ToQt(Services::Strings().GetString(20442)));
    connect(gate, QOverload<int>::of(&QComboBox::activated), this, [this, r, gate](int index) {
      const std::string text = FromQt(gate->itemText(index));
      // The scroll position is read when the signal arrives, not when it is connected, so the row
      // means the pin it shows now. With scroll 5, row 2 changes pin index 7, labelled "Pin 8".
      model_.SetGate(r + model_.scroll, text.empty() ? 0 : text[0]);
    });
    connect(pin, QOverload<int>::of(&QComboBox::activated), this, [this, r](int index) {
      model_.SetComponentPin(r + model_.scroll, index);
      // Whether the gate box is enabled depends on the pin being connected, which this choice may
      // have changed.
      RefreshControls();
    });
    connect(name, &QLineEdit::textEdited, this,
            [this, r](const QString& text) { model_.SetPinName(r + model_.scroll, FromQt(text)); });
  }
}

void CPackageEditDlg::BuildToolBar() {
  bar_ = new QWidget(this);
  bar_->setObjectName(QStringLiteral("PackageToolBar"));
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  for (int command : kBarCommands) {
    auto* button = new QToolButton(bar_);
    button->setObjectName(QString::number(command));
    button->setText(QString::fromLatin1(BarText(command)));
    button->setToolTip(button->text());
    // Clicks go through OnCommand, so they meet the same enabled test as shortcuts do.
    connect(button, &QToolButton::clicked, this, [this, command] { OnCommand(command); });
    row->addWidget(button);
  }
  bar_->adjustSize();
  if (QWidget* combo = GetDlgItem(kPackageLibraryCombo))
    bar_->move(combo->geometry().right() + 6, combo->geometry().center().y() - bar_->height() / 2);
  bar_->show();
}

// Entries are added in library order, so a combo index is also a library index; Save, Save As and
// UpdateButtons use it as such.
void CPackageEditDlg::FillLibraryCombo() {
  auto* combo = Item<QComboBox>(kPackageLibraryCombo);
  if (!combo) return;
  combo->clear();
  for (int i = 0; i < PackageLibraryCount(); ++i) {
    const PackageLibrary* library = GetPackageLibrary(i);
    combo->addItem(ToQt(library->header.fileName + (library->header.writable ? "" : " (Read Only)")));
  }
  // Setting the index from code does not send activated, so OnLibraryChosen is not called by a
  // refill.
  combo->setCurrentIndex(model_.Current());
  if (const PackageLibrary* current = model_.Library())
    combo->setToolTip(QStringLiteral("Current Package File:%1").arg(ToQt(current->header.fileName)));
}

void CPackageEditDlg::FillNameCombo() {
  auto* combo = Item<QComboBox>(kPackageNameCombo);
  if (!combo) return;
  // clear() would also empty the edit field, so the text is kept and put back at the end.
  const QString text = combo->currentText();
  combo->clear();
  for (int i = 0; i < PackageLibraryCount(); ++i)
    for (const auto& p : GetPackageLibrary(i)->packages)
      if (!p->Name.empty() && combo->findText(ToQt(p->Name), Qt::MatchFixedString) < 0) combo->addItem(ToQt(p->Name));
  combo->setEditText(text);
}

// RebuildTabs may choose a filter in the model, which RebuildList then uses to pick the tab, so
// the tabs come first.
void CPackageEditDlg::RefreshLibrary() {
  model_.Refresh(CurrentPlacementComp());
  RebuildTabs();
  RebuildList();
  RefreshControls();
}

// Removing and adding tabs changes the current one, and filling_ keeps those changes from reaching
// ChooseTab. The flag is a plain bool that is cleared at the end, not restored, so the functions
// that set it must run one after another and not inside each other's filling section.
void CPackageEditDlg::RebuildTabs() {
  filling_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  int selected = -1;
  for (const PackageTab& tab : model_.Tabs()) {
    const int index = tabs_->addTab(ToQt(tab.text));
    tabs_->setTabData(index, tab.filter);
    if (tab.filter == model_.tabFilter) selected = index;
  }
  // A filter of 0 means that none is chosen yet; the first tab then supplies it.
  if (model_.tabFilter == 0 && tabs_->count() > 0) {
    model_.tabFilter = tabs_->tabData(0).toInt();
    selected = 0;
  }
  if (selected >= 0) tabs_->setCurrentIndex(selected);
  list_->setVisible(tabs_->count() > 0);
  filling_ = false;
}

void CPackageEditDlg::RebuildList() {
  filling_ = true;
  // The model may hold another filter than the tab shown, so the matching tab is brought forward
  // while the signals are ignored.
  if (model_.tabFilter != 0)
    for (int i = 0; i < tabs_->count(); ++i)
      if (tabs_->tabData(i).toInt() == model_.tabFilter && tabs_->currentIndex() != i) tabs_->setCurrentIndex(i);
  list_->clear();
  int widest = 40;
  for (PackageDef* p : model_.Listed()) {
    auto* item = new QListWidgetItem(ToQt(PackageLabel(*p)));
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(p)));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(p->IsDefault ? Qt::Checked : Qt::Unchecked);
    list_->addItem(item);
    if (p == model_.package) list_->setCurrentItem(item);
    // The 30 pixels leave room beside the text for the check box: a longest label of 90 pixels
    // gives columns 120 wide, and short labels never go below 40.
    widest = std::max(widest, list_->fontMetrics().horizontalAdvance(item->text()) + 30);
  }
  // One column width for all: the widest label.
  list_->setGridSize(QSize(widest, list_->fontMetrics().height() + 4));
  // The row handler is silent while filling_ is set, so the package is put into the model by hand.
  // If the model already has a package that the list does not show, it is kept and no row is
  // current.
  if (!list_->currentItem() && list_->count() > 0 && !model_.package) {
    list_->setCurrentRow(0);
    model_.package = PackageOf(list_->item(0));
  }
  filling_ = false;
  if (auto* count = Item<QLabel>(kPackageCount))
    count->setText(ToQt(MessageText(kPackageCountText, std::to_string(model_.Library() ? model_.Library()->Count() : 0))));
}

// p may be null, as when OnDelete passes on an empty selection; the controls are then hidden. The
// component window follows only if the model accepted p and that window is already open.
void CPackageEditDlg::ShowPackage(PackageDef* p) {
  model_.Select(p);
  RebuildTabs();
  RebuildList();
  if (p && model_.package == p) {
    if (TheCompInfoWnd() && p->Component) ShowComponentInfo(TheCompInfoWnd(), p->Component);
  }
  RefreshControls();
}

// Counts rows from the top until one would pass 4 pixels above the Close button. If that limit
// lies at 130 units, the tests against 84, 98, 112 and 126 pass and 140 fails, so four rows fit.
int CPackageEditDlg::RowsThatFit() const {
  const QWidget* close = GetDlgItem(kCmdClose);
  const int bottom = close ? close->y() - 4 : height();
  int fit = 0;
  while (fit < kPackageEditorRows && UnitsToPixelsY(84 + 14 * fit) <= bottom) ++fit;
  return fit;
}

// Redraws the pin rows and fields from the model and can be called at any time after OnInitDialog
// has made the widgets. It ends with UpdateButtons, so callers need not call that themselves.
void CPackageEditDlg::RefreshControls() {
  filling_ = true;
  PackageDef* p = model_.package;
  const bool writable = model_.Writable();
  const bool gates = p && p->UsesGates;
  for (int id : {20401, 20402, 20403, 20404, 20405, kPackageNameCombo, 20421, 20422, 20423, 20424})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(p != nullptr);
  if (QWidget* w = GetDlgItem(kPackageGateLabel)) w->setVisible(gates);
  visibleRows_ = model_.VisibleRows(RowsThatFit());
  // The number of visible rows may just have changed, so the old scroll position is passed through
  // the model again before any row uses it.
  model_.ScrollTo(model_.scroll, visibleRows_);
  const std::vector<std::string> items = model_.ComponentPinItems();
  for (int r = 0; r < kPackageEditorRows; ++r) {
    // These tests also guard the access to Pins below: a row that passes them has a package and an
    // index below its pin count.
    const bool shown = p && r < visibleRows_ && r + model_.scroll < p->PinCount();
    auto* label = Item<QLabel>(kPackageRowLabel + r);
    auto* gate = Item<QComboBox>(kPackageRowGate + r);
    auto* pin = Item<QComboBox>(kPackageRowPin + r);
    auto* name = Item<QLineEdit>(kPackageRowName + r);
    label->setVisible(shown);
    gate->setVisible(shown && gates);
    pin->setVisible(shown);
    name->setVisible(shown);
    pin->setEnabled(writable);
    name->setEnabled(writable);
    if (!shown) continue;
    const int index = r + model_.scroll;
    const PackagePin& data = p->Pins[static_cast<std::size_t>(index)];
    label->setText(QStringLiteral("Pin %1").arg(index + 1));
    pin->clear();
    for (const std::string& item : items) pin->addItem(ToQt(item));
    pin->setCurrentIndex(model_.ComponentPinItem(index));
    // setText moves the cursor to the end, so a text that already matches is left alone and typing
    // is not disturbed.
    if (name->text() != ToQt(data.PinName)) name->setText(ToQt(data.PinName));
    if (gates) {
      // Maps the stored letter to the entry order of CreateRows: '*' gives 0, 'C' gives 3, 'Z'
      // gives 26. Any other character gives -1, which leaves the box blank.
      const int g = data.Gate == '*' ? 0 : (data.Gate >= 'A' && data.Gate <= 'Z' ? data.Gate - 'A' + 1 : -1);
      gate->setCurrentIndex(g);
      // A pin that is not connected to the component cannot be given a gate, even in a writable
      // library.
      gate->setEnabled(data.ComponentPinIndex != kPackagePinNotConnected && writable);
    }
  }
  // The scroll bar beside the visible rows.
  const int rows = std::max(1, visibleRows_);
  // The height is that of at least one row, even when no row is visible.
  scroll_->setGeometry(UnitsToPixelsX(145), UnitsToPixelsY(70), UnitsToPixelsX(8),
                       UnitsToPixelsY(14 * rows));
  const int pins = p ? p->PinCount() : 0;
  // The largest value puts the last pin in the last visible row: with 20 pins and 8 rows it is 12,
  // and row 7 then shows index 19. When all pins fit, the range is 0 to 0 and the bar is hidden.
  scroll_->setRange(0, std::max(0, pins - visibleRows_));
  scroll_->setPageStep(visibleRows_);
  scroll_->setValue(model_.scroll);
  scroll_->setVisible(p && pins > visibleRows_);
  if (p) {
    if (auto* component = Item<QLineEdit>(kPackageComponentName)) component->setText(ToQt(p->ComponentLabel()));
    if (auto* name = Item<QComboBox>(kPackageNameCombo)) name->setEditText(ToQt(p->Name));
    for (int f = 0; f < 4; ++f)
      if (auto* edit = Item<QLineEdit>(kPackageFirstFormat + f); edit && edit->text() != ToQt(p->FormatNames[f]))
        edit->setText(ToQt(p->FormatNames[f]));
    if (auto* count = Item<QLineEdit>(kPackagePinCount)) count->setText(QString::number(p->PinCount()));
  }
  for (int id : {kPackagePinCount, kPackageNameCombo, 20421, 20422, 20423, 20424})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(writable);
  filling_ = false;
  UpdateButtons();
}

// These states are more than looks: OnCommand refuses a command whose button is disabled, so a
// rule set here also holds for shortcuts.
void CPackageEditDlg::UpdateButtons() {
  const bool any = PackageLibraryCount() > 0;
  const bool writable = any && model_.Writable();
  // A command may have a dialog button, a bar button or both; whichever exists is set.
  auto enable = [this](int id, bool on) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
    if (QToolButton* b = ToolButton(id)) b->setEnabled(on);
  };
  enable(kCmdDeletePackage, model_.package && writable);
  enable(kCmdCopyPackage, model_.package && writable);
  for (int id : {kCmdNewPackage, kCmdNewGatePackage, kCmdFindPackage, kCmdShowComponent}) enable(id, writable);
  enable(kCmdRemoveFile, any);
  enable(kCmdSaveFileAs, any);
  const auto* combo = Item<QComboBox>(kPackageLibraryCombo);
  const PackageLibrary* chosen = combo ? GetPackageLibrary(combo->currentIndex()) : nullptr;
  // Merge and Save go by the library shown in the combo, and both need it to be writable.
  enable(kCmdMergeFile, chosen && chosen->header.writable);
  enable(kCmdPackageSave, chosen && chosen->header.writable);
}

void CPackageEditDlg::LayOut() {
  // The eight bottom buttons spread evenly over the width.
  const int margin = UnitsToPixelsY(4);
  QWidget* first = GetDlgItem(kButtons[0]);
  if (!first) return;
  const int w = first->width(), h = first->height();
  // Eight buttons leave nine gaps, the outer two included. A width of 900 with buttons of 80 gives
  // (900 - 640) / 9 = 28, so the third button starts at 28 + 2 * 108 = 244.
  const int gap = (width() - 8 * w) / 9;
  const int y = height() - margin - h - (HintBar() && HintBar()->Window() ? HintBar()->Window()->height() : 0);
  for (int i = 0; i < 8; ++i)
    if (QWidget* button = GetDlgItem(kButtons[i])) button->move(gap + i * (w + gap), y);
  // A resize event can arrive before OnInitDialog has created these two.
  if (tabs_ && list_) {
    const int left = UnitsToPixelsX(158), top = UnitsToPixelsY(60);
    const int right = width() - UnitsToPixelsX(2);
    tabs_->setGeometry(left, top, std::max(40, right - left), tabs_->sizeHint().height());
    const int bottom = height() - 2 * margin - h;
    list_->setGeometry(left, tabs_->geometry().bottom() + 1, std::max(40, right - left),
                       std::max(20, bottom - tabs_->geometry().bottom() - 1));
  }
  // The height decides how many pin rows fit, so they are worked out again after a move of the
  // bottom buttons.
  if (model_.package) RefreshControls();
}

void CPackageEditDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  // The height holds a whole number of pin rows, 14 to 32 of them.
  const int rowHeight = UnitsToPixelsY(14);
  const int fixed = UnitsToPixelsY(70) + UnitsToPixelsY(4 + 14 + 4);
  // Half a row is added so that the height goes to the nearest whole row. With 2 pixels per unit,
  // fixed is 184 and a row 28: height 700 gives (700 - 184 + 14) / 28 = 18 rows, and snapped is
  // 688.
  const int rows = std::clamp((event->size().height() - fixed + rowHeight / 2) / std::max(1, rowHeight), 14, 32);
  const int snapped = fixed + rows * rowHeight;
  // The call to resize brings a second event whose height equals snapped, and that one does the
  // layout; hence the return. Before the window is visible its size is taken as it is.
  if (event->size().height() != snapped && isVisible()) {
    resize(std::max(width(), minimumWidth()), snapped);
    return;
  }
  LayOut();
}

bool CPackageEditDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Takes shortcut keys before the focused field sees them, but only for this window and its
  // children. While a popup such as an open combo list is up, the keys are left to it.
  if (event->type() == QEvent::KeyPress && widget && (widget == this || isAncestorOf(widget)) &&
      !QApplication::activePopupWidget()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::uint16_t code = HotKeyCodeFromQtKey(key->key(), key->modifiers());
    const std::vector<CommandDef>& rows = CommandTable();
    for (const int command : kShortcutCommands) {
      // Code 0 stands for no usable key and must not be compared with the table.
      if (code == 0) break;
      int row = FindCommandRow(command);
      if (row < 0) continue;
      // A row that borrows another command's keys answers to those.
      if ((rows[static_cast<std::size_t>(row)].windowMask & kCommandAlias) && rows[static_cast<std::size_t>(row)].aliasId)
        row = FindCommandRow(rows[static_cast<std::size_t>(row)].aliasId);
      if (row < 0) continue;
      const CommandDef& def = rows[static_cast<std::size_t>(row)];
      if ((def.key1 && def.key1 == code) || (def.key2 && def.key2 == code)) {
        // The command itself runs, even when the keys came from its alias row. The key counts as
        // used whatever OnCommand returns, so the shortcut of a disabled command does not end up
        // in a text field.
        OnCommand(command);
        return true;
      }
    }
  }
  return CDialog2::eventFilter(watched, event);
}

// --- Commands --------------------------------------------------------------------

bool CPackageEditDlg::OnCommand(int id) {
  // Shortcuts get here without passing through a button, so the enabled state has to be tested at
  // this point. True is returned as for a command that ran, which keeps it from CDialog2.
  if (QWidget* w = GetDlgItem(id); w && !w->isEnabled()) return true;
  if (QToolButton* b = ToolButton(id); b && !b->isEnabled()) return true;
  return commands_.Run(id) || CDialog2::OnCommand(id);
}

// The window's commands, each registered once; a button's state is its
// condition (a disabled button's command does nothing).
void CPackageEditDlg::InstallCommands() {
  CommandHandlers& c = commands_;
  c.On(kCmdNewPackage, [this] { OnNewPackage(false); });
  c.On(kCmdNewGatePackage, [this] { OnNewPackage(true); });
  c.On(kCmdCopyPackage, [this] { OnCopyToComponents(); });
  c.On(kCmdDeletePackage, [this] { OnDelete(); });
  c.On(kCmdFindPackage, [this] { OnFind(); });
  c.On(kCmdNewFile, [this] { OnNewFile(); });
  c.On(kCmdLoadFile, [this] { OnLoadFile(); });
  c.On(kCmdMergeFile, [this] { OnMergeFile(); });
  c.On(kCmdRemoveFile, [this] { OnRemoveFile(); });
  c.On(kCmdPackageSave, [this] {
    if (auto* combo = Item<QComboBox>(kPackageLibraryCombo)) model_.SaveLibrary(combo->currentIndex());
  });
  c.On(kCmdSaveFileAs, [this] { OnSaveAs(); });
  c.On(kCmdShowComponent, [this] { OnShowComponent(); });
  c.On(kCmdClose, [this] { CloseEditor(); });
}

// Returns true when there is nothing to ask or the model accepted the answer, and false when the
// caller should stay. Library indexes taken before the call may no longer fit afterwards, so
// callers look them up again.
bool CPackageEditDlg::AskSaveChanges(int library, bool withCancel) {
  if (!model_.NeedsSaveQuestion(library)) return true;
  const std::string file = GetPackageLibrary(library)->header.fileName;
  const int answer =
      withCancel ? ReportMessage(nullptr, 0, "SmmmmE", kYesNoCancel | kQuestionIcon, " ", "Yes: Save changes.",
                                 "No: Discard changes.", "Cancel: Return to Package editor.", kMsgSavePackageChanges,
                                 file.c_str())
                 : ReportMessage(nullptr, 0, "SmmmE", kYesNo | kQuestionIcon, " ", "Yes: Save changes.",
                                 "No: Discard changes.", kMsgSavePackageChanges, file.c_str());
  // 6 is Yes, 7 is No and 2 is Cancel. Any other answer counts as Cancel where that was offered
  // and as No where it was not, so without a Cancel button an answer of 2 becomes 7.
  if (!model_.AnswerSaveQuestion(library, answer == 6 ? 6 : answer == 7 ? 7 : (withCancel ? 2 : 7))) return false;
  FillLibraryCombo();
  return true;
}

void CPackageEditDlg::CloseEditor() {
  if (QWidget* close = GetDlgItem(kCmdClose)) close->setFocus();  // a pending pin count is taken
  // The question must follow the change of focus, since a pin count taken at that moment can
  // itself be an unsaved change.
  if (!AskSaveChanges(model_.Current(), true)) return;
  model_.Close();
  const std::string warnings = model_.CloseWarnings();
  // The warnings are passed as an argument to "%s", so a percent sign within them is not read as a
  // format.
  if (!warnings.empty()) ReportMessage(nullptr, 0, "sF", 'W', "%s", warnings.c_str());
  EndDialog(kIdOk);
}

void CPackageEditDlg::OnNewPackage(bool gates) {
  const ComponentDef* component = RunFindComponentDialog(this, false, false, model_.componentSearch);
  PackageDef* made = model_.NewPackage(component, gates);
  if (!made) {
    // No package is made when the search ends without a component or with one that has no pins,
    // and that passes silently. The message is kept for a component with pins.
    if (component && component->PinCount() > 0) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return;
  }
  ShowPackage(made);
}

void CPackageEditDlg::OnCopyToComponents() {
  if (!model_.package) return;
  std::vector<ComponentDef*> chosen;
  const ComponentDef* caret = RunFindComponentDialogMulti(this, model_.componentSearch, &chosen);
  // The component under the caret is only remembered for the next search; the copies go to those
  // in chosen.
  if (caret) model_.componentSearch = caret->name;
  if (TheCompInfoWnd() && model_.package->Component) ShowComponentInfo(TheCompInfoWnd(), model_.package->Component);
  // A vector of pointers does not convert to one of pointers to const, so a new one is built from
  // the range.
  const std::vector<PackageDef*> made =
      model_.CopyToComponents(std::vector<const ComponentDef*>(chosen.begin(), chosen.end()));
  if (!made.empty()) ShowPackage(made.back());
}

// Deleting leaves a dead pointer in the list item, so ShowPackage must rebuild the list before
// anything reads it. The name combo is refilled too, as the name may have gone with the package.
void CPackageEditDlg::OnDelete() {
  if (!list_->currentItem()) return;
  model_.DeleteCurrent();
  FillNameCombo();
  ShowPackage(model_.package);
}

void CPackageEditDlg::OnFind() {
  CFindPackageDlg dialog(FindPackageText(), this);
  // OK can also be reached by a double click on the "no items" row, which leaves result null.
  if (dialog.DoModal() != kIdOk || !dialog.result) return;
  FindPackageText() = PackageLabel(*dialog.result);
  // The found package lies in another library, so dropping the current one leaves it alive but can
  // move its index: from 2 to 1 when library 0 goes.
  if (FindPackageLibraryOfPackage(dialog.result) != model_.Current()) {
    AskSaveChanges(model_.Current(), false);
    // The answer may have dropped the current library: looked up again.
    const int library = FindPackageLibraryOfPackage(dialog.result);
    if (library < 0) return;
    model_.SwitchLibrary(library);
    FillLibraryCombo();
  }
  ShowPackage(dialog.result);
}

void CPackageEditDlg::OnNewFile() {
  // The path goes in as a suggestion and comes back as the user's choice.
  std::string path = ProgramFolder() + "/New";
  if (RunFileDialog(0, this, ProgramFolder().c_str(), path, kPackageFileFilter, nullptr, "New Package", 1, nullptr) != 1 ||
      path.empty())
    return;
  // Asked after the file dialog, so cancelling that one leaves the current library untouched and
  // asks nothing. There is no Cancel here, and the result is not needed.
  AskSaveChanges(model_.Current(), false);
  model_.NewLibraryFile(path);
  FillLibraryCombo();
  RefreshLibrary();
}

void CPackageEditDlg::OnLoadFile() {
  std::string path;
  if (RunFileDialog(1, this, ProgramFolder().c_str(), path, kPackageFileFilter, nullptr, "Load Package", 0, nullptr) != 1 ||
      path.empty())
    return;
  AskSaveChanges(model_.Current(), false);
  model_.LoadLibraryFile(path);
  FillLibraryCombo();
  RefreshLibrary();
  // The loaded packages may bring names the combo does not have yet.
  FillNameCombo();
}

void CPackageEditDlg::OnMergeFile() {
  std::string path;
  if (RunFileDialog(1, this, ProgramFolder().c_str(), path, kPackageFileFilter, nullptr, "Merge Package", 0, nullptr) != 1 ||
      path.empty())
    return;
  // Qt stacks override cursors, so a return placed between this call and the restore would leave
  // the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  model_.MergeLibraryFile(path);
  QApplication::restoreOverrideCursor();
  FillNameCombo();
  ShowPackage(model_.package);
}

void CPackageEditDlg::OnRemoveFile() {
  // With at least one library open, the name of the current one can be read below.
  if (PackageLibraryCount() == 0) return;
  const std::string file = model_.Library()->header.fileName;
  if (ReportMessage(nullptr, 0, "SE", kOkCancel | kQuestionIcon, kMsgRemovePackageFile, file.c_str()) != kIdOk) return;
  model_.RemoveCurrentLibrary();
  FillLibraryCombo();
  RefreshLibrary();
}

void CPackageEditDlg::OnSaveAs() {
  auto* combo = Item<QComboBox>(kPackageLibraryCombo);
  // The library shown in the combo is saved; -1 stands for a missing combo and relies on
  // GetPackageLibrary giving null for it.
  const int index = combo ? combo->currentIndex() : -1;
  PackageLibrary* library = GetPackageLibrary(index);
  if (!library) return;
  std::string path = library->header.fileName;
  if (RunFileDialog(0, this, ProgramFolder().c_str(), path, kPackageFileFilter, nullptr, "Save Package File as", 1,
                    nullptr) != 1)
    return;
  model_.SaveLibraryAs(index, path);
  FillLibraryCombo();
  UpdateButtons();
}

// Opens the component window if needed, where ShowPackage just updates one that is already open.
void CPackageEditDlg::OnShowComponent() {
  if (!model_.package || !model_.package->Component) return;
  ShowComponentInfo(OpenComponentInfoWindow(nullptr), model_.package->Component);
}

void CPackageEditDlg::OnLibraryChosen(int index) {
  const PackageLibrary* chosen = GetPackageLibrary(index);
  // activated is also sent when the entry already shown is picked again; nothing is to be done
  // then.
  if (index == model_.Current() || !chosen) return;
  // The name is copied before the question because both the index and the pointer may be out of
  // date after it. If the name is not found, the -1 is raised to library 0.
  const std::string file = chosen->header.fileName;
  AskSaveChanges(model_.Current(), false);
  // The answer may have dropped the current library, moving the chosen one.
  model_.SwitchLibrary(std::max(0, FindPackageLibrary(file.c_str())));
  FillLibraryCombo();
  RefreshLibrary();
}

void CPackageEditDlg::OnCheckChanged(int row) {
  QListWidgetItem* item = list_->item(row);
  PackageDef* p = PackageOf(item);
  if (!p) return;
  // The tick is a request that the model may turn down, so the boxes are afterwards set from the
  // flags in the packages.
  model_.SetDefault(p, item->checkState() == Qt::Checked);
  // Every item shows its package's flag again (set back when read-only).
  filling_ = true;
  for (int i = 0; i < list_->count(); ++i)
    if (PackageDef* other = PackageOf(list_->item(i)))
      list_->item(i)->setCheckState(other->IsDefault ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
}

void CPackageEditDlg::OnPinCount() {
  if (filling_ || !model_.package) return;
  auto* edit = Item<QLineEdit>(kPackagePinCount);
  bool ok = false;
  const int count = edit ? edit->text().trimmed().toInt(&ok) : 0;
  // Text that is not a whole number, such as "12a", is not applied, and the refresh puts the
  // model's count back in the field. Spaces around a number do no harm.
  if (ok) model_.SetPinCount(count);
  RefreshControls();
}

void CPackageEditDlg::OnRename(const std::string& name, bool addToList) {
  if (filling_ || !model_.package) return;
  if (model_.Rename(name)) {
    // The pointer is held across both rebuilds and put back, so the renamed package stays the
    // selected one.
    PackageDef* p = model_.package;
    RebuildTabs();
    RebuildList();
    model_.package = p;
  }
  if (auto* combo = Item<QComboBox>(kPackageNameCombo);
      addToList && combo && !name.empty() && combo->findText(ToQt(name), Qt::MatchFixedString) < 0) {
    filling_ = true;
    combo->addItem(ToQt(name));
    // The first item added to an empty combo becomes current and can change the text, so the typed
    // name is set again.
    combo->setEditText(ToQt(name));
    filling_ = false;
  }
}

// --- Find package ------------------------------------------------------------------

CFindPackageDlg::CFindPackageDlg(const std::string& initial, QWidget* parent)
    : CDialog2(kPackageFindTemplate, parent, &FindPackagePositionStore()), text(initial.substr(0, 50)) {}

bool CFindPackageDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* ok = Item<QPushButton>(kIdOk)) ok->setEnabled(false);
  if (auto* file = Item<QLineEdit>(1697)) file->setReadOnly(true);
  auto* list = Item<QListWidget>(109);
  if (list) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list, &QListWidget::currentRowChanged, this, [this] { ShowFile(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  }
  if (auto* edit = Item<QLineEdit>(116)) {
    edit->setMaxLength(50);
    // Connected before setText, so that the starting text fills the list through the same path as
    // typing.
    connect(edit, &QLineEdit::textChanged, this, [this] { Fill(); });
    edit->setText(ToQt(text));
    edit->setFocus();
    edit->selectAll();
  }
  if (list && list->count() > 0) list->setCurrentRow(0);
  return false;
}

bool CFindPackageDlg::OnCommand(int id) { return CDialog2::OnCommand(id); }

void CFindPackageDlg::Fill() {
  auto* list = Item<QListWidget>(109);
  auto* edit = Item<QLineEdit>(116);
  if (!list || !edit) return;
  // The trimmed text is stored in the member, so it follows the field while the dialog is open.
  text = FromQt(edit->text().trimmed());
  list->clear();
  for (PackageDef* p : FindPackages(text)) {
    auto* item = new QListWidgetItem(ToQt(PackageLabel(*p)));
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(p)));
    list->addItem(item);
  }
  const bool found = list->count() > 0;
  // This row carries no package, so PackageOf gives null for it: the file field goes blank and OK
  // is disabled.
  if (!found) list->addItem(QString::fromLatin1(kNoItemsFound));
  if (auto* ok = Item<QPushButton>(kIdOk)) ok->setEnabled(found);
  list->setCurrentRow(0);
  ShowFile();
}

// The owning library is looked up from the package itself, since the matches may come from several
// files.
void CFindPackageDlg::ShowFile() {
  auto* list = Item<QListWidget>(109);
  auto* file = Item<QLineEdit>(1697);
  if (!list || !file) return;
  const PackageDef* p = PackageOf(list->currentItem());
  const int library = p ? FindPackageLibraryOfPackage(p) : -1;
  file->setText(library >= 0 ? ToQt(GetPackageLibrary(library)->header.fileName) : QString());
}

// The result is set before the base class ends the dialog, because OnFind reads it once DoModal
// has returned.
void CFindPackageDlg::OnOK() {
  auto* list = Item<QListWidget>(109);
  result = list ? PackageOf(list->currentItem()) : nullptr;
  CDialog2::OnOK();
}

// --- Installing --------------------------------------------------------------------

void RunPackageEditorWindow() {
  // The dialog lives on the stack; DoModal holds this function until the window is closed.
  CPackageEditDlg dialog(QApplication::activeWindow());
  dialog.DoModal();
}

// Registers the functions through which other code opens these windows, so it has to run before
// they are first asked for. The lambdas capture nothing and stay valid after the return.
void InstallLibraryDialogs() {
  SetPackageEditorRunner(RunPackageEditorWindow);
  SetFindComponentRunner([] { RunFindComponentDialog(nullptr, true, true, ""); });
  SetMenuComponentPreviewer([](const ComponentDef* def) { ShowComponentPreview(def); });
}

}  // namespace orvx
