// The attribute dialog as a user reaches it: a double click on a part of
// an open schematic, a new value typed over the selected one, OK and a
// save that writes it; Cancel, also after go-to steps, leaves the file as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/device_plot_runs.h"
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/text_fit.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "core/files/search_paths.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/run/run_utilities.h"
#include "engine/spice/model_statement.h"
#include "expr/analysis_type.h"
#include "platform/gui/painter_dc.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_row.h"
#include "plots/plot2d/plot_coordinates.h"
#include "plots/view/plot_view_window.h"
#include "schematic/model_dialogs/attribute_presets.h"
#include "schematic/render/cir_window_view.h"
#include "schematic/render/device_plot_dlg.h"

namespace orvx::testing {
namespace {

// The curves of the plot document the frame's view shows, as the run left
// them in it (one point list per branch).
std::vector<DevicePlotCurve> HostedCurves(const CDevicePlotDlg* frame) {
  const DevicePlotKept* run = frame ? frame->Run() : nullptr;
  if (!run || !run->document) return {};
  return DevicePlotCurvesOf(*run->document, run->context);
}

// The first plot row of that document: its expressions and linear axes.
DevicePlotRowSpec HostedRow(const CDevicePlotDlg* frame) {
  DevicePlotRowSpec shown;
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(frame ? frame->Document() : nullptr);
  if (!limits || limits->rows.empty()) return shown;
  const PlotRow& row = limits->rows[0];
  shown.xExp = row.xExp;
  shown.yExp = row.yExp;
  shown.linearX = (row.options & kRowLinearX) != 0;
  shown.linearY = (row.options & kRowLinearY) != 0;
  return shown;
}

class AttributeDialogPath : public UserPathFixture {
 protected:
  // Where R1's body lies on screen in the circuit window, found as the
  // user finds it: by looking at the drawing.
  static bool FindR1(UserPath& user, CCirWindowView** view, QPoint* at) {
    return FindPartOnScreen(user, "rc_lowpass_schematic", "R1", view, at);
  }
  // Plot pressed in a part's dialog (when it is enabled): the plot frame
  // it shows, or null.
  static CDevicePlotDlg* PressPlot(QWidget* dialog) {
    auto* button = dialog->findChild<QPushButton*>("3022");
    if (button && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
    return dialog->findChild<CDevicePlotDlg*>();
  }
  // Double-clicks the part and, once its dialog (by title) is up, acts in
  // it as a user does (the step ends by closing it); true when the step
  // ran and the dialog is gone.
  static bool InDialogOf(UserPath& user, CCirWindowView* view, QPoint at, const char* title,
                         const std::function<void(QWidget*)>& step) {
    bool done = false;
    WhenShown shown(title, [&](QWidget* window) {
      step(window);
      done = true;
    });
    user.DoubleClick(view, at);
    // By the exact title: a short one ("S") is part of many others, the
    // circuit window's temporary path among them.
    const bool ok = user.WaitUntil([&] { return done && !DialogTitled(QString::fromUtf8(title)); });
    return ok;
  }
  // The RC low pass with one more part at (x, 240): its library name and
  // attributes (values shown), and lines added to its text area; the copy
  // is saved under the name.
  std::string LowPassWith(const std::string& name, const std::string& component, int x,
                          const std::vector<std::pair<std::string, std::string>>& attributes,
                          const std::vector<std::string>& textLines = {}) {
    std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
    const std::size_t comp = text.find("[Comp]");
    const std::string areaHead = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
    const std::size_t area = text.find(areaHead);
    if (comp == std::string::npos || area == std::string::npos || area < comp) return {};
    std::string lines;
    for (const std::string& line : textLines) lines += "Text=\"" + line + "\"\r\n";
    text.insert(area + areaHead.size(), lines);
    std::string block = "[Comp]\r\nName=" + component + "\r\nPx=" + std::to_string(x) + ",240\r\n\r\n";
    int y = -30;
    for (const auto& [attribute, value] : attributes) {
      block += "[Attr]\r\nON=4," + std::to_string(y) + "," + attribute + "\r\nV=" + value +
               "\r\nStyle=8192\r\n\r\n";
      y += 12;
    }
    text.insert(comp, block);
    dir_.Write(name + ".cir", text);
    return dir_.Path(name + ".cir");
  }
  // The diode rectifier with more diode models in its text area, so that
  // D1's model list has models to choose among.
  std::string DiodeModels() {
    std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/diode_rectifier_schematic.cir");
    const std::string own = "Text=\".MODEL DRECT D(";
    const std::size_t at = text.find(own);
    if (at == std::string::npos) return {};
    text.insert(at,
                "Text=\".MODEL DFAST D(IS=1n RS=0.01)\"\r\n"
                "Text=\".MODEL DSLOW D(IS=1n RS=2)\"\r\n");
    dir_.Write("diode_models.cir", text);
    return dir_.Path("diode_models.cir");
  }
  // The RC low pass with a subcircuit part X1 calling AMP, whose
  // definition stands in the circuit's text area.
  std::string WithSubcircuit() {
    return LowPassWith("with_subckt", "Subckt", 320, {{"PART", "X1"}, {"NAME", "AMP"}},
                       {".SUBCKT AMP IN OUT", "R1 IN OUT 1k", ".ENDS AMP"});
  }

  // The RC low pass with a macro part M1 whose macro file declares GAIN
  // (with a .HELP) and RIN; M1 still carries a parameter OLD the macro has
  // dropped.
  std::string WithMacro() {
    const std::string macroFile = dir_.Path("amp.cir");
    std::unique_ptr<CCirDoc> macro{NewCircuitDocument()};
    if (macro->circuit.AddPage(0, kPageSchematic, "Page 1", false) < 0) return {};
    GridTextItem* statement = macro->circuit.NewGridText();
    if (!statement) return {};
    statement->block.text = str_dup(".PARAMETERS(GAIN=10, RIN=1k)");
    GridTextItem* help = macro->circuit.NewGridText();
    if (!help) return {};
    help->block.text = str_dup(".HELP GAIN \"Voltage gain of the stage\"");
    const int saved = SaveCircuitFileCurrent(macro.get(), macroFile.c_str(), 0);
    macro->circuit.FreeAllObjects();
    if (saved != 0) return {};
    return LowPassWith("with_macro", "Macro", 320, {{"PART", "M1"}, {"FILE", macroFile}, {"Param:OLD", "1"}});
  }

  // In a STIM's dialog: the COMMAND row clicked (its text area shows).
  static void ClickCommandRow(QWidget* window) {
    auto* list = window->findChild<QListWidget*>("3008");
    QListWidgetItem* command = list ? list->findItems("COMMAND=", Qt::MatchStartsWith).value(0) : nullptr;
    if (command)
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(command).center());
  }
  // Then the lines typed over its text area, OK; the text the area showed
  // before.
  static QString TypeStimulusText(QWidget* window, const std::vector<const char*>& lines) {
    QString before;
    auto* text = window->findChild<QTextEdit*>("3039");
    ClickCommandRow(window);
    if (text && text->isVisible()) {
      before = text->toPlainText();
      QTest::mouseClick(text->viewport(), Qt::LeftButton);
      QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, lines[i]);
      }
    }
    QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    return before;
  }

  // The RC low pass with a digital stimulus U2 whose COMMAND is empty.
  std::string WithStimulus() {
    return LowPassWith("with_stim", "STIM", 400, {{"PART", "U2"}, {"COMMAND", ""}});
  }

  // The RC low pass with a digital stimulus U2 whose COMMAND CLK3 names a
  // .define standing in a grid text of the schematic.
  // With symbol set, the stimulus switches at TSW, a .define of the
  // circuit's text page (or, with symbolInGrid, of another grid text),
  // instead of at "5ns".
  std::string WithGridDefine(const std::string& name = "with_grid_define", bool symbol = false,
                             bool symbolInGrid = false) {
    const std::string file = symbol && !symbolInGrid
                                 ? LowPassWith(name, "STIM", 400, {{"PART", "U2"}, {"COMMAND", "CLK3"}},
                                               {".define TSW 5ns"})
                                    : LowPassWith(name, "STIM", 400, {{"PART", "U2"}, {"COMMAND", "CLK3"}});
    std::string text = ReadWholeFile(file);
    const std::size_t grid = text.find("[Grid Text]");
    if (file.empty() || grid == std::string::npos) return {};
    auto gridText = [](const std::string& body, int y) {
      return "[Grid Text]\r\nText=\"" + body + "\"\r\nPx=400," + std::to_string(y) +
             "\r\nGridSnap=True\r\nJustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n";
    };
    text.insert(grid, gridText(symbol ? ".define CLK3 0ns 1 TSW 0" : ".define CLK3 0ns 1 5ns 0", 320));
    if (symbolInGrid) text.insert(grid, gridText(".define TSW 5ns", 360));
    dir_.Write(name + ".cir", text);
    return file;
  }

  // The RC low pass with an IBIS buffer part U3 (a Subckt definition
  // marked as IBIS buffer, pins In, En, Out) that has no model yet. The
  // definition is the circuit's own, so opening it adds it to import.cmp.
  std::string WithIbisDriver() {
    const std::string file = LowPassWith("with_ibis", "IbisDrv", 400, {{"PART", "U3"}, {"NAME", ""}});
    std::string text = ReadWholeFile(file);
    const std::size_t circuit = text.find("[Circuit]");
    if (file.empty() || circuit == std::string::npos) return {};
    text.insert(circuit,
                "[compdef]\r\nName=IbisDrv\r\nDefinition=Subckt\r\nShape=Resistor\r\nMask=16\r\n"
                "Label Offset=4,-30,10,10\r\nPinCnt=3\r\nPin=\"In\",0,0\r\nPin=\"En\",3,0\r\n"
                "Pin=\"Out\",6,0\r\n\r\n");
    dir_.Write("with_ibis.cir", text);
    return file;
  }

  // The RC low pass with an op-amp U1 whose model OA3 is LEVEL 3 with
  // supplies of 15 V and -15 V, its supply pins open.
  std::string WithOpamp() {
    return LowPassWith("with_opamp", "Opamp", 400, {{"PART", "U1"}, {"MODEL", "OA3"}},
                       {".MODEL OA3 OPA (LEVEL=3 VCC=15 VEE=-15)"});
  }
};

TEST_F(AttributeDialogPath, DoubleClickTypeOkAndSaveWritesTheValue) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));
    // The dialog opens on the value row, its text selected: typing replaces it.
    user.AnswerDialogWithKeys("Resistor", "4k7", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("ON=4,-14,RESISTANCE\r\nV=4k7\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("\nV=1k\r\n"), std::string::npos);
    // One undo step takes the edit back.
    EXPECT_EQ(user.FindMenuItem("Edit", "Undo Attribute Change").found, true);
  });
  EXPECT_EQ(status, 0);
}

