/*
 * Edits an attribute value or a grid text in a box laid over the schematic. BeginAttributeEdit or
 * BeginTextEdit records the target, places the box with ComputeEditRect and loads the text; typing
 * enlarges it through GrowToFitText. EndEdit, reached by Escape, Enter in a single-line box, loss
 * of focus or EndInPlaceTextEdit, writes a changed text back unless commitOnEnd_ was cleared.
 * Either editText_ or the pair editItem_ and editAttr_ is set during an edit, and this selects the
 * branch taken. Only pointers to the target are kept, so it must outlive the edit.
 */
#include "desktop/schematic_render/in_place_text_edit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "core/profile/font_faces.h"
#include "core/str/str.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/model_dialogs/attribute_edit_session.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx {

namespace {

// Set while an edit ends: destroying the box's focus sends another end.
bool g_ending = false;

// Falls back to 96 without a screen or with a resolution that is not positive, because FontPoints
// divides by the result.
double ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? dpi : 96.0;
}

// A stored font's size in points as the schematic draws it: the drawing
// context takes a negative height as the characters' pixel height and a
// positive one as the cell's (ascent plus descent), one pixel a drawing
// unit at zoom 1. The box shows its text as large as the page does.
double FontPoints(const FontDesc& desc) {
  LogFont log;
  desc.ToLogFont(&log);
  // The font is resolved to pixels at the screen's resolution and turned back into points: 20
  // pixels at 96 dpi are 20 * 72 / 96 = 15 points.
  const QFont drawn = ToQFont(log, static_cast<int>(ScreenDpi()));
  return drawn.pixelSize() * 72.0 / ScreenDpi();
}

QFont FontOf(const FontDesc& desc, double points) {
  QFont font;
  const std::string face = FontFaceName(desc.face);
  if (!face.empty()) font.setFamily(QString::fromStdString(face));
  // Qt accepts only point sizes above zero, so tiny sizes are raised to 1. An empty face name
  // leaves Qt's default family.
  font.setPointSizeF(std::max(1.0, points));
  font.setBold(desc.style & 4);
  font.setItalic(desc.style & 2);
  return font;
}

std::string Trimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The box's plain text with the line ends a stored text keeps.
std::string StoredLines(const QString& text) {
  // Each line feed gains a carriage return, so "a\nb" is stored as "a\r\nb". ShownLines does the
  // reverse, which lets EndEdit compare the box's text with the stored one.
  std::string out;
  for (const char c : text.toStdString()) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

QString ShownLines(const char* text) {
  QString shown = QString::fromStdString(text ? text : "");
  shown.remove('\r');
  return shown;
}

// These keys move the caret without changing the text, so the box need not be measured again after
// them.
bool IsCaretKey(int key) {
  return key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Up ||
         key == Qt::Key_Right || key == Qt::Key_Down;
}

}  // namespace

CInPlaceTextEdit::CInPlaceTextEdit(CCirWindowView* view) : CRichEditCtrl2(view), editView_(view) {
  setObjectName(QString::number(kInPlaceEditId));
  setFrameShape(QFrame::Box);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hide();
}

CInPlaceTextEdit::~CInPlaceTextEdit() = default;

double CInPlaceTextEdit::Zoom() const {
  const int pane = std::max(0, editView_->Model().currentPane);
  // The scale is drawing units per pixel: the callers divide by it, and at a scale of 2 a font of
  // 12 points is shown at 6. A negative current pane counts as pane 0.
  return editView_->Input().PaneScale(pane);
}

QRect CInPlaceTextEdit::DrawingToClient(int left, int top, int right, int bottom) const {
  const int pane = std::max(0, editView_->Model().currentPane);
  const GridPoint a = editView_->Input().DrawingToPane(pane, {left, top});
  const GridPoint b = editView_->Input().DrawingToPane(pane, {right, bottom});
  return QRect(QPoint(a.x, a.y), QPoint(b.x, b.y));
}

