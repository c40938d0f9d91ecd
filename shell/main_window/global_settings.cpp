// Applying a text to a context: a real row is parsed; unless it is exactly
// 0 on a zero-is-off row, a value below the minimum becomes the minimum and
// one above the maximum the maximum, and then the text is rewritten "%g".
// Other rows are parsed, saturated to int and clamped to the truncated range;
// a clamp rewrites the text as a decimal integer. Without force, while an
// analysis is open, only rows that may change in a run reach the context.
#include "shell/main_window/global_settings.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/lists/doc_list.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/profile_file.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/option_table.h"
#include "engine/context/thread.h"
#include "engine/devices/modes.h"
#include "engine/gen/generation_services.h"
#include "shell/prefs/preferences_section.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

// The columns the settings add to a simulator option row. They are joined to it by index alone,
// with no key to check the match.
struct OwnColumns {
  std::uint32_t controlId;
  // A sum of the dialect bits: 0x143 is 0x100 + 0x040 + 0x002 + 0x001, which are HSpice, Spice3,
  // Spice2G and PSpice.
  std::uint16_t dialects;
  int inRun;
};

// In the order of the simulator option table.
constexpr std::array<OwnColumns, kGlobalOptionCount> kOwn = {{
    {5600, 0x143, 1}, {5601, 0x143, 1}, {5603, 0x143, 1}, {5604, 0x143, 1}, {5605, 0x143, 1},
    {5606, 0x143, 1}, {5607, 0x141, 1}, {5608, 0x141, 1}, {5609, 0x141, 1}, {5610, 0x141, 1},
    {5611, 0x141, 0}, {5612, 0x141, 0}, {5613, 0x141, 0}, {5614, 0x141, 0}, {5615, 0x141, 0},
    {5616, 0x141, 0}, {5617, 0x141, 0}, {5618, 0x141, 0}, {5619, 0x141, 0}, {5620, 0x141, 0},
    {5621, 0x141, 0}, {5659, 0x080, 0}, {5622, 0x143, 0}, {5654, 0x080, 1}, {5623, 0x143, 1},
    {5624, 0x143, 1}, {5625, 0x143, 1}, {5626, 0x141, 1}, {5627, 0x143, 1}, {5628, 0x143, 1},
    {5629, 0x143, 1}, {5653, 0x080, 0}, {5630, 0x080, 1}, {5650, 0x180, 1}, {0, 0x040, 1},
    {5631, 0x143, 1}, {5632, 0x143, 1}, {5633, 0x140, 1}, {5634, 0x143, 1}, {5635, 0x141, 1},
    {5636, 0x080, 0}, {5637, 0x080, 0}, {5655, 0x080, 1}, {5641, 0x080, 0}, {5642, 0x080, 0},
    {5656, 0x080, 0}, {5657, 0x080, 0}, {5658, 0x080, 0}, {5643, 0x080, 0}, {5644, 0x140, 0},
    {5645, 0x140, 0}, {5646, 0x140, 0}, {5602, 0x080, 0}, {5651, 0x080, 0}, {5652, 0x080, 0},
}};
// Stops the build when the two tables differ in length. It can't notice a different order, so a
// row inserted in one table must go to the same place in the other.
static_assert(kGlobalOptionCount == kOptionRowCount);

// Joins both tables once, on the first call. Initialization of a local static is thread-safe, and
// the rows are constant afterwards, so they can be read without a lock.
const std::array<GlobalOption, kGlobalOptionCount>& Rows() {
  static const std::array<GlobalOption, kGlobalOptionCount> rows = [] {
    std::array<GlobalOption, kGlobalOptionCount> r{};
    for (int i = 0; i < kGlobalOptionCount; ++i) {
      const OptionTableRow& o = OptionTable()[static_cast<std::size_t>(i)];
      const OwnColumns& own = kOwn[static_cast<std::size_t>(i)];
      // The values are positional and must follow the member order of GlobalOption. The name and
      // default pointers still refer to the option table's own strings.
      r[static_cast<std::size_t>(i)] = {own.controlId,
                                        o.name,
                                        o.defaultText,
                                        o.alternativeDefault,
                                        o.minimum,
                                        o.maximum,
                                        static_cast<std::uint16_t>(o.type),
                                        own.dialects,
                                        own.inRun,
                                        o.zeroIsOff ? 1 : 0,
                                        i};
    }
    return r;
  }();
  return rows;
}

