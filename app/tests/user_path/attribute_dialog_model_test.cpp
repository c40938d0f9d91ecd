// The attribute dialog's model area as a user reaches it: parameters
// edited in the grid, new and renamed models, the model filter, subcircuit
// and macro parts, finding a parameter, the names the grid shows, an
// op-amp's supplies, and the parameter sets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/user_path/attribute_dialog_fixture.h"
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/text_fit.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "engine/spice/model_statement.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/device_plot_dlg.h"

namespace orvx::testing {
namespace {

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
// The box is the saved "Show Binning" preference: it is still checked after
// a restart.
TEST_F(AttributeDialogPath, ShowAllParametersShowsTheRarelySetOnes) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/cmos_inverter_schematic.cir");
  const std::string plain = ".MODEL PCH PMOS(LEVEL=1 ";
  const std::size_t at = text.find(plain);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, plain.size(), ".MODEL PCH PMOS(LEVEL=8 ");
  const std::string file = dir_.Write("bsim_inverter.cir", text);
  int fewer = 0, all = 0;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "bsim_inverter", "MP", &view, &at));
    bool shownOff = false;
    ASSERT_TRUE(InDialogOf(user, view, at, "PMOS", [&](QWidget* window) {
      auto* every = window->findChild<QCheckBox*>("3010");
      auto* scroll = window->findChild<QScrollBar*>("3020");
      ASSERT_TRUE(every && scroll);
      shownOff = every->isVisible() && !every->isChecked();
      fewer = scroll->maximum();
      QTest::mouseClick(every, Qt::LeftButton);
      all = scroll->maximum();
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(shownOff);
    EXPECT_GT(fewer, 0);
    // Three parameters a line: 421 of BSIM3's, 148 of them without the
    // rarely set ones.
    EXPECT_EQ(all - fewer, (421 + 2) / 3 - (148 + 2) / 3) << fewer << " " << all;
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(ReadWholeFile(dir_.Path("orvx.dat")).find("Show Binning=True"), std::string::npos);
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "bsim_inverter", "MP", &view, &at));
    bool shownOn = false;
    int again = 0;
    ASSERT_TRUE(InDialogOf(user, view, at, "PMOS", [&](QWidget* window) {
      auto* every = window->findChild<QCheckBox*>("3010");
      auto* scroll = window->findChild<QScrollBar*>("3020");
      ASSERT_TRUE(every && scroll);
      shownOn = every->isVisible() && every->isChecked();
      again = scroll->maximum();
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(shownOn);
    EXPECT_EQ(again, all);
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

}  // namespace
}  // namespace orvx::testing
