/*
 * Edits the objects of a shape in place through a list, a tool bar and rows of number fields, next
 * to a small pin-count prompt and a picture chooser. The list row, the index in shape_.objects and
 * current_ must agree. Typed text stays pending under focusedField_ until ApplyPending writes it
 * to the current object, so it has to run before the selection or the scroll position changes.
 * fieldsLive_ is switched off while code changes the controls, so that their signals are not taken
 * for the user's. Close puts back the editor defaults borrowed on opening, but keeps the edits.
 */
#include "desktop/library_windows/object_edit_dlg.h"

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/services/picture_decoder.h"
#include "core/utilities/small_dialogs.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/draw_support.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/library/shape_edit_session.h"
#include "schematic/library/shape_geometry.h"
#include "desktop/library_windows/shape_insert_dialogs.h"
#include "shell/bars/command_pictures.h"

namespace orvx {

namespace {

// Indexed by pin style, 0 to 4, in the same order as the strip's cells and the commands from
// kCmdPinStyleFirst up.
constexpr const char* kPinStyleNames[] = {"None", "Clock", "Inv", "InvClock", "Line"};

// The strip's five cells as pictures, the first pixel's colour (the
// button face) see-through; none when the strip is missing.
std::vector<QIcon> PinStyleIcons() {
  std::unique_ptr<CBitmap> strip;
  if (!LoadBitmapResource(&strip, kPinStylesBitmap)) return {};
  const auto* bitmap = dynamic_cast<const CImageBitmap*>(strip.get());
  // Below five pixels the cell width would come out as 0 and there would be no first pixel to
  // read.
  if (!bitmap || bitmap->image.width() < 5 || bitmap->image.height() <= 0) return {};
  // The division drops a remainder: a strip 83 pixels wide gives cells of 16, the third starts at
  // 32, and the last 3 pixels go unused.
  const int width = bitmap->image.width() / 5, height = bitmap->image.height();
  std::vector<QIcon> icons;
  for (int style = 0; style < 5; ++style) {
    // The format needs an alpha channel, since the value 0 written below stands for a fully
    // transparent pixel only there.
    QImage cell = bitmap->image.copy(style * width, 0, width, height).convertToFormat(QImage::Format_ARGB32);
    const QRgb face = cell.pixel(0, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (cell.pixel(x, y) == face) cell.setPixel(x, y, 0);
    icons.emplace_back(QPixmap::fromImage(cell));
  }
  return icons;
}

// The order here is the order of the buttons on the tool bar.
constexpr int kShapeTools[] = {17570, 17571, 17569, 17572, 17603, 17568, 17588, 17600, 17601,
                               17604, 17587, 17605, 17606, 17607, 17608, 17609, 17610, 17611,
                               17612, 17613, 17614, 17615, 17616, 17617, 17618};
// A subset of the shape tools. OnCommand checks against the same table, so a command left out here
// gets no button and is not taken as a tool in title block mode either.
constexpr int kTitleBlockTools[] = {17570, 17571, 17569, 17572, 17568, 17588, 17600, 17601, 17604, 17587};

// One point for the whole program run, handed by address to CDialog2 by both kinds of object list.
PointI& ObjectListPosition() {
  static PointI position{-1, -1};
  return position;
}

// A command without a row in the kind table gives an empty label, not null, so the result can go
// straight to the button.
const char* ToolLabel(int command) {
  for (int i = 0; i < kShapeKindRowCount; ++i)
    if (ShapeKindTable()[i].command == command) return ShapeKindTable()[i].keyword;
  return "";
}

std::string Describe(const ShapeObject& object) { return ObjectDescription(object, 256); }

bool IsPolygon(const ShapeObject& object) {
  return object.kind == kKindPolyOpen || object.kind == kKindPolyClosed;
}

}  // namespace

// Works on a copy of the colour and writes fill and rect only after every check has passed, so a
// false return leaves the caller's values as they were.
bool ChoosePictureFill(QWidget* owner, std::int32_t& fill, Rect& rect) {
  ColorValue colour = static_cast<ColorValue>(fill);
  int ownSize = 0;
  if (RunFillEffects(owner, &colour, kFillEffectsPictures, &ownSize) != 1) return false;
  if (!(colour & FillEffectFlag)) return false;
  // With the flag bit removed, the rest of the colour is the entry number in the fill table.
  const int entry = static_cast<int>(colour & ~FillEffectFlag);
  const FillRecord* record = GetFillPattern(entry);
  if (!record || record->kind != kFillPicture || record->pictureFile.empty()) return false;
  fill = static_cast<std::int32_t>(colour);
  // The picture's size replaces the rectangle's when the user asked for it or when the rectangle
  // is empty in both directions. From 5,5,25,25 a picture of 40 by -30 gives 5,5,45,35: the top
  // left stays, and abs keeps a negative size from turning the rectangle over. If the picture
  // can't be had, the rectangle stays and the choice still counts.
  if (ownSize || (rect.left == rect.right && rect.top == rect.bottom))
    if (std::shared_ptr<DecodedPicture> picture = GetFillPicture(entry)) {
      rect.right = rect.left + std::abs(picture->width);
      rect.bottom = rect.top + std::abs(picture->height);
    }
  return true;
}

CShapeBlockDlg::CShapeBlockDlg(QWidget* parent) : CDialog2(kBlockPinsTemplate, parent) {}

bool CShapeBlockDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kBlockPinsEdit)) {
    edit->setText(QString::number(pinCount));
    edit->selectAll();
    edit->setFocus();
  }
  return false;
}