// One slot for the program, reached by reference both to set the hook and to call it. It is empty
// until SetOldFormatHook fills it.
std::function<void(const char*, const char*)>& OldFormatHook() {
  static std::function<void(const char*, const char*)> hook;
  return hook;
}

// Null is stored as an empty text, which FillEmptyTexts later turns into the Standard default.
void KeepText(std::string& target, const char* text) {
  target.assign(text ? text : "");
  if (target.size() > kGlobalOptionTextMax) target.resize(kGlobalOptionTextMax);
}

void FillEmptyTexts() {
  GlobalSettingsState& s = GlobalSettings();
  for (int i = 0; i < kGlobalOptionCount; ++i)
    if (s.texts[i].empty()) s.texts[i] = Rows()[static_cast<std::size_t>(i)].standardDefault;
}

// Writes to two places: the option in the given context and, when a value is clamped, the shared
// text. Applying the texts to one context can therefore change what the next one parses and what
// is saved.
void ApplyRow(SimulatorOptions& options, int i) {
  const GlobalOption& row = Rows()[static_cast<std::size_t>(i)];
  const OptionTableRow& o = OptionTable()[static_cast<std::size_t>(i)];
  std::string& text = GlobalSettings().texts[i];
  const double parsed = ParseNumber(text.c_str());
  char buffer[40];
  if (row.valueType == kOptionReal) {
    double value = parsed;
    if (!(value == 0 && row.zeroIsOff)) {
      bool clamped = false;
      // The negated comparison also catches NaN, which fails every comparison and so becomes the
      // minimum.
      if (!(value >= row.minimum)) value = row.minimum, clamped = true;
      if (!(row.maximum >= value)) value = row.maximum, clamped = true;
      if (clamped) {
        // Only the text is rounded to six significant digits; the option receives the bound in
        // full precision.
        std::snprintf(buffer, sizeof buffer, "%g", value);
        text = buffer;
      }
    }
    // The table row holds a pointer to member, which selects the field of whatever options object
    // was passed.
    options.*o.real = value;
    return;
  }
  // Integers and both flag types come this way. zeroIsOff is not consulted here, so with a minimum
  // of 1 the text "0" becomes "1".
  int value = ClampToInt(parsed);
  const int lo = ClampToInt(row.minimum), hi = ClampToInt(row.maximum);
  bool clamped = false;
  if (value < lo) value = lo, clamped = true;
  if (value > hi) value = hi, clamped = true;
  if (clamped) {
    std::snprintf(buffer, sizeof buffer, "%d", value);
    text = buffer;
  }
  options.*o.integer = value;
}

}  // namespace

const GlobalOption& GlobalOptionRow(int row) {
  // A bad index falls back to row 0, so the returned reference is valid for any argument.
  // OptionDiffersFromSet passes its row on unchecked and relies on this.
  if (row < 0 || row >= kGlobalOptionCount) row = 0;
  return Rows()[static_cast<std::size_t>(row)];
}

int GlobalOptionRowOfControl(std::uint32_t controlId) {
  // One row has control id 0, meaning no control. Without this test a lookup of 0 would find that
  // row.
  if (controlId == 0) return -1;
  for (int i = 0; i < kGlobalOptionCount; ++i)
    if (Rows()[static_cast<std::size_t>(i)].controlId == controlId) return i;
  return -1;
}

// The single mutable record behind all functions here. The reference carries no lock;
// ApplyGlobalSettings takes its own because a clamp writes to the texts.
GlobalSettingsState& GlobalSettings() {
  static GlobalSettingsState state;
  return state;
}

