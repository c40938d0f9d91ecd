#include "ui/services/autorun/usage_file.h"

#include <strings.h>
#include <sys/utsname.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "catalog/component_type.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/memory_status.h"
#include "core/utilities/small_texts.h"
#include "core/version/program_version.h"
#include "ui/services/autorun/batch_state.h"
#include "core/files/replace_file.h"
#include "ui/settings/settings_file.h"

namespace orvx {
namespace {

// Keys are the file's: FindInFiles and Text stand for two ids each, Tools7
// is listed twice for one id (the second entry never counts).
constexpr std::array<UsageCommand, kUsageCommandCount> kCommands = {{
    {13400, "ORVX"},
    {11400, "New"},
    {57601, "Openfile"},
    {57603, "Savefile"},
    {57604, "Saveas"},
    {18505, "Migrate"},
    {11100, "PathDlg"},
    {18500, "Lbr2Lib"},
    {18502, "Lib2Lbr"},
    {1554, "SaveAsOld"},
    {19600, "Cir2Ckt"},
    {18510, "TouchStoneConvert"},
    {18506, "BOM"},
    {18508, "Protect"},
    {18511, "PCB"},
    {12506, "Revert"},
    {57609, "PrintPreview"},
    {57607, "Print"},
    {18507, "PrintWindow"},
    {57606, "PrintSetup"},
    {1122, "PrintActiveWindow"},
    {18600, "LastLoaded"},
    {18509, "IBIS"},
    {17051, "LoadMCFile"},
    {57643, "Undo"},
    {57644, "Redo"},
    {57635, "Cut"},
    {57634, "Copy"},
    {57637, "Paste"},
    {57632, "Clear"},
    {57642, "SelectAll"},
    {17206, "CopyMDI"},
    {17219, "CopyMDISelect"},
    {17222, "CopyMDItoPictureFile"},
    {17221, "CopyFirstImageToClipBoard"},
    {17223, "CopyEMFtoClipBoard"},
    {12200, "AddPageSchematic"},
    {12201, "AddPageText"},
    {12207, "DeletePage"},
    {12913, "Localize"},
    {1800, "FindInFiles"},
    {17207, "Step"},
    {17208, "Mirror"},
    {17209, "Rotate"},
    {17210, "FlipX"},
    {17211, "FlipY"},
    {296, "Cleanup"},
    {18235, "BuildCommand"},
    {15679, "GraphicObjectProp"},
    {1593, "AttDisplay"},
    {12203, "Tolerance"},
    {314, "ApplyDisplayProp"},
    {15678, "Details"},
    {17224, "MakeMacro"},
    {17450, "Color"},
    {17452, "Font"},
    {17619, "Tofront"},
    {17620, "Toback"},
    {17213, "Find"},
    {17217, "Repeat"},
    {17218, "Replace"},
    {1814, "FindInFiles"},
    {25000, "Components"},
    {14200, "ToolComps"},
    {12411, "FindComponent"},
    {17700, "LastComp"},
    {57650, "Cascade"},
    {57652, "TileV"},
    {57651, "TileH"},
    {57649, "ArrangeIcon"},
    {17305, "MakeMax"},
    {17304, "MakeQuarter"},
    {17303, "MaxMultMon"},
    {18431, "ViewToolBars"},
    {17302, "DefaultMainToolBar"},
    {17506, "PanelView"},
    {17508, "PanelSize"},
    {17509, "WindowTabs"},
    {17504, "ZoomIn"},
    {17505, "ZoomOut"},
    {17669, "Toggletext"},
    {17507, "SplitCirTextH"},
    {17503, "SplitCirTextV"},
    {17501, "NormalCir"},
    {17502, "SPACE_SPLITTERS_EVENLY"},
    {12289, "ComponentEditor"},
    {3136, "CmpTranslate"},
    {12300, "CmpAddPartWizard"},
    {12347, "CmpImportWizard"},
    {17322, "TitleBlockEditor"},
    {20400, "PackageEditor"},
    {17309, "ShapeEditor"},
    {12122, "ShpTranslate"},
    {20640, "Sanity"},
    {17314, "SanityNom"},
    {17306, "Windows"},
    {17317, "GotoFlag"},
    {17330, "Calculator"},
    {18432, "Stbar"},
    {17561, "Select"},
    {17562, "Component"},
    {17563, "Text"},
    {17564, "Wire"},
    {17565, "WireD"},
    {17566, "Bus"},
    {17568, "Line"},
    {17570, "Rectangle"},
    {17571, "Diam"},
    {17569, "Ellipse"},
    {17572, "Arc"},
    {17578, "Pie"},
    {17573, "LeftBrk"},
    {17574, "RightBrk"},
    {17575, "BothBrk"},
    {17579, "Flag"},
    {17576, "Scale"},
    {17577, "Cursor"},
    {17590, "TOOL_PROBE"},
    {17583, "Tag"},
    {17591, "PTag"},
    {17581, "MeasureH"},
    {17582, "MeasureV"},
    {17567, "Help"},
    {17580, "Info"},
    {17592, "Link"},
    {17593, "REGION_ENABLE"},
    {17594, "TITLE_BLOCK"},
    {17584, "Digtrace"},
    {17585, "Digtrace2"},
    {17586, "Graphic"},
    {17587, "Picture"},
    {17588, "PolyClosed"},
    {17600, "PolyOpen"},
    {17400, "Comptext"},
    {17402, "Text"},
    {17403, "Node"},
    {17404, "Nodev"},
    {17405, "Pin"},
    {17401, "CONNWARN"},
    {17421, "GridNone"},
    {17422, "Grid"},
    {17423, "GridBold5"},
    {17424, "GridBold6"},
    {17425, "GridBoldUser"},
    {17426, "GraphPaper"},
    {17408, "Cross"},
    {17406, "Border"},
    {17409, "BorderOne"},
    {17407, "Title"},
    {17453, "Digalllist"},
    {17454, "RenameComponents"},
    {17455, "RenameDefines"},
    {17456, "ResetNodePositions"},
    {17457, "FitToStandardValues"},
    {18411, "Preferences"},
    {18419, "Default Preferences"},
    {18410, "GlobalSettings"},
    {18412, "USERDEF"},
    {18414, "MEASUREDEF"},
    {17541, "Tools1"},
    {17542, "Tools2"},
    {17543, "Tools3"},
    {17544, "Tools4"},
    {17545, "Tools5"},
    {17546, "Tools6"},
    {17547, "Tools7"},
    {17547, "Tools7"},
    {17548, "Tools8"},
    {17549, "Tools9"},
    {17622, "Transient"},
    {17623, "AC"},
    {17624, "DC"},
    {17632, "STABILITY"},
    {17625, "TransientProbe"},
    {17626, "ACProbe"},
    {17627, "DCProbe"},
    {16100, "ActiveFilters"},
    {16470, "PassiveFilters"},
    {17630, "Distortion"},
    {17628, "DynamicAC"},
    {17629, "DynamicDC"},
    {17230, "TransferFunction"},
    {16903, "WC DC"},
    {16902, "WC"},
    {17631, "ImDistortion"},
    {14670, "Slider Add"},
    {14682, "Slider Windows"},
    {17751, "HelpContents"},
    {17752, "HelpSearch"},
    {17753, "HelpSupport"},
    {17754, "Tip"},
    {17755, "New Features"},
    {17850, "Check for Updates"},
    {17756, "About"},
    {17820, "Demo"},
    {16068, "Run"},
    {16067, "Pause"},
    {16069, "Stop"},
    {16071, "Limits"},
    {18899, "Optimize"},
    {18100, "Stepping"},
    {3371, "OPMETHODS"},
    {17292, "Analysisgraph"},
    {14603, "Graph3D"},
    {14600, "Graph3DAdd"},
    {14613, "Graph3DWindows"},
    {14573, "Performance"},
    {14570, "PerformanceAdd"},
    {14583, "PerformanceWindows"},
    {14650, "FFTAdd"},
    {14662, "FFTWindows"},
    {17291, "Analysisoutput"},
    {5400, "StateVar"},
    {18699, "ReduceDataPoints"},
    {18687, "LableWaveform"},
    {14303, "AddWaveformBuffer"},
    {14403, "RetainWaveformBuffer"},
    {9001, "SampleCircuit"},
    {17293, "ExitAnalysis"},
    {17460, "MCOptions"},
    {17371, "MC"},
    {17366, "MCAdd"},
    {17381, "MCWindows"},
    {17170, "MCOutput"},
    {17171, "RemoveAllText"},
    {17172, "AutoScale"},
    {17178, "AutoScaleX"},
    {17281, "Normalize"},
    {17282, "NormalizeMin"},
    {17280, "NormalizeMax"},
    {17642, "Home"},
    {18400, "DataPoints"},
    {18401, "Ruler"},
    {18402, "Tokens"},
    {18403, "XAxis"},
    {18404, "YAxis"},
    {18405, "MinorLog"},
    {18408, "MinorLog25"},
    {18409, "LabelAllMinor"},
    {18406, "BaseLine"},
    {18415, "MarginLine"},
    {18416, "MarginArrow"},
    {18407, "PlusMark"},
    {18047, "HorizontalCursor"},
    {16500, "TrackerCursor"},
    {16503, "TrackerCursorBranchInfo"},
    {16501, "TrackerIntercept"},
    {16502, "TrackerMouse"},
    {18670, "Next"},
    {18672, "Peak"},
    {18673, "Valley"},
    {18674, "High"},
    {18675, "Low"},
    {18676, "Inflection"},
    {18677, "GlobalHigh"},
    {18678, "GlobalLow"},
    {17180, "ShowWatch"},
    {17183, "ShowErrorWindow"},
    {17181, "SingleStep"},
    {17182, "BreakPoint"},
    {24101, "ThumbNail"},
    {24210, "MEASUREMENTS"},
    {24300, "X_SCALING"},
    {24301, "Y_SCALING"},
    {24302, "X_SCALESTHESAME"},
    {18688, "LABEL_DATA_POINTS"},
    {17176, "Envelope"},
    {17177, "CLEAR_ACCUMULATED_PLOTS"},
    {17184, "GotoX"},
    {17185, "GotoY"},
    {17186, "AddLeft"},
    {17187, "AddRight"},
    {17188, "AddDeltah"},
    {17189, "AddDeltav"},
    {17190, "AlignCursors"},
    {17194, "AlignCursorsZ"},
    {17200, "CopyCursorToClipboard"},
    {20218, "SameYScales"},
    {16088, "ProbeRemove"},
    {16002, "ProbeRemoveAll"},
    {16003, "ProbeSeparateAD"},
    {16004, "ProbeOneTrace"},
    {16005, "ProbeManyTraces"},
    {16006, "ProbeSaveAll"},
    {16007, "ProbeSaveVI"},
    {17191, "GotoPerformance"},
    {17195, "GotoBranch"},
    {1121, "Statistics"},
    {15317, "MDL_NEW"},
    {15318, "MDL_OPEN"},
    {15319, "MDL_MERGE"},
    {15341, "MDL_ParsList"},
    {15320, "MDL_SORT"},
    {15312, "MDL_GS"},
    {15313, "MDL_LS"},
    {15316, "MDL_DEFAULT"},
    {15365, "MDL_OPTIMIZEPART"},
    {13401, "More"},
    {13402, "DoStepping"},
    {13403, "DoMonteCarlo"},
    {13404, "HasSTBAR"},
}};

int g_componentCommands = 0;

// Ranges folded into their first id, tested in this order.
struct FoldRange {
  int first, last;
};
constexpr FoldRange kFoldsBeforeComponents[] = {{17700, 17749}, {18600, 18649}, {14573, 14582},
                                                {14932, 14941}, {14962, 14971}, {14652, 14661},
                                                {14672, 14681}, {14603, 14612}, {17371, 17380}};
constexpr FoldRange kFoldsAfterComponents[] = {{14200, 14218}, {14303, 14399}, {14403, 14499}, {9001, 9615}};
constexpr int kComponentCommandBase = 25000;

// Longest line of the file and of the creation line.
constexpr int kMaxUsageLine = 1000;
constexpr std::size_t kMaxCreationLine = 59;

// mm/dd/yy of today.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%y", &local);
  return text;
}

// The first "key : value" line of a /proc text, "" when none.
std::string ProcValue(const char* path, const char* key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && str_trim_blanks(std::string_view(line).substr(0, colon)) == key)
      return std::string(str_trim_blanks(std::string_view(line).substr(colon + 1)));
  }
  return {};
}

