/*
 * Runs two kinds of status bar: one laid along the bottom of a dialog, and the main window's bar,
 * whose panes are found by id before every write. Setters of the main bar that are called off the
 * user-interface thread turn into a queued post, which the bar's own thread replays through the
 * same setter. Rebuilding the pane list replaces every label, so the remembered prompt and mode
 * ids are reset with it. CreateStatusBar has to run first: until then the setters find no bar and
 * return.
 */
#include "desktop/windows/frame/status_bar2.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontInfo>
#include <QMainWindow>
#include <QThread>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "core/commands/command_table.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/paint_scope.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/text_measure.h"
#include "desktop/gui/ui_thread.h"
#include "core/sys/global_locks.h"
#include "shell/bars/prompt_text.h"
#include "shell/prefs/default_records.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/language_catalogue.h"

namespace orvx {

namespace {

// A prompt shows at once even while the user-interface thread is busy (a run
// or a long paint); inside another window's paint it waits for the event
// loop instead.
void RepaintNow(QWidget& bar) {
  if (PaintScope::Active())
    bar.update();
  else
    bar.repaint();
}

// The status-bar lock: the prompt, track and threads panes and the pane
// list change under it.
using StatusLock = sys::GlobalLockGuard;
constexpr sys::GlobalLock kStatusLock = sys::GlobalLock::Single1;

// The text comes by value, so ColourSpelling can edit it in place without touching the caller's
// string.
std::string Spelled(std::string text) {
  if (BritishSpelling()) ColourSpelling(text);
  return text;
}

// The buffer starts as zeros, so an id for which nothing is written gives an empty string. Without
// the final resize the result would keep all `size` bytes, and its length would not be that of the
// text.
std::string LoadString(int id, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  LoadResString(buffer.data(), size, id);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// The result may still hold several lines; ShowPrompt and SetPromptText cut it with FirstLine
// where one line is wanted.
std::string PromptFor(int id, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  PromptTextForId(buffer.data(), size, id);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// Built on first use. Each function in it may be empty, so callers test it before the call and
// fall back to a default answer.
MainStatusFacts& Facts() {
  static MainStatusFacts facts;
  return facts;
}

// Guards g_main only, not the bar's panes. PostStatusMessage holds it while queueing, so the
// destructor cannot clear the pointer between the null test and the queued call.
std::mutex g_mainMutex;
MainStatusBar* g_main = nullptr;
// Atomic because a post is counted up on the posting thread and counted down on whichever thread
// drops the last reference.
std::atomic<int> g_livePosts{0};

// One posted message; owns its text copy until the handler has run or the
// post is dropped.
struct StatusPost {
  int kind;
  std::string text;
  int id;
  StatusPost(int k, std::string t, int i) : kind(k), text(std::move(t)), id(i) { ++g_livePosts; }
  ~StatusPost() { --g_livePosts; }
  // A copy would count down in its destructor without having counted up, so copying is ruled out
  // and posts are shared by pointer.
  StatusPost(const StatusPost&) = delete;
  StatusPost& operator=(const StatusPost&) = delete;
};

// Runs from the queued call on the bar's thread, so the setters show the text instead of posting
// it again. An unknown kind is ignored.
void HandleStatusPost(MainStatusBar& bar, const StatusPost& post) {
  switch (post.kind) {
    case kPostPromptText: bar.SetPromptText(post.text); break;
    case kPostPromptId: bar.SetPrompt(post.id); break;
    case kPostModeText: bar.SetModeText(post.text); break;
    case kPostThreads: bar.UpdateThreadsPane(); break;
    case kPostTrackText: bar.SetTrackText(post.text); break;
    default: break;
  }
}

}  // namespace

// Replaces the whole set: a function left empty in `facts` goes back to its default answer.
void SetMainStatusFacts(MainStatusFacts facts) { Facts() = std::move(facts); }

// ---- CStatusBar2

CStatusBar2::CStatusBar2(QWidget* owner) : QStatusBar(owner), owner_(owner) {
  // The object name carries the id; ShowTrackText looks the bar up in the frame by this name.
  setObjectName(QString::number(kStatusBarId));
  setSizeGripEnabled(false);
}

// A bar that is already visible with panes returns at once, so the owner is not grown twice. A
// hidden one is shown again with its old panes, and only a bar without panes builds them.
bool CStatusBar2::Create(QWidget* parent, int panes, int lines, bool grow) {
  owner_ = parent;
  lines_ = std::max(lines, 1);
  if (!panes_.empty() && isVisible()) return true;
  if (!panes_.empty()) {
    show();
  } else {
    if (parentWidget() != parent) setParent(parent);
    SetPanes(HintBarPanes(panes), 0);
    for (const PaneSlot& pane : panes_) pane.label->setWordWrap(lines_ > 1);
    show();
  }
  // Must come before GrowOwner: it computes height_, the amount the owner grows by.
  ApplyFont();
  if (grow) GrowOwner();
  if (auto* dialog = qobject_cast<QDialog*>(owner_.data())) {
    // The dialog's own grip would share the bottom corner with the bar. Its state is kept so that
    // ShowBelowParent can put it back.
    ownerHadGrip_ = dialog->isSizeGripEnabled();
    dialog->setSizeGripEnabled(false);
  }
  return true;
}

// The reverse of a growing Create: a dialog of height 300 with a bar of 20 went to 320 and returns
// to 300. A second call does nothing, as the bar is no longer visible.
void CStatusBar2::ShowBelowParent() {
  if (!isVisible()) return;
  hide();
  if (auto* dialog = qobject_cast<QDialog*>(owner_.data())) dialog->setSizeGripEnabled(ownerHadGrip_);
  if (owner_) owner_->resize(owner_->width(), owner_->height() - height_);
}

void CStatusBar2::GrowOwner() {
  if (!owner_) return;
  owner_->resize(owner_->width(), owner_->height() + height_);
  // A null event asks for the layout step alone, so the bar moves to the new bottom edge without
  // waiting for a resize event of its own.
  resizeEvent(nullptr);
}

// Deletes the old labels, so pointers obtained earlier from Pane() must not be used after this
// call.
bool CStatusBar2::SetPanes(const std::vector<int>& ids, int stretch) {
  for (PaneSlot& pane : panes_) {
    removeWidget(pane.label);
    delete pane.label;
  }
  panes_.clear();
  for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(ids[static_cast<std::size_t>(i)]));
    label->setTextFormat(Qt::PlainText);
    label->setIndent(1);  // the text one pixel in from the left
    addWidget(label, i == stretch ? 1 : 0);
    label->show();
    panes_.push_back({ids[static_cast<std::size_t>(i)], label});
  }
  return true;
}

int CStatusBar2::PaneId(int index) const {
  return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].id : 0;
}

