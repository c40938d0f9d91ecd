/*
 * The widget draws a text page's grid and turns keys, mouse and menu input into edits of the
 * page's buffer. Text, caret and selection live in the editor's buffer, scroll position and
 * rendered rows in its view model, so this class holds little more than cell sizes, drag state and
 * the wanted column. A command goes through RunCommand, other keys are worked out in
 * keyPressEvent, and both end in AfterCaretMove. paintEvent draws the rows as last rendered, so a
 * change of text or scroll has to pass through RenderRows before update() can show it. Buffer
 * edits that leave regenPending set are caught up by the next command, caret key or click.
 */
#include "desktop/windows/documents/text_edit_view.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <algorithm>
#include <string>
#include <utility>

#include "core/commands/command_ids.h"
#include "core/services/clipboard_text.h"
#include "desktop/gui/dialog_helpers.h"
#include "schematic/ctwindow/text_find.h"
#include "schematic/ctwindow/txtedit/text_edit_input.h"

namespace orvx {
namespace {

constexpr auto kCtrl = Qt::ControlModifier;

// Whether the cell at column of the row shows a selected character.
bool InSelection(TextBuffer& buffer, const TextViewModel& view, int row, std::int64_t column,
                 std::int64_t selStart, std::int64_t selEnd) {
  // Both ends are turned into window columns and the test is half open. With a line at offset 100
  // of length 10, one column per character, hScroll 4 and a selection of 102 to 108, from is -2
  // and to is 4, so cells 0 to 3 are selected.
  const std::int32_t line = view.topLine + row;
  if (line >= buffer.GetLineCount()) return false;
  const std::int64_t start = buffer.LineIndex(line);
  const std::int64_t end = start + buffer.LineLength(start);
  // A selection that ends exactly at the line's start does not touch it. Leaving early also keeps
  // the clamped offsets below within this line.
  if (selEnd <= start || selStart > end) return false;
  const std::int64_t from = buffer.DisplayColumn(start, std::max(selStart, start)) - view.hScroll;
  const std::int64_t to = buffer.DisplayColumn(start, std::min(selEnd, end)) - view.hScroll;
  return column >= from && column < to;
}

}  // namespace

bool TellAnalysisOfEdit(bool runBeingPrepared, bool dynamicMode, bool circuitDocument, bool analysedView) {
  return !runBeingPrepared && ((dynamicMode && circuitDocument) || analysedView);
}

// Ctrl keys are looked up first, and those not listed fall through to the plain table, so
// Ctrl+Delete still gives kCmdClear and Ctrl+Page Up pages as without Ctrl. Shift is not looked at
// in the Ctrl table: Ctrl+Shift+Z is undo too.
int TextEditKeyCommand(int key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = (modifiers & kCtrl) != 0;
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  if (ctrl) {
    switch (key) {
      case Qt::Key_Z:
        return kCmdUndo;
      case Qt::Key_Y:
        return kCmdRedo;
      case Qt::Key_X:
        return kCmdCut;
      case Qt::Key_C:
        return kCmdCopy;
      case Qt::Key_V:
        return kCmdPaste;
      case Qt::Key_A:
        return kCmdSelectAll;
      case Qt::Key_BracketRight:
        return kCmdGoToBrace;
      case Qt::Key_D:
        return kCmdCutToEndOfLine;
      case Qt::Key_L:
        return kCmdLowerCase;
      case Qt::Key_U:
        return kCmdUpperCase;
      case Qt::Key_Up:
        return kCmdParagraphUp;
      case Qt::Key_Down:
        return kCmdPanDown;
      default:
        break;
    }
  }
  switch (key) {
    case Qt::Key_Delete:
      return kCmdClear;
    // Shift makes no difference to the id for Up and Down, unlike the page keys. keyPressEvent
    // checks Shift itself and extends the selection there.
    case Qt::Key_Up:
      return ctrl ? 0 : kCmdCursorKeyUp;
    case Qt::Key_Down:
      return ctrl ? 0 : kCmdCursorKeyDown;
    case Qt::Key_PageUp:
      return shift ? kCmdPageUpExtend : kCmdPageUp;
    case Qt::Key_PageDown:
      return shift ? kCmdPageDownExtend : kCmdPageDown;
    default:
      return 0;
  }
}

TextEditView::TextEditView(TextPageEditor* editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::IBeamCursor);
  // Qt does not clear the background of a widget with this attribute, so paintEvent has to fill
  // the whole area before it draws.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamily("Liberation Mono");
  font.setPixelSize(13);
  SetTextFont(font);
  // The page's editor may outlive this window or go first: the call holds
  // a guarded pointer, so it does nothing once the window is gone.
  if (editor_)
    editor_->repaint = [view = QPointer<TextEditView>(this)] {
      if (view) view->update();
    };
  InstallCommands();
}