// Closes only on a usable number. Otherwise it reports the text as typed and returns, leaving the
// prompt open and pinCount unchanged.
void CShapeBlockDlg::OnOK() {
  auto* edit = Item<QLineEdit>(kBlockPinsEdit);
  bool ok = false;
  const int count = edit ? edit->text().trimmed().toInt(&ok) : 0;
  // A block has at most the pins its files can hold.
  if (!ok || count < 1 || 2 * ((count + 1) / 2) > kMaxShapeObjectPoints) {
    ReportText(nullptr, 0, "\"%s\" is not a number of pins: type a number from 1 to %d.",
               edit ? ToBytes(edit->text()).c_str() : "", kMaxShapeObjectPoints - 1);
    return;
  }
  pinCount = count;
  CDialog2::OnOK();
}

// Both the tool bar and OnCommand read this list, so a new tool needs an entry in the table but no
// change in either of them.
std::vector<int> CObjectEditDlg::ToolCommands(bool titleBlockMode) {
  if (titleBlockMode) return {std::begin(kTitleBlockTools), std::end(kTitleBlockTools)};
  return {std::begin(kShapeTools), std::end(kShapeTools)};
}

// The shape is held by reference and edited directly, so it has to outlive the dialog. The first
// object is kept as an index, with -1 for none, because a pointer would not survive objects being
// added or erased.
CObjectEditDlg::CObjectEditDlg(ShapeDef& shape, ShapeObject* initialObject, bool titleBlockMode,
                               const ComponentGroup* group, QWidget* parent)
    : CDialog2(titleBlockMode ? kTitleBlockObjectListTemplate : kObjectListTemplate, &ObjectListPosition(), parent),
      shape_(shape),
      initial_(initialObject ? IndexOfShapeObject(shape, initialObject) : -1),
      titleBlockMode_(titleBlockMode),
      group_(group) {}

QToolButton* CObjectEditDlg::ToolButton(int command) const {
  for (const auto& [id, button] : tools_)
    if (id == command) return button;
  return nullptr;
}

QToolButton* CObjectEditDlg::RowPicture(int row) const {
  return row >= 0 && row < static_cast<int>(rowPictures_.size()) ? rowPictures_[static_cast<std::size_t>(row)]
                                                                  : nullptr;
}

// Looks the object up by index on each call. The pointer holds only until shape_.objects grows or
// shrinks, so fetch it again after such a step. Null means nothing is selected.
ShapeObject* CObjectEditDlg::Current() const {
  return current_ >= 0 && current_ < shape_.ObjectCount() ? &shape_.objects[static_cast<std::size_t>(current_)]
                                                          : nullptr;
}

