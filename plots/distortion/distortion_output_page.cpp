/*
 * Holds the state behind the output page: a list of lines built from the plot's settings, plus the
 * selected line and a modified mark. Edits go straight into the settings record, which belongs to
 * the plot, and changes of scaling, format or curves then rebuild the lines from it. Item numbers
 * index the settings' arrays, while line numbers only give a place in the list, so the two must
 * not be mixed.
 */
#include "plots/distortion/distortion_output_page.h"

#include <utility>

namespace orvx {

namespace {

const char* const kScaleFactors[] = {"Auto", "None", "T", "G", "Meg", "K", "m", "u", "n", "p", "f"};
// The degree sign is the single byte B0, not UTF-8. The literals are split after it because C and
// F are hex digits and would otherwise be read as part of the escape.
const char* const kScaleUnits[] = {
    "Auto",    "None",  "%",       "\xB0" "C", "\xB0" "F", "A",       "Amps",   "Amps/Meter", "Coulombs",
    "D",       "dB",    "dBV",     "dBW",      "Degrees",  "F",       "Farads", "Gauss",      "H",
    "Henrys",  "Hertz", "Hz",      "J",        "Joules",   "Mhos",    "O",      "Oersteds",   "Ohms",
    "R",       "Radians", "Seconds", "Secs",   "Tesla",    "V",       "V/Sqrt(Hz)", "Volts",  "W",
    "Watts"};

std::string Cut(const std::string& text) {
  return text.size() > kDistScaleTextMax ? text.substr(0, kDistScaleTextMax) : text;
}

}  // namespace

std::span<const char* const> DistScaleFactorChoices() { return kScaleFactors; }
std::span<const char* const> DistScaleUnitChoices() { return kScaleUnits; }

// The settings are edited in place and must outlive this object. The list is filled at once, so
// the lines are ready after construction.
DistortionOutputPageState::DistortionOutputPageState(DistortionOutputSettings* settings, int analysisKind,
                                                     std::vector<std::uint32_t> curveCodes)
    : settings_(settings), kind_(analysisKind), curves_(std::move(curveCodes)) {
  Fill();
}

std::string DistortionOutputPageState::ItemName(int item) const {
  return DistOutputItemName(*settings_, kind_, item, curves_, 0);
}

void DistortionOutputPageState::Fill() {
  const int keep = selected_;
  lines_.clear();
  const int count = CountDistortionOutputItems(*settings_, kind_, curves_, true);
  for (int p = 0; p < count; ++p) {
    const int item = settings_->order[p];
    // Skips order entries that name no item, such as -1, before the value is used to index the
    // ticks.
    if (item < 0 || item >= kDistOutputSlots) continue;
    std::string name = ItemName(item);
    if (name.empty()) continue;
    lines_.push_back({std::move(name), item, settings_->shown[item] != 0});
  }
  if (keep < 0 || !Select(keep)) Select(lines_.empty() ? -1 : 0);
}

// A refused line leaves the former selection as it was.
bool DistortionOutputPageState::Select(int line) {
  if (line < -1 || line >= static_cast<int>(lines_.size())) return false;
  selected_ = line;
  return true;
}

int DistortionOutputPageState::SelectedItem() const {
  if (selected_ < 0 || selected_ >= kDistOutputSlots) return -1;
  const int item = settings_->order[selected_];
  return item >= 0 && item < kDistOutputSlots ? item : -1;
}

void DistortionOutputPageState::SetCheck(int line, bool checked) {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return;
  lines_[line].checked = checked;
  settings_->shown[lines_[line].item] = checked ? 1 : 0;
}

void DistortionOutputPageState::TickAll(bool on) {
  for (DistPageLine& line : lines_) {
    line.checked = on;
    settings_->shown[line.item] = on ? 1 : 0;
  }
}

bool DistortionOutputPageState::MoveSelected(int delta) {
  const int from = selected_, to = selected_ + delta;
  if (from < 0 || to < 0 || to >= static_cast<int>(lines_.size())) return false;
  std::vector<DistPageLine> moved = lines_;
  std::swap(moved[from], moved[to]);
  ReadBack(moved);
  selected_ = to;
  return true;
}

void DistortionOutputPageState::ReadBack(const std::vector<DistPageLine>& lines) {
  // Only as many order positions as there are lines are written; later positions keep their
  // values.
  for (std::size_t i = 0; i < lines.size() && i < kDistOutputSlots; ++i) {
    settings_->order[i] = lines[i].item;
    if (lines[i].item >= 0 && lines[i].item < kDistOutputSlots) settings_->shown[lines[i].item] = lines[i].checked;
  }
  lines_ = lines;
  modified_ = true;
}

bool DistortionOutputPageState::SetScaleFactor(const std::string& text) {
  const int item = SelectedItem();
  // The cut text is what gets compared, so entering the same 120 characters twice counts as a
  // change only the first time.
  if (item < 0 || Cut(text) == settings_->scaleFactor[item]) return false;
  settings_->scaleFactor[item] = Cut(text);
  modified_ = true;
  Fill();
  return true;
}

bool DistortionOutputPageState::SetScaleUnits(const std::string& text) {
  const int item = SelectedItem();
  if (item < 0 || Cut(text) == settings_->scaleUnits[item]) return false;
  settings_->scaleUnits[item] = Cut(text);
  modified_ = true;
  Fill();
  return true;
}

std::string DistortionOutputPageState::ScaleFactor() const {
  const int item = SelectedItem();
  return item < 0 ? std::string() : settings_->scaleFactor[item];
}

std::string DistortionOutputPageState::ScaleUnits() const {
  const int item = SelectedItem();
  return item < 0 ? std::string() : settings_->scaleUnits[item];
}

// The pointer leads into the settings themselves. After editing through it, call FormatChanged so
// that the list is rebuilt and the change marked.
FormatSpec* DistortionOutputPageState::SelectedFormat() {
  const int item = SelectedItem();
  return item < 0 ? nullptr : &settings_->format[item];
}

std::string DistortionOutputPageState::FormatLabel() const {
  const int item = SelectedItem();
  return item < 0 ? std::string() : settings_->format[item].GetLabel();
}

void DistortionOutputPageState::FormatChanged() {
  modified_ = true;
  Fill();
}

bool DistortionOutputPageState::ApplyToAll() {
  const int item = SelectedItem();
  if (item < 0) return false;
  // Copies are needed because the loop also overwrites the item the values come from.
  const std::string factor = settings_->scaleFactor[item], units = settings_->scaleUnits[item];
  const std::string format = settings_->format[item].text;
  const int length = DistortionOutputLength(kind_, static_cast<int>(curves_.size()));
  // Runs over item slots, not list lines, so items without a line get the scaling too. Ticks and
  // order are left alone.
  for (int i = 0; i < length; ++i) {
    settings_->scaleFactor[i] = factor;
    settings_->scaleUnits[i] = units;
    SetFormatSpec(&settings_->format[i], format.c_str());
  }
  modified_ = true;
  Fill();
  return true;
}

void DistortionOutputPageState::Reset() {
  SetDefaultDistortionOutput(*settings_, kind_);
  Fill();
  modified_ = true;
}

void DistortionOutputPageState::SetCurveCodes(std::vector<std::uint32_t> curveCodes) {
  // The codes must be stored before the refill, which names and counts the items from them.
  curves_ = std::move(curveCodes);
  Fill();
}

}  // namespace orvx
