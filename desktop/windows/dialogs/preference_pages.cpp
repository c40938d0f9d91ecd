#include "desktop/windows/dialogs/preference_pages.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/gui/dialog_host.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/spin_edit.h"
#include "shell/prefs/rainbow_colors.h"

namespace orvx {
namespace {

constexpr int kGridCell = 18;

// A frame for a colour grid: the first cell placed below textRows rows of
// text buttons, sized to hold the whole grid.
QWidget* GridHost(QWidget* parent, int textRows) {
  auto* host = new QWidget(parent);
  const int pitch = QFontMetrics(parent->font()).lineSpacing() + 8;
  auto* cell = new QPushButton(host);
  cell->setObjectName(QString::number(kColorGridFirstBase));
  cell->setGeometry(4, 4 + textRows * pitch, kGridCell, kGridCell);
  host->setFixedSize(8 * kGridCell + 8, 4 + textRows * pitch + 8 * kGridCell + 4);
  return host;
}

QPushButton* Button(QWidget* parent, int id, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// ---------------------------------------------------------------- styles

CPrefStylePage::CPrefStylePage() : CColorFontPage(kPrefStyleTemplate) { SetCaption("Styles"); }

void CPrefStylePage::AddStyleElements() {
  entries_.clear();
  for (NamedTextStyle& style : TextStyles()) AddEntry(style.name, &style.font);
}

bool CPrefStylePage::OnInitDialog() {
  AddStyleElements();
  saved_ = TextStyles();
  CColorFontPage::OnInitDialog();
  // The grid chooses the colours; the page's own colour button goes.
  if (QWidget* colour = findChild<QWidget*>(QString::number(kColorFontColourButton))) colour->hide();
  if (auto* reset = findChild<QPushButton*>(QString::number(kStyleReset))) reset->setText("Reset");
  auto* grid = qobject_cast<QGridLayout*>(layout());
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Name", this));
  name_ = new QLineEdit(this);
  name_->setObjectName(QString::number(kStyleNameEdit));
  row->addWidget(name_, 1);
  QPushButton* add = Button(this, kStyleNew, "New");
  QPushButton* remove = Button(this, kStyleDelete, "Delete");
  row->addWidget(add);
  row->addWidget(remove);
  QWidget* host = GridHost(this, 1);
  if (grid) {
    const int at = grid->rowCount();
    grid->addLayout(row, at, 0, 1, grid->columnCount());
    grid->addWidget(host, at + 1, 0, 1, grid->columnCount(), Qt::AlignLeft);
  }
  connect(add, &QPushButton::clicked, this, [this] { OnNew(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(name_, &QLineEdit::textEdited, this, [this] { OnNameChanged(); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { OnNameChanged(); });
  if (QListWidget* list = EntryList())
    connect(list, &QListWidget::currentRowChanged, this, [this] {
      ShowName();
      grid_.Redraw();
    });
  ColorButtonState::Binding b;
  b.owner = host;
  b.records = {[this] { return static_cast<int>(entries_.size()); },
               [this](int i) { return entries_[static_cast<std::size_t>(i)].font->colour; },
               [this](int i, ColorValue c) { entries_[static_cast<std::size_t>(i)].font->colour = c; }};
  b.effects = true;
  grid_.ownerSelection = [this] { return CurrentEntry(); };
  grid_.commandSink = [this](int) { setWindowModified(true); };
  grid_.Bind(b);
  ShowName();
  grid_.SetEnabled(!entries_.empty());
  return true;
}

void CPrefStylePage::ShowName() {
  if (!name_) return;
  const int current = CurrentEntry();
  const bool any = current >= 0 && current < static_cast<int>(TextStyles().size());
  const QString text =
      any ? QString::fromStdString(TextStyles()[static_cast<std::size_t>(current)].name) : QString();
  if (name_->text() != text) name_->setText(text);
  name_->setEnabled(any);
}

void CPrefStylePage::OnNameChanged() {
  const int current = CurrentEntry();
  if (!name_ || current < 0 || current >= static_cast<int>(TextStyles().size())) return;
  const std::string text = name_->text().toStdString();
  NamedTextStyle& style = TextStyles()[static_cast<std::size_t>(current)];
  if (text == style.name) return;
  setWindowModified(true);
  style.name = text;
  entries_[static_cast<std::size_t>(current)].name = text;
  if (QListWidget* list = EntryList())
    if (QListWidgetItem* item = list->item(current)) item->setText(name_->text());
}

void CPrefStylePage::CommitElements() {
  const int current = CurrentEntry();
  if (current >= 0 && current < static_cast<int>(entries_.size()))
    StoreFont(*entries_[static_cast<std::size_t>(current)].font);
}

void CPrefStylePage::RebuildStyleList(int select) {
  // The styles may have moved in memory: the elements point at them anew.
  AddStyleElements();
  ReloadEntries(select < 0 ? 0 : select);
  const bool any = !TextStyles().empty();
  grid_.SetEnabled(any);
  grid_.Redraw();
  ShowName();
}

void CPrefStylePage::OnNew() {
  CommitElements();
  NamedTextStyle style;
  style.font.SetDefault();
  style.font.colour = 0;
  style.name = "New Style";
  TextStyles().push_back(style);
  RebuildStyleList(static_cast<int>(TextStyles().size()) - 1);
  setWindowModified(true);
}

void CPrefStylePage::OnDelete() {
  const int current = CurrentEntry();
  if (current < 0 || current >= static_cast<int>(TextStyles().size())) return;
  CommitElements();
  TextStyles().erase(TextStyles().begin() + current);
  RebuildStyleList(current > 0 ? current - 1 : 0);
  setWindowModified(true);
}

void CPrefStylePage::OnReset() {
  ResetTextStyles();
  RebuildStyleList(0);
}

void CPrefStylePage::OnOK() { CommitElements(); }

void CPrefStylePage::OnCancel() {
  TextStyles().clear();
  for (const NamedTextStyle& style : saved_) TextStyles().push_back(style);
  AddStyleElements();
}

// ---------------------------------------------------------------- sliders

CPrefSliderPage::CPrefSliderPage() : CPropertyPage2(kPrefSliderTemplate, "Sliders") {}

bool CPrefSliderPage::OnInitDialog() {
  auto* column = new QVBoxLayout(this);
  auto* show = new QCheckBox("Show Slider", this);
  show->setObjectName(QString::number(kSliderShowCheck));
  column->addWidget(show);
  auto* stepRow = new QHBoxLayout;
  stepRow->addWidget(new QLabel("Step size (%)", this));
  step_ = new QLineEdit(this);
  step_->setObjectName(QString::number(kSliderStepEdit));
  stepRow->addWidget(step_);
  column->addLayout(stepRow);
  auto* buttons = new QHBoxLayout;
  QPushButton* font = Button(this, kSliderFontButton, "Font...");
  QPushButton* format = Button(this, kSliderFormatButton, "Format...");
  buttons->addWidget(font);
  buttons->addWidget(format);
  column->addLayout(buttons);
  auto* side = new QGroupBox("Position", this);
  auto* sides = new QVBoxLayout(side);
  const char* names[] = {"Left", "Top", "Right", "Bottom", "Float"};
  for (int id = kSliderDockLeft; id <= kSliderDockFloat; ++id) {
    auto* radio = new QRadioButton(names[id - kSliderDockLeft], side);
    radio->setObjectName(QString::number(id));
    sides->addWidget(radio);
  }
  column->addWidget(side);
  QPushButton* defaults = Button(this, kSliderDefaults, "Defaults");
  column->addWidget(defaults, 0, Qt::AlignLeft);
  column->addStretch();
  connect(show, &QCheckBox::clicked, this, [this] { setWindowModified(true); });
  connect(font, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(format, &QPushButton::clicked, this, [this] { OnFormat(); });
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  ShowSettings();
  saved_ = SliderDefaults();
  return true;
}

void CPrefSliderPage::ShowSettings() {
  const SliderPreferences& s = SliderDefaults();
  if (auto* show = findChild<QCheckBox*>(QString::number(kSliderShowCheck)))
    show->setChecked(s.showSlider != 0);
  if (step_ && step_->text().toStdString() != s.stepText) step_->setText(QString::fromStdString(s.stepText));
  for (int id = kSliderDockLeft; id <= kSliderDockFloat; ++id)
    if (auto* radio = findChild<QRadioButton*>(QString::number(id))) radio->setChecked(s.dockSide == id);
}

void CPrefSliderPage::OnFont() {
  if (DialogHost().EditFont(this, &SliderDefaults().font)) setWindowModified(true);
}

void CPrefSliderPage::OnFormat() {
  CSpinEditDlg dialog(this, &SliderDefaults().format, kSpinEditTemplate);
  if (dialog.DoModal() == kIdOk) setWindowModified(true);
}

void CPrefSliderPage::OnDefaults() {
  ResetSliderDefaults();
  ShowSettings();
  setWindowModified(true);
}

void CPrefSliderPage::OnOK() {
  SliderPreferences& s = SliderDefaults();
  if (auto* show = findChild<QCheckBox*>(QString::number(kSliderShowCheck))) s.showSlider = show->isChecked();
  if (step_) s.stepText = step_->text().toStdString();
  s.dockSide = 0;
  for (int id = kSliderDockLeft; id <= kSliderDockFloat; ++id)
    if (auto* radio = findChild<QRadioButton*>(QString::number(id)); radio && radio->isChecked()) {
      s.dockSide = id;
      break;
    }
}

void CPrefSliderPage::OnCancel() { SliderDefaults() = saved_; }

// ---------------------------------------------------------------- rainbow

RainbowListBox::RainbowListBox(QWidget* parent) : CListBox2(parent) {
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
}

void RainbowListBox::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focus) {
  if (item < 0 || item >= count()) return;
  const int quarter = rect.width() / 4;
  const QRect number(rect.left(), rect.top(), quarter, rect.height());
  const QPalette& colours = palette();
  painter.fillRect(number, selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Base));
  painter.setPen(selected ? colours.color(QPalette::HighlightedText) : colours.color(QPalette::Text));
  painter.drawText(number.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::number(item + 1));
  const auto colour = static_cast<ColorValue>(this->item(item)->data(Qt::UserRole).toLongLong());
  painter.fillRect(QRect(rect.left() + quarter, rect.top(), rect.width() - quarter, rect.height()),
                   ToQColor(colour & 0xFFFFFF));
  if (focus) painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

CPrefRainbowPage::CPrefRainbowPage() : CPropertyPage2(kPrefRainbowTemplate, "Rainbow Colors") {}

bool CPrefRainbowPage::OnInitDialog() {
  auto* row = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  list_ = new RainbowListBox(this);
  list_->setObjectName(QString::number(kRainbowList));
  left->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  QPushButton* up = Button(this, kRainbowUp, "Up");
  QPushButton* down = Button(this, kRainbowDown, "Down");
  QPushButton* add = Button(this, kRainbowAdd, "Add");
  QPushButton* remove = Button(this, kRainbowDelete, "Delete");
  QPushButton* defaults = Button(this, kRainbowDefaults, "Defaults");
  for (QPushButton* b : {up, down, add, remove, defaults}) buttons->addWidget(b);
  left->addLayout(buttons);
  row->addLayout(left, 1);
  QWidget* host = GridHost(this, 1);
  row->addWidget(host, 0, Qt::AlignTop);
  connect(up, &QPushButton::clicked, this, [this] { OnUp(); });
  connect(down, &QPushButton::clicked, this, [this] { OnDown(); });
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  // A dragged entry puts the working list in the list's new order.
  connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
    ReadListOrder();
    setWindowModified(true);
    list_->viewport()->update();
  });
  grid_.Attach(host, &current_, kColorGridFirstBase, false);
  grid_.commandSink = [this](int id) { OnGridChoice(id); };
  working_ = saved_ = RainbowColors();
  FillColorList();
  EnableButtons();
  return true;
}

int CPrefRainbowPage::Selected() const {
  if (!list_ || list_->selectedItems().isEmpty()) return -1;
  return list_->row(list_->selectedItems().front());
}

void CPrefRainbowPage::FillColorList() {
  if (!list_) return;
  const int remembered = Selected();
  {
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (ColorValue colour : working_) {
      char text[16];
      std::snprintf(text, sizeof text, "%x", colour);
      ListBoxAddStringData(list_, text, colour);
    }
  }
  int select = remembered < 0 ? 0 : remembered;
  if (select >= list_->count()) select = list_->count() - 1;
  if (select >= 0) list_->setCurrentRow(select);
  OnSelectionChanged();
}

void CPrefRainbowPage::EnableButtons() {
  const bool any = !working_.empty();
  for (int id : {kRainbowUp, kRainbowDown, kRainbowDelete})
    if (QWidget* b = findChild<QWidget*>(QString::number(id))) b->setEnabled(any);
}

void CPrefRainbowPage::OnSelectionChanged() {
  const int selected = Selected();
  if (selected >= 0 && selected < static_cast<int>(working_.size()))
    current_ = working_[static_cast<std::size_t>(selected)];
  grid_.Redraw();
}

void CPrefRainbowPage::OnGridChoice(int id) {
  if (id < kColorGridFirstBase || id > kColorGridFirstBase + kColorButtonMore ||
      id == kColorGridFirstBase + kColorButtonNone)
    return;
  const int selected = Selected();
  if (selected < 0 || selected >= static_cast<int>(working_.size())) return;
  working_[static_cast<std::size_t>(selected)] = current_;
  if (QListWidgetItem* item = list_->item(selected)) {
    item->setData(Qt::UserRole, static_cast<qlonglong>(current_));
    char text[16];
    std::snprintf(text, sizeof text, "%x", current_);
    item->setText(text);
  }
  list_->viewport()->update();
  setWindowModified(true);
}

void CPrefRainbowPage::OnAdd() {
  const int selected = Selected();
  int at = 0;
  if (selected >= 0) {
    at = selected + 1;
    working_.insert(working_.begin() + at, current_);
  } else {
    working_.push_back(current_);
  }
  FillColorList();
  list_->setCurrentRow(at);
  EnableButtons();
  setWindowModified(true);
}

void CPrefRainbowPage::OnDelete() {
  const int selected = Selected();
  if (selected < 0 || selected >= static_cast<int>(working_.size())) return;
  working_.erase(working_.begin() + selected);
  setWindowModified(true);
  FillColorList();
  EnableButtons();
}

void CPrefRainbowPage::OnUp() {
  const int selected = Selected();
  if (selected > 0) {
    ListBoxMoveItem(list_, selected - 1, selected);
    list_->setCurrentRow(selected - 1);
  }
  ReadListOrder();
  setWindowModified(true);
}

void CPrefRainbowPage::OnDown() {
  const int selected = Selected();
  if (selected >= 0 && selected + 1 < list_->count()) {
    ListBoxMoveItem(list_, selected + 1, selected);
    list_->setCurrentRow(selected + 1);
  }
  ReadListOrder();
  setWindowModified(true);
}

void CPrefRainbowPage::ReadListOrder() {
  working_.clear();
  for (int i = 0; i < list_->count(); ++i)
    working_.push_back(static_cast<ColorValue>(list_->item(i)->data(Qt::UserRole).toLongLong()));
}

void CPrefRainbowPage::OnDefaults() {
  working_.assign(DefaultRainbow().begin(), DefaultRainbow().end());
  FillColorList();
  EnableButtons();
  setWindowModified(true);
}

void CPrefRainbowPage::OnOK() { SetRainbowColors(working_); }

void CPrefRainbowPage::OnCancel() { SetRainbowColors(saved_); }

}  // namespace orvx
