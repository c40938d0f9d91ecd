// The families' test circuits, limits and rows; see device_plot_setup.h.
#include "plots/device_plot/device_plot_setup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string_view>

#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "engine/gen/source_values.h"
#include "expr/eval/calculate_text.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// The name is passed twice, so a format may hold one or two %s; with one, the second argument is
// ignored. A format with more than two would read arguments that do not exist. The result is cut
// at 511 characters.
std::string Printf(const char* format, const std::string& a) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, a.c_str(), a.c_str());
  return buffer;
}

// Six significant digits at most: 1e-6 / 500 becomes "2e-09".
std::string G(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

bool In(int type, std::initializer_list<int> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

bool IsBipolar(int t) { return In(t, {6, 7, 36, 38, 148, 149, 150, 151}); }
// Decides the polarity in PlotBipolar: a bipolar type that is not listed here gets the PNP ranges
// and signs.
bool IsNpnLike(int t) { return In(t, {6, 36, 148, 149}); }
bool IsMosfet(int t) { return In(t, {8, 9, 152, 153}); }
// The three ranges run in parallel: PlotLaplace takes 100 off the last and 12 off the middle one
// to land on 31 to 34, so a change of a range has to be made there as well.
bool IsLaplace(int t) { return (t >= 31 && t <= 34) || (t >= 43 && t <= 46) || (t >= 131 && t <= 134); }
bool IsSource(int t) { return In(t, {1, 11, 21, 30, 129}); }
bool IsDigitalSource(int t) { return In(t, {117, 124, 128, 130}); }

// ElementLetter looks these names up too. The ones ending in T have no letter there, so such parts
// get no deck and depend on the schematic.
const char* ComponentName(int type) {
  switch (type) {
    case 6: return "NPN";
    case 7: return "PNP";
    case 36: return "NPN4";
    case 38: return "PNP4";
    case 148: return "NPNT";
    case 149: return "NPN4T";
    case 150: return "PNPT";
    case 151: return "PNP4T";
    default: return "";
  }
}

// The transient step of a time plot: the range over the view's pixels; a
// view not laid out yet counts as 500 pixels wide.
std::string TimeStep(double range, int widthPx) { return G(range / (widthPx > 0 ? widthPx : 500)); }

// The returned reference points into s.parts and dies with the next Add, so callers set the model
// or the attributes through it at once.
DevicePlotTestPart& Add(DevicePlotSetup& s, const std::string& component, const std::string& part,
                        const std::string& value, std::vector<std::string> nodes, bool device = false) {
  s.parts.push_back({component, part, value, std::move(nodes), device});
  return s.parts.back();
}

// Appends without looking for an earlier entry of the same name. LimitText takes the first match
// while ApplyDevicePlotSetup lets the last one win, so a name should be given once per set-up.
void Limit(DevicePlotSetup& s, const std::string& name, const std::string& text) {
  s.limits.emplace_back(name, text);
}

// The copy of the edited semiconductor: its value and its model.
DevicePlotTestPart& AddDevice(DevicePlotSetup& s, const std::string& component, const DevicePlotPart& p,
                              std::vector<std::string> nodes) {
  // The part keeps its real value instead of "(copied)", which is what lets DevicePlotDeck write a
  // line for it.
  DevicePlotTestPart& part = Add(s, component, p.part, p.value, std::move(nodes), true);
  part.model = p.modelName;
  return part;
}

DevicePlotRowSpec Row(const std::string& x, const std::string& y, const std::string& xr, const std::string& yr,
                      bool linX, bool linY) {
  DevicePlotRowSpec r;
  r.xExp = x;
  r.yExp = y;
  r.xRng = xr;
  r.yRng = yr;
  r.linearX = linX;
  r.linearY = linY;
  return r;
}

// Parts, sweeps and rows are laid down in each set-up, but limits only in a fresh one; otherwise
// the texts already in use stay and KeepDevicePlotLimits can bring them in. The other family
// functions treat limits in the same way unless noted.
void PlotBipolar(const DevicePlotPart& p, int kind, bool fresh, DevicePlotSetup& s) {
  const bool npn = IsNpnLike(p.componentType);
  auto pick = [npn](const char* a, const char* b) { return std::string(npn ? a : b); };
  const std::string q = p.part;
  s.needsModel = true;
  s.titleSuffix = " $Temperature";
  // Node order matters: collector, base, ground, then a second ground for the four-pin types, and
  // T last. Type 149 thus gets C B 0 0 T, type 148 gets C B 0 T.
  std::vector<std::string> pins = {"C", "B", "0"};
  if (In(p.componentType, {36, 38, 149, 151})) pins.push_back("0");
  if (p.componentType >= 148) pins.push_back("T");
  s.analysisKind = kind == 3 ? kDevicePlotAC : kDevicePlotDC;
  s.resetRunMarkers = kind == 3;
  AddDevice(s, ComponentName(p.componentType), p, pins);
  // Node T exists only for these types and needs a source, or it would be left open.
  if (p.componentType >= 148) Add(s, "Battery", "V3", "27", {"T", "0"});
  switch (kind) {
    case 0:
      Add(s, "Voltage Source", "VCC", "10", {"C", "0"});
      Add(s, "Current Source", "IB", "1MA", {"0", "B"});
      if (fresh) {
        Limit(s, "Temp", "27");
        Limit(s, "I1", "VCC");
        // Range texts read "final,initial,step": "5v,0,1" sweeps VCC from 0 to 5 V in steps of 1.
        // The PNP texts mirror the signs.
        Limit(s, "I1Range", pick("5v,0,1", "-5v,0,-1"));
        Limit(s, "I2", "IB");
        Limit(s, "I2Range", pick("5ma,0,.5ma", "-5ma,0,-.5ma"));
      }
      s.sweep1 = kSweepAuto;
      s.sweep2 = kSweepLinear;
      s.titleSuffix += " $DCSource2";
      s.rows.push_back(Row(Printf("Vce(%s)", q), Printf("Ic(%s)", q), pick("5,.01", "-5,-.01"),
                           pick("200ma", "-150M,50M"), true, true));
      break;
    case 1:
      Add(s, "Battery", "V1", "5", {"C", "0"});
      Add(s, "Current Source", "I1", "1m", {"0", "B"});
      if (fresh) {
        Limit(s, "Temp", "27");
        Limit(s, "I1", "I1");
        Limit(s, "I1Range", "100m,1u,1.2");
        // The empty text is written on purpose. An entry counts as written even when empty, so
        // KeepDevicePlotLimits does not bring back an earlier second source, and
        // ApplyDevicePlotSetup clears the field.
        Limit(s, "I2", "");
        Limit(s, "I2Range", "");
      }
      s.sweep1 = kSweepLog;
      s.sweep2 = 0;
      s.rows.push_back(Row(Printf(npn ? "IC(%s)" : "ABS(IC(%s))", q), Printf("IC(%s)/IB(%s)", q),
                           pick(".1,1e-6", "100m,2u"), pick("100,1", "250,25"), false, false));
      break;
    case 2:
      Add(s, "Current Source", "IC", "1MA", {"0", "C"});
      // The base is fed a tenth of the swept collector current, so each point has a forced gain of
      // 10: IC at 1 A drives 0.1 A. The formula refers to the source above by its name, IC, so the
      // two must be renamed together.
      Add(s, "NFI", "G1", "I(IC)/10", {"0", "B"});
      if (fresh) {
        Limit(s, "Temp", "27");
        Limit(s, "I1", "IC");
        Limit(s, "I1Range", "1,1m,1.1");
      }
      s.sweep1 = kSweepLog;
      s.sweep2 = 0;
      s.rows.push_back(Row(Printf(npn ? "ic(%s)" : "abs(ic(%s))", q), Printf(npn ? "Vce(%s)" : "Vec(%s)", q),
                           pick("90,1m", "1000m,10m"), pick("2.5", "500m,0"), false, true));
      break;
    default:
      Add(s, "Battery", "V1", pick("10", "-10"), {"C", "0"});
      // The DC part sets the bias and the AC part the signal. The plotted quantity is a ratio of
      // two currents, so the AC amplitude of 1 cancels out.
      Add(s, "Current Source", "IB", pick("DC 1m ac 1", "DC -1m ac 1"), {"0", "B"});
      if (fresh) {
        Limit(s, "FRange", "1E9,1e3");
        Limit(s, "MaxChng", "1");
      }
      s.rows.push_back(Row("F", Printf("db(IC(%s)/IB(%s))", q), "1E9,1e3", "60,-40", false, true));
      break;
  }
}

void PlotDiode(const DevicePlotPart& p, int kind, bool fresh, const std::string& shown, DevicePlotSetup& s) {
  s.analysisKind = kDevicePlotDC;
  s.needsModel = true;
  AddDevice(s, "Diode", p, {"A", "0"});
  Add(s, "Battery", "V1", "10", {"A", "0"});
  if (fresh) {
    Limit(s, "I1", "V1");
    if (kind == 0) {
      Limit(s, "I1Range", ".9,.4,.001");
    } else {
      // The reverse sweep is placed around the breakdown voltage, cut to one decimal. With bv
      // 5.16, rs 10 and ibv 0.01, b is 5.1; the final value is -(5.1 + 0.3) = -5.4 and the initial
      // one 0.2 - 5.1 + 0.2 = -4.7, so the text is "-5.4,-4.7,.001".
      const double b = std::trunc(p.bv * 10) / 10;
      char range[128];
      std::snprintf(range, sizeof range, "%g,%g,.001", -(b + 0.3), 0.2 - b + 2 * p.rs * p.ibv);
      Limit(s, "I1Range", range);
    }
  } else if (kind == 0 && shown.find('-') != std::string::npos) {
    // The forward plot takes no minus sign in its range: "-.9,.4,.001" becomes ".9,.4,.001", and
    // the message number reports the change. This is a limit written in a set-up that is not
    // fresh, because the shown text has to be replaced.
    std::string cleaned = shown;
    std::erase(cleaned, '-');
    s.message = kMsgDiodeForwardMinus;
    Limit(s, "I1Range", cleaned);
  }
  s.sweep1 = kSweepLinear;
  if (fresh) {
    Limit(s, "I2", "");
    Limit(s, "I2Range", "");
  }
  s.sweep2 = 0;
  // Only the forward plot has a logarithmic current axis. Reverse current is negative and has no
  // logarithm, so kind 1 stays linear.
  s.rows.push_back(Row(Printf("V(%s)", p.part), Printf("I(%s)", p.part), "2", "8.41659,5.08914e-006", true,
                       kind != 0));
}

void PlotPassive(const DevicePlotPart& p, int kind, bool fresh, DevicePlotSetup& s) {
  const int t = p.componentType;
  s.analysisKind = kind == 0 ? kDevicePlotAC : kDevicePlotTransient;
  const char* component = t == 2 ? "Resistor" : t == 3 ? "Inductor" : "Capacitor";
  // The model name travels inside the value, so part.model stays empty: value "1n" with model
  // "CMOD" gives "1n CMOD".
  Add(s, component, p.part, p.value + (p.modelName.empty() ? "" : " " + p.modelName), {"1", "0"}, true);
  std::string yRange = "1e12,0.001";
  if (t == 2) {
    Add(s, "Voltage Source", "V6", "DC 0 AC 1 0 Pulse 0 1 1N .1N .1N 10N 20N", {"1", "0"});
    yRange = "1e6,10M";
  } else if (t == 4) {
    Add(s, "Voltage Source", "V1", "DC 0 AC 1 0 Pulse 0 1 1N .1N .1N 10N 1U", {"1", "0"});
  } else {
    // The inductor is driven by a current. A voltage source straight across it would form a loop
    // without resistance at the operating point.
    Add(s, "Current Source", "I1", "DC 0 AC 1 0 Pulse 0 100U 100N 10N 10N 400N 1U", {"0", "1"});
  }
  // needsModel stays false in this family: a resistor, inductor or capacitor with a plain value
  // plots without a model, and the text page may then be empty.
  s.textPage = p.modelText;
  s.acSweep = kSweepLog;
  if (fresh) {
    Limit(s, "FRange", "1e11,1e3");
    Limit(s, "NPts", "1000");
    Limit(s, "MaxChng", "5");
  }
  // For an inductor these options are switched on at each set-up; for the other two only at a
  // fresh one, so that a later change of them lasts.
  if (fresh || t == 3)
    for (const char* o : {"OperPoint", "XAxisGrids", "YAxisGrids"}) s.options.emplace_back(o, true);
  s.rows.push_back(Row("F", Printf("Z(%s)", p.part), "AutoAlways", yRange, false, false));
}

// Holds only pointers to string literals, so copying a row is cheap and nothing is owned. i1 is
// the range of VDD and i2 that of VGS, both as "final,initial,step".
struct FetRow {
  const char* component;
  const char *vgs, *vdd, *i1, *i2, *xr, *yr;
};

void PlotFet(const DevicePlotPart& p, bool fresh, DevicePlotSetup& s) {
  const int t = p.componentType;
  FetRow f{};
  if (t == 48) {
    f = {"GaAsFET", "DC 0", "DC 10", "10,0,1", "-2,0,-0.5", "10", ".05"};
  } else if (t == 25) {
    f = {"NJFET", "DC 0", "DC 10", "10,0,.1", "-2,0,-0.5", "10", ".05"};
  } else if (t == 24) {
    f = {"PJFET", "DC 0", "DC -10", "-20,0,-.1", "2,0,.5", "-15,0", "-5m"};
  } else {
    // The level selects between two sets of ranges, split at 8. Text that is not a number reads as
    // 0 and is raised to 1, so it falls in the lower set, as "UNDEFINED" does.
    int level = 1;
    if (p.levelText != "UNDEFINED") level = std::max(1, std::atoi(p.levelText.c_str()));
    const bool n = t == 9 || t == 152;
    const char* name = t == 9 ? "DNMOS" : t == 152 ? "DNMOST" : t == 8 ? "DPMOS" : "DPMOST";
    if (n)
      f = level < 8 ? FetRow{name, "DC 1", "DC 10", "20,0,.1", "8,0,1", "20", "20"}
                    : FetRow{name, "DC 1", "DC 10", "3v,0,.1", "3,1,.25", "20", "20"};
    else
      f = level < 8 ? FetRow{name, "DC 1", "DC -10", "-20,0,-.1", "-8,0,-1", "-20,0", "-20,0"}
                    : FetRow{name, "DC 1", "DC -10", "-3v,0,-.1", "-3,1,-.25", "-20,0", "-20,0"};
  }
  s.analysisKind = kDevicePlotDC;
  s.needsModel = true;
  // Drain, gate and a grounded source; a MOSFET has its fourth pin on ground as well.
  std::vector<std::string> pins = {"D", "G", "0"};
  if (IsMosfet(t)) pins.push_back("0");
  AddDevice(s, f.component, p, pins);
  Add(s, "Voltage Source", "VGS", f.vgs, {"G", "0"});
  Add(s, "Voltage Source", "VDD", f.vdd, {"D", "0"});
  if (fresh) {
    Limit(s, "I1", "VDD");
    Limit(s, "I1Range", f.i1);
    // VGS is the stepped source and gives one branch per value: "-2,0,-0.5" steps through 0, -0.5,
    // -1, -1.5 and -2, five branches.
    Limit(s, "I2", "VGS");
    Limit(s, "I2Range", f.i2);
  }
  s.sweep1 = kSweepAuto;
  s.sweep2 = kSweepLinear;
  s.rows.push_back(Row(Printf("VDS(%s)", p.part), Printf("ID(%s)", p.part), f.xr, f.yr, true, true));
}

void PlotIgbt(const DevicePlotPart& p, bool fresh, DevicePlotSetup& s) {
  s.analysisKind = kDevicePlotDC;
  s.needsModel = true;
  AddDevice(s, "IGBT", p, {"C", "G", "0"});
  Add(s, "Battery", "VDD", "300", {"C", "0"});
  Add(s, "Voltage Source", "VG", "0", {"G", "0"});
  if (fresh) {
    Limit(s, "I1", "VDD");
    Limit(s, "I1Range", "25,0,.1");
    Limit(s, "I2", "VG");
    // Gate voltages from 4 to 20 in steps of 2, which makes nine branches.
    Limit(s, "I2Range", "20,4,2");
  }
  s.sweep1 = kSweepLinear;
  s.sweep2 = kSweepLinear;
  s.rows.push_back(Row(Printf("VCE(%s)", p.part), Printf("IC(%s)", p.part), "AutoAlways", "80,0", true, true));
}

void PlotOpamp(const DevicePlotPart& p, bool fresh, DevicePlotSetup& s) {
  s.analysisKind = kDevicePlotAC;
  s.needsModel = true;
  s.resetRunMarkers = true;
  Add(s, "Pulse Source", "PULSE$", "", {"IN", "0"}).model = "PULSE";
  // Pins: non-inverting and inverting input, negative supply, output,
  // positive supply; the output node is named by a grid text.
  AddDevice(s, "Opamp", p, {"IN", "0", "VN", "out", "VP"});
  Add(s, "Battery", "V4_BAT$", "15", {"VP", "0"});
  // The battery is connected the other way round, plus pole on ground, so VN sits at -15 V while
  // VP is at +15 V.
  Add(s, "Battery", "V5_BAT$", "15", {"0", "VN"});
  // The row below reads V(out), which works only because the text "out" names that node. The
  // second text defines the model PULSE that the pulse source refers to.
  s.gridTexts = {"out", ".MODEL PULSE PUL (VONE=10 P1=1U P2=1.01U P3=5U P4=5.01U P5=10U)"};
  if (fresh) {
    Limit(s, "FRange", "1E9,.1");
    Limit(s, "MaxChng", "2");
  }
  s.rows.push_back(Row("F", "db(V(out))", "1e+009,.1", "150,-100", false, true));
}

// One function serves all twelve types. After folding, the type tells input and output apart: 31
// is voltage in and current out, 32 current in and out, 33 voltage in and out, 34 current in and
// voltage out.
void PlotLaplace(const DevicePlotPart& p, int kind, bool fresh, DevicePlotSetup& s) {
  int t = p.componentType;
  // Has to be read before the folding below, which loses the difference. Type 133 sets z and then
  // becomes 33; type 45 leaves z false and also becomes 33.
  const bool z = t >= 131;
  if (t >= 131) t -= 100;
  if (t >= 43) t -= 12;
  const bool currentOut = t == 31 || t == 32;
  const bool voltageIn = t == 31 || t == 33;
  const std::string out = currentOut ? "I(OUT)" : "V(OUT)";
  // A current output is read as I(OUT), so the part itself takes the name OUT. A voltage output is
  // read at a node, so the part keeps its name and a grid text names the node.
  Add(s, "(own)", currentOut ? "OUT" : p.part, "(copied)", {"OUT", "0", "IN", "0"}, true);
  // A current output needs a path to ground; one ohm also makes the voltage equal to the current
  // in number.
  if (currentOut) Add(s, "Resistor", "R1", "1", {"OUT", "0"});
  else s.gridTexts.push_back("OUT");
  if (voltageIn) {
    Add(s, "Pulse Source", "PULSE", "", {"IN", "0"}).model = "PULSE";
    s.gridTexts.push_back("IN");
  } else {
    Add(s, "Current Source", "In", z ? "AC 1 pulse 0 1 100u 0 0 500u 1m" : "AC 1 pulse 0 1 100n 0 0 500n 1u",
        {"0", "IN"});
  }
  s.gridTexts.push_back(z ? ".MODEL PULSE PUL (VONE=1 P1=0 P2=10u P3=520u P4=530u P5=1m)"
                          : ".MODEL PULSE PUL (VONE=1 P2=100N P4=500N)");
  if (kind == 0) {
    s.analysisKind = kDevicePlotAC;
    s.lockRangeEdits = true;
    if (fresh) s.options.emplace_back("DataPoints", true);
    if (fresh) Limit(s, "MaxChng", "1");
    // The sweep type has to agree with the linear X flag of both rows below, which is also z.
    s.acSweep = z ? kSweepLinear : kSweepLog;
    DevicePlotRowSpec r1 = Row("F", "dB(" + out + ")", "1000000000,1000", "20,-80", z, true);
    DevicePlotRowSpec r2 = Row("F", "PH(" + out + ")", "1000000000,1000", "-0.0007453668817816723,-200", z, true);
    r2.style = 1;
    s.rows = {r1, r2};
  } else {
    s.analysisKind = kDevicePlotTransient;
    if (fresh) {
      Limit(s, "TRange", z ? "2m" : "1u");
      Limit(s, "TStep", z ? "2u" : "0");
      Limit(s, "NPts", "512");
    }
    const std::string xr = z ? "2m" : "1e-6";
    DevicePlotRowSpec r1 = Row("T", voltageIn ? "V(IN)" : "I(IN)", xr, "3,-2", true, true);
    DevicePlotRowSpec r2 = Row("T", out, xr, "3,-2", true, true);
    r2.style = 1;
    s.rows = {r1, r2};
  }
}

// The times of a PWL point list (every other number of `text`, counted on
// in *count) added to *times; false when a word is not a number or the
// file a FILE word names cannot be read. A file's own list names no file.
bool PwlPointTimes(std::string_view text, bool fromFile, std::vector<double>* times, int* count) {
  // Starts with one empty word that characters are added to. A separator opens a new word only
  // when the last one has text, so runs of separators make no empty words, and a trailing empty
  // one is dropped after the loop.
  std::vector<std::string> words(1);
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')' || c == '\r' || c == '\n') {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty()) words.pop_back();
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::string upper = words[w];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Text that came from a file skips this branch, so a FILE word in it fails as a number below.
    // This keeps the recursion to one level, and a file cannot name itself.
    if (!fromFile && (upper == "FILE" || upper.rfind("FILE=", 0) == 0)) {
      // Both "FILE name" and "FILE=name" are taken. The name is cut from the original word, not
      // the upper-cased one, since file names may depend on case.
      std::string name = upper == "FILE" ? (w + 1 < words.size() ? words[++w] : "") : words[w].substr(5);
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
      std::error_code error;
      if (name.empty() || FindFileInPaths(name, 0) != 0 || RegularFileError(name) != 0) return false;
      // The size is compared with the limit before the buffer is allocated, so an oversized file
      // costs no memory. The form with an error code does not throw.
      const std::uintmax_t size = std::filesystem::file_size(name, error);
      if (error || size > kMaxPwlFileSize) return false;
      std::ifstream file(name, std::ios::binary);
      std::string content(static_cast<std::size_t>(size), '\0');
      if (!file || !file.read(content.data(), static_cast<std::streamsize>(size))) return false;
      if (!PwlPointTimes(content, true, times, count)) return false;
      continue;
    }
    double v = 0;
    if (!PlainNumberValue(upper, &v)) return false;
    // The counter carries on across the inline text and a file's content, so pairs stay aligned.
    // For "0 0 1u 5" the times are 0 and 1u; the values in between are checked as numbers but not
    // stored.
    if ((*count)++ % 2 == 0) times->push_back(v);
  }
  return true;
}