// The position in the name table is the method code, so the table's order must follow the codes.
int IntegrationMethodFromName(const char* text) {
  if (!text) return -1;
  for (int i = 0; i < kIntegrationMethodCount; ++i)
    if (strcasecmp(text, kIntegrationMethodNames[i]) == 0) return i;
  return -1;
}

const char* IntegrationMethodName(int code) {
  // Only the codes for EULER and GEAR index the table directly. Any other number is replaced
  // first, so an odd code can't read outside it.
  return kIntegrationMethodNames[code == kMethodEuler || code == kMethodGear ? code : kMethodTrapezoidal];
}

// The text is only stored here. Parsing and clamping wait until the settings are next applied.
void SetGlobalOptionText(std::uint32_t controlId, const char* text) {
  const int row = GlobalOptionRowOfControl(controlId);
  if (row >= 0) KeepText(GlobalSettings().texts[row], text);
}

void ResetGlobalOptionTexts(int flags) {
  GlobalSettingsState& s = GlobalSettings();
  // Clearing first makes the fill below replace every text. defaultSet is left alone, which is why
  // the factory reset in RegisterGlobalSettings sets it separately.
  if (flags & 1) {
    for (std::string& t : s.texts) t.clear();
    s.integrationMethod = kMethodTrapezoidal;
  }
  FillEmptyTexts();
}

bool MethodLocked() { return MethodGivenByOptions(); }

bool AnalysisOpenForSettings() { return CurrentAnalysis().currentKind != -1; }

void ApplyGlobalSettings(CThread* context, int force) {
  // The generator of a run's worker contexts applies too: one at a time, as
  // a clamp rewrites a text.
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  FillEmptyTexts();
  // Without a context (no program-wide record in a headless run) the texts
  // are still clamped, so that what is saved and shown is what would apply.
  SimulatorOptions scratch;
  SimulatorOptions& options = context ? context->options : scratch;
  const bool analysisOpen = AnalysisOpenForSettings();
  for (int i = 0; i < kGlobalOptionCount; ++i) {
    const GlobalOption& row = Rows()[static_cast<std::size_t>(i)];
    // With an analysis open and no force, the row of control 5611 is skipped because its in-run
    // flag is 0, while 5610 is applied. A row without a control reaches a context only with force.
    if (force || (row.controlId != 0 && (!analysisOpen || row.changeableInRun))) ApplyRow(options, i);
  }
  // A method chosen by a circuit's .OPTIONS statement survives only an unforced call during an
  // open analysis. Otherwise the global method is copied over it.
  if (force || !analysisOpen || !MethodGivenByOptions()) options.integrationMethod = GlobalSettings().integrationMethod;
}

void ApplyGlobalSettingsToAll(int force) {
  // The program-wide record is always forced, even when the caller passes 0, so it takes new
  // values that running contexts must not yet see.
  ApplyGlobalSettings(GetGlobalSettings(), 1);
  CCTDoc* current = CurrentAnalysis().circuitDocument;
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    if (doc->kind != kKindCircuit && doc->kind != kKindSpiceText) continue;
    auto* circuit = dynamic_cast<CCTDoc*>(doc);
    if (!circuit || !circuit->threads) continue;
    // Only the current analysis document gets all its contexts updated, and empty slots among them
    // are skipped. Any other document gets context 0 alone.
    if (circuit == current && circuit->threadCapacity > 1) {
      for (int i = 0; i < circuit->threadCapacity; ++i)
        if (circuit->threads[i]) ApplyGlobalSettings(circuit->threads[i], force);
    } else if (circuit->threadCapacity > 0 && circuit->threads[0]) {
      ApplyGlobalSettings(circuit->threads[0], force);
    }
  }
}

