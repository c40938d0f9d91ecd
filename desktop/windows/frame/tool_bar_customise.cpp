/*
 * Builds the property pages that choose which tool bar buttons, bars and palettes are shown, and
 * the editor that draws button pictures pixel by pixel. A command page lists the entries of its
 * model's working set; every list item stores its entry index, which leads to a command row and
 * from there to its picture and texts. Show and hide choices go through the model, which OK or
 * Cancel then finishes. Pixels and picture numbers are written straight to the shared tables
 * instead. Derived pages add their own controls through AddControls, which runs before the lists
 * are first filled.
 */
#include "desktop/windows/frame/tool_bar_customise.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "shell/bars/prompt_text.h"
#include "shell/bars/tool_bar_rules.h"
#include "shell/bars/toolbar_sections.h"
#include "shell/prefs/shortcuts.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_tool_bars.h"

namespace orvx {
namespace {

// The picture is drawn at offset 3, so 7 extra pixels leave a margin of 3 at the left and top and
// 4 at the right and bottom. A 16-pixel side would become 23.
constexpr int kFramedWidth = kButtonImageWidth + 7, kFramedHeight = kButtonImageHeight + 7;
constexpr int kItemHeight = 26;

// Red sits in the lowest byte: 0xFF8040 is red 64, green 128, blue 255. A higher byte is ignored.
QColor ColourOf(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// The reverse of ColourOf; the alpha value is dropped.
std::uint32_t ValueOf(QColor colour) {
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}

// The pixel colour a picture shows: transparent ones show the face.
std::uint32_t Shown(std::uint32_t pixel, std::uint32_t face) {
  return pixel == kTransparentPixel ? face : pixel;
}

QListWidget* MakeImageList(QWidget* parent, int id) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::number(id));
  list->setIconSize(QSize(kFramedWidth, kFramedHeight));
  // Lets the view measure one item for all, so items must share one height; both lists give theirs
  // kItemHeight.
  list->setUniformItemSizes(true);
  return list;
}

QPushButton* MakeButton(QWidget* parent, int id, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::number(id));
  // In a dialog, Enter would otherwise press an auto-default button, for instance while a name is
  // being typed.
  button->setAutoDefault(false);
  return button;
}

// The text a command is listed by: the short name of its prompt, else its
// row's label or keyword.
QString CommandLabel(int row) {
  // An out-of-range row gives an empty label. A component button without a name is numbered from
  // 1, so the first reads "Component button 1".
  const std::vector<CommandDef>& rows = CommandTable();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
  const CommandDef& r = rows[static_cast<std::size_t>(row)];
  if (IsComponentButton(r.id)) {
    const std::string& name = ComponentButtonNames()[static_cast<std::size_t>(r.id - kFirstComponentButton)];
    return QString::fromStdString(name.empty() ? std::string("Component button ") +
                                                     std::to_string(r.id - kFirstComponentButton + 1)
                                               : name);
  }
  char prompt[512];
  PromptTextForId(prompt, sizeof prompt, r.id);
  // The short name after the prompt's first line end, as the tool tip
  // shows it; else the whole first line.
  std::string text = prompt;
  // "Open a file\nOpen" gives "Open"; with nothing after the line end, "Open a file\n" gives "Open
  // a file".
  if (const std::size_t end = text.find('\n'); end != std::string::npos)
    text = end + 1 < text.size() ? text.substr(end + 1) : text.substr(0, end);
  if (text.empty()) text = r.label && r.label[0] ? r.label : r.keyword;
  return QString::fromStdString(text);
}

// The hint of a listed command: its prompt and its shortcut ("%s %s"); a
// component button's component label, or prompt 14220 when none matches.
QString CommandHint(int row) {
  // Only the first prompt line is kept, and the shortcut follows after a space if there is one:
  // "Open a file\nOpen" with Ctrl+O gives "Open a file Ctrl+O".
  const std::vector<CommandDef>& rows = CommandTable();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
  const std::int32_t id = rows[static_cast<std::size_t>(row)].id;
  char text[300];
  if (IsComponentButton(id)) {
    ComponentButtonText(id, text, sizeof text);
    return QString::fromUtf8(text);
  }
  PromptTextForId(text, sizeof text, id);
  std::string hint = text;
  if (const std::size_t end = hint.find('\n'); end != std::string::npos) hint.resize(end);
  char shortcut[64];
  CommandShortcutText(id, shortcut, sizeof shortcut, 0);
  if (shortcut[0]) hint += std::string(" ") + shortcut;
  return QString::fromStdString(hint);
}

QIcon NumberIcon(int imageNumber, bool follow) {
  ButtonImage image;
  // Starts again from a fresh picture after a failure, so nothing half-made is shown.
  if (!MakeButtonImage(image, imageNumber, follow)) image = ButtonImage();
  return QIcon(FramedButtonPixmap(image));
}

// A palette slot may be null; it then counts as having no components.
int PaletteItemCount(int i) {
  CComponentPaletteBar* palette = ComponentPalettes()[static_cast<std::size_t>(i)];
  return palette ? static_cast<int>(palette->Items().size()) : 0;
}

}  // namespace