// The span of a source's value text: its waveform keyword and the numbers
// after it, in their order; no keyword: none.
double SourceValueTimeRange(const std::string& value) {
  // Converted character by character, so an index found in upper fits value as well; the loops
  // below depend on that.
  std::string upper;
  for (char c : value) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::pair<const char*, SourceWave> kWaves[] = {
      {"PULSE", SourceWave::kPulse}, {"SIN", SourceWave::kSine}, {"EXP", SourceWave::kExp},
      {"SFFM", SourceWave::kSffm}};
  // Keywords are tried in table order, not in their order in the text, and the first one present
  // as a whole word decides.
  for (const auto& [word, wave] : kWaves) {
    std::size_t at = upper.find(word);
    // A whole word only (SIN is not in a name such as "SINGLE").
    while (at != std::string::npos &&
           ((at > 0 && std::isalnum(static_cast<unsigned char>(upper[at - 1]))) ||
            (at + std::strlen(word) < upper.size() &&
             std::isalpha(static_cast<unsigned char>(upper[at + std::strlen(word)])))))
      at = upper.find(word, at + 1);
    if (at == std::string::npos) continue;
    std::vector<double> numbers;
    std::string token;
    // Turns the collected token into a number. An empty token is no error, as separators may
    // follow each other; a word that is not a number ends the list, and the numbers read before it
    // still count.
    auto take = [&]() {
      double v = 0;
      if (token.empty()) return true;
      const bool ok = PlainNumberValue(token, &v);
      if (ok) numbers.push_back(v);
      token.clear();
      return ok;
    };
    // "PULSE(0 1 1N .1N .1N 10N 1U)" gives seven numbers; the last, at index 6, is the period, so
    // the span is 2 x 1u = 2u.
    for (std::size_t i = at + std::strlen(word); i < value.size(); ++i) {
      const char c = value[i];
      if (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')') {
        if (!take()) break;
        if (c == ')') break;
      } else {
        token += upper[i];  // scale letters are read in capitals
      }
    }
    // Picks up a last number with no separator after it, as in "SIN 0 1 1K": without this call the
    // frequency would be lost and the span would be 1e-6 instead of 2 ms.
    take();
    return SourceTimeRange(wave, numbers, nullptr);
  }
  // A noise wave's table runs from 0 to its end time (parameter 4), the
  // test circuit's time window (1e-6) when none is given; a table of more
  // points than a source may hold is refused.
  std::size_t at = upper.find("NOISE");
  while (at != std::string::npos && at > 0 && std::isalnum(static_cast<unsigned char>(upper[at - 1])))
    at = upper.find("NOISE", at + 1);
  if (at != std::string::npos) {
    std::vector<double> p;
    std::string token;
    bool failed = false;
    auto take = [&]() {
      double v = 0;
      if (!token.empty() && !PlainNumberValue(token, &v)) failed = true;
      else if (!token.empty()) p.push_back(v);
      token.clear();
    };
    for (std::size_t i = at + 5; i < upper.size() && !failed; ++i) {
      const char c = upper[i];
      if (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')') take();
      else token += c;
    }
    take();
    if (failed || p.empty()) return SourceTimeRange(SourceWave::kTable, {}, nullptr);
    // The second number is read but not used here. Start defaults to 0 and end to 1e-6 when the
    // list is too short.
    const double interval = p[0], start = p.size() > 2 ? p[2] : 0, end = p.size() > 3 ? p[3] : 1e-6;
    constexpr double kMostPoints = 1e7;
    // Checked before any table would be spanned: an interval of 1e-14 over 1e-6 asks for about 1e8
    // points, more than the 1e7 allowed, and the answer falls back to 1e-6.
    if (interval > 0 && end > start && std::ceil((end - start) / interval) + 1 > kMostPoints)
      return SourceTimeRange(SourceWave::kTable, {}, nullptr);
    // Only the last entry affects the result: an end time of 1 ms gives a span of 2 ms.
    const std::vector<double> times = {0, start, end};
    return SourceTimeRange(SourceWave::kTable, {}, &times);
  }
  // A piecewise linear wave: its points' times are every other number,
  // read inline or from the file FILE names; the table cannot be read when
  // a word other than a number comes first (an option), or its file cannot.
  at = upper.find("PWL");
  while (at != std::string::npos && at > 0 && std::isalnum(static_cast<unsigned char>(upper[at - 1])))
    at = upper.find("PWL", at + 1);
  if (at != std::string::npos) {
    std::vector<double> times;
    int count = 0;
    const bool read = PwlPointTimes(std::string_view(value).substr(at + 3), false, &times, &count);
    // A time without its value is no point.
    if (count % 2 != 0 && !times.empty()) times.pop_back();
    // A list that cannot be read passes null and gives 1e-6, while a readable list without points
    // passes an empty vector and gives 1.
    return SourceTimeRange(SourceWave::kTable, {}, read ? &times : nullptr);
  }
  return SourceTimeRange(SourceWave::kNone, {}, nullptr);
}

