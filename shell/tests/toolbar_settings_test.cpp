// The tool-bar sections of the settings file, the component buttons and
// their images, and the dock records of tool.dat.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/commands/command_table.h"
#include "core/profile/palette.h"
#include "core/resources/resource_texts.h"
#include "core/tests/profile_test_util.h"
#include "shell/bars/button_images.h"
#include "shell/bars/component_button_pictures.h"
#include "shell/bars/tool_dat.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/bars/toolbar_sections.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

// Binary mode keeps the \r\n line ends as they are. A file that cannot be opened gives an empty
// string, which callers notice only by their own checks.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(ORVX_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keyed by command id, so the checks do not depend on the order of the entries; of a repeated id
// the last entry counts.
std::map<std::int32_t, int> ShownOf(std::span<const ToolButtonEntry> entries) {
  std::map<std::int32_t, int> shown;
  for (const ToolButtonEntry& e : entries) shown[e.commandId] = e.shown;
  return shown;
}
// A view of the table's own entries, not a copy, so it shows what loading has changed in them.
std::span<const ToolButtonEntry> KindEntries(int kind) {
  const ToolBarIdInfo info = ToolBarIdTable(kind);
  return {info.entries, static_cast<std::size_t>(info.count)};
}

// Stands in for the real monitors, so that scaling and placing floating bars give the same numbers
// on any machine. A test fills areas before it reads dock records.
struct FixedMonitors : IMonitorQuery {
  std::vector<MonitorArea> areas;
  std::vector<MonitorArea> Monitors() override { return areas; }
};
// The edges are left, top, right and bottom. The work area equals the bounds, as if nothing were
// docked at the screen's edge.
MonitorArea Area(int l, int t, int r, int b) {
  MonitorArea m;
  m.bounds = {l, t, r, b};
  m.workArea = m.bounds;
  return m;
}

class ToolBarSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCommandTable();
    SetDefaultSettings(true);
  }
  // The command rows, entries, images and sources outlive a test. The sources matter most: a
  // test's callbacks may refer to its local variables, which are gone by now, so they must not
  // stay installed.
  void TearDown() override {
    InstallCommandRows({});
    MainEntries().clear();
    UserButtonImages().clear();
    SetComponentButtonSources({});
  }
  // Before the root: its end sets the defaults, which ask for the monitors.
  FixedMonitors monitors;
  // Members are destroyed in reverse order of declaration, so monitors still exists while the root
  // ends.
  testing::SettingsRoot root;
};