// Transparent pixels are turned into the present face colour here, so the result has to be made
// again when that colour changes.
QPixmap FramedButtonPixmap(const ButtonImage& image) {
  const std::uint32_t face = CurrentButtonColors().face;
  QImage framed(kFramedWidth, kFramedHeight, QImage::Format_RGB32);
  framed.fill(ColourOf(face));
  for (int y = 0; y < kButtonImageHeight; ++y)
    for (int x = 0; x < kButtonImageWidth; ++x)
      framed.setPixelColor(x + 3, y + 3, ColourOf(Shown(image.At(x, y), face)));
  return QPixmap::fromImage(framed);
}

// Leaves `bitmap` untouched when it returns false. Pixels are stored row by row from the top: with
// a width of 16, column 2 of row 1 is at index 18.
bool ClipboardBitmap(ButtonBitmap& bitmap) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasImage()) return false;
  const QImage image = qvariant_cast<QImage>(data->imageData());
  if (image.isNull()) return false;
  bitmap.width = image.width();
  bitmap.height = image.height();
  bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x)
      bitmap.pixels[static_cast<std::size_t>(y * bitmap.width + x)] = ValueOf(image.pixelColor(x, y));
  return true;
}

// ---- Preview and swatch

ButtonImagePreview::ButtonImagePreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(kPicturePreview));
  // Six screen pixels for each framed pixel, plus the 2-pixel border that PictureRect takes off on
  // each side.
  setMinimumSize(kFramedWidth * 6 + 4, kFramedHeight * 6 + 4);
}

QRect ButtonImagePreview::PictureRect() const { return rect().adjusted(2, 2, -2, -2); }

// Draws the framed picture enlarged, cell by cell. The picture is asked for at every paint, so the
// preview follows the selection; without one only the face colour is drawn.
void ButtonImagePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::uint32_t face = CurrentButtonColors().face;
  painter.fillRect(rect(), ColourOf(face));
  const QRect area = PictureRect();
  const ButtonImage* picture = image ? image() : nullptr;
  const double w = area.width() / static_cast<double>(kFramedWidth),
               h = area.height() / static_cast<double>(kFramedHeight);
  for (int y = 0; y < kFramedHeight; ++y)
    for (int x = 0; x < kFramedWidth; ++x) {
      // Takes off the 3-pixel margin; cells that fall outside the picture afterwards belong to the
      // frame.
      const int px = x - 3, py = y - 3;
      const bool inside = px >= 0 && px < kButtonImageWidth && py >= 0 && py < kButtonImageHeight;
      const std::uint32_t value = inside && picture ? Shown(picture->At(px, py), face) : face;
      // A cell ends one pixel before the next one starts, both computed from the same product, so
      // rounding leaves neither gaps nor overlaps. At 6.5 pixels a cell, the first covers 0 to 5
      // and the second 6 to 12.
      const QRect cell(QPoint(area.left() + static_cast<int>(x * w), area.top() + static_cast<int>(y * h)),
                       QPoint(area.left() + static_cast<int>((x + 1) * w) - 1,
                              area.top() + static_cast<int>((y + 1) * h) - 1));
      painter.fillRect(cell, ColourOf(value));
    }
  painter.setPen(Qt::black);
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
  // reduced to keep it inside.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Turns a mouse position into a picture pixel and hands it to paintPixel; points that PreviewPixel
// rejects are ignored. During a drag, further moves within the same cell are skipped, because each
// paint also refreshes icons. A fresh click paints even if the cell is the same.
void ButtonImagePreview::PaintAt(QPoint point, bool moving) {
  const QRect area = PictureRect();
  const int r[4] = {area.left(), area.top(), area.width(), area.height()};
  int column = 0, row = 0;
  if (!PreviewPixel(point.x(), point.y(), r, &column, &row)) return;
  if (moving && column == lastColumn_ && row == lastRow_) return;
  lastColumn_ = column;
  lastRow_ = row;
  if (paintPixel) paintPixel(column, row);
  update();
}

void ButtonImagePreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Forgets the last cell, so a press outside the picture followed by a drag into it paints the
  // first cell reached.
  lastColumn_ = lastRow_ = -1;
  PaintAt(event->position().toPoint(), false);
}

void ButtonImagePreview::mouseMoveEvent(QMouseEvent* event) {
  // A move event has no button of its own; the set of held buttons tells whether this is a drag.
  if (event->buttons() & Qt::LeftButton) PaintAt(event->position().toPoint(), true);
}

ColourSwatch::ColourSwatch(QWidget* parent) : QPushButton(parent) {
  setObjectName(QString::number(kColourChooser));
  setAutoDefault(false);
  setToolTip(QStringLiteral("Painting colour"));
  SetColour(0);
  connect(this, &QPushButton::clicked, this, [this] {
    // The dialog works on a copy, so leaving it without accepting keeps the present colour.
    ColorValue chosen = colour_;
    if (ShowColorDialog(this, &chosen, false, false) == 1) SetColour(chosen);
  });
}

void ColourSwatch::SetColour(std::uint32_t colour) {
  // Keeps the three colour bytes only, the layout that ColourOf reads.
  colour_ = colour & 0xFFFFFF;
  QPixmap swatch(24, 14);
  swatch.fill(ColourOf(colour_));
  setIcon(QIcon(swatch));
}

// ---- The bar pages

CCommandBarPage::CCommandBarPage(int templateId, const std::string& caption)
    : CPropertyPage2(templateId, caption) {}