// D1's model DRECT stands in the circuit's text area: its parameters show
// in the grid, a new emission coefficient typed into the N field and OK
// rewrite the statement where it stands, and the saved file has it.
TEST_F(AttributeDialogPath, ModelParameterEditedInTheGridRewritesTheStatement) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int n = ModelParamIndexExact(kModelD, "N");
  ASSERT_GE(n, 0);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    user.AnswerDialogInField("Diode", std::to_string(2000 + n), "1.9", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find(".MODEL DRECT D (IS=2.5N N=1.9 BV=100 IBV=10U RS=0.04 TT=5N CJO=50P VJ=0.7 M=0.4)"),
              std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
    EXPECT_EQ(saved.find("N=1.75"), std::string::npos);
    // The model's statement belongs to the one undo step of the dialog.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Attribute Change"));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("Text=\".MODEL DRECT D(IS=2.5n N=1.75 RS=0.04"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// "New" names D1's model NewModel1 (no such model anywhere); OK writes the
// new statement with the type's defaults and the part names it.
TEST_F(AttributeDialogPath, NewModelWritesADefaultStatement) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    user.AnswerDialogStep("Diode", "", "New");
    user.AnswerDialog("Diode", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("ON=4,-14,MODEL\r\nV=NewModel1\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Text=\"*** Using default model\"\r\nText=\".MODEL NewModel1 D ( )\""),
              std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
    // The old model stays where it was.
    EXPECT_NE(saved.find("Text=\".MODEL DRECT D(IS=2.5n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// "New", then a name typed over NewModel1 and Tab: the statement OK writes
// is under the typed name, with the emission coefficient typed before the
// name, and no statement under the name the button proposed.
TEST_F(AttributeDialogPath, NewModelRenamedIsWrittenUnderTheTypedName) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int n = ModelParamIndexExact(kModelD, "N");
  ASSERT_GE(n, 0);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* window) {
      auto* value = window->findChild<QComboBox*>("3003");
      ASSERT_TRUE(value && value->lineEdit());
      QTest::mouseClick(Named<QPushButton>(window, "New"), Qt::LeftButton);
      auto* field = window->findChild<QLineEdit*>(QString::number(2000 + n));
      ASSERT_NE(field, nullptr);
      QTest::mouseClick(field, Qt::LeftButton);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(field, "1.5");
      QTest::mouseClick(value->lineEdit(), Qt::LeftButton);
      QTest::keyClick(value->lineEdit(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(value->lineEdit(), "DNEW");
      QTest::keyClick(value->lineEdit(), Qt::Key_Tab);
      // The grid still shows what was typed for the model.
      EXPECT_EQ(field->text().toStdString(), "1.5");
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("ON=4,-14,MODEL\r\nV=DNEW\r\n"), std::string::npos);
    EXPECT_NE(saved.find(".MODEL DNEW D (N=1.5)"), std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
    EXPECT_EQ(saved.find("NewModel1"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// A model name the model reader refuses: "PI" (a built-in constant)
// typed as D1's model, OK shows the message and keeps the dialog up;
// Cancel then leaves D1 with DRECT.
TEST_F(AttributeDialogPath, OkRefusesAModelNameTheReaderRefuses) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    user.AnswerDialogStep("Diode", "PI", "OK");
    user.AnswerDialog("OV11 Error", "OK");
    user.AnswerDialog("Diode", "Cancel");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("ON=4,-14,MODEL\r\nV=DRECT\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("V=PI\r\n"), std::string::npos);
    EXPECT_EQ(saved.find(".MODEL PI"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// The filter under D1's model list: "RS<0.05" typed into it and Filter
// leave the models whose series resistance is below 0.05 (DRECT has 0.04,
// DFAST 0.01, DSLOW 2); a click on one names it as D1's model, and the
// condition is still there when the dialog lists diode models again.
TEST_F(AttributeDialogPath, FilterListsTheModelsThatSatisfyTheCondition) {
  const std::string file = DiodeModels();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_models", "D1", &view, &at));
    QStringList before, after, again;
    QString filterShown;
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QListWidget*>("3007");
      auto* filter = dialog->findChild<QLineEdit*>("2999");
      auto* button = Named<QPushButton>(dialog, "Filter");
      if (!list || !filter || !button) {
        dialog->close();
        return;
      }
      for (int i = 0; i < list->count(); ++i) before << list->item(i)->text();
      QTest::mouseClick(filter, Qt::LeftButton);
      filter->selectAll();
      QTest::keyClicks(filter, "RS<0.05");
      QTest::mouseClick(button, Qt::LeftButton);
      for (int i = 0; i < list->count(); ++i) after << list->item(i)->text();
      if (list->count() > 0) {
        QListWidgetItem* item = list->findItems("DFAST", Qt::MatchExactly).value(0);
        if (item)
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
    }));
    // The circuit's own models among the libraries' diode models; the
    // filter keeps a part of them and drops DSLOW.
    for (const char* name : {"DFAST", "DRECT", "DSLOW"}) EXPECT_TRUE(before.contains(name)) << name;
    EXPECT_TRUE(after.contains("DFAST"));
    EXPECT_TRUE(after.contains("DRECT"));
    EXPECT_FALSE(after.contains("DSLOW"));
    EXPECT_LT(after.size(), before.size());
    for (const QString& name : after) EXPECT_TRUE(before.contains(name)) << name.toStdString();
    // Opened again: the whole list, and the condition typed last.
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QListWidget*>("3007");
      for (int i = 0; list && i < list->count(); ++i) again << list->item(i)->text();
      if (auto* filter = dialog->findChild<QLineEdit*>("2999")) filterShown = filter->text();
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_EQ(again, before);
    EXPECT_EQ(filterShown, "RS<0.05");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("ON=4,-14,MODEL\r\nV=DFAST\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// X1's text area shows AMP's definition from the circuit's text area; the
// user types a new resistor value into it, OK and Save write it there.
TEST_F(AttributeDialogPath, SubcircuitTextEditedInTheDialogIsWrittenBack) {
  const std::string file = WithSubcircuit();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_subckt", "X1", &view, &at));
    QString shown, source;
    ASSERT_TRUE(InDialogOf(user, view, at, "Subckt", [&](QWidget* window) {
      auto* text = window->findChild<QTextEdit*>("3039");
      if (auto* line = window->findChild<QLabel*>("3015")) source = line->text();
      if (!text || !text->isVisible()) {
        window->close();
        return;
      }
      shown = text->toPlainText();
      QTest::mouseClick(text->viewport(), Qt::LeftButton);
      QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
      for (const char* line : {".SUBCKT AMP IN OUT", "R1 IN OUT 2k"}) {
        QTest::keyClicks(text, line);
        QTest::keyClick(text, Qt::Key_Return);
      }
      QTest::keyClicks(text, ".ENDS AMP");
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_EQ(shown.toStdString(), ".SUBCKT AMP IN OUT\nR1 IN OUT 1k\n.ENDS AMP");
    EXPECT_EQ(source.toStdString(), "Source: Local page 'Text'");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Text=\".SUBCKT AMP IN OUT\"\r\nText=\"R1 IN OUT 2k\"\r\nText=\".ENDS AMP\""),
              std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
    EXPECT_EQ(saved.find("1k\"\r\nText=\".ENDS"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// M1's rows follow its macro's .PARAMETERS statement: GAIN and RIN come
// with their defaults, OLD goes; the source line names the macro file; OK
// and Save write the new attributes.
TEST_F(AttributeDialogPath, MacroPartTakesTheParametersOfItsMacro) {
  const std::string file = WithMacro();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_macro", "M1", &view, &at));
    QStringList rows, hints;
    QString source;
    ASSERT_TRUE(InDialogOf(user, view, at, "Macro", [&](QWidget* window) {
      if (auto* list = window->findChild<QListWidget*>("3008"))
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
      if (auto* line = window->findChild<QLabel*>("3015"); line && line->isVisible()) source = line->text();
      // The hint bar on, the mouse over GAIN's row, then over RIN's.
      auto* list = window->findChild<QListWidget*>("3008");
      auto* hintsBox = window->findChild<QCheckBox*>("3056");
      auto* hint = window->findChild<QLabel*>("3991");
      if (list && hintsBox && hint) {
        // On its box: the control is wider than its text.
        if (!hintsBox->isChecked())
          QTest::mouseClick(hintsBox, Qt::LeftButton, {}, QPoint(6, hintsBox->height() / 2));
        for (const char* row : {"Param:GAIN=10", "Param:RIN=1K"}) {
          QListWidgetItem* item = list->findItems(row, Qt::MatchExactly).value(0);
          if (!item) continue;
          const QPoint over = list->visualItemRect(item).center();
          QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(list->viewport()->mapToGlobal(over)),
                           Qt::NoButton, Qt::NoButton, Qt::NoModifier);
          QApplication::sendEvent(list->viewport(), &move);
          hints << hint->text();
        }
        QTest::mouseClick(hintsBox, Qt::LeftButton, {}, QPoint(6, hintsBox->height() / 2));  // off again
      }
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_EQ(hints.join("|").toStdString(), "Voltage gain of the stage|The macro parameter RIN.");
    EXPECT_TRUE(rows.contains("Param:GAIN=10")) << rows.join("|").toStdString();
    EXPECT_TRUE(rows.contains("Param:RIN=1K")) << rows.join("|").toStdString();
    EXPECT_FALSE(rows.join("|").contains("Param:OLD"));
    EXPECT_EQ(source.toStdString(), "Source: Global library located at " + dir_.Path("amp.cir"));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Param:GAIN\r\nV=10\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("Param:OLD"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// Find... looks a parameter up by name: "BV" and OK bring D1's BV field
// into focus; "120" typed there, Down to the field below (IBVL), "1m"
// typed, OK and Save write both into DRECT's statement.
TEST_F(AttributeDialogPath, FindParameterAndTheArrowKeysReachTheGridFields) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    QString first, second;
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* window) {
      user.AnswerDialogWithKeys("Find Model Parameter", "BV", "OK");
      QTest::mouseClick(Named<QPushButton>(window, "Find..."), Qt::LeftButton);
      if (QWidget* focus = window->focusWidget()) {
        first = focus->objectName();
        QTest::keyClicks(focus, "120");
        QTest::keyClick(focus, Qt::Key_Down);
      }
      if (QWidget* focus = window->focusWidget()) {
        second = focus->objectName();
        QTest::keyClicks(focus, "1m");
      }
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_EQ(first.toStdString(), std::to_string(2000 + ModelParamIndexExact(kModelD, "BV")));
    EXPECT_EQ(second.toStdString(), std::to_string(2000 + ModelParamIndexExact(kModelD, "IBVL")));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("BV=120 IBV=10U IBVL=1m"), std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
  });
  EXPECT_EQ(status, 0);
}

// The model grid shows each parameter's name and value whole, the name
// clear of its value field, the long temperature names and their
// "undefined" values among them, and the dialog stays on the screen.
TEST_F(AttributeDialogPath, GridNamesShowWhole) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    std::vector<std::string> cut;
    QStringList names, values;
    QRect frame, screen;
    int clientWidth = 0, mainRight = 0;
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* window) {
      frame = window->frameGeometry();
      clientWidth = window->width();
      mainRight = user.MainWindow()->frameGeometry().right();
      screen = window->screen()->availableGeometry();
      for (int i = 0; i < 60; ++i) {
        auto* name = window->findChild<QLabel*>(QString::number(1000 + i));
        auto* value = window->findChild<QLineEdit*>(QString::number(2000 + i));
        if (!name || !value || !name->isVisible() || name->text().isEmpty()) continue;
        names << name->text();
        values << value->text();
        if (!LabelShowsWhole(name) || !EndsBefore(name, value)) cut.push_back(name->text().toStdString());
        if (!FieldShowsWhole(value)) cut.push_back(value->text().toStdString());
      }
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(names.contains("T_MEASURED"));
    EXPECT_TRUE(names.contains("T_REL_GLOBAL"));
    EXPECT_TRUE(values.contains("undefined"));
    EXPECT_TRUE(cut.empty()) << cut.front();
    // Widened to the left: its left edge on the screen, its right edge
    // where the template width puts it, on the main window's right edge.
    EXPECT_GE(frame.left(), screen.left());
    EXPECT_LE(frame.right(), mainRight + frame.width() - clientWidth);
  });
  EXPECT_EQ(status, 0);
}

// A part placed with no model shows only its name; the model named later in
// its dialog is shown on the next line under the name, above the part's
// pins, not on the part's origin at its first pin.
TEST_F(AttributeDialogPath, ModelNamedLaterIsShownUnderThePartName) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    CCirWindowView* view = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) view = v;
    ASSERT_NE(view, nullptr);
    const QPoint drop(view->width() * 3 / 4, view->height() * 3 / 4);
    view->setFocus();
    QTest::mouseMove(view, drop);
    user.Pump();
    user.Key(Qt::Key_D);
    user.Click(view, drop);
    user.Key(Qt::Key_Escape);
    CCirWindowView* shown = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "D1", &shown, &at));
    ASSERT_TRUE(InDialogOf(user, shown, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QListWidget*>("3007");
      QListWidgetItem* item = list ? list->item(0) : nullptr;
      if (item) QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
      QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
    }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
  });
  EXPECT_EQ(status, 0);
  // D1's texts as saved: "ON=x,y,NAME" then its value.
  const std::string saved = ReadWholeFile(file);
  const std::size_t part = saved.find("\nV=D1\r\n");
  ASSERT_NE(part, std::string::npos);
  auto offsetOf = [&](const std::string& name, std::size_t from) {
    const std::size_t line = saved.rfind("ON=", from);
    const std::size_t end = saved.find("," + name + "\r\n", line);
    int x = 0, y = 0;
    if (line == std::string::npos || end == std::string::npos ||
        std::sscanf(saved.c_str() + line, "ON=%d,%d,", &x, &y) != 2)
      return QPoint(-9999, -9999);
    return QPoint(x, y);
  };
  const QPoint name = offsetOf("PART", part);
  const std::size_t modelLine = saved.find(",MODEL\r\n", part);
  ASSERT_NE(modelLine, std::string::npos);
  const QPoint model = offsetOf("MODEL", modelLine);
  EXPECT_EQ(model.x(), name.x());
  const int line = model.y() - name.y();
  EXPECT_GT(line, 0) << name.y() << " " << model.y();
  EXPECT_LE(model.y() + line, 0) << "the model's text reaches the pins' line";
}

// OK on the LEVEL 3 op-amp U1 adds its supplies (after the message that
// says so): the saved file has two batteries of 15 and -15, two grounds
// and the VC / VE labels on a "Power Supplies" page and on U1's pins.
TEST_F(AttributeDialogPath, OkOnALevelThreeOpampAddsItsSupplies) {
  const std::string file = WithOpamp();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_opamp", "U1", &view, &at));
    user.AnswerDialog("Opamp", "OK");
    user.AnswerDialog("Orvane", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    const auto count = [&](const std::string& what) {
      std::size_t n = 0;
      for (std::size_t p = saved.find(what); p != std::string::npos; p = saved.find(what, p + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("[Comp]\r\nName=Battery\r\n"), 2u);
    // Two grounds more than the low pass has.
    const std::string original = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
    std::size_t grounds = 0;
    for (std::size_t p = original.find("[Comp]\r\nName=Ground\r\n"); p != std::string::npos;
         p = original.find("[Comp]\r\nName=Ground\r\n", p + 1))
      ++grounds;
    EXPECT_EQ(count("[Comp]\r\nName=Ground\r\n"), grounds + 2);
    EXPECT_NE(saved.find("Name=\"Power Supplies\""), std::string::npos);
    EXPECT_NE(saved.find("VALUE\r\nV=15\r\n"), std::string::npos);
    EXPECT_NE(saved.find("VALUE\r\nV=-15\r\n"), std::string::npos);
    EXPECT_EQ(count("Text=\"VC\""), 2u);
    EXPECT_EQ(count("Text=\"VE\""), 2u);
  });
  EXPECT_EQ(status, 0);
}

// U2's COMMAND row shows its text area; a .define typed there names the
// stimulus (COMMAND becomes CLK), and OK and Save write the .define into
// the circuit's text area.
TEST_F(AttributeDialogPath, StimulusDefinitionTypedInTheTextAreaIsWritten) {
  const std::string file = WithStimulus();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_stim", "U2", &view, &at));
    QString before;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      before = TypeStimulusText(window, {".define CLK", "+0ns 1", "+10ns 0"});
    }));
    EXPECT_EQ(before.toStdString(), ".define ");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("ON=4,-18,COMMAND\r\nV=CLK\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Text=\".define CLK\"\r\nText=\"+0ns 1\"\r\nText=\"+10ns 0\""), std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
  });
  EXPECT_EQ(status, 0);
}

// A stimulus typed, saved as a preset under a name: the preset's button
// shows in the next part's dialog, and a click on it puts the stimulus in
// under the button's name; the preset is in the settings file at the end.
TEST_F(AttributeDialogPath, StimulusSavedAsAPresetComesBackFromItsButton) {
  const std::string file = WithStimulus();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_stim", "U2", &view, &at));
    bool saved = false;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      auto* text = window->findChild<QTextEdit*>("3039");
      auto* save = window->findChild<QPushButton*>("1614");
      ClickCommandRow(window);
      if (!text || !save || !save->isVisible() || !text->isVisible()) {
        ADD_FAILURE() << "no text area or Save Preset button";
        window->close();
        return;
      }
      QTest::mouseClick(text->viewport(), Qt::LeftButton);
      QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(text, ".define CLK");
      QTest::keyClick(text, Qt::Key_Return);
      QTest::keyClicks(text, "+0ns 1");
      QTest::keyClick(text, Qt::Key_Return);
      QTest::keyClicks(text, "+10ns 0");
      WhenShown naming("Save Stimulus Settings", [&](QWidget* dialog) {
        if (auto* name = dialog->findChild<QLineEdit*>("1711")) {
          name->selectAll();
          QTest::keyClicks(name, "two step");
        }
        QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
        saved = true;
      });
      QTest::mouseClick(save, Qt::LeftButton);
      user.WaitUntil([&] { return saved && !DialogTitled("Save Stimulus Settings"); });
      // The built-in presets of one output hold slots 0 to 3: the first
      // free one takes it.
      auto* button = window->findChild<QPushButton*>("1375");
      EXPECT_TRUE(button && button->isVisible() && button->text() == "two step");
      // Cancel: the part keeps its empty COMMAND.
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    ASSERT_TRUE(saved);
    QString shown;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      auto* button = window->findChild<QPushButton*>("1375");
      if (!button || !button->isVisible()) {
        ADD_FAILURE() << "no preset button";
        window->close();
        return;
      }
      QTest::mouseClick(button, Qt::LeftButton);
      ClickCommandRow(window);
      if (auto* text = window->findChild<QTextEdit*>("3039")) shown = text->toPlainText();
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_TRUE(shown.startsWith(".define two_step")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("+10ns 0")) << shown.toStdString();
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string written = ReadWholeFile(file);
    EXPECT_NE(written.find("COMMAND\r\nV=two_step\r\n"), std::string::npos)
        << written.substr(written.find("COMMAND"), 80);
  });
  EXPECT_EQ(status, 0);
  const std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
  EXPECT_NE(settings.find("Stim1.Btn.4=\"two step\""), std::string::npos) << settings.size();
}

// A stimulus of one output offers the built-in presets; its first button
// writes the clock's .define, and Defaults takes a saved preset away again.
TEST_F(AttributeDialogPath, StimulusBuiltInPresetsAndDefaults) {
  const std::string file = WithStimulus();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_stim", "U2", &view, &at));
    QString first, shown;
    bool savedShown = true;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      auto* button = window->findChild<QPushButton*>("1371");
      auto* defaults = window->findChild<QPushButton*>("1615");
      if (!button || !defaults || !defaults->isVisible()) {
        ADD_FAILURE() << "no preset or Defaults button";
        window->close();
        return;
      }
      first = button->text();
      QTest::mouseClick(button, Qt::LeftButton);
      ClickCommandRow(window);
      if (auto* text = window->findChild<QTextEdit*>("3039")) shown = text->toPlainText();
      SaveStimulusPreset(1, 5, "Mine", "+0ns 1", "1");
      QTest::mouseClick(defaults, Qt::LeftButton);
      savedShown = window->findChild<QPushButton*>("1376")->isVisible();
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_EQ(first, "1MHzClk");
    EXPECT_TRUE(shown.startsWith(".define _1MHzClk")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("+1.5u goto start -1 times")) << shown.toStdString();
    EXPECT_FALSE(savedShown);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("COMMAND\r\nV=_1MHzClk\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// U2's COMMAND CLK3 is defined in a grid text on the schematic: the text
// area shows that .define; a new pattern typed there, OK and Save write it
// into the grid text, not into the text area.
TEST_F(AttributeDialogPath, StimulusDefineOfAGridTextIsWrittenIntoIt) {
  const std::string file = WithGridDefine();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_grid_define", "U2", &view, &at));
    QString before;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      before = TypeStimulusText(window, {".define CLK3 0ns 0 5ns 1"});
    }));
    EXPECT_EQ(before.toStdString(), ".define CLK3 0ns 1 5ns 0");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("[Grid Text]\r\nText=\".define CLK3 0ns 0 5ns 1\""), std::string::npos);
    EXPECT_EQ(saved.find("0ns 1 5ns 0"), std::string::npos);
    EXPECT_EQ(saved.find("Text=\".define CLK3 0ns 0 5ns 1\"\r\n[", saved.find("[Text Area]")),
              std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// U3 is an IBIS buffer without a model: its dialog opens the IBIS model
// chooser by itself; Cancel there leaves the "IBIS..." button, which opens
// the chooser again. Cancelling both writes no model into the circuit.
TEST_F(AttributeDialogPath, IbisBufferOpensTheModelChooser) {
  const std::string file = WithIbisDriver();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(Example("rc_lowpass_schematic.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    // Opened as a user opens it; the box that names the import has no title.
    user.AnswerDialogWithText("Open", file, "Open");
    user.AnswerDialog("", "OK");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_ibis", "U3", &view, &at));
    user.AnswerDialog("IBIS Model", "Cancel");
    bool buttonShown = false;
    ASSERT_TRUE(InDialogOf(user, view, at, "IbisDrv", [&](QWidget* window) {
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      auto* ibis = Named<QPushButton>(window, "IBIS...");
      ASSERT_NE(ibis, nullptr);
      buttonShown = ibis->isVisible() && ibis->isEnabled();
      user.AnswerDialog("IBIS Model", "Cancel");
      QTest::mouseClick(ibis, Qt::LeftButton);
      EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(buttonShown);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("V=U3\r\n"), std::string::npos);
    EXPECT_EQ(saved.find(".SUBCKT"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// U2's COMMAND CLK5 is defined inside the subcircuit CLKGEN of a library
// file that X1 calls: the dialog shows that statement and names the file;
// a new pattern typed there goes onto the circuit's text page and the
// library stays as it was.
TEST_F(AttributeDialogPath, StimulusDefineOfASubcircuitFileGoesIntoTheCircuit) {
  std::filesystem::create_directories(dir_.Path("library"));
  dir_.Write("library/NOM.LIB", ".LIB \"clocks.lib\"\r\n");
  const std::string library = dir_.Write("library/clocks.lib",
                                         "* clocks\r\n.SUBCKT CLKGEN OUT\r\n.define CLK5 0ns 1\r\n+10ns 0\r\n"
                                         "R1 OUT 0 1k\r\n.ENDS CLKGEN\r\n");
  const std::string libraryText = ReadWholeFile(library);
  std::string text =
      ReadWholeFile(LowPassWith("with_sub_define", "STIM", 400, {{"PART", "U2"}, {"COMMAND", "CLK5"}}));
  const std::size_t comp = text.find("[Comp]");
  ASSERT_NE(comp, std::string::npos);
  text.insert(
      comp,
      "[Comp]\r\nName=Subckt\r\nPx=320,240\r\n\r\n[Attr]\r\nON=4,-30,PART\r\nV=X1\r\nStyle=8192\r\n\r\n"
      "[Attr]\r\nON=4,-18,NAME\r\nV=CLKGEN\r\nStyle=8192\r\n\r\n");
  const std::string file = dir_.Write("with_sub_define.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_sub_define", "U2", &view, &at));
    // The model libraries are this test's: its NOM.LIB names clocks.lib.
    const std::string libraries = PathSetting(kPathLibrary);
    SetPathSetting(kPathLibrary, dir_.Path("library"));
    QString before, source;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      ClickCommandRow(window);
      if (auto* line = window->findChild<QLabel*>("3015")) source = line->text();
      before = TypeStimulusText(window, {".define CLK5 0ns 0", "+10ns 1"});
    }));
    EXPECT_EQ(before.toStdString(), ".define CLK5 0ns 1\n+10ns 0");
    EXPECT_EQ(source.toStdString(), "Source: Global library located at " + library);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Text=\".define CLK5 0ns 0\"\r\nText=\"+10ns 1\""), std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 400);
    EXPECT_EQ(ReadWholeFile(library), libraryText);
    SetPathSetting(kPathLibrary, libraries);
  });
  EXPECT_EQ(status, 0);
}

// "New" names D1's model NewModel1 and N 1.5 is typed for it; picking
// DRECT in the model list writes NewModel1's statement first, and the list
// names it from then on. Cancel takes the statement back.
TEST_F(AttributeDialogPath, AModelWrittenBeforeAnotherIsNamedIsListed) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    bool listedBefore = true, listedAfter = false;
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* window) {
      auto* models = window->findChild<QListWidget*>("3007");
      auto* value = window->findChild<QComboBox*>("3003");
      ASSERT_TRUE(models && value && value->lineEdit());
      QTest::mouseClick(Named<QPushButton>(window, "New"), Qt::LeftButton);
      listedBefore = !models->findItems("NewModel1", Qt::MatchStartsWith).isEmpty();
      // An emission coefficient typed for the new model.
      auto* field = window->findChild<QLineEdit*>(QString::number(2000 + ModelParamIndexExact(kModelD, "N")));
      ASSERT_NE(field, nullptr);
      QTest::mouseClick(field, Qt::LeftButton);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(field, "1.5");
      QListWidgetItem* drect = models->findItems("DRECT", Qt::MatchStartsWith).value(0);
      ASSERT_NE(drect, nullptr);
      QTest::mouseClick(models->viewport(), Qt::LeftButton, {}, models->visualItemRect(drect).center());
      listedAfter = !models->findItems("NewModel1", Qt::MatchStartsWith).isEmpty();
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_FALSE(listedBefore);
    EXPECT_TRUE(listedAfter);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(saved.find("NewModel1"), std::string::npos) << saved.substr(saved.find("[Text Area]"), 300);
  });
  EXPECT_EQ(status, 0);
}