// The order matters: the tool bar may push the template's controls down, the row pictures and
// scroll bar then take their places from the moved fields, and the hint bar comes last so that its
// event filter reaches every direct child made before.
bool CObjectEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  current_ = -1;
  rowCount_ = kObjectListRows;
  modified = geometryChanged_ = false;
  // New objects of the editor take the defaults while the list is open.
  ShapeEditorViewState& view = ShapeEditorView();
  ShapeLineStyle& style = ShapeEditorLineStyle();
  // Close writes these five values back, so each way out of the dialog has to go through it.
  savedFill_ = view.newFill;
  savedLine_ = view.newLine;
  savedWeight_ = style.weight;
  savedPattern_ = style.pattern;
  savedEnds_ = style.lineEnds;
  view.newFill = view.newLine = kDefaultColour;
  style = ShapeLineStyle();

  list_ = Item<QListWidget>(kObjectListBox);
  if (list_) {
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < shape_.ObjectCount(); ++i) AddLine(i);
    // SelectObject sets the list's row itself; the two tests keep that from selecting a second
    // time.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
      if (fieldsLive_ && row != current_) SelectObject(row);
    });
  }
  // The tool bar: one button per kind it adds.
  int x = UnitsToPixelsX(7);
  for (int command : ToolCommands(titleBlockMode_)) {
    auto* button = new QToolButton(this);
    button->setText(ToolLabel(command));
    button->setToolTip(ToolLabel(command));
    button->setAutoRaise(true);
    button->adjustSize();
    connect(button, &QToolButton::clicked, this, [this, command] { OnCommand(command); });
    tools_.emplace_back(command, button);
  }
  // Laid out in rows along the top edge.
  int y = 2, rowHeight = 0;
  const int right = UnitsToPixelsX(350) - 4;
  const int top = UnitsToPixelsY(16);
  for (auto& [id, button] : tools_) {
    // Starts a new row when the button would cross the right edge. A button wider than a whole row
    // still gets placed.
    if (x + button->width() > right) {
      x = UnitsToPixelsX(7);
      y += rowHeight;
    }
    button->move(x, y);
    button->show();
    x += button->width();
    // The height is the largest so far over all rows, not just the current one.
    rowHeight = std::max(rowHeight, button->height());
  }
  // How far the buttons reach below the space the template leaves for them. Two rows of 22 pixels
  // end at 2 + 22 + 22 + 2 = 48; with top at 26, everything else moves down by 22.
  const int shift = std::max(0, y + rowHeight + 2 - top);
  if (shift > 0) {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // The only tool buttons at this point are the ones just placed; the row pictures are made
      // after this loop for that reason.
      if (qobject_cast<QToolButton*>(child)) continue;
      child->move(child->x(), child->y() + shift);
    }
    const QSize grown(width(), height() + shift);
    // Equal limits mean a fixed size, which would hold resize back, so the limits have to grow
    // first.
    if (minimumSize() == maximumSize()) setFixedSize(grown);
    resize(grown);
  }
  // Row pictures and the rows' scroll bar beside the fields.
  styleIcons_ = PinStyleIcons();
  for (int i = 0; i < kObjectListRows; ++i) {
    QWidget* xField = GetDlgItem(kObjectFieldFirst + 2 * i);
    auto* picture = new QToolButton(this);
    picture->setAutoRaise(true);
    picture->setGeometry(UnitsToPixelsX(150), xField ? xField->y() : 0, UnitsToPixelsX(20),
                         xField ? xField->height() : 16);
    picture->setObjectName(QStringLiteral("row%1").arg(i));
    connect(picture, &QToolButton::clicked, this, [this, i] { RowClicked(i); });
    rowPictures_.push_back(picture);
    // The ids run in pairs: row i owns kObjectFieldFirst + 2i and the one after it, so row 2 has
    // offsets 4 and 5.
    for (int id : {kObjectFieldFirst + 2 * i, kObjectFieldFirst + 2 * i + 1})
      if (auto* edit = Item<QLineEdit>(id)) {
        // textEdited comes only from typing, not from setText, so filling the fields leaves
        // nothing pending.
        connect(edit, &QLineEdit::textEdited, this, [this, id] {
          if (!fieldsLive_) return;
          // Typing in a second field first stores the one before it, as only one field can be
          // pending.
          if (focusedField_ != id) ApplyPending();
          focusedField_ = id;
        });
        // Sent on Return and on losing the focus. A field that was merely visited is not the
        // pending one and is left alone.
        connect(edit, &QLineEdit::editingFinished, this, [this, id] {
          if (fieldsLive_ && focusedField_ == id) ApplyPending();
        });
      }
  }
  QWidget* firstField = GetDlgItem(kObjectFieldFirst);
  QWidget* lastField = GetDlgItem(kObjectFieldLast);
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName(QStringLiteral("ObjectRowScroll"));
  if (firstField && lastField)
    scroll_->setGeometry(lastField->geometry().right() + 4, firstField->y(), 16,
                         lastField->geometry().bottom() - firstField->y());
  scroll_->setRange(0, 0);
  scroll_->show();
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    // Drops the echo of SetRows putting the bar at scrollRow_. A different value gets through even
    // then, which is how the position follows when the range shrinks.
    if (!fieldsLive_ && value == scrollRow_) return;
    // The entry is found from the field id and scrollRow_ together, so the pending text must be
    // stored before the row changes, or it would land in another entry.
    ApplyPending();
    focusedField_ = 0;
    fieldsLive_ = false;
    if (value != scrollRow_) {
      scrollRow_ = value;
      FillFields();
    }
    fieldsLive_ = true;
  });
  for (QPushButton* button : findChildren<QPushButton*>()) {
    // Return in a number field would otherwise press one of these buttons; without them it reaches
    // OnOK, which stores the field.
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // The hint line along the bottom, where the program shows status bars;
  // every control tells it what it is for.
  if (DialogHost().StatusBarShown()) CreateHintBar();
  if (CHintBar* bar = HintBar(); bar && bar->Window()) {
    const QSize grown(width(), height() + bar->Height());
    if (minimumSize() == maximumSize()) setFixedSize(grown);
    resize(grown);
    bar->LayOut();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child != bar->Window()) child->installEventFilter(this);
    // The mouse events over the list go to its viewport, which is not a direct child of the dialog
    // and so needs a filter of its own.
    if (list_) list_->viewport()->installEventFilter(this);
  }
  SelectObject(initial_);
  fieldsLive_ = true;
  return true;
}

