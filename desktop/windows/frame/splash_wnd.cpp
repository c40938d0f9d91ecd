/*
 * Draws the start-up picture, keeps it as a PNG in the embedded image store, and shows it in one
 * frameless window with an optional line of text. ShowSplash creates or reuses the window and
 * restarts its timer; the timer or a direct CloseSplash call ends it. The window, text and timer
 * id are file-level state shared by these functions.
 */
#include "desktop/windows/frame/splash_wnd.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <cmath>

#include "circuit/image_table.h"
#include "desktop/gui/picture_image.h"

namespace orvx {

namespace {

// Null when no splash is showing; both CloseSplash and the window's destructor clear it.
CSplashWnd* g_splash = nullptr;
bool g_noLogo = false;
std::string g_text;
int g_timeoutMs = 0;
int g_timerId = 0;

const QColor kSplashTextColour(255, 255, 255);

}  // namespace

QImage SplashPicture() {
  QImage image(480, 270, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient fill(0, 0, 0, image.height());
  fill.setColorAt(0, QColor(20, 50, 110));
  fill.setColorAt(1, QColor(5, 15, 40));
  p.fillRect(image.rect(), fill);
  p.setPen(QColor(120, 200, 255));
  // Screen y grows downwards, hence the subtraction: at x = 28 the term is about 52, so the point
  // lies at y = 98.
  for (int x = 0; x < image.width(); x += 4)  // one period of a damped wave
    p.drawPoint(x, 150 - static_cast<int>(60 * std::exp(-x / 200.0) * std::sin(x / 18.0)));
  QFont title("DejaVu Sans");
  title.setPixelSize(34);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 30, image.width(), 50), Qt::AlignCenter, "Orvane 11");
  return image;
}

int SplashImageRow() {
  static int row = -1;
  // The cached row is trusted only while it still carries the splash name; otherwise the picture
  // is stored again.
  if (row >= 0 && EmbeddedImageName(row) == kSplashImageName) return row;
  // The program's picture goes into the store as the bytes of a PNG file,
  // as pictures of documents do; the store keeps one use of it for good.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!SplashPicture().save(&buffer, "PNG")) return row = -1;
  row = AddEmbeddedImage(reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<std::size_t>(bytes.size()), kSplashImageName);
  if (row >= 0) AddImageUse(row);
  return row;
}

namespace {

QImage StoredSplashPicture() {
  const int row = SplashImageRow();
  // The shared pointer holds the decoded picture while its image is copied; if any step fails, the
  // picture is drawn directly.
  const std::shared_ptr<DecodedPicture> stored = row >= 0 ? EmbeddedImagePicture(row) : nullptr;
  const QImage* image = PictureImage(stored.get());
  return image ? *image : SplashPicture();
}

}  // namespace

CSplashWnd::CSplashWnd(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(StoredSplashPicture()) {
  // Without an owner the window stays on top and centres on the primary screen instead of the
  // owner.
  if (!owner) setWindowFlag(Qt::WindowStaysOnTopHint);
  setCursor(Qt::ArrowCursor);
  setFixedSize(picture_.size());
  const QRect area =
      owner ? owner->geometry()
            : (QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect());
  move(area.center() - rect().center());
}

CSplashWnd::~CSplashWnd() {
  // A closed splash may be deleted after a new one was made, so the pointer is cleared only if it
  // still refers to this window.
  if (g_splash == this) g_splash = nullptr;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
  if (g_text.empty()) return;
  QFont font("DejaVu Sans");
  font.setPixelSize(16);
  p.setFont(font);
  p.setPen(kSplashTextColour);
  const QFontMetrics m(font);
  // Reserves a single text line at the bottom, two pixels above the edge.
  const int top = height() - m.leading() - m.height() - 2;
  p.drawText(QRect(10, top, width() - 20, height() - 2 - top), Qt::AlignCenter | Qt::TextSingleLine,
             QString::fromStdString(g_text));
}

void CSplashWnd::timerEvent(QTimerEvent* event) {
  if (event->timerId() == g_timerId) CloseSplash();
}

void SetNoLogo(bool on) { g_noLogo = on; }

void ShowSplash(QWidget* owner, const char* text, int timeoutMs) {
  if (g_noLogo) return;
  g_text = text ? text : "";
  g_timeoutMs = timeoutMs;
  if (!g_splash) {
    g_splash = new CSplashWnd(owner);
    if (g_splash->Picture().isNull()) {
      // The destructor resets g_splash, so no dangling pointer remains.
      delete g_splash;
      return;
    }
  }
  if (g_timeoutMs) {
    // The old timer is stopped first, or it could close the window before the new time is up.
    if (g_timerId) g_splash->killTimer(g_timerId);
    g_timerId = g_splash->startTimer(g_timeoutMs);
  }
  g_splash->show();
  // Painted at once: start-up keeps the thread busy.
  g_splash->repaint();
}

void CloseSplash() {
  if (!g_splash) return;
  CSplashWnd* splash = g_splash;
  // Cleared before the deferred deletion, so a ShowSplash call in between builds a new window.
  g_splash = nullptr;
  g_timerId = 0;
  // Gone from the screen now; the object goes once control is back in the
  // event loop (the timer's own handler may be the caller).
  splash->hide();
  splash->deleteLater();
}

CSplashWnd* GetSplashWindow() { return g_splash; }
std::string SplashText() { return g_text; }

}  // namespace orvx
