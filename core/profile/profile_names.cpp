/*
 * Translates between the keywords of profile text and the numeric codes used in memory, mostly as
 * pairs of functions over one shared table. Lookups by name ignore case, except for the later line
 * patterns, and fall back to a default or a caller-supplied value when the word is unknown. Many
 * lookups by code return null for an unknown code, so their callers must allow for that. A few
 * take the file version and choose an older spelling for older files.
 */
#include "core/profile/profile_names.h"


#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {
namespace {

// A null on either side is simply no match, so the lookups built on this accept a null name.
bool Same(const char* a, const char* b) { return a && b && str_equal_nocase(a, b); }

// Row for codes that do not start at 0. Such tables are searched by name or value, so their row
// order carries no meaning.
struct Named {
  const char* name;
  int value;
};

// The result points into a constant table and stays valid; null means that no row matched.
template <std::size_t N>
const Named* FindName(const Named (&table)[N], const char* name) {
  for (const Named& row : table)
    if (Same(row.name, name)) return &row;
  return nullptr;
}

template <std::size_t N>
const char* FindValue(const Named (&table)[N], int value) {
  for (const Named& row : table)
    if (row.value == value) return row.name;
  return nullptr;
}

// In the plain name arrays the position is the code. The loops and range checks below use literal
// counts, so adding a name means changing those too, and inserting one in the middle shifts the
// codes after it.
constexpr const char* kLinePatterns[] = {"Solid",      "Dash",          "Dot",           "DashDot",
                                         "DashDotDot", "DashDotDotDot", "Dash6",         "Dot6",
                                         "DashDot6",   "DashDotDot6",   "DashDotDotDot6"};
constexpr const char* kHatches[] = {"Horizontal", "Vertical", "F Diagonal",
                                    "B Diagonal", "Cross",    "Diagonal Cross"};
constexpr Named kFileViews[] = {
    {"Thumbnails", 28717}, {"Tiles", 28718}, {"Icons", 28713}, {"List", 28715}, {"Details", 28716}};
constexpr const char* kCurveKinds[] = {"Normal", "Popsicle", "Data Only", "Arrow"};
constexpr const char* kDataPointStyles[] = {"Open Bubbles", "Filled Bubbles", "Open Squares",
                                            "Filled Squares"};
constexpr const char* kNumericLayouts[] = {"Vertical", "Vertical X,Y Alternate", "Vertical X,Y Pairs"};
constexpr Named kDockSides[] = {
    {"Left", 1880}, {"Top", 1881}, {"Right", 1882}, {"Bottom", 1883}, {"Float", 1884}};
constexpr const char* kAnalyses[] = {"Transient",    "AC",        "DC",        "HmDistortion",
                                     "ImDistortion", "Stability", "DynamicAC", "DynamicDC"};
constexpr Named kGridStyles[] = {{"None", 17421},  {"Normal", 17422},   {"Bold5", 17423},
                                 {"Bold6", 17424}, {"BoldUser", 17425}, {"GraphPaper", 17426}};
constexpr const char* kPlotKinds[] = {"Rect", "Polar", "Smith"};
constexpr const char* kSlopeUnits[] = {"Normal", "dB/Octave", "dB/Decade"};
constexpr Named kAlignLcr[] = {{"Left", 1545}, {"Center", 1546}, {"Right", 1547}};
constexpr Named kTextNumber[] = {{"Text", 1543}, {"Number", 1544}};
constexpr const char* kRunStates[] = {"Enable", "Hide", "DontRun"};

}  // namespace

// Returns 1 on a match; otherwise *pattern keeps the caller's value. "dash" is accepted as 1, but
// code 6 needs exactly "Dash6".
int LinePatternFromName(std::uint8_t* pattern, const char* name) {
  if (!name) return 0;
  for (int i = 0; i < 11; ++i) {
    // The first five names were always matched without regard to case, the
    // later ones only as written.
    const bool match =
        i < 5 ? str_equal_nocase(name, kLinePatterns[i]) : std::strcmp(name, kLinePatterns[i]) == 0;
    if (match) {
      *pattern = static_cast<std::uint8_t>(i);
      return 1;
    }
  }
  return 0;
}

// 0 stands both for "Solid" and for an unknown name; use the other overload to tell them apart.
int LinePatternFromName(const char* name) {
  std::uint8_t pattern = 0;
  return LinePatternFromName(&pattern, name) ? pattern : 0;
}

// Pattern 0 (solid) yields null, just like a code out of range. Before version 8.0 only three
// names are used, so 8 is written as "DashDot" and reads back as 3.
const char* LinePatternName(int pattern, std::uint32_t version) {
  if (pattern <= 0 || pattern > 10) return nullptr;
  if (version >= FileVersion(8, 0)) return kLinePatterns[pattern];
  switch (pattern) {
    case 1:
    case 6:
      return "Dash";
    case 2:
    case 7:
      return "Dot";
    case 3:
    case 8:
      return "DashDot";
    // Takes in 4, 5, 9 and 10.
    default:
      return "DashDotDot";
  }
}