// Finds the control's id in three steps: the tool table, the row pictures, then the object name
// read as a number. A name that isn't a number gives prompt 0. The event is passed on in any case,
// so the filter only watches.
bool CObjectEditDlg::eventFilter(QObject* watched, QEvent* event) {
  CHintBar* bar = HintBar();
  if (bar && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (list_ && widget == list_->viewport()) widget = list_;
    int id = 0;
    for (const auto& [command, button] : tools_)
      if (button == widget) id = command;
    for (std::size_t i = 0; i < rowPictures_.size(); ++i)
      if (rowPictures_[i] == widget) id = kObjectRowPicture + static_cast<int>(i);
    if (!id && widget) {
      bool number = false;
      id = widget->objectName().toInt(&number);
      if (!number) id = 0;
    }
    bar->ShowPrompt(id ? ObjectListHintId(id, titleBlockMode_, Current(), scrollRow_) : 0);
  }
  return CDialog2::eventFilter(watched, event);
}

// Appends, so it may only be called for objects in ascending order; otherwise rows and object
// indices drift apart.
void CObjectEditDlg::AddLine(int index) {
  auto* item = new QListWidgetItem(QString::fromLatin1(Describe(shape_.objects[static_cast<std::size_t>(index)])));
  item->setData(Qt::UserRole, index);
  list_->addItem(item);
}

// Bounds of polygons and the geometry of arcs are worked out once the user leaves the object, not
// after each number. It acts on Current(), so call it before current_ changes.
void CObjectEditDlg::FinishGeometry() {
  ShapeObject* object = Current();
  if (!object || !geometryChanged_) return;
  if (IsPolygon(*object)) PolyBounds(*object);
  if (object->kind == kKindArc) SetObjectRect(object->rect, *object);
  geometryChanged_ = false;
}

// Finishes the old object before showing the new one: pending text, then geometry, and only then
// current_. An index outside the list, such as -1 for no initial object, just clears the selection
// and greys the buttons.
void CObjectEditDlg::SelectObject(int index) {
  if (index < 0 || index >= shape_.ObjectCount()) {
    current_ = -1;
    RefreshButtons();
    return;
  }
  ApplyPending();
  focusedField_ = 0;
  fieldsLive_ = false;
  FinishGeometry();
  current_ = index;
  if (list_) list_->setCurrentRow(index);
  scrollRow_ = 0;
  SetRows();
  FillFields();
  // While the list is open, an object added next takes the fill of the one last selected.
  ShapeEditorView().newFill = static_cast<std::uint32_t>(Current()->fColor);
  if (auto* first = Item<QLineEdit>(kObjectFieldFirst)) first->selectAll();
  fieldsLive_ = true;
  RefreshButtons();
}