void TimeLimits(DevicePlotSetup& s, bool fresh, const std::string& range, const std::string& step) {
  if (!fresh) return;
  Limit(s, "TRange", range);
  Limit(s, "TStep", step);
}

void PlotTimeSource(const DevicePlotPart& p, bool fresh, DevicePlotSetup& s) {
  const int t = p.componentType;
  s.analysisKind = kDevicePlotTransient;
  std::string range, step, yRange = "8,-2", xRange;
  std::string y = Printf("V(%s)", p.part);
  if (IsSource(t)) {
    const bool current = t == 11 || t == 21;
    // Without a value text the part's attributes are copied instead, and "(copied)" keeps it out
    // of the deck.
    Add(s, current ? "Current Source" : "Voltage Source", p.part, p.value.empty() ? "(copied)" : p.value,
        {"1", "0"}, true);
    if (current) {
      Add(s, "Resistor", "R1", "1", {"1", "0"});
      y = Printf("I(%s)", p.part);
    }
    // A span supplied by the caller goes before the one worked out from the value text. A value
    // without a waveform keyword gives 100, so a view 500 pixels wide gets a step of 0.2.
    const double r = p.sourceTimeRange > 0 ? p.sourceTimeRange : SourceValueTimeRange(p.value);
    range = G(r);
    step = TimeStep(r, p.viewWidthPx);
    yRange = "2.5";
  } else if (t == 13) {
    s.needsModel = true;
    // The model alone describes the wave, so the value is emptied.
    AddDevice(s, "Pulse Source", p, {"1", "0"}).value.clear();
    // Two periods are shown: a period of 5u gives a range of 10u. Zero means that no period is
    // known.
    const double r = p.pulsePeriod == 0 ? 1e-6 : 2 * p.pulsePeriod;
    range = G(r);
    step = TimeStep(r, p.viewWidthPx);
  } else if (t == 17) {
    s.needsModel = true;
    AddDevice(s, "Sine Source", p, {"1", "0"}).value.clear();
    // Two periods again: 50 Hz gives 0.04. The test for zero also prevents a division by it.
    const double r = p.sineFrequency == 0 ? 1 : 2 / p.sineFrequency;
    range = G(r);
    step = TimeStep(r, p.viewWidthPx);
    yRange = "1,-1";
  } else {
    // User, WAV and function sources: the span comes from their files or
    // from the edited circuit; a thousand steps over it.
    // A file that cannot be read stops the set-up: nothing is plotted.
    if ((t == kDevicePlotUserSource || t == kDevicePlotWavSource) && p.sourceFileFailed) {
      // Leaves parts and rows empty, so neither a deck nor a schematic can be made from this
      // set-up.
      s.noRun = true;
      return;
    }
    // A user source has no voltage of its own in an expression: the plot
    // reads the node it drives.
    const bool user = t == kDevicePlotUserSource;
    Add(s, user ? "User Source" : "(own)", p.part, "(copied)", {user ? "OUT" : "1", "0"}, true);
    if (user) y = "V(OUT)";
    if (t == 35 || t == 37) {
      range = p.circuitTRange.empty() ? "3u" : p.circuitTRange;
    } else {
      range = p.sourceTimeRange > 0 ? G(p.sourceTimeRange) : "1m";
    }
    // The step is an expression text. The parentheses make sure that a range which is itself an
    // expression is divided as a whole: "1u+2u" gives "(1u+2u)/1000".
    step = "(" + range + ")/1000";
    xRange = "3u";
  }
  TimeLimits(s, fresh, range, step);
  s.rows.push_back(Row("T", y, xRange.empty() ? range : xRange, yRange, true, true));
}

