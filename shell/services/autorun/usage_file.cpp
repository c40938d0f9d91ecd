#include "shell/services/autorun/usage_file.h"

#include <strings.h>
#include <sys/utsname.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "catalog/component_type.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/memory_status.h"
#include "core/utilities/small_texts.h"
#include "core/version/program_version.h"
#include "shell/services/autorun/batch_state.h"
#include "core/files/replace_file.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

// The file's counts in file order. A command of the table is counted under
// its row's usage key; the other counts (folded ranges, run facts) carry
// their key here. FindInFiles and Text stand for two ids each, Tools7 is
// listed twice for one id (the second entry never counts).
struct UsageSlot {
  int id;
  const char* key = nullptr;  // null: the row's usage key
};
constexpr UsageSlot kSlots[] = {
    {13400, "ORVX"},
    {kCmdFileNew},
    {kCmdFileOpen},
    {kCmdFileSave},
    {kCmdFileSaveAs},
    {kCmdFileMigrate},
    {kCmdPaths},
    {kCmdLibraryToText},
    {kCmdLib2Lbr},
    {kCmdFileOldSave},
    {kCmdSPICESubcktExport},
    {kCmdTouchstoneConvert},
    {kCmdBillOfMaterials},
    {kCmdFilePassword},
    {kCmdPcbNetlist},
    {kCmdFileRevert},
    {kCmdPrintPreview},
    {kCmdPrint},
    {kCmdPrintWindow},
    {kCmdPrintSetup},
    {kCmdPrintwindow},
    {18600, "LastLoaded"},
    {kCmdIbisTranslator},
    {kCmdLoadMonteCarloFile},
    {kCmdUndo},
    {kCmdRedo},
    {kCmdCut},
    {kCmdCopy},
    {kCmdPaste},
    {kCmdClear},
    {kCmdSelectAll},
    {kCmdClipboardBitmap},
    {kCmdClipboardBitmapSelect},
    {kCmdPictureFile},
    {kCmdClipboardWmf},
    {kCmdClipboardEmf},
    {kCmdAddSchematicPage},
    {kCmdAddTextPage},
    {kCmdDeletePage},
    {kCmdLocalize},
    {kCmdFindInFiles},
    {kCmdStep},
    {kCmdMirror},
    {kCmdRotate},
    {kCmdFlipX},
    {kCmdFlipY},
    {kCmdFileCleanup},
    {kCmdBuildCommand},
    {kCmdGraphicProperties},
    {kCmdAttDisp},
    {kCmdTolerances},
    {kCmdAlignAttributes},
    {kCmdProperty},
    {kCmdMakeMacro},
    {kCmdColor},
    {kCmdPlotFont},
    {kCmdToFront},
    {kCmdToBack},
    {kCmdMdlFind},
    {kCmdRepeat},
    {kCmdReplaceText},
    {1814, "FindInFiles"},
    {25000, "Components"},
    {kCmdComponentButton01},
    {kCmdFindComponent},
    {17700, "LastComp"},
    {kCmdCascade},
    {kCmdTileVertically},
    {kCmdTileLayout},
    {kCmdArrangeIcons},
    {kCmdMakeMax},
    {kCmdMakeQuarter},
    {kCmdMakeMaxMultiple},
    {kCmdMainToolBars},
    {kCmdDefaultMainToolBars},
    {kCmdPanel},
    {kCmdPanelScale},
    {kCmdWindowTabs},
    {kCmdZoomIn},
    {kCmdZoomOut},
    {kCmdToggleText},
    {kCmdSplitRow},
    {kCmdSplitColumn},
    {kCmdCollapsePanels},
    {kCmdEqualisePanels},
    {kCmdComponentEditor},
    {3136, "CmpTranslate"},
    {kCmdAddPartWizard},
    {kCmdImportWizard},
    {kCmdTitleBlockEditor},
    {kCmdPackageEditor},
    {kCmdShapeEditor},
    {kCmdShapeSaveInVersion},
    {kCmdSanityLimits},
    {kCmdSanityCheck},
    {kCmdWindows},
    {kCmdGoToFlag},
    {kCmdCalc},
    {kCmdToggleStatusBar},
    {kCmdSelect},
    {kCmdComponent},
    {kCmdText},
    {kCmdWire},
    {kCmdWireDiagonal},
    {kCmdBus},
    {kCmdLine},
    {kCmdRect},
    {kCmdDiam},
    {kCmdEllipse},
    {kCmdArc},
    {kCmdPie},
    {kCmdLeftBrk},
    {kCmdRightBrk},
    {kCmdBothBrk},
    {kCmdFlag},
    {kCmdScale},
    {kCmdCursor},
    {kCmdProbe},
    {kCmdTag},
    {kCmdPTag},
    {kCmdMeasureH},
    {kCmdMeasureV},
    {kCmdHelp},
    {kCmdPanelComponentInfo},
    {kCmdLink},
    {kCmdRegionEnable},
    {kCmdTitleBlockTool},
    {kCmdDigTrc},
    {kCmdDigTrc2},
    {kCmdGraphic},
    {kCmdPictureTool},
    {kCmdPolyClosedTool},
    {kCmdPolyOpenTool},
    {kCmdCompText},
    {kCmdGridTextShown},
    {kCmdNodeNumbers},
    {kCmdNodeVoltages},
    {kCmdPinConnections},
    {kCmdConnWarn},
    {kCmdGridNone},
    {kCmdGridNormal},
    {kCmdGridBold5},
    {kCmdGridBold6},
    {kCmdGridBoldUser},
    {kCmdGraphPaper},
    {kCmdCrossHair},
    {kCmdBorder},
    {kCmdBorderSingle},
    {kCmdTitleBlock},
    {kCmdPathDelayAll},
    {kCmdRenameComponents},
    {kCmdRenameDefines},
    {kCmdResetNodePositions},
    {kCmdFit},
    {kCmdPreferences},
    {kCmdDefaultPreferences},
    {kCmdGlobalSettings},
    {kCmdUserDefinitions},
    {kCmdMeasurementDefinitions},
    {kCmdComponentPalette1},
    {kCmdComponentPalette2},
    {kCmdComponentPalette3},
    {kCmdComponentPalette4},
    {kCmdComponentPalette5},
    {kCmdComponentPalette6},
    {kCmdComponentPalette7},
    {kCmdComponentPalette7},
    {kCmdComponentPalette8},
    {kCmdComponentPalette9},
    {kCmdTransient},
    {kCmdAC},
    {kCmdDC},
    {kCmdStability},
    {kCmdProbeTransient},
    {kCmdProbeAC},
    {kCmdProbeDC},
    {kCmdActiveFilters},
    {kCmdPassiveFilters},
    {kCmdHarmonicDistortion},
    {kCmdDynamicAC},
    {kCmdDynamicDC},
    {kCmdTransferFunction},
    {kCmdWorstCaseAnalysis},
    {kCmdWorstCaseOfAnalysis},
    {kCmdImDistortion},
    {kCmdSliderAdd},
    {kCmdSliderWindows},
    {kCmdContents},
    {kCmdSearchHelp},
    {kCmdSupport},
    {kCmdTipOfTheDay},
    {kCmdNewFeatures},
    {kCmdCheckForUpdates},
    {kCmdDemoAbout},
    {kCmdGeneralDemo},
    {kCmdRunPlot},
    {kCmdPausePlotView},
    {kCmdStopPlot},
    {kCmdOpenLimits},
    {kCmdOptimize},
    {kCmdSteppingDialog},
    {kCmdOperatingPointMethods},
    {kCmdAnalysisPlot},
    {14603, "Graph3D"},
    {kCmdAddGraph3D},
    {kCmdGraph3DList},
    {14573, "Performance"},
    {kCmdAddPerformancePlot},
    {kCmdPerformancePlots},
    {kCmdAddFFTWindow},
    {kCmdFFTWindowList},
    {kCmdNumericOutput},
    {kCmdStateVariablesEditor},
    {kCmdPlotEvery},
    {kCmdLabelWaveform},
    {14303, "AddWaveformBuffer"},
    {14403, "RetainWaveformBuffer"},
    {9001, "SampleCircuit"},
    {kCmdExitAnalysis},
    {kCmdMonteCarloOptions},
    {17371, "MC"},
    {kCmdMonteCarloAdd},
    {kCmdMonteCarloList},
    {kCmdMonteCarloStatistics},
    {kCmdRemoveAllText},
    {kCmdAutoScale},
    {kCmdAutoScaleX},
    {kCmdNormalizeAtCursor},
    {kCmdNormalizeMin},
    {kCmdNormalizeMax},
    {kCmdG3DResetView},
    {kCmdDataPoints},
    {kCmdRuler},
    {kCmdTokens},
    {kCmdXAxis},
    {kCmdYAxis},
    {kCmdG3DMinorLog},
    {kCmdG3DLog25},
    {kCmdLabelAllMinor},
    {kCmdBaseLine},
    {kCmdMarginLine},
    {kCmdMarginArrow},
    {kCmdPlusMarks},
    {kCmdHorizontalCursor},
    {kCmdTrackerCursor},
    {kCmdTrackerBranchInfo},
    {kCmdTrackerIntercept},
    {kCmdTrackerMouse},
    {kCmdCursorNext},
    {kCmdCursorModePeak},
    {kCmdCursorModeValley},
    {kCmdCursorModeHigh},
    {kCmdCursorModeLow},
    {kCmdCursorModeInflection},
    {kCmdCursorModeGlobalHigh},
    {kCmdCursorGlobalLow},
    {kCmdShowWatch},
    {kCmdToggleErrorBar},
    {kCmdAnimate},
    {kCmdBreakpoints},
    {kCmdThumbnail},
    {kCmdMeasurements},
    {kCmdEnableXScale},
    {kCmdEnableYScale},
    {kCmdKeepXScalesTheSame},
    {kCmdLabelDataPoints},
    {kCmdAddEnvelope},
    {kCmdClearAccumulated},
    {kCmdGotoX},
    {kCmdGotoY},
    {kCmdAddTagLeft},
    {kCmdAddTagRight},
    {kCmdAddHorizontalTag},
    {kCmdAddVerticalTag},
    {kCmdAlignCursors},
    {kCmdAlignCursorsToggle},
    {kCmdG3DCursorToClipboard},
    {kCmdSameYScales},
    {kCmdProbeDeletePlots},
    {kCmdDeleteAllProbePlots},
    {kCmdProbeSeparate},
    {kCmdOneCurve},
    {kCmdManyCurves},
    {kCmdSaveAllStates},
    {kCmdSaveVoltagesAndCurrents},
    {kCmdGotoPerformance},
    {kCmdGotoBranch},
    {kCmdStatistics},
    {kCmdMdlNewDocument},
    {kCmdMdlOpenDocuments},
    {kCmdMdlMerge},
    {kCmdMdlPartsList},
    {kCmdMdlSort},
    {kCmdMdlGs},
    {kCmdMdlLs},
    {kCmdMdlDefault},
    {kCmdMdlOptimizePart},
    {13401, "More"},
    {13402, "DoStepping"},
    {13403, "DoMonteCarlo"},
    {13404, "HasSTBAR"},
};
static_assert(std::size(kSlots) == kUsageCommandCount);

const std::array<UsageCommand, kUsageCommandCount>& CommandList() {
  static const std::array<UsageCommand, kUsageCommandCount> list = [] {
    std::array<UsageCommand, kUsageCommandCount> made{};
    for (std::size_t i = 0; i < made.size(); ++i) {
      const UsageSlot& slot = kSlots[i];
      const CommandDef* row = slot.key ? nullptr : FindProgramCommand(slot.id);
      made[i] = {slot.id, slot.key ? slot.key : row ? row->usageKey : ""};
    }
    return made;
  }();
  return list;
}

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

const std::array<UsageCommand, kUsageCommandCount>& UsageCommands() { return CommandList(); }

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
  for (std::size_t i = 0; i < UsageCommands().size(); ++i) {
    if (UsageCommands()[i].id != id) continue;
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
    for (std::size_t i = 0; i < UsageCommands().size(); ++i)
      if (strcasecmp(UsageCommands()[i].key, name) == 0) {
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
    for (std::size_t i = 0; i < UsageCommands().size(); ++i)
      if (u.counts[i] != 0) file.Printf("%s=%d\n", UsageCommands()[i].key, u.counts[i]);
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
