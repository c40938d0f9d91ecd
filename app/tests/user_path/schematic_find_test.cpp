// Finding and replacing in a schematic as a user does: Ctrl+F over the
// circuit window opens the find dialog, typing shows the match count,
// Find selects the match, F3 finds again without the dialog, Replace All
// changes the grid text (one undo step) and the saved file holds it; the
// node names kind counts and finds the circuit's nodes by number, marking
// them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx::testing {
namespace {

class SchematicSearchPath : public UserPathFixture {};

void TypeInto(UserPath& user, QWidget* field, const QString& text) {
  user.Click(field, field->rect().center());
  for (QChar c : text) QTest::keyClicks(field, QString(c));
  user.Pump();
}

// The circuit window of the example, its drawing focused and Ctrl+F
// pressed: the find dialog (null when it did not come up).
struct FindOpened {
  QMdiSubWindow* frame = nullptr;
  QWidget* drawing = nullptr;
  QWidget* dialog = nullptr;
};
FindOpened PressCtrlF(UserPath& user) {
  FindOpened opened;
  QWidget* window = nullptr;
  if (!user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }))
    return opened;
  opened.frame = qobject_cast<QMdiSubWindow*>(window);
  if (!opened.frame) return opened;
  QWidget* content = opened.frame->widget();
  opened.drawing = content->childAt(content->rect().center());
  if (!opened.drawing) return opened;
  opened.drawing->setFocus();
  user.Key(Qt::Key_F, Qt::ControlModifier);
  user.WaitUntil([&] { return (opened.dialog = DialogTitled("Find")) != nullptr; }, 3000);
  return opened;
}

TEST_F(SchematicSearchPath, CtrlFFindsCountsAndReplacesAllAndTheFileKeepsIt) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    const FindOpened opened = PressCtrlF(user);
    ASSERT_NE(opened.dialog, nullptr);
    QMdiSubWindow* frame = opened.frame;
    QWidget* drawing = opened.drawing;
    QWidget* dialog = opened.dialog;

    const QList<QComboBox*> boxes = dialog->findChildren<QComboBox*>();
    ASSERT_EQ(boxes.size(), 2);
    QLineEdit* findText = boxes[0]->lineEdit();
    QLineEdit* replaceText = boxes[1]->lineEdit();
    ASSERT_TRUE(findText && replaceText);
    QRadioButton* grid = Named<QRadioButton>(dialog, "Grid text");
    QRadioButton* components = Named<QRadioButton>(dialog, "Component names");
    QPushButton* replaceAll = Named<QPushButton>(dialog, "Replace All");
    ASSERT_TRUE(grid && components && replaceAll);
    user.Click(grid, grid->rect().center());
    TypeInto(user, findText, "OUT");
    QLabel* count = nullptr;
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->text().contains("Match")) count = label;
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "1 Match");

    // Component names are never replaced: Replace All greys.
    user.Click(components, components->rect().center());
    EXPECT_FALSE(replaceAll->isEnabled());
    user.Click(grid, grid->rect().center());
    EXPECT_TRUE(replaceAll->isEnabled());

    // Find, then F3 in the circuit window finds the single match again
    // with no message.
    QPushButton* find = Named<QPushButton>(dialog, "Find");
    ASSERT_NE(find, nullptr);
    user.Click(find, find->rect().center());
    drawing->activateWindow();
    drawing->setFocus();
    user.Key(Qt::Key_F3);
    EXPECT_TRUE(user.MessagesSeen().empty());

    QCheckBox* whole = dialog->findChild<QCheckBox*>();
    ASSERT_NE(whole, nullptr);
    TypeInto(user, replaceText, "VOUT");
    user.Click(replaceAll, replaceAll->rect().center());
    // Replace All says what it changed, as the text window's does.
    EXPECT_EQ(count->text(), "1 occurrences changed.");
    user.Click(whole, whole->rect().center());
    user.Click(whole, whole->rect().center());
    EXPECT_EQ(count->text(), "1 Match");  // VOUT holds OUT, not as a whole word
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Replace All").enabled);
    user.Click(whole, whole->rect().center());
    EXPECT_EQ(count->text(), "No Matches Found");

    QPushButton* close = Named<QPushButton>(dialog, "Close");
    ASSERT_NE(close, nullptr);
    user.Click(close, close->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return DialogTitled("Find") == nullptr; }, 3000));
    frame->activateWindow();
    drawing->setFocus();
    // F3 finds again without the dialog: the last search (OUT, not as a
    // whole word) selects VOUT, which Delete can then act on.
    user.Click(drawing, QPoint(drawing->width() - 20, drawing->height() - 20));  // nothing there
    EXPECT_FALSE(user.FindMenuItem("Edit", "Delete").enabled);
    drawing->setFocus();
    user.Key(Qt::Key_F3);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Delete").enabled);
    EXPECT_TRUE(user.MessagesSeen().empty());
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Text=\"VOUT\""), std::string::npos);
    EXPECT_EQ(saved.find("Text=\"OUT\""), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(SchematicSearchPath, NodeNamesFindTheNodesByNumber) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    const FindOpened opened = PressCtrlF(user);
    ASSERT_NE(opened.dialog, nullptr);
    QWidget* dialog = opened.dialog;
    auto* mdi = dynamic_cast<CMDIFrame*>(opened.frame);
    auto* host = mdi ? dynamic_cast<CCirHostView*>(mdi->view) : nullptr;
    ASSERT_TRUE(host && host->CircuitDocument());
    QRadioButton* nodes = Named<QRadioButton>(dialog, "Node names");
    QCheckBox* whole = dialog->findChild<QCheckBox*>();
    ASSERT_TRUE(nodes && whole);
    user.Click(nodes, nodes->rect().center());
    if (!whole->isChecked()) user.Click(whole, whole->rect().center());
    QLineEdit* findText = dialog->findChildren<QComboBox*>().value(0)->lineEdit();
    ASSERT_NE(findText, nullptr);
    findText->selectAll();
    QTest::keyClick(findText, Qt::Key_Delete);  // the last search is offered first
    TypeInto(user, findText, "1");
    QLabel* count = nullptr;
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->text().contains("Match")) count = label;
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "1 Match");
    // The node numbered 1 carries the find mark the window draws.
    const CircuitSection* section = host->CircuitDocument()->circuit.GetSection(0);
    ASSERT_TRUE(section && section->nodeTable);
    int marked = 0;
    for (int n = 1; n < section->nodeCount; ++n)
      if (section->nodeTable[n].flags & kStyleFindMark) {
        ++marked;
        EXPECT_EQ(section->nodeTable[n].number, 1);
      }
    EXPECT_EQ(marked, 1);
    QPushButton* find = Named<QPushButton>(dialog, "Find");
    ASSERT_NE(find, nullptr);
    user.Click(find, find->rect().center());
    EXPECT_TRUE(user.MessagesSeen().empty());  // found
    QPushButton* close = Named<QPushButton>(dialog, "Close");
    ASSERT_NE(close, nullptr);
    user.Click(close, close->rect().center());
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