// MP's model PCH is a BSIM3 PMOS: "Show all parameters" is shown and off,
// and the grid leaves the rarely set parameters out until it is checked.
TEST_F(AttributeDialogPath, ShowAllParametersShowsTheRarelySetOnes) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/cmos_inverter_schematic.cir");
  const std::string plain = ".MODEL PCH PMOS(LEVEL=1 ";
  const std::size_t at = text.find(plain);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, plain.size(), ".MODEL PCH PMOS(LEVEL=8 ");
  const std::string file = dir_.Write("bsim_inverter.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "bsim_inverter", "MP", &view, &at));
    bool shownOff = false;
    int fewer = 0, all = 0;
    ASSERT_TRUE(InDialogOf(user, view, at, "PMOS", [&](QWidget* window) {
      auto* every = window->findChild<QCheckBox*>("3010");
      auto* scroll = window->findChild<QScrollBar*>("3020");
      ASSERT_TRUE(every && scroll);
      shownOff = every->isVisible() && !every->isChecked();
      fewer = scroll->maximum();
      QTest::mouseClick(every, Qt::LeftButton);
      all = scroll->maximum();
      QTest::mouseClick(every, Qt::LeftButton);  // the setting is the process's
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(shownOff);
    EXPECT_GT(fewer, 0);
    // Three parameters a line: 421 of BSIM3's, 148 of them without the
    // rarely set ones.
    EXPECT_EQ(all - fewer, (421 + 2) / 3 - (148 + 2) / 3) << fewer << " " << all;
  });
  EXPECT_EQ(status, 0);
}

// S1's model gives VT and VH: the "VT, VH" set is checked and VON is
// greyed; choosing "VON, VOFF" and typing VON 3 write a statement without
// VT and VH.
TEST_F(AttributeDialogPath, SwitchParameterSetChosenByItsRadioButton) {
  const std::string file = LowPassWith("with_switch", "S", 400, {{"PART", "S1"}, {"MODEL", "SW1"}},
                                       {".MODEL SW1 VSWITCH(RON=1 ROFF=1MEG VT=2 VH=0.5)"});
  ASSERT_FALSE(file.empty());
  const int von = ModelParamIndexExact(10, "VON");
  ASSERT_GE(von, 0);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_switch", "S1", &view, &at));
    bool secondChecked = false, vonGreyed = false, vonLive = false;
    ASSERT_TRUE(InDialogOf(user, view, at, "S", [&](QWidget* window) {
      auto* first = Named<QRadioButton>(window, "VON, VOFF");
      auto* second = Named<QRadioButton>(window, "VT, VH");
      auto* field = window->findChild<QLineEdit*>(QString::number(2000 + von));
      if (first && second && field) {
        secondChecked = second->isChecked();
        vonGreyed = !field->isEnabled();
        QTest::mouseClick(first, Qt::LeftButton);
        vonLive = field->isEnabled();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, "3");
      }
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_TRUE(secondChecked);
    EXPECT_TRUE(vonGreyed);
    EXPECT_TRUE(vonLive);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Text=\".MODEL SW1 VSWITCH (ROFF=1MEG VON=3)\""), std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
  });
  EXPECT_EQ(status, 0);
}

