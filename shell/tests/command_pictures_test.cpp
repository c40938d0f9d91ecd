// The program's own button pictures: every command with a built-in image
// draws one (a blank button would look like a gap in its bar), and the main
// bars' pictures can be told apart.
#include "shell/bars/command_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/commands/command_table.h"
#include "shell/bars/button_images.h"

namespace orvx {
namespace {

class CommandPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCommandTable();
    InstallProgramStrips();
  }
  void TearDown() override {
    SetStripSource({});
    InstallCommandRows({});
  }
};

TEST_F(CommandPicturesTest, EveryBuiltInImageIsDrawnAndTheMainBarsDiffer) {
  const std::uint32_t face = CurrentButtonColors().face & 0xFFFFFF;
  std::map<std::vector<std::uint32_t>, std::string> mainBarPictures;
  int drawn = 0;
  for (const CommandDef& row : CommandTable()) {
    if (row.bitmapId == 0 || IsComponentButton(row.id)) continue;
    ButtonBitmap bitmap;
    MakeCommandBitmap(bitmap, row.id);
    ASSERT_EQ(bitmap.pixels.size(), 240u) << row.keyword;
    int marks = 0;
    for (std::uint32_t p : bitmap.pixels) {
      EXPECT_NE(p, kTransparentPixel) << row.keyword;
      marks += (p & 0xFFFFFF) != face;
    }
    // The strip loader masks the first pixel's colour: it is the face.
    EXPECT_EQ(bitmap.At(0, 0) & 0xFFFFFF, face) << row.keyword;
    EXPECT_GE(marks, 12) << row.keyword << " draws next to nothing";
    ++drawn;
    if (!(row.toolBits & kToolMainBarButton)) continue;
    const auto [it, added] = mainBarPictures.emplace(bitmap.pixels, row.keyword);
    EXPECT_TRUE(added) << row.keyword << " looks like " << it->second;
  }
  EXPECT_GT(drawn, 400);
  if (const char* dump = std::getenv("ORVX_DUMP_STRIP")) {
    for (int strip : {600, 609}) {
      ButtonBitmap words;
      ASSERT_TRUE(LoadCommandBitmap(words, strip));
      const std::string path = std::string(dump) + "_" + std::to_string(strip) + ".ppm";
      FILE* f = std::fopen(path.c_str(), "wb");
      std::fprintf(f, "P6 %d %d 255\n", words.width, words.height);
      for (std::uint32_t p : words.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p >> 16)};
        std::fwrite(rgb, 1, 3, f);
      }
      std::fclose(f);
    }
  }
}