// The model comes first because the lists and AddControls read from it. The groups are added
// before their signal is connected, and the first selection is made last, when all handlers and
// controls exist.
bool CCommandBarPage::OnInitDialog() {
  model_ = MakeModel();
  auto* row = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Groups"), this));
  groups_ = new QListWidget(this);
  groups_->setObjectName(QString::number(kGroupsList));
  groups_->setToolTip(QStringLiteral("Groups"));
  left->addWidget(groups_);
  row->addLayout(left, 1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(new QLabel(QStringLiteral("Buttons"), this));
  commands_ = MakeImageList(this, kCommandList);
  middle->addWidget(commands_);
  row->addLayout(middle, 2);
  auto* right = new QVBoxLayout;
  show_ = new QCheckBox(QStringLiteral("Show"), this);
  show_->setObjectName(QString::number(kShowCheck));
  right->addWidget(show_);
  QPushButton* showAll = MakeButton(this, kShowAllButton, "Show All");
  QPushButton* hideAll = MakeButton(this, kHideAllButton, "Hide All");
  QPushButton* defaults = MakeButton(this, kDefaultsButton, "Defaults");
  QPushButton* image = MakeButton(this, kButtonImageButton, "Button Image...");
  for (QPushButton* b : {showAll, hideAll, defaults, image}) right->addWidget(b);
  AddControls(right);
  right->addStretch(1);
  row->addLayout(right, 1);

  for (int group : model_->Groups()) {
    char name[128];
    LoadResText(name, sizeof name, CommandGroupNameId(group));
    auto* item = new QListWidgetItem(QString::fromUtf8(name), groups_);
    item->setData(Qt::UserRole, group);
  }
  connect(groups_, &QListWidget::currentRowChanged, this, [this] { FillCommandList(); });
  connect(commands_, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) OnCommandSelected();
  });
  // Ticking an item's box does not by itself select the item, so it is made current first;
  // OnShowToggled acts on the current entry. The signal also reports changes made by code, which
  // are ignored while filling_ is set.
  connect(commands_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_) return;
    commands_->setCurrentItem(item);
    OnShowToggled(item->checkState() == Qt::Checked);
  });
  connect(show_, &QCheckBox::clicked, this, [this](bool on) { OnShowToggled(on); });
  connect(showAll, &QPushButton::clicked, this, [this] {
    model_->ShowAll();
    RefreshChecks();
  });
  connect(hideAll, &QPushButton::clicked, this, [this] {
    model_->HideAll();
    RefreshChecks();
  });
  connect(defaults, &QPushButton::clicked, this, [this] {
    model_->Defaults();
    RefreshPictures();
    RefreshChecks();
  });
  connect(image, &QPushButton::clicked, this, [this] { EditSelectedImage(); });
  const int last = LastToolBarPageGroup();
  // The remembered row may come from a page with more groups; a row that does not exist here falls
  // back to the first.
  groups_->setCurrentRow(last >= 0 && last < groups_->count() ? last : 0);
  // The row-change signal normally fills the list. This covers the case where the selection did
  // not change and no signal came.
  if (groups_->count() > 0 && commands_->count() == 0) FillCommandList();
  return true;
}

