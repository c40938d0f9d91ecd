/*
 * Converts between the fields of a waveform page and the single VALUE text of a source. One tab
 * number ties everything together: it picks the row of kTabs, the page, the row of hint strings
 * and, when parsing, it is the transient type the source reader reports, so these orders must
 * agree. Building passes the fields on as pointers into the page; parsing lets the reader split
 * the text and then spreads the pieces over a fresh page.
 */
#include "schematic/model_dialogs/source_waveforms.h"

#include <algorithm>

#include "circuit/attributes.h"
#include "core/text/scan.h"
#include "engine/context/thread.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/source_values.h"
#include "engine/run/source_value_text.h"

namespace orvx {

namespace {

// A row's position is its tab number, with PWL at 4 and Define at 8. Only the first `parameters`
// defaults and labels of a row may be read, as the entries after them are null.
constexpr WaveformKind kTabs[kWaveformTabCount] = {
    {"", "None", 0, 243, {}, {}},
    {"PULSE",
     "Pulse",
     7,
     246,
     {"0", "5", "100n", "10n", "10n", "400n", "1u"},
     {"?1", "?2", "TD", "TR", "TF", "PW", "PER"}},
    {"SIN", "Sin", 6, 245, {"0", "1", "1meg", "0", "0", "0"}, {"?O", "?A", "FREQ", "TD", "DF", "PHASE"}},
    {"EXP", "Exp", 6, 244, {"0", "1", "100n", "100n", "500n", "100n"}, {"?1", "?2", "TD1", "TC1", "TD2", "TC2"}},
    {"PWL", "PWL", 0, 247, {}, {}},
    {"SFFM", "SFFM", 5, 248, {"0", "1", "1e6", ".5", "1e7"}, {"?O", "?A", "FC", "MDI", "FS"}},
    {"NOISE", "Noise", 5, 249, {"10n", "1", "0", "1u", ""}, {"TSTEP", "AMP", "TD", "TSTOP", "SEED"}},
    {"GAUSSIAN", "Gaussian", 4, 250, {"1", "500n", "200n", "1u"}, {"AMP", "TD", "SIGMA", "PER"}},
    {"", "Define", 0, 251, {}, {}},
};

// Pairs of time and value: "100n,2" puts the source at 2 at 100 ns.
constexpr const char* kPwlDefault = "0,1 100n,2 400n,3 500n,4 600n,1 700n,2 1u,0";

}  // namespace

// A tab out of range gives the nearest row instead of failing: -1 gives None and 12 gives Define.
const WaveformKind& WaveformTabRow(int tab) { return kTabs[std::clamp(tab, 0, kWaveformTabCount - 1)]; }

// Expects an array of all nine pages. Only the fields a kind uses are set; anything else in a page
// keeps what it held.
void SetWaveformPageDefaults(WaveformPage pages[kWaveformTabCount]) {
  for (int tab = 0; tab < kWaveformTabDefine; ++tab) {
    WaveformPage& page = pages[tab];
    page.dc = "0";
    page.acMagnitude = "1";
    page.acPhase = "0";
    if (tab == kWaveformTabPwl) page.points = kPwlDefault;
    for (int i = 0; i < kTabs[tab].parameters; ++i) page.parameters[i] = kTabs[tab].defaults[i];
  }
  pages[kWaveformTabDefine].define.clear();
}

std::string WaveformFieldLabel(int tab, int field, bool currentSource) {
  const WaveformKind& row = WaveformTabRow(tab);
  // The kind's own count is the limit, not the array size: Gaussian has four parameters, so field
  // 4 gives an empty label.
  if (field < 0 || field >= row.parameters || !row.labels[field]) return std::string();
  std::string label = std::string(row.labels[field]).substr(0, 9);
  if (!label.empty() && label[0] == '?') label[0] = currentSource ? 'I' : 'V';
  return label;
}

std::string BuildSourceValue(int tab, WaveformPage& page) {
  tab = std::clamp(tab, 0, kWaveformTabCount - 1);
  SourceValueFields fields;
  if (tab == kWaveformTabDefine) {
    // The Define text travels in the DC slot, and the other fields stay as SourceValueFields sets
    // them up.
    fields.dc = page.define.c_str();
  } else {
    fields.dc = page.dc.c_str();
    fields.acMagnitude = page.acMagnitude.c_str();
    fields.acPhase = page.acPhase.c_str();
    for (int i = 0; i < kTabs[tab].parameters; ++i) {
      std::string& text = page.parameters[i];
      if (text.size() > 99) text.resize(99);
      // Normalising may change or move the string, so it has to come before c_str() is taken. The
      // page must then stay untouched until the value is built.
      NormalizeNumberText(nullptr, text, 1);
      fields.parameters[i] = text.c_str();
    }
    // PWL has no numbered parameters, so the loop leaves slot 0 free for its point list.
    if (tab == kWaveformTabPwl) fields.parameters[0] = page.points.c_str();
  }
  std::string value;
  BuildSourceValueText(value, tab, fields);
  return value;
}

int ParseSourceValueText(const std::string& value, const ComponentItem* part, WaveformPage& page) {
  // Split only: nothing is evaluated, so a bare context serves.
  CThread context;
  CIndependentSourceRecord record;
  // Without a part or a definition the text is read as that of a voltage source.
  record.sourceKind = part && part->definition && part->definition->type == kTypeCurrentSourceSpice
                          ? kSourceKindCurrent
                          : kSourceKindVoltage;
  SourceFieldTexts texts;
  const int code =
      ParseSourceValue(context, &record, nullptr, value, false, &texts, const_cast<ComponentItem*>(part), nullptr, 0);
  int tab = std::clamp(static_cast<int>(record.description.transientType), 0, kWaveformTabCount - 1);
  page = WaveformPage{};
  // A text the reader cannot split (a definition's name, extra fields) is
  // kept whole on the Define page: the other pages would build it away.
  bool given = false;
  for (const std::string& t : texts) given = given || !t.empty();
  const bool blank = value.find_first_not_of(" \t\r\n") == std::string::npos;
  // A blank text is not a failure: it stays off the Define page unless the reader itself reports
  // that tab. A text that yields no field and no waveform would otherwise show as an empty None
  // page.
  if (!blank && (code != 0 || (!given && tab == kWaveformTabNone))) tab = kWaveformTabDefine;
  if (tab == kWaveformTabDefine) {
    page.define = value;
    return tab;
  }
  page.dc = texts[0];
  page.acMagnitude = texts[1];
  page.acPhase = texts[2];
  if (tab == kWaveformTabPwl) page.points = texts[3];
  // The first three texts are DC, AC magnitude and AC phase, so parameter i is text 3 + i: the PER
  // of a pulse, parameter 6, is text 9. For PWL the count is 0 and text 3 has gone to the points
  // instead.
  for (int i = 0; i < kTabs[tab].parameters && 3 + i < kSourceFieldCount; ++i)
    page.parameters[i] = texts[static_cast<std::size_t>(3 + i)];
  return tab;
}

int WaveformFieldHint(int tab, int field, bool currentSource) {
  // Voltage and current sources differ in the first two fields of Pulse,
  // Sin, Exp and SFFM.
  static constexpr int kVoltage[kWaveformTabCount][kWaveformParameters] = {
      {},
      {3060, 3062, 3064, 3065, 3066, 3067, 3068},
      {3069, 3071, 3073, 3074, 3075, 3076, 0},
      {3077, 3079, 3081, 3082, 3083, 3084, 0},
      {},
      {3085, 3087, 3089, 3090, 3091, 0, 0},
      {3092, 3093, 3094, 3095, 3096, 0, 0},
      {3097, 3098, 3099, 3100, 0, 0, 0},
      {}};
  // Differs from the table above in the first two columns only; a shared hint that changes must be
  // changed in both. A 0 marks a field the kind does not have.
  static constexpr int kCurrent[kWaveformTabCount][kWaveformParameters] = {
      {},
      {3061, 3063, 3064, 3065, 3066, 3067, 3068},
      {3070, 3072, 3073, 3074, 3075, 3076, 0},
      {3078, 3080, 3081, 3082, 3083, 3084, 0},
      {},
      {3086, 3088, 3089, 3090, 3091, 0, 0},
      {3092, 3093, 3094, 3095, 3096, 0, 0},
      {3097, 3098, 3099, 3100, 0, 0, 0},
      {}};
  if (tab < 0 || tab >= kWaveformTabCount || field < 0 || field >= kWaveformParameters) return 0;
  return currentSource ? kCurrent[tab][field] : kVoltage[tab][field];
}

// Built from the label, because the keyword is empty for both None and Define and their names
// would collide. Changing a label in kTabs therefore changes the attribute's name too.
std::string SavedValueName(int tab) { return std::string("Saved_") + WaveformTabRow(tab).label; }

}  // namespace orvx