// Fits the visible rows and the scroll range to the object's point count. If there were 8 rows, 12
// points would give a range of 0 to 4 and 3 points would show three rows with nothing to scroll.
// With no object, every row is hidden.
void CObjectEditDlg::SetRows() {
  const ShapeObject* object = Current();
  const int count = object ? ObjectPointCount(*object) : 0;
  rowCount_ = std::min(count, kObjectListRows);
  // Only polygons and blocks have numbered entries with a picture each; other kinds use the bare
  // fields.
  const bool entries = object && (IsPolygon(*object) || object->kind == kKindBlock);
  const bool live = fieldsLive_;
  fieldsLive_ = false;
  // A shorter range can push the bar back: at position 5 with a new range of 0 to 4 it reports 4,
  // the handler stores that in scrollRow_, and setValue below then uses it.
  scroll_->setRange(0, std::max(0, count - rowCount_));
  scroll_->setPageStep(std::max(1, rowCount_));
  scroll_->setValue(scrollRow_);
  scroll_->setEnabled(entries && count > 1);
  fieldsLive_ = live;
  for (int i = 0; i < kObjectListRows; ++i) {
    const bool shown = i < rowCount_;
    for (int id : {kObjectFieldFirst + 2 * i, kObjectFieldFirst + 2 * i + 1})
      if (QWidget* field = GetDlgItem(id)) field->setVisible(shown);
    rowPictures_[static_cast<std::size_t>(i)]->setVisible(shown && entries);
    if (QWidget* label = GetDlgItem(kObjectRowLabel + i)) label->setVisible(shown && entries);
  }
}

void CObjectEditDlg::FillFields() {
  const ShapeObject* object = Current();
  if (!object) return;
  const bool entries = IsPolygon(*object) || object->kind == kKindBlock;
  for (int i = 0; i < rowCount_; ++i) {
    for (int id : {kObjectFieldFirst + 2 * i, kObjectFieldFirst + 2 * i + 1}) {
      std::int32_t value = 0;
      if (auto* field = Item<QLineEdit>(id))
        field->setText(ObjectFieldValue(*object, id, scrollRow_, value) ? QString::number(value) : QString());
    }
    if (!entries) continue;
    // Entries count from 0 but are shown from 1: scrolled by 3, the first row reads 4.
    if (auto* label = Item<QLabel>(kObjectRowLabel + i)) label->setText(QString::number(scrollRow_ + i + 1));
    const int entry = scrollRow_ + i;
    // The clamp keeps a stored style outside 0 to 4 from indexing past the five names and icons.
    // Polygon points, and block entries beyond the pin count, get the plain line.
    const int style = object->kind == kKindBlock && entry < object->PinCount()
                          ? std::clamp<int>(object->pins[static_cast<std::size_t>(entry)].style, 0, 4)
                          : kPinStyleLine;
    QToolButton* picture = rowPictures_[static_cast<std::size_t>(i)];
    if (styleIcons_.empty()) {
      picture->setText(kPinStyleNames[style]);
    } else {
      picture->setIcon(styleIcons_[static_cast<std::size_t>(style)]);
      picture->setToolTip(kPinStyleNames[style]);
    }
  }
}

// Stores the pending field in the current object. focusedField_ stays set afterwards, so callers
// that move to another object or row clear it themselves.
void CObjectEditDlg::ApplyPending() {
  ShapeObject* object = Current();
  if (!object || focusedField_ == 0) return;
  auto* field = Item<QLineEdit>(focusedField_);
  if (!field) return;
  const bool live = fieldsLive_;
  // Reporting an error may take the focus from the field, whose editingFinished would then start
  // this again; switching the signals off stops that.
  fieldsLive_ = false;
  std::int32_t extentX = 0, extentY = 0;
  ObjectListExtent(shape_, extentX, extentY);
  const FieldEdit result =
      ApplyObjectField(*object, focusedField_, scrollRow_, ToBytes(field->text()), extentX, extentY);
  if (result == FieldEdit::kInvalid) {
    ReportText(nullptr, 0, "%s", kInvalidFieldText);
    field->setText(QStringLiteral("0"));
  } else {
    if (result == FieldEdit::kApplied) {
      modified = true;
      if (object->kind != kKindRoot) geometryChanged_ = true;
      // The drawing area is found by its object name in the parent, so the editor shows the new
      // value at once. Without such a widget the edit still counts.
      if (parentWidget())
        if (auto* area = parentWidget()->findChild<QWidget*>(QStringLiteral("ShapeArea"))) area->update();
    }
    std::int32_t value = 0;
    // Shows the value read back from the object, which need not match the text as typed.
    if (ObjectFieldValue(*object, focusedField_, scrollRow_, value)) field->setText(QString::number(value));
  }
  fieldsLive_ = live;
}

