// The bill of materials from the circuit window: the File menu item (and
// its shortcut) opens the dialog, OK writes the list beside the circuit and
// shows it in a text window, where the command greys; Cancel closes the
// list's window again; a SPICE text window offers the command too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cfenv>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "desktop/windows/tools/bill_of_materials_dlg.h"

namespace orvx::testing {
namespace {

class BillOfMaterialsUserPathTest : public UserPathFixture {};

TEST_F(BillOfMaterialsUserPathTest, OkWritesTheListAndShowsItInATextWindow) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string list = dir_.Path("rc_lowpass_schematic.bom");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
    user.AnswerDialog("Bill of Materials", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "Bill of Materials..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    QWidget* shown = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (shown = user.FindWindow("rc_lowpass_schematic.bom")) != nullptr; }));
    auto* frame = qobject_cast<QMdiSubWindow*>(shown);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), frame);
    const std::string text = ReadWholeFile(list);
    EXPECT_EQ(text.rfind("Bill of Materials", 0), 0u) << text;
    for (const char* cell : {"Resistor", "Capacitor", "R1", "RL", "C1", "3k"})
      EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
    // The list's own window offers no bill of materials of itself.
    EXPECT_FALSE(user.FindMenuItem("File", "Bill of Materials...").enabled);
  });
  EXPECT_EQ(status, 0);
}

// The window system's own drawing may leave floating-point status flags
// behind (under X11 an invalid operation while the dialog paints): they are
// not the list's, so OK still writes it and no math error is reported.
TEST_F(BillOfMaterialsUserPathTest, FlagsTheWindowsLeaveDoNotFailTheList) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string list = dir_.Path("rc_lowpass_schematic.bom");
  std::vector<std::string> seen;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<CBillOfMaterialsDlg*>(QApplication::activeModalWidget());
      if (!dialog || done) return;
      done = true;
      QTimer::singleShot(0, dialog, [dialog] {
        // Expand makes the list collect the circuit again.
        std::feraiseexcept(FE_INVALID);
        auto* box = dialog->Item<QCheckBox>(kBomExpand);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTest::mouseClick(dialog->Item<QPushButton>(1), Qt::LeftButton);
      });
    });
    poll.start(20);
    ASSERT_TRUE(user.ChooseMenu("File", "Bill of Materials..."));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !QApplication::activeModalWidget(); }));
    poll.stop();
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic.bom") != nullptr; }));
    seen = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_NE(ReadWholeFile(list).find("RL"), std::string::npos);
}

TEST_F(BillOfMaterialsUserPathTest, CancelFromTheShortcutClosesTheListWindow) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
    user.AnswerDialog("Bill of Materials", "Cancel");
    user.Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(100);
    EXPECT_EQ(user.FindWindow("rc_lowpass_schematic.bom"), nullptr);
    EXPECT_TRUE(user.FindMenuItem("File", "Bill of Materials...").enabled);
  });
  EXPECT_EQ(status, 0);
}

// The first line of the written list that holds the headings.
std::string HeadingLine(const std::string& path) {
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);)
    if (line.find("Item") != std::string::npos) return line;
  return {};
}

TEST_F(BillOfMaterialsUserPathTest, ATypedOrderAndADraggedLabelOrderTheWrittenColumns) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string list = dir_.Path("rc_lowpass_schematic.bom");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<CBillOfMaterialsDlg*>(QApplication::activeModalWidget());
      if (!dialog || done) return;
      done = true;
      // Slots 3 and 1 (Qty., Type) first, the others hidden.
      auto* order = dialog->Item<QLineEdit>(kBomOrderEdit);
      QTest::mouseClick(order, Qt::LeftButton);
      QTest::keyClick(order, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(order, "3,1");
      auto* apply = dialog->Item<QPushButton>(kBomApplyOrder);
      QTest::mouseClick(apply, Qt::LeftButton);
      // The first number label dragged past the second: Type before Qty.
      auto* first = dialog->Item<QLabel>(kBomFirstNumberLabel);
      auto* second = dialog->Item<QLabel>(kBomFirstNumberLabel + 1);
      QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
      const QPoint past = first->mapFrom(dialog, QPoint(second->geometry().right() + 4, second->y() + 3));
      QMouseEvent move(QEvent::MouseMove, QPointF(past), QPointF(first->mapToGlobal(past)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(first, &move);
      QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, past);
      QTimer::singleShot(0, dialog,
                         [dialog] { QTest::mouseClick(dialog->Item<QPushButton>(1), Qt::LeftButton); });
    });
    poll.start(20);
    ASSERT_TRUE(user.ChooseMenu("File", "Bill of Materials..."));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !QApplication::activeModalWidget(); }));
    poll.stop();
    const std::string heading = HeadingLine(list);
    EXPECT_NE(heading.find("Item            Type       Qty. Parts"), std::string::npos) << heading;
    EXPECT_EQ(heading.find("Value"), std::string::npos) << heading;
  });
  EXPECT_EQ(status, 0);
}