// A new font changes how many cells fit although the window keeps its size, so no resize event
// would come by itself. The handler is called directly; it does not read its argument, so null
// will do. The lower limit of 1 keeps the divisions by the cell sizes valid.
void TextEditView::SetTextFont(const QFont& font) {
  setFont(font);
  const QFontMetrics metrics(font);
  charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  lineHeight = std::max(1, metrics.height());
  resizeEvent(nullptr);
  update();
}

void TextEditView::resizeEvent(QResizeEvent*) {
  // Only whole cells count: 800 by 330 pixels with cells of 8 by 16 give 100 columns and 20 rows.
  // At least one of each remains however small the window gets, which the clamps in CellOf rely
  // on.
  editor_->view.Resize(std::max(1, height() / lineHeight), std::max(1, width() / charWidth));
}

// The order is the layering: white ground, selection bars, find marks, characters, then the caret
// on top. Nothing here renders the grid or changes the buffer.
void TextEditView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  TextViewModel& view = editor_->view;
  TextBuffer& buffer = Buffer();
  std::int64_t selStart = 0, selEnd = 0;
  buffer.GetSel(&selStart, &selEnd);
  const bool selection = buffer.HasSelection() && selStart != selEnd;
  const int ascent = QFontMetrics(font()).ascent();
  // The grid is checked as well as the row count, since the indexing below must not run past the
  // rows that were rendered.
  for (int row = 0; row < view.rows && row < static_cast<int>(view.grid.size()); ++row) {
    const int y = row * lineHeight;
    const std::int32_t line = view.topLine + row;
    if (selection && line < buffer.GetLineCount()) {
      const std::int64_t start = buffer.LineIndex(line);
      const std::int64_t end = start + buffer.LineLength(start);
      // Up to two characters past the line's length count as selected, so a selection running over
      // the line's end shows one extra cell. For a line from 100 to 110 with one column per
      // character, a selection of 105 to 112 paints columns 5 to 10, while one ending at 110 stops
      // at column 9. An empty line inside a selection thus still shows a bar.
      const std::int64_t from = std::max(selStart, start), to = std::min(selEnd, end + 2);
      if (from < to) {
        const std::int64_t c0 = buffer.DisplayColumn(start, from) - view.hScroll;
        const std::int64_t c1 =
            buffer.DisplayColumn(start, std::min(to, end)) - view.hScroll + (to > end ? 1 : 0);
        // The part scrolled off to the left is cut away: c0 = -3 and c1 = 5 give a bar of five
        // cells from the left edge, and c1 below 0 gives width 0.
        painter.fillRect(
            QRect(static_cast<int>(std::max<std::int64_t>(c0, 0)) * charWidth, y,
                  static_cast<int>(std::max<std::int64_t>(c1 - std::max<std::int64_t>(c0, 0), 0)) * charWidth,
                  lineHeight),
            QColor(0, 0, 128));
      }
    }
    // While a find dialog is open the page's matches are marked in yellow.
    if (editor_->findHighlight && line < buffer.GetLineCount()) {
      const std::int64_t start = buffer.LineIndex(line);
      const std::int64_t end = start + buffer.LineLength(start);
      const std::string_view text = buffer.Text();
      // Matches are looked for from this line's start and do not overlap, since p jumps over each
      // one found. A length of 0 or less moves on by one character, without which the loop would
      // not end.
      for (std::int64_t p = start; p < end;) {
        const int n = MatchLengthAt(text, start, p);
        if (n <= 0) {
          ++p;
          continue;
        }
        const std::int64_t c0 = buffer.DisplayColumn(start, p) - view.hScroll;
        // A match reaching past the line's end is marked only up to that end.
        const std::int64_t c1 =
            buffer.DisplayColumn(start, std::min<std::int64_t>(p + n, end)) - view.hScroll;
        // A match wholly to the left of the window has c1 of 0 or less and would give a rectangle
        // of no or negative width.
        if (c1 > 0)
          painter.fillRect(
              QRect(static_cast<int>(std::max<std::int64_t>(c0, 0)) * charWidth, y,
                    static_cast<int>(c1 - std::max<std::int64_t>(c0, 0)) * charWidth, lineHeight),
              QColor(255, 255, 0));
        p += n;
      }
    }
    // Each character in its own cell, so that the grid holds whatever the
    // font's advances are.
    const std::string& cells = view.grid[static_cast<std::size_t>(row)];
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (cells[c] == ' ') continue;
      // The cell index counts from the window's left edge, not the line's; InSelection takes off
      // hScroll to compare on the same footing.
      const bool inverted =
          selection && InSelection(buffer, view, row, static_cast<std::int64_t>(c), selStart, selEnd);
      painter.setPen(inverted ? Qt::white : Qt::black);
      painter.drawText(static_cast<int>(c) * charWidth, y + ascent, FromBytes(std::string(1, cells[c])));
    }
  }
  // The caret is left out during a drag, where the moving selection shows the position, and while
  // another widget has the focus. caretCell is already relative to the window, so no scroll is
  // subtracted.
  if (hasFocus() && !dragging_) {
    const QRect caret(static_cast<int>(view.caretCell.column) * charWidth, view.caretCell.row * lineHeight, 2,
                      lineHeight);
    painter.fillRect(caret, Qt::black);
  }
  if (painted) painted();
}

