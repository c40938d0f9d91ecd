// The Change Object dialog of a performance tag offscreen, run from its
// view as the tag tool and the object editor run it: OK with a change is
// one "Change Object" undo step; a change of letter case alone is none;
// Apply then Cancel leaves the tag as it was; Cancel on a new tag takes it
// away.
// The documents come before any Qt header (whose "slots" macro they would
// meet).
// clang-format off
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "desktop/plot_view/change_object_dlg.h"
// clang-format on

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "core/str/str.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/performance/performance_context.h"
#include "desktop/plot_view/plot_pages.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx {
namespace {

class RampPlot : public CG2DDoc {
 public:
  RampPlot() : CG2DDoc(kAnalysisTransient) {}
  const double* GetPointValue(CThread*, int column, int index) override {
    value_ = index / 10.0 * (column == 0 ? 10 : 1);  // X 0..10, Y 0..1
    return &value_;
  }

 private:
  double value_ = 0;
};

class ChangeObjectDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    doc.ownerDoc = circuit;
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 2), 0);
    doc.recordTotal = doc.recordCount = 1;
    PlotWaveform& c = doc.plotRecords[0];
    c.plotNumber = c.compactPlot = 1;
    c.xColumn = 0;
    c.yColumn = 1;
    c.firstPoint = {0};
    c.lastPoint = {10};
    c.currentPoint = 10;
    c.branchStarts = {0};
    c.expressionText[0] = "T";
    c.expressionText[1] = "V(OUT)";
    c.scale[0][0] = 10, c.scale[0][1] = -100, c.offset[0][1] = 150;
    GetDocThread(circuit)->runPlotDocument = &doc;
    InstallPerformanceFunctions();
    window = std::make_unique<CPlotViewWnd>(&doc);
    doc.view = window.get();  // undo steps are kept for a document with a window
    tag = doc.NewGraphicObject();
    ASSERT_NE(tag, nullptr);
    tag->objectKind = kObjPointTag;
    tag->panel = 0;
    tag->x1 = tag->x2 = 5;
    tag->y1 = tag->y2 = 0.5;
  }
  void TearDown() override {
    SetDefaultObjectFlags(kObjPointTag, 1);
    doc.view = nullptr;
    window.reset();
    GetDocThread(circuit)->runPlotDocument = nullptr;
    doc.graphicObjects.FreeAll();
    doc.ownerDoc = nullptr;
    delete circuit;
  }
  // Runs the editor with the steps done on its dialog once it is up.
  bool Edit(bool isNew, const std::function<void(CChangeObjectDlg&)>& steps) {
    QTimer::singleShot(0, [steps] {
      auto* dialog = dynamic_cast<CChangeObjectDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      steps(*dialog);
    });
    return EditPerformanceTag(window.get(), tag, isNew);
  }
  static void Type(CChangeObjectDlg& dialog, const char* text) {
    dialog.Item<QLineEdit>(kIdTagExpression)->setText(QString::fromLatin1(text));
  }
  std::string Shown() const { return tag && tag->text ? tag->text : "<null>"; }
  int UndoSteps() const { return doc.undoList.count; }

  CCTDoc* circuit = nullptr;
  RampPlot doc;
  std::unique_ptr<CPlotViewWnd> window;
  PlotGraphicObject* tag = nullptr;
};

TEST_F(ChangeObjectDlgTest, OkWithAChangeIsOneUndoStepAndLetterCaseIsNone) {
  const int before = UndoSteps();
  EXPECT_TRUE(Edit(false, [](CChangeObjectDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Change Object");
    Type(d, "Rise_Time(V(OUT),1,1,0.1,0.9)");
    d.accept();
  }));
  EXPECT_EQ(Shown(), "Rise_Time(V(OUT),1,1,0.1,0.9)=8 ");
  EXPECT_EQ(tag->subKind, 9);
  EXPECT_EQ(UndoSteps(), before + 1);
  EXPECT_EQ(DefaultObjectFlags(kObjPointTag), tag->flags2);  // new tags start with its line ends
  ASSERT_NE(doc.CurrentUndoRecord(), nullptr);
  EXPECT_STREQ(doc.CurrentUndoRecord()->label, "Change Object");
  EXPECT_EQ(doc.CurrentUndoRecord()->recordKind, kUndoObject);

  EXPECT_FALSE(Edit(false, [](CChangeObjectDlg& d) {
    Type(d, "RISE_TIME(v(out),1,1,0.1,0.9)");
    d.accept();
  }));
  EXPECT_EQ(std::string(tag->expression), "Rise_Time(V(OUT),1,1,0.1,0.9)");
  EXPECT_EQ(UndoSteps(), before + 1);
}