// "Change..." gives the typed value to the other resistor, whose part
// takes it when the dialogs are closed with OK; the file has both.
TEST_F(AttributeDialogPath, ChangeGivesTheValueToTheOtherResistor) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));
    user.AnswerDialogStep("Resistor", "4k7", "Change...");
    user.AnswerDialogStep("Change RESISTANCE Attribute To 4k7", "", "Select All");
    user.AnswerDialog("Change RESISTANCE Attribute To 4k7", "OK");
    user.AnswerDialog("Resistor", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(saved.find("\nV=1k\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("\nV=3k\r\n"), std::string::npos);
    std::size_t count = 0;
    for (std::size_t p = saved.find("RESISTANCE\r\nV=4k7\r\n"); p != std::string::npos;
         p = saved.find("RESISTANCE\r\nV=4k7\r\n", p + 1))
      ++count;
    EXPECT_EQ(count, 2u);
  });
  EXPECT_EQ(status, 0);
}

// ">" writes R1 back and moves the dialog on to RL; OK writes RL.
TEST_F(AttributeDialogPath, NextPartOfTheTypeTakesItsOwnValue) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));
    user.AnswerDialogStep("Resistor", "10k", ">");
    user.AnswerDialogWithKeys("Resistor", "20k", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    const std::size_t r1 = saved.find("V=R1\r\n"), rl = saved.find("V=RL\r\n");
    ASSERT_NE(r1, std::string::npos);
    ASSERT_NE(rl, std::string::npos);
    EXPECT_EQ(saved.find("RESISTANCE\r\nV=10k\r\n", r1), saved.find("RESISTANCE\r\nV=", r1));
    EXPECT_EQ(saved.find("RESISTANCE\r\nV=20k\r\n", rl), saved.find("RESISTANCE\r\nV=", rl));
  });
  EXPECT_EQ(status, 0);
}

// "Fit single" asks with the fit's report; OK there puts the
// nearest standard value in (4.64K for 4.66k) and notes the combination;
// OK of the dialog keeps it.
TEST_F(AttributeDialogPath, FitStandardValueAsksThenWritesTheFit) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));
    user.AnswerDialogStep("Resistor", "4.66k", "Fit single");
    user.AnswerDialog("", "OK");  // the fit's report
    user.AnswerDialog("Resistor", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(saved.find("V=4.66k"), std::string::npos);
    EXPECT_NE(saved.find("COMBINATION"), std::string::npos);
    EXPECT_NE(saved.find("RESISTANCE\r\nV=4.64K\r\n"), std::string::npos)
        << saved.substr(saved.find("V=R1"), 200);
  });
  EXPECT_EQ(status, 0);
}

// Cancel after typing, and Cancel after two go-to steps that wrote R1 and
// RL back as the dialog moved on (">" to RL, ">" back to R1): the window
// is as it was (unmodified, no undo step), and so is what Save As writes.
TEST_F(AttributeDialogPath, CancelLeavesTheSchematicAsItWas) {
  struct Step {
    const char* keys;
    const char* button;
  };
  const std::vector<std::vector<Step>> cases = {{{"99k", "Cancel"}},
                                                {{"10k", ">"}, {"20k", ">"}, {"30k", "Cancel"}}};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const std::vector<Step>& steps = cases[c];
    const std::string file = Example("rc_lowpass_schematic.cir");
    const std::string original = ReadWholeFile(file);
    const std::string copy = dir_.Path("copy" + std::to_string(c) + ".cir");
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindR1(user, &view, &at));
      for (const Step& step : steps) {
        if (std::string(step.button) == "Cancel")
          user.AnswerDialogWithKeys("Resistor", step.keys, step.button);
        else
          user.AnswerDialogStep("Resistor", step.keys, step.button);
      }
      user.DoubleClick(view, at);
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      EXPECT_FALSE(view->Document()->modified);
      EXPECT_FALSE(user.FindMenuItem("Edit", "Undo Attribute Change").found);
      user.AnswerDialogWithText("", copy, "Save");
      ASSERT_TRUE(user.ChooseMenu("File", "Save As"));
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    });
    EXPECT_EQ(status, 0);
    const std::string written = ReadWholeFile(copy);
    EXPECT_NE(written.find("ON=4,-14,RESISTANCE\r\nV=1k\r\n"), std::string::npos);
    EXPECT_NE(written.find("RESISTANCE\r\nV=3k\r\n"), std::string::npos);
    for (const Step& step : steps) EXPECT_EQ(written.find(step.keys), std::string::npos) << step.keys;
    EXPECT_EQ(ReadWholeFile(file), original);
  }
}

// The diode's plot: the dialog's plot list offers its two characteristics,
// Plot opens the plot beside the dialog, as tall as it, and its If vs. Vf
// curve runs from 0.4 to 0.9 V on the diode equation of D1's model DRECT
// (IS 2.5n, N 1.75, RS 0.04): V = N Vt ln(1 + I / IS) + I RS.
TEST_F(AttributeDialogPath, PlotShowsTheDiodesForwardCurve) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  QStringList kinds, covering;
  std::vector<DevicePlotCurve> curves;
  QString title;
  QRect parent, plot;
  bool frameDocumentCurrent = false;
  int typeWhileShown = -2;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (list)
        for (int i = 0; i < list->count(); ++i) kinds << list->itemText(i);
      // The list's text is not covered by the buttons of its row.
      if (list)
        for (auto* other : dialog->findChildren<QPushButton*>())
          if (other->isVisible() && other->geometry().intersects(list->geometry()))
            covering << other->text();
      if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
      if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) {
        curves = HostedCurves(frame);
        title = frame->windowTitle();
        parent = dialog->frameGeometry();
        plot = frame->frameGeometry();
        // The shown run's document is the program's current plot document,
        // and its kind the current analysis type: the frame took neither.
        frameDocumentCurrent = frame->Document() && CurrentAnalysis().plotDocument &&
                               static_cast<CAPDoc*>(CurrentAnalysis().plotDocument) == frame->Document();
        typeWhileShown = CurrentAnalysisType();
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kinds, (QStringList{"If vs. Vf", "Ir vs. Vr"}));
  EXPECT_TRUE(covering.isEmpty()) << covering.join(", ").toStdString();
  EXPECT_EQ(title, "Plot:DC Analysis");
  EXPECT_TRUE(frameDocumentCurrent);
  EXPECT_EQ(typeWhileShown, kAnalysisDC);
  EXPECT_EQ(CurrentAnalysisType(), kAnalysisKindNone);
  EXPECT_EQ(plot.top(), parent.top());
  EXPECT_EQ(plot.height(), parent.height());
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 1u);
  const auto& points = curves[0].branches[0];
  ASSERT_GE(points.size(), 500u);
  EXPECT_NEAR(points.front().first, 0.4, 1e-9);
  EXPECT_NEAR(points.back().first, 0.9, 1e-9);
  const double vt = 1.38064852e-23 * 300.15 / 1.6021766208e-19;
  for (const auto& [v, i] : points) {
    ASSERT_GT(i, 0) << v;
    ASSERT_NEAR(1.75 * vt * std::log1p(i / 2.5e-9) + i * 0.04, v, 1e-4) << "at " << v;
  }
}


// A double click on the diode's curve in the plot opens the colour
// dialog; the colour chosen there draws the curve, and still does after
// Plot is pressed again (the refresh keeps the plot's curve styles).
TEST_F(AttributeDialogPath, CurveColourChosenOnThePlotSurvivesARefresh) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  ColorValue before = 0, chosen = 0;
  QColor drawn, redrawn;
  bool colourDialog = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (!button || !button->isEnabled()) return QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      QTest::mouseClick(button, Qt::LeftButton);
      auto* frame = dialog->findChild<CDevicePlotDlg*>();
      QPoint on;
      if (frame) QApplication::processEvents();
      // A grab paints the view, which lays its curves out.
      if (frame && !frame->PlotArea()->grab().isNull() && frame->PointOnCurve(0, &on)) {
        before = DevicePlotCurveStyles()[0].lineColor;
        WhenShown colour("Color", [&](QWidget* d) {
          colourDialog = true;
          if (auto* cell = d->findChild<QPushButton*>("19805")) QTest::mouseClick(cell, Qt::LeftButton);
          QTest::mouseClick(Named<QPushButton>(d, "OK"), Qt::LeftButton);
        });
        QTest::mouseDClick(frame->PlotArea(), Qt::LeftButton, {}, on);
        chosen = DevicePlotCurveStyles()[0].lineColor;
        drawn = frame->PlotArea()->grab().toImage().pixelColor(on);
        QTest::mouseClick(button, Qt::LeftButton);
        QPoint again;
        if (!frame->PlotArea()->grab().isNull() && frame->PointOnCurve(0, &again))
          redrawn = frame->PlotArea()->grab().toImage().pixelColor(again);
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(colourDialog);
  EXPECT_NE(chosen, before);
  EXPECT_EQ(drawn, ToQColor(chosen));
  EXPECT_EQ(redrawn, ToQColor(chosen));
}

