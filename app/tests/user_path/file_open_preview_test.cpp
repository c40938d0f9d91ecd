// File Open's preview as a user meets it: choosing a circuit in the dialog
// shows it drawn in a circuit view beside the list, and cancelling leaves
// nothing of it open.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/documents.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

class FileOpenPreviewTest : public UserPathFixture {};

// Searches all descendants, not just direct children, and skips hidden views, so null means no
// circuit view is on show.
CCirWindowView* CircuitViewIn(QWidget* parent) {
  for (QWidget* child : parent->findChildren<QWidget*>())
    if (auto* view = dynamic_cast<CCirWindowView*>(child); view && view->isVisible()) return view;
  return nullptr;
}

TEST_F(FileOpenPreviewTest, AChosenCircuitIsDrawnInThePreviewAndClosedWithTheDialog) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string other = Example("cmos_inverter_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    // The later click on this same file counts on it already being open here.
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    bool previewed = false, cancelled = false;
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<COpenDocumentsDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        // Stopped before the waits below, so that a further 20 ms tick cannot start this handler
        // again while it is still working. The timer is emitting its own signal here, hence
        // deleteLater and not delete.
        timer->stop();
        timer->deleteLater();
        // Drops the last path field, so "/a/b/x.cir" gives "/a/b". Both clicks look for their row
        // in this one folder.
        dialog->setDirectory(QString::fromStdString(other).section('/', 0, -2));
        // The user clicks the file's row in the dialog's list.
        const auto clickRow = [&](const std::string& path) {
          const QString name = QString::fromStdString(path).section('/', -1);
          QAbstractItemView* list = nullptr;
          QModelIndex row;
          user.WaitUntil(
              [&] {
                for (QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>()) {
                  if (!v->isVisible() || !v->model() || v->parentWidget() == dialog->Preview()) continue;
                  // The search starts at the first row under the view's root, since the model may
                  // hold other folders too, and stops at the first exact name.
                  const QModelIndexList hits = v->model()->match(v->model()->index(0, 0, v->rootIndex()),
                                                                 Qt::DisplayRole, name, 1, Qt::MatchExactly);
                  if (!hits.isEmpty()) {
                    list = v;
                    row = hits.first();
                    return true;
                  }
                }
                return false;
              },
              5000);
          // visualRect is in viewport coordinates, so the viewport takes the click. If the wait
          // ran out, list is null and nothing is clicked.
          if (list) user.Click(list->viewport(), list->visualRect(row).center());
        };
        clickRow(other);
        user.WaitUntil([&] { return dialog->previewDocument != nullptr; }, 5000);
        previewed =
            CircuitViewIn(dialog->Preview()) && dialog->PreviewTitle() == "cmos_inverter_schematic.cir";
        // An open circuit is shown in its own window, not read again.
        clickRow(file);
        user.WaitUntil([&] { return dialog->previewDocument == nullptr; }, 5000);
        // Taken before reject(), so it records the preview emptying for the already open file, not
        // the dialog closing.
        cancelled = CircuitViewIn(dialog->Preview()) == nullptr;
        dialog->reject();
        return;
      }
    });
    // Must run before the menu choice: the expectations right after ChooseMenu read what the
    // handler recorded while the dialog was up.
    timer->start();
    ASSERT_TRUE(user.ChooseMenu("File", "Open..."));
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(user.FindWindow("cmos_inverter_schematic"), nullptr);
    EXPECT_EQ(FindOpenDocByPath(other.c_str()), nullptr);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
