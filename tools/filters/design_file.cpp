#include "tools/filters/design_file.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/demo/demo_state.h"
#include "core/files/replace_file.h"
#include "core/folders/folders.h"
#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"
#include "core/str/str.h"

namespace orvx {

const char* const kFilterTypeWords[5] = {"Low-Pass", "High-Pass", "Bandpass", "Notch", "Delay"};
const char* const kFilterResponseWords[5] = {"Butterworth", "Chebyshev", "Bessel", "Elliptic",
                                             "Inverse Chebyshev"};
const char* const kTopologyNames[8] = {"Sallen-Key",     "MFB",  "Tow-Thomas",  "Fleischer-Tow", "KHN",
                                       "Acker-Mossberg", "DABP", "Tow-Thomas 2"};

namespace {

constexpr std::uint32_t kDesignFileVersion = 0x20000;
// Stages a "Circuits" key fills.
constexpr int kCircuitStages = 51;
const char* const kFittingWords[3] = {"Exact", "Combinations", "SinglePart"};
const char* const kLadderForms[2] = {"Standard", "Dual"};

// A decimal integer of the file, held to the int range.
int DecimalValue(const char* text) {
  errno = 0;
  const long v = std::strtol(text, nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// A whole decimal integer (blanks around it allowed) into *value.
bool WholeInteger(const char* text, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end || v > INT_MAX || v < INT_MIN) return false;
  *value = static_cast<int>(v);
  return true;
}

int WordIndex(const char* const* words, int count, const char* value) {
  for (int i = 0; i < count; ++i)
    if (str_equal_nocase(words[i], value)) return i;
  return -1;
}

bool IsYes(const char* value) { return str_equal_nocase(value, "Yes"); }

// The standard-value fitting method as its word.
int FittingBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  int* method = static_cast<int*>(target);
  if (indexTimes32 < 0) {
    const int index = WordIndex(kFittingWords, 3, text);
    *method = index < 0 ? 0 : index;
    return 0;
  }
  return file.WriteValue(text, *method >= 0 && *method <= 2 ? kFittingWords[*method] : "Exact");
}

ProfileKeyBinding Double(const char* name, double* target) { return {name, target, nullptr, PV_DOUBLE}; }
ProfileKeyBinding Int(const char* name, int* target) { return {name, target, nullptr, PV_INT}; }
ProfileKeyBinding Fitting(const char* name, int* target) {
  return {name, target, FittingBinding, PV_CALLBACK};
}

// Array keys "F0 12": the entry of the prefix, -1 when the key is not one.
int ArrayEntry(const char* key, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (std::strlen(key) <= n || !str_equal_nocase(std::string_view(key, n), prefix)) return -1;
  int index = -1;
  if (!WholeInteger(key + n, &index) || index < 0 || index >= kFilterSlots) return -2;
  return index;
}

}  // namespace

int CFilterDesignFile::LoadDesignFile(CFilter& filter) {
  return LoadDesignFileAt(filter, RootFolderPath(GetDesignFileName()));
}

int CFilterDesignFile::LoadDesignFileAt(CFilter& filter, const std::string& filePath) {
  path = filePath;
  CProfileFile file;
  if (int rc = file.OpenInputText(path.c_str())) return rc;
  const int rc = Exchange(filter, file);
  file.Close();
  return rc;
}

int CFilterDesignFile::SaveDesignFile(CFilter& filter) {
  if (DemoPlayer().running.load() || path.empty()) return 0;
  CProfileFile file;
  return ReplaceFileWith(path, file, [&] { return Exchange(filter, file); });
}

int CFilterDesignFile::Exchange(CFilter& filter, CProfileFile& file) {
  const bool reading = file.mode == 2;
  FilterSpec& s = filter.spec;
  ProfileKeyBinding useValues[] = {Fitting("Resistor", &s.fitting[0].method),
                                   Fitting("Capacitor", &s.fitting[2].method),
                                   Fitting("Inductor", &s.fitting[1].method)};
  auto edges = [](EdgeSpec& e) {
    return std::array<ProfileKeyBinding, 5>{Double("Passband Gain", &e.gain),
                                            Double("Passband Ripple", &e.ripple),
                                            Double("Stopband Atten.", &e.stopAtten),
                                            Double("Passband", &e.passEdge), Double("Stopband", &e.stopEdge)};
  };
  auto band = [](BandSpec& b) {
    return std::array<ProfileKeyBinding, 6>{
        Double("Passband Gain", &b.gain),        Double("Passband Ripple", &b.ripple),
        Double("Stopband Atten.", &b.stopAtten), Double("Center Freq.", &b.center),
        Double("Passband", &b.passWidth),        Double("Stopband", &b.stopWidth)};
  };
  auto lowPass = edges(s.lowPass), highPass = edges(s.highPass);
  auto bandPass = band(s.bandPass), notch = band(s.notch);
  ProfileKeyBinding lhOrder[] = {Double("Gain", &s.lhGain), Double("Cutoff Frequency", &s.lhCutoff),
                                 Double("Ripple", &s.lhRipple), Int("Order", &s.lhOrder),
                                 Double("Steepness Factor", &s.lhSteepness)};
  ProfileKeyBinding bnOrder[] = {Double("Gain", &s.bnGain),     Double("Center Frequency", &s.bnCenter),
                                 Double("Ripple", &s.bnRipple), Int("Order", &s.bnOrder),
                                 Double("Q", &s.bnQ),           Double("Steepness Factor", &s.bnSteepness)};
  ProfileKeyBinding delayOrder[] = {Double("Gain", &s.delayGain), Int("Order", &s.delayOrder),
                                    Double("Delay", &s.delaySeconds),
                                    Double("Steepness Factor", &s.delaySteepness)};
  auto section = [&file](ProfileKeyBinding* table, int count) {
    return [&file, table, count] { return file.ExchangeSection(nullptr, table, count); };
  };
  ProfileSectionHandler table[] = {
      {"Main",
       [&] {
         if (!reading) return file.WriteHeader(GetDesignFileName(), kDesignFileVersion);
         int rc = 0;
         while (file.NextEntry()) {
           char *key = nullptr, *value = nullptr;
           file.SplitCurrentLine(&key, &value);
           if (rc == 0 && str_equal_nocase(key, "FileType") && !str_equal_nocase(value, GetDesignFileName()))
             rc = kDesignFileOtherType;
         }
         return rc ? rc : file.status;
       }},
      {"Data", [&] { return reading ? ReadData(filter, file) : WriteData(filter, file); }},
      {"Use Values", section(useValues, active ? 2 : 3)},
      {"Low Pass Mode 1", section(lowPass.data(), 5)},
      {"High Pass Mode 1", section(highPass.data(), 5)},
      {"Band Pass Mode 1", section(bandPass.data(), 6)},
      {"Notch Mode 1", section(notch.data(), 6)},
      {"Low-Pass High-Pass Mode 2", section(lhOrder, 5)},
      {"Band Pass Notch Mode 2", section(bnOrder, 6)},
      // The passive designer has no delay: its section is passed over whole.
      {"Delay Mode 2",
       active ? section(delayOrder, 4) : std::function<int()>([&] { return file.SkipSection(); })},
  };
  const int count = active || reading ? 10 : 9;
  return file.DispatchSections(table, count);
}

int CFilterDesignFile::ReadData(CFilter& filter, CProfileFile& file) {
  FilterSpec& s = filter.spec;
  FilterOptions& o = filter.options;
  int legend[8];
  for (int& v : legend) v = -1;
  struct YesNoKey {
    const char* name;
    int* target;
    bool activeOnly;
  };
  const YesNoKey yesNo[] = {{"Plot Gain", &o.plotGain, false},
                            {"Plot Phase", &o.plotPhase, false},
                            {"Plot Group Delay", &o.plotGroupDelay, false},
                            {"Separate Plots", &o.separatePlots, false},
                            {"Save Title Text", &o.saveTitleText, false},
                            {"Save Polynomial Text", &o.savePolynomialText, false},
                            {"ViewCir", &o.viewCircuit, false},
                            {"AutoScale", &o.autoScale, false},
                            {"SetArrays", &filter.setArrays, false},
                            {"Same Circuit", &s.sameCircuit, true}};
  struct IntKey {
    const char* name;
    int* target;
  };
  const IntKey activeInts[] = {{"Odd Low Pass Stage", &s.oddLowPassStage},
                               {"Odd High Pass Stage", &s.oddHighPassStage},
                               {"Gain Adjust Stage", &s.gainAdjustStage}};
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !*key) continue;
    bool used = true;
    if (str_equal_nocase(key, "Format Poly")) {
      SetFormatSpec(&o.formatPoly, value);
    } else if (str_equal_nocase(key, "Format Comp")) {
      SetFormatSpec(&o.formatComp, value);
    } else if (str_equal_nocase(key, "Auto Macro Name")) {
      o.autoMacroName = str_equal_nocase(value, "True") ? 1 : 0;
    } else if (str_equal_nocase(key, "Save To")) {
      o.saveTo = str_equal_nocase(value, "New") ? 1 : 2;
    } else if (str_equal_nocase(key, "Save As")) {
      o.saveAs = str_equal_nocase(value, "Circuit") ? 1 : 2;
    } else if (str_equal_nocase(key, "Macro Name")) {
      o.macroName.assign(value, strnlen(value, 259));
    } else if (active && str_equal_nocase(key, "Opamp Model")) {
      str_ncpy(s.opampModel, sizeof s.opampModel, value);
    } else if (str_equal_nocase(key, "Number of Data Points")) {
      const int points = DecimalValue(value);
      o.dataPoints = points < 200 ? 200 : points > 10000 ? 10000 : points;
    } else if (str_equal_nocase(key, "Type")) {
      const int index = WordIndex(kFilterTypeWords, 5, value);
      if (index >= 0) s.filterType = index;
    } else if (str_equal_nocase(key, "Response")) {
      const int index = WordIndex(kFilterResponseWords, 5, value);
      if (index >= 0) s.response = index;
    } else if (str_equal_nocase(key, "Impedance Scale Factor")) {
      s.impedanceScale = std::strtod(value, nullptr);
    } else if (!active && str_equal_nocase(key, "Source Load Resistor")) {
      s.sourceLoadResistor = std::strtod(value, nullptr);
    } else {
      used = false;
      for (const YesNoKey& k : yesNo)
        if ((active || !k.activeOnly) && str_equal_nocase(key, k.name)) {
          *k.target = IsYes(value) ? 1 : 0;
          used = true;
        }
      if (active)
        for (const IntKey& k : activeInts)
          if (!used && str_equal_nocase(key, k.name)) {
            *k.target = DecimalValue(value);
            used = true;
          }
      struct ArrayKey {
        const char* prefix;
        double* array;
      };
      const ArrayKey arrays[] = {{"Gain ", active ? filter.Gain : nullptr},
                                 {"F0 ", filter.F0},
                                 {"Q0 ", filter.Q0},
                                 {"FN ", filter.FN}};
      for (const ArrayKey& k : arrays) {
        if (used || !k.array) continue;
        const int entry = ArrayEntry(key, k.prefix);
        if (entry == -1) continue;
        // A key of the array form with its number out of range is passed over.
        used = true;
        if (entry >= 0) k.array[entry] = std::strtod(value, nullptr);
      }
    }
    if (!used) ReadCircuitKey(filter, key, value, legend);
  }
  return file.status;
}

