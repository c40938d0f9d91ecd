// File > SPICE / Subckt Export from the circuit window: the options dialog
// opens over the schematic, OK writes the deck to the file typed into its
// Output File field, and the deck holds the parts with the nodes the
// schematic's wires make, an N-port as its frequency-table expansion, the
// analysis lines with the curve rows' .PRINT and .PLOT and the .STEP rows,
// and the dialect's trailer; the schematic is left as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_library_folder.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/files/spice_dialect.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/tests/reference_simulator.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/tools/spice_export_dlg.h"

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
    // A table of time points and a measurement as grid texts.
    const std::string statements =
        "[Grid Text]\r\nText=\".TR 1u 0 2u 1m\"\r\nPx=80,240\r\nGridSnap=True\r\nJustifyH=Left\r\n"
        "JustifyV=Top\r\nCBorder=None\r\n\r\n"
        "[Grid Text]\r\nText=\".MEASURE TRAN PEAK MAX V(OUT)\"\r\nPx=80,256\r\nGridSnap=True\r\n"
        "JustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n";
    const std::size_t grid = text.find("[Grid Text]");
    EXPECT_NE(grid, std::string::npos);
    if (grid != std::string::npos) text.insert(grid, part + statements);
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

  // The ".Measure" table of a numeric output, by lower-case name.
  static std::map<std::string, double> MeasuredValues(std::string output) {
    std::map<std::string, double> values;
    std::erase(output, '\r');
    const std::size_t table = output.find("\n.Measure\n");
    if (table == std::string::npos) return values;
    std::istringstream lines(output.substr(table + 10));
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string name, value;
      if (!(fields >> name >> value)) break;
      int error = 0;
      const double number = ParseNumber(value.c_str(), &error);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (error == 0) values[name] = number;
    }
    return values;
  }

  // File > Open (Ctrl+O) from the low-pass circuit's window; the N-port's
  // definition is imported with a message.
  static void OpenFromTheLowPassWindow(UserPath& user, const std::string& file) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    user.AnswerDialogWithText("Open", file, "Open");
    WhenShown told("Orvane", [](QWidget* box) {
      if (auto* ok = Named<QPushButton>(box, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && user.FindWindow("with_nport") != nullptr; }));
  }
};

TEST_F(SpiceExportUserPathTest, OkWritesTheDeckToTheChosenFile) {
  const std::string file = ExampleWithNPort();
  const std::string deck = dir_.Path("lowpass_deck.ckt");
  const std::string before = ReadWholeFile(file);
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(dir_.Path("rc_lowpass_schematic.cir")), [&](UserPath& user) {
    OpenFromTheLowPassWindow(user, file);
    ASSERT_TRUE(user.FindWindow("with_nport") != nullptr);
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
    // The time points close the analyses, value before time; PSPICE takes
    // no measurements.
    const std::size_t points = text.find("\n*\n.TR 1e-06 0 2e-06 0.001\n");
    EXPECT_TRUE(step < points && points != std::string::npos) << text;
    EXPECT_EQ(text.find(".MEASURE"), std::string::npos) << text;
    // Nothing else of the folder was written, the circuit file included.
    EXPECT_EQ(ReadWholeFile(dir_.Path("with_nport.CKT")), "");
    EXPECT_EQ(ReadWholeFile(file), before);
    // Once the export is over the command is offered again.
    EXPECT_TRUE(user.FindMenuItem("File", "SPICE / Subckt Export...").enabled);
  });
  EXPECT_EQ(status, 0);
}