void CObjectEditDlg::RefreshButtons() {
  const ShapeObject* object = Current();
  auto* line = Item<QPushButton>(kObjectLineButton);
  auto* fill = Item<QPushButton>(kObjectFillButton);
  if (line) line->setEnabled(object && HasLineColourKind(object->kind));
  if (fill) {
    fill->setEnabled(object && (IsFillableKind(object->kind) || object->kind == kKindText));
    // The one button serves three purposes, and FillButton branches on the same kinds.
    fill->setText(object && object->kind == kKindText      ? "Text..."
                  : object && object->kind == kKindPicture ? "File..."
                                                          : "Fill...");
  }
  if (auto* remove = Item<QPushButton>(kObjectDeleteButton)) remove->setEnabled(object != nullptr);
}

void CObjectEditDlg::RowClicked(int row) {
  ShapeObject* object = Current();
  if (!object || !(IsPolygon(*object) || object->kind == kKindBlock)) return;
  ApplyPending();
  // The menu's commands carry no row, so OnCommand takes it from here; it must be set before the
  // menu opens.
  clickedRow_ = row;
  QToolButton* picture = rowPictures_[static_cast<std::size_t>(row)];
  QMenu menu(this);
  if (object->kind == kKindBlock) {
    for (int style = 0; style < 5; ++style)
      if (styleIcons_.empty())
        menu.addAction(kPinStyleNames[style], this, [this, style] { OnCommand(kCmdPinStyleFirst + style); });
      else
        menu.addAction(styleIcons_[static_cast<std::size_t>(style)], QString(), this,
                       [this, style] { OnCommand(kCmdPinStyleFirst + style); })
            ->setToolTip(kPinStyleNames[style]);
  } else {
    menu.addAction("Insert Point", this, [this] { OnCommand(kCmdInsertPoint); });
    menu.addAction("Delete Point", this, [this] { OnCommand(kCmdDeletePoint); })
        ->setEnabled(object->PointCount() >= 3);
  }
  menu.exec(picture->mapToGlobal(QPoint(0, picture->height())));
}

void CObjectEditDlg::LineButton() {
  ShapeObject* object = Current();
  if (!object) return;
  ApplyPending();
  ColorValue colour = static_cast<ColorValue>(object->bColor);
  LineEffects line;
  line.width = object->weight;
  line.style = object->pattern;
  line.lineEnds = object->lineEnds;
  // Line ends are offered for the line kind alone.
  line.lineEndsApply = object->kind == kKindLine ? 0xFFFF : 0;
  auto* button = Item<QPushButton>(kObjectLineButton);
  const int flags = object->kind == kKindText ? 45 : 47;
  if (!ShowColorPopup(this, &colour, &line, button, flags, button ? button->geometry().bottomLeft() : QPoint()))
    return;
  // The popup ran in between, so the object is looked up again before it is written to.
  object = Current();
  // Compared before the assignments below, which would make both sides equal. Accepting the same
  // values does not mark the shape as modified.
  const bool changed = static_cast<std::int32_t>(colour) != object->bColor || line.width != object->weight ||
                       line.style != object->pattern || line.lineEnds != object->lineEnds;
  object->bColor = static_cast<std::int32_t>(colour);
  object->weight = line.width;
  object->pattern = line.style;
  object->lineEnds = line.lineEnds;
  ShapeEditorView().newLine = colour;
  RefreshButtons();
  if (changed) modified = true;
}