void PlotDigital(const DevicePlotPart& p, bool fresh, DevicePlotSetup& s) {
  s.analysisKind = kDevicePlotTransient;
  s.needsModel = true;
  Add(s, "(own)", p.part, "(copied)", {"1"}, true);
  s.textPage = p.modelText;
  const std::string range = p.circuitTRange.empty() ? "10u" : p.circuitTRange;
  TimeLimits(s, fresh, range, p.circuitTStep.empty() ? "(" + range + ")/1000" : p.circuitTStep);
  // Set in each set-up, fresh or not, so the test run follows the edited circuit's own setting.
  s.options.emplace_back("OperPoint", p.circuitOperPoint);
  // At least one row is made, even for an output count of 0. The rows read D(1), D(2) and so on,
  // and each takes its index as style so that the curves differ.
  for (int i = 0; i < std::max(1, p.outputCount); ++i) {
    DevicePlotRowSpec r = Row("T", "D(" + std::to_string(i + 1) + ")", "200n", "NA", true, true);
    r.style = i;
    s.rows.push_back(r);
  }
}

void PlotCore(const DevicePlotPart& p, bool fresh, DevicePlotSetup& s) {
  s.analysisKind = kDevicePlotTransient;
  s.needsModel = true;
  // The core is tied to the test circuit's own L1. BuildDevicePlotSetup lets this attribute win
  // over the one copied from the edited part, whose inductors do not exist here.
  Add(s, "K", p.part, "(copied)", {}, true).attributes = {{"INDUCTORS", "L1"}};
  // Source, resistor and inductor form a single loop: V1 from ground to node 1, R1 from 1 to 2, L1
  // from 2 back to ground.
  Add(s, "Inductor", "L1", "1 IC=1", {"2", "0"});
  Add(s, "Resistor", "R1", ".2", {"1", "2"});
  Add(s, "Sine Source", "V1", "", {"1", "0"}).model = "V1";
  s.gridTexts.push_back(".MODEL V1 SIN (F=1 RS=0.0001)");
  TimeLimits(s, fresh, "1.5", "1");
  s.rows.push_back(Row("H(L1)", "B(L1)", "4,-6", "8000,-12000", true, true));
}

}  // namespace

