// What the dialog base needs from layers that come later: the accelerator
// tables of the command table, the main window (to post a command to), the
// circuit view (to cancel a drag, to repaint), the tool dialogs, the hint
// line under a dialog and the colour and font choosers. The owners register
// the real host; the default answers as a program without those parts.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/profile/edit_command_ids.h"
#include "core/profile/font_faces.h"

namespace orvx {

class CWnd;

// A window of the core's services is the widget it names. An unknown
// pointer gives null, so a stale or foreign value is never dereferenced.
QWidget* WidgetOf(CWnd* window);
CWnd* WindowOf(QWidget* widget);

// Commands the dialogs' accelerators give.
// The hint line's control id.
inline constexpr int kHintBarId = 59393;

// The accelerator tables dialogs translate, by the command-table group
// each is built from.
enum class DialogAcceleratorTable : std::uint32_t {
  Edit = 0x4000000,   // select all, upper and lower case; only in edit fields
  Dialog = 0x100000,  // help
  Run = 0x400000,     // the Run command, for dialogs that ask for it
};
struct DialogAccelerator {
  std::uint16_t key = 0;  // virtual key and modifier bits, as virtual_keys.h
  int command = 0;
};

// The hint line a dialog may carry along its bottom edge.
class CHintBar {
 public:
  virtual ~CHintBar() = default;
  virtual QWidget* Window() = 0;
  virtual int Height() = 0;
  // Lays the bar out along the bottom of its dialog.
  virtual void LayOut() = 0;
  virtual void ShowPrompt(int promptId) = 0;
};

// A button of a window kind's tool bar as its tool-bar page offers it.
struct ToolBarButtonChoice {
  int command = 0;
  std::string label;
  bool shown = false;
};

class IDialogHost {
 public:
  virtual ~IDialogHost() = default;
  virtual std::vector<DialogAccelerator> Accelerators(DialogAcceleratorTable) { return {}; }
  // Posts a command to the main window.
  virtual void PostMainCommand(int /*command*/) {}
  // The main window's status-bar option.
  virtual bool StatusBarShown() { return false; }
  // Makes the hint line of a dialog; null where there is no status bar.
  virtual std::unique_ptr<CHintBar> CreateHintBar(QWidget* /*dialog*/) { return nullptr; }
  // A circuit view that tracks a drag drops it (a dialog is opening).
  virtual void CancelViewTracking() {}
  // A pending repaint of the active circuit view is done at once.
  virtual void UpdateActiveCircuitView() {}
  // British spelling of "colour" in a dialog's texts, where it is active.
  virtual void ApplyColourSpelling(QWidget* /*dialog*/) {}
  // The open calculator and find-and-replace dialogs, null when closed.
  virtual QWidget* CalculatorDialog() { return nullptr; }
  virtual QWidget* FindReplaceDialog() { return nullptr; }
  // The colour and font choosers; false when cancelled or unavailable.
  virtual bool ChooseColour(QWidget* /*parent*/, ColorValue* /*colour*/) { return false; }
  virtual bool EditFont(QWidget* /*parent*/, FontDesc* /*font*/) { return false; }
  // The buttons of a document kind's tool bar (none without a main
  // window), and a changed choice of them stored for its bars.
  virtual std::vector<ToolBarButtonChoice> ToolBarButtons(int /*kind*/) { return {}; }
  virtual void StoreToolBarButtons(int /*kind*/, const std::vector<ToolBarButtonChoice>& /*buttons*/) {}
};

IDialogHost& DialogHost();
// Non-owning; null restores the default.
void SetDialogHost(IDialogHost* host);

// Runs work on the thread that owns the widgets and returns its result; a
// worker thread waits for it, since worker threads never touch a widget.
template <typename Work>
auto OnWindowThread(Work work) -> decltype(work()) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return work();
  decltype(work()) result{};
  QMetaObject::invokeMethod(
      app, [&] { result = work(); }, Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace orvx
