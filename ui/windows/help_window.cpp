#include "ui/windows/help_window.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "core/services/services.h"
#include "platform/gui/dialog_host.h"
#include "ui/documents/document_windows.h"

namespace orvx {
namespace {

QPointer<QWidget>& Window() {
  static QPointer<QWidget> window;
  return window;
}

QTextBrowser* MakeWindow() {
  // A window of its own over the main frame, which takes it down when the
  // program ends: it never keeps the program running by itself.
  auto* window = new QWidget(WidgetOf(Services::ReportHost().MainWindow()), Qt::Window);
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