// A part with free pins (R9, joined to nothing) has no DC path to ground:
// that keeps a run from starting, not a list of the parts. Ctrl+Shift+B and
// OK write the list with R9 in it and no message; V1's source text, longer
// than the Value column, ends in "..." where it is cut; the dialog's column
// headings are whole; and the file is as readable as the run's outputs.
TEST_F(BillOfMaterialsUserPathTest, AFreePinListsThePartsAndCutTextsShowTheCut) {
  std::string source = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::size_t wires = source.find("[Wire]");
  ASSERT_NE(wires, std::string::npos);
  source.insert(wires,
                "[Comp]\r\nName=Resistor\r\nPx=400,80\r\n\r\n[Attr]\r\nON=4,-26,PART\r\nV=R9\r\n"
                "Style=8192\r\n\r\n[Attr]\r\nON=4,-14,RESISTANCE\r\nV=10k\r\nStyle=8192\r\n\r\n");
  const std::string file = dir_.Write("free_pin.cir", source);
  const std::string list = dir_.Path("free_pin.bom");
  std::vector<std::string> clipped;
  std::vector<std::string> seen;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("free_pin") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<CBillOfMaterialsDlg*>(QApplication::activeModalWidget());
      if (!dialog || done) return;
      done = true;
      for (int p = 0; p < kBomColumnCount; ++p)
        if (auto* header = dialog->Item<QPushButton>(kBomFirstHeader + p))
          if (header->fontMetrics().horizontalAdvance(header->text()) + 4 > header->width())
            clipped.push_back(header->text().toStdString());
      QTimer::singleShot(0, dialog,
                         [dialog] { QTest::mouseClick(dialog->Item<QPushButton>(1), Qt::LeftButton); });
    });
    poll.start(20);
    user.Key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return done && !QApplication::activeModalWidget(); }));
    poll.stop();
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("free_pin.bom") != nullptr; }));
    seen = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_EQ(clipped, std::vector<std::string>{});
  const std::string text = ReadWholeFile(list);
  EXPECT_NE(text.find("R9"), std::string::npos) << text;
  EXPECT_NE(text.find("PULSE(1 2 0...."), std::string::npos) << text;
  const auto perms = std::filesystem::status(list).permissions();
  EXPECT_EQ(perms, std::filesystem::status(file).permissions());
}

// Expand decides the generation too: without it a subcircuit call is a part
// of the list and its circuit is never looked for, so a call whose
// subcircuit is nowhere is listed; with it the call must be expanded and
// the generation reports the missing subcircuit.
TEST_F(BillOfMaterialsUserPathTest, ExpandOffListsACallWhoseSubcircuitIsMissing) {
  std::string source = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::size_t wires = source.find("[Wire]");
  ASSERT_NE(wires, std::string::npos);
  source.insert(
      wires,
      "[Comp]\r\nName=Subckt\r\nPx=400,80\r\n\r\n[Attr]\r\nON=4,-30,PART\r\nV=X1\r\nStyle=8192\r\n\r\n"
      "[Attr]\r\nON=4,-18,NAME\r\nV=NOSUCHSUB\r\nStyle=8192\r\n\r\n");
  for (const bool expand : {false, true}) {
    SCOPED_TRACE(expand ? "expand on" : "expand off");
    const std::string name = expand ? "call_expanded" : "call_listed";
    const std::string file = dir_.Write(name + ".cir", source);
    const std::string list = dir_.Path(name + ".bom");
    std::vector<std::string> seen;
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow(name) != nullptr; }));
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
      bool done = false;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CBillOfMaterialsDlg*>(QApplication::activeModalWidget());
        if (!dialog || done) return;
        done = true;
        QTimer::singleShot(0, dialog, [dialog, expand] {
          auto* box = dialog->Item<QCheckBox>(kBomExpand);
          if (box->isChecked() != expand)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
          QTest::mouseClick(dialog->Item<QPushButton>(1), Qt::LeftButton);
        });
      });
      poll.start(20);
      // The check box makes the list again, and so does OK.
      if (expand)
        for (int i = 0; i < 2; ++i) user.AnswerDialog("OV11 Error", "OK");
      ASSERT_TRUE(user.ChooseMenu("File", "Bill of Materials..."));
      ASSERT_TRUE(user.WaitUntil([&] { return done && !QApplication::activeModalWidget(); }));
      poll.stop();
      if (!expand) {
        ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow(name + ".bom") != nullptr; }));
      }
      user.Pump(100);
      seen = user.MessagesSeen();
    });
    EXPECT_EQ(status, 0);
    if (expand) {
      std::string all;
      for (const std::string& m : seen) all += m + "|";
      EXPECT_NE(all.find("NOSUCHSUB"), std::string::npos) << all;
      continue;
    }
    EXPECT_EQ(seen, std::vector<std::string>{});
    const std::string text = ReadWholeFile(list);
    EXPECT_NE(text.find("NOSUCHSUB"), std::string::npos) << text;
    EXPECT_NE(text.find("X1"), std::string::npos) << text;
    EXPECT_NE(text.find("RL"), std::string::npos) << text;
  }
}

TEST_F(BillOfMaterialsUserPathTest, OfferedInASpiceTextWindow) {
  const std::string file = Example("bjt_amplifier.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("bjt_amplifier.cir") != nullptr; }));
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Bill of Materials...").enabled; }));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