QRect CInPlaceTextEdit::ComputeEditRect(const std::string& text) {
  // Measuring also arms the commit again, so whatever clears commitOnEnd_ must do so after the
  // last call of this method.
  commitOnEnd_ = 1;
  const double zoom = Zoom();
  if (editText_) {
    // Measured horizontally, whatever the text's angle, with the new text.
    const QFontMetricsF metrics(FontOf(editText_->font, FontPoints(editText_->font)));
    double width = 0;
    int lines = 0;
    // Splitting an empty text still yields one empty line, so the box is at least one line high.
    for (const QString& line : ShownLines(text.c_str()).split('\n')) {
      width = std::max(width, metrics.horizontalAdvance(line));
      ++lines;
    }
    // The font is in points at zoom 1: its drawing units are its pixels.
    const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(lines * metrics.lineSpacing()));
    int left = editText_->x, top = editText_->y;
    // Unrotated text starts at the corner of its drawn rectangle; rotated text, or text whose
    // rectangle is empty, starts at its own x and y.
    if (editText_->block.angle % 360 == 0 && !IsEmptyRect(editText_->textRect)) {
      left = editText_->textRect.left;
      top = editText_->textRect.top;
    }
    // The margins are in drawing units. With left 100 and a text width of 50 the box runs from 96
    // to 100 + 50 + 24 = 174 before conversion.
    return DrawingToClient(left - 4, top - 4, left + w + 28 - 4, top + h + 10 - 4);
  }
  if (!editItem_ || !editAttr_) return QRect();
  Rect r = GetAttributeTextRect(editItem_, editAttr_);
  const QFont font = FontOf(editAttr_->font, FontPoints(editAttr_->font));
  const QFontMetricsF metrics(font);
  // Only the value is covered when the name shows before it.
  if (editAttr_->displayFlags & kAttrShowName) {
    const char* name = GetAttributeName(editAttr_->identity);
    r.left += static_cast<int>(metrics.horizontalAdvance(QString::fromStdString(std::string(name ? name : "") + "=")));
  }
  double width = 0;
  int lines = 0;
  for (const QString& line : ShownLines(text.c_str()).split('\n')) {
    width = std::max(width, metrics.horizontalAdvance(line));
    ++lines;
  }
  // The drawn rectangle is the minimum; a longer new text extends it from the left edge, which by
  // now lies past the name.
  r.right = std::max<int>(r.right, r.left + static_cast<int>(std::ceil(width)));
  r.bottom = std::max<int>(r.bottom, r.top + static_cast<int>(std::ceil(lines * metrics.lineSpacing())));
  QRect box = DrawingToClient(r.left + 1, r.top - 4, r.right + 20 + 1, r.bottom + 10 - 4);
  // From here on the sizes are pixels of the view, so the line height is divided by the zoom. A
  // height of 15 adds 5 pixels on the left and 15 on the right, the latter stopping at the view's
  // edge.
  const int height = static_cast<int>(std::ceil(metrics.height() / zoom));
  box.setLeft(box.left() - height / 3);
  box.setRight(std::min(box.right() + height, editView_->width() - 1));
  if (isMultiLine_) box.setBottom(box.bottom() + height);
  return box;
}

void CInPlaceTextEdit::Open(const QRect& rect) {
  // The box grows with its text instead of wrapping it.
  setLineWrapMode(QTextEdit::NoWrap);
  setGeometry(rect);
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
}

