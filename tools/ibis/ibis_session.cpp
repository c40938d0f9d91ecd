// The translator window's state without the window: loading a file, the
// component, selection and pin lists, the remembered settings and the batch
// entry the AutoRun runner drives.
#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "core/folders/folders.h"
#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"
#include "core/str/str.h"
#include "tools/ibis/ibis_translator.h"

namespace orvx {

namespace {

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

// One static object serves the whole process, so each caller sees and changes the same settings.
IbisSettings& IbisRemembered() {
  static IbisSettings settings;
  return settings;
}

// The table holds raw pointers to the fields of s, so each type tag has to match the field behind
// its pointer, and s must stay in place during the call.
int ExchangeIbisSection(CProfileFile& file, IbisSettings& s) {
  auto row = [](const char* name, void* target, std::int32_t type) {
    ProfileKeyBinding b;
    b.name = name;
    b.target = target;
    b.type = type;
    return b;
  };
  std::array<ProfileKeyBinding, 4> table = {
      row("Input File", &s.inputFile, PV_CSTRING),
      row("Output File", &s.outputFile, PV_CSTRING),
      row("ShowWarnings", &s.showWarnings, PV_INT),
      row("RepairNonMono", &s.repairNonMono, PV_INT),
  };
  return file.ExchangeSection("IBIS", table.data(), static_cast<int>(table.size()));
}

const IbisModel* CIbisDlg::FindModelByName(const std::string& name) const {
  if (!data) return nullptr;
  const IbisModel* found = nullptr;
  for (const IbisModel& m : data->models)
    if (str_equal_nocase(m.name, name)) found = &m;  // the last of duplicate names wins
  return found;
}

// Here the first of duplicate names wins, the opposite of FindModelByName.
const IbisSelector* CIbisDlg::FindSelector(const std::string& name) const {
  if (!data) return nullptr;
  for (const IbisSelector& s : data->selectors)
    if (str_equal_nocase(s.name, name)) return &s;
  return nullptr;
}

// The component, the selection entries and the pin rows all point into the checker's data, so they
// are dropped together with it. Model pointers obtained earlier from FindModelByName must not be
// used after this.
void CIbisDlg::FreeData() {
  checker.Free();
  data = nullptr;
  component = nullptr;
  componentNames.clear();
  selectedComponent = -1;
  selection.clear();
  pinRows.clear();
  counts[0] = counts[1] = counts[2] = 0;
}

// Old data goes first, so a failed load leaves the state empty rather than showing the previous
// file. The result is 0 or an error code; 15055 stands for an empty path and also for a check that
// reports no error but yields no data. The report text is filled in even when the check fails, but
// not for an empty path.
int CIbisDlg::LoadIbisFile(const std::string& path, const std::string& reportPath, std::string* report) {
  FreeData();
  checker.warningsOff = !showWarnings;
  if (path.empty()) return 15055;
  const int rc = RunIbisChecker(checker, path.c_str(), reportPath.c_str());
  if (report) {
    std::ifstream in(reportPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    *report = s.str();
  }
  if (rc != 0 || !checker.Data()) return rc ? rc : 15055;
  data = checker.Data();
  PrepareTables();
  PrepareModels();
  for (const IbisComponent& c : data->components) componentNames.push_back(c.name);
  // After sorting, a position in componentNames no longer matches one in data->components, which
  // is why SelectComponent goes back through the name.
  std::stable_sort(componentNames.begin(), componentNames.end(), LessNoCase);
  SelectComponent(0);
  if (libraryMode) {
    outputPath = path;
    SetFileExtension(outputPath, "lib");
  }
  if (!pinRows.empty() &&
      std::none_of(pinRows.begin(), pinRows.end(), [](const IbisPinRow& r) { return r.selected; }))
    pinRows.front().selected = true;
  return 0;
}

// An index out of range, or no data, leaves no component, and the two calls at the end then empty
// the lists.
void CIbisDlg::SelectComponent(int index) {
  component = nullptr;
  selectedComponent = -1;
  if (data && index >= 0 && index < static_cast<int>(componentNames.size())) {
    selectedComponent = index;
    for (const IbisComponent& c : data->components)
      if (c.name == componentNames[static_cast<std::size_t>(index)]) {
        component = &c;
        break;
      }
  }
  FillSelectionList();
  OnSelectionChange();
}

// Outside component mode each pin passes. Otherwise the pin's model decides, and a selector is
// judged by its first entry alone; a pin whose model cannot be found is rejected.
bool CIbisDlg::PinPassesFilter(const IbisPin& pin) const {
  if (!componentMode) return true;
  const IbisModel* m = FindModelByName(pin.model);
  if (!m)
    if (const IbisSelector* s = FindSelector(pin.model); s && !s->entries.empty())
      m = FindModelByName(s->entries[0]);
  if (!m) return false;
  return m->driver ? outputsWanted : inputsWanted;
}

// Builds the pin, signal and model lists together because counts needs all three sizes, then keeps
// the one listKind asks for: 1382 pins, 1383 signals, 1384 models. The counts cover only pins that
// pass the filter.
void CIbisDlg::FillSelectionList() {
  selection.clear();
  counts[0] = counts[1] = counts[2] = 0;
  if (!component) return;
  std::set<std::string> signals, models;
  std::vector<IbisSelectionEntry> byKind[3];
  for (const IbisPin& p : component->pins) {
    if (!PinPassesFilter(p)) continue;
    byKind[0].push_back({p.pin, &p, false});
    std::string sig = p.signal, mod = p.model;
    for (char& ch : sig) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : mod) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The upper-case copy serves only to spot duplicates. Signals "DQ0" and "dq0" give one entry,
    // with the spelling and pin of the first.
    if (signals.insert(sig).second) byKind[1].push_back({p.signal, &p, false});
    if (models.insert(mod).second) byKind[2].push_back({p.model, &p, false});
  }
  for (int k = 0; k < 3; ++k) counts[k] = static_cast<int>(byKind[k].size());
  const int kind = std::clamp(listKind - 1382, 0, 2);
  selection = std::move(byKind[kind]);
  std::stable_sort(
      selection.begin(), selection.end(),
      [](const IbisSelectionEntry& a, const IbisSelectionEntry& b) { return LessNoCase(a.text, b.text); });
  // The entry of the first pin whose model drives, else the first entry.
  auto drives = [&](const IbisPin& p) {
    if (const IbisModel* m = FindModelByName(p.model)) return m->driver;
    if (const IbisSelector* s = FindSelector(p.model))
      for (const std::string& e : s->entries)
        if (const IbisModel* m = FindModelByName(e); m && m->driver) return true;
    return false;
  };
  // Pins are tried in component order, not in the sorted order of the list, so the chosen entry
  // may lie well down the list.
  for (const IbisPin& p : component->pins) {
    if (!PinPassesFilter(p) || !drives(p)) continue;
    const std::string& want = kind == 0 ? p.pin : kind == 1 ? p.signal : p.model;
    for (IbisSelectionEntry& e : selection)
      if (kind == 0 ? e.text == want : str_equal_nocase(e.text, want)) {
        e.selected = true;
        return;
      }
  }
  if (!selection.empty()) selection.front().selected = true;
}

// A selector takes precedence over a model of the same name and gives one row per entry. In
// component mode rows without a known model are dropped; otherwise they stay with an empty type.
void CIbisDlg::AddPinRows(const IbisPin& pin) {
  if (const IbisSelector* s = FindSelector(pin.model)) {
    for (const std::string& e : s->entries) {
      const IbisModel* m = FindModelByName(e);
      if (componentMode && (!m || !PinPassesFilter(pin))) continue;
      pinRows.push_back({&pin, e, m ? IbisModelTypeName(m->type) : "", false});
    }
    return;
  }
  const IbisModel* m = FindModelByName(pin.model);
  if (componentMode && (!m || !PinPassesFilter(pin))) return;
  pinRows.push_back({&pin, pin.model, m ? IbisModelTypeName(m->type) : "", false});
}

void CIbisDlg::OnSelectionChange() {
  pinRows.clear();
  if (!component) return;
  const int kind = std::clamp(listKind - 1382, 0, 2);
  for (const IbisSelectionEntry& e : selection) {
    if (!e.selected) continue;
    if (kind == 0) {
      if (e.pin) AddPinRows(*e.pin);
      continue;
    }
    // A signal or model entry stands for each pin sharing the name, so the component's pins are
    // scanned again instead of using e.pin.
    for (const IbisPin& p : component->pins)
      if (str_equal_nocase(kind == 1 ? p.signal : p.model, e.text)) AddPinRows(p);
  }
  // Rows start unselected; exactly one is picked, the first that drives or else the first of all.
  for (IbisPinRow& r : pinRows)
    if (const IbisModel* m = FindModelByName(r.model); m && m->driver) {
      r.selected = true;
      break;
    }
  if (!pinRows.empty() &&
      std::none_of(pinRows.begin(), pinRows.end(), [](const IbisPinRow& r) { return r.selected; }))
    pinRows.front().selected = true;
}

// Returns true only if a library was written. listKind is put back afterwards, but libraryMode,
// golden and points keep the batch values. The batch pointer refers to the caller's request and is
// cleared before returning.
bool CIbisDlg::RunBatch(const IbisBatchRequest& request, const std::string& reportPath) {
  batch = &request;
  libraryMode = true;
  componentNotFound = pinNotFound = false;
  const int rememberedKind = listKind;
  // The list must hold pins before loading fills it, since request.pin is compared with the entry
  // texts below.
  listKind = 1382;
  golden = request.golden;
  points = std::clamp(request.points, 10, 10000);
  LoadIbisFile(request.inputFile, reportPath, nullptr);
  bool translated = false;
  if (data) {
    // Without a component name, the first one in sorted order, selected by the load, stays in use.
    // The name must match in case.
    if (!request.component.empty()) {
      const auto it = std::find(componentNames.begin(), componentNames.end(), request.component);
      if (it == componentNames.end())
        componentNotFound = true;
      else
        SelectComponent(static_cast<int>(it - componentNames.begin()));
    }
    bool pinFound = false;
    // This replaces the default selection, so OnSelectionChange has to run again to rebuild the
    // pin rows.
    for (IbisSelectionEntry& e : selection) {
      e.selected = e.text == request.pin;
      pinFound = pinFound || e.selected;
    }
    pinNotFound = !pinFound;
    OnSelectionChange();
    if (!componentNotFound && !pinNotFound) {
      Translate();
      translated = !writtenLibrary.empty();
    }
  }
  listKind = rememberedKind;
  FreeData();
  batch = nullptr;
  return translated;
}

}  // namespace orvx
