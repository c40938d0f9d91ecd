// Runs started from a window as a user starts them: the Analysis menu opens
// the analysis's limits with their curve rows, Run (the button or F2) fills
// the plot, and the numeric output beside the file is the batch program's
// for the same file and switch.
// The transfer function's control numbers come before any Qt header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/transfer_function.h"
#include "desktop/gui/dialog2.h"
#include "desktop/windows/frame/component_palette_bar.h"

namespace orvx::testing {
namespace {

class WindowRunsTest : public UserPathFixture {
 protected:
  // The texts of the limits dialog's grid cells and edits, as shown.
  static std::vector<std::string> ShownTexts(QWidget* dialog) {
    std::vector<std::string> texts;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      if (edit->isVisible()) texts.push_back(edit->text().toStdString());
    // The grid's cells are rich edits of one line.
    for (QTextEdit* cell : dialog->findChildren<QTextEdit*>())
      if (cell->isVisible()) texts.push_back(cell->toPlainText().toStdString());
    return texts;
  }
  static bool Shows(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }
};

// A deck without .PRINT or .PLOT lines, opened from the command line: its
// transient limits show v of its two nodes, Run writes the batch's .TNO.
TEST_F(WindowRunsTest, ADecksTransientRunsFromTheAnalysisMenuAsTheBatchRunsIt) {
  const std::string deck =
      "RC without print lines\nV1 IN 0 DC 1 AC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\nRL OUT 0 3k\n"
      ".TRAN 20u 5m\n.OP\n.END\n";
  const std::string file = dir_.Write("rc.cir", deck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc") != nullptr; }));
    // A docked component palette is greyed from the run until its analysis
    // windows close.
    ASSERT_TRUE(user.ChooseMenu("Options", "1:Analog"));
    CComponentPaletteBar* palette = ComponentPalettes()[0];
    ASSERT_TRUE(palette && palette->isVisible() && palette->ComboBox()->isEnabled());
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    QWidget* limits = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    const std::vector<std::string> shown = ShownTexts(limits);
    EXPECT_TRUE(Shows(shown, "5M"));
    EXPECT_TRUE(Shows(shown, "v(IN)"));
    EXPECT_TRUE(Shows(shown, "v(OUT)"));
    QPushButton* run = nullptr;
    for (QPushButton* button : limits->findChildren<QPushButton*>())
      if (button->text() == "Run") run = button;
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(dir_.Path("rc.TNO")).empty(); }));
    user.Pump(200);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_FALSE(palette->ComboBox()->isEnabled());
    // Closing the plot window (the document window beside the deck's)
    // ends the analysis.
    const auto plotWindow = [&]() -> QWidget* {
      for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
        if (w->isVisible() && !w->windowTitle().contains("rc.cir")) return w;
      return nullptr;
    };
    QWidget* plot = plotWindow();
    ASSERT_NE(plot, nullptr);
    user.Click(plot, plot->rect().center());
    user.Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(user.WaitUntil([&] { return plotWindow() == nullptr; }));
    EXPECT_TRUE(palette->ComboBox()->isEnabled());
  });
  EXPECT_EQ(status, 0);
  const std::string written = ReadWholeFile(dir_.Path("rc.TNO"));
  EXPECT_NE(written.find("OUT       7.50000E-001"), std::string::npos) << written;  // 1 V over 1k into 3k
  EXPECT_TRUE(written == BatchOutput("rc.cir", deck, "/T", ".TNO"));
}

// A schematic that stored no AC limits: its AC shows the default range and
// the first node's magnitude and phase; F2 runs it into the batch's .ANO.
TEST_F(WindowRunsTest, ASchematicsACRunsWithF2AsTheBatchRunsIt) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // The circuit's Analysis menu is there once its window is active.
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "AC...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "AC..."));
    QWidget* limits = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (limits = user.FindWindow("AC Analysis Limits")) != nullptr; }));
    const std::vector<std::string> shown = ShownTexts(limits);
    EXPECT_TRUE(Shows(shown, "1E8,1Meg"));
    EXPECT_TRUE(Shows(shown, "dB(v(IN))"));
    EXPECT_TRUE(Shows(shown, "ph(v(IN))"));
    user.Key(Qt::Key_F2);
    EXPECT_TRUE(
        user.WaitUntil([&] { return !ReadWholeFile(dir_.Path("rc_lowpass_schematic.ANO")).empty(); }));
    user.Pump(200);
  });
  EXPECT_EQ(status, 0);
  const std::string written = ReadWholeFile(dir_.Path("rc_lowpass_schematic.ANO"));
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(written == BatchOutput("rc_lowpass_schematic.cir", source, "/A", ".ANO"));
}