// Text opens the text prompt, a picture opens the picture chooser, and the rest get the colour
// popup. In all three a cancelled choice leaves the object's text, font, fill and rectangle alone.
void CObjectEditDlg::FillButton() {
  ShapeObject* object = Current();
  if (!object) return;
  ApplyPending();
  if (object->kind == kKindText) {
    std::string text = object->text;
    FontDesc font = object->font;
    std::uint8_t up = object->textUp;
    if (!AskShapeText(this, titleBlockMode_, text, font, up) || text.empty()) return;
    object = Current();
    object->font = font;
    object->text = text;
    object->textUp = up == 1 ? 1 : 0;
    // The old extent belonged to the old text, so the rectangle is reduced to its top left corner.
    object->rect.right = object->rect.left;
    object->rect.bottom = object->rect.top;
    if (QListWidgetItem* item = list_->item(current_)) item->setText(QString::fromLatin1(Describe(*object)));
    modified = true;
    return;
  }
  if (object->kind == kKindPicture) {
    std::int32_t fill = object->fColor;
    Rect rect = object->rect;
    if (!ChoosePictureFill(this, fill, rect)) return;
    object = Current();
    // Left and top need no test, since ChoosePictureFill moves only the right and bottom edges.
    modified = modified || fill != object->fColor || rect.right != object->rect.right ||
               rect.bottom != object->rect.bottom;
    object->fColor = fill;
    object->rect = rect;
    if (QListWidgetItem* item = list_->item(current_)) item->setText(QString::fromLatin1(Describe(*object)));
    fieldsLive_ = false;
    FillFields();
    fieldsLive_ = true;
    RefreshButtons();
    return;
  }
  ColorValue colour = static_cast<ColorValue>(object->fColor);
  const int kind = object->kind;
  const bool closed = kind == kKindPolyClosed || kind == kKindDiamond || kind == kKindBlock ||
                      kind == kKindEllipse || kind == kKindRectangle;
  if (!ShowColorPopupUnder(this, &colour, Item<QPushButton>(kObjectFillButton), closed ? 31 : 29)) return;
  object = Current();
  RefreshButtons();
  ShapeEditorView().newFill = colour;
  if (static_cast<std::int32_t>(colour) != object->fColor) {
    object->fColor = static_cast<std::int32_t>(colour);
    modified = true;
  }
}

void CObjectEditDlg::DeleteObject() {
  const int row = list_ ? list_->currentRow() : -1;
  if (row < 0 || row >= shape_.ObjectCount()) {
    current_ = -1;
    return;
  }
  // Taking the item out moves the list's current row while the objects are still unchanged; the
  // handler must not select anything then.
  fieldsLive_ = false;
  delete list_->takeItem(row);
  shape_.objects.erase(shape_.objects.begin() + row);
  // The rows after the deleted one have moved up by one, so their stored indices are numbered
  // anew.
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setData(Qt::UserRole, i);
  for (int i = 0; i < kObjectListRows; ++i) {
    rowPictures_[static_cast<std::size_t>(i)]->hide();
    if (QWidget* label = GetDlgItem(kObjectRowLabel + i)) label->hide();
  }
  // Nothing pending may survive the deletion, or SelectObject would write the deleted object's
  // field into whichever object now has that index.
  geometryChanged_ = false;
  focusedField_ = 0;
  current_ = -1;
  modified = true;
  if (shape_.ObjectCount() > 0) {
    fieldsLive_ = true;
    // Moves to the object before: deleting row 3 selects 2, and deleting row 0 selects the new
    // first one.
    SelectObject(std::max(0, row - 1));
  } else {
    list_->setCurrentRow(-1);
    SetRows();
    RefreshButtons();
  }
  fieldsLive_ = true;
}

// Settles the current object first and drops the selection, because adding can move the stored
// objects. Each branch leaves added null when the user cancels, and then nothing is marked as
// modified.
void CObjectEditDlg::AddObject(int command) {
  ApplyPending();
  FinishGeometry();
  focusedField_ = 0;
  current_ = -1;
  ShapeObject* added = nullptr;
  if (command == kCmdPolyClosedTool || command == kCmdPolyOpenTool || command == kCmdRootTool) {
    added = RunShapeObjectTool(command, shape_, group_, this);
  } else if (command == kCmdTextTool) {
    std::string text;
    FontDesc font = DefaultShapeTextFont();
    std::uint8_t up = 0;
    if (AskShapeText(this, titleBlockMode_, text, font, up)) {
      added = AddDefaultText(shape_, text, font, up);
      // The font just used becomes the default for the next text, but only once the text has
      // really been added.
      if (added) DefaultShapeTextFont() = font;
    }
  } else if (command == kCmdPictureTool) {
    std::int32_t fill = kNoColour;
    // The size a picture gets unless its own size is chosen: 20 by 20, starting at 5,5.
    Rect rect{5, 5, 25, 25};
    if (ChoosePictureFill(this, fill, rect)) {
      ShapeObject picture(kKindPicture);
      picture.rect = rect;
      picture.fColor = fill;
      added = AddShapeObjectCopyAt(shape_, picture, {0, 0}, 0);
    }
  } else {
    added = AddDefaultObject(shape_, command);
  }
  if (!added) return;
  // The tools select what they add; the list shows its own selection.
  for (ShapeObject& object : shape_.objects) object.flags &= static_cast<std::uint16_t>(~kObjectSelected);
  shape_.boundsDirty = true;
  modified = true;
  // The new object is taken to be the last one, which matches the line AddLine appends.
  const int index = shape_.ObjectCount() - 1;
  fieldsLive_ = false;
  AddLine(index);
  fieldsLive_ = true;
  SelectObject(index);
}