// The device plot is the program's plot view over the run's document: the
// frame's bar carries the plot window's tools. Its Cursor button puts the
// view in cursor mode, and a click on the curve then moves the left
// cursor there (it starts at the curve's first point, 0.4 V); the arrow
// tool's button gives the select mode back.
TEST_F(AttributeDialogPath, PlotBarToolsActOnTheHostedPlotView) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  int toolAfterCursor = 0, toolAfterSelect = 0;
  bool cursorChecked = false, viewIsPlotWindow = false;
  double leftBefore = 0, leftAfter = 0, clickedX = 0;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      CDevicePlotDlg* frame = PressPlot(dialog);
      CAPDoc* doc = frame ? frame->Document() : nullptr;
      auto* cursor = frame && frame->PlotBar() ? frame->PlotBar()->findChild<QToolButton*>("17577") : nullptr;
      auto* select = frame && frame->PlotBar() ? frame->PlotBar()->findChild<QToolButton*>("17561") : nullptr;
      QPoint on;
      if (doc && cursor && select && !frame->PlotArea()->grab().isNull() && frame->PointOnCurve(0, &on)) {
        viewIsPlotWindow = dynamic_cast<CPlotViewWnd*>(frame->PlotArea()) != nullptr;
        leftBefore = doc->plotRecords[0].cursorLeft[0];
        QTest::mouseClick(cursor, Qt::LeftButton);
        toolAfterCursor = doc->tool;
        cursorChecked = cursor->isChecked();
        const PlotWaveform& c = doc->plotRecords[0];
        clickedX = PixelToValue(c, 0, 0, on.x());
        QTest::mouseClick(frame->PlotArea(), Qt::LeftButton, {}, on);
        leftAfter = doc->plotRecords[0].cursorLeft[0];
        QTest::mouseClick(select, Qt::LeftButton);
        toolAfterSelect = doc->tool;
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(viewIsPlotWindow);
  EXPECT_EQ(toolAfterCursor, kCmdCursor);
  EXPECT_TRUE(cursorChecked);
  EXPECT_NEAR(leftBefore, 0.4, 1e-9);
  EXPECT_GT(clickedX, 0.5);
  EXPECT_NEAR(leftAfter, clickedX, 0.01);
  EXPECT_EQ(toolAfterSelect, kCmdSelect);
}

// The frame's bar is the attribute plot windows' own tool bar. The arrow of
// its graphics tool lists the drawing shapes, and the one chosen becomes the
// view's tool; the colour button's arrow opens nothing. The cursor tool
// leaves no previous tool behind, and Esc closes the frame (the attribute
// dialog stays).
TEST_F(AttributeDialogPath, PlotFrameBarDropDownsAndClosing) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  bool barIsWindowBar = false, colourOpenedNothing = false, closedByEsc = false, dialogStayed = false;
  QStringList shapes;
  int toolAfterLine = 0, previousTool = -1, previousBefore = -2;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (button && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
      QPointer<CDevicePlotDlg> frame = dialog->findChild<CDevicePlotDlg*>();
      CAPDoc* doc = frame ? frame->Document() : nullptr;
      QWidget* bar = frame ? frame->PlotBar() : nullptr;
      barIsWindowBar = bar && bar->objectName() == "windowToolBar";
      auto* graphic = bar ? bar->findChild<QToolButton*>("17586") : nullptr;
      auto* colour = bar ? bar->findChild<QToolButton*>("17450") : nullptr;
      auto* cursor = bar ? bar->findChild<QToolButton*>("17577") : nullptr;
      if (!doc || !graphic || !colour || !cursor) return;
      auto pressArrow = [](QToolButton* b) {
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
      };
      QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
          shapes << a->text().section('\t', 0, 0);
          if (a->data().toInt() == kToolLine) menu->setActiveAction(a);
        }
        QTest::keyClick(menu, Qt::Key_Return);
      });
      pressArrow(graphic);
      toolAfterLine = doc->tool;
      bool popup = false;
      QTimer::singleShot(0, [&] {
        if (QWidget* p = QApplication::activePopupWidget()) {
          popup = true;
          p->close();
        }
      });
      pressArrow(colour);
      QApplication::processEvents();
      colourOpenedNothing = !popup;
      previousBefore = doc->previousTool;
      QTest::mouseClick(cursor, Qt::LeftButton);
      previousTool = doc->previousTool;
      QTest::keyClick(frame->PlotArea(), Qt::Key_Escape);
      QApplication::processEvents();
      closedByEsc = !frame || !frame->isVisible();
      dialogStayed = dialog->isVisible();
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(barIsWindowBar);
  EXPECT_GE(shapes.size(), 5);
  EXPECT_EQ(toolAfterLine, kToolLine);
  EXPECT_TRUE(colourOpenedNothing);
  EXPECT_EQ(previousTool, previousBefore);
  EXPECT_TRUE(closedByEsc);
  EXPECT_TRUE(dialogStayed);
}

// The collector current of an IGBT of the default model (AREA 1e-5, WB
// 9e-5, KP 0.38, VT 4.7, THETA 0.02, KF 1, NB 2e14, MUN 1500, MUP 450, TAU
// 7.1e-6, JSNE 6.5e-13, BVF 1, BVN 4) at 27 C in DC, worked from its
// static equations: the channel current into the base, the base charge
// from the emitter-edge hole density, the conductivity-modulated base
// resistance, and the two nodes inside the device (the base B and the
// emitter's inner side EI) found by bisection so that the current through
// the base resistance equals the PNP's collector and base currents, and
// the base current equals the channel and multiplication currents.
double IgbtHandCollectorCurrent(double vge, double vce) {
  const double q = 1.6021918e-19, esi = 1.0359431399069999e-12, T = 300.15;
  const double vt = T * 1.3806226e-23 / q;
  const double Eg = 1.16 - 7.02e-4 * T * T / (T + 1108);
  const double ni = 1.45e10 * std::exp(21.5565981 - Eg / (2 * 8.617087e-5 * T));
  const double A = 1e-5 * 1e4, WB = 9e-5 * 100, KP = 0.38, VT = 4.7, THETA = 0.02, KF = 1, NB = 2e14;
  const double MUN = 1500, MUP = 450, TAU = 7.1e-6, JSNE = 6.5e-13, BVN = 4;
  const double b = MUN / MUP, L = std::sqrt(2 * MUN * MUP / (MUN + MUP) * vt * TAU);
  const double g = 2 * MUP / (MUP + MUN), BV = 5.34e13 * std::pow(NB, -0.75);
  struct Currents {
    double imos, icss, ibss, it, imult;
  };
  auto currents = [&](double vds, double veb, double vae) {
    Currents c{};
    const double vgst = vge - VT;
    if (vgst >= 0) {
      const double f = 1 / (1 + THETA * vgst);
      c.imos = std::abs(vds) > vgst / KF ? KP * vgst * vgst / 2 * f * (vds < 0 ? -1 : 1)
                                         : KP * KF * f * (vgst * vds - KF * vds * std::abs(vds) / 2);
    }
    double W = vds > -0.6 ? WB - std::sqrt(2 * esi * (vds + 0.6) / (q * NB)) : WB;
    W = std::max(W, 0.05 * WB);
    const double Qbi = q * A * NB * W;
    if (veb > 0) {
      // (NB + P0)^(1-g) (P0 / ni0^2 + 1 / NB) = e^(veb/vt) / NB^g, with the
      // model's fixed ni0^2, by bisection on log P0.
      const double target = std::exp(veb / vt) / std::pow(NB, g), ni2 = 2.1025e20;
      double lo = std::log(1e-30), hi = std::log(1e25);
      for (int k = 0; k < 64; ++k) {
        const double mid = (lo + hi) / 2, p = std::exp(mid);
        (std::pow(NB + p, 1 - g) * (p / ni2 + 1 / NB) > target ? hi : lo) = mid;
      }
      double p0 = std::exp((lo + hi) / 2);
      const double th = std::tanh(W / (2 * L));
      double Q = q * A * L * th * p0;
      const double qdep = A * std::sqrt(2 * esi * q * NB * 0.6) - A * std::sqrt(2 * esi * q * NB * (0.6 - veb));
      if (veb < 0.6 && qdep > Q) {
        Q = qdep;
        p0 = Q / (q * A * L * th);
      }
      const double edge = p0 / std::sinh(W / L), root = std::hypot(edge, NB);
      const double neff = root * W / (2 * L) / std::atanh(root / (edge + NB / th));
      const double Rb = W / (q * A * (MUN + MUP * Q / (Q + Qbi)) * neff);
      c.it = vae / Rb;
      c.icss = 4 * b * vt * MUP / (1 + b) * Q / (W * W) + c.it / (1 + b);
      const double injected = 2 * NB * Q / Qbi;
      c.ibss = Q / TAU + injected * injected * A * JSNE / (ni * ni);
    } else {
      c.it = vae / (W / (q * A * MUN * NB));
    }
    const double igen = vds > 0 ? std::sqrt(2 * vds / NB) * std::sqrt(esi * q) * A * ni / TAU : 0;
    const double M = vds >= 0 ? 1 / (1 - std::pow(vds / BV, BVN)) : 1;
    c.imult = (M - 1) * (c.imos + c.icss) + M * igen;
    return c;
  };
  // For a base voltage, the inner emitter voltage that balances EI; then
  // the base voltage that balances B.
  auto atBase = [&](double vB, double* ic) {
    double lo = vB, hi = vce;
    for (int k = 0; k < 64; ++k) {
      const double vEI = (lo + hi) / 2;
      const Currents c = currents(vB, vEI - vB, vce - vEI);
      (c.it - c.icss - c.ibss > 0 ? lo : hi) = vEI;
    }
    const double vEI = (lo + hi) / 2;
    const Currents c = currents(vB, vEI - vB, vce - vEI);
    *ic = c.it;
    return c.ibss - c.imos - c.imult;
  };
  double lo = -0.59, hi = vce, ic = 0;
  for (int k = 0; k < 64; ++k) {
    const double vB = (lo + hi) / 2;
    (atBase(vB, &ic) > 0 ? lo : hi) = vB;
  }
  atBase((lo + hi) / 2, &ic);
  return ic;
}

