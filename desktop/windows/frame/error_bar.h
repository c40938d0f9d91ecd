// The error window: a sizing docking bar listing the messages of netlist
// generation, model checks, runs and file reading in a read-only text
// control, each line remembering the place its message points to. Any
// thread may add a message; a worker's message is posted to the
// user-interface thread, which adds it and frees the post.
#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>

#include "engine/context/run_messages.h"
#include "shell/bars/error_lines.h"
#include "desktop/windows/frame/sizing_bar.h"

namespace orvx {

class CThread;
struct DrawingItem;

// What the window needs of runs, documents and navigation; headless
// answers by default (no run, nothing opened).
struct ErrorBarHooks {
  std::function<bool()> runActive;     // a run in progress or paused
  std::function<bool()> dynamicShown;  // an analysis display is active
  std::function<bool(const MessageLocation&)> inTopCircuit;
  // Opens the place a line points to (from a copy of its record).
  std::function<void(const MessageLocation&)> goToLocation;
  // Fills the record from a run context's item or source position.
  std::function<bool(CThread&, const DrawingItem*, MessageLocation&)> locateItem;
  std::function<bool(CThread&, const SourcePos&, MessageLocation&)> locatePosition;
  std::function<bool(int sourceIndex)> isCircuitSource;
};
void SetErrorBarHooks(ErrorBarHooks hooks);

class CErrorBar;

class CErrorBarText : public QPlainTextEdit {
 public:
  explicit CErrorBarText(CErrorBar* bar, QWidget* parent);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CErrorBar* bar_;
};

class CErrorBar : public CSizingControlBar {
 public:
  explicit CErrorBar(QMainWindow* frame);
  ~CErrorBar() override;

  // The bar's creation in the frame (id 18348) with its text control.
  bool CreateBar();
  // Adds a message; from a worker thread the message is posted.
  void AddMessage(const std::string& text, CThread* context, const DrawingItem* item,
                  const SourcePos* position, bool show, bool blankLine);
  // Empties the window unless clearing is held.
  void Clear();
  void ForgetSource(int sourceIndex, bool keep);
  // Shows or hides the bar (command 17183 inverts it).
  void ShowErrorBar(bool show);
  void ToggleErrorBar();
  bool IsShown() const { return isVisible(); }
  // A double click on line `line` of the text.
  void LineDoubleClicked(int line);

  ErrorLines& Lines() { return lines_; }
  CErrorBarText* Text() const { return text_; }

 private:
  ErrorLines lines_;
  CErrorBarText* text_ = nullptr;
  // Brings the lines of a message just added into view.
  void ShowAddedLines(int first, int last);
};

// The error window of the program, or null.
CErrorBar* ErrorWindow();
// Adds a message to the program's error window from any thread (a worker's
// is posted, never touching a window object); false when there is none.
bool AddErrorWindowMessage(const std::string& text, CThread* context, const DrawingItem* item,
                           const SourcePos* position, bool show, bool blankLine);
// Keeps a message reported before the error window exists (start-up shows
// it in a box); the window lists the kept ones, oldest first, when it is
// made. At most as many as the window holds lines are kept.
void HoldErrorWindowMessage(const std::string& text);
// Posted messages not yet freed (for checking that none leak).
int LiveErrorBarPosts();

// The height of the window docked across the frame: 7 times the point size
// of a 14-pixel font at the screen's vertical resolution.
int ErrorBarDockedHeight(int dpiY);

}  // namespace orvx