// Loads the fixture, checks the values in memory, saves and checks the text, then loads and saves
// that text once more. Saving is thus tested on what loading really produced.
TEST_F(ToolBarSettingsTest, FixtureIsReadAndWrittenBackUnchanged) {
  root.Write(Fixture("toolbar_settings.dat"));
  ASSERT_EQ(LoadSettings(nullptr), 0);

  const std::array<std::string, 9>& palettes = Settings().paletteNames;
  EXPECT_EQ(palettes[0], "Passive");
  EXPECT_EQ(palettes[2], "Digital");  // an empty value keeps the name
  EXPECT_EQ(palettes[3], "Logic ICs");
  EXPECT_EQ(palettes[8], "Palette 9");

  std::map<std::int32_t, int> main = ShownOf(MainEntries());
  EXPECT_EQ(main[11400], 0);
  EXPECT_EQ(main[57632], 1);
  EXPECT_EQ(main[14212], 1);
  // count is used because the map's index operator would insert a zero for a missing id.
  EXPECT_EQ(main.count(15330), 0u);  // MDL_DIODE is no main-bar command
  EXPECT_EQ(ToolBarSideOf(1), kToolBarLeft);
  EXPECT_EQ(ToolBarSideOf(2), kToolBarBottom);
  EXPECT_EQ(ToolBarSideOf(3), kToolBarRight);
  EXPECT_EQ(ToolBarSideOf(12), kToolBarLeft);  // an unknown side name
  EXPECT_EQ(ToolBarSideOf(6), kToolBarTop);
  EXPECT_EQ(ShownOf(KindEntries(1))[17504], 0);
  EXPECT_EQ(ShownOf(KindEntries(1))[17505], 1);
  EXPECT_EQ(ShownOf(KindEntries(3))[17213], 0);
  EXPECT_EQ(ShownOf(KindEntries(6))[17170], 0);

  EXPECT_EQ(ComponentButtonNames()[0], "Ground");
  EXPECT_EQ(ComponentButtonNames()[1], "Resistor");
  EXPECT_EQ(ComponentButtonNames()[12], "My Part");
  const ButtonImage& part = ComponentButtonImages()[12];
  // Pixels keep red in the low byte while the file writes it first, so the file's #FF0000 is
  // 0x0000FF here. In the file T stands for a transparent pixel and 0 for black.
  for (int x = 0; x < kButtonImageWidth; ++x) EXPECT_EQ(part.At(x, 0), 0x0000FFu);
  EXPECT_EQ(part.At(0, 1), kTransparentPixel);
  EXPECT_EQ(part.At(1, 1), 0u);
  EXPECT_EQ(part.At(2, 1), 0x00FF00u);
  EXPECT_EQ(part.At(3, 1), 0x0000FFu);
  for (int x = 0; x < kButtonImageWidth; ++x)
    EXPECT_EQ(ComponentButtonImages()[2].At(x, 6), kTransparentPixel);
  // Row 7 still has the default picture although row 6 was replaced: loading changes the rows it
  // is given and leaves the others.
  EXPECT_EQ(ComponentButtonImages()[2].At(0, 7), DefaultComponentButtonImage(2).At(0, 7));
  // Image numbers in the file start at 1. The data is for image 2, index 1, and the empty image
  // before it is there so that the number stays right.
  ASSERT_EQ(UserButtonImages().size(), 2u);
  EXPECT_TRUE(UserButtonImages()[0].Empty());
  EXPECT_EQ(UserButtonImages()[1].At(15, 3), 0xFF0000u);

  ASSERT_EQ(SaveSettings(), 0);
  const std::string first = root.Read();
  EXPECT_EQ(testing::SectionBody(first, "Tool Windows"), std::vector<std::string>{});
  EXPECT_EQ(testing::SectionBody(first, "LBR Default ToolBar"), std::vector<std::string>{"Pos=Right"});
  EXPECT_NE(first.find("[Component Palette]\r\nBar 0=Passive\r\nBar 1=Analog Models\r\n"), std::string::npos);
  EXPECT_NE(first.find("[Main Toolbar]\r\nNEW=Off\r\nOPENFILE=On\r\n"), std::string::npos);
  EXPECT_NE(first.find("[PFM Default ToolBar]\r\nPos=Left\r\n"), std::string::npos);
  EXPECT_NE(
      first.find("[Tool Bitmaps]\r\nBITMAP_COLS=16\r\nBITMAP_ROWS=15\r\n\r\nBITMAP_NAME_1=\"Ground\"\r\n"
                 "BITMAP_COMP_DATA_1_0="),
      std::string::npos);
  // Number 13 is button index 12, while row numbers start at 0. A row of one colour is written as
  // a single value, other rows as sixteen.
  EXPECT_NE(first.find("\r\n\r\nBITMAP_NAME_13=\"My Part\"\r\nBITMAP_COMP_DATA_13_0=#FF0000\r\n"
                       "BITMAP_COMP_DATA_13_1=T,0,#00FF00,#FF0000,T,T,T,T,T,T,T,T,T,T,T,T\r\n"),
            std::string::npos);
  EXPECT_NE(first.find("\r\n\r\nBITMAP_USER_DATA_2_0=T\r\n"), std::string::npos);
  EXPECT_NE(first.find("BITMAP_USER_DATA_2_3=#0000FF\r\n"), std::string::npos);
  EXPECT_EQ(first.find("BITMAP_USER_DATA_1_"), std::string::npos);  // a transparent image writes nothing
  // Number 16 is button index 15, whose default name is empty; such a button gets no name line.
  EXPECT_EQ(first.find("BITMAP_NAME_16"), std::string::npos);
  // No row without a keyword reaches the file.
  EXPECT_EQ(first.find("\r\n=On"), std::string::npos);
  EXPECT_EQ(first.find("\r\n=Off"), std::string::npos);

  root.Write(first);
  ASSERT_EQ(LoadSettings(nullptr), 0);
  ASSERT_EQ(SaveSettings(), 0);
  // The second save must equal the first byte for byte. The fixture itself is not compared, since
  // saving writes lines in its own order and form.
  EXPECT_EQ(root.Read(), first);
}

