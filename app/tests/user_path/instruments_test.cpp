// The animated parts of a circuit as a user sees them: a meter draws its
// digital display and labels and a seven-segment display its red bars,
// and once the circuit is run from the Analysis menu the meter shows the
// voltage across it.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <algorithm>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/live_states.h"
#include "desktop/shape_paint/shape_painter.h"
#include "engine/context/run_flags.h"

namespace orvx::testing {
namespace {

// A 5 V source across a digital voltmeter, and a seven-segment display.
const char* const kMeterCircuit = R"CIR([Main]
FileType=CIR
Version=11.01
Program=Orvane
Component Version=10.00
Shape Version=11.00
Screen=1920,1080
ORVXVersion=11.2.0.3
NLCnt=8
TXCnt=0

[shapedef]
Name=Resistor
Line=0,0,12,0
Line=36,0,48,0
PolyOpen=8
PolyLine=12,0
PolyLine=14,-6
PolyLine=18,6
PolyLine=22,-6
PolyLine=26,6
PolyLine=30,-6
PolyLine=34,6
PolyLine=36,0

[shapedef]
Name=Capacitor
Line=0,0,21,0
Line=27,0,48,0
Line=21,-10,21,10
Line=27,-10,27,10

[shapedef]
Name=Voltage Source
Line=0,0,12,0
Line=36,0,48,0
Ellipse=12,-12,36,12
Text="+"
TextInfo=14,-6,22,6 , 8,0,"Arial"

[shapedef]
Name=Ground
Line=0,0,0,8
Line=-10,8,10,8
Line=-6,12,6,12
Line=-2,16,2,16

[shapedef]
Name=Voltage Source
Line=0,0,12,0
Line=36,0,48,0
Ellipse=12,-12,36,12
Text="+"
TextInfo=14,-6,22,6 , 8,0,"Arial"

[shapedef]
Name=Ground
Line=0,0,0,8
Line=-10,8,10,8
Line=-6,12,6,12
Line=-2,16,2,16

[shapedef]
Name=ANIMATED METER
Animated Meter=0,-72,96,24

[shapedef]
Name=SEVEN SEGMENT
Seven Segment=8,-8,40,56
Line=0,0,8,0
Line=0,16,8,16
Line=0,32,8,32
Line=0,48,8,48
Line=40,0,48,0
Line=40,16,48,16
Line=40,32,48,32

[compdef]
Name=VSpice
Definition=VSpice
Shape=Voltage Source
Mask=6208
Label Offset=4,-30,10,10
PinCnt=2
Pin="Plus",0,0
Pin="Minus",6,0

[compdef]
Name=Ground
Definition=Ground
Shape=Ground
Mask=6209
Label Offset=4,-30,10,10
PinCnt=1
Pin="PinA",0,0

[compdef]
Name=ANIMATED METER
Definition=ANIMATED METER
Shape=ANIMATED METER
Mask=6208
Label Offset=4,-90,10,10
PinCnt=2
Pin="Plus",0,0
Pin="Minus",0,2

[compdef]
Name=SEVEN SEGMENT
Definition=SEVEN SEGMENT
Shape=SEVEN SEGMENT
Mask=6208
Label Offset=4,-30,58,10
PinCnt=7
Pin="A",0,0
Pin="B",0,2
Pin="C",0,4
Pin="D",0,6
Pin="E",6,0
Pin="F",6,2
Pin="G",6,4

[Circuit]
Default Object=Color=#000000
Default Object Font=Height=0,FStyle=0,Color=#000000,Name=Arial
Default Object Apply Border To Text=No
Default Object Apply Fill To Text=No
SpiceType=ORVXSPICE
Title_Block_Border=None
Title_Block=False
Show Nodes=False
Show Voltages=False
Show Current=False
Show Power=False
Show Condition=False
Show Pin Connections=True
Show Connection Warnings=True
Show Cross=True
Show Attribute Text=True
Show Grid Text=True

[Comp]
Name=VSpice
Px=80,128
Rot=1

[Attr]
ON=10,10,PART
V=V1
Style=8192

[Attr]
ON=10,22,VALUE
V=5
Style=8192

[Comp]
Name=Ground
Px=80,176

[Comp]
Name=ANIMATED METER
Px=200,128

[Attr]
ON=4,-90,PART
V=M1
Style=8192

[Attr]
ON=4,-78,AMPS OR VOLTS
V=Volts
Style=8192

[Attr]
ON=4,-66,ANALOG OR DIGITAL
V=Digital
Style=8192

[Comp]
Name=Ground
Px=200,144

[Comp]
Name=SEVEN SEGMENT
Px=400,80

[Attr]
ON=4,-30,PART
V=U1
Style=8192

[Wire]
Pxs=80,128,80,80

[Wire]
Pxs=80,80,200,80

[Wire]
Pxs=200,80,200,128

)CIR";

int RedPixels(const QImage& image, const QRect& within) {
  int n = 0;
  for (int y = std::max(0, within.top()); y <= within.bottom() && y < image.height(); ++y)
    for (int x = std::max(0, within.left()); x <= within.right() && x < image.width(); ++x)
      n += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  return n;
}

// Where the view shows the part's drawing points (x1, y1)-(x2, y2),
// relative to the part's anchor.
QRect OnScreen(CCirWindowView* view, const ComponentItem& part, int x1, int y1, int x2, int y2) {
  const int pane = view->Model().currentPane;
  const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
  const Rect area = view->PaneArea(pane);
  const int left = area.left - page->scrollX[pane] + part.x, top = area.top - page->scrollY[pane] + part.y;
  return QRect(QPoint(left + x1, top + y1), QPoint(left + x2, top + y2));
}

ComponentItem* PartNamed(CCirDoc& doc, const char* name) {
  for (CNode* n = doc.circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == name)
      return static_cast<ComponentItem*>(item);
  }
  return nullptr;
}

