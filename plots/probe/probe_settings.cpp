/*
 * Keeps one set of probe settings per analysis kind and turns the chosen axis quantities into
 * letters, function names, variable classes and status text. Both the lookups that need current
 * choices and the profile reader and writer reach the shared table through ProbeSettingsOf, which
 * fills in the defaults on first use. The letter functions combine two steps: an index function
 * maps a command id to a position, and ProbeLetterSet supplies the string that position indexes.
 */
#include "plots/probe/probe_settings.h"

#include <strings.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "catalog/analysis_kinds.h"
#include "core/commands/command_ids.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "engine/analysis/documents/run_lifecycle.h"

namespace orvx {
namespace {

std::array<ProbeSettings, 3> g_settings = [] {
  std::array<ProbeSettings, 3> s{};
  return s;
}();
bool g_initialised = false;

// Each slot is first replaced by a fresh ProbeSettings, so a reset also restores the fields not
// named here to that type's own defaults.
void FillDefaults(std::array<ProbeSettings, 3>& s) {
  s[0] = ProbeSettings{};
  s[0].xQuantity = kProbeXTime;
  s[1] = ProbeSettings{};
  s[1].listLength = 2;
  s[1].xQuantity = kProbeXFrequency;
  s[1].xFunction = kCmdProbeXFunctionMag;
  s[1].xScale = 1;
  s[1].yFunction = kCmdProbeYFunctionDb;
  s[2] = ProbeSettings{};
  s[2].xQuantity = kProbeXVoltage;
}

// The order must follow the consecutive ids of both the Y and the X function ranges: an id one
// above the first of its range gives "DB".
constexpr const char* kFunctions[] = {"MAG", "DB", "PH", "GD", "RE", "IM"};

}  // namespace

// The result refers to the shared table, so writes through it change the settings for later
// callers. A kind that cannot be probed gets slot 0.
ProbeSettings& ProbeSettingsOf(int kind) {
  if (!g_initialised) {
    FillDefaults(g_settings);
    g_initialised = true;
  }
  return g_settings[static_cast<std::size_t>(IsProbeKind(kind) ? kind : 0)];
}

void ResetProbeSettings() {
  FillDefaults(g_settings);
  g_initialised = true;
}

// Positions are a contract with the two index functions, so letters and index arithmetic must
// change together. Position 0 is the dot used when an id has no letter for the kind.
const char* ProbeLetterSet(int kind) {
  switch (kind) {
    case 0:
      return ".VIEPRQCXLBHT";
    case 1:
      return ".VIPGZ12F";
    case 2:
      return ".VIP";
    default:
      return "";
  }
}

int ProbeYLetterIndex(int kind, int id) {
  if (id == kCmdProbeYOther) return 0;
  if (id == kProbeYVoltage) return 1;
  if (id == kProbeYCurrent) return 2;
  // The ten ids land on 3 to 12, after V and I: 16010 gives 3, the letter E, and 16019 gives 12,
  // the letter T.
  if (kind == kAnalysisTransient && id >= 16010 && id <= 16019) return id - 16007;
  if (kind == kAnalysisAC) {
    if (id == kCmdProbeYPower) return 3;
    if (id >= kProbeAcYFirst && id <= kProbeAcYLast) return id - kProbeAcYFirst + 4;
  }
  if (kind == kAnalysisDC && id == kCmdProbeYPower) return 3;
  return 0;
}

int ProbeXLetterIndex(int kind, int id) {
  if (id == kProbeXVoltage) return 1;
  if (id == 16022) return 2;
  if (kind == kAnalysisTransient && id >= 16023 && id <= 16032) return id - 16020;
  if (kind == kAnalysisAC) {
    if (id == kProbeXPower) return 3;
    if (id >= kProbeAcXFirst && id <= kProbeAcXLast) return id - kProbeAcXFirst + 4;
  }
  if (kind == kAnalysisDC && id == kProbeXPower) return 3;
  return 0;
}

char ProbeYLetter(int kind, int id) {
  const char* set = ProbeLetterSet(kind);
  // The empty set of an unknown kind is caught here, before an index could run past its end.
  return *set ? set[ProbeYLetterIndex(kind, id)] : '.';
}

char ProbeXLetter(int kind, int id) {
  const char* set = ProbeLetterSet(kind);
  return *set ? set[ProbeXLetterIndex(kind, id)] : '.';
}

const char* ProbeFunctionName(int id) {
  if (id >= kProbeYFunctionFirst && id <= kProbeYFunctionLast) return kFunctions[id - kProbeYFunctionFirst];
  if (id >= kProbeXFunctionFirst && id <= kProbeXFunctionLast) return kFunctions[id - kProbeXFunctionFirst];
  return "";
}

// An X id is folded onto its Y counterpart so one table serves both axes: 16046 becomes 16033 and
// gives 30.
int ProbeVariableClass(int id) {
  // The X ids are the Y ids shifted by 13, the AC G and Z ids likewise.
  const int y = (id >= kProbeXFirst && id <= kProbeXLast) || id == 16046 || id == 16047 ? id - 13 : id;
  switch (y) {
    case 16008:
      return 15;
    case 16009:
      return 16;
    case 16017:
      return 17;
    case 16018:
      return 18;
    case 16013:
      return 19;
    case 16014:
      return 20;
    case 16015:
      return 21;
    case 16016:
      return 22;
    case 16012:
      return 23;
    case 16011:
      return 24;
    case 16010:
      return 25;
    case 16034:
      return 26;
    case 16033:
      return 30;
    case kCmdProbeYOther:
      // The original id is compared again because an X id shifted onto this value must give -2,
      // not -1.
      return id == kCmdProbeYOther ? -1 : -2;
    default:
      return -2;
  }
}

// Either axis is enough to make it a noise probe.
bool IsNoiseProbe(int kind) {
  if (kind != kAnalysisAC) return false;
  const ProbeSettings& s = ProbeSettingsOf(kAnalysisAC);
  return s.xQuantity == kProbeXInputNoise || s.xQuantity == kProbeXOutputNoise ||
         s.yQuantity == kProbeYInputNoise || s.yQuantity == kProbeYOutputNoise;
}

char ProbeCursorLetter(int kind) { return ProbeYLetter(kind, ProbeSettingsOf(kind).yQuantity); }

// The text after a tab in a menu label is dropped, as menus put the shortcut there. If either
// label is missing the result is empty, never half a phrase.
std::string ProbeModeText(int kind, const std::function<std::string(int id)>& menuLabel) {
  if (!menuLabel) return {};
  const ProbeSettings& s = ProbeSettingsOf(kind);
  auto cut = [](std::string text) {
    if (const auto tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
    return text;
  };
  const std::string y = cut(menuLabel(s.yQuantity));
  const std::string x = cut(menuLabel(s.xQuantity));
  if (y.empty() || x.empty()) return {};
  return y + " vs. " + x;
}

// Mode 1 writes, any other mode reads. Only the trace, save, separate and graph group settings are
// stored, so reading leaves the quantities and functions as they were.
int ProbeSettingsSection(CProfileFile& file) {
  if (file.mode == 1) {
    for (int kind = 0; kind < 3; ++kind) {
      const ProbeSettings& s = ProbeSettingsOf(kind);
      // The header is written here only from the second kind on; the first block follows whatever
      // header is already in place.
      if (kind > 0) file.WriteSectionHeader("Probe");
      file.WriteAnalysis(kind);
      file.WriteValue("Trace", s.traceMode == kProbeTraceOne ? "One" : "Many");
      file.WriteValue("Save", s.saveMode == kProbeSaveAll ? "All" : "VandI");
      file.WriteBool("Separate", s.separate != 0);
      file.WriteInt("Graph Group", s.graphGroup);
    }
    return file.status;
  }
  int kind = -1;
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (strcasecmp(key, "Analysis") == 0) {
      kind = AnalysisFromKeyword(value);
      // An unknown analysis clears the kind, so its entries are skipped instead of overwriting the
      // previous analysis's settings.
      if (!IsProbeKind(kind)) kind = -1;
      continue;
    }
    if (kind < 0) continue;
    ProbeSettings& s = ProbeSettingsOf(kind);
    if (strcasecmp(key, "Trace") == 0) {
      s.traceMode = strcasecmp(value, "One") == 0 ? kProbeTraceOne : kProbeTraceMany;
    } else if (strcasecmp(key, "Save") == 0) {
      s.saveMode = strcasecmp(value, "All") == 0 ? kProbeSaveAll : kProbeSaveVandI;
    } else if (strcasecmp(key, "Separate") == 0) {
      s.separate = DecodeYesNo(value) ? 1 : 0;
    } else if (strcasecmp(key, "Graph Group") == 0) {
      // A group the commands cannot give (outside automatic and 1 to 9)
      // would index past the graph flags: such a value is left unread.
      char* end = nullptr;
      const long group = std::strtol(value, &end, 10);
      // The range is tested on the long before narrowing, so a huge number cannot wrap into 0 to
      // 9. A rejected value leaves the present group: "12" changes nothing, "3" is taken.
      if (end != value && group >= 0 && group <= 9) s.graphGroup = static_cast<std::int32_t>(group);
    }
  }
  return file.status;
}

}  // namespace orvx
