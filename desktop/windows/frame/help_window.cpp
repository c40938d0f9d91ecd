#include "desktop/windows/frame/help_window.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "core/services/services.h"
#include "desktop/gui/dialog_host.h"
#include "shell/documents/document_windows.h"

namespace orvx {
namespace {

QPointer<QWidget>& Window() {
  static QPointer<QWidget> window;
  return window;
}

QWidget* MainFrameWidget() { return WidgetOf(Services::ReportHost().MainWindow()); }

// Hands the help window back to the main frame when the modal dialog that
// owned it for its time goes away, so the dialog does not take it down.
class ModalOwnerWatch final : public QObject {
 public:
  ModalOwnerWatch(QWidget* owner, QWidget* window) : QObject(owner), window_(window) {
    owner->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched == parent()) {
      if (QWidget* window = window_; window && window->parentWidget() == watched) {
        const QRect place = window->geometry();
        window->setParent(MainFrameWidget(), Qt::Window);
        window->setGeometry(place);
        window->show();
      }
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

// The help window's owner: the modal dialog in front while one is up (a
// window owned by the main frame would be shown behind the dialog, where
// the desktop keeps it, and could take no input), else the main frame.
void TakeOwner(QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  QWidget* owner = modal && modal != window ? modal : MainFrameWidget();
  if (window->parentWidget() == owner) return;
  const QRect place = window->geometry();
  const bool shown = window->isVisible();
  window->setParent(owner, Qt::Window);
  if (shown) {
    window->setGeometry(place);
    window->show();
  }
  if (owner == modal) new ModalOwnerWatch(modal, window);
}

QTextBrowser* MakeWindow() {
  // A window of its own over the main frame, which takes it down when the
  // program ends: it never keeps the program running by itself.
  auto* window = new QWidget(MainFrameWidget(), Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setAttribute(Qt::WA_QuitOnClose, false);
  window->setWindowTitle("Help");
  auto* browser = new QTextBrowser(window);
  browser->setObjectName("help");
  // Links are followed here: the help's own pages in the window, anything
  // else by the desktop.
  browser->setOpenLinks(false);
  QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& link) {
    const QUrl target = browser->source().resolved(link);
    if (target.isLocalFile() && QFileInfo(target.toLocalFile()).isFile()) {
      browser->setSource(target);
      return;
    }
    ShellOpen(target.toString(QUrl::FullyEncoded).toStdString());
  });
  QObject::connect(browser, &QTextBrowser::sourceChanged, window, [window, browser] {
    const QString title = browser->documentTitle();
    window->setWindowTitle(title.isEmpty() ? QString("Help") : title);
  });
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser);
  window->resize(720, 640);
  Window() = window;
  return browser;
}

}  // namespace

bool ShowHelpWindow(const std::string& url) {
  const QUrl target(QString::fromStdString(url));
  if (!target.isLocalFile() || !QFileInfo(target.toLocalFile()).isReadable()) return false;
  QTextBrowser* browser = HelpWindowBrowser();
  if (!browser) browser = MakeWindow();
  browser->setSource(target);
  QWidget* window = Window();
  TakeOwner(window);
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

QTextBrowser* HelpWindowBrowser() {
  QWidget* window = Window();
  return window ? window->findChild<QTextBrowser*>("help") : nullptr;
}

void CloseHelpWindow() {
  if (QWidget* window = Window()) window->close();
}

}  // namespace orvx