// The position of a name in the list is the kind that BuildDevicePlotSetup receives, so the order
// is fixed: for the bipolar types index 3 has to stay the AC plot, for the diode index 1 the
// reverse one. A type without plots gives an empty list.
std::vector<std::string> DevicePlotKinds(int t) {
  if (In(t, {1, 13, 16, 17, 30, 129, 154})) return {"Voltage vs. Time"};
  if (In(t, {2, 3, 4})) return {"Impedance vs. F"};
  if (t == 5) return {"If vs. Vf", "Ir vs. Vr"};
  if (IsBipolar(t)) return {"Ic vs. Vce", "DC Current Gain", "Vce Saturation Voltage", "Beta vs. Frequency"};
  if (In(t, {8, 9, 24, 25, 48, 152, 153})) return {"Vds vs. Id"};
  if (In(t, {11, 21})) return {"Current vs. Time"};
  if (t == 19) return {"Bode Plot"};
  if (IsLaplace(t)) return {"Bode", "Step Response"};
  if (In(t, {35, 37})) return {"Plot"};
  if (IsDigitalSource(t)) return {"State vs. Time"};
  if (t == 123) return {"BH"};
  if (t == 147) return {"Ic vs. Vce"};
  return {};
}

// The family function fills the set-up first; then copied parts are completed, the model is
// checked and the text page is filled in. A type that no family takes ends with no parts, which
// both the deck and the schematic check refuse.
DevicePlotSetup BuildDevicePlotSetup(const DevicePlotPart& p, int kind, bool fresh, const std::string& shownI1Range) {
  DevicePlotSetup s;
  s.fresh = fresh;
  const int t = p.componentType;
  if (IsBipolar(t)) PlotBipolar(p, kind, fresh, s);
  else if (t == 5) PlotDiode(p, kind, fresh, shownI1Range, s);
  else if (In(t, {2, 3, 4})) PlotPassive(p, kind, fresh, s);
  else if (IsMosfet(t) || In(t, {24, 25, 48})) PlotFet(p, fresh, s);
  else if (t == 147) PlotIgbt(p, fresh, s);
  else if (t == 19) PlotOpamp(p, fresh, s);
  else if (IsLaplace(t)) PlotLaplace(p, kind, fresh, s);
  else if (IsSource(t) || In(t, {13, 16, 17, 35, 37, 154})) PlotTimeSource(p, fresh, s);
  else if (IsDigitalSource(t)) PlotDigital(p, fresh, s);
  else if (t == 123) PlotCore(p, fresh, s);
  // A part copied as it stands is the part's own component with the part's
  // own attributes (a core's INDUCTORS are the test circuit's).
  for (DevicePlotTestPart& part : s.parts) {
    if (!part.isDevice || part.value != "(copied)") continue;
    if (part.component == "(own)" || part.component == "User Source") part.component = p.definitionName;
    // The attributes set by the family are put aside and win over copied ones of the same name.
    // With own INDUCTORS=L1 and copied INDUCTORS=L5 and COUPLING=.9, the part ends with
    // COUPLING=.9 and INDUCTORS=L1.
    std::vector<std::pair<std::string, std::string>> own = std::move(part.attributes);
    part.attributes.clear();
    for (const auto& a : p.copiedAttributes)
      if (std::none_of(own.begin(), own.end(), [&a](const auto& o) { return o.first == a.first; }))
        part.attributes.push_back(a);
    part.attributes.insert(part.attributes.end(), own.begin(), own.end());
  }
  if (s.needsModel && p.modelText.empty()) {
    // Nothing to plot: the empty test circuit runs, which clears the plot.
    s.message = kMsgDevicePlotNoModel;
    // The contents are emptied, but the message stays; DevicePlotCanRun recognises this case by
    // it.
    s.noRun = true;
    s.parts.clear();
    s.gridTexts.clear();
    s.limits.clear();
    s.rows.clear();
    return s;
  }
  // Families that set the text page themselves keep theirs; the others get the model statement
  // here.
  if (s.needsModel && s.textPage.empty()) s.textPage = p.modelText;
  s.defineLines = p.circuitDefines;
  return s;
}