// The view model can only convert its own caret cell, and writes the result into the buffer's
// caret. The wanted cell is therefore put in for a moment, the offset read, and caret, anchor and
// cell put back, so callers see no change of selection. The column and row are window cells as
// CellOf gives them.
std::int64_t TextEditView::OffsetAtCell(int column, int row) {
  TextBuffer& buffer = Buffer();
  const std::int64_t caret = buffer.caret, anchor = buffer.anchor;
  const TextCell cell = editor_->view.caretCell;
  editor_->view.caretCell = {column, row};
  editor_->view.OffsetFromCaret();
  const std::int64_t offset = buffer.caret;
  buffer.caret = caret;
  buffer.anchor = anchor;
  editor_->view.caretCell = cell;
  return offset;
}

// A click goes to the nearest gap between characters: with cells 8 wide, x = 3 gives column 0 and
// x = 4 gives column 1. Rows are not rounded. Points outside the window are clamped to its edge
// cells, which lets a drag continue beyond the border.
void TextEditView::CellOf(QPoint pos, int* column, int* row) const {
  const TextViewModel& view = editor_->view;
  *column = std::clamp((pos.x() + charWidth / 2) / charWidth, 0, static_cast<int>(view.columns) - 1);
  *row = std::clamp(pos.y() / lineHeight, 0, view.rows - 1);
}

void TextEditView::AfterCaretMove() {
  TextViewModel& view = editor_->view;
  TextBuffer& buffer = Buffer();
  const std::int32_t line = buffer.LineFromChar(buffer.caret);
  if (line < view.topLine) view.topLine = line;
  if (line >= view.topLine + view.rows) view.topLine = line - view.rows + 1;
  // topOffset has to match topLine before the caret's cell and the rows are worked out, and the
  // rows have to be rendered before the repaint reads them.
  view.topOffset = buffer.LineIndex(view.topLine);
  view.CaretFromOffset();
  view.RenderRows();
  update();
}