// Gives the index into the model's working entries, not the row in the list; the two differ as
// soon as a group does not start at entry 0. -1 means that nothing is selected.
int CCommandBarPage::SelectedEntry() const {
  const QListWidgetItem* item = commands_ ? commands_->currentItem() : nullptr;
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

// The group has to be selected first, because that refills the command list which the second loop
// searches.
void CCommandBarPage::SelectGroupAndEntry(int group, int entry) {
  for (int i = 0; i < groups_->count(); ++i)
    if (groups_->item(i)->data(Qt::UserRole).toInt() == group) groups_->setCurrentRow(i);
  for (int i = 0; i < commands_->count(); ++i)
    if (commands_->item(i)->data(Qt::UserRole).toInt() == entry) commands_->setCurrentRow(i);
}

// Rebuilds the command list for the selected group. While filling_ is set, neither clearing the
// list nor ticking the new items reaches the handlers, which would otherwise take them for the
// user's changes.
void CCommandBarPage::FillCommandList() {
  filling_ = true;
  commands_->clear();
  const QListWidgetItem* group = groups_->currentItem();
  if (group) {
    const std::vector<ToolButtonEntry>& working = model_->Working();
    for (int entry : model_->EntriesOfGroup(group->data(Qt::UserRole).toInt())) {
      const ToolButtonEntry& e = working[static_cast<std::size_t>(entry)];
      auto* item = new QListWidgetItem(NumberIcon(e.row, true), CommandLabel(e.row), commands_);
      item->setData(Qt::UserRole, entry);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(e.shown ? Qt::Checked : Qt::Unchecked);
      item->setSizeHint(QSize(item->sizeHint().width(), kItemHeight));
      item->setToolTip(CommandHint(e.row));
    }
  }
  filling_ = false;
  if (commands_->count() > 0) commands_->setCurrentRow(0);
  // Called directly as well, because an empty list sends no selection signal and the controls
  // would keep the state of the previous group.
  OnCommandSelected();
}

// Mirrors the selected entry in the Show box; with no entry the box is off and unticked. Derived
// pages extend this to update their own controls.
void CCommandBarPage::OnCommandSelected() {
  const int entry = SelectedEntry();
  show_->setEnabled(entry >= 0);
  const QSignalBlocker block(show_);
  show_->setChecked(entry >= 0 && model_->Working()[static_cast<std::size_t>(entry)].shown != 0);
}

// Only the model is changed here; RefreshChecks then reads the ticks back from it, so the list and
// the Show box agree.
void CCommandBarPage::OnShowToggled(bool on) {
  const int entry = SelectedEntry();
  if (entry < 0) return;
  model_->SetShown(entry, on);
  RefreshChecks();
  setWindowModified(true);
}

// Also marks the page as changed, which Show All, Hide All and Defaults rely on.
void CCommandBarPage::RefreshChecks() {
  filling_ = true;
  const std::vector<ToolButtonEntry>& working = model_->Working();
  for (int i = 0; i < commands_->count(); ++i) {
    const int entry = commands_->item(i)->data(Qt::UserRole).toInt();
    commands_->item(i)->setCheckState(working[static_cast<std::size_t>(entry)].shown ? Qt::Checked
                                                                                     : Qt::Unchecked);
  }
  filling_ = false;
  OnCommandSelected();
  setWindowModified(true);
}

void CCommandBarPage::RefreshPictures() {
  const std::vector<ToolButtonEntry>& working = model_->Working();
  for (int i = 0; i < commands_->count(); ++i) {
    const int entry = commands_->item(i)->data(Qt::UserRole).toInt();
    const int row = working[static_cast<std::size_t>(entry)].row;
    commands_->item(i)->setIcon(NumberIcon(row, true));
    commands_->item(i)->setText(CommandLabel(row));
  }
}

// Works on the command table itself, not on the model's working entries.
void CCommandBarPage::EditSelectedImage() {
  const int entry = SelectedEntry();
  if (entry < 0) return;
  const int row = model_->Working()[static_cast<std::size_t>(entry)].row;
  std::vector<CommandDef>& rows = CommandTable();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
  CommandDef& r = rows[static_cast<std::size_t>(row)];
  // Image -1 means that the row uses the picture of its own number. For row 40 the editor then
  // opens at 40; choosing 52 stores 52, and choosing 40 again stores -1. A negative answer changes
  // nothing.
  const int chosen = EditButtonImage(r.image == -1 ? row : r.image, this);
  if (chosen >= 0) r.image = chosen == row ? -1 : chosen;
  // Drawn pixels stay whichever way the editor ended.
  RefreshPictures();
  BarsChanged();
}

// Remembers the group by its row in the list for the next page that opens; Cancel leaves the
// remembered row alone.
void CCommandBarPage::OnOK() {
  LastToolBarPageGroup() = groups_ ? groups_->currentRow() : 0;
  model_->Ok();
}

void CCommandBarPage::OnCancel() { model_->Cancel(); }

// ---- Main bars

CMainToolBarsPage::CMainToolBarsPage(CMainFrame* frame)
    : CCommandBarPage(10189, "Main Tool Bars"), frame_(frame) {}

// The flags are refreshed from the frame before they are read. Without a frame the model starts
// with every bar flagged 0.
std::unique_ptr<ToolBarPageModel> CMainToolBarsPage::MakeModel() {
  std::array<int, kMainToolBarCount> shown{};
  if (frame_) {
    RefreshMainBarShownFlags(*frame_);
    shown = MainBarShownFlags(*frame_);
  }
  return std::make_unique<MainToolBarsPageModel>(shown);
}

// Runs inside the base class's OnInitDialog, after the model is made and before a group is
// selected, so OnCommandSelected finds these controls ready.
void CMainToolBarsPage::AddControls(QLayout* column) {
  barVisible_ = new QCheckBox(QStringLiteral("Show this tool bar"), this);
  barVisible_->setObjectName(QString::number(kBarVisibleCheck));
  column->addWidget(barVisible_);
  nameLabel_ = new QLabel(QStringLiteral("Component name:"), this);
  name_ = new QLineEdit(this);
  name_->setObjectName(QString::number(kComponentName));
  browse_ = MakeButton(this, kBrowseComponent, "Browse...");
  preview_ = new ButtonImagePreview(this);
  swatch_ = new ColourSwatch(this);
  fill_ = MakeButton(this, kFillButton, "Fill");
  paste_ = MakeButton(this, kPasteButton, "Paste");
  for (QWidget* w :
       std::initializer_list<QWidget*>{nameLabel_, name_, browse_, preview_, swatch_, fill_, paste_})
    column->addWidget(w);
  // The preview gets a way to ask for the picture, not a pointer to one, so it follows each change
  // of selection.
  preview_->image = [this]() -> const ButtonImage* { return SelectedPicture(); };
  preview_->paintPixel = [this](int column, int row) { PaintPixel(column, row, swatch_->Colour()); };
  connect(barVisible_, &QCheckBox::clicked, this, [this](bool on) {
    if (const QListWidgetItem* group = Groups()->currentItem())
      Main().SetBarShown(group->data(Qt::UserRole).toInt(), on);
    setWindowModified(true);
  });
  connect(name_, &QLineEdit::editingFinished, this, [this] { StoreName(); });
  // Offers the component names of all loaded libraries and starts at the present name. indexOf
  // gives -1 for an unknown name, which the maximum turns into the first item.
  connect(browse_, &QPushButton::clicked, this, [this] {
    const int button = Main().ComponentButton(SelectedEntry());
    if (button < 0) return;
    QStringList names;
    for (int i = 0; i < ComponentLibraryCount(); ++i)
      if (ComponentLibrary* library = GetComponentLibrary(i))
        for (const auto& def : library->definitions) names << QString::fromStdString(def->name);
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, QStringLiteral("Component"), QStringLiteral("Component:"), names,
                              std::max<int>(0, static_cast<int>(names.indexOf(name_->text()))), false, &ok);
    if (!ok || chosen.isEmpty()) return;
    name_->setText(chosen);
    // Setting the text from code does not send editingFinished, so the name is stored explicitly.
    StoreName();
  });
  connect(fill_, &QPushButton::clicked, this, [this] { Fill(); });
  connect(paste_, &QPushButton::clicked, this, [this] {
    ButtonBitmap bitmap;
    if (ClipboardBitmap(bitmap)) Paste(bitmap);
  });
  // Paste is offered while the clipboard holds a bitmap.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { OnCommandSelected(); });
}