void CInPlaceTextEdit::BeginAttributeEdit(DrawingItem* item, AttributeNode* attribute, bool multiLine) {
  if (!item || !attribute) return;
  editItem_ = item;
  editAttr_ = attribute;
  // Clearing the other kind of target matters, because ComputeEditRect and EndEdit test editText_
  // first.
  editText_ = nullptr;
  isRichText_ = 0;
  isActive_ = 1;
  isMultiLine_ = multiLine ? 1 : 0;
  textColor_ = attribute->font.colour;
  backColor_ = kRichDefaultColour;
  pointSize_ = FontPoints(attribute->font) / Zoom();
  Open(ComputeEditRect(attribute->value ? attribute->value : ""));
  SetTextQuiet(ShownLines(attribute->value), false);
  FontDesc font = attribute->font;
  SetFontDesc(font, textColor_, kRichDefaultColour, backColor_, true, std::max(1, static_cast<int>(pointSize_)));
  // The height unrounded (to twentieths of a point), so the box's text is
  // as large as the page's.
  QTextCharFormat size;
  // For example 10.37 points become 207 / 20 = 10.35. SetFontDesc above takes whole points only,
  // so this has to follow it.
  size.setFontPointSize(std::max(1.0, std::trunc(pointSize_ * 20) / 20));
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(size);
  // The selection covers the characters already there; this sets the size for those typed next,
  // which an empty value depends on.
  mergeCurrentCharFormat(size);
  moveCursor(QTextCursor::End);
}

void CInPlaceTextEdit::BeginTextEdit(GridTextItem* text) {
  if (!text) return;
  editItem_ = nullptr;
  editAttr_ = nullptr;
  editText_ = text;
  isActive_ = 1;
  isMultiLine_ = 1;
  textColor_ = text->font.colour;
  backColor_ = text->style.fillColour == ColorNone ? kRichDefaultColour : text->style.fillColour;
  isRichText_ = text->block.richText && *text->block.richText ? 1 : 0;
  // Whole points, rounded up from the zoomed size.
  pointSize_ = std::trunc(FontPoints(text->font) / Zoom() + 0.99);
  Open(ComputeEditRect(text->block.text ? text->block.text : ""));
  if (isRichText_) {
    StreamInRTF(text->block.richText);
    // Rich text that cannot be read falls back to the plain text.
    if (toPlainText().isEmpty() && text->block.text && *text->block.text) {
      isRichText_ = 0;
      SetTextQuiet(ShownLines(text->block.text), false);
    }
    // The RTF path does not go through SetFontDesc, which receives the background in the plain
    // path.
    SetBackground(backColor_);
  } else {
    SetTextQuiet(ShownLines(text->block.text), false);
    SetFontDesc(text->font, textColor_, kRichDefaultColour, backColor_, true, static_cast<int>(pointSize_));
  }
  verticalScrollBar()->setValue(0);
  moveCursor(QTextCursor::End);
}

void CInPlaceTextEdit::GrowToFitText() {
  if (!isActive_) return;
  const std::string text = StoredLines(toPlainText());
  // An emptied box keeps its present size.
  if (text.empty()) return;
  const QRect wanted = ComputeEditRect(text);
  if (width() < wanted.width() || height() < wanted.height()) {
    const int first = verticalScrollBar()->value();
    // Uniting with the present geometry means that the box only grows during an edit and never
    // shrinks when text is deleted.
    setGeometry(wanted.united(geometry()));
    verticalScrollBar()->setValue(first);
  }
}

bool CInPlaceTextEdit::event(QEvent* event) {
  // The editing keys belong to the box while it is open, not to the
  // schematic's commands of the same keys (Select All selects its text).
  if (event->type() == QEvent::ShortcutOverride && isActive_) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool editing = key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
                         key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste) ||
                         key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                         key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
                         key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                         (!key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (editing) {
      // Accepting a shortcut override makes Qt send the key to this box as a normal key press
      // instead of triggering a shortcut. Other Ctrl or Alt combinations are not claimed here.
      event->accept();
      return true;
    }
  }
  return CRichEditCtrl2::event(event);
}

void CInPlaceTextEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (key == Qt::Key_Escape || (enter && !isMultiLine_)) {
    // Escape discards the text and Enter stores it. In a multi-line box Enter does not come here
    // but goes to the editor as typing.
    commitOnEnd_ = key == Qt::Key_Escape ? 0 : 1;
    EndEdit();
    return;
  }
  CRichEditCtrl2::keyPressEvent(event);
  // Measured after the base class has handled the key, so that the new character is counted.
  if (!IsCaretKey(key)) GrowToFitText();
}