// In the program's own dialect the measurement goes into the deck after
// the models, its waveform in the dialect's form, and the time points
// still close the analyses.
TEST_F(SpiceExportUserPathTest, TheOwnDialectTakesTheMeasurements) {
  const std::string file = ExampleWithNPort();
  const std::string deck = dir_.Path("measured.ckt");
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(dir_.Path("rc_lowpass_schematic.cir")), [&](UserPath& user) {
    OpenFromTheLowPassWindow(user, file);
    ASSERT_TRUE(user.FindWindow("with_nport") != nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "SPICE / Subckt Export...").enabled; }));
    bool chosen = false;
    WhenShown dialog("SPICE / Subckt Export", [&](QWidget* box) {
      auto* own = box->findChild<QAbstractButton*>(QString::number(kOrvxSpice));
      auto* output = box->findChild<QLineEdit*>(QString::number(kSpiceExportOutput));
      if (!own || !output) return;
      QTest::mouseClick(own, Qt::LeftButton);
      output->selectAll();
      QTest::keyClicks(output, QString::fromStdString(deck));
      chosen = true;
      if (auto* ok = Named<QPushButton>(box, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_TRUE(user.ChooseMenu("File", "SPICE / Subckt Export..."));
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(deck).empty(); }));
    ASSERT_TRUE(chosen);
    user.Pump(100);
    std::string text = ReadWholeFile(deck);
    std::erase(text, '\r');
    const std::size_t measure = text.find("\n.MEASURE TRAN PEAK MAX V(OUT)\n");
    const std::size_t tran = text.find("\n.TRAN ");
    ASSERT_NE(measure, std::string::npos) << text;
    EXPECT_LT(measure, tran) << text;
    EXPECT_NE(text.find("\n*\n.TR 1e-06 0 2e-06 0.001\n"), std::string::npos) << text;
    EXPECT_NE(text.find(";$SpiceType=ORVXSPICE"), std::string::npos) << text;
  });
  EXPECT_EQ(status, 0);
}