int HatchFromName(std::uint8_t* hatch, const char* name) {
  for (int i = 0; i < 6; ++i)
    if (Same(name, kHatches[i])) {
      *hatch = static_cast<std::uint8_t>(i);
      return 1;
    }
  return 0;
}

const char* HatchName(int hatch) { return hatch >= 0 && hatch < 6 ? kHatches[hatch] : nullptr; }

// None of the codes is 0, so 0 clearly means an unknown name.
int FileViewFromName(const char* name) {
  const Named* row = FindName(kFileViews, name);
  return row ? row->value : 0;
}
const char* FileViewName(int view) { return FindValue(kFileViews, view); }

int PlotStyleFromName(const char* name) {
  for (int i = 0; i < 4; ++i)
    if (Same(name, kCurveKinds[i])) return i;
  return 0;
}
const char* PlotStyleName(int kind) { return kind >= 0 && kind < 4 ? kCurveKinds[kind] : nullptr; }

int MarkerStyleFromName(const char* name) {
  for (int i = 0; i < 4; ++i)
    if (Same(name, kDataPointStyles[i])) return i;
  // An unknown name counts as "Filled Squares", not as the first entry.
  return 3;
}
const char* MarkerStyleName(int style) {
  return style >= 0 && style < 4 ? kDataPointStyles[style] : nullptr;
}

// Drops the sign and the fraction, then reduces to 0 through 359: "-450.7" becomes 450 and then
// 90.
int AngleFromText(const char* text) {
  if (!text) return 0;
  const double value = std::fabs(std::strtod(text, nullptr));
  // Written as a negated comparison so that NaN is rejected along with infinity and huge values,
  // which must not reach the integer cast.
  if (!(value < 2147483647.0)) return 0;
  return static_cast<int>(static_cast<long long>(value) % 360);
}

// "TRUE" is accepted as another word for mode 1, though TitleBlockModeName writes "Mult".
int TitleBlockModeFromName(const char* name) {
  if (Same(name, "TRUE") || Same(name, "Mult")) return 1;
  if (Same(name, "One")) return 2;
  return 0;
}
const char* TitleBlockModeName(int mode) { return mode == 1 ? "Mult" : mode == 2 ? "One" : "None"; }

int NumericLayoutFromName(const char* name) {
  if (!name) return 0;
  std::string text(name);
  // Strips one pair of quotes around the name. The size check keeps a lone quote character from
  // being taken as both ends.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  for (int i = 0; i < 3; ++i)
    if (Same(text.c_str(), kNumericLayouts[i])) return i + 1;
  // The codes run from 1 to 3, one above the table position, which leaves 0 free for "no match".
  return 0;
}
const char* NumericLayoutName(int layout) {
  return layout >= 1 && layout <= 3 ? kNumericLayouts[layout - 1] : nullptr;
}

// Unknown items are ignored, and blanks around an item do not matter: "output, LinearY" gives 32 +
// 128 = 160.
std::uint16_t OutputFlagsFromList(const char* text) {
  std::uint16_t flags = 0;
  if (!text) return 0;
  std::string list(text);
  std::size_t start = 0;
  // With "<=" an empty item after a trailing comma gets its own harmless pass; start then moves
  // past the end and the loop stops.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string item = list.substr(start, comma - start);
    const std::size_t first = item.find_first_not_of(" \t");
    const std::size_t last = item.find_last_not_of(" \t");
    item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
    if (Same(item.c_str(), "OUTPUT")) flags |= 32;
    if (Same(item.c_str(), "LINEARX")) flags |= 64;
    if (Same(item.c_str(), "LINEARY")) flags |= 128;
    start = comma + 1;
  }
  return flags;
}

// The reverse of OutputFlagsFromList: 160 gives "OUTPUT,LINEARY". Other bits are ignored, and no
// known bit gives an empty text.
std::string OutputFlagsText(unsigned flags) {
  std::string text;
  for (auto [bit, name] : {std::pair{32u, "OUTPUT"}, std::pair{64u, "LINEARX"}, std::pair{128u, "LINEARY"}}) {
    if (!(flags & bit)) continue;
    if (!text.empty()) text += ',';
    text += name;
  }
  return text;
}

int SweepMethodFromName(const char* name) {
  if (Same(name, "LINEAR")) return 2;
  if (Same(name, "LIST")) return 64;
  if (Same(name, "LOG")) return 1;
  return 0;
}
// The log bit wins over the list bit, so 65 gives "Log". Bit 2 is not tested: "Linear" is what
// remains.
const char* SweepMethodName(int flags) { return (flags & 1) ? "Log" : (flags & 64) ? "List" : "Linear"; }