TEST_F(ToolBarSettingsTest, SectionKindsFromTheirNames) {
  // Names match by their first letters in either case, after an optional bracket. "Mc" is enough
  // for 6, and "PFx" gives 12 although its third letter differs from "PFM", but "ci" is too short
  // for 1. A name of no window kind gives 0.
  const struct {
    const char* name;
    int kind;
  } kCases[] = {{"Cir Default ToolBar", 1},
                {"[txt Default ToolBar]", 2},
                {"LBR Default ToolBar", 3},
                {"G2D Default ToolBar", 5},
                {"g3d", 7},
                {"PFM Default ToolBar", 12},
                {"PFx", 12},
                {"MCL Default ToolBar", 6},
                {"Mc", 6},
                {"ci", 0},
                {"Main Toolbar", 0},
                {"G4D", 0}};
  for (const auto& c : kCases) EXPECT_EQ(ToolBarKindFromSectionName(c.name), c.kind) << c.name;
}

TEST_F(ToolBarSettingsTest, ToolBitmapLinesOutOfRangeAndOldMasks) {
  // Twenty images exist, so the line for number 25 has to grow the list and leave the ones between
  // empty.
  UserButtonImages().resize(20);
  // The two user images with numbers beyond 1000 must not grow the list, which ends at 25. Row -1,
  // a key with no row and name 21, one more than there are component buttons, are passed over
  // without an error. Row 14 is the last valid row.
  const std::string body =
      "BITMAP_USER_DATA_25_4=#102030\r\n"
      "bitmap_user_data_999999999999_0=0\r\n"
      "BITMAP_USER_DATA_1001_0=0\r\n"
      "BITMAP_COMP_DATA_3_14=T\r\n"
      "BITMAP_COMP_DATA_3_-1=0\r\n"
      "BITMAP_COMP_DATA_3=0\r\n"
      "BITMAP_NAME_21=\"Nope\"\r\n"
      "BITMAP_NAME_2=\"Quoted\"\r\n"
      "BITMAP_DATA_5=9,1,2,3,4,5,6,7,8,9,10,11,12,13,14,32768\r\n";
  ResetComponentButtons();
  EXPECT_EQ(testing::ReadBy(ToolBitmapsSection, body, 0x50028), 0);
  ASSERT_EQ(UserButtonImages().size(), 25u);
  EXPECT_TRUE(UserButtonImages()[23].Empty());
  // Number 25, row 4: the single value fills the whole row, and #102030 is stored with red in the
  // low byte as 0x302010.
  EXPECT_EQ(UserButtonImages()[24].At(7, 4), 0x302010u);
  for (int x = 0; x < kButtonImageWidth; ++x)
    EXPECT_EQ(ComponentButtonImages()[2].At(x, 14), kTransparentPixel);
  EXPECT_EQ(ComponentButtonNames()[1], "\"Quoted\"");  // older files are not unquoted
  // 0x50028: the first field is skipped, then one mask per row.
  const ButtonImage& masked = ComponentButtonImages()[4];
  EXPECT_EQ(masked.At(0, 0), 0u);
  EXPECT_EQ(masked.At(1, 0), kTransparentPixel);
  EXPECT_EQ(masked.At(1, 1), 0u);
  EXPECT_EQ(masked.At(0, 2), 0u);
  EXPECT_EQ(masked.At(1, 2), 0u);
  EXPECT_EQ(masked.At(15, 14), 0u);
  EXPECT_EQ(masked.At(14, 14), kTransparentPixel);

  // At 0xA0000 the same name line loses its quotes. Image 4 is not reset in between, so what the
  // first read put into its other rows is still there to be checked.
  EXPECT_EQ(testing::ReadBy(ToolBitmapsSection, "BITMAP_NAME_2=\"Quoted\"\r\nBITMAP_DATA_5=1\r\n", 0xA0000),
            0);
  EXPECT_EQ(ComponentButtonNames()[1], "Quoted");
  EXPECT_EQ(ComponentButtonImages()[4].At(0, 0), 0u);
  EXPECT_EQ(ComponentButtonImages()[4].At(1, 0), kTransparentPixel);
  EXPECT_EQ(ComponentButtonImages()[4].At(1, 1), 0u);  // rows without a field keep theirs
}

