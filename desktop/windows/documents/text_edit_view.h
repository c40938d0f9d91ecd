// The window of the text editor: paints the screen grid of a text page's
// editor with its selection and caret, and turns keys, clicks, drags,
// double-clicks, the wheel's auto-scroll timer and the context menu into
// the editing operations of the text buffer (text_edit_input.h).
#pragma once

#include <QBasicTimer>
#include <QWidget>
#include <functional>

#include "core/commands/command_handlers.h"
#include "core/commands/command_ids.h"
#include "core/report/report_message.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_gestures.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

class QMenu;

namespace orvx {

// The caret and page commands of the editor (the command table's ids).

// The command a key gives in the editor's default tables; 0 for a key
// that types or moves the caret by itself.
int TextEditKeyCommand(int key, Qt::KeyboardModifiers modifiers);

// Whether an edit marked in the editor is told to the analysis side (on a
// click and when the focus goes): never while a run is being prepared;
// then for a circuit document in dynamic mode, or when the current
// analysis runs on the editor's own view.
bool TellAnalysisOfEdit(bool runBeingPrepared, bool dynamicMode, bool circuitDocument, bool analysedView);

// What the context menu offers.
struct TextEditMenuState {
  bool undo = false, redo = false, cut = false, copy = false, paste = false, clear = false;
};

class TextEditView : public QWidget {
 public:
  explicit TextEditView(TextPageEditor* editor, QWidget* parent = nullptr);
  TextPageEditor* Editor() const { return editor_; }
  TextBuffer& Buffer() const { return editor_->buffer; }

  // Runs an editor command (the named clipboard list's PASTECLIPB, its
  // entries and COPYCLIPB among them; the window's registrations first,
  // then the buffer's own commands); false when it is not one of the
  // editor's.
  bool RunCommand(int id);
  const CommandHandlers& Commands() const { return commands_; }
  TextEditMenuState MenuState() const;
  // The menu the context-menu request opens (the caller owns it).
  QMenu* BuildContextMenu();
  // A scroll-bar code of the owning pane's bars (text_view_model.h), then
  // a repaint; the view that owns the bars forwards them here.
  void OnScrollCode(bool vertical, int code, int position);
  // One tick of the auto-scroll timer with the pointer at pos.
  void AutoScrollTick(QPoint pos);
  bool AutoScrollActive() const { return timer_.isActive(); }
  // The font the grid is drawn in; the cell sizes follow it (the widest
  // character's advance, the font's height).
  void SetTextFont(const QFont& font);
  // Cell sizes of the grid in pixels.
  int charWidth = 8, lineHeight = 16;

  // What the owning view and document answer (all optional).
  std::function<bool()> probeMode;
  // A left click in probe mode after the caret moved to it (the key-state
  // bits of the click); true when the probe took it.
  std::function<bool(int keys)> probeClick;
  std::function<bool()> canUndo, canRedo;
  std::function<void()> undo, redo;
  std::function<int()> toolMode;
  std::function<void()> textHelp;
  std::function<void(int line)> lineInfo;
  // An edit of the circuit is told to the analysis side on a click and when
  // the focus goes; then the mark is cleared.
  std::function<void()> circuitEdited;
  // After every repaint: the owner's scroll bars follow the view.
  std::function<void()> painted;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // A named clipboard entry at the caret (with regeneration).
  void InsertListText(const std::string& text);
  std::int64_t OffsetAtCell(int column, int row);
  void CellOf(QPoint pos, int* column, int* row) const;
  // Caret into the window, grid rendered, repaint.
  void AfterCaretMove();
  void NotifyCircuitEdited();
  // Registers the editor's commands, once.
  void InstallCommands();
  TextPageEditor* editor_;
  CommandHandlers commands_;
  // A line move keeps the column the caret wants for the next one.
  bool keepWantedColumn_ = false;
  QBasicTimer timer_;
  bool dragging_ = false;
  std::int64_t wantedColumn_ = -1;
};

}  // namespace orvx
