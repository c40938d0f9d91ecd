// The program's status bars: the main window's bar with its mode, prompt,
// progress, track, clock and threads panes, and the one-pane hint bar that
// dialogs carry. Any thread may set the main bar's texts; a worker's text
// is copied and posted to the user-interface thread, which shows and frees
// it (also when the bar is gone by then).
#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "shell/bars/status_panes.h"

class QMainWindow;

namespace orvx {

// The bars' text font: the preference font "Status Bar Text", the
// application's font while that is unset.
QFont StatusBarFont();

class CStatusBar2 : public QStatusBar {
 public:
  explicit CStatusBar2(QWidget* owner);

  // The hint bar of a dialog: one pane, one line, the owner grown by the
  // bar's height.
  bool CreateHintBar(QWidget* parent) { return Create(parent, 1, 1, true); }
  bool Create(QWidget* parent, int panes, int lines, bool grow);
  // Hides the bar and gives the owner its height back.
  void ShowBelowParent();
  void GrowOwner();
  // A hint bar's place: the full width along the bottom of its owner.
  void LayOutBelowOwner();

  // The pane list: every pane empty; `stretch` is the index of the pane
  // that takes the spare width.
  bool SetPanes(const std::vector<int>& ids, int stretch);
  int PaneCount() const { return static_cast<int>(panes_.size()); }
  int PaneId(int index) const;
  int PaneIndex(int id) const;  // -1 when absent
  QLabel* Pane(int index) const;
  std::string PaneText(int index) const;
  void SetPaneText(int index, const std::string& text);
  int PaneWidth(int index) const;
  void SetPaneWidth(int index, int width);
  // Widens the pane to the text's extent + 4 (at most `limit` when not 0);
  // panes never shrink here. Returns the width needed.
  int FitPaneToText(int index, const std::string& text, int limit);

  // Hint-bar texts: a prompt by id (its first line with one line or for a
  // command), a text as it is, a control's hint, any pane's text.
  void ShowPrompt(int id);
  void ShowText(const std::string& text);
  void ShowControlHint(QWidget* control);
  void SetText(int index, const std::string& text);

  // Re-measures the bar for its font; returns the height.
  int ApplyFont();
  int BarHeight() const { return height_; }
  int Lines() const { return lines_; }
  QWidget* Owner() const { return owner_; }
  // The three holds: texts kept, saved prompt kept, hover prompts off.
  std::array<int, 3> hold{};

 protected:
  void enterEvent(QEnterEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct PaneSlot {
    int id = 0;
    QLabel* label = nullptr;
  };
  QPointer<QWidget> owner_;
  std::vector<PaneSlot> panes_;
  int lines_ = 1;
  int height_ = 0;
  bool ownerHadGrip_ = false;
};

// The main window's progress control: id 790 in the progress pane.
class CStatusProgress : public QProgressBar {
 public:
  explicit CStatusProgress(QWidget* parent);
  void SetRange(int low, int high);
  // True when the bar moved on; `percent` is then the percentage shown.
  bool SetPos(int pos, int* percent);
  const StatusProgressState& State() const { return state_; }

 private:
  StatusProgressState state_;
};

// What the mode and threads panes need of documents and runs; headless
// answers by default.
struct MainStatusFacts {
  std::function<ModePaneFacts()> modeFacts;
  // Running simulation contexts of the current circuit document, or -1
  // when there is no current plot or circuit document.
  std::function<int()> runningThreads;
  std::function<bool()> runActive;      // a run in progress and not paused
  std::function<bool()> analysisCurrent;
  std::function<bool()> quietBatch;     // AutoRun "/QUIET"
  std::function<std::string()> batchProgress;  // "Run %d of %d" in AutoRun, else ""
};
void SetMainStatusFacts(MainStatusFacts facts);

// The main window's status operations and its bar.
class MainStatusBar : public QObject, public IStatusSink {
 public:
  explicit MainStatusBar(QMainWindow* frame);
  ~MainStatusBar() override;

  // The bar (id 59393) at the bottom of the frame; false when its panes
  // cannot be set.
  bool CreateStatusBar(bool shown);
  CStatusBar2* Bar() const { return bar_.data(); }
  bool Usable() const;  // a bar that exists and is shown

  int SetPrompt(int id);
  void SetPromptText(const std::string& text);
  void ClearPromptText() { SetPromptText({}); }
  int SetModePane(int id);
  int SetModeText(const std::string& text);
  int UpdateModePane();
  void SetTrackText(const std::string& text);
  void ShowTrackText(const std::string& text);
  void ResetTrackPaneWidth();
  void SetPaneTextFit(int index, const std::string& text);
  std::string GetPromptText() const;
  void ToggleStatusBar();
  void UpdateClockTimer();
  void ClockTimerProc();
  void UpdateThreadsPane();
  bool SetStatusPanes();
  int LastPromptId() const { return lastPrompt_; }
  int LastModeId() const { return lastMode_; }

  // A progress run of n steps: the control and its two panes while it runs.
  void BeginProgress(int steps);
  void SetProgressPos(int pos);
  void EndProgress();
  CStatusProgress* Progress() const { return progress_; }

  // The settings the panes follow.
  StatusPaneSettings settings;
  bool shown = true;

  // IStatusSink
  void SetPrompt(std::string_view text) override { SetPromptText(std::string(text)); }
  void ClearPrompt() override { ClearPromptText(); }
  std::string CurrentPrompt() override { return GetPromptText(); }

 private:
  QMainWindow* frame_;
  QPointer<CStatusBar2> bar_;  // the frame may delete the bar first
  CStatusProgress* progress_ = nullptr;
  QTimer clock_;
  int lastPrompt_ = -1;
  int lastMode_ = -1;
  int trackWidth_ = 0;
  bool Held() const { return bar_ && bar_->hold[0]; }
};

// A run's progress: shown at once on the user-interface thread; from a
// worker stored in the plot document's pending progress for the run-wait
// loop, which calls TakeAnalysisProgress.
void SetAnalysisProgress(PendingProgress& document, int pos);
void TakeAnalysisProgress(PendingProgress& document);

// The main bar of the program, or null.
MainStatusBar* MainStatus();
// A worker's status message: the main window's handler runs the operation
// of `kind` (see StatusPostKind) on its own thread. The text is copied for
// the post and freed after it, also when no main bar takes it.
void PostStatusMessage(int kind, const std::string& text, int id = 0);
// Copies of posted texts not yet freed (for checking that none leak).
int LiveStatusPosts();

}  // namespace orvx