// Language and country codes of the user's locale ("en", "US"); the
// system's own names take their place on this platform.
void LocaleNames(std::string& language, std::string& country) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string locale;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t underscore = locale.find('_');
  language = locale.substr(0, underscore);
  country = underscore == std::string::npos ? std::string() : locale.substr(underscore + 1);
}

}  // namespace

const std::array<UsageCommand, kUsageCommandCount>& UsageCommands() { return kCommands; }

UsageRecord& Usage() {
  static UsageRecord record;
  return record;
}

void SetComponentCommandCount(int n) { g_componentCommands = n > 0 ? n : 0; }

int FoldCommandId(int id) {
  for (const FoldRange& r : kFoldsBeforeComponents)
    if (id >= r.first && id <= r.last) return r.first;
  if (id >= kComponentCommandBase && id - kComponentCommandBase < g_componentCommands)
    return kComponentCommandBase;
  for (const FoldRange& r : kFoldsAfterComponents)
    if (id >= r.first && id <= r.last) return r.first;
  return id;
}

void CountCommandUse(int id) {
  if (AutoRunMode() != kAutoRunNone || Services::ReportHost().DemoRunning()) return;
  id = FoldCommandId(id);
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (kCommands[i].id != id) continue;
    ++Usage().counts[i];
    return;
  }
}