// The transistors' output families plotted from their dialogs, where the
// second sweep's values run in copies of the test circuit: an NPN Q9 drawn
// with model QS (IS 1f, BF 100, VAF 50) gives a branch per base current
// (0 to 5 mA by 0.5 mA) from 0 to 5 V, at 5 V BF IB (1 + VCB / VAF); the
// inverter's MN (W/L 10u/2u, level 1 NCH: KP 60u, VTO 0.8, LAMBDA 0.02)
// a branch per gate voltage (0 to 8 V) from 0 to 20 V, in saturation
// KP W / (2 L) (VGS - VTO)^2 (1 + LAMBDA VDS); a GaAsFET B1 (level 1 GF:
// VTO -2.5, BETA 0.01, LAMBDA 0.05, ALPHA 2) a branch per gate voltage (0
// to -2 V) from 0 to 10 V, BETA (VGS - VTO)^2 (1 + LAMBDA VDS) tanh(ALPHA
// VDS); an IGBT Z1 of the default model a branch per gate voltage (4 to
// 20 V) from 0 to 25 V, its collector current at 2 V and at 25 V the one
// its static equations give by hand (IgbtHandCollectorCurrent).
TEST_F(AttributeDialogPath, PlotShowsTheTransistorsOutputFamilies) {
  const std::string npn = LowPassWith("with_npn", "NPN", 400, {{"PART", "Q9"}, {"MODEL", "QS"}},
                                      {".MODEL QS NPN (IS=1e-15 BF=100 VAF=50)"});
  const std::string gaasfet =
      LowPassWith("with_gaasfet", "GaAsFET", 400, {{"PART", "B1"}, {"MODEL", "GF"}},
                  {".MODEL GF GASFET (LEVEL=1 VTO=-2.5 BETA=0.01 LAMBDA=0.05 ALPHA=2)"});
  const std::string igbt =
      LowPassWith("with_igbt", "IGBT", 400, {{"PART", "Z1"}, {"MODEL", "ZM"}}, {".MODEL ZM NIGBT ()"});
  ASSERT_FALSE(npn.empty() || gaasfet.empty() || igbt.empty());
  struct Case {
    std::string file;
    const char *window, *part, *title, *kind;
    std::size_t branches;
    double lastX;
    std::function<double(std::size_t branch, double x)> current;
    bool byChannel = false;  // taken by the upper part of its body
    const char* shownTitle = nullptr;  // the plot's title, its macros expanded
    double kneeX = 0;  // a point of the low-voltage region checked too (0: none)
  };
  const double vt = 1.38064852e-23 * 300.15 / 1.6021766208e-19;
  const Case cases[] = {
      {npn, "with_npn", "Q9", "NPN", "Ic vs. Vce", 11, 5,
       [vt](std::size_t b, double vce) {
         const double ib = 0.5e-3 * static_cast<double>(b);
         const double vbe = vt * std::log1p(ib * 100 / 1e-15);
         return 100 * ib * (1 + (vce - vbe) / 50);
       },
       false, "Ic vs. Vce Temperature=27 IB=0...0.005"},
      {Example("cmos_inverter_schematic.cir"), "cmos_inverter_schematic", "MN", "NMOS", "Vds vs. Id", 9, 20,
       [](std::size_t b, double vds) {
         const double over = static_cast<double>(b) - 0.8;
         return over <= 0 ? 0.0 : 60e-6 * 10 / 2 / 2 * over * over * (1 + 0.02 * vds);
       },
       true, "Vds vs. Id"},
      {gaasfet, "with_gaasfet", "B1", "GaAsFET", "Vds vs. Id", 5, 10,
       [](std::size_t b, double vds) {
         const double over = 2.5 - 0.5 * static_cast<double>(b);
         return 0.01 * over * over * (1 + 0.05 * vds) * std::tanh(2 * vds);
       }},
      {igbt, "with_igbt", "Z1", "IGBT", "Ic vs. Vce", 9, 25,
       [](std::size_t b, double vce) { return IgbtHandCollectorCurrent(4 + 2 * static_cast<double>(b), vce); },
       false, "Ic vs. Vce", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    QStringList kinds;
    std::vector<DevicePlotCurve> curves;
    std::vector<std::string> messages;
    std::string plotTitle;
    const int status = UserPath::Run(Arguments(c.file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, c.window, c.part, &view, &at));
      // The wire into MN's gate runs through the middle of its body: it is
      // taken by the upper part of its channel.
      for (CNode* n = view->Document()->circuit.items.head; c.byChannel && n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != c.part) continue;
        const Rect box = ComputeBoundingRect(item);
        at.ry() -= (box.bottom - box.top) / 4;
      }
      ASSERT_TRUE(InDialogOf(user, view, at, c.title, [&](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>("3021");
        auto* button = dialog->findChild<QPushButton*>("3022");
        if (list)
          for (int i = 0; i < list->count(); ++i) kinds << list->itemText(i);
        if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) {
          curves = HostedCurves(frame);
          plotTitle = frame->PlotTitle();
        }
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      }));
      messages = user.MessagesSeen();
    });
    // No error (a model not found) was shown.
    for (const std::string& m : messages) EXPECT_EQ(m.find("not found"), std::string::npos) << m;
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.front().toStdString(), c.kind);
    if (c.shownTitle) {
      EXPECT_EQ(plotTitle, c.shownTitle);
    }
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].branches.size(), c.branches);
    double previous = 0;
    for (std::size_t b = 1; b < c.branches; ++b) {
      const auto& points = curves[0].branches[b];
      ASSERT_FALSE(points.empty()) << "branch " << b;
      const auto& [x, y] = points.back();
      EXPECT_NEAR(x, c.lastX, 1e-9) << "branch " << b;
      if (c.current) {
        const double want = c.current(b, x);
        EXPECT_NEAR(y, want, 2e-3 * want) << "branch " << b;
        if (c.kneeX > 0) {
          const auto knee = std::min_element(points.begin(), points.end(), [&c](const auto& p, const auto& q) {
            return std::abs(p.first - c.kneeX) < std::abs(q.first - c.kneeX);
          });
          const double atKnee = c.current(b, knee->first);
          EXPECT_NEAR(knee->second, atKnee, 2e-3 * atKnee) << "branch " << b << " at " << knee->first;
        }
      } else {
        EXPECT_GT(y, previous) << "branch " << b;
      }
      previous = y;
    }
  }
}

// Parts with no netlist line of their own plot from a test circuit page
// built around their own component: an op-amp U5 (level 2: A 1e5, GBW
// 1 MHz, PM 90 degrees) has a pole at GBW / A = 10 Hz and a second one at
// GBW A, so below 100 MHz |V(out)| is A / sqrt(1 + (f / 10)^2); a Laplace
// source E5 of 1 / (1 + s / 1e4) is down 3 dB at 1e4 / 2 pi Hz, and its
// step response (1 / (1 + s / 1e7), tau 100 ns) follows tau y' + y = x of
// the pulse it is driven by; a function source E6 of "2*sin(2*PI*1e6*T)"
// gives that voltage across it over the 3 us the plot runs.
TEST_F(AttributeDialogPath, PlotsPartsFromTheirTestCircuitPage) {
  const std::string opamp = LowPassWith("with_opamp2", "Opamp", 400, {{"PART", "U5"}, {"MODEL", "OA2"}},
                                        {".MODEL OA2 OPA (LEVEL=2 A=1e5 GBW=1e6 PM=90)"});
  // A Boyle op-amp whose offset times its gain would drive it into its
  // supplies: the plot's statement has no offset, so its gain is flat.
  const std::string boyle = LowPassWith("with_opamp3", "Opamp", 400, {{"PART", "U6"}, {"MODEL", "OA3"}},
                                        {".MODEL OA3 OPA (LEVEL=3 A=1e5 VOFF=10m)"});
  const std::string laplace =
      LowPassWith("with_laplace", "LFVofV", 400, {{"PART", "E5"}, {"LAPLACE", "1/(1+s/1e4)"}});
  const std::string fast =
      LowPassWith("with_fast_laplace", "LFVofV", 400, {{"PART", "E5"}, {"LAPLACE", "1/(1+s/1e7)"}});
  const std::string function =
      LowPassWith("with_function", "NFV", 400, {{"PART", "E6"}, {"VALUE", "2*sin(2*PI*1e6*T)"}});
  // A user file of three points over 4 ms (its waveform has the label a
  // source without EXPRESSION plays), and a WAV file of 8 samples at 1 kHz:
  // the plots span what the files hold.
  dir_.Write("ramp.USR",
             "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\nWaveformMenu=a\n\n[Waveform]\n"
             "Label=Label vs T\nMainX=T\nLabelX=T\nLabelY=RAMP\nFormat=Simple\nData Point Count=3\n"
             "0,0,0\n2m,2m,1\n4m,4m,0\n");
  {
    auto put = [](std::string& out, std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string data;
    for (int i = 0; i < 8; ++i) put(data, static_cast<std::uint32_t>(i * 4096), 2);
    std::string body = "WAVEfmt ";
    put(body, 16, 4), put(body, 1, 2), put(body, 1, 2), put(body, 1000, 4), put(body, 2000, 4);
    put(body, 2, 2), put(body, 16, 2);
    body += "data";
    put(body, static_cast<std::uint32_t>(data.size()), 4);
    std::string file = "RIFF";
    put(file, static_cast<std::uint32_t>(body.size() + data.size()), 4);
    dir_.Write("steps.wav", file + body + data);
  }
  const std::string user = LowPassWith("with_user", "User source", 400,
                                       {{"PART", "U7"}, {"FILE", dir_.Path("ramp.USR")}});
  const std::string wav = LowPassWith("with_wav", "WAV File Source", 400,
                                      {{"PART", "V7"}, {"FILE", dir_.Path("steps.wav")}});
  // A core K1 of 1 cm^2 and 1 cm path (saturation 400000 A/m, the shape
  // and pinning constants 25 A/m): its winding of one turn swings the
  // field to about 5 Oe, far beyond the shape constant. And the stimulus
  // U2 whose COMMAND CLK3 names the grid text's ".define CLK3 0ns 1 5ns 0".
  const std::string core = LowPassWith("with_core", "K", 400,
                                       {{"PART", "K1"}, {"INDUCTORS", "L9"}, {"COUPLING", "1"}, {"MODEL", "KC"}},
                                       {".MODEL KC CORE (AREA=1 PATH=1 MS=400000)"});
  const std::string digital = WithGridDefine();
  const std::string symbolic = WithGridDefine("with_stim_symbol", true);
  const std::string gridSymbolic = WithGridDefine("with_stim_grid_symbol", true, true);
  ASSERT_FALSE(symbolic.empty() || gridSymbolic.empty());
  ASSERT_FALSE(opamp.empty() || boyle.empty() || laplace.empty() || fast.empty() || function.empty() || user.empty() ||
               wav.empty() || core.empty() || digital.empty());
  using Check = std::function<void(const std::vector<DevicePlotCurve>&)>;
  // D(1) carries the node's word: level 1 until 5 ns, then 0, over the
  // edited circuit's own transient range (the example's 5 ms, step 0).
  const Check switchesAt5ns = [](const std::vector<DevicePlotCurve>& curves) {
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].yExpr, "D(1)");
    const auto& d = curves[0].branches.at(0);
    ASSERT_GE(d.size(), 50u);
    EXPECT_NEAR(d.back().first, 5e-3, 1e-15);
    int high = 0;
    for (const auto& [t, word] : d) {
      if (std::abs(t - 5e-9) < 1e-12) continue;
      ASSERT_EQ(static_cast<int>(word) & 7, t < 5e-9 ? 3 : 0) << "at " << t;
      high += t < 5e-9;
    }
    EXPECT_GT(high, 0);
  };
  auto spans = [](double end, std::function<double(double)> wave = {}) -> Check {
    return [end, wave](const std::vector<DevicePlotCurve>& curves) {
      ASSERT_GE(curves.size(), 1u);
      const auto& v = curves[0].branches.at(0);
      ASSERT_GE(v.size(), 100u);
      EXPECT_NEAR(v.back().first, end, end * 1e-9);
      if (wave) {
        for (const auto& [t, value] : v) ASSERT_NEAR(value, wave(t), 1e-3) << t;
      }
    };
  };
  auto bode = [](std::function<double(double)> gain) -> Check {
    return [gain](const std::vector<DevicePlotCurve>& curves) {
      ASSERT_GE(curves.size(), 1u);
      ASSERT_EQ(curves[0].branches.size(), 1u);
      const auto& points = curves[0].branches[0];
      ASSERT_GE(points.size(), 50u);
      for (const auto& [f, db] : points)
        if (f < 1e8) {
          ASSERT_NEAR(db, gain(f), 0.01) << "at " << f;
        }
    };
  };
  struct Case {
    std::string file;
    const char *window, *part, *title, *kind;
    int entry;
    Check check;
  };
  const Case cases[] = {
      {opamp, "with_opamp2", "U5", "Opamp", "Bode Plot", 0,
       bode([](double f) { return 20 * std::log10(1e5 / std::hypot(1.0, f / 10)); })},
      {boyle, "with_opamp3", "U6", "Opamp", "Bode Plot", 0,
       [](const std::vector<DevicePlotCurve>& curves) {
         ASSERT_GE(curves.size(), 1u);
         const auto& points = curves[0].branches.at(0);
         ASSERT_GE(points.size(), 50u);
         EXPECT_NEAR(points.front().second, 100, 0.5) << "at " << points.front().first;
       }},
      {laplace, "with_laplace", "E5", "LFVofV", "Bode", 0,
       bode([](double f) { return -10 * std::log10(1 + std::pow(2 * M_PI * f / 1e4, 2)); })},
      {fast, "with_fast_laplace", "E5", "LFVofV", "Bode", 1,
       [](const std::vector<DevicePlotCurve>& curves) {
         // Input and output over the same times.
         ASSERT_EQ(curves.size(), 2u);
         const auto& in = curves[0].branches.at(0);
         const auto& out = curves[1].branches.at(0);
         ASSERT_EQ(in.size(), out.size());
         ASSERT_GE(in.size(), 100u);
         const double tau = 1e-7;
         double y = 0, high = 0;
         for (std::size_t i = 1; i < in.size(); ++i) {
           // tau y' + y = x, x linear over the step: exact for that x.
           const double h = in[i].first - in[i - 1].first, a = std::exp(-h / tau);
           const double x0 = in[i - 1].second, slope = h > 0 ? (in[i].second - x0) / h : 0;
           y = x0 + slope * (h - tau) + (y - x0 + slope * tau) * a;
           ASSERT_NEAR(out[i].second, y, 2e-3) << "at " << in[i].first;
           high = std::max(high, out[i].second);
         }
         EXPECT_GT(high, 0.9);  // the output reached the pulse's top
       }},
      {function, "with_function", "E6", "NFV", "Plot", 0,
       [](const std::vector<DevicePlotCurve>& curves) {
         ASSERT_GE(curves.size(), 1u);
         const auto& v = curves[0].branches.at(0);
         ASSERT_GE(v.size(), 100u);
         // The edited circuit's own transient range: the example's 5 ms.
         EXPECT_NEAR(v.back().first, 5e-3, 1e-12);
         for (const auto& [t, value] : v) ASSERT_NEAR(value, 2 * std::sin(2 * M_PI * 1e6 * t), 1e-3) << t;
       }},
      {user, "with_user", "U7", "User source", "Voltage vs. Time", 0,
       spans(4e-3, [](double t) { return t < 2e-3 ? t / 2e-3 : (4e-3 - t) / 2e-3; })},
      {wav, "with_wav", "V7", "WAV File Source", "Voltage vs. Time", 0, spans(7e-3)},
      {core, "with_core", "K1", "K", "BH", 0,
       [](const std::vector<DevicePlotCurve>& curves) {
         // B in gauss is H in oersted plus 4 pi 1e-3 M (M in A/m), and
         // |M| stays below the saturation MS.
         ASSERT_GE(curves.size(), 1u);
         const auto& bh = curves[0].branches.at(0);
         ASSERT_GE(bh.size(), 500u);
         const double ms = 400000, a = 25, gaussPerAm = 4 * M_PI * 1e-3, amPerOe = 1000 / (4 * M_PI);
         std::size_t peak = 0;
         for (std::size_t i = 0; i < bh.size(); ++i) {
           ASSERT_LE(std::abs(bh[i].second - bh[i].first), gaussPerAm * ms * (1 + 1e-9)) << i;
           if (std::abs(bh[i].first) > std::abs(bh[peak].first)) peak = i;
         }
         // At the field's peak the magnetisation is near its anhysteretic
         // value MS H / (|H| + A).
         const double h = bh[peak].first * amPerOe;
         EXPECT_GT(std::abs(h), 10 * a);
         EXPECT_NEAR(bh[peak].second, bh[peak].first + gaussPerAm * ms * h / (std::abs(h) + a),
                     0.02 * gaussPerAm * ms);
         // A loop, not a curve: where the falling field crosses 0 the core
         // keeps a positive remanence, where the rising one does a negative.
         bool falling = false, rising = false;
         for (std::size_t i = peak + 1; i < bh.size(); ++i) {
           if (bh[i - 1].first > 0 && bh[i].first <= 0 && !falling) {
             falling = true;
             EXPECT_GT(bh[i].second, 0.2 * gaussPerAm * ms) << i;
           } else if (falling && bh[i - 1].first < 0 && bh[i].first >= 0 && !rising) {
             rising = true;
             EXPECT_LT(bh[i].second, -0.2 * gaussPerAm * ms) << i;
           }
         }
         EXPECT_TRUE(falling && rising);
       }},
      {digital, "with_grid_define", "U2", "STIM", "State vs. Time", 0, switchesAt5ns},
      // The stimulus' TSW is the circuit's own definition: the same word.
      {symbolic, "with_stim_symbol", "U2", "STIM", "State vs. Time", 0, switchesAt5ns},
      {gridSymbolic, "with_stim_grid_symbol", "U2", "STIM", "State vs. Time", 0, switchesAt5ns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QStringList kinds;
    bool enabled = false;
    std::vector<DevicePlotCurve> curves;
    std::vector<std::string> messages;
    const int status = UserPath::Run(Arguments(c.file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, c.window, c.part, &view, &at));
      ASSERT_TRUE(InDialogOf(user, view, at, c.title, [&](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>("3021");
        auto* button = dialog->findChild<QPushButton*>("3022");
        if (list) {
          for (int i = 0; i < list->count(); ++i) kinds << list->itemText(i);
          list->setCurrentIndex(c.entry);
        }
        enabled = button && button->isVisible() && button->isEnabled();
        if (enabled) QTest::mouseClick(button, Qt::LeftButton);
        if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) curves = HostedCurves(frame);
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      }));
      messages = user.MessagesSeen();
    });
    for (const std::string& m : messages) ADD_FAILURE() << m;
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.front().toStdString(), c.kind);
    EXPECT_TRUE(enabled);
    c.check(curves);
  }
}