int CStatusBar2::PaneIndex(int id) const {
  for (int i = 0; i < PaneCount(); ++i)
    if (panes_[static_cast<std::size_t>(i)].id == id) return i;
  return -1;
}

// Null for any index outside the list, including the -1 that PaneIndex returns. The text and width
// setters therefore do nothing for an absent pane.
QLabel* CStatusBar2::Pane(int index) const {
  return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].label : nullptr;
}

std::string CStatusBar2::PaneText(int index) const {
  QLabel* pane = Pane(index);
  return pane ? pane->text().toStdString() : std::string();
}

void CStatusBar2::SetPaneText(int index, const std::string& text) {
  if (QLabel* pane = Pane(index)) pane->setText(QString::fromStdString(text));
}

// A minimum width set a moment ago may not have reached the layout yet, so the larger of the two
// widths counts.
int CStatusBar2::PaneWidth(int index) const {
  QLabel* pane = Pane(index);
  return pane ? std::max(pane->minimumWidth(), pane->width()) : 0;
}

void CStatusBar2::SetPaneWidth(int index, int width) {
  if (QLabel* pane = Pane(index)) pane->setMinimumWidth(width);
}

// Text 50 pixels wide needs 54; with a limit of 40 the answer is 40. A pane whose minimum is
// already 60 keeps it, and the return value is still 54.
int CStatusBar2::FitPaneToText(int index, const std::string& text, int limit) {
  QLabel* pane = Pane(index);
  if (!pane) return 0;
  int width = QFontMetrics(font()).horizontalAdvance(QString::fromStdString(text)) + 4;
  if (limit != 0) width = std::min(width, limit);
  if (pane->minimumWidth() < width) pane->setMinimumWidth(width);
  return width;
}