int GlobalSettingsSection(SettingsFileContext& file) {
  GlobalSettingsState& s = GlobalSettings();
  // Mode 1 writes the section; every other mode reads it.
  if (file.mode == 1) {
    file.WriteValue("Default", s.defaultSet == kDefaultSetPower ? "Power" : "Standard");
    for (int i = 0; i < kGlobalOptionCount; ++i)
      file.WriteValue(Rows()[static_cast<std::size_t>(i)].keyword, s.texts[i].c_str());
    file.WriteValue("METHOD", IntegrationMethodName(s.integrationMethod));
  } else {
    // A section met while reading for a document is skipped before anything is stored or applied,
    // so it can't change the program-wide settings.
    if (file.documentContext) return file.SkipSection();
    while (file.NextEntry()) {
      char *key = nullptr, *value = nullptr;
      file.SplitCurrentLine(&key, &value);
      if (!key || !key[0]) continue;
      // The cast is harmless as the value is only read below. An empty value clears the row's
      // text, and the apply step at the end fills in the Standard default.
      if (!value) value = const_cast<char*>("");
      if (strcasecmp(key, "METHOD") == 0) {
        const int method = IntegrationMethodFromName(value);
        // An unknown method name leaves the current method in place.
        if (method >= 0) s.integrationMethod = method;
        continue;
      }
      if (strcasecmp(key, "DEFAULT") == 0) {
        // Any value other than "Standard", even an empty one, selects the Power set.
        s.defaultSet = strcasecmp(value, "Standard") == 0 ? kDefaultSetStandard : kDefaultSetPower;
        continue;
      }
      // Rows are found by keyword, so their order in the file doesn't matter. Unknown keywords are
      // ignored, and of a repeated one the last value stays.
      for (int i = 0; i < kGlobalOptionCount; ++i)
        if (strcasecmp(key, Rows()[static_cast<std::size_t>(i)].keyword) == 0) {
          KeepText(s.texts[i], value);
          break;
        }
    }
  }
  // Runs after writing as well as after reading. With no analysis open it is forced, so the row
  // without a control is applied too.
  ApplyGlobalSettingsToAll(AnalysisOpenForSettings() ? 0 : 1);
  return file.status;
}

void SetOldFormatHook(std::function<void(const char*, const char*)> hook) { OldFormatHook() = std::move(hook); }

// The reads follow the block's layout: a count, that many fields, two format texts and a closing
// integer. Each has to be consumed in this order, even when its value is dropped, for the next
// read to start in the right place.
int ReadOldGlobalSettings(CProfileFile& file) {
  constexpr int kCommaField = 1;
  std::int32_t count = 0;
  file.ExchangeInt(&count);
  // The block's option values are read and dropped (the section replaces
  // them); a read that fails ends the walk, whatever the count said.
  char field[80];
  // A zero or negative count reads no fields.
  for (std::int32_t i = 0; i < count && file.status == 0; ++i)
    if (file.ReadLine(field, sizeof field, kCommaField) != 0) break;
  char six[21] = {}, one[21] = {};
  // The second text is read only if the first was, and the hook below needs both.
  const bool formats = file.ReadLine(six, sizeof six, kCommaField) == 0 &&
                       file.ReadLine(one, sizeof one, kCommaField) == 0;
  std::int32_t unused = 0;
  file.ExchangeInt(&unused);
  if (formats && file.status == 0 && OldFormatHook()) OldFormatHook()(six, one);
  FillEmptyTexts();
  // Updates the program-wide record only and leaves open documents alone. Each row is applied
  // whatever its in-run flag says, and this happens even if the file's status shows an error.
  if (CThread* settings = GetGlobalSettings()) {
    for (int i = 0; i < kGlobalOptionCount; ++i) ApplyRow(settings->options, i);
    settings->options.integrationMethod = GlobalSettings().integrationMethod;
  }
  return file.status;
}