namespace {
std::function<bool(const std::string&)>& ComponentCheck() {
  // Built at the first call, so the check can be registered at any point of program start. An
  // unset function is empty, which the caller tests before it calls.
  static std::function<bool(const std::string&)> check;
  return check;
}
}  // namespace

void SetDevicePlotComponentCheck(std::function<bool(const std::string& component)> check) {
  ComponentCheck() = std::move(check);
}

bool DevicePlotSchematicBuildable(const DevicePlotSetup& s) {
  if (s.analysisKind < kDevicePlotTransient || s.analysisKind > kDevicePlotDC || s.parts.empty()) return false;
  for (const DevicePlotTestPart& part : s.parts) {
    if (part.component.empty() || part.component == "(own)") return false;
    if (part.value == "(copied)" && part.attributes.empty()) return false;
    // Without a registered check any non-empty component name passes.
    if (ComponentCheck() && !ComponentCheck()(part.component)) return false;
  }
  return true;
}

bool DevicePlotCanRun(const DevicePlotPart& part, int kind) {
  auto runs = [](const DevicePlotSetup& s) {
    return !DevicePlotDeck(s, "x", "").empty() || DevicePlotSchematicBuildable(s);
  };
  const DevicePlotSetup s = BuildDevicePlotSetup(part, kind, true);
  // A missing model says nothing about the plot itself, so the test is repeated with a minimal
  // model text. Only whether a deck or schematic results counts, hence the dummy title and the
  // empty print list.
  if (s.message != kMsgDevicePlotNoModel) return runs(s);
  DevicePlotPart modelled = part;
  modelled.modelText = ".MODEL M M ()";
  return runs(BuildDevicePlotSetup(modelled, kind, true));
}

std::string FixtureNetlist(const DevicePlotSetup& s) {
  std::string text;
  for (const DevicePlotTestPart& part : s.parts) {
    text += part.part;
    for (const std::string& n : part.nodes) text += " " + n;
    text += " " + part.value + (part.model.empty() ? "" : " " + part.model) + "  ; " + part.component + (part.isDevice ? " (device)" : "") + "\n";
  }
  for (const std::string& g : s.gridTexts) text += "grid: " + g + "\n";
  if (!s.textPage.empty()) text += "text: " + s.textPage + "\n";
  return text;
}

std::string DescribeDevicePlotSetup(const DevicePlotSetup& s) {
  static const char* kKinds[] = {"Transient", "AC", "DC"};
  std::string text = "analysis: ";
  text += s.analysisKind < 0 ? "none" : kKinds[s.analysisKind];
  text += "\n" + FixtureNetlist(s);
  for (const auto& [name, value] : s.limits) text += name + "=\"" + value + "\"\n";
  if (s.sweep1 >= 0) text += "Sweep1 type=" + std::to_string(s.sweep1) + "\n";
  if (s.sweep2 >= 0) text += "Sweep2 type=" + std::to_string(s.sweep2) + "\n";
  if (s.acSweep >= 0) text += "Sweep type=" + std::to_string(s.acSweep) + "\n";
  for (const auto& [name, on] : s.options) text += name + (on ? " on\n" : " off\n");
  if (!s.titleSuffix.empty()) text += "title+" + s.titleSuffix + "\n";
  for (const DevicePlotRowSpec& r : s.rows)
    text += "row: " + r.xExp + " | " + r.yExp + " | " + r.xRng + " | " + r.yRng + (r.linearX ? " LINEARX" : "") +
            (r.linearY ? " LINEARY" : "") + " style " + std::to_string(r.style) + "\n";
  if (s.message) text += "message " + std::to_string(s.message) + "\n";
  return text;
}

