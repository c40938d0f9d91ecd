// The drag-and-drop list as a user meets it: in the worst-case dialog's
// tolerance columns, a column's line pressed and dropped on another line
// moves the column, and the worst-case dialog shows the new order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "desktop/gui/ole_drag_list.h"
#include "desktop/windows/tools/worst_case_dlg.h"
#include "desktop/windows/tools/worst_case_small_dlgs.h"

namespace orvx::testing {
namespace {

class DragListUserPathTest : public UserPathFixture {};

QPushButton* ButtonOf(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->isVisible() && b->text() == text) return b;
  return nullptr;
}

std::vector<std::string> Lines(QListWidget* list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

TEST_F(DragListUserPathTest, DraggingAToleranceColumnReordersTheColumns) {
  const std::string file = dir_.Write("wc.cir",
                                      "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n"
                                      ".TRAN 1u 10u\n.END\n");
  std::vector<std::string> dropped, headings;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("wc") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Worst Case...").enabled; }));
    // The dialogs are modal: a timer works them as the user would.
    int step = 0, ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (++ticks > 500) {  // ten seconds: give up, close what is up
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
      }
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* wc = dynamic_cast<CWorstCaseAnalysisDlg*>(modal)) {
        if (step == 0) {
          step = 1;
          QPushButton* tolerances = ButtonOf(wc, "Tolerances...");
          if (tolerances) QTimer::singleShot(0, tolerances, [tolerances] { tolerances->click(); });
        } else if (step == 2) {
          // Once the columns dialog has returned, the table shows the columns.
          QTableWidget* inputs = wc->InputList();
          if (inputs->columnCount() <= 3) return;
          step = 3;
          for (int c = 3; c < inputs->columnCount(); ++c)
            headings.push_back(inputs->horizontalHeaderItem(c)->text().toStdString());
          QTimer::singleShot(0, wc, [wc] { wc->reject(); });
        }
      } else if (auto* columns = dynamic_cast<CWCToleranceDlg*>(modal); columns && step == 1) {
        step = 2;
        // Two named columns beside the one there may be.
        auto* name = columns->Item<QLineEdit>(kWcToleranceColumnName);
        for (const char* text : {"Aging", "Temp"}) {
          ButtonOf(columns, "Add")->click();
          QTest::keyClicks(name, text);
        }
        auto* list =
            dynamic_cast<COLEDragAndDropListBox*>(columns->Item<QListWidget>(kWcToleranceColumnList));
        if (!list || list->count() < 2) return;
        // The last line pressed and dropped onto the first.
        const int last = list->count() - 1;
        const QPoint from = list->visualItemRect(list->item(last)).center();
        const QPoint onto = list->visualItemRect(list->item(0)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QMimeData data;
        data.setData(COLEDragAndDropListBox::kFormatName, list->GetDragData(last));
        QDragEnterEvent enter(onto, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(onto, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, onto);
        dropped = Lines(list);
        QTimer::singleShot(0, columns, [columns] { ButtonOf(columns, "OK")->click(); });
      }
    });
    poll.start(20);
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Worst Case..."));
    ASSERT_TRUE(user.WaitUntil([&] { return step == 3 && !QApplication::activeModalWidget(); }));
    poll.stop();
  });
  EXPECT_EQ(status, 0);
  ASSERT_GE(dropped.size(), 2u);
  EXPECT_EQ(dropped.front(), "Temp");  // the last line now stands first
  EXPECT_EQ(headings, dropped);        // and the worst-case dialog's columns follow
}

}  // namespace
}  // namespace orvx::testing