int CFilterDesignFile::ReadCircuitKey(CFilter& filter, const char* key, const char* value, int legend[8]) {
  FilterSpec& s = filter.spec;
  const int types = active ? 5 : 4;
  for (int t = 0; t < types; ++t)
    if (str_equal_nocase(key, std::string(kFilterTypeWords[t]) + " mode")) {
      s.mode[t] = DecimalValue(value);
      return 1;
    }
  if (!active) {
    if (!str_equal_nocase(key, "Circuit")) return 0;
    const int form = WordIndex(kLadderForms, 2, value);
    if (form < 0) return 0;
    s.ladderForm = form;
    return 1;
  }
  for (int c = 0; c < 8; ++c)
    if (str_equal_nocase(key, kTopologyNames[c])) {
      legend[c] = DecimalValue(value);
      return 1;
    }
  for (int t = 0; t < 5; ++t)
    for (int r = 0; r < 5; ++r) {
      if (t == kDelay && ResponseHasZeros(r)) continue;
      const std::string name = std::string(kFilterTypeWords[t]) + " " + kFilterResponseWords[r] + " Circuits";
      if (!str_equal_nocase(key, name)) continue;
      int stage = 1;
      for (const char* p = value; *p && stage <= kCircuitStages;) {
        const char* comma = std::strchr(p, ',');
        const std::string field = comma ? std::string(p, comma) : std::string(p);
        p = comma ? comma + 1 : p + field.size();
        int v = 0;
        if (!WholeInteger(field.c_str(), &v)) continue;
        int code = -1;
        for (int c = 0; c < 8 && code < 0; ++c)
          if (legend[c] == v) code = c;
        // Codes the legend does not give, and cells this designer lacks,
        // use no stage.
        if (code < 0 || filter.GetStageCellName(ResponseHasZeros(r), code, t).starts_with("*")) continue;
        s.topology[t][r][stage++] = code;
      }
      return 1;
    }
  return 0;
}