// Points into the shared component button pictures, so writing through it changes the stored
// picture at once. The button number is used as an index only after Paintable has accepted the
// entry.
ButtonImage* CMainToolBarsPage::SelectedPicture() {
  const int entry = SelectedEntry();
  if (!Main().Paintable(entry)) return nullptr;
  return &ComponentButtonImages()[static_cast<std::size_t>(Main().ComponentButton(entry))];
}

// Shows the controls that fit the selected entry: name, Browse, Fill and Paste for any component
// button, preview and swatch only if its picture can be painted.
void CMainToolBarsPage::OnCommandSelected() {
  CCommandBarPage::OnCommandSelected();
  // Until AddControls has run, only the base class's part can be done.
  if (!name_) return;
  const int entry = SelectedEntry();
  const int button = Main().ComponentButton(entry);
  const bool component = button >= 0, paintable = Main().Paintable(entry);
  for (QWidget* w : std::initializer_list<QWidget*>{nameLabel_, name_, browse_, fill_, paste_})
    w->setVisible(component);
  preview_->setVisible(paintable);
  swatch_->setVisible(paintable);
  fill_->setEnabled(paintable);
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  // Runs again whenever the clipboard changes, so the button follows what can be pasted.
  paste_->setEnabled(paintable && clip && clip->hasImage());
  if (component) name_->setText(QString::fromStdString(Main().Name(button)));
  if (const QListWidgetItem* group = Groups()->currentItem()) {
    // Keeps the box silent while it is set to match the group. A group number outside the main
    // bars has no bar to show, so the box is disabled and unticked.
    const QSignalBlocker block(barVisible_);
    const int g = group->data(Qt::UserRole).toInt();
    barVisible_->setEnabled(g >= 0 && g < kMainToolBarCount);
    barVisible_->setChecked(g >= 0 && g < kMainToolBarCount &&
                            Main().BarShown()[static_cast<std::size_t>(g)] != 0);
  }
  preview_->update();
}

// Stores the name without surrounding spaces. An unchanged name returns early, so merely leaving
// the field does not mark the page as changed.
void CMainToolBarsPage::StoreName() {
  const int button = Main().ComponentButton(SelectedEntry());
  if (button < 0) return;
  const std::string text = name_->text().trimmed().toStdString();
  if (Main().Name(button) == text) return;
  Main().Name(button) = text;
  setWindowModified(true);
}

// Writes one pixel into the stored picture. The preview needs no update here, because PaintAt asks
// for one after calling this.
void CMainToolBarsPage::PaintPixel(int column, int row, std::uint32_t colour) {
  ButtonImage* picture = SelectedPicture();
  if (!picture) return;
  picture->At(column, row) = colour;
  RefreshPictures();
  setWindowModified(true);
}

void CMainToolBarsPage::Fill() {
  ButtonImage* picture = SelectedPicture();
  if (!picture) return;
  picture->fill(swatch_->Colour());
  RefreshPictures();
  // Fill does not come through the preview's own mouse handling, so the preview has to be told to
  // redraw; Paste does the same.
  preview_->update();
  setWindowModified(true);
}

void CMainToolBarsPage::Paste(const ButtonBitmap& bitmap) {
  ButtonImage* picture = SelectedPicture();
  if (!picture) return;
  PastePixels(*picture, bitmap);
  RefreshPictures();
  preview_->update();
  setWindowModified(true);
}

// A name still being typed is stored first, so it is checked too. Every check comes before the
// base class's OnOK: with an unknown component the page returns with nothing committed.
void CMainToolBarsPage::OnOK() {
  StoreName();
  const int unknown = Main().FirstUnknownComponent(
      [](const std::string& name) { return FindComponentDef(name.c_str()) != nullptr; });
  if (unknown >= 0) {
    // The sheet stays open on the button whose name finds nothing.
    if (CPropertySheet2* sheet = GetParentSheet()) {
      // The user may have pressed OK on another page, so this one is brought forward before its
      // button is selected.
      for (int i = 0; i < sheet->PageCount(); ++i)
        if (sheet->Page(i) == this) sheet->SetActivePage(i);
      sheet->SetAbortClose();
    }
    const int entry = ComponentButtonEntry(unknown);
    SelectGroupAndEntry(kComponentButtonGroup, entry);
    ReportMessage(nullptr, 0, "PE", WindowOf(this), kMsgUnknownComponentButton, Main().Name(unknown).c_str());
    return;
  }
  CCommandBarPage::OnOK();
  // The shown flags go to the frame only after the model has accepted the page.
  if (frame_) SetMainBarShownFlags(*frame_, Main().BarShown());
  BarsChanged();
}