class InstrumentsTest : public UserPathFixture {};

TEST_F(InstrumentsTest, AMeterShowsTheVoltageOnceTheCircuitRuns) {
  const std::string file = dir_.Write("meter.cir", kMeterCircuit);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "meter", "M1", &view, &at));
    ComponentItem* meter = PartNamed(*view->Document(), "M1");
    ASSERT_NE(meter, nullptr);
    // Drawn once: the meter's face (0.00 in red digits) and the display's
    // seven bars; the meter has its live state.
    // The meter's face: its digits.
    const QRect face = OnScreen(view, *meter, 16, -64, 88, -32);
    int before = 0;
    ASSERT_TRUE(user.WaitUntil([&] { return (before = RedPixels(view->grab().toImage(), face)) > 100; }, 3000));
    ASSERT_NE(LiveStateOf<MeterState>(meter), nullptr);
    EXPECT_EQ(LiveStateOf<MeterState>(meter)->value, 0);
    // Transient from the Analysis menu, Run in its limits.
    ASSERT_NE(RunSchematicTransientFromLimits(user, "meter"), nullptr);
    // Back to the circuit's window (the plot window is the active one): it
    // paints the run's value.
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Windows", "1 " + file).enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.WaitUntil([&] {
      view->update();
      return LiveStateOf<MeterState>(meter)->value == 5;
    }));
    // "5.00": the first digit lights five bars where "0" lit six.
    int after = before;
    EXPECT_TRUE(user.WaitUntil([&] { return (after = RedPixels(view->grab().toImage(), face)) < before; }, 3000))
        << before << " " << after;
    EXPECT_GT(after, before / 2);
  });
  EXPECT_EQ(status, 0);
}

// While the run goes on, unpaused, the painters' view of the run already
// has the voltage the run published for the meter (its own arrays are the
// run thread's then).
TEST_F(InstrumentsTest, AMetersRunValueIsPublishedWhileTheRunGoesOn) {
  // Enough time steps that the run is still going when the poll looks,
  // however busy the machine.
  const std::string file = dir_.Write("meter.cir", std::string(kMeterCircuit) +
                                                       "[Limits]\nAnalysis=Transient\nTRange=1\nTStep=10u\n"
                                                       "NPts=51\nTemp=27\nRetraceRuns=1\nStateVar=Zero\n"
                                                       "RunOption=Normal\n\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "meter", "M1", &view, &at));
    ComponentItem* meter = PartNamed(*view->Document(), "M1");
    ASSERT_NE(meter, nullptr);
    double seenDuringRun = -1;
    bool sawRun = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!RunFlags().runActive.load() || RunFlags().runPaused.load()) return;
      sawRun = true;
      const ILiveRun& run = TheLiveRun();
      MeterState shown;
      if (run.Running() && run.HasSolution(*meter) && run.Fill(*meter, shown)) seenDuringRun = shown.value;
    });
    poll.start(5);
    ASSERT_NE(RunSchematicTransientFromLimits(user, "meter"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return sawRun && !RunFlags().runActive.load(); }, 60000));
    poll.stop();
    EXPECT_EQ(seenDuringRun, 5);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
