#include "shell/prefs/preference_options.h"

#include "catalog/program_globals.h"
#include "core/services/services.h"
#include "shell/prefs/default_records.h"
#include "shell/settings/settings_file.h"

namespace orvx {

const char* const kDefaultFileLink = "https://www.google.com/search?q=\"%s\"+\"data sheet\"";

namespace {

std::array<PreferenceOption, kPreferenceOptionCount> g_table;
int g_count = 0;

struct Filler {
  int n = 0;
  std::int32_t group = 0;
  PreferenceOption& Next(std::int32_t type, std::int32_t control, void* target, const char* key) {
    PreferenceOption& row = g_table[static_cast<std::size_t>(n++)];
    row = PreferenceOption();
    row.group = group;
    row.type = type;
    row.controlId = control;
    row.target = target;
    row.key = key;
    return row;
  }
  void Check(const char* key, std::int32_t control, std::int32_t* target, std::int32_t def) {
    Next(kPrefCheck, control, target, key).defaultInt = def;
  }
  void Integer(const char* key, std::int32_t control, std::int32_t* target, std::int32_t def) {
    Next(kPrefInteger, control, target, key).defaultInt = def;
  }
  void Text(const char* key, std::int32_t control, std::string* target, const char* def,
            std::int32_t maxLength) {
    PreferenceOption& row = Next(kPrefText, control, target, key);
    row.defaultText = def;
    row.maxLength = maxLength;
  }
};

void FillTable() {
  PreferenceVariables& p = Preferences();
  SettingsState& s = Settings();
  Filler f;
  f.group = kPrefGroupGeneral;
  f.Check("Time Stamp", 19715, &p.timeStamp, 0);
  f.Check("Date Stamp", 19716, &p.dateStamp, 0);
  f.Check("Sound", 19701, &p.sound, 1);
  f.Check("SoundIllegalOperation", 19699, &p.soundIllegalOperation, 1);
  f.Check("SoundFinishedRun", 19700, &p.soundFinishedRun, 1);
  f.Check("Print Background", 19709, &p.printBackground, 0);
  f.Check("Use Bitmaps In Menus", 19702, &p.bitmapsInMenus, 0);
  f.Check("Add Parentheses To Define", 19703, &p.parenthesesToDefine, 1);
  f.Check("Component Menu Shape Display", 19735, &p.componentMenuShapes, 1);
  f.Check("Sort Model Parameters", 19742, &p.sortModelParameters, 1);
  f.Check("Show Full Paths Title", 19738, &p.fullPathsInTitle, 1);
  f.Check("Show Full Paths Menu", 19744, &p.fullPathsInMenu, 1);
  f.Check("Help File on Top", 19746, &p.helpOnTop, 0);
  f.Check("Bold Group Names", 19748, &p.boldGroupNames, 0);
  f.Check("EMF Transparent", 19722, &p.emfTransparent, 0);
  f.Check("Auto Load Last Files", 19750, &s.reopenFiles, 1);
  f.Integer("Auto Load Last Files Size", 19753, &s.documentLimit, 10);
  PreferenceOption& warningTime = f.Next(kPrefReal, 19726, &p.warningTime, "Warning Time");
  warningTime.defaultReal = 3;
  warningTime.minimum = 0;
  warningTime.maximum = 30;
  warningTime.format = "%.5g";
  f.Integer(nullptr, 19725, &p.recentFilesSize, 30);
  f.Integer(nullptr, 19731, &p.recentComponentsSize, 10);
  f.Text(nullptr, 19733, &s.userName, nullptr, 256);
  f.Text(nullptr, 19734, &s.companyName, nullptr, 256);
  f.Integer("Component Menu Height", 19717, &p.componentMenuHeight, 0);

  f.group = kPrefGroupAnalysis;
  f.Check("Analysis Select Mode", 19708, &p.analysisSelectMode, 0);
  f.Check("Add DC Path To Ground", 19713, &p.addDcPathToGround, 0);
  f.Check("Inertial Cancellation", 19711, &p.inertialCancellation, 1);
  f.Check("Select Wavefrom Color", 19723, &p.selectWaveformColor, 1);
  f.Check("Smart Entry", 19745, &p.smartEntry, 1);
  f.Check("Analysis On Top", 19727, &p.analysisOnTop, 1);
  f.Check("Analysis Progress Bar", 19728, &p.analysisProgressBar, 0);
  f.Check("Macro DrillDown", 19743, &p.macroDrillDown, 1);
  f.Check("Convergence Assist", 19720, &p.convergenceAssist, 1);
  f.Check("Dynamic Auto Run", 19732, &p.dynamicAutoRun, 1);
  f.Integer("Derivative Threshold", 19712, &p.derivativeThreshold, 10000);
  f.Integer("Data Point Buffer Size", 19747, &p.dataPointBufferSize, 10);
  f.Check("Smoothing", 19751, &p.smoothing, 0);
  f.Text("Smoothing_Fraction", 19752, &p.smoothingFraction, ".1", -1);

  f.group = kPrefGroupCircuit;
  f.Check("CIR Select Mode", 19706, &p.cirSelectMode, 0);
  f.Check("CIR Text Increment", 19705, &p.cirTextIncrement, 1);
  f.Check("Component Cursor", 19714, &p.componentCursor, 1);
  f.Check("CIR Node Snap", 19721, &p.cirNodeSnap, 1);
  f.Check("CIR RubberBanding", 19710, &p.cirRubberBanding, 0);
  f.Check("Block Select Flag", 19719, &p.blockSelect, 1);
  f.Check("Show Model Page", 19707, &p.showModelPage, 0);
  f.Check("Automatically Add Opamp Power Supplies", 19718, &p.addOpampSupplies, 1);
  f.Check("CIR Node Highlight Flag", 19736, &p.cirNodeHighlight, 1);
  f.Check("CIR ComponentImport", 19737, &p.cirComponentImport, 1);
  f.Check("CIR ElementInfo", 19739, &p.cirElementInfo, 1);
  f.Check("CIR ExpandedElementInfo", 19741, &p.cirExpandedElementInfo, 1);
  f.Check("CIR Copy and Paste Models", 19740, &p.cirCopyPasteModels, 0);
  f.Next(kPrefUnsigned, 19724, &p.nodeRecalc, "NodeRecalc").defaultInt = 1000000;
  f.Text("DefaulFileLink", 1885, &p.defaultFileLink, kDefaultFileLink, -1);
  f.Check("CIR Show Att Dlg", 19749, &p.cirShowAttDialog, 1);

  f.group = kPrefGroupWarnings;
  static const struct {
    const char* key;
    std::int32_t control;
  } kWarnings[25] = {{"Quit Warning", 23003},
                     {"File Warning", 23002},
                     {"Opamp Power Warning", 23004},
                     {"Add DC Path To Ground Warning", 23005},
                     {"Part Node The Same Warning", 23011},
                     {"Excessive Time Range Warning", 23006},
                     {"Excessive Source Points Warning", 23010},
                     {"Excessive Data Points Warning", 23007},
                     {"Revert Warning", 23008},
                     {"AC Signal Warning", 23009},
                     {"SPICE3 TEMP", 23012},
                     {"Warning Level Changed", 23013},
                     {"TNom and T_MEASURED", 23014},
                     {"Model Att Not Used", 23015},
                     {"Spice_Changed_Part_Name", 23016},
                     {"Spice_Dup_Part_Name", 23017},
                     {"TransmissionLine_FS", 23020},
                     {"RLCTC", 23021},
                     {"DupComponent", 23022},
                     {"MissingRParamModel", 23025},
                     {"NumericNodes", 23026},
                     {"DigitalMessages", 23023},
                     {"FFT vs X", 23027},
                     {"StateVar_With_Threads", 23018},
                     {"IC Warning", 23019}};
  for (std::size_t i = 0; i < p.warnings.size(); ++i)
    f.Check(kWarnings[i].key, kWarnings[i].control, &p.warnings[i], 1);

  f.group = kPrefGroupDidYouKnow;
  static const char* const kHints[7] = {"DYK_GridText",   "DYK_Distortion", "DYK_ALTWire",
                                        "DYK_Calculator", "DYK_MDL",        "DYK_MDLAddedUserr",
                                        "DYK_MDLOptimize"};
  for (std::size_t i = 0; i < p.didYouKnow.size(); ++i)
    f.Check(kHints[i], 6601 + static_cast<std::int32_t>(i), &p.didYouKnow[i], 1);
  g_count = f.n;
}

}  // namespace

bool AutoStepDefaults() { return Preferences().smartEntry != 0; }

PreferenceVariables& Preferences() {
  static PreferenceVariables variables = [] {
    PreferenceVariables v;
    v.warnings.fill(1);
    v.didYouKnow.fill(1);
    v.defaultFileLink = kDefaultFileLink;
    return v;
  }();
  return variables;
}

std::array<PreferenceOption, kPreferenceOptionCount>& PreferenceOptionTable() { return g_table; }
int PreferenceOptionCount() { return g_count; }

void InitPreferenceOptions() {
  ProgramGlobals& globals = GetProgramGlobals();
  Preferences().recentFilesSize = globals.RecentList(kRecentFiles).size;
  Preferences().recentComponentsSize = globals.RecentList(kRecentComponents).size;
  if (g_count == 0) FillTable();
}

void ResetPreferenceOptions(std::int32_t group) {
  InitPreferenceOptions();
  for (int i = 0; i < g_count; ++i) {
    const PreferenceOption& row = g_table[static_cast<std::size_t>(i)];
    if (group != kPrefAllGroups && row.group != group) continue;
    switch (row.type) {
      case kPrefCheck:
      case kPrefInteger:
        *static_cast<std::int32_t*>(row.target) = row.defaultInt;
        break;
      case kPrefUnsigned:
        *static_cast<std::uint32_t*>(row.target) = static_cast<std::uint32_t>(row.defaultInt);
        break;
      case kPrefReal:
        *static_cast<double*>(row.target) = row.defaultReal;
        break;
      case kPrefText:
        if (row.defaultText) *static_cast<std::string*>(row.target) = row.defaultText;
        break;
      default:
        break;
    }
  }
  ProgramGlobals& globals = GetProgramGlobals();
  globals.RecentList(kRecentFiles).SetSize(Preferences().recentFilesSize);
  globals.RecentList(kRecentComponents).SetSize(Preferences().recentComponentsSize);
}

void AppendPreferenceBindings(std::vector<ProfileKeyBinding>& table, std::int32_t group) {
  for (int i = 0; i < g_count; ++i) {
    const PreferenceOption& row = g_table[static_cast<std::size_t>(i)];
    if (row.group != group || !row.key) continue;
    std::int32_t type = 0;
    switch (row.type) {
      case kPrefCheck:
        type = PV_YES_NO;
        break;
      case kPrefInteger:
        type = PV_INT;
        break;
      case kPrefUnsigned:
        type = PV_UINT;
        break;
      case kPrefReal:
        type = PV_DOUBLE;
        break;
      case kPrefText:
        type = PV_QUOTED_CSTRING;
        break;
      default:
        continue;
    }
    table.push_back({row.key, row.target, nullptr, type});
  }
}

void ClampDataPointBufferSize() {
  std::int32_t& size = Preferences().dataPointBufferSize;
  if (size < 1) size = 1;
  if (size > 127) size = 127;
}

namespace {
class LiveRunPreferences final : public IRunPreferences {
 public:
  int InertialCancellation() override { return Preferences().inertialCancellation != 0 ? 1 : 0; }
  FormatSpec WatchFormat() override { return Defaults().watch; }
  int AddParenthesesToDefine() override { return Preferences().parenthesesToDefine != 0 ? 1 : 0; }
  int NodeSnap() override { return Preferences().cirNodeSnap != 0 ? 1 : 0; }
  int NodeHighlight() override { return Preferences().cirNodeHighlight != 0 ? 1 : 0; }
};
}  // namespace

void InstallRunPreferences() {
  static LiveRunPreferences preferences;
  Services::SetRunPreferences(&preferences);
}

}  // namespace orvx