void UpdateCircuitStatistics(int analogNodes, int digitalNodes, int level0Components) {
  UsageRecord& u = Usage();
  auto mean = [](double& average, int n, int value) {
    if (n < INT_MAX) average = (value + static_cast<double>(n) * average) / (static_cast<double>(n) + 1.0);
  };
  mean(u.avgAnalogNode, u.runs, analogNodes);
  mean(u.avgDigitalNode, u.runs, digitalNodes);
  mean(u.avgComponentLevel0, u.compRuns, level0Components);
  u.maxAnalogNode = std::max(u.maxAnalogNode, analogNodes);
  u.maxDigitalNode = std::max(u.maxDigitalNode, digitalNodes);
  u.maxComponentLevel0 = std::max(u.maxComponentLevel0, level0Components);
  if (u.runs < INT_MAX) ++u.runs;
  if (u.compRuns < INT_MAX) ++u.compRuns;
}

void ReadUsageFile() {
  UsageRecord& u = Usage();
  u.path = RootFolderPath(kUsageFileName);
  u.creationLine = ("CreationDate=" + Today()).substr(0, kMaxCreationLine);
  CTextFile file;
  if (file.OpenInputText(u.path.c_str()) != 0) return;
  char line[kMaxUsageLine + 1];
  while (file.ReadLine(line, sizeof line, 0) == 0) {
    const char* eq = std::strchr(line, '=');
    if (!eq) continue;
    const std::string key(str_trim_blanks(std::string_view(line, static_cast<std::size_t>(eq - line))));
    const char* value = eq + 1;
    if (strcasecmp(key.c_str(), "CreationDate") == 0) {
      u.creationLine = std::string(line).substr(0, kMaxCreationLine);
      continue;
    }
    struct IntKey {
      const char* name;
      int* target;
    } ints[] = {{"Runs", &u.runs},
                {"CompRuns", &u.compRuns},
                {"MaxAnalogNode", &u.maxAnalogNode},
                {"MaxDigitalNode", &u.maxDigitalNode},
                {"MaxComponentLevel0", &u.maxComponentLevel0}};
    struct DoubleKey {
      const char* name;
      double* target;
    } doubles[] = {{"AvgAnalogNode", &u.avgAnalogNode},
                   {"AvgDigitalNode", &u.avgDigitalNode},
                   {"AvgComponentLevel0", &u.avgComponentLevel0}};
    static const char* const kIgnored[] = {"UserName", "CompanyName", "LastDate", "WindowsVersion",
                                           "Screen",   "Processor",   "Devices",  "Version",
                                           "Language", "Country"};
    bool known = false;
    for (const IntKey& k : ints)
      if (!known && strcasecmp(key.c_str(), k.name) == 0) {
        *k.target = static_cast<int>(std::strtol(value, nullptr, 10));
        known = true;
      }
    for (const DoubleKey& k : doubles)
      if (!known && strcasecmp(key.c_str(), k.name) == 0) {
        *k.target = std::atof(value);
        known = true;
      }
    for (const char* name : kIgnored) known = known || strcasecmp(key.c_str(), name) == 0;
    if (known) continue;
    if (strncasecmp(key.c_str(), "COMP_", 5) == 0) {
      const int type = FindDefinitionByName(key.substr(5));
      if (type > 0 && type < kUsageComponentTypes)
        u.componentCounts[static_cast<std::size_t>(type)] = static_cast<int>(std::strtol(value, nullptr, 10));
      continue;
    }
    const char* name = strcasecmp(key.c_str(), "OV5") == 0 ? "ORVX" : key.c_str();
    for (std::size_t i = 0; i < kCommands.size(); ++i)
      if (strcasecmp(kCommands[i].key, name) == 0) {
        u.counts[i] = static_cast<int>(std::strtol(value, nullptr, 10));
        break;
      }
  }
  file.Close();
}

