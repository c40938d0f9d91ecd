// The SPICE text window's view and frame: the view hosts the editor of the
// document's current page, zooms its font with Ctrl and the wheel, scrolls
// it a line per wheel notch, converts the text to a model library
// (LIB2LBR) and gives its pane rectangle; the frame keeps the close rules
// of circuit and text frames and asks before a modified text is lost.
#pragma once

#include <QRect>
#include <string>

#include "core/commands/command_ids.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "schematic/ctwindow/text_document.h"

class QScrollBar;
class QWheelEvent;

namespace orvx {

class TextPageEditor;
class TextEditView;

// The text view's pane rectangle: the client rectangle less the scroll-bar
// width minus 1 at right and bottom; empty for pane -1, an iconic window or
// a client too small to hold it.
QRect TextPaneRect(const QRect& client, int pane, int scrollBarWidth, bool iconic);

// The square between the two scroll bars: right of and below the pane, to
// the client's edges; empty without a pane.
QRect TextPaneCorner(const QRect& client, const QRect& pane);

// The status prompt of the view's child under the mouse: over the child
// with control id 102 prompt 17885, over id 101 prompt 17886 (17910 in
// probe mode); 0 over anything else.
int TextViewCursorPrompt(int childControlId, bool probeMode);

// How a text window's frame is shown: not at all in a quiet batch, normally
// while an analysis runs in probe mode, else maximised when another visible
// document window is maximised or none is visible, normally otherwise
// (kSwShowNormal, kSwShowMaximized; 0 for not shown).
int TextFrameShowCommand(bool quietBatch, bool probeAnalysis, bool otherVisible, bool otherMaximised);

// Edit > Default Properties... of a text: the sheet over the text's own
// graphic-object defaults; a change marks the text changed.
void EditTextGraphicDefaults(CTxtDoc& doc, QWidget* parent);

class CTxtView : public CMDIView {
 public:
  // Takes the tool mode SELECT and hosts the editor window of the Text
  // page, which gets the focus whenever the view does.
  explicit CTxtView(CTxtDoc* document, QWidget* parent = nullptr);
  CTxtDoc* TextDocument() const;
  // The editor of the current page of section 0 (null without one).
  TextPageEditor* CurrentEditor() const;

  QRect GetPaneRect(int pane) const;
  // The view's show-frame operation (TextFrameShowCommand over the MDI
  // client's other windows), with the client's redraw held off meanwhile.
  void MaximizeFrame() override;
  // ZOOMIN / ZOOMOUT on the current page's font ("Font Change").
  void ZoomText(int command);
  // The window's commands are registrations (Commands()): the editor's
  // edit commands, Up Level, Save, Save As and Revert of the text's file,
  // find and replace, the bill of materials, localising, ZOOMIN, ZOOMOUT,
  // FONT, COLOR, print preview, the properties, the named clipboard list,
  // the password command and LIB2LBR; the others go to the view base.
  // PROPERTY: the document's sheet (colours and fonts, SPICE type, Info
  // page, tool bar).
  void OnProperties() override;
  // Writes the text to the path (asks for one when empty); false when
  // cancelled or the write failed (reported).
  bool SaveTextAs(std::string path);
  // FONT: the font chooser on the current page's font; a changed font is
  // set with an undo step "Font Change".
  void ChooseTextFont();
  // COLOR: the colour chooser on the current page's text colour; a
  // changed colour is set with an undo step "Color Change".
  void ChooseTextColor();
  // PRINT and PRINT_WINDOW: with the focus in the editor its page with the
  // range dialog, else every text page marked for printing without it.
  void Print() override;
  void PrintWindow() override { Print(); }
  // LIB2LBR with the target chosen: the first page's models written to the
  // library file. 0 or 15055 after a report.
  int ConvertToLibrary(const std::string& libraryPath);
  // COPYCLIPB and PASTECLIPB go to the current page's editor window;
  // nothing without one.
  void CopyToClipboardList();
  void PasteFromClipboardList();
  // The mouse over a child: its prompt on the status bar when prompts are
  // on and the main window does not suppress them.
  void OnSetCursor(int childControlId, bool promptsShown, bool probeMode);
  // The wheel: with Ctrl zoom (forward in), else one line per notch.
  void OnMouseWheel(bool ctrl, int delta);
  // A scroll-bar code of the view's bars, forwarded to the editor of the
  // current page; the bars then show the editor's range and position.
  void OnScroll(bool vertical, int code, int position);
  // The bars' ranges and positions from the editor.
  void SyncScrollBars();
  QScrollBar* VerticalBar() const { return vbar_; }
  QScrollBar* HorizontalBar() const { return hbar_; }

  // Find (17213), Find Next (17217) and Replace (17218) on the shown page.
  void RunFind(int id);
  // The editor window of the current page (null without an editor).
  TextEditView* EditorWindow() const { return editorWindow_; }

  std::int32_t currentPage = 0;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // The editor paints itself; the view only fills the corner square.
  void paintEvent(QPaintEvent* event) override;

 private:
  // The editor in pane 0, the bars in the strips GetPaneRect leaves.
  void LayoutPane();
  // Registers the window's commands, once.
  void InstallCommands();
  void InstallFileCommands();
  TextEditView* editorWindow_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  bool syncing_ = false;

 public:
  // The hierarchy level the window shows while a run is on (1: the text
  // itself). Another level titles the window "T [N] (S)" and scrolls its
  // definition's header to the top when it stands in this text; a level
  // whose instance the run has cleared counts as 1.
  void ShowInstanceLevel(int level);
  int ShownLevel();

 private:
  int shownLevel_ = 1;
  std::string shownName_;  // the shown instance's name, to see that it is still the run's
  // The context the level came from and its release count then: once the
  // run lets go of what it made (a new run begins by doing so), the level
  // is gone, even when the new run makes an instance of the same name.
  const void* shownContext_ = nullptr;
  unsigned shownRelease_ = 0;
};

class CTxtFrame : public CMDIFrame {
 public:
  explicit CTxtFrame(QWidget* parent = nullptr);
  // Whether the close goes on: not while a modal dialog is open, nor for
  // the frame of the current analysis's view (which goes up a level
  // instead); a modified text is offered for saving first (Cancel keeps
  // the window).
  bool OnClose();
  // Set when the program closes the window from inside a modal dialog of
  // its own (a window the find-in-files dialog opened to show a line).
  bool closedByDialog = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace orvx
