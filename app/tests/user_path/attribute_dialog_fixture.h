// The fixture of the attribute dialog's user-path tests: finding R1 on
// screen and opening its dialog, the circuits the tests start from, and
// reading back what the device plot frame shows.
#pragma once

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
#include "desktop/gui/painter_dc.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_row.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view_window.h"
#include "schematic/model_dialogs/attribute_presets.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/device_plot_dlg.h"
#include "shell/documents/schematic_run.h"

namespace orvx::testing {

// The curves of the plot document the frame's view shows, as the run left
// them in it (one point list per branch).
inline std::vector<DevicePlotCurve> HostedCurves(const CDevicePlotDlg* frame) {
  const DevicePlotKept* run = frame ? frame->Run() : nullptr;
  if (!run || !run->document) return {};
  return DevicePlotCurvesOf(*run->document, run->context);
}

// The first plot row of that document: its expressions and linear axes.
inline DevicePlotRowSpec HostedRow(const CDevicePlotDlg* frame) {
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

}  // namespace orvx::testing
