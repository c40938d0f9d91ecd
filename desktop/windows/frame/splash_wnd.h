// The start-up window: the program's picture with a one-line progress text
// at its bottom ("Loading", "Loading Shape Files", ...). "/NOLOGO" keeps it
// away for the whole run.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>

namespace orvx {

inline constexpr const char* kSplashLoading = "Loading";
inline constexpr const char* kSplashShapes = "Loading Shape Files";
inline constexpr const char* kSplashComponents = "Loading Component Files";
inline constexpr const char* kSplashPackages = "Loading Package Files";
inline constexpr const char* kSplashFile = "Loading %s";

class CSplashWnd : public QWidget {
 public:
  explicit CSplashWnd(QWidget* owner);
  ~CSplashWnd() override;
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void mousePressEvent(QMouseEvent*) override {}

 private:
  QImage picture_;
};

void SetNoLogo(bool on);
// Shows the window or puts the new text on it at once; timeoutMs 0 keeps
// it until CloseSplash.
void ShowSplash(QWidget* owner, const char* text, int timeoutMs);
void CloseSplash();
CSplashWnd* GetSplashWindow();
std::string SplashText();
// The splash picture: the program's own, drawn once.
QImage SplashPicture();
// Its row of the embedded image store, registered under "Splash" on first
// use (-1 when it could not be stored); the window shows that row's image.
inline constexpr const char* kSplashImageName = "Splash";
int SplashImageRow();

}  // namespace orvx