// A macro's measurements measure in its instance: the deck states them at
// the top level under the names the run gives them ("M1.INMAX"), with the
// macro's nodes named by their paths through the X line, so a simulator
// reading the deck measures the macro's nodes and not the top level's of
// the same name. The macro is the low-pass with a 3 V pulse where the top
// level's is 2 V.
TEST_F(SpiceExportUserPathTest, AMacrosMeasurementsMeasureItsOwnNodes) {
  std::string inner = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::size_t pulse = inner.find("V=PULSE(1 2 ");
  ASSERT_NE(pulse, std::string::npos);
  inner.replace(pulse, 12, "V=PULSE(1 3 ");
  // Its load is RL over a new R2 to ground, with MID between them an inner
  // node, not one of its pins.
  const std::string ground = "[Comp]\r\nName=Ground\r\nPx=256,176\r\n";
  const std::size_t loadGround = inner.find(ground);
  ASSERT_NE(loadGround, std::string::npos);
  inner.replace(loadGround, ground.size(),
                "[Comp]\r\nName=Resistor\r\nPx=256,176\r\nRot=1\r\n\r\n[Attr]\r\nON=10,10,PART\r\nV=R2\r\n"
                "Style=8192\r\n\r\n[Attr]\r\nON=10,22,RESISTANCE\r\nV=1k\r\nStyle=8192\r\n\r\n"
                "[Comp]\r\nName=Ground\r\nPx=256,224\r\n");
  const std::size_t grid = inner.find("[Grid Text]");
  ASSERT_NE(grid, std::string::npos);
  inner.insert(grid,
               "[Grid Text]\r\nText=\".MEASURE TRAN INMAX MAX V(IN)\"\r\nPx=80,256\r\nGridSnap=True\r\n"
               "JustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n"
               "[Grid Text]\r\nText=\".MEASURE TRAN MIDMAX MAX V(MID)\"\r\nPx=80,272\r\nGridSnap=True\r\n"
               "JustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n"
               "[Grid Text]\r\nText=\"MID\"\r\nPx=256,176\r\nGridSnap=True\r\nJustifyH=Left\r\n"
               "JustifyV=Top\r\nCBorder=None\r\n\r\n");
  const std::string innerFile = dir_.Write("inner.cir", inner);
  std::string outer = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::size_t wires = outer.find("[Wire]");
  ASSERT_NE(wires, std::string::npos);
  outer.insert(wires, "[Comp]\r\nName=Macro\r\nPx=480,80\r\n\r\n[Attr]\r\nON=4,-30,PART\r\nV=M1\r\nStyle=8192\r\n\r\n"
                      "[Attr]\r\nON=4,-18,FILE\r\nV=" + innerFile + "\r\nStyle=8192\r\n\r\n");
  const std::string outerGrid = "[Grid Text]";
  // Its numeric output lists what the run measured.
  const std::string off = "Num Out Write Measurement Values=False";
  const std::size_t numOut = outer.find(off);
  ASSERT_NE(numOut, std::string::npos);
  outer.replace(numOut, off.size(), "Num Out Write Measurement Values=True");
  outer.insert(outer.find(outerGrid),
               "[Grid Text]\r\nText=\".MEASURE TRAN TOPMAX MAX V(IN)\"\r\nPx=80,256\r\nGridSnap=True\r\n"
               "JustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n");
  const std::string file = dir_.Write("outer.cir", outer);
  const std::string deck = dir_.Path("outer_deck.ckt");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("outer") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "SPICE / Subckt Export...").enabled; }));
    bool chosen = false;
    WhenShown dialog("SPICE / Subckt Export", [&](QWidget* box) {
      auto* own = box->findChild<QAbstractButton*>(QString::number(kOrvxSpice));
      auto* output = box->findChild<QLineEdit*>(QString::number(kSpiceExportOutput));
      if (!own || !output) return;
      QTest::mouseClick(own, Qt::LeftButton);
      output->selectAll();
      QTest::keyClicks(output, QString::fromStdString(deck));
      chosen = true;
      if (auto* ok = Named<QPushButton>(box, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_TRUE(user.ChooseMenu("File", "SPICE / Subckt Export..."));
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(deck).empty(); }));
    ASSERT_TRUE(chosen);
    user.Pump(100);
    // Our own run of the schematic.
    ASSERT_NE(RunSchematicTransientFromLimits(user, "outer"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return !MeasuredValues(ReadWholeFile(dir_.Path("outer.TNO"))).empty(); }))
        << ReadWholeFile(dir_.Path("outer.TNO"));
    user.Pump(200);
  });
  EXPECT_EQ(status, 0);
  const std::map<std::string, double> ours = MeasuredValues(ReadWholeFile(dir_.Path("outer.TNO")));
  std::string text = ReadWholeFile(deck);
  std::erase(text, '\r');
  // Both measurements at the top level, the macro's under its scoped name
  // and through its X line; none inside the subcircuit.
  EXPECT_NE(text.find("\n.MEASURE TRAN TOPMAX MAX V(IN)\n"), std::string::npos) << text;
  // IN is a pin of the macro: its net is the one the X line ties the pin
  // to; MID is inside.
  EXPECT_NE(text.find("\nXM1 3 4 M1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n.MEASURE TRAN M1.INMAX MAX V(3)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n.MEASURE TRAN M1.MIDMAX MAX V(XM1.MID)\n"), std::string::npos) << text;
  const std::size_t ends = text.find("\n.ENDS");
  ASSERT_NE(ends, std::string::npos) << text;
  EXPECT_EQ(text.find(".MEASURE", text.find("\n.SUBCKT")), text.find(".MEASURE", ends)) << text;
  // The pulses' highs, 2 V at the top level and 3 V in the macro; MID is a
  // quarter of the macro's output, which rises from 0.8 V toward 2.4 V with
  // tau = (1k || 4k) * 1u = 0.8 ms for 4.9 ms. Our run measures the macro
  // in its instance, under the name the deck states.
  const std::map<std::string, double> wanted = {
      {"topmax", 2.0}, {"m1.inmax", 3.0}, {"m1.midmax", (2.4 - 1.6 * std::exp(-4.9 / 0.8)) / 4}};
  for (const auto& [name, value] : wanted) {
    ASSERT_TRUE(ours.count(name)) << name << "\n" << ReadWholeFile(dir_.Path("outer.TNO"));
    EXPECT_NEAR(ours.at(name), value, 1e-4) << name;
  }
  if (!ReferenceSimulatorPresent()) return;
  // The reference simulator on the deck as written.
  const MeasuredReference reference = RunReferenceWithMeasurements(text);
  for (const auto& [name, value] : wanted) {
    ASSERT_TRUE(reference.results.count(name)) << name << "\n" << text;
    EXPECT_NEAR(reference.results.at(name), value, 1e-4) << name;
  }
}