TEST_F(ToolBarSettingsTest, ComponentButtonsResolveToTheFirstMatchingComponent) {
  ResetComponentButtons();
  ComponentButtonNames()[3] = "resistor";
  ComponentButtonNames()[4] = "Nowhere";
  // "resistor" matches both index 1 and index 3 when case is ignored; the first must win.
  const std::vector<std::string> library = {"Capacitor", "Resistor", "Ground", "RESISTOR"};
  // The first source turns a name into an index in the library, or -1. The second supplies the
  // text for a button and returns false when it has none.
  SetComponentButtonSources({[&](const std::string& name) {
                               for (std::size_t i = 0; i < library.size(); ++i)
                                 if (strcasecmp(library[i].c_str(), name.c_str()) == 0)
                                   return static_cast<int>(i);
                               return -1;
                             },
                             [](const std::string& name, std::string& label) {
                               if (name != "Ground") return false;
                               label = "Ground (the circuit's reference)";
                               return true;
                             }});
  ASSERT_EQ(BuildMainEntryList(), 0);
  for (ToolButtonEntry& e : MainEntries()) e.shown = 1;
  // These two calls come after the entries are built and set to shown, because hiding buttons
  // without a component is part of what is checked.
  MapComponentButtons();
  ResolveComponentButtons();
  // The command is 25000 plus the library index: Ground at 2 gives 25002 and Resistor at 1 gives
  // 25001. 0 means the button has no component.
  EXPECT_EQ(CommandForButton(14200), 25002);
  EXPECT_EQ(CommandForButton(14201), 25001);
  EXPECT_EQ(CommandForButton(14203), 25001);  // same name, same first match
  EXPECT_EQ(CommandForButton(14204), 0);
  const std::map<std::int32_t, int> shown = ShownOf(MainEntries());
  EXPECT_EQ(shown.at(14201), 1);
  EXPECT_EQ(shown.at(14204), 0);  // hidden, not removed
  EXPECT_EQ(shown.at(14219), 0);  // empty name
  EXPECT_EQ(FindComponentButton("GROUND"), 14200);
  // Button 14204 does carry this name, but it resolved to no component, so the search does not
  // return it.
  EXPECT_EQ(FindComponentButton("Nowhere"), -1);
  char text[64];
  ComponentButtonText(14200, text, sizeof text);
  EXPECT_STREQ(text, "Ground (the circuit's reference)");
  ComponentButtonText(14204, text, sizeof text);
  char fallback[64];
  // The text for a button without a component has the id just after the last button, 14219.
  LoadResText(fallback, sizeof fallback, 14220);
  EXPECT_STREQ(text, fallback);

  std::array<ButtonImage, kComponentButtonCount> images;
  std::array<std::string, kComponentButtonCount> names;
  // The function gets bare pointers, so both arrays must have room for kComponentButtonCount
  // elements.
  ResetComponentButtonsInto(images.data(), names.data());
  EXPECT_EQ(names[14], "NFV");
  EXPECT_EQ(names[15], "");
  EXPECT_FALSE(images[0].Empty());
  EXPECT_TRUE(images[19].Empty());
}