// AfterCaretMove is not called here, because it would pull the window back to the caret's line and
// undo the scroll.
void TextEditView::OnScrollCode(bool vertical, int code, int position) {
  editor_->view.OnScrollCode(vertical, code, position);
  update();
}

// The mark is only read here; focusInEvent sets it back to 0.
void TextEditView::NotifyCircuitEdited() {
  if (Buffer().circuitEdited && circuitEdited) circuitEdited();
}

void TextEditView::InsertListText(const std::string& text) {
  TextBuffer& buffer = Buffer();
  if (text.empty() || buffer.IsReadOnly()) return;
  // Neither end of the selection may lie on a protected line.
  if (buffer.IsProtectedLine(buffer.LineFromChar(buffer.caret)) ||
      (buffer.HasSelection() && buffer.IsProtectedLine(buffer.LineFromChar(buffer.anchor))))
    return;
  // Regeneration follows only when PasteText returns 0.
  if (buffer.PasteText(text.c_str()) == 0) buffer.Regenerate();
}

// The handlers do just their own work. Regenerating what is pending, scrolling to the caret and
// repainting are left to RunCommand, so a handler called another way would leave the window out of
// date.
void TextEditView::InstallCommands() {
  commands_.On(kCmdUndo, [this] {
    if (!Buffer().IsReadOnly() && undo) undo();
  });
  commands_.On(kCmdRedo, [this] {
    if (!Buffer().IsReadOnly() && redo) redo();
  });
  commands_.On(kCmdCut, [this] { CutSelectionOrLine(Buffer()); });
  commands_.On(kCmdCopy, [this] { CopySelection(Buffer()); });
  commands_.On(kCmdPaste, [this] { PasteFromClipboard(Buffer()); });
  commands_.On(kCmdClear, [this] {
    // Delete goes through the same typing routine as the keyboard's characters, and the page is
    // regenerated only when that reports an edit.
    if (TypeChar(Buffer(), kTypeDelete) == TypeResult::kEdited) Buffer().Regenerate();
  });
  // A line up or down keeps the column the caret wants across short lines.
  commands_.On({kCmdCursorKeyUp, kCmdCursorKeyDown}, [this](int id) {
    // The wanted column counts from the line's start, hence the added hScroll; -1 means none is
    // held. From column 40 down through a line of 5 characters, the caret stops short there but
    // aims for 40 again on the next long line.
    if (wantedColumn_ < 0) wantedColumn_ = editor_->view.hScroll + editor_->view.caretCell.column;
    const std::int64_t target = LineMoveTarget(Buffer(), id == kCmdCursorKeyDown, wantedColumn_);
    if (target >= 0) MoveCaretTo(Buffer(), target, false);
    keepWantedColumn_ = true;
  });
  // Forward with Page Down, the selection extended with Shift.
  const auto page = [this](bool down, bool extend) {
    return [this, down, extend] {
      // PageCaret gets the window's top line along with the caret and hands back the new one.
      // AfterCaretMove then brings topOffset into line with it.
      std::int32_t top = editor_->view.topLine;
      PageCaret(Buffer(), down, editor_->view.rows, extend, &top);
      editor_->view.topLine = top;
    };
  };
  commands_.On(kCmdPageUp, page(false, false));
  commands_.On(kCmdPageDown, page(true, false));
  commands_.On(kCmdPageUpExtend, page(false, true));
  commands_.On(kCmdPageDownExtend, page(true, true));
  commands_.On(kCmdPasteFromList, [this] { InsertListText(TextEntryList().PickText(this)); });
  commands_.On(kCmdCopyToList, [this] {
    TextBuffer& buffer = Buffer();
    std::int64_t start = 0, end = 0;
    buffer.GetSel(&start, &end);
    // Without a selection the range collapses at the caret, so the list is handed an empty text.
    if (!buffer.HasSelection()) start = end = buffer.caret;
    TextEntryList().AddText(this, std::string(buffer.Text().substr(static_cast<std::size_t>(start),
                                                                   static_cast<std::size_t>(end - start))));
  });
  // The named clipboard list's entries (menu items, not commands of the
  // table): the entry's text at the caret.
  for (int entry = 0; entry <= kCmdLastListEntry - kCmdFirstListEntry; ++entry)
    commands_.On(kCmdFirstListEntry + entry,
                 [this, entry] { InsertListText(TextEntryList().NthText(entry)); });
}