void CStatusBar2::ShowPrompt(int id) {
  if (!isVisible()) return;
  std::string text = PromptFor(id, 400);
  // Several lines are kept only on a bar with more than one line, and only for ids that are not
  // commands.
  if (lines_ == 1 || FindCommandRow(id) >= 0) text = FirstLine(text);
  if (hold[0]) return;
  SetPaneText(0, Spelled(text));
}

void CStatusBar2::ShowText(const std::string& text) {
  if (!isVisible() || hold[0]) return;
  SetPaneText(0, Spelled(text));
}

void CStatusBar2::ShowControlHint(QWidget* control) {
  if (!control) return;
  // A control's object name is its number; a name that is not a number converts to 0.
  int id = control->objectName().toInt();
  if (id == 9) id = 18009;
  SetPaneText(0, FirstLine(LoadString(id, 300)));
}

void CStatusBar2::SetText(int index, const std::string& text) {
  if (!isVisible() || hold[0]) return;
  SetPaneText(index, Spelled(text));
}

// Falls back to the application's font both when the name is not in the table and when its font
// entry is unset.
QFont StatusBarFont() {
  const int index = NamedColorIndex("Status Bar Text");
  if (index < 0) return QApplication::font();
  const FontDesc& desc = NamedColors().fonts[static_cast<std::size_t>(index)];
  if (desc.IsUnset()) return QApplication::font();
  CFont2 font;
  font.Create(desc);
  return ToQFont(font.Font(), 96);
}

int CStatusBar2::ApplyFont() {
  const QFont f = StatusBarFont();
  setFont(f);
  const QFontMetrics fm(f);
  StatusBarMetrics m;
  m.fontHeight = fm.height();
  // Line height less the font's pixel size: 19 and 16 give 3. It is held at 0 for fonts whose
  // height is the smaller value.
  m.internalLeading = std::max(0, fm.height() - QFontInfo(f).pixelSize());
  m.verticalBorder = 2;
  m.systemBorder = 1;
  m.minimumHeight = 0;
  height_ = StatusBarHeight(m, lines_);
  // A QMainWindow lays out its own status bar; only a bar owned by another window gets a fixed
  // height and places itself.
  if (owner_ && !qobject_cast<QMainWindow*>(owner_.data())) {
    setFixedHeight(height_);
    resizeEvent(nullptr);
  }
  return height_;
}

// The hover prompt goes to the main window's bar, whichever bar the pointer entered. During a run
// it is left out, so it does not replace the run's prompt.
void CStatusBar2::enterEvent(QEnterEvent* event) {
  QStatusBar::enterEvent(event);
  const bool running = Facts().runActive && Facts().runActive();
  if (isVisible() && !running)
    if (MainStatusBar* main = MainStatus()) main->SetPrompt(kMsgStatusHover);
}

// A null event, as sent by ApplyFont and GrowOwner, skips the base class and only places the bar.
void CStatusBar2::resizeEvent(QResizeEvent* event) {
  if (event) QStatusBar::resizeEvent(event);
  LayOutBelowOwner();
}

void CStatusBar2::LayOutBelowOwner() {
  // A hint bar sits along the bottom of its dialog.
  if (owner_ && !qobject_cast<QMainWindow*>(owner_.data()) && parentWidget() == owner_)
    setGeometry(0, owner_->height() - height_, owner_->width(), height_);
}

// ---- CStatusProgress

CStatusProgress::CStatusProgress(QWidget* parent) : QProgressBar(parent) {
  setObjectName(QString::number(kStatusProgressId));
  setTextVisible(false);
  QProgressBar::setRange(0, 100);
}

// A `high` below `low` is raised to `low`. Range 0 to 0, as for a run of no steps, is what Qt
// draws as a busy indicator.
void CStatusProgress::SetRange(int low, int high) {
  state_.SetRange(low, high);
  QProgressBar::setRange(low, std::max(low, high));
  QProgressBar::setValue(low);
}

// When the state answers with a negative value, nothing is redrawn and `percent` stays untouched.
// The clamp matters because QProgressBar ignores values outside its range: 105 of 100 shows as
// full.
bool CStatusProgress::SetPos(int pos, int* percent) {
  const int shown = state_.SetPos(pos);
  if (shown < 0) return false;
  QProgressBar::setValue(std::clamp(pos, minimum(), maximum()));
  if (percent) *percent = shown;
  return true;
}