// Reads the bar flags after the model's Cancel and sends them to the frame by the same route as
// OK, then rebuilds the images.
void CMainToolBarsPage::OnCancel() {
  CCommandBarPage::OnCancel();
  if (frame_) SetMainBarShownFlags(*frame_, Main().BarShown());
  BarsChanged();
}

// The names are resolved before the images are rebuilt. Names can be resolved without a frame, but
// images need one.
void CMainToolBarsPage::BarsChanged() {
  ResolveComponentButtons();
  if (frame_) RebuildMainToolBarImages(*frame_);
}

// ---- Window kinds' default bars

namespace {
const char* KindName(int kind) {
  switch (kind) {
    case 1:
      return "Circuit";
    case 2:
      return "Text";
    case 3:
      return "Model Library";
    case 5:
      return "Plot";
    case 6:
      return "Monte Carlo";
    case 7:
      return "3D Plot";
    case 12:
      return "Performance";
    default:
      return "Window";
  }
}

// Puts the kind's name before the shared caption text, as in "Circuit " followed by string 20026.
// Kinds without a name of their own read "Window".
std::string WindowPageCaption(int kind) {
  char caption[128];
  LoadResText(caption, sizeof caption, 20026);
  return std::string(KindName(kind)) + " " + caption;
}
}  // namespace

CWindowToolBarPage::CWindowToolBarPage(int kind)
    : CCommandBarPage(10187, WindowPageCaption(kind)), kind_(kind) {}

// The model is given a view of the kind's own entry table, not a copy made here. A missing table
// gives a view of length 0, whatever its count says.
std::unique_ptr<ToolBarPageModel> CWindowToolBarPage::MakeModel() {
  const ToolBarIdInfo table = ToolBarIdTable(kind_);
  return std::make_unique<ToolBarPageModel>(
      kind_,
      std::span<ToolButtonEntry>(table.entries, static_cast<std::size_t>(table.entries ? table.count : 0)));
}

void CWindowToolBarPage::AddControls(QLayout* column) {
  column->addWidget(new QLabel(QStringLiteral("Side of the window:"), this));
  const struct {
    int side, id;
    const char* text;
  } radios[] = {{kToolBarTop, kSideTop, "Top"},
                {kToolBarLeft, kSideLeft, "Left"},
                {kToolBarRight, kSideRight, "Right"},
                {kToolBarBottom, kSideBottom, "Bottom"}};
  // Kept for OnCancel, and kept as found even if it is out of range.
  sideAtOpening_ = ToolBarSideOf(kind_);
  for (const auto& r : radios) {
    auto* radio = new QRadioButton(QString::fromUtf8(r.text), this);
    radio->setObjectName(QString::number(r.id));
    column->addWidget(radio);
    // The side value doubles as the index, so the four sides must stay within 0 to 3.
    sides_[static_cast<std::size_t>(r.side)] = radio;
    connect(radio, &QRadioButton::clicked, this, [this] { setWindowModified(true); });
  }
  // A stored side outside 0 to 3 is shown as Top. Ticking the button from code does not send
  // clicked, so the page is not marked as changed.
  const int side = sideAtOpening_ >= 0 && sideAtOpening_ < 4 ? sideAtOpening_ : kToolBarTop;
  sides_[static_cast<std::size_t>(side)]->setChecked(true);
}

void CWindowToolBarPage::OnOK() {
  CCommandBarPage::OnOK();
  // Bottom is the answer when none of the other three is ticked, so its button is not asked.
  int side = kToolBarBottom;
  for (int s : {kToolBarTop, kToolBarLeft, kToolBarRight})
    if (sides_[static_cast<std::size_t>(s)]->isChecked()) side = s;
  ToolBarSideOf(kind_) = side;
}

void CWindowToolBarPage::OnCancel() {
  CCommandBarPage::OnCancel();
  // Also takes back a side that an earlier OnOK of this page has stored.
  ToolBarSideOf(kind_) = sideAtOpening_;
}

// ---- Palettes

CPaletteNamesPage::CPaletteNamesPage() : CPropertyPage2(10188, "Component Palettes") {}