int WriteUsageFile() {
  UsageRecord& u = Usage();
  if (u.path.empty()) return 0;
  const SettingsState& s = Settings();
  CTextFile file;
  file.quietOutput = 1;
  const int rc = ReplaceFileWith(u.path, file, [&] {
    file.Printf("Version=Orvane %s (%s bit)\n", kProgramVersion, sizeof(void*) == 8 ? "64" : "32");
    file.Printf("UserName=%s\n", s.userName.c_str());
    file.Printf("CompanyName=%s\n", s.companyName.c_str());
    file.Printf("%s\n", u.creationLine.c_str());
    file.Printf("LastDate=%s\n", Today().c_str());
    file.Printf("ExeDate=%s\n", __DATE__);
    utsname system{};
    if (uname(&system) == 0) file.Printf("WindowsVersion=%s %s\n", system.sysname, system.release);
    const std::vector<MonitorArea> monitors = Services::Monitors().Monitors();
    const int width = monitors.empty() ? 0 : monitors.front().bounds.right - monitors.front().bounds.left;
    const int height = monitors.empty() ? 0 : monitors.front().bounds.bottom - monitors.front().bounds.top;
    file.Printf("Screen=%d %d\n", width, height);
    file.Printf("Monitors=%d\n", static_cast<int>(monitors.size()));
    // Displays here are true-colour: no hardware palette.
    file.Printf("Uses Palette=False\n");
    file.Printf("Processor=%d\n", std::atoi(ProcValue("/proc/cpuinfo", "cpu family").c_str()));
    MemoryStatus memory;
    std::string ram;
    if (GetMemoryStatus(&memory)) FormatByteSize(ram, memory.totalPhys);
    file.Printf("RAM=%s\n", ram.c_str());
    std::string language, country;
    LocaleNames(language, country);
    file.Printf("Language=%s\n", language.c_str());
    file.Printf("Country=%s\n", country.c_str());
    file.Printf("Runs=%d\n", u.runs);
    file.Printf("MaxAnalogNode=%d\n", u.maxAnalogNode);
    file.Printf("AvgAnalogNode=%g\n", u.avgAnalogNode);
    file.Printf("MaxDigitalNode=%d\n", u.maxDigitalNode);
    file.Printf("AvgDigitalNode=%g\n", u.avgDigitalNode);
    file.Printf("CompRuns=%d\n", u.compRuns);
    file.Printf("MaxComponentLevel0=%d\n", u.maxComponentLevel0);
    file.Printf("AvgComponentLevel0=%g\n", u.avgComponentLevel0);
    for (std::size_t i = 0; i < kCommands.size(); ++i)
      if (u.counts[i] != 0) file.Printf("%s=%d\n", kCommands[i].key, u.counts[i]);
    for (int type = 1; type < kUsageComponentTypes; ++type) {
      const int count = u.componentCounts[static_cast<std::size_t>(type)];
      if (count != 0) file.Printf("COMP_%s=%d\n", ComponentTypeRow(type).name, count);
    }
    return file.status;
  });
  u.path.clear();
  return rc;
}

}  // namespace orvx