int CFilterDesignFile::WriteData(CFilter& filter, CProfileFile& file) {
  FilterSpec& s = filter.spec;
  FilterOptions& o = filter.options;
  file.WriteValue("Format Poly", o.formatPoly.text);
  file.WriteValue("Format Comp", o.formatComp.text);
  file.WriteYesNo("Plot Gain", o.plotGain);
  file.WriteYesNo("Plot Phase", o.plotPhase);
  file.WriteYesNo("Plot Group Delay", o.plotGroupDelay);
  file.WriteYesNo("Separate Plots", o.separatePlots);
  file.WriteValue("Save To", o.saveTo == 1 ? "New" : "Current");
  file.WriteValue("Save As", o.saveAs == 1 ? "Circuit" : "Macro");
  file.WriteBool("Auto Macro Name", o.autoMacroName);
  file.WriteValue("Macro Name", o.macroName.c_str());
  file.WriteYesNo("Save Title Text", o.saveTitleText);
  file.WriteYesNo("Save Polynomial Text", o.savePolynomialText);
  file.WriteInt("Number of Data Points", o.dataPoints);
  file.WriteYesNo("ViewCir", o.viewCircuit);
  file.WriteYesNo("AutoScale", o.autoScale);
  file.WriteYesNo("SetArrays", filter.setArrays);
  if (active) file.WriteValue("Opamp Model", s.opampModel);
  // Codes outside the word lists are written as the bare key.
  file.WriteValue("Type", s.filterType >= 0 && s.filterType < 5 ? kFilterTypeWords[s.filterType] : "");
  file.WriteValue("Response", s.response >= 0 && s.response < 5 ? kFilterResponseWords[s.response] : "");
  if (active) file.WriteYesNo("Same Circuit", s.sameCircuit);
  file.WriteDouble("Impedance Scale Factor", s.impedanceScale);
  if (!active) file.WriteDouble("Source Load Resistor", s.sourceLoadResistor);
  if (active) {
    file.WriteInt("Odd Low Pass Stage", s.oddLowPassStage);
    file.WriteInt("Odd High Pass Stage", s.oddHighPassStage);
    file.WriteInt("Gain Adjust Stage", s.gainAdjustStage);
  }
  auto writeArray = [&file](const char* name, const double* array) {
    for (int i = 0; i < kFilterSlots; ++i)
      file.WriteDouble((std::string(name) + " " + std::to_string(i)).c_str(), array[i]);
  };
  if (active) writeArray("Gain", filter.Gain);
  writeArray("F0", filter.F0);
  writeArray("Q0", filter.Q0);
  writeArray("FN", filter.FN);
  for (int t = 0; t < (active ? 5 : 4); ++t)
    file.WriteInt((std::string(kFilterTypeWords[t]) + " mode").c_str(), s.mode[t]);
  return WriteCircuitKeys(filter, file);
}

int CFilterDesignFile::WriteCircuitKeys(CFilter& filter, CProfileFile& file) {
  const FilterSpec& s = filter.spec;
  if (!active) return file.WriteValue("Circuit", kLadderForms[s.ladderForm == 1 ? 1 : 0]);
  for (int c = 0; c < 8; ++c) file.WriteInt(kTopologyNames[c], c);
  for (int t = 0; t < 5; ++t)
    for (int r = 0; r < 5; ++r) {
      if (t == kDelay && ResponseHasZeros(r)) continue;
      std::string codes;
      for (int stage = 1; stage <= kCircuitStages; ++stage) {
        if (stage > 1) codes += ',';
        codes += std::to_string(s.topology[t][r][stage]);
      }
      file.WriteValue(
          (std::string(kFilterTypeWords[t]) + " " + kFilterResponseWords[r] + " Circuits").c_str(),
          codes.c_str());
    }
  return file.status;
}

}  // namespace orvx