// An id that neither table knows returns false before the wanted column, the caret or the window
// is touched. Pending regeneration comes before AfterCaretMove, so that the rows are rendered from
// the finished text.
bool TextEditView::RunCommand(int id) {
  TextBuffer& buffer = Buffer();
  keepWantedColumn_ = false;
  // The rest of the editor's commands are the buffer's own.
  if (!commands_.Run(id) && !RunEditorCommand(buffer, id)) return false;
  // Only the line-move handler raises the flag, so any other command drops the wanted column. The
  // exchange lowers it again for the next run.
  if (!std::exchange(keepWantedColumn_, false)) wantedColumn_ = -1;
  if (buffer.regenPending) buffer.Regenerate();
  AfterCaretMove();
  return true;
}

// Keys are tried in three steps: commands of the key table, then caret keys handled here, then
// typed characters.
void TextEditView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool ctrl = (mods & kCtrl) != 0, shift = (mods & Qt::ShiftModifier) != 0;
  if (const int command = TextEditKeyCommand(event->key(), mods)) {
    if (shift && (command == kCmdCursorKeyUp || command == kCmdCursorKeyDown)) {
      // Shift extends from the anchor the selection already has.
      if (wantedColumn_ < 0) wantedColumn_ = editor_->view.hScroll + editor_->view.caretCell.column;
      // The command's handler moves without extending, so Shift is served here. Skipping
      // RunCommand also leaves wantedColumn_ standing for the next line move.
      const std::int64_t target = LineMoveTarget(Buffer(), command == kCmdCursorKeyDown, wantedColumn_);
      if (target >= 0) MoveCaretTo(Buffer(), target, true);
      AfterCaretMove();
    } else {
      RunCommand(command);
    }
    return;
  }
  TextBuffer& buffer = Buffer();
  const std::string_view text = buffer.Text();
  // Stays -1 for a key that is not a caret key, which sends it on to the typing part; 0 is a valid
  // target, the start of the text.
  std::int64_t target = -1;
  switch (event->key()) {
    case Qt::Key_Left:
      target = CaretLeft(text, buffer.caret, ctrl);
      break;
    case Qt::Key_Right:
      target = CaretRight(text, buffer.caret, ctrl);
      break;
    case Qt::Key_Home:
      target = ctrl ? 0 : buffer.LineIndex(buffer.LineFromChar(buffer.caret));
      break;
    case Qt::Key_End:
      target = ctrl ? static_cast<std::int64_t>(text.size())
                    : buffer.LineIndex(buffer.LineFromChar(buffer.caret)) +
                          buffer.LineLength(buffer.LineIndex(buffer.LineFromChar(buffer.caret)));
      break;
    default:
      break;
  }
  if (target >= 0) {
    MoveCaretTo(buffer, target, shift);
    // A sideways move sets a new column, so the next line move has to take it afresh from the
    // caret.
    wantedColumn_ = -1;
    // Ctrl+End brings the document up to date after any edit.
    if (ctrl && event->key() == Qt::Key_End && buffer.editedSinceRegen) buffer.regenPending = 1;
    if (buffer.regenPending) buffer.Regenerate();
    AfterCaretMove();
    return;
  }
  int code = -1;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      code = kTypeEnter;
      break;
    case Qt::Key_Backspace:
      code = kTypeBackspace;
      break;
    case Qt::Key_Tab:
      code = kTypeTab;
      break;
    case Qt::Key_Escape:
      code = kTypeEscape;
      break;
    default: {
      const QString typed = event->text();
      // Keys that produce no text, such as a lone modifier, go to the base class, which lets a
      // parent widget have them.
      if (typed.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
      }
      // Program text is 8-bit: a character beyond it beeps as a control
      // code does.
      code = static_cast<int>(typed.at(0).unicode());
      break;
    }
  }
  const TypeResult result = TypeChar(buffer, code);
  if (result == TypeResult::kEdited) {
    // Enter and Backspace can change the line structure, so the page is regenerated at once.
    // Ordinary characters only set the flag: typing three letters and then pressing Left
    // regenerates once, at the arrow key.
    const bool structure = code == kTypeEnter || code == kTypeBackspace || code == kTypeDelete;
    if (structure)
      buffer.Regenerate();
    else
      buffer.regenPending = 1;
    wantedColumn_ = -1;
    AfterCaretMove();
  }
}