void CInPlaceTextEdit::keyReleaseEvent(QKeyEvent* event) {
  CRichEditCtrl2::keyReleaseEvent(event);
  if (!IsCaretKey(event->key())) GrowToFitText();
}

void CInPlaceTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The box's own menu takes the focus for a while: that is no leaving.
  ownMenu_ = true;
  CRichEditCtrl2::contextMenuEvent(event);
  ownMenu_ = false;
}

void CInPlaceTextEdit::focusOutEvent(QFocusEvent* event) {
  CRichEditCtrl2::focusOutEvent(event);
  if (ownMenu_) return;
  // Leaving the box stores the text, as commitOnEnd_ is still 1 unless Escape cleared it. If
  // EndEdit is already running, the call returns at once.
  EndEdit();
}

void CInPlaceTextEdit::EndEdit() {
  if (g_ending || !isActive_) return;
  g_ending = true;
  // The contents are read before hiding, since hiding drops the focus and calls EndEdit again
  // through focusOutEvent.
  const std::string rtf = StreamOutRTF();
  const std::string plain = StoredLines(toPlainText());
  hide();
  CCirDoc* doc = editView_->Document();
  const std::string old = editText_ ? (editText_->block.text ? editText_->block.text : "")
                                    : (editAttr_ && editAttr_->value ? editAttr_->value : "");
  std::string stored = editText_ ? Trimmed(plain) : plain;
  if (!editText_) std::replace(stored.begin(), stored.end(), '\t', ' ');
  // A grid text is compared after trimming, so "R1 " against a stored "R1" is no change; an
  // attribute is compared exactly as typed, before tabs become spaces.
  const bool change = commitOnEnd_ == 1 && (editText_ ? stored != old : plain != old);
  if (change && doc) {
    // The undo step must be taken before anything is written. For an attribute it covers the item
    // that carries it.
    doc->SaveObjectUndo(editText_ ? static_cast<void*>(editText_) : static_cast<void*>(editItem_), "Text change");
    if (editText_) {
      char* copy = str_dup(stored.c_str());
      // The old string is freed only once the copy exists, so a failed allocation leaves the grid
      // text with its former text.
      if (copy) {
        str_free(&editText_->block.text);
        editText_->block.text = copy;
        if (isRichText_) {
          char* rich = str_dup(rtf.c_str());
          if (rich) {
            str_free(&editText_->block.richText);
            editText_->block.richText = rich;
          }
        }
        editText_->UpdateFlags();
      }
    } else if (editAttr_ && editItem_) {
      // The value as typed is in place while NotePartNumber runs; the normalised form replaces it
      // afterwards.
      SetValue(editAttr_, stored.c_str());
      if (editItem_->kind == kItemComponent) doc->circuit.NotePartNumber(editItem_);
      SetValue(editAttr_, NormalizeAttrValue(editAttr_->identity, stored).c_str());
      editItem_->attributesDirty = 1;
    }
    doc->DocumentChanged();
  }
  // The view is refreshed after a cancelled edit too, since the box covered part of it.
  editView_->RefreshView(kHintRepaintEdit);
  if (change && editView_->animation.circuitEdited) editView_->animation.circuitEdited();
  // The targets are cleared before g_ending is released, so a later loss of focus finds no active
  // edit. Resetting commitOnEnd_ keeps an Escape from carrying over into the next edit.
  isActive_ = 0;
  editItem_ = nullptr;
  editAttr_ = nullptr;
  editText_ = nullptr;
  commitOnEnd_ = 1;
  g_ending = false;
  if (editView_->isVisible()) editView_->setFocus(Qt::OtherFocusReason);
}

void EndInPlaceTextEdit(CInPlaceTextEdit* box) {
  if (box && box->IsActive()) box->EndEdit();
}

}  // namespace orvx