// ---- MainStatusBar

MainStatusBar::MainStatusBar(QMainWindow* frame) : QObject(frame), frame_(frame) {
  // Two seconds between ticks keeps the displayed minute at most about that far behind.
  clock_.setInterval(2000);
  QObject::connect(&clock_, &QTimer::timeout, this, [this] { ClockTimerProc(); });
  std::lock_guard lock(g_mainMutex);
  g_main = this;
}

// Once g_main is cleared no new post can be queued to this object, and Qt drops those still
// waiting for it, which frees their texts. The status service is reset only if it still points
// here.
MainStatusBar::~MainStatusBar() {
  {
    std::lock_guard lock(g_mainMutex);
    if (g_main == this) g_main = nullptr;
  }
  if (&Services::Status() == this) Services::SetStatus(nullptr);
}

// The lock covers reading the pointer, not using it. The callers in this code use the result on
// the user-interface thread.
MainStatusBar* MainStatus() {
  std::lock_guard lock(g_mainMutex);
  return g_main;
}

// The text is copied before the lock is taken, to keep the locked part short. The queued call
// holds a shared pointer because a StatusPost cannot be copied, and it asks for the main bar again
// when it runs.
void PostStatusMessage(int kind, const std::string& text, int id) {
  std::shared_ptr<StatusPost> post;
  try {
    post = std::make_shared<StatusPost>(kind, text, id);
  } catch (const std::bad_alloc&) {
    return;  // no copy, no post
  }
  std::lock_guard lock(g_mainMutex);
  if (!g_main) return;  // freed here
  QMetaObject::invokeMethod(
      g_main, [post] { if (MainStatusBar* bar = MainStatus()) HandleStatusPost(*bar, *post); },
      Qt::QueuedConnection);
}

int LiveStatusPosts() { return g_livePosts.load(); }

void SetAnalysisProgress(PendingProgress& document, int pos) {
  if (!OnUiThread()) {
    document.Post(pos);
    return;
  }
  if (MainStatusBar* status = MainStatus()) status->SetProgressPos(pos);
}

void TakeAnalysisProgress(PendingProgress& document) {
  int pos = 0;
  // The thread test comes first, so a call from a worker leaves the stored position for the
  // user-interface thread to take.
  if (OnUiThread() && document.Take(&pos))
    if (MainStatusBar* status = MainStatus()) status->SetProgressPos(pos);
}

// isHidden() looks at the bar's own flag, so a bar in a frame that is not on screen yet still
// counts as usable.
bool MainStatusBar::Usable() const { return bar_ && shown && !bar_->isHidden(); }

// The panes come before the service registration, so a failure leaves no sink behind. `shown` must
// be set before UpdateModePane, which returns without effect on a bar that is not usable.
bool MainStatusBar::CreateStatusBar(bool visible) {
  bar_ = new CStatusBar2(frame_);
  frame_->setStatusBar(bar_);
  bar_->setVisible(visible);
  bar_->ApplyFont();
  if (!SetStatusPanes()) return false;
  shown = visible;
  UpdateClockTimer();
  ClockTimerProc();
  Services::SetStatus(this);
  UpdateModePane();
  return true;
}

bool MainStatusBar::SetStatusPanes() {
  if (!bar_) return false;
  StatusPaneSettings s = settings;
  // The progress panes exist only while there is a progress control, whatever the stored settings
  // say.
  s.progress = progress_ != nullptr;
  bool ok;
  {
    StatusLock lock(kStatusLock);
    const std::vector<int> ids = MainStatusPanes(s);
    int stretch = 0;
    for (int i = 0; i < static_cast<int>(ids.size()); ++i)
      if (ids[static_cast<std::size_t>(i)] == kPanePrompt) stretch = i;
    ok = bar_->SetPanes(ids, stretch);
  }
  if (ok) {
    // The new labels are empty. With the old ids kept, setting the same prompt again would count
    // as a repeat and leave the pane blank.
    lastMode_ = lastPrompt_ = -1;
    if (Facts().batchProgress) {
      const std::string text = Facts().batchProgress();
      if (!text.empty()) SetPaneTextFit(bar_->PaneIndex(kPaneTrack), text);
    }
    if (progress_) {
      QLabel* pane = bar_->Pane(bar_->PaneIndex(kPaneProgress));
      progress_->setParent(pane);
      const int promptWidth = bar_->PaneWidth(bar_->PaneIndex(kPanePrompt));
      // The progress pane gets the mean of its own and the prompt's width, at least 60: 500 and
      // 100 give 300, 20 and 30 give 60.
      const int mean = (promptWidth + bar_->PaneWidth(bar_->PaneIndex(kPaneProgress))) / 2;
      bar_->SetPaneWidth(bar_->PaneIndex(kPaneProgress), std::max(mean, 60));
      progress_->setGeometry(pane->rect());
      progress_->show();
    }
  }
  return ok;
}

