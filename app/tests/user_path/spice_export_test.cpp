// File > SPICE / Subckt Export from the circuit window: the options dialog
// opens over the schematic, OK writes the deck to the file typed into its
// Output File field, and the deck holds the parts with the nodes the
// schematic's wires make, an N-port as its frequency-table expansion, the
// analysis lines with the curve rows' .PRINT and .PLOT and the .STEP rows,
// and the dialect's trailer; the schematic is left as it was.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "schematic/render/cir_window_view.h"
#include "ui/windows/spice_export_dlg.h"

namespace orvx::testing {
namespace {

class SpiceExportUserPathTest : public UserPathFixture {
 protected:
  // The low-pass example with a one-port Y table across its output, as
  // with_nport.cir (its own N-port definition goes into import.cmp when
  // it is opened).
  std::string ExampleWithNPort() {
    dir_.Write("one.s1p", "# Hz Y RI\n1000 1 0\n2000 0 1\n");
    const std::string file = dir_.Path("with_nport.cir");
    std::string text = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
    const std::string definition =
        "[compdef]\r\nName=N_Port\r\nDefinition=N_Port\r\nShape=Resistor\r\nMask=6209\r\n"
        "Label Offset=4,-30,10,10\r\nPinCnt=2\r\nPin=\"Plus\",0,0\r\nPin=\"Minus\",6,0\r\n\r\n";
    const std::string part =
        "[Comp]\r\nName=N_Port\r\nPx=320,128\r\nRot=1\r\n\r\n"
        "[Attr]\r\nON=10,10,PART\r\nV=X1\r\nStyle=8192\r\n\r\n"
        "[Attr]\r\nON=10,22,FILE\r\nV=" + dir_.Path("one.s1p") + "\r\nStyle=8192\r\n\r\n"
        "[Comp]\r\nName=Ground\r\nPx=320,176\r\n\r\n"
        "[Wire]\r\nPxs=256,80,320,80\r\n\r\n[Wire]\r\nPxs=320,80,320,128\r\n\r\n";
    const std::size_t circuit = text.find("[Circuit]");
    EXPECT_NE(circuit, std::string::npos);
    if (circuit == std::string::npos) return {};
    text.insert(circuit, definition);
    const std::size_t grid = text.find("[Grid Text]");
    EXPECT_NE(grid, std::string::npos);
    if (grid != std::string::npos) text.insert(grid, part);
    // V(IN) is plotted but not printed; R1 is stepped from 1k to 3k.
    const std::string printedIn = "YExp=V(IN)\r\nXRng=\"5m,0\"\r\nYRng=\"2.5,0.5\"\r\nOptions=OUTPUT,";
    const std::size_t in = text.find(printedIn);
    EXPECT_NE(in, std::string::npos);
    if (in != std::string::npos) text.erase(in + printedIn.size() - 7, 7);
    const std::size_t pane = text.find("[Pane]\r\nAnalysis=Transient");
    EXPECT_NE(pane, std::string::npos);
    if (pane != std::string::npos)
      text.insert(pane, "[Stepping]\r\nAnalysis=Transient\r\nIndex=1\r\nStatus=On\r\n"
                        "Parameter Type=Component\r\nName=R1\r\nParam=Resistance\r\nFrom=1k\r\nTo=3k\r\nValue=1k\r\n\r\n");
    dir_.Write("with_nport.cir", text);
    return file;
  }
};

TEST_F(SpiceExportUserPathTest, OkWritesTheDeckToTheChosenFile) {
  const std::string file = ExampleWithNPort();
  const std::string deck = dir_.Path("lowpass_deck.ckt");
  const std::string before = ReadWholeFile(file);
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(dir_.Path("rc_lowpass_schematic.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    user.AnswerDialogWithText("Open", file, "Open");
    WhenShown told("Orvane", [](QWidget* box) {
      if (auto* ok = Named<QPushButton>(box, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && user.FindWindow("with_nport") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "SPICE / Subckt Export...").enabled; }));
    user.AnswerDialogInField("SPICE / Subckt Export", "116", deck, "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "SPICE / Subckt Export..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(deck).empty(); }));
    user.Pump(100);
    // The deck's lines end in CR LF, as every exported deck's do.
    std::string text = ReadWholeFile(deck);
    EXPECT_NE(text.find(".END\r\n"), std::string::npos);
    std::erase(text, '\r');
    // The grid texts name the nodes: V1 drives IN, R1 runs to OUT, which
    // C1, RL and the N-port's Y table load to ground. The dialect is the
    // factory PSPICE, the transient line the circuit's own limits (5 ms,
    // 251 points).
    EXPECT_EQ(text.rfind(file + " Transient Analysis\n", 0), 0u) << text;
    for (const char* line : {"\n* Converted From Orvane Source file to PSPICE\n", "\nR1 IN OUT 1k\n",
                             "\nC1 OUT 0 1u\n", "\nRL OUT 0 3k\n", "\nV1 IN 0 PULSE(1 2 0.1m 1u 1u 10m 20m)\n",
                             "\nG_Y11_X1 OUT 0 FREQ {V(OUT,0)} =DB DEG \n+(1.0000000000000000e+03,0.0",
                             "\nR_Y11_X1 OUT 0 1G ; Expanded from X1\n", "\n.TEMP 27\n", "\n.TRAN 2e-05 5m 0 \n",
                             "\n.END\n;$SpiceType=PSPICE"})
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("not supported"), std::string::npos) << text;
    // The curve rows and the stepping follow the analysis line: the printed
    // row, then the plot with the last row's Y range, then the .STEP row.
    const std::size_t tran = text.find("\n.TRAN ");
    const std::size_t print = text.find("\n.PRINT TRAN V(OUT)\n");
    const std::size_t plot = text.find("\n.PLOT TRAN V(OUT) V(IN) 0.5,2.5\n");
    const std::size_t step = text.find("\n.STEP LIN R1 1k 3k 1000 ;$OVE Resistance;Transient analysis\n");
    ASSERT_NE(step, std::string::npos) << text;
    EXPECT_TRUE(tran < print && print < plot && plot < step) << text;
    // Nothing else of the folder was written, the circuit file included.
    EXPECT_EQ(ReadWholeFile(dir_.Path("with_nport.CKT")), "");
    EXPECT_EQ(ReadWholeFile(file), before);
    // Once the export is over the command is offered again.
    EXPECT_TRUE(user.FindMenuItem("File", "SPICE / Subckt Export...").enabled);
  });
  EXPECT_EQ(status, 0);
}

// The window's tool-bar button opens the same dialog; the circuit's own
// file typed as the output is refused with a message and left as it was,
// and nothing else is written.
TEST_F(SpiceExportUserPathTest, TheCircuitsOwnFileIsNeverTheOutput) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string before = ReadWholeFile(file);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    QToolButton* button = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      button = WindowBarButton(view, kSpiceExportTemplate);
      return button && button->isEnabled();
    }));
    user.AnswerDialogInField("SPICE / Subckt Export", "116", file, "OK");
    user.AnswerDialog("OV11 Error", "OK");
    user.Click(button, button->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(100);
    EXPECT_EQ(ReadWholeFile(file), before);
    EXPECT_EQ(ReadWholeFile(dir_.Path("rc_lowpass_schematic.CKT")), "");
    EXPECT_TRUE(user.FindMenuItem("File", "SPICE / Subckt Export...").enabled);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