TEST_F(ToolBarSettingsTest, ImagesDrawOnTheButtonFace) {
  const ButtonColors colors = CurrentButtonColors();
  ButtonImage image;
  image.At(2, 3) = 0x0000FF;
  ButtonBitmap bitmap;
  DrawButtonImage(bitmap, image);
  ASSERT_EQ(bitmap.width, 16);
  ASSERT_EQ(bitmap.height, 15);
  EXPECT_EQ(bitmap.At(2, 3), 0x0000FFu);
  EXPECT_EQ(bitmap.At(0, 0), colors.face);

  std::array<ButtonImage, kComponentButtonCount> row;
  // The strip puts the images side by side, 16 pixels each: column 15 of image 19 is x = 19 * 16 +
  // 15 = 319. The pixel beside it was never set and so shows the face colour.
  row[19].At(15, 14) = 0;
  ButtonBitmap strip;
  DrawButtonImageStrip(strip, row.data());
  EXPECT_EQ(strip.width, 320);
  EXPECT_EQ(strip.At(319, 14), 0u);
  EXPECT_EQ(strip.At(318, 14), colors.face);

  ButtonBitmap framed;
  // Cuts cell 19 out of the strip and puts it three pixels in from the left and top of a 23 by 22
  // bitmap. The cell's pixel (15, 14) is therefore at (18, 17), and (2, 2) is still frame.
  MakeFramedImage(framed, strip, 19);
  ASSERT_EQ(framed.width, 23);
  ASSERT_EQ(framed.height, 22);
  EXPECT_EQ(framed.At(18, 17), 0u);
  EXPECT_EQ(framed.At(2, 2), colors.face);
  const int rect[4] = {10, 20, 110, 60};
  // The rectangle is 100 by 40. Centred, x is 10 + (100 - 23) / 2 = 48, rounded down, and y is 20
  // + (40 - 22) / 2 = 29; with false the image starts at the left edge.
  EXPECT_EQ(FramedImagePlace(rect, 23, 22, true).x, 48);
  EXPECT_EQ(FramedImagePlace(rect, 23, 22, true).y, 29);
  EXPECT_EQ(FramedImagePlace(rect, 23, 22, false).x, 10);

  // Only the four fixed colours change; near ones, anti-aliased, stay.
  const ButtonColors custom{0x000011, 0x000022, 0x003300, 0x440000};
  // Strip words have red and blue the other way round from the button colours, so the custom
  // 0x000011 comes out as 0x110000. The top byte takes no part in the match and is kept:
  // 0xFF808080 becomes 0xFF220000.
  std::vector<std::uint32_t> words = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0xC0C0C1, 0x7F8080, 0xFF808080};
  RecolorStripWords(words, custom);
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0x110000, 0x220000, 0x003300, 0x000044, 0xC0C0C1, 0x7F8080,
                                               0xFF220000}));
}

