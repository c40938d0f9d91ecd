#include "desktop/windows/frame/error_bar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QTextBlock>
#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/resources/resource_texts.h"
#include "engine/context/analysis_doc.h"
#include "desktop/gui/text_measure.h"
#include "desktop/gui/ui_thread.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {

namespace {

ErrorBarHooks& Hooks() {
  static ErrorBarHooks hooks;
  return hooks;
}

std::mutex g_barMutex;
CErrorBar* g_bar = nullptr;
std::vector<std::string> g_held;  // under g_barMutex
std::atomic<int> g_livePosts{0};

// A worker's message on its way to the window: owns its text and its copy
// of the source position until the window has added it or dropped it.
struct ErrorBarPost {
  std::string text;
  CThread* context = nullptr;
  const DrawingItem* item = nullptr;
  std::unique_ptr<SourcePos> position;
  bool show = false;
  bool blankLine = false;
  ErrorBarPost() { ++g_livePosts; }
  ~ErrorBarPost() { --g_livePosts; }
  ErrorBarPost(const ErrorBarPost&) = delete;
  ErrorBarPost& operator=(const ErrorBarPost&) = delete;
};

}  // namespace

void SetErrorBarHooks(ErrorBarHooks hooks) { Hooks() = std::move(hooks); }

int ErrorBarDockedHeight(int dpiY) { return 7 * MulDiv(14, 72, dpiY); }

CErrorBar* ErrorWindow() {
  std::lock_guard lock(g_barMutex);
  return g_bar;
}

int LiveErrorBarPosts() { return g_livePosts.load(); }

void HoldErrorWindowMessage(const std::string& text) {
  std::lock_guard lock(g_barMutex);
  if (g_held.size() < static_cast<std::size_t>(kMaxErrorLines)) g_held.push_back(text);
}

// ---- CErrorBarText

CErrorBarText::CErrorBarText(CErrorBar* bar, QWidget* parent) : QPlainTextEdit(parent), bar_(bar) {
  setObjectName(QString::number(kErrorBarTextId));
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont font(SubstituteFaceName("Courier New"));
  font.setPixelSize(14);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  setGeometry(0, 0, 150, 50);
}

void CErrorBarText::mouseDoubleClickEvent(QMouseEvent* event) {
  const bool running = Hooks().runActive && Hooks().runActive();
  if (running) return;
  const int line = cursorForPosition(event->position().toPoint()).blockNumber();
  // The last block after the final line end holds no message.
  const bool beyond = line >= static_cast<int>(bar_->Lines().Records().size());
  if (beyond) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    return;
  }
  QTextCursor cursor(document()->findBlockByNumber(line));
  cursor.select(QTextCursor::LineUnderCursor);
  setTextCursor(cursor);
  bar_->LineDoubleClicked(line);
}

void CErrorBarText::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  char text[128];
  LoadResString(text, sizeof text, kCmdClearErrorBar);
  QAction* clear = menu.addAction(QString::fromUtf8(text[0] ? text : "Clear"));
  clear->setData(kCmdClearErrorBar);
  clear->setEnabled(!document()->isEmpty());
  if (menu.exec(event->globalPos()) == clear) bar_->Clear();
}

// ---- CErrorBar

CErrorBar::CErrorBar(QMainWindow* frame) : CSizingControlBar(frame) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
  sizeHorz = {200, ErrorBarDockedHeight(dpi)};
  std::lock_guard lock(g_barMutex);
  g_bar = this;
}

CErrorBar::~CErrorBar() {
  std::lock_guard lock(g_barMutex);
  if (g_bar == this) g_bar = nullptr;
}

bool CErrorBar::CreateBar() {
  ClampToMinimum();
  // Named as its command, which the bars' right-click menu lists it by.
  if (!Create("Error Window", frame_, kErrorBarId, Qt::BottomDockWidgetArea)) return false;
  text_ = new CErrorBarText(this, nullptr);
  SetClient(text_);
  setVisible(ErrorWindowOptions().show);
  std::vector<std::string> held;
  {
    std::lock_guard lock(g_barMutex);
    held.swap(g_held);
  }
  for (const std::string& text : held) AddMessage(text, nullptr, nullptr, nullptr, false, true);
  SetErrorBarSectionHost(
      {[] { return ErrorWindow() != nullptr; }, [] { return ErrorWindow() && ErrorWindow()->IsShown(); },
       [](int which, int cx, int cy) {
         if (CErrorBar* bar = ErrorWindow())
           (which == 0 ? bar->sizeHorz : which == 1 ? bar->sizeVert : bar->sizeFloat) = {cx, cy};
       },
       [](int which, int* cx, int* cy) {
         if (CErrorBar* bar = ErrorWindow()) {
           const BarSize size = which == 0 ? bar->sizeHorz : which == 1 ? bar->sizeVert : bar->sizeFloat;
           *cx = size.cx;
           *cy = size.cy;
         }
       }});
  return true;
}