// Compares the whole first word, which ends at white space. "  .opt reltol=1m" matches through
// ".OPT", while ".OPTIONAL" does not.
bool BeginsWithOptionsKeyword(std::string_view text) {
  std::size_t a = 0;
  while (a < text.size() && (text[a] == ' ' || text[a] == '\t')) ++a;
  std::size_t b = a;
  while (b < text.size() && !std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  const std::string word = str_upper_copy(text.substr(a, b - a));
  return word == ".OPTIONS" || word == ".OPTION" || word == ".OPTI" || word == ".OPT";
}

std::vector<int> OptionsStatementLines(std::string_view text, int limit) {
  // Physical lines, then statements: a line whose first non-blank is '+'
  // continues the one before.
  std::vector<std::string_view> lines;
  // The <= adds an empty last line when the text ends in a newline, and gives one empty line for
  // an empty text. The numbering of the other lines is the one RemoveTextLines counts by.
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Without this, a bare ".ENDS" in a text with CR LF line ends would keep the CR in its word
    // and not be recognized, leaving the depth too high.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  auto firstChar = [](std::string_view line) {
    for (char c : line)
      if (c != ' ' && c != '\t') return c;
    // A blank line yields a null character, which is not '+', so it ends a statement.
    return '\0';
  };
  std::vector<int> out;
  int depth = 0;
  for (std::size_t i = 0; i < lines.size();) {
    // After the loop, lines i to next - 1 form one statement. Of ".OPTIONS A", "+ B" and "R1 1 0
    // 1k", the first two belong together and the result is 0 and 1.
    std::size_t next = i + 1;
    while (next < lines.size() && firstChar(lines[next]) == '+') ++next;
    const std::string_view head = lines[i];
    std::size_t a = head.find_first_not_of(" \t");
    const std::string word =
        a == std::string_view::npos ? std::string() : str_upper_copy(head.substr(a, head.find_first_of(" \t(", a) - a));
    if (word == ".SUBCKT")
      ++depth;
    else if (word == ".ENDS")
      depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0 && BeginsWithOptionsKeyword(head))
      for (std::size_t k = i; k < next && static_cast<int>(out.size()) < limit; ++k) out.push_back(static_cast<int>(k));
    i = next;
  }
  return out;
}

// The numbers must come from this same text, as they are plain positions. They may be in any
// order, and numbers beyond the last line have no effect.
std::string RemoveTextLines(std::string_view text, const std::vector<int>& lines) {
  std::string out;
  int number = 0;
  for (std::size_t pos = 0; pos < text.size(); ++number) {
    std::size_t end = text.find('\n', pos);
    // Includes the newline, so a removed line leaves no blank one behind.
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (std::find(lines.begin(), lines.end(), number) == lines.end()) out.append(text.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

bool OptionDiffersFromSet(int row, const std::string& value, int defaultSet) {
  const GlobalOption& r = GlobalOptionRow(row);
  const char* set = defaultSet == kDefaultSetPower ? r.powerDefault : r.standardDefault;
  if (r.valueType == kOptionFlag || r.valueType == kOptionBoolean)
    return (value.empty() || value[0] == '0') != (set[0] == '0');
  const std::size_t a = value.find_first_not_of(" \t"), b = value.find_last_not_of(" \t");
  const std::string trimmed = a == std::string::npos ? std::string() : value.substr(a, b - a + 1);
  // Edit fields compare as text, not as numbers, so "0.001" differs from "1e-3".
  return trimmed != set;
}

// Connects the functions above to the settings file and the generator through callbacks. Until it
// has run, neither reaches this state.
void RegisterGlobalSettings() {
  RegisterSettingsSection(
      "Global Settings", [](SettingsFileContext& file) { return GlobalSettingsSection(file); },
      [] {
        ResetGlobalOptionTexts(1);
        GlobalSettings().defaultSet = kDefaultSetStandard;
      });
  // The callback receives a reference, so a generator's call never takes the path without a
  // context in ApplyGlobalSettings.
  SetGlobalSettingsApplier([](CThread& context, int force) { ApplyGlobalSettings(&context, force); });
  Settings().readOldGlobalSettings = [](SettingsFileContext& file) { return ReadOldGlobalSettings(file); };
  // Two older preference keys carry their values into the option texts.
  SetGlobalSettingSink([](int id, const char* value) { SetGlobalOptionText(static_cast<std::uint32_t>(id), value); });
}

}  // namespace orvx