// An NPN with no model: Plot still acts, tells that the part needs a model
// name, over the plot, and shows the plot empty.
TEST_F(AttributeDialogPath, PlotOfAPartWithoutAModelSaysSoAndDrawsNothing) {
  const std::string file = LowPassWith("without_model", "NPN", 400, {{"PART", "Q8"}, {"MODEL", ""}});
  ASSERT_FALSE(file.empty());
  bool enabled = false, frameShown = false;
  std::vector<DevicePlotCurve> curves{DevicePlotCurve{}};
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "without_model", "Q8", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "NPN", [&](QWidget* dialog) {
      auto* button = dialog->findChild<QPushButton*>("3022");
      enabled = button && button->isVisible() && button->isEnabled();
      if (enabled) {
        user.AnswerDialog("OV11 Error", "OK");
        QTest::mouseClick(button, Qt::LeftButton);
      }
      if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) {
        frameShown = frame->isVisible();
        curves = HostedCurves(frame);
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(user.DialogsAnswered());
    messages = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(frameShown);
  EXPECT_TRUE(curves.empty());
  bool told = false;
  for (const std::string& m : messages) told = told || m.find("The part Q8 needs a model name.") != std::string::npos;
  EXPECT_TRUE(told);
}

// The low pass's C1 and V1 plotted from their dialogs: C1's "Impedance vs.
// F" runs an AC sweep from 1 kHz to 100 GHz on logarithmic axes, 1/(2 pi f
// C) of its 1u; V1's "Voltage vs. Time" runs two periods (40 ms) of its
// PULSE(1 2 0.1m 1u 1u 10m 20m).
TEST_F(AttributeDialogPath, PlotShowsACapacitorsImpedanceAndASourcesPulse) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  struct Seen {
    QStringList kinds, overlapping;
    QString title;
    std::string plotTitle;
    std::vector<DevicePlotCurve> curves;
    DevicePlotRowSpec row;
  };
  Seen c1, v1;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    auto plot = [&](const char* part, const char* title, bool leadOnly, Seen* seen) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", part, &view, &at)) << part;
      // The middle of a standing part's box is on its labels, right of its
      // body: the body is on the line through its anchor. V1's long value
      // covers C1's plates: C1 is taken by its upper lead.
      CCirDoc* doc = view->Document();
      for (CNode* n = doc->circuit.items.head; n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != part) continue;
        const int pane = view->Model().currentPane;
        const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
        at.setX(view->PaneArea(pane).left + item->x - page->scrollX[pane]);
        if (leadOnly) at.setY(view->PaneArea(pane).top + item->y + 12 - page->scrollY[pane]);
      }
      ASSERT_TRUE(InDialogOf(user, view, at, title, [&](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>("3021");
        auto* button = dialog->findChild<QPushButton*>("3022");
        if (list)
          for (int i = 0; i < list->count(); ++i) seen->kinds << list->itemText(i);
        // The buttons (the fit buttons among them) and the plot list lie
        // side by side, none over another.
        QList<QWidget*> shown;
        for (auto* b : dialog->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
          if (b->isVisible()) shown << b;
        if (list && list->isVisible()) shown << list;
        for (int i = 0; i < shown.size(); ++i)
          for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
              seen->overlapping << shown[i]->objectName() + "/" + shown[j]->objectName();
        if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) {
          seen->curves = HostedCurves(frame);
          seen->row = HostedRow(frame);
          seen->title = frame->windowTitle();
          seen->plotTitle = frame->PlotTitle();
        }
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      })) << part;
    };
    plot("C1", "Capacitor", true, &c1);
    plot("V1", "VSpice", false, &v1);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(c1.kinds, QStringList{"Impedance vs. F"});
  EXPECT_TRUE(c1.overlapping.isEmpty()) << c1.overlapping.join(", ").toStdString();
  EXPECT_TRUE(v1.overlapping.isEmpty()) << v1.overlapping.join(", ").toStdString();
  EXPECT_EQ(c1.title, "Plot:AC Analysis");
  EXPECT_EQ(c1.plotTitle, "Impedance vs. Frequency");
  EXPECT_FALSE(c1.row.linearX);
  EXPECT_FALSE(c1.row.linearY);
  ASSERT_EQ(c1.curves.size(), 1u);
  ASSERT_EQ(c1.curves[0].branches.size(), 1u);
  const auto& z = c1.curves[0].branches[0];
  ASSERT_GE(z.size(), 100u);
  for (const auto& [f, value] : z) ASSERT_NEAR(value, 1 / (2 * M_PI * f * 1e-6), 1e-6 * value) << "at " << f;
  EXPECT_EQ(v1.kinds, QStringList{"Voltage vs. Time"});
  EXPECT_EQ(v1.title, "Plot:Transient Analysis");
  EXPECT_TRUE(v1.row.linearX);
  ASSERT_EQ(v1.curves.size(), 1u);
  ASSERT_EQ(v1.curves[0].branches.size(), 1u);
  const auto& v = v1.curves[0].branches[0];
  ASSERT_GE(v.size(), 100u);
  EXPECT_NEAR(v.back().first, 40e-3, 1e-9);
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const auto& [t, value] : v) {
    low = std::min(low, value);
    high = std::max(high, value);
    // On the flat parts of the pulse: 1 V before 0.1 ms and after the fall,
    // 2 V while high.
    const double u = std::fmod(t - 0.1e-3, 20e-3);
    if (t < 0.1e-3 || (u > 10.002e-3 && u < 19.99e-3)) {
      ASSERT_NEAR(value, 1, 1e-6) << "at " << t;
    }
    if (t > 0.1e-3 && u > 0.002e-3 && u < 10e-3) {
      ASSERT_NEAR(value, 2, 1e-6) << "at " << t;
    }
  }
  EXPECT_NEAR(low, 1, 1e-9);
  EXPECT_NEAR(high, 2, 1e-9);
}


// The diode's "Ir vs. Vr" reaches over DRECT's breakdown: from -(BV + 0.3)
// to 0.2 - BV + 2 RS IBV of the model in the dialog (BV 100, RS 0.04, IBV
// 10u), not of the type's defaults, and the diode conducts backwards there.
TEST_F(AttributeDialogPath, PlotShowsTheDiodesBreakdownFromItsModel) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  std::vector<DevicePlotCurve> curves;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (list) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
      }
      if (list && list->currentIndex() == 1 && button && button->isEnabled())
        QTest::mouseClick(button, Qt::LeftButton);
      if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) curves = HostedCurves(frame);
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 1u);
  const auto& points = curves[0].branches[0];
  ASSERT_GE(points.size(), 400u);
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const auto& [v, i] : points) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_NEAR(low, -100.3, 1e-6);
  EXPECT_NEAR(high, -99.8, 1e-6);
  // Past the breakdown the reverse current is well over IBV.
  for (const auto& [v, i] : points)
    if (v < -100.2) {
      EXPECT_LT(i, -10e-6) << "at " << v;
    }
}