bool CObjectEditDlg::OnCommand(int id) {
  if (id == kObjectLineButton) {
    LineButton();
    return true;
  }
  if (id == kObjectFillButton) {
    FillButton();
    return true;
  }
  if (id == kObjectDeleteButton) {
    DeleteObject();
    return true;
  }
  if (id == kObjectCloseButton) {
    Close();
    return true;
  }
  if (id == kCmdInsertPoint || id == kCmdDeletePoint) {
    ShapeObject* object = Current();
    if (!object) return true;
    // The row clicked counts from the first visible one: scrolled by 4, the row with index 2 means
    // entry 6.
    const int entry = scrollRow_ + clickedRow_;
    const bool done = id == kCmdInsertPoint ? InsertObjectPoint(*object, entry) : DeleteObjectPoint(*object, entry);
    if (done) {
      modified = true;
      geometryChanged_ = true;
      fieldsLive_ = false;
      // SetRows comes first, because FillFields fills just the rowCount_ rows it works out.
      SetRows();
      FillFields();
      fieldsLive_ = true;
    }
    return true;
  }
  if (id >= kCmdPinStyleFirst && id < kCmdPinStyleFirst + 5) {
    if (ShapeObject* object = Current())
      if (SetObjectPinStyle(*object, scrollRow_ + clickedRow_, static_cast<std::int16_t>(id - kCmdPinStyleFirst))) {
        modified = true;
        FillFields();
      }
    return true;
  }
  for (int command : ToolCommands(titleBlockMode_))
    if (command == id) {
      AddObject(id);
      return true;
    }
  return CDialog2::OnCommand(id);
}

// Return in a number field stores that field and keeps the dialog open; the base class is
// deliberately not called, as it is in the pin prompt.
void CObjectEditDlg::OnOK() {
  if (QWidget* focus = focusWidget())
    for (int id = kObjectFieldFirst; id <= kObjectFieldLast; ++id)
      if (GetDlgItem(id) == focus) {
        focusedField_ = id;
        ApplyPending();
        return;
      }
}

void CObjectEditDlg::Close() {
  // Close can be reached from the button, from Cancel and from the window frame; the second call
  // must not end the dialog again.
  if (closed_) return;
  closed_ = true;
  if (QWidget* focus = focusWidget()) {
    for (int id = kObjectFieldFirst; id <= kObjectFieldLast; ++id)
      if (GetDlgItem(id) == focus && fieldsLive_ && focusedField_ == 0) focusedField_ = id;
  }
  ShapeEditorViewState& view = ShapeEditorView();
  ShapeLineStyle& style = ShapeEditorLineStyle();
  view.newFill = savedFill_;
  view.newLine = savedLine_;
  style = {savedWeight_, savedPattern_, savedEnds_};
  ApplyPending();
  FinishGeometry();
  // Set after the last pending field and the geometry are in, since those can still turn modified
  // on.
  if (modified) shape_.boundsDirty = true;
  EndDialog(modified ? 1 : 0);
}

// Cancel does not undo: the edits are already in the shape, so this is the same as closing.
void CObjectEditDlg::OnCancel() { Close(); }

void CObjectEditDlg::closeEvent(QCloseEvent* event) {
  // The event is refused so that the window goes away through EndDialog, with the defaults
  // restored and the result set.
  event->ignore();
  Close();
}

}  // namespace orvx