// Each colour has a grid of its own; only the fill's offers None.
TEST_F(ChangeObjectDlgTest, TheThreeGridsSetTextLineAndFillColours) {
  str_pcpy(&tag->expression, "High_Y(V(OUT),1)");
  const Palette palette = ProgramPalette();
  EXPECT_TRUE(Edit(false, [](CChangeObjectDlg& d) {
    EXPECT_EQ(d.findChild<QAbstractButton*>(QString::number(kIdTagTextColour + 64)), nullptr);
    EXPECT_EQ(d.findChild<QAbstractButton*>(QString::number(kIdTagLineColour + 64)), nullptr);
    d.findChild<QAbstractButton*>(QString::number(kIdTagTextColour + 9))->click();
    d.findChild<QAbstractButton*>(QString::number(kIdTagLineColour + 12))->click();
    d.findChild<QAbstractButton*>(QString::number(kIdTagFillColour + 64))->click();
    d.accept();
  }));
  EXPECT_EQ(tag->font.colour, palette[9]);
  EXPECT_EQ(tag->lineColour, palette[12]);
  EXPECT_EQ(tag->fillColour, ColorNone);
}

TEST_F(ChangeObjectDlgTest, ApplyThenCancelLeavesTheTagAsItWas) {
  str_pcpy(&tag->expression, "High_Y(V(OUT),1)");
  EXPECT_FALSE(Edit(false, [this](CChangeObjectDlg& d) {
    Type(d, "Rise_Time(V(OUT),1,1,0.1,0.9)");
    d.OnCommand(kIdTagApply);
    EXPECT_EQ(Shown(), "Rise_Time(V(OUT),1,1,0.1,0.9)=8 ");  // the tag shows it while the dialog is up
    d.reject();
  }));
  EXPECT_EQ(std::string(tag->expression), "High_Y(V(OUT),1)");
  EXPECT_EQ(tag->objectKind, kObjPointTag);
}

// Function... opens the registered performance-function sheet with the
// selected text; its call replaces the selection.
TEST_F(ChangeObjectDlgTest, FunctionButtonInsertsTheChosenCall) {
  std::string given;
  CPlotPage::DefaultFunctionChooser() = [&](CG2DDoc* plot, const std::string& text) {
    EXPECT_EQ(plot, &doc);
    given = text;
    return std::string("Peak_Y(V(OUT),1,2)");
  };
  EXPECT_FALSE(Edit(false, [](CChangeObjectDlg& d) {
    Type(d, "old+1");
    d.Item<QLineEdit>(kIdTagExpression)->setSelection(0, 3);
    d.OnCommand(kIdTagInsertFunction);
    EXPECT_EQ(d.Item<QLineEdit>(kIdTagExpression)->text().toStdString(), "Peak_Y(V(OUT),1,2)+1");
    d.reject();
  }));
  CPlotPage::DefaultFunctionChooser() = nullptr;
  EXPECT_EQ(given, "old");
}

TEST_F(ChangeObjectDlgTest, CancelOnANewTagTakesItAway) {
  EXPECT_FALSE(Edit(true, [](CChangeObjectDlg& d) {
    Type(d, "Rise_Time(V(OUT),1,1,0.1,0.9)");
    d.OnCommand(kIdTagApply);
    d.reject();
  }));
  EXPECT_EQ(tag->objectKind, 0);  // marked for removal by the tool
}

}  // namespace
}  // namespace orvx