namespace {

// A worker's message: copied into a post for the window thread, which adds
// it when the window is still there; the post is freed either way.
void PostErrorMessage(const std::string& text, CThread* context, const DrawingItem* item,
                      const SourcePos* position, bool show, bool blankLine) {
  std::shared_ptr<ErrorBarPost> post;
  try {
    post = std::make_shared<ErrorBarPost>();
    post->text = text;
    if (position) post->position = std::make_unique<SourcePos>(*position);
  } catch (const std::bad_alloc&) {
    return;
  }
  post->context = context;
  post->item = item;
  post->show = show;
  post->blankLine = blankLine;
  std::lock_guard lock(g_barMutex);
  if (!g_bar) return;  // the post is freed here
  QMetaObject::invokeMethod(
      g_bar,
      [post] {
        if (CErrorBar* bar = ErrorWindow())
          bar->AddMessage(post->text, post->context, post->item, post->position.get(), post->show,
                          post->blankLine);
      },
      Qt::QueuedConnection);
}

}  // namespace

bool AddErrorWindowMessage(const std::string& text, CThread* context, const DrawingItem* item,
                           const SourcePos* position, bool show, bool blankLine) {
  if (!OnUiThread()) {
    if (!ErrorWindow()) return false;
    PostErrorMessage(text, context, item, position, show, blankLine);
    return true;
  }
  CErrorBar* bar = ErrorWindow();
  if (!bar) return false;
  bar->AddMessage(text, context, item, position, show, blankLine);
  return true;
}

void CErrorBar::AddMessage(const std::string& text, CThread* context, const DrawingItem* item,
                           const SourcePos* position, bool show, bool blankLine) {
  if (!OnUiThread()) {
    PostErrorMessage(text, context, item, position, show, blankLine);
    return;
  }
  if (show && text_ && !isVisible()) ToggleErrorBar();
  if (!text_) return;
  MessageLocation place;
  bool located = false;
  if (context && item && Hooks().locateItem) {
    located = Hooks().locateItem(*context, item, place);
  } else if (context && position && position->placeKind == 4 && Hooks().locatePosition) {
    located = Hooks().locatePosition(*context, *position, place);
  }
  if (!located && position)
    place = LocationFromSource(*position, Hooks().isCircuitSource);
  else if (!located)
    place = LocationFromMessageLines(text, Hooks().isCircuitSource);
  place.flag = 1;
  const ErrorLines::Change change = lines_.Add(text, blankLine, place);
  if (change.dropped) return;
  if (change.removedFront > 0) {
    QTextCursor cursor(text_->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, change.removedFront);
    cursor.removeSelectedText();
  }
  QString added;
  for (const std::string& line : change.appended) added += QString::fromStdString(line) + '\n';
  QTextCursor end(text_->document());
  end.movePosition(QTextCursor::End);
  const int first = end.blockNumber();
  end.insertText(added);
  // The message's last line with text: the blank line after it and the
  // empty block behind the final line end show nothing.
  int last = first + static_cast<int>(change.appended.size()) - 1;
  while (last > first && change.appended[static_cast<std::size_t>(last - first)].empty()) --last;
  ShowAddedLines(first, last);
}

// The view scrolls only as far as the new message needs: its last line
// comes into view, then its first, so that a message taller than the
// window still shows its text rather than the blank lines below it.
void CErrorBar::ShowAddedLines(int first, int last) {
  QTextDocument* document = text_->document();
  for (int line : {last, first}) {
    const QTextBlock block = document->findBlockByNumber(line);
    if (!block.isValid()) continue;
    QTextCursor cursor(block);
    text_->setTextCursor(cursor);
    text_->ensureCursorVisible();
  }
}

void CErrorBar::Clear() {
  if (!text_ || !lines_.Clear()) return;
  text_->clear();
  // The messages the analysis windows show over their plots go with them.
  RemoveAllMessageObjects();
}

void CErrorBar::ForgetSource(int sourceIndex, bool keep) {
  if (lines_.ForgetSource(sourceIndex, keep) && text_) text_->clear();
}

void CErrorBar::ShowErrorBar(bool show) { setVisible(show); }

void CErrorBar::ToggleErrorBar() {
  if (isVisible() && frame_) frame_->setFocus();
  setVisible(!isVisible());
}

void CErrorBar::LineDoubleClicked(int line) {
  LineClickFacts facts;
  facts.runActive = Hooks().runActive && Hooks().runActive();
  facts.dynamicShown = Hooks().dynamicShown && Hooks().dynamicShown();
  facts.inTopCircuit = Hooks().inTopCircuit;
  if (ErrorLineClick(lines_, line, facts) != LineClick::Open) return;
  const MessageLocation copy = lines_.Records()[static_cast<std::size_t>(line)];
  if (Hooks().goToLocation) Hooks().goToLocation(copy);
}

}  // namespace orvx