// Apart from the one replaced word, the caller's own pointer comes back, so the result lives only
// as long as text.
const char* AutoModeText(const char* text, std::uint32_t version) {
  if (version < FileVersion(8, 0) && Same(text, "AutoAlways")) return "Auto";
  return text;
}

int DockSideFromName(const char* name) {
  const Named* row = FindName(kDockSides, name);
  return row ? row->value : 1880;
}
const char* DockSideName(int side) {
  const char* name = FindValue(kDockSides, side);
  return name ? name : "Left";
}

const char* AnalysisKeyword(int kind, std::uint32_t version) {
  if (kind < 0 || kind > 7) return nullptr;
  // Versions before 10.0 get the older word for kind 3. AnalysisFromKeyword accepts both words, so
  // reading needs no version.
  if (kind == 3 && version < FileVersion(10, 0)) return "Distortion";
  return kAnalyses[kind];
}

int AnalysisFromKeyword(const char* text) {
  for (int i = 0; i < 8; ++i)
    if (Same(text, kAnalyses[i])) return i;
  if (Same(text, "Distortion")) return 3;
  // -1 and not 0, because 0 is the valid code of "Transient".
  return -1;
}

const char* LocalizedItemText(int kind) {
  static std::array<std::string, 10> texts;
  static std::once_flag loaded;
  // All ten texts are fetched once, on the first call from whichever thread, so the string service
  // must be ready by then. Later changes to its strings are not seen, and the returned pointers
  // stay valid while the program runs.
  std::call_once(loaded, [] {
    for (int i = 0; i < 10; ++i)
      texts[static_cast<std::size_t>(i)] = Services::Strings().GetString(13960 + i);
  });
  return kind >= 0 && kind < 10 ? texts[static_cast<std::size_t>(kind)].c_str() : "";
}

int HAlignFromName(const char* name) {
  if (Same(name, "Right")) return 1;
  if (Same(name, "center")) return 4;
  return 2;
}
// Unknown codes become "Center" here, whereas HAlignFromName turns unknown names into 2, "Left".
const char* HAlignName(int align) { return align == 1 ? "Right" : align == 2 ? "Left" : "Center"; }
int VAlignFromName(const char* name) { return Same(name, "Top") ? 1 : 2; }
const char* VAlignName(int align) { return align == 1 ? "Top" : "Bottom"; }

int GridStyleFromName(const char* name) {
  const Named* row = FindName(kGridStyles, name);
  // The fallback 17421 is the code of "None".
  return row ? row->value : 17421;
}
const char* GridStyleName(int style) { return FindValue(kGridStyles, style); }

const char* PlotKindName(int kind) { return kind >= 0 && kind < 3 ? kPlotKinds[kind] : nullptr; }
int PlotKindFromName(const char* name) { return Same(name, "POLAR") ? 1 : Same(name, "SMITH") ? 2 : 0; }

int SlopeUnitFromName(const char* name) {
  for (int i = 0; i < 3; ++i)
    if (Same(name, kSlopeUnits[i])) return i;
  return 0;
}
const char* SlopeUnitName(int unit) { return unit >= 0 && unit < 3 ? kSlopeUnits[unit] : nullptr; }

// Callers pass the current setting as unchanged, so an unknown word leaves it as it was.
int AlignLcrFromName(const char* name, int unchanged) {
  const Named* row = FindName(kAlignLcr, name);
  return row ? row->value : unchanged;
}
const char* AlignLcrName(int align) { return FindValue(kAlignLcr, align); }

int TextNumberFromName(const char* name, int unchanged) {
  const Named* row = FindName(kTextNumber, name);
  return row ? row->value : unchanged;
}
const char* TextNumberName(int value) { return FindValue(kTextNumber, value); }

int RunStateFromName(const char* name, int unchanged) {
  for (int i = 0; i < 3; ++i)
    if (Same(name, kRunStates[i])) return i;
  return unchanged;
}
const char* RunStateName(int state) { return state >= 0 && state < 3 ? kRunStates[state] : nullptr; }

// Every name but "FOURIER", null included, counts as 1654, the code written as "FFT".
int TransformKindFromName(const char* name) { return Same(name, "FOURIER") ? 1655 : 1654; }
const char* TransformKindName(int kind) { return kind == 1654 ? "FFT" : kind == 1655 ? "Fourier" : nullptr; }

// Only the word itself counts, in any case; "1" or "Yes" is not true here, and neither is null.
bool IsTrue(const char* text) { return Same(text, "True"); }
bool IsYes(const char* text) { return Same(text, "Yes"); }
bool IsOn(const char* text) { return Same(text, "On"); }

}  // namespace orvx