namespace {

// The SPICE letter of a test part's component; 0 when it has none.
char ElementLetter(const DevicePlotTestPart& part) {
  // Names that are not listed, such as "Opamp", "NFI" or "Pulse Source", give 0. DevicePlotDeck
  // then returns no text at all, and only the schematic can be used.
  static const std::pair<const char*, char> kLetters[] = {
      {"Battery", 'V'}, {"Voltage Source", 'V'}, {"Current Source", 'I'}, {"Resistor", 'R'},
      {"Capacitor", 'C'}, {"Inductor", 'L'}, {"Diode", 'D'}, {"NPN", 'Q'}, {"PNP", 'Q'},
      {"NPN4", 'Q'}, {"PNP4", 'Q'}, {"NJFET", 'J'}, {"PJFET", 'J'}, {"DNMOS", 'M'}, {"DPMOS", 'M'},
      {"GaAsFET", 'B'}, {"IGBT", 'Z'}};
  for (const auto& [name, letter] : kLetters)
    if (part.component == name) return letter;
  return 0;
}

// A B line is a GaAsFET, and a Z line an IGBT, in PSPICE-like text only.
bool NeedsPSpiceText(const DevicePlotSetup& s) {
  return std::any_of(s.parts.begin(), s.parts.end(),
                     [](const DevicePlotTestPart& p) { return p.component == "GaAsFET" || p.component == "IGBT"; });
}

std::vector<std::string> Fields(const std::string& range) {
  // There is at least one field, and empty ones are kept: "5,,1" gives three fields, an empty text
  // one. Callers can therefore check the exact count.
  std::vector<std::string> fields(1);
  for (char c : range) {
    if (c == ',') fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// "final,initial,step" as ".DC"'s "initial final step".
std::string SweepWords(const std::string& range) {
  // "10,0,.1" becomes "0 10 .1". A range with another number of fields gives an empty text, which
  // the caller takes as no sweep.
  const std::vector<std::string> fields = Fields(range);
  if (fields.size() != 3) return {};
  return fields[1] + " " + fields[0] + " " + fields[2];
}

std::string LimitText(const DevicePlotSetup& s, const char* name) {
  // A name that is absent and one with an empty text look the same to callers.
  for (const auto& [n, v] : s.limits)
    if (n == name) return v;
  return {};
}

}  // namespace

std::string DevicePlotDeckName(const DevicePlotTestPart& part) {
  const char letter = ElementLetter(part);
  const std::string& name = part.part;
  // SPICE tells the element type by the first letter of the name, in either case: a diode "d1"
  // keeps its name, while a diode "X1" becomes "DX1".
  if (!letter || (!name.empty() && std::toupper(static_cast<unsigned char>(name[0])) == letter)) return name;
  return letter + name;
}

DevicePlotSetup DevicePlotDeckSetup(const DevicePlotSetup& s) {
  DevicePlotSetup deck = s;
  for (DevicePlotTestPart& part : deck.parts) {
    const std::string renamed = DevicePlotDeckName(part);
    if (renamed == part.part || part.part.empty()) continue;
    // The parentheses belong to the pattern, so renaming X1 turns "V(X1)" into "V(DX1)" and leaves
    // "V(X10)" alone. Limits are not rewritten, because the swept sources they name already begin
    // with their letter.
    const std::string from = "(" + part.part + ")", to = "(" + renamed + ")";
    auto rewrite = [&](std::string& text) {
      for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    };
    for (DevicePlotRowSpec& r : deck.rows) {
      rewrite(r.xExp);
      rewrite(r.yExp);
    }
    part.part = renamed;
  }
  return deck;
}

// Builds the text in reading order: title, element lines, model text, defines, analysis, print and
// ending. An empty result means that this set-up cannot be expressed as a deck, and
// DevicePlotCanRun then looks at the schematic instead.
std::string DevicePlotDeck(const DevicePlotSetup& s, const std::string& title, const std::string& print) {
  if (s.analysisKind < kDevicePlotTransient || s.analysisKind > kDevicePlotDC || s.parts.empty()) return {};
  // SPICE takes the first line as the title whatever it holds, so it is written even when empty;
  // otherwise the first element would be lost.
  std::string deck = title + "\n";
  // The text's dialect on its closing line, where the reader looks for it.
  const std::string ending = NeedsPSpiceText(s) ? ".END\n;$SpiceType=PSPICE\n" : ".END\n";
  for (const DevicePlotTestPart& part : s.parts) {
    const char letter = ElementLetter(part);
    // A part copied as it stands (its value not known here) has no line.
    if (!letter || part.value == "(copied)") return {};
    deck += DevicePlotDeckName(part);
    for (const std::string& n : part.nodes) deck += " " + n;
    // For semiconductors the model name comes before the value, as in "D1 A 0 DMOD 2".
    if (!part.model.empty()) deck += " " + part.model;
    if (!part.value.empty()) deck += " " + part.value;
    deck += "\n";
  }
  if (!s.textPage.empty()) {
    // The statement on one line: its continuation lines joined, line ends
    // of any kind taken as blanks.
    std::string text = s.textPage;
    // Each run of line ends, with a '+' directly after it, turns into one blank: "IS=1\r\n+RS=2"
    // becomes "IS=1 RS=2". The blank holds no line end, so the search moves on and terminates.
    for (std::size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string::npos;) {
      std::size_t end = text.find_first_not_of("\r\n", at);
      if (end != std::string::npos && text[end] == '+') ++end;
      text.replace(at, (end == std::string::npos ? text.size() : end) - at, " ");
    }
    deck += text + "\n";
  }
  for (const std::string& line : s.defineLines) deck += line + "\n";
  if (s.analysisKind == kDevicePlotAC) {
    // "FRange" is "highest,lowest"; "NPts" counts the points of the whole
    // sweep, the statement its points per decade.
    const std::vector<std::string> f = Fields(LimitText(s, "FRange"));
    if (f.size() != 2 || f[0].empty() || f[1].empty()) return {};
    const std::string count = LimitText(s, "NPts").empty() ? "1000" : LimitText(s, "NPts");
    double high = 0, low = 0, points = 0;
    // When a limit is an expression rather than a plain number, the count cannot be converted and
    // goes into the statement as it is.
    std::string perDecade = count;
    auto number = [](const std::string& t, double* v) {
      std::string upper;
      for (char c : t) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return PlainNumberValue(upper, v);
    };
    // For "1e11,1e3" and 1000 points there are 8 decades, and 999 / 8 = 124.875 rounds to 125 per
    // decade. The conditions keep the logarithm positive, and the lower bound of 1 avoids a count
    // of zero.
    if (number(f[0], &high) && number(f[1], &low) && number(count, &points) && low > 0 && high > low &&
        points > 1)
      perDecade = G(std::max(1.0, std::round((points - 1) / std::log10(high / low))));
    deck += ".AC DEC " + perDecade + " " + f[1] + " " + f[0] + "\n";
    if (!print.empty()) deck += ".PRINT AC " + print + "\n";
    return deck + ending;
  }
  if (s.analysisKind == kDevicePlotTransient) {
    const std::string range = LimitText(s, "TRange");
    if (range.empty()) return {};
    const std::string step = LimitText(s, "TStep");
    // A step of "0" or none leaves the choice to the program, but the statement needs a number
    // there, so the range stands in: ".TRAN 1u 1u".
    deck += ".TRAN " + (step.empty() || step == "0" ? range : step) + " " + range + "\n";
    if (!print.empty()) deck += ".PRINT TRAN " + print + "\n";
    return deck + ending;
  }
  const std::string first = SweepWords(LimitText(s, "I1Range"));
  if (first.empty()) return {};
  deck += ".DC " + LimitText(s, "I1") + " " + first;
  const std::string second = SweepWords(LimitText(s, "I2Range"));
  // The second source is added only when it has both a name and a complete range. A fresh NPN plot
  // of kind 0 gives ".DC VCC 0 5v 1 IB 0 5ma .5ma".
  if (!LimitText(s, "I2").empty() && !second.empty()) deck += " " + LimitText(s, "I2") + " " + second;
  deck += "\n";
  if (!print.empty()) deck += ".PRINT DC " + print + "\n";
  return deck + ending;
}

void ApplyDevicePlotSetup(const DevicePlotSetup& s, CAnalysisLimitsDoc& doc) {
  // Field names are looked up for the document's analysis, not the set-up's, so the document must
  // already be of the matching kind. Names it does not know are skipped silently.
  const int type = doc.analysisKind;
  for (const auto& [name, value] : s.limits)
    for (int i = 0; i < GetLimitFieldCount(type); ++i)
      if (name == GetLimitFieldName(type, i)) doc.limitStrings[i] = value;
  // A negative sweep value means that the family did not choose one, and the document keeps its
  // own.
  if (s.sweep1 >= 0) doc.sweepMethod[0] = s.sweep1;
  if (s.sweep2 >= 0) doc.sweepMethod[1] = s.sweep2;
  if (s.acSweep >= 0) doc.chosenMethod = s.acSweep;
  for (const auto& [name, on] : s.options) {
    const int value = on ? 1 : 0;
    if (name == "OperPoint") {
      if (type != kDevicePlotDC) doc.transientRun.operatingPoint = value;
    } else if (name == "XAxisGrids") {
      doc.displayOptions.xGrid = value;
    } else if (name == "YAxisGrids") {
      doc.displayOptions.yGrid = value;
    } else if (name == "DataPoints") {
      doc.displayOptions.dataPoints = value;
    }
  }
  // Without rows in the set-up the document's rows stay as they are. If the row count cannot be
  // set, the limits and options above have already been applied.
  if (s.rows.empty()) return;
  if (doc.SetPlotRowCount(static_cast<int>(s.rows.size())) != 0) return;
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    const DevicePlotRowSpec& r = s.rows[i];
    PlotRow& row = doc.rows[i];
    row.xExp = r.xExp;
    row.yExp = r.yExp;
    row.xRng = r.xRng;
    row.yRng = r.yRng;
    std::snprintf(row.plotNumber, sizeof row.plotNumber, "%d", r.group);
    // Only the two axis bits are replaced; the row's other option bits survive.
    row.options = static_cast<std::uint16_t>((row.options & ~(kRowLinearX | kRowLinearY)) |
                                             (r.linearX ? kRowLinearX : 0) | (r.linearY ? kRowLinearY : 0));
  }
}

namespace {
DevicePlotRunner& Runner() {
  static DevicePlotRunner runner;
  return runner;
}
}  // namespace

void SetDevicePlotRunner(DevicePlotRunner runner) { Runner() = std::move(runner); }
const DevicePlotRunner& GetDevicePlotRunner() { return Runner(); }

void DevicePlotSlots::Selected(int entry, bool limitsDialogOpen) {
  // With the limits dialog open the flag is left alone, so the texts being edited there are not
  // replaced by defaults. Entries outside the slots are ignored.
  if (entry >= 0 && entry < kSlots && !limitsDialogOpen) needsDefaults[entry] = true;
}

// An entry without a slot has nothing stored, so it counts as fresh each time.
bool DevicePlotSlots::Fresh(int entry) const { return entry < 0 || entry >= kSlots || needsDefaults[entry]; }

void DevicePlotSlots::Ran(int entry, int kind, const std::string* limitStrings, int count) {
  if (entry < 0 || entry >= kSlots) return;
  needsDefaults[entry] = false;
  kinds[entry] = kind;
  // Places beyond the given count are emptied, so that texts of an earlier run cannot come back
  // through Restore.
  for (int i = 0; i < kTexts; ++i) limits[entry][i] = i < count ? limitStrings[i] : std::string();
}

// Gives back the stored kind, or -1 for an entry that has no slot or no stored kind. Stored empty
// texts do not overwrite the caller's strings.
int DevicePlotSlots::Restore(int entry, std::string* limitStrings, int count) const {
  if (entry < 0 || entry >= kSlots || kinds[entry] < 0) return -1;
  for (int i = 0; i < std::min(count, static_cast<int>(kTexts)); ++i)
    if (!limits[entry][i].empty()) limitStrings[i] = limits[entry][i];
  return kinds[entry];
}

std::array<CurveStyle, kDevicePlotStyles>& DevicePlotCurveStyles() {
  // One table shared by all device plots: styles are copied into the curves and read back from
  // them. The copying functions stop at the smaller count, so the remaining entries keep their
  // styles.
  static std::array<CurveStyle, kDevicePlotStyles> styles;
  return styles;
}

void ResetDevicePlotCurveStyles(const CurveStyle* defaults, int count) {
  for (int i = 0; i < kDevicePlotStyles && i < count; ++i) DevicePlotCurveStyles()[i] = defaults[i];
}

void DevicePlotStylesIntoCurves(CurveStyle* curves, int count) {
  for (int i = 0; i < kDevicePlotStyles && i < count; ++i) curves[i] = DevicePlotCurveStyles()[i];
}

void DevicePlotStylesFromCurves(const CurveStyle* curves, int count) {
  for (int i = 0; i < kDevicePlotStyles && i < count; ++i) DevicePlotCurveStyles()[i] = curves[i];
}

double SourceTimeRange(SourceWave kind, const std::vector<double>& p, const std::vector<double>* points) {
  // A parameter that is missing reads as 0, so a short list is never indexed past its end; a span
  // that comes to 0 is replaced at the end.
  auto at = [&p](std::size_t i) { return i < p.size() ? p[i] : 0.0; };
  double r = 0;
  switch (kind) {
    case SourceWave::kNone: r = 100; break;
    case SourceWave::kPulse: r = 2 * at(6); break;
    case SourceWave::kSine: r = at(2) == 0 ? 1e-6 : 2 / at(2); break;
    // Both delays plus five time constants for each edge, after which less than 1% of the change
    // is left. Parameters 0 1 0 1u 10u 2u give 0 + 5u + 10u + 10u = 25u.
    case SourceWave::kExp: r = at(2) + 5 * at(3) + at(4) + 5 * at(5); break;
    case SourceWave::kSffm: {
      const double fc = at(2), fs = at(4);
      // The slower of the two frequencies sets the span, two periods of it: 1e6 and 1e4 give 2 /
      // 1e4 = 200u. A frequency of 0 is passed over for the other one, and 1e6 stands in when both
      // are 0.
      double f = std::min(fc, fs);
      if (f == 0) f = std::max(fc, fs);
      if (f == 0) f = 1e6;
      r = 2 / f;
      break;
    }
    case SourceWave::kGauss: r = 2 * at(3); break;
    case SourceWave::kTable:
      if (!points) r = 1e-6;
      else if (points->empty()) r = 1;
      else r = 2 * points->back();
      break;
  }
  // Callers divide this span into steps, so it must not be 0.
  return r == 0 ? 1e-6 : r;
}

int DevicePlotLimitIndex(int kind, int control) {
  const int edit = control - 17131;
  // Four consecutive control ids map to limit fields, and -1 marks an edit that the analysis does
  // not use. Control 17132 is edit 1: field 1 for transient and AC, but field 5 for DC.
  static const int kTransient[] = {0, 1, 3, -1}, kAC[] = {0, 1, 2, 3}, kDC[] = {2, 5, 6, -1};
  if (edit < 0 || edit > 3) return -1;
  switch (kind) {
    case kDevicePlotTransient: return kTransient[edit];
    case kDevicePlotAC: return kAC[edit];
    case kDevicePlotDC: return kDC[edit];
    default: return -1;
  }
}

// Fills in the limits that the family left out from the strings in use. It has to run after the
// set-up is built, because limits already written there take precedence.
void KeepDevicePlotLimits(DevicePlotSetup& s, const std::string* strings, int count) {
  const int fields = std::min(count, GetLimitFieldCount(s.analysisKind));
  for (int i = 0; i < fields; ++i) {
    const std::string name = GetLimitFieldName(s.analysisKind, i);
    const bool written =
        std::any_of(s.limits.begin(), s.limits.end(), [&name](const auto& limit) { return limit.first == name; });
    if (!written && !strings[i].empty()) s.limits.emplace_back(name, strings[i]);
  }
}

void DevicePlotLimitStrings(const DevicePlotSetup& s, std::string* strings, int count) {
  const int fields = GetLimitFieldCount(s.analysisKind);
  for (int i = 0; i < count; ++i) {
    // Cleared first, so a field without an entry, or beyond the analysis's fields, comes out empty
    // rather than with an old text. Of two entries with the same name the last one wins.
    strings[i].clear();
    if (i >= fields) continue;
    const std::string name = GetLimitFieldName(s.analysisKind, i);
    for (const auto& [n, v] : s.limits)
      if (n == name) strings[i] = v;
  }
}

int DevicePlotLimitsTemplate(int kind) { return kind == 0 ? 3203 : kind == 1 ? 3201 : 3202; }

PixelRect PlacePlotDialog(const PixelRect& parent, const PixelRect& work, const PixelRect* stored) {
  if (stored && stored->Width() > 0 && stored->Height() > 0) return *stored;
  // The aim is a square as high as the parent, placed beside it on the side with more room; on a
  // tie it goes to the right.
  const int h = parent.bottom - parent.top;
  int w = h;
  const int spaceLeft = parent.left - work.left, spaceRight = work.right - parent.right;
  int left = 0;
  if (spaceRight < spaceLeft) {
    // On the left the window starts at the edge of the work area, and its width is limited to the
    // free room so that it does not cover the parent.
    left = work.left;
    w = std::min(h, spaceLeft);
  } else {
    left = parent.right;
  }
  // With a work area from 0 to 1920 and a parent from 400 to 1300 that is 600 high, the right side
  // has 620 free, and the window runs from 1300 to 1900.
  int right = std::min(left + w, work.right);
  // Less than half the square fits: the square against the work area's
  // right edge. (Measured against the square, not against the room on the
  // left: a parent filling the screen but a few pixels got a window that
  // narrow.)
  if (right - left < h / 2) {
    // Here the window may cover the parent. A parent from 10 to 1910 that is 600 high leaves 10
    // pixels, fewer than 300, so the window is put at 1320 to 1920.
    left = std::max(work.left, work.right - h);
    right = work.right;
  }
  PixelRect r{left, parent.top, right, parent.top + h};
  // Kept inside the work area by its bottom and right edges.
  if (r.bottom > work.bottom) r.bottom = work.bottom;
  if (r.right > work.right) r.right = work.right;
  return r;
}

}  // namespace orvx