// The window bars' editing tools, views and run controls have pictures of
// their own, none like another.
TEST_F(CommandPicturesTest, TheWindowBarsToolsAreToldApart) {
  const std::set<std::string> tools = {"SELECT",
                                       "COMP",
                                       "TEXT",
                                       "WIRE",
                                       "WIRED",
                                       "BUS",
                                       "GRAPHIC",
                                       "LINE",
                                       "ELLIPSE",
                                       "RECT",
                                       "DIAM",
                                       "ARC",
                                       "PIE",
                                       "FLAG",
                                       "INFO",
                                       "ZOOMIN",
                                       "ZOOMOUT",
                                       "GRID",
                                       "ROTATE",
                                       "FLIPY",
                                       "FLIPX",
                                       "MIRROR",
                                       "PROPERTY",
                                       "CURSOR",
                                       "SCALE",
                                       "START",
                                       "STOP",
                                       "PAUSE",
                                       "RESUME",
                                       "DATAPTS",
                                       "PEAK",
                                       "VALLEY",
                                       "COLOR",
                                       "FONT",
                                       "NODE",
                                       "PIN",
                                       "PROBE",
                                       "LEFTBRK",
                                       "RIGHTBRK",
                                       "BOTHBRK",
                                       "META",
                                       "LINK",
                                       "BORDER",
                                       "STEP",
                                       "CROSS",
                                       "TITLE_BLOCK",
                                       "NODEV",
                                       "CURRENT",
                                       "POWER",
                                       "REPEAT",
                                       "REPLACE",
                                       "MODEL",
                                       "AUTOSCALE",
                                       "RESTORESCALE",
                                       "TOKENS",
                                       "RULER",
                                       "HORIZCUR",
                                       "FILESAVEASOLD",
                                       "BOM",
                                       "FILEPCB",
                                       "HELP_SPICE",
                                       "REGION_ENABLE",
                                       "DIGTRC",
                                       "DIGTRC2",
                                       "DIGALL",
                                       "BUILD_COMMAND",
                                       "GRIDTEXT",
                                       "COMPTEXT",
                                       "MEASURED",
                                       "TOFRONT",
                                       "TOBACK",
                                       "PAGEADD",
                                       "PAGEDEL",
                                       "ALIGNLEFT",
                                       "ALIGNRIGHT",
                                       "ALIGNTOP",
                                       "ALIGNBOTTOM",
                                       "ENABLE",
                                       "DISABLE",
                                       "POLYCLOS",
                                       "MEASUREH",
                                       "MEASUREV",
                                       "TAG",
                                       "PTAG",
                                       "PLUS",
                                       "XAXIS",
                                       "YAXIS",
                                       "MINORLOG",
                                       "LOG25",
                                       "BASELINE",
                                       "HIGH",
                                       "LOW",
                                       "NEXT",
                                       "INFLECTN",
                                       "GOTOX",
                                       "GOTOY",
                                       "TOP",
                                       "BOTTOM",
                                       "TOUCHSTONE",
                                       "LIB2LBR",
                                       "GOTOBRACE",
                                       "CUTTOENDOFLINE",
                                       "LOWERCASE",
                                       "UPPERCASE",
                                       "TOLERANCE",
                                       "UPLEVEL",
                                       "GOTOPERF",
                                       "GOTOBRNC",
                                       "NEXTIN",
                                       "GHIGH",
                                       "GLOW",
                                       "ENXSCALE",
                                       "ENYSCALE",
                                       "SELNEXT",
                                       "TOGGLEMODE",
                                       "REMOVEALLTEXT",
                                       "NORMALIZE",
                                       "NORMALIZE_MIN",
                                       "NORMALIZE_MAX",
                                       "ADD_TAG_LEFT",
                                       "ADD_TAG_RIGHT",
                                       "ADD_HORZ_TAG",
                                       "ADD_VERT_TAG",
                                       "ALIGN_CURSORS",
                                       "CURSORTOCLIPBOARD",
                                       "TRACKER_CURSOR",
                                       "SPLITCIRTEXTH",
                                       "SPLITCIRTEXTV",
                                       "SPACE_SPLITTERS_EVENLY",
                                       "NORMALCIR",
                                       "LABEL_WAVEFORM",
                                       "LABEL_DATA_POINTS",
                                       "ENVELOPE",
                                       "SAMEYSCALES",
                                       "KEEPXSCALESTHESAME",
                                       "CURVEFIT",
                                       "SHOWWATCH",
                                       "BP",
                                       "AUTOSCALEX",
                                       "LABELALLMINOR",
                                       "CONDITIN",
                                       "CONNWARN",
                                       "BORDERONE",
                                       "TITLE",
                                       "RUBBER",
                                       "CIR_MAKEMACRO",
                                       "CLEARCUTWIRE",
                                       "CLIPBOARDCIRPAGE2BMM",
                                       "FINDCOMP",
                                       "CIR2CKT",
                                       "ATTDISP",
                                       "PAGEADDTEXT",
                                       "ADDSECTION",
                                       "AUTOSCALECIR",
                                       "GOTOFLAG",
                                       "DM_LAST",
                                       "DM_RMS",
                                       "DM_AVG",
                                       "DM_PEAK",
                                       "GRID_NONE",
                                       "GRID_NORMAL",
                                       "GRID_BOLD_5",
                                       "GRID_BOLD_6",
                                       "GRID_BOLD_USER",
                                       "GRAPH_PAPER",
                                       "RENAMEDEFINE",
                                       "RENAMECMP",
                                       "ATTALIGN",
                                       "RESETNODEPOS",
                                       "FIT2STANDARD",
                                       "NODESNAP",
                                       "MOVETEXT",
                                       "TEXTINC",
                                       "TOGGLETEXT",
                                       "G3D_CONTOUR",
                                       "G3D_XVIEW",
                                       "G3D_YVIEW",
                                       "G3D_ZVIEW",
                                       "G3D_XUP",
                                       "G3D_YUP",
                                       "G3D_ZUP",
                                       "G3D_XDOWN",
                                       "G3D_YDOWN",
                                       "G3D_ZDOWN",
                                       "ADDMDL",
                                       "ALIGN_CURSORSZ",
                                       "AOUTPUT",
                                       "CLEAR_ACCUMULATED",
                                       "LBR2LIB",
                                       "MARGINARROW",
                                       "MARGINLINE",
                                       "MCSTATIS",
                                       "PDELETE_ALL_PLOTS",
                                       "PKEY",
                                       "TRACKER_CURSOR_BRANCHINFO",
                                       "TRACKER_INTERCEPT",
                                       "TRACKER_MOUSE",
                                       "WAVEFORMBUFFER",
                                       "WFB_ADD_TO_LIMITS",
                                       "MDL_FIRSTPART",
                                       "MDL_PREVPART",
                                       "MDL_NEXTPART",
                                       "MDL_LASTPART",
                                       "MDL_FIRSTGRAPH",
                                       "MDL_PREVGRAPH",
                                       "MDL_NEXTGRAPH",
                                       "MDL_LASTGRAPH",
                                       "MDL_ADDGRAPH",
                                       "MDL_DELETEGRAPH",
                                       "MDL_EDITDGRAPH",
                                       "MDL_ORDERGRAPH",
                                       "MDL_ALLGRAPHS",
                                       "MDL_ONEATATIME",
                                       "MDL_DELETEPART",
                                       "MDL_CREATE_PART",
                                       "MDL_CREATE_ALL_PARTS",
                                       "MDL_OPTIMIZEPART",
                                       "MDL_OPTIMIZEPART_ALLGRAPH",
                                       "MDL_OPTIMIZEALL",
                                       "MDL_INITPART",
                                       "MDL_INITPART_ALLGRAPH",
                                       "MDL_INITOPTALL",
                                       "MDL_SORT",
                                       "MDL_STEP",
                                       "MDL_TOSPICE",
                                       "MDL_CHANGECOREUNITS",
                                       "MDL_PARTSLIST",
                                       "MDL_SAVEPARTTO_TEMPLATE_LIB",
                                       "MDL_EDIT_TEMPLATE_LIB",
                                       "MDL_TEMPLATE_LIB",
                                       "MDL_SPECIAL_PASTE",
                                       "MDL_DELETEDATA",
                                       "MDL_FILLDATA",
                                       "MDL_IMPORT",
                                       "MDL_EXPORT",
                                       "MDL_AUTOSCALE",
                                       "MDL_MANUALSCALE",
                                       "MDL_CHANGEPOLARITY",
                                       "MDL_GS",
                                       "MDL_LS",
                                       "MDL_DEFAULT",
                                       "MDL_LOCAL_ALL_GRAPHS",
                                       "MDL_LOCAL_SAME_GRAPH",
                                       "MDL_LOG_ALL_GRAPHS",
                                       "MDL_LOG_SAME_GRAPHS",
                                       "MDL_USER",
                                       "MDL_DIODE",
                                       "MDL_NPN",
                                       "MDL_PNP",
                                       "MDL_NMOS",
                                       "MDL_PMOS",
                                       "MDL_NJFET",
                                       "MDL_PJFET",
                                       "MDL_OPAMP",
                                       "MDL_CORE"};
  std::map<std::vector<std::uint32_t>, std::string> seen;
  for (const CommandDef& row : CommandTable()) {
    if (!tools.count(row.keyword) || row.bitmapId == 0) continue;
    ButtonBitmap bitmap;
    MakeCommandBitmap(bitmap, row.id);
    const auto [it, added] = seen.emplace(bitmap.pixels, row.keyword);
    EXPECT_TRUE(added || it->second == row.keyword) << row.keyword << " looks like " << it->second;
  }
  EXPECT_EQ(seen.size(), tools.size());
}

TEST_F(CommandPicturesTest, NoStripForAnIdThatNoRowNames) {
  ButtonBitmap words;
  EXPECT_FALSE(ProgramStripWords(4711, words));
  EXPECT_TRUE(ProgramStripWords(600, words));
  EXPECT_EQ(words.width, 16 * 222);
  EXPECT_EQ(words.height, 15);
}

}  // namespace
}  // namespace orvx