// Takes two snapshots for Cancel: the name settings, and each palette's title and visibility. The
// settings are kept apart because they need not equal the titles.
bool CPaletteNamesPage::OnInitDialog() {
  savedSettings_ = Settings().paletteNames;
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Visible"), this), 0, 1);
  for (int i = 0; i < kPaletteCount; ++i) {
    CComponentPaletteBar* palette = ComponentPalettes()[static_cast<std::size_t>(i)];
    PaletteChoice& saved = saved_[static_cast<std::size_t>(i)];
    saved.name = palette ? palette->GetTitle() : std::string();
    saved.shown = palette && palette->isVisible();
    auto* name = new QLineEdit(QString::fromStdString(saved.name), this);
    name->setObjectName(QString::number(kFirstPaletteNameEdit + i));
    auto* shown = new QCheckBox(this);
    shown->setObjectName(QString::number(kFirstPaletteShownCheck + i));
    shown->setChecked(saved.shown);
    // A palette without components has nothing to show.
    shown->setEnabled(PaletteItemCount(i) > 0);
    connect(name, &QLineEdit::textEdited, this, [this] { setWindowModified(true); });
    connect(shown, &QCheckBox::clicked, this, [this] { setWindowModified(true); });
    grid->addWidget(name, i + 1, 0);
    grid->addWidget(shown, i + 1, 1);
    names_[static_cast<std::size_t>(i)] = name;
    shown_[static_cast<std::size_t>(i)] = shown;
  }
  grid->setRowStretch(kPaletteCount + 1, 1);
  return true;
}

// Serves both ways out: OnOK passes the edited choices, OnCancel the saved ones. Missing palettes
// are skipped, and an empty name leaves the title as it is.
void CPaletteNamesPage::Apply(const std::array<PaletteChoice, 9>& choices) {
  for (int i = 0; i < kPaletteCount; ++i) {
    CComponentPaletteBar* palette = ComponentPalettes()[static_cast<std::size_t>(i)];
    if (!palette) continue;
    const PaletteChoice& c = choices[static_cast<std::size_t>(i)];
    // The name is a setting too: the next start titles the palette so.
    if (!c.name.empty() && c.name != palette->GetTitle()) {
      palette->SetTitle(c.name);
      // Stores the title as the palette reports it after the change, not the typed text.
      Settings().paletteNames[static_cast<std::size_t>(i)] = palette->GetTitle();
    }
    // Sent only when the palette's visibility differs from the wanted one. The command ids run in
    // palette order, so palette 0 uses kCmdComponentPalette1 itself.
    if (palette->isVisible() != c.shown) OnPaletteCommand(kCmdComponentPalette1 + i);
  }
}

void CPaletteNamesPage::OnOK() {
  std::array<PaletteChoice, 9> choices;
  for (int i = 0; i < kPaletteCount; ++i) {
    choices[static_cast<std::size_t>(i)].name = names_[static_cast<std::size_t>(i)]->text().toStdString();
    choices[static_cast<std::size_t>(i)].shown = shown_[static_cast<std::size_t>(i)]->isChecked();
  }
  Apply(choices);
}

void CPaletteNamesPage::OnCancel() {
  Apply(saved_);
  // Has to follow Apply, which writes a setting for each title it puts back, even where the
  // setting held something else before.
  Settings().paletteNames = savedSettings_;
}

// The list of kinds sets the order of the pages, with 6 last. A kind without an entry table gets
// no page.
void AddToolBarPages(CPropertySheet2& sheet, CMainFrame* frame) {
  sheet.AddPage(new CMainToolBarsPage(frame));
  for (int kind : {1, 2, 3, 5, 7, 12, 6})
    if (ToolBarIdTable(kind).entries) sheet.AddPage(new CWindowToolBarPage(kind));
  sheet.AddPage(new CPaletteNamesPage);
}

// ---- Button editor

CButtonEditorDlg::CButtonEditorDlg(int imageNumber, QWidget* parent)
    : CDialog2(static_cast<PointI*>(nullptr)), chosen_(imageNumber) {
  // Giving the flags along with the parent keeps this a window of its own; setting the parent
  // alone would turn it into a child inside the parent.
  setParent(parent, windowFlags() | Qt::Dialog);
  setWindowTitle(QStringLiteral("Button Editor"));
}

// Builds the editor and connects the handlers, then fills the list with the picture given to the
// constructor selected.
bool CButtonEditorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  auto* row = new QHBoxLayout;
  list_ = MakeImageList(this, kCommandList);
  row->addWidget(list_, 2);
  auto* right = new QVBoxLayout;
  preview_ = new ButtonImagePreview(this);
  swatch_ = new ColourSwatch(this);
  new_ = MakeButton(this, kEditorNew, "New");
  copy_ = MakeButton(this, kEditorCopy, "Copy");
  delete_ = MakeButton(this, kEditorDelete, "Delete");
  fill_ = MakeButton(this, kFillButton, "Fill");
  paste_ = MakeButton(this, kPasteButton, "Paste");
  for (QWidget* w : std::initializer_list<QWidget*>{preview_, swatch_, new_, copy_, delete_, fill_, paste_})
    right->addWidget(w);
  right->addStretch(1);
  row->addLayout(right, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { EndDialog(kIdOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { EndDialog(kIdCancel); });
  column->addWidget(buttons);
  // The preview draws shown_, a copy that Repaint refreshes, and not the stored pixels; every edit
  // must therefore end in Repaint.
  preview_->image = [this]() -> const ButtonImage* { return &shown_; };
  preview_->paintPixel = [this](int c, int r) { PaintPixel(c, r, swatch_->Colour()); };
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    // chosen_ has to be updated before the two calls below, which both work from it.
    if (const QListWidgetItem* item = list_->currentItem()) chosen_ = item->data(Qt::UserRole).toInt();
    Repaint();
    UpdateButtons();
  });
  connect(new_, &QPushButton::clicked, this, [this] { NewImage(); });
  connect(copy_, &QPushButton::clicked, this, [this] { CopyImage(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteImage(); });
  connect(fill_, &QPushButton::clicked, this, [this] { Fill(); });
  connect(paste_, &QPushButton::clicked, this, [this] {
    ButtonBitmap bitmap;
    if (ClipboardBitmap(bitmap)) Paste(bitmap);
  });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateButtons(); });
  FillList(chosen_);
  return true;
}