TEST_F(ToolBarSettingsTest, CommandImagesComeFromCachedStrips) {
  int loads = 0;
  // Counts the loads to show the caching, and delivers only strip 600: four cells of the fixed
  // face grey with one marked pixel.
  SetStripSource([&](int id, ButtonBitmap& words) {
    ++loads;
    if (id != 600) return false;
    words.width = 16 * 4;
    words.height = 15;
    words.pixels.assign(static_cast<std::size_t>(words.width * words.height), 0xC0C0C0);
    words.pixels[16 * 2 + 1] = 0x123456;  // cell 2, pixel (1, 0)
    return true;
  });
  ButtonBitmap bitmap;
  MakeCommandBitmap(bitmap, 57603);  // SAVEFILE: strip 600, cell 2
  ASSERT_EQ(bitmap.pixels.size(), 240u);
  // The marked word 0x123456 comes out with red and blue exchanged; the grey around it has become
  // the current face colour.
  EXPECT_EQ(bitmap.At(1, 0), 0x563412u);
  EXPECT_EQ(bitmap.At(0, 0), CurrentButtonColors().face & 0xFFFFFF);
  MakeCommandBitmap(bitmap, 11400);
  // 11400 takes its picture from the same strip, so the second bitmap needed no further load.
  EXPECT_EQ(loads, 1);
  ButtonBitmap untouched;
  MakeCommandBitmap(untouched, 14200);  // component buttons have no strip cell
  MakeCommandBitmap(untouched, 4711);
  EXPECT_TRUE(untouched.pixels.empty());
  // Here the command does have a strip, so the bitmap is overwritten with a transparent image.
  // Commands without a cell, as above, leave the bitmap as it was.
  MakeCommandBitmap(bitmap, 17561);  // strip 609 cannot be loaded: an empty image
  EXPECT_EQ(bitmap.At(0, 0), kTransparentPixel);
  // The source refers to the local loads, so it must be removed before the test returns.
  SetStripSource({});
}

TEST_F(ToolBarSettingsTest, ToolDatRecordsRoundTrip) {
  DockState state;
  state.screen[0] = 1920;
  state.screen[1] = 1080;
  BarRecord dock;
  dock.barId = 59419;
  dock.dockBar = true;
  // Zeros in a dock bar's list are entries of their own and must come back in the same places.
  dock.bars = {0, 14900, 14901, 0, 14902};
  BarRecord emptyDock;
  emptyDock.barId = 59420;
  emptyDock.dockBar = true;
  // A dock bar that holds nothing but a zero is not written, and the summary counts three bars
  // instead of four.
  emptyDock.bars = {0};
  BarRecord floating;
  floating.barId = 14903;
  floating.floating = true;
  floating.horizontal = false;
  floating.pos[0] = 300;
  floating.pos[1] = 200;
  floating.mruWidth = 120;
  BarRecord hidden;
  hidden.barId = 14904;
  hidden.visible = false;
  hidden.docking = true;
  hidden.mruDockId = 59421;
  hidden.mruDock[0] = 1;
  hidden.mruDock[1] = 2;
  hidden.mruDock[2] = 3;
  hidden.mruDock[3] = 4;
  hidden.mruFloatStyle = 0x2000;
  hidden.floatPos[0] = 50;
  hidden.floatPos[1] = 60;
  state.bars = {dock, emptyDock, floating, hidden};

  const std::string text = testing::WrittenBy([&](CProfileFile& f) { return ToolDatSections(f, state); });
  // Apart from BarID, a record lists only what differs from a fresh BarRecord, such as
  // Visible=False but no Visible=True. Numbers are decimal: 0x2000 is written as 8192.
  EXPECT_EQ(text,
            "[BarState-Summary]\r\nBars=3\r\nScreen=1920,1080\r\n\r\n"
            "[BarState]\r\nBarID=59419\r\nBars=5\r\nBar#0=0\r\nBar#1=14900\r\nBar#2=14901\r\nBar#3=0\r\n"
            "Bar#4=14902\r\n\r\n"
            "[BarState]\r\nBarID=14903\r\nHorz=False\r\nFloating=True\r\nPOS=300,200\r\nMRUWidth=120\r\n\r\n"
            "[BarState]\r\nBarID=14904\r\nVisible=False\r\nDocking=True\r\nMRUDockID=59421\r\n"
            "MRUDock=1,2,3,4\r\nMRUFloatStyle=8192\r\nFloatPos=50,60\r\n");

  // The monitor has the size saved in the file, so no position is scaled and the floating bar at
  // 300,200 stays put.
  monitors.areas = {Area(0, 0, 1920, 1080)};
  Services::SetMonitors(&monitors);
  DockState read;
  CProfileFile f;
  ASSERT_EQ(f.OpenMemoryText(text), 0);
  // ToolDatSections both reads and writes, depending on the file's mode; 2 makes it read.
  f.mode = 2;
  ASSERT_EQ(ToolDatSections(f, read), 0);
  EXPECT_EQ(read.expectedBars, 3);
  ASSERT_EQ(read.bars.size(), 3u);
  dock.dockBar = false;  // not a key of the file
  EXPECT_EQ(read.bars[0], dock);
  EXPECT_EQ(read.bars[1], floating);
  EXPECT_EQ(read.bars[2], hidden);
}