// Off the user-interface thread every operation only posts: a worker never
// reads or changes the bar; the handler drops what a hidden bar cannot show.
int MainStatusBar::SetPrompt(int id) {
  if (!OnUiThread()) {
    PostStatusMessage(kPostPromptId, {}, id);
    return -1;
  }
  if (!bar_) return -1;
  const int previous = lastPrompt_;
  if (!Usable() || id == lastPrompt_) return previous;
  SetPromptText(PromptFor(id, 300));
  // Has to follow SetPromptText, which resets the remembered id to -1.
  lastPrompt_ = id;
  return previous;
}

void MainStatusBar::SetPromptText(const std::string& text) {
  if (!OnUiThread()) {
    PostStatusMessage(kPostPromptText, text);
    return;
  }
  if (!Usable() || Held()) return;
  {
    StatusLock lock(kStatusLock);
    bar_->SetPaneText(bar_->PaneIndex(kPanePrompt), Spelled(FirstLine(text)));
  }
  // Marks the pane as holding free text, so the next SetPrompt is not taken for a repeat. The
  // repaint below comes after the lock has been released.
  lastPrompt_ = -1;
  RepaintNow(*bar_);
}

// Id -1 asks for the mode to be worked out from the facts. UpdateModePane calls back only with ids
// from 0 up, so the two do not loop.
int MainStatusBar::SetModePane(int id) {
  const int previous = lastMode_;
  if (id == -1) {
    UpdateModePane();
  } else if (id != lastMode_) {
    SetModeText(LoadString(id, 300));
    lastMode_ = id;
  }
  return previous;
}

int MainStatusBar::SetModeText(const std::string& text) {
  if (!OnUiThread()) {
    PostStatusMessage(kPostModeText, text);
    return -1;
  }
  const int previous = lastMode_;
  if (!Usable() || Held()) return previous;
  SetPaneTextFit(bar_->PaneIndex(kPaneMode), text);
  lastMode_ = -1;
  RepaintNow(*bar_);
  return previous;
}

// The choice is either a string id or a ready text. An id that is already showing is not loaded
// again.
int MainStatusBar::UpdateModePane() {
  if (!OnUiThread() || !Usable()) return -1;
  const ModePaneFacts facts = Facts().modeFacts ? Facts().modeFacts() : ModePaneFacts{};
  const ModePaneChoice choice = ChooseModePane(facts);
  if (choice.stringId >= 0) {
    if (lastMode_ != choice.stringId) SetModePane(choice.stringId);
    return lastMode_;
  }
  return SetModeText(choice.text);
}

void MainStatusBar::SetTrackText(const std::string& text) {
  if (!OnUiThread()) {
    PostStatusMessage(kPostTrackText, text);
    return;
  }
  if (!Usable()) return;
  StatusLock lock(kStatusLock);
  const int index = bar_->PaneIndex(kPaneTrack);
  if (index < 0) return;
  const int width = bar_->FitPaneToText(index, text, 0);
  // Remembers the widest text seen while no analysis is current: 80, 120, 100 leave 120. Text of a
  // current analysis may widen the pane but is not remembered.
  if (!(Facts().analysisCurrent && Facts().analysisCurrent())) trackWidth_ = std::max(trackWidth_, width);
  bar_->SetPaneText(index, text);
}