// Signals are blocked because clearing the list would move chosen_ about. The last lines therefore
// do by hand what the selection handler would do. If `select` is not in the list, the first item
// is taken.
void CButtonEditorDlg::FillList(int select) {
  const QSignalBlocker block(list_);
  list_->clear();
  int selectRow = 0;
  for (int number : EditorImageNumbers()) {
    // Numbers from kUserBitmapBase up are user images counted from 1, so the base itself reads
    // "User image 1"; lower numbers are command rows.
    const QString text = number >= kUserBitmapBase
                             ? QStringLiteral("User image %1").arg(number - kUserBitmapBase + 1)
                             : CommandLabel(number);
    auto* item = new QListWidgetItem(NumberIcon(number, false), text, list_);
    item->setData(Qt::UserRole, number);
    item->setSizeHint(QSize(item->sizeHint().width(), kItemHeight));
    if (number == select) selectRow = list_->count() - 1;
  }
  if (list_->count() > 0) list_->setCurrentRow(selectRow);
  chosen_ = list_->currentItem() ? list_->currentItem()->data(Qt::UserRole).toInt() : -1;
  Repaint();
  UpdateButtons();
}

// Any selected picture can be copied, but only user images can be deleted. Fill, Paste and the
// swatch also need a picture that EditableImage accepts.
void CButtonEditorDlg::UpdateButtons() {
  const bool selected = list_->currentItem() != nullptr;
  const bool editable = selected && EditableImage(chosen_);
  delete_->setEnabled(selected && chosen_ >= kUserBitmapBase);
  copy_->setEnabled(selected);
  fill_->setEnabled(editable);
  swatch_->setEnabled(editable);
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  paste_->setEnabled(editable && clip && clip->hasImage());
}

void CButtonEditorDlg::Repaint() {
  // With no picture to load, a fresh one replaces the copy, so the previous picture does not stay
  // in the preview.
  if (chosen_ < 0 || !ImageOfNumber(chosen_, shown_)) shown_ = ButtonImage();
  if (QListWidgetItem* item = list_->currentItem()) item->setIcon(NumberIcon(chosen_, false));
  preview_->update();
}

// A negative number means that no image was made; the list and the selection then stay as they
// are.
void CButtonEditorDlg::NewImage() {
  const int number = orvx::NewUserImage();
  if (number >= 0) FillList(number);
}

void CButtonEditorDlg::CopyImage() {
  if (!list_->currentItem()) return;
  // The copy is selected at once, so the edits that follow go to it and not to the original.
  const int number = CopyToNewUserImage(chosen_);
  if (number >= 0) FillList(number);
}

// The list holds one item per editor number in the same order, so a list row also indexes the
// numbers.
void CButtonEditorDlg::DeleteImage() {
  if (!list_->currentItem() || chosen_ < kUserBitmapBase) return;
  const int row = list_->currentRow();
  if (!DeleteUserButtonImage(chosen_)) return;
  // The item above the deleted one takes the selection.
  const std::vector<int> numbers = EditorImageNumbers();
  // The numbers were read again after the deletion: deleting row 2 selects row 1, deleting row 0
  // selects the new first one, and an empty list gives -1.
  const int above =
      row > 0 ? numbers[static_cast<std::size_t>(row - 1)] : (numbers.empty() ? -1 : numbers.front());
  FillList(above);
}

// Changes the stored pixels directly, so ending the dialog with Cancel does not bring the old ones
// back. Nothing happens when the picture has no editable pixels.
void CButtonEditorDlg::Fill() {
  ButtonImage* pixels = list_->currentItem() ? EditableImagePixels(chosen_) : nullptr;
  if (!pixels) return;
  pixels->fill(swatch_->Colour());
  Repaint();
}

void CButtonEditorDlg::Paste(const ButtonBitmap& bitmap) {
  ButtonImage* pixels = list_->currentItem() ? EditableImagePixels(chosen_) : nullptr;
  if (!pixels) return;
  PastePixels(*pixels, bitmap);
  Repaint();
}

void CButtonEditorDlg::PaintPixel(int column, int row, std::uint32_t colour) {
  ButtonImage* pixels = list_->currentItem() ? EditableImagePixels(chosen_) : nullptr;
  if (!pixels) return;
  pixels->At(column, row) = colour;
  // Reloads the preview's copy and the list icon from the stored pixels, so both show the new
  // pixel.
  Repaint();
}

// Returns -1 unless the dialog ended with OK. An empty list also gives -1, so callers take any
// negative number as no choice.
int EditButtonImage(int imageNumber, QWidget* parent) {
  CButtonEditorDlg dialog(imageNumber, parent);
  return dialog.DoModal() == kIdOk ? dialog.Chosen() : -1;
}

}  // namespace orvx