// Stands in for the main frame: it returns the state it holds, takes over the state it is given
// and counts both kinds of call.
struct RecordingFrame : IToolDatFrame {
  DockState state;
  int applied = 0, set = 0;
  DockState GetDockState() override { return state; }
  void SetDockState(const DockState& s) override {
    state = s;
    ++set;
  }
  void DockStateApplied() override { ++applied; }
};

TEST_F(ToolBarSettingsTest, ToolDatFileOfTheDataRoot) {
  RecordingFrame frame;
  BarRecord bar;
  bar.barId = 14900;
  bar.visible = false;
  frame.state.bars = {bar};
  // A missing file leaves the default docking; the frame still follows up.
  EXPECT_EQ(ReadToolDat(frame), 0);
  EXPECT_EQ(frame.set, 0);
  EXPECT_EQ(frame.applied, 1);

  Settings().firstInstance = false;
  // Only the first instance may write the file; another one gets -1 and leaves no file behind.
  EXPECT_EQ(WriteToolDat(frame), -1);
  EXPECT_EQ(root.Read("tool.dat"), "");
  Settings().firstInstance = true;
  ASSERT_EQ(WriteToolDat(frame), 0);
  EXPECT_EQ(
      root.Read("tool.dat"),
      "[BarState-Summary]\r\nBars=1\r\nScreen=0,0\r\n\r\n[BarState]\r\nBarID=14900\r\nVisible=False\r\n");
  // Clears the frame's state, so that the bar found afterwards can only come from the file.
  frame.state = DockState();
  EXPECT_EQ(ReadToolDat(frame), 0);
  ASSERT_EQ(frame.state.bars.size(), 1u);
  EXPECT_EQ(frame.state.bars[0], bar);
}