// Unlike SetTrackText, this drops a call from a worker and does not record the width, so
// ResetTrackPaneWidth can undo the widening.
void MainStatusBar::ShowTrackText(const std::string& text) {
  if (!OnUiThread() || !Usable() || Held()) return;
  if (!frame_->findChild<CStatusBar2*>(QString::number(kStatusBarId))) return;
  const int index = bar_->PaneIndex(kPaneTrack);
  if (index < 0) return;
  bar_->FitPaneToText(index, text, 0);
  bar_->SetPaneText(index, text);
}

void MainStatusBar::ResetTrackPaneWidth() {
  if (!Usable()) return;
  const int index = bar_->PaneIndex(kPaneTrack);
  // Sets the minimum directly, because FitPaneToText could only widen the pane.
  if (index >= 0) bar_->Pane(index)->setMinimumWidth(trackWidth_);
}

void MainStatusBar::SetPaneTextFit(int index, const std::string& text) {
  if (index < 0 || !bar_ || Held()) return;
  const int width = bar_->FitPaneToText(index, text, 0);
  if (bar_->PaneId(index) == kPaneTrack && !(Facts().analysisCurrent && Facts().analysisCurrent()))
    trackWidth_ = std::max(trackWidth_, width);
  bar_->SetPaneText(index, text);
}

std::string MainStatusBar::GetPromptText() const {
  if (!Usable()) return {};
  return bar_->PaneText(bar_->PaneIndex(kPanePrompt));
}

void MainStatusBar::ToggleStatusBar() {
  if ((Facts().quietBatch && Facts().quietBatch()) || !bar_) return;
  // Read before the change, so a hidden bar gives true, the new state. The mode and threads panes
  // are refreshed afterwards because updates are dropped while the bar is hidden.
  shown = bar_->isHidden();
  bar_->setVisible(shown);
  Settings().statusBarShown = shown;  // kept in the settings file
  UpdateModePane();
  UpdateThreadsPane();
}

void MainStatusBar::UpdateClockTimer() {
  if (settings.clock) {
    // A running timer is left alone, so repeated calls do not keep pushing the next tick back.
    if (!clock_.isActive()) clock_.start();
    ClockTimerProc();
  } else {
    clock_.stop();
  }
}

void MainStatusBar::ClockTimerProc() {
  if (!settings.clock || !bar_ || Held()) return;
  const int index = bar_->PaneIndex(kPaneClock);
  if (index < 0) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SetPaneTextFit(index, ClockText(local.tm_hour, local.tm_min));
}

void MainStatusBar::UpdateThreadsPane() {
  if (!OnUiThread()) {
    PostStatusMessage(kPostThreads, {});
    return;
  }
  if (!Usable() || !settings.threads) return;
  const int running = Facts().runningThreads ? Facts().runningThreads() : -1;
  // A negative count means there is nothing to report; the pane keeps its last text.
  if (running < 0) return;
  StatusLock lock(kStatusLock);
  const int index = bar_->PaneIndex(kPaneThreads);
  if (index < 0) return;
  const std::string text = ThreadsText(running);
  bar_->FitPaneToText(index, text, 0);
  bar_->SetPaneText(index, text);
}

void MainStatusBar::BeginProgress(int steps) {
  if (!bar_ || !Usable()) return;
  // A second call without EndProgress reuses the control and only resets its range. The control
  // has to exist before SetStatusPanes, which adds the progress panes only then.
  if (!progress_) {
    progress_ = new CStatusProgress(bar_);
    SetStatusPanes();
  }
  progress_->SetRange(0, steps);
  // Rebuilding the panes blanked the clock; this fills it at once instead of at the next tick.
  ClockTimerProc();
}

void MainStatusBar::SetProgressPos(int pos) {
  if (!progress_ || !shown) return;
  int percent = 0;
  // The percentage is rewritten only when the control reports that it moved on.
  if (progress_->SetPos(pos, &percent)) SetPaneTextFit(bar_->PaneIndex(kPanePercent), PercentText(percent));
}

void MainStatusBar::EndProgress() {
  if (!progress_) return;
  // Deleted before the rebuild, which removes the pane label that is its parent. The null pointer
  // then tells SetStatusPanes to leave the progress panes out.
  delete progress_;
  progress_ = nullptr;
  SetStatusPanes();
  ClockTimerProc();
}

}  // namespace orvx