// A deck's AC and DC from the Analysis menu and the limits' Run button:
// each writes the batch's numeric output for the same deck and switch.
TEST_F(WindowRunsTest, ADecksACAndDCRunFromTheAnalysisMenuAsTheBatchRunsThem) {
  struct Case {
    const char* item;
    const char* limits;
    const char* deck;
    const char* batchSwitch;
    const char* extension;
  };
  const Case cases[] = {
      {"AC...", "AC Analysis Limits",
       "RC\nV1 IN 0 DC 1 AC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\n.AC DEC 5 10 100k\n.END\n", "/A", ".ANO"},
      {"DC...", "DC Analysis Limits",
       "Divider\nV1 IN 0 DC 1\nR1 IN OUT 1k\nR2 OUT 0 3k\n.DC V1 0 4 1\n.END\n", "/D", ".DNO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string file = dir_.Write("deck.cir", c.deck);
    const std::string output = dir_.Path(std::string("deck") + c.extension);
    std::filesystem::remove(output);
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("deck") != nullptr; }));
      ASSERT_TRUE(user.ChooseMenu("Analysis", c.item));
      QWidget* limits = nullptr;
      ASSERT_TRUE(user.WaitUntil([&] { return (limits = user.FindWindow(c.limits)) != nullptr; }));
      QPushButton* run = nullptr;
      for (QPushButton* button : limits->findChildren<QPushButton*>())
        if (button->text() == "Run") run = button;
      ASSERT_NE(run, nullptr);
      user.Click(run, run->rect().center());
      EXPECT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(output).empty(); }));
      user.Pump(200);
    });
    EXPECT_EQ(status, 0);
    std::string written = ReadWholeFile(output);
    ASSERT_FALSE(written.empty());
    // The DC limits dialog, once open, gives the unused second sweep its
    // default variable; the batch opens no dialog and leaves it empty.
    const std::string opened = "Variable 2               TEMP\n";
    if (const std::size_t at = written.find(opened); at != std::string::npos)
      written.replace(at, opened.size(), "Variable 2               \n");
    EXPECT_TRUE(written == BatchOutput("deck.cir", c.deck, c.batchSwitch, c.extension)) << written;
  }
}

// A schematic's Transfer Function from the Analysis menu: over the
// example's divider at DC (1k in series, 3k load, the capacitor open) the
// dialog gives V(OUT)/V1 = 3/4, 4k into V1 and 1k || 3k = 750 at OUT, and
// I(R1)/V1 = 1/4k with no output impedance; the
// schematic (not a text) may take the results, and a save keeps them.
TEST_F(WindowRunsTest, ASchematicsTransferFunctionFromTheAnalysisMenu) {
  // The example's source made a plain DC source of 1 V.
  std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string pulse = "V=PULSE(1 2 0.1m 1u 1u 10m 20m)";
  ASSERT_NE(source.find(pulse), std::string::npos);
  source.replace(source.find(pulse), pulse.size(), "V=1");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  std::string transfer, inputImpedance, outputImpedance, currentTransfer, currentOutputImpedance;
  bool driven = false, placeEnabled = false;
  // The dialog is modal: it is filled in and closed from a timer while the
  // menu command waits for it.
  QTimer drive;
  QObject::connect(&drive, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<CDialog2*>(QApplication::activeModalWidget());
    if (driven || !dialog || dialog->windowTitle() != "Transfer Function") return;
    driven = true;
    const auto button = [&](const char* text) -> QAbstractButton* {
      for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text().remove('&') == text) return b;
      return nullptr;
    };
    // The series resistor's current first: 1/(1k + 3k) per volt of V1, and
    // no output impedance for a current through a resistor.
    dialog->Item<QComboBox>(kTfOutputCombo)->setEditText("I(R1)");
    dialog->Item<QComboBox>(kTfInputCombo)->setEditText("V1");
    if (QAbstractButton* calculate = button("Calculate")) QTest::mouseClick(calculate, Qt::LeftButton);
    currentTransfer = dialog->Item<QLabel>(kTfTransferText)->text().toStdString();
    currentOutputImpedance = dialog->Item<QLabel>(kTfOutputImpedanceText)->text().toStdString();
    dialog->Item<QComboBox>(kTfOutputCombo)->setEditText("V(OUT)");
    if (QAbstractButton* calculate = button("Calculate")) QTest::mouseClick(calculate, Qt::LeftButton);
    transfer = dialog->Item<QLabel>(kTfTransferText)->text().toStdString();
    inputImpedance = dialog->Item<QLabel>(kTfInputImpedanceText)->text().toStdString();
    outputImpedance = dialog->Item<QLabel>(kTfOutputImpedanceText)->text().toStdString();
    if (QAbstractButton* place = button("Place Results in Schematic")) {
      placeEnabled = place->isEnabled();
      if (placeEnabled) QTest::mouseClick(place, Qt::LeftButton);
    }
    if (QAbstractButton* close = button("Close")) QTest::mouseClick(close, Qt::LeftButton);
  });
  drive.start(20);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(
        user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transfer Function...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transfer Function..."));
    ASSERT_TRUE(user.WaitUntil([&] { return driven && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  drive.stop();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(driven);
  EXPECT_EQ(currentTransfer, "0.00025");
  EXPECT_EQ(currentOutputImpedance, "NA");
  EXPECT_EQ(transfer, "0.75");
  EXPECT_EQ(inputImpedance, "4000");
  EXPECT_EQ(outputImpedance, "750");
  EXPECT_TRUE(placeEnabled);
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find("Transfer Function =0.75"), std::string::npos);
  EXPECT_NE(saved.find("Input Impedance =4000"), std::string::npos);
}

}  // namespace
}  // namespace orvx::testing