void TextEditView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The analysis side hears of earlier edits before this click moves the caret.
  NotifyCircuitEdited();
  setFocus(Qt::MouseFocusReason);
  int column = 0, row = 0;
  CellOf(event->position().toPoint(), &column, &row);
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  const bool probing = probeMode && probeMode();
  // The offset is taken from the rows the user sees, so a pending regeneration has to wait until
  // the click has been placed.
  ClickCaret(Buffer(), OffsetAtCell(column, row), shift, probing);
  wantedColumn_ = -1;
  if (Buffer().regenPending) Buffer().Regenerate();
  if (probing && probeClick) {
    int keys = kMkLButton;
    if (shift) keys |= kMkShift;
    if (event->modifiers() & Qt::ControlModifier) keys |= kMkControl;
    // The probe is asked only after the caret, its cell and the scroll position are up to date. If
    // it takes the click, the auto-scroll timer is not started.
    AfterCaretMove();
    if (probeClick(keys)) return;
  }
  // Move events stop when the pointer rests, so the timer keeps the text scrolling while the
  // button is held outside the window.
  timer_.start(kAutoScrollIntervalMs, this);
  AfterCaretMove();
}

void TextEditView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  dragging_ = true;
  AutoScrollTick(event->position().toPoint());
}

// Called for mouse moves as well as timer ticks. The window scrolls first and the pointer's cell
// is converted afterwards, so the selection reaches the text that has just come into view.
void TextEditView::AutoScrollTick(QPoint pos) {
  TextViewModel& view = editor_->view;
  const ScrollStep step = AutoScrollStep(pos.x(), pos.y(), width(), height());
  if (step.lines < 0) view.ScrollUp(1);
  if (step.lines > 0) view.ScrollDown(1);
  if (step.columns != 0) view.hScroll = std::max<std::int64_t>(0, view.hScroll + step.columns);
  int column = 0, row = 0;
  CellOf(pos, &column, &row);
  MoveCaretTo(Buffer(), OffsetAtCell(column, row), true);
  view.CaretFromOffset();
  view.RenderRows();
  update();
}

void TextEditView::mouseReleaseEvent(QMouseEvent*) {
  timer_.stop();
  dragging_ = false;
  // The repaint brings back the caret that paintEvent leaves out during a drag.
  update();
}

void TextEditView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) return QWidget::timerEvent(event);
  // A timer event carries no pointer position, so the global one is read and mapped into this
  // widget.
  AutoScrollTick(mapFromGlobal(QCursor::pos()));
}