// Make SUBCKT with Add To Nom.Lib: the circuit becomes a subcircuit
// library in the user's library folder, with the typed name and pins, its
// component definition goes into that folder's Subckt.cmp, and the master
// library there gains the line that reads it.
TEST_F(SpiceExportUserPathTest, MakeSubcktAddsTheLibraryToTheMasterLibrary) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  UserLibraryFolder libraries(dir_.Path("my_library"));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    libraries.Use();
    const std::string master = libraries.Folder() + "/nom.lib";
    dir_.Write("my_library/nom.lib", "* the user's master library\n.lib \"other.lib\"\n");
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "SPICE / Subckt Export...").enabled; }));
    bool chosen = false;
    WhenShown dialog("SPICE / Subckt Export", [&](QWidget* box) {
      auto* make = box->findChild<QAbstractButton*>(QString::number(kSpiceExportMakeSubckt));
      auto* add = box->findChild<QAbstractButton*>(QString::number(kSpiceExportAddToNomLib));
      auto* name = box->findChild<QLineEdit*>(QString::number(kSpiceExportSubcktName));
      auto* pins = box->findChild<QLineEdit*>(QString::number(kSpiceExportPins));
      auto* output = box->findChild<QLineEdit*>(QString::number(kSpiceExportOutput));
      if (!make || !add || !name || !pins || !output) return;
      if (!make->isChecked()) QTest::mouseClick(make, Qt::LeftButton);
      if (!add->isChecked()) QTest::mouseClick(add, Qt::LeftButton);
      name->selectAll();
      QTest::keyClicks(name, "LOWPASS_X");
      pins->selectAll();
      QTest::keyClicks(pins, "IN,OUT");
      output->selectAll();
      QTest::keyClicks(output, "lowpass_x.lib");
      chosen = true;
      if (auto* ok = Named<QPushButton>(box, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    const std::string library = libraries.Folder() + "/lowpass_x.lib";
    ASSERT_TRUE(user.ChooseMenu("File", "SPICE / Subckt Export..."));
    const bool added = user.WaitUntil([&] { return ReadWholeFile(master).find("lowpass_x") != std::string::npos; });
    std::string seen;
    for (const std::string& message : user.MessagesSeen()) seen += message + "\n";
    ASSERT_TRUE(added) << seen << ReadWholeFile(library);
    ASSERT_TRUE(chosen);
    std::string text = ReadWholeFile(library);
    std::erase(text, '\r');
    const std::size_t head = text.find("\n.SUBCKT LOWPASS_X IN OUT ");
    const std::size_t part = text.find("\nR1 IN OUT 1k\n");
    const std::size_t ends = text.find("\n.ENDS LOWPASS_X\n");
    ASSERT_NE(head, std::string::npos) << text;
    EXPECT_TRUE(head < part && part < ends && ends != std::string::npos) << text;
    // A subcircuit library has no analyses and no end line.
    EXPECT_EQ(text.find(".TRAN"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n.END\n"), std::string::npos) << text;
    // Its component definition is in the user's folder too.
    EXPECT_NE(ReadWholeFile(libraries.Folder() + "/Subckt.cmp").find("LOWPASS_X"), std::string::npos);
    std::string lines = ReadWholeFile(master);
    std::erase(lines, '\r');
    EXPECT_EQ(lines, "* the user's master library\n.lib \"other.lib\"\n.lib \"lowpass_x.lib\"\n");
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