TEST_F(ToolBarSettingsTest, ToolDatScalesAndKeepsFloatingBarsOnTheDesktop) {
  // The second monitor is shorter, so the desktop spans 3840 by 1080 but has a gap at the lower
  // right that belongs to no monitor.
  monitors.areas = {Area(0, 0, 1920, 1080), Area(1920, 0, 3840, 500)};
  Services::SetMonitors(&monitors);
  // The saved screen is half the size of the first monitor, so each position doubles: 100,50
  // becomes 200,100 even for the bar that does not float. Bar 4 goes from 1480,200 to 2960,400.
  // Unknown keys are ignored.
  const std::string text =
      "[BarState-Summary]\r\nBars=4\r\nScreen=960,540\r\n"
      "[BarState]\r\nBarID=1\r\nPOS=100,50\r\nBars=2\r\nBar#0=7\r\nBar#1=8\r\nBar#2=9\r\nBar#10=11\r\n"
      "[BarState]\r\nBarID=2\r\nFloating=True\r\nPOS=-50,1\r\n"
      "[BarState]\r\nBarID=3\r\nFloating=true\r\nPOS=1500,400\r\n"
      "[BarState]\r\nBarID=4\r\nFloating=True\r\nPOS=1480,200\r\nUNKNOWN=1\r\n";
  DockState read;
  CProfileFile f;
  ASSERT_EQ(f.OpenMemoryText(text), 0);
  f.mode = 2;
  // The metrics give the smallest position for a floating bar: x is 4, and y is 4 + 17 = 21, which
  // keeps frame and caption on the desktop. Bar 2, scaled to -100,2, is moved to exactly that
  // point.
  ASSERT_EQ(ToolDatSections(f, read, DesktopFrameMetrics{4, 4, 17}), 0);
  ASSERT_EQ(read.bars.size(), 4u);
  EXPECT_EQ(read.bars[0].pos[0], 200);
  EXPECT_EQ(read.bars[0].pos[1], 100);
  EXPECT_EQ(read.bars[0].bars, (std::vector<std::uint32_t>{7, 8}));  // beyond "Bars" dropped
  EXPECT_EQ(read.bars[1].pos[0], 4);                                 // left of the desktop
  EXPECT_EQ(read.bars[1].pos[1], 21);                                // above it: caption and frame
  // Scaled to (3000, 800): inside the desktop's span but on no monitor, so
  // back to the top-left corner.
  EXPECT_EQ(read.bars[2].pos[0], 4);
  EXPECT_EQ(read.bars[2].pos[1], 21);
  EXPECT_EQ(read.bars[3].pos[0], 2960);  // on the second monitor
  EXPECT_EQ(read.bars[3].pos[1], 400);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The default component buttons as the Component bar shows them: a 320 by 15
// strip on the button face, against a binary PPM in tests/data. Regenerate
// with ORVX_UPDATE_GOLDEN=1 after changing a picture on purpose.
TEST(ComponentButtonPictures, DefaultStripMatchesItsGoldenImage) {
  ScopedServicesReset services;
  // The face colour lies behind the transparent pixels, so it has to be current before the strip
  // is drawn.
  UpdateSystemColors();
  std::array<ButtonImage, kComponentButtonCount> images;
  std::array<std::string, kComponentButtonCount> names;
  ResetComponentButtonsInto(images.data(), names.data());
  ButtonBitmap strip;
  DrawButtonImageStrip(strip, images.data());
  // A binary PPM has a text header and then three bytes per pixel, red first. Red is the low byte
  // of a pixel, hence the shifts by 0, 8 and 16. The strip makes 14 header bytes and 320 * 15 * 3
  // = 14400 colour bytes.
  std::string ppm = "P6\n" + std::to_string(strip.width) + " " + std::to_string(strip.height) + "\n255\n";
  for (std::uint32_t p : strip.pixels) {
    ppm += static_cast<char>(p & 0xFF);
    ppm += static_cast<char>((p >> 8) & 0xFF);
    ppm += static_cast<char>((p >> 16) & 0xFF);
  }
  const std::string path = std::string(ORVX_TEST_DATA) + "/component_buttons.ppm";
  // Only the value 1 rewrites the image. That run is reported as skipped, not passed, because
  // nothing was compared.
  if (const char* update = std::getenv("ORVX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << ppm;
    GTEST_SKIP() << "golden image rewritten";
  }
  const std::string golden = Fixture("component_buttons.ppm");
  // Must stop the test on failure, since the loop below indexes golden by the size of ppm; a
  // missing image arrives here as an empty string.
  ASSERT_EQ(golden.size(), ppm.size());
  // A channel may differ by a small amount (a face colour of another theme
  // rounding); a changed picture differs by far more.
  int off = 0;
  // The casts matter where char is signed: 0x7F and 0x80 differ by 1, but as signed values they
  // would be 255 apart and count as a changed picture.
  for (std::size_t i = 0; i < ppm.size(); ++i)
    off += std::abs(static_cast<unsigned char>(ppm[i]) - static_cast<unsigned char>(golden[i])) > 8 ? 1 : 0;
  EXPECT_EQ(off, 0);
}

}  // namespace
}  // namespace orvx