// D1's "Ir vs. Vr" plot follows the grid: BV typed as 50 and the field
// left draws the plot again from -50.3 V to 0.2 - 50 + 2 RS IBV.
TEST_F(AttributeDialogPath, PlotFollowsAnEditedModelParameter) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  double low = HUGE_VAL, high = -HUGE_VAL;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (list) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
      }
      if (button && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
      QLineEdit* bv = nullptr;
      for (auto* name : dialog->findChildren<QLabel*>())
        if (name->isVisible() && name->text() == "BV")
          bv = dialog->findChild<QLineEdit*>(QString::number(name->objectName().toInt() + 1000));
      auto* frame = dialog->findChild<CDevicePlotDlg*>();
      if (bv && frame) {
        QTest::mouseClick(bv, Qt::LeftButton);
        bv->selectAll();
        QTest::keyClicks(bv, "50");
        QTest::keyClick(bv, Qt::Key_Tab);
        for (const DevicePlotCurve& c : HostedCurves(frame))
          for (const auto& branch : c.branches)
            for (const auto& point : branch) {
              low = std::min(low, point.first);
              high = std::max(high, point.first);
            }
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(low, -50.3, 1e-6);
  EXPECT_NEAR(high, 0.2 - 50 + 2 * 0.04 * 10e-6, 1e-6);
}

// Cancel of the attribute dialog and closing the plot while the plot's
// run goes on only ask the run to stop: both stay open, and Cancel closes
// the dialog once the run is over.
TEST_F(AttributeDialogPath, CancelWhilePlottingOnlyStopsTheRun) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  bool stayed = false, frameStayed = false, stopAsked = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (!button || !button->isEnabled()) {
        dialog->close();
        return;
      }
      QTest::mouseClick(button, Qt::LeftButton);
      auto* frame = dialog->findChild<CDevicePlotDlg*>();
      if (!frame) {
        dialog->close();
        return;
      }
      // The user's clicks land while the next run is under way.
      auto real = std::make_shared<DevicePlotRunner>(GetDevicePlotRunner());
      SetDevicePlotRunner([&, real](const DevicePlotSetup& setup, std::vector<DevicePlotCurve>* curves,
                                    std::shared_ptr<DevicePlotKept>* kept, DevicePlotDocuments* documents) {
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
        frame->close();
        stayed = dialog->isVisible();
        frameStayed = frame->isVisible();
        stopAsked = RunKeyboard().stopFlag != 0;
        return (*real)(setup, curves, kept, documents);
      });
      QTest::mouseClick(button, Qt::LeftButton);
      SetDevicePlotRunner(*real);
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(frameStayed);
  EXPECT_TRUE(stopAsked);
}

// A resistor whose value names a definition of the circuit ("RVAL",
// defined as 2k in its text page or in a grid text of its schematic) plots
// the impedance of the definition's value: 2 kOhm at every frequency.
TEST_F(AttributeDialogPath, PlotTakesTheValueOfADefinition) {
  const std::string onPage =
      LowPassWith("with_defined_r", "Resistor", 400, {{"PART", "R9"}, {"RESISTANCE", "RVAL"}}, {".define RVAL 2k"});
  std::string inGrid =
      LowPassWith("with_grid_r", "Resistor", 400, {{"PART", "R9"}, {"RESISTANCE", "RVAL"}});
  {
    std::string text = ReadWholeFile(inGrid);
    const std::size_t grid = text.find("[Grid Text]");
    if (grid == std::string::npos) inGrid.clear();
    text.insert(grid == std::string::npos ? 0 : grid,
                "[Grid Text]\r\nText=\".define RVAL 2k\"\r\nPx=400,320\r\nGridSnap=True\r\n"
                "JustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n");
    dir_.Write("with_grid_r.cir", text);
  }
  for (const std::string& file : {onPage, inGrid}) {
    SCOPED_TRACE(file);
    ASSERT_FALSE(file.empty());
    const std::string window = file == onPage ? "with_defined_r" : "with_grid_r";
    std::vector<DevicePlotCurve> curves;
    std::vector<std::string> messages;
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, window.c_str(), "R9", &view, &at));
      ASSERT_TRUE(InDialogOf(user, view, at, "Resistor", [&](QWidget* dialog) {
        auto* button = dialog->findChild<QPushButton*>("3022");
        if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) curves = HostedCurves(frame);
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      }));
      messages = user.MessagesSeen();
    });
    for (const std::string& m : messages) ADD_FAILURE() << m;
    EXPECT_EQ(status, 0);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].branches.size(), 1u);
    ASSERT_GE(curves[0].branches[0].size(), 100u);
    for (const auto& [f, z] : curves[0].branches[0]) ASSERT_NEAR(z, 2000, 1e-6) << "at " << f;
  }
}

// F9 in D1's plot opens the DC limits dialog on the plotted forward range;
// a range typed and Apply run the plot again over it; a minus sign in the
// forward range is refused (the message, the signs removed, the corrected
// range shown and run); Default Limits goes back to the set-up's range.
TEST_F(AttributeDialogPath, PlotLimitsDialogEditsTheForwardRange) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  struct Step {
    QString shown;
    double low = 0, high = 0;
  };
  std::vector<Step> steps;
  QString title;
  bool applyEnabled = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      CDevicePlotDlg* frame = PressPlot(dialog);
      auto* area = frame ? frame->findChild<QWidget*>("789") : nullptr;
      if (!area) {
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
        return;
      }
      auto seen = [&](QWidget* limits) {
        Step step;
        if (auto* edit = limits->findChild<QLineEdit*>("17131")) step.shown = edit->text();
        step.low = HUGE_VAL;
        step.high = -HUGE_VAL;
        for (const DevicePlotCurve& c : HostedCurves(frame))
          for (const auto& branch : c.branches)
            for (const auto& point : branch) {
              step.low = std::min(step.low, point.first);
              step.high = std::max(step.high, point.first);
            }
        steps.push_back(step);
      };
      WhenShown limitsShown("DC Limits", [&](QWidget* limits) {
        title = limits->windowTitle();
        applyEnabled = limits->findChild<QPushButton*>("1071") && limits->findChild<QPushButton*>("1071")->isEnabled();
        seen(limits);
        auto* edit = limits->findChild<QLineEdit*>("17131");
        auto type = [&](const char* text) {
          QTest::mouseClick(edit, Qt::LeftButton);
          edit->selectAll();
          QTest::keyClicks(edit, text);
        };
        if (edit) {
          type(".7,.5,.001");
          QTest::mouseClick(Named<QPushButton>(limits, "Apply"), Qt::LeftButton);
          seen(limits);
          user.AnswerDialog("OV11 Error", "OK");
          type("-.8,.6,.001");
          QTest::mouseClick(Named<QPushButton>(limits, "Apply"), Qt::LeftButton);
          seen(limits);
          QTest::mouseClick(Named<QPushButton>(limits, "Default Limits"), Qt::LeftButton);
          seen(limits);
        }
        QTest::mouseClick(Named<QPushButton>(limits, "Close"), Qt::LeftButton);
      });
      area->setFocus();
      QTest::keyClick(area, Qt::Key_F9);
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(user.DialogsAnswered());
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(title, "DC Limits");
  EXPECT_TRUE(applyEnabled);
  ASSERT_EQ(steps.size(), 4u);
  const Step expected[] = {{".9,.4,.001", 0.4, 0.9}, {".7,.5,.001", 0.5, 0.7}, {".8,.6,.001", 0.6, 0.8},
                           {".9,.4,.001", 0.4, 0.9}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(steps[i].shown, expected[i].shown) << i;
    EXPECT_NEAR(steps[i].low, expected[i].low, 1e-9) << i;
    EXPECT_NEAR(steps[i].high, expected[i].high, 1e-9) << i;
  }
}

}  // namespace
// The plot frame keeps a plot document per analysis kind for its life.
// Q9's "Ic vs. Vce" (DC): a forward range typed in its limits dialog
// ("3v,0,1") and Apply run the plot again over it, into the same document.
// Stepping the list to "Beta vs. Frequency" (through the other DC kinds)
// plots AC into a document of its own; stepping back shows the DC
// document again, run anew over the defaults (0 to 5 V by base current).
TEST_F(AttributeDialogPath, PlotKeepsADocumentPerAnalysisKind) {
  const std::string npn = LowPassWith("with_npn", "NPN", 400, {{"PART", "Q9"}, {"MODEL", "QS"}},
                                      {".MODEL QS NPN (IS=1e-15 BF=100 VAF=50)"});
  ASSERT_FALSE(npn.empty());
  struct Shown {
    const CAPDoc* document = nullptr;
    std::string title;
    std::size_t branches = 0;
    double lastX = 0;
  };
  std::vector<Shown> shown;
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(npn), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_npn", "Q9", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "NPN", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      CDevicePlotDlg* frame = PressPlot(dialog);
      auto* area = frame ? frame->findChild<QWidget*>("789") : nullptr;
      if (!list || !area) {
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
        return;
      }
      auto seen = [&] {
        Shown s;
        s.document = frame->Document();
        s.title = frame->windowTitle().toStdString();
        const std::vector<DevicePlotCurve> curves = HostedCurves(frame);
        if (!curves.empty()) {
          s.branches = curves[0].branches.size();
          for (const auto& branch : curves[0].branches)
            if (!branch.empty()) s.lastX = branch.back().first;
        }
        shown.push_back(s);
      };
      seen();
      WhenShown limitsShown("DC Limits", [&](QWidget* limits) {
        if (auto* edit = limits->findChild<QLineEdit*>("17131")) {
          QTest::mouseClick(edit, Qt::LeftButton);
          edit->selectAll();
          QTest::keyClicks(edit, "3v,0,1");
          QTest::mouseClick(Named<QPushButton>(limits, "Apply"), Qt::LeftButton);
          seen();
        }
        QTest::mouseClick(Named<QPushButton>(limits, "Close"), Qt::LeftButton);
      });
      area->setFocus();
      QTest::keyClick(area, Qt::Key_F9);
      list->setFocus();
      for (int i = 0; i < 3; ++i) QTest::keyClick(list, Qt::Key_Down);
      seen();
      for (int i = 0; i < 3; ++i) QTest::keyClick(list, Qt::Key_Up);
      seen();
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    messages = user.MessagesSeen();
  });
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(status, 0);
  ASSERT_EQ(shown.size(), 4u);
  const Shown& dc = shown[0];
  ASSERT_NE(dc.document, nullptr);
  EXPECT_EQ(dc.title, "Plot:DC Analysis");
  EXPECT_EQ(dc.branches, 11u);
  EXPECT_NEAR(dc.lastX, 5, 1e-9);
  // Apply: the same document, over the typed range.
  EXPECT_EQ(shown[1].document, dc.document);
  EXPECT_EQ(shown[1].branches, 11u);
  EXPECT_NEAR(shown[1].lastX, 3, 1e-9);
  // AC: a document of its own.
  EXPECT_NE(shown[2].document, nullptr);
  EXPECT_NE(shown[2].document, dc.document);
  EXPECT_EQ(shown[2].title, "Plot:AC Analysis");
  EXPECT_GE(shown[2].branches, 1u);
  // Back to "Ic vs. Vce": the DC document again, with its defaults.
  EXPECT_EQ(shown[3].document, dc.document);
  EXPECT_EQ(shown[3].title, "Plot:DC Analysis");
  EXPECT_EQ(shown[3].branches, 11u);
  EXPECT_NEAR(shown[3].lastX, 5, 1e-9);
}

// A Laplace source's "Bode" plot asks for its data points: the AC document
// shows them. "Step Response" plots into the transient document, which
// keeps its own switches: no data points.
TEST_F(AttributeDialogPath, PlotSetUpSwitchesItsDocumentsOptions) {
  const std::string laplace =
      LowPassWith("with_laplace", "LFVofV", 400, {{"PART", "E5"}, {"LAPLACE", "1/(1+s/1e4)"}});
  ASSERT_FALSE(laplace.empty());
  struct Shown {
    std::string title;
    int dataPoints = -1;
  };
  std::vector<Shown> shown;
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(laplace), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_laplace", "E5", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "LFVofV", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      CDevicePlotDlg* frame = PressPlot(dialog);
      auto seen = [&] {
        Shown s;
        s.title = frame->windowTitle().toStdString();
        if (const auto* doc = dynamic_cast<const CAnalysisLimitsDoc*>(frame->Document()))
          s.dataPoints = doc->displayOptions.dataPoints;
        shown.push_back(s);
      };
      if (list && frame) {
        seen();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        seen();
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    messages = user.MessagesSeen();
  });
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(status, 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Plot:AC Analysis");
  EXPECT_EQ(shown[0].dataPoints, 1);
  EXPECT_EQ(shown[1].title, "Plot:Transient Analysis");
  EXPECT_EQ(shown[1].dataPoints, 0);
}

}  // namespace orvx::testing