void TextEditView::mouseDoubleClickEvent(QMouseEvent* event) {
  TextBuffer& buffer = Buffer();
  std::int64_t selStart = 0, selEnd = 0;
  buffer.GetSel(&selStart, &selEnd);
  // The word under the pointer is selected only when nothing is selected yet, and an empty word
  // run leaves the caret alone.
  if (!buffer.HasSelection() || selStart == selEnd) {
    int column = 0, row = 0;
    CellOf(event->position().toPoint(), &column, &row);
    std::int64_t start = 0, end = 0;
    WordRunAround(buffer.Text(), OffsetAtCell(column, row), &start, &end);
    if (end > start) buffer.SetSel(start, end);
  }
  // The tool mode is compared with command ids; without a callback it is 0 and neither tool runs.
  // This comes after the selection, so a handler that reads the buffer finds the word already
  // selected.
  const int mode = toolMode ? toolMode() : 0;
  if (mode == kCmdHelp && textHelp) textHelp();
  if (mode == kCmdPanelComponentInfo && lineInfo) lineInfo(buffer.LineFromChar(buffer.caret));
  AfterCaretMove();
}

// The state is a snapshot taken when the menu is built, clipboard included. Undo and redo stay off
// when their callbacks are not set.
TextEditMenuState TextEditView::MenuState() const {
  TextBuffer& buffer = Buffer();
  TextEditMenuState state;
  std::int64_t start = 0, end = 0;
  buffer.GetSel(&start, &end);
  const bool selection = buffer.HasSelection() && start != end;
  const bool editable = !buffer.IsReadOnly();
  const bool protectedLine = buffer.IsProtectedLine(buffer.LineFromChar(buffer.caret));
  std::string clip;
  GetClipboardText(&clip);
  state.undo = editable && canUndo && canUndo();
  state.redo = editable && canRedo && canRedo();
  state.copy = selection;
  state.cut = editable && selection && !protectedLine;
  state.clear = state.cut;
  state.paste = editable && !clip.empty() && !protectedLine;
  return state;
}

QMenu* TextEditView::BuildContextMenu() {
  const TextEditMenuState state = MenuState();
  auto* menu = new QMenu(this);
  struct Entry {
    const char* text;
    int id;
    bool enabled;
    bool separatorBefore;
  } entries[] = {{"Undo", kCmdUndo, state.undo, false},    {"Redo", kCmdRedo, state.redo, false},
                 {"Cut", kCmdCut, state.cut, true},        {"Copy", kCmdCopy, state.copy, false},
                 {"Paste", kCmdPaste, state.paste, false}, {"Delete", kCmdClear, state.clear, false},
                 {"Select All", kCmdSelectAll, true, true}};
  for (const Entry& e : entries) {
    if (e.separatorBefore) menu->addSeparator();
    QAction* action = menu->addAction(QString::fromLatin1(e.text));
    action->setEnabled(e.enabled);
    action->setData(e.id);
    // The id is copied because the action fires after this function has returned, when the entry
    // table no longer exists.
    const int id = e.id;
    QObject::connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
  }
  return menu;
}

void TextEditView::contextMenuEvent(QContextMenuEvent* event) {
  setFocus(Qt::OtherFocusReason);
  QPoint at = event->globalPos();
  // The menu key has no useful pointer position, so the menu opens just below the caret: column
  // 10, row 2 with cells of 8 by 16 gives the point (80, 48).
  if (event->reason() == QContextMenuEvent::Keyboard)
    at = mapToGlobal(QPoint(static_cast<int>(editor_->view.caretCell.column) * charWidth,
                            (editor_->view.caretCell.row + 1) * lineHeight));
  QMenu* menu = BuildContextMenu();
  // popup() returns at once with the menu still open, so the menu has to delete itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(at);
}

void TextEditView::focusInEvent(QFocusEvent* event) {
  // The mark starts clear with each gain of focus, so only edits marked from then on are reported
  // by a click or by losing the focus.
  Buffer().circuitEdited = 0;
  QWidget::focusInEvent(event);
}

void TextEditView::focusOutEvent(QFocusEvent* event) {
  NotifyCircuitEdited();
  QWidget::focusOutEvent(event);
}

}  // namespace orvx
