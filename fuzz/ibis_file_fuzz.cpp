// Any bytes as an IBIS file: the reader and validator, table completion and
// repair, model preparation, then every model's buffer and table text in
// every corner and mode, and the lists and a component-mode translation run
// (texts only; without a simulator the coefficients are reported missing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/text_file.h"
#include "fuzz/fuzz_root.h"
#include "tools/ibis/ibis_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  CIbisDlg dlg;
  std::string report;
  dlg.checker.report = &report;
  dlg.checker.ValidateText(input, "fuzz.ibs", 3);
  dlg.data = dlg.checker.Data();
  dlg.repairNonMono = size % 2 == 0;
  dlg.PrepareTables();
  dlg.PrepareModels();
  if (!dlg.data) return 0;
  dlg.component = dlg.data->components.empty() ? nullptr : &dlg.data->components[0];
  IbisPin fallback;
  fallback.pin = "1";
  std::string out;
  CTextFile sink;
  sink.OpenStringSink(&out);
  for (int corner : {kIbisTyp, kIbisMin, kIbisMax}) {
    dlg.corner = corner;
    for (const IbisModel& m : dlg.data->models) {
      const IbisPin& pin = dlg.component && !dlg.component->pins.empty() ? dlg.component->pins[0] : fallback;
      dlg.WriteModelTables(sink, m);
      for (int mode = 0; mode < 4; ++mode) {
        dlg.golden = mode & 1;
        dlg.noSupplyPins = dlg.componentMode = mode & 2;
        for (int variant = 0; variant < 3; ++variant) dlg.WriteBufferSubckt(sink, pin, m, true, variant);
      }
      for (const auto* list : {&m.rising, &m.falling})
        for (const IbisWaveform& w : *list) dlg.WriteCompAndFixture(sink, w, '1', 'A', m, false);
      out.clear();
    }
  }
  sink.Close();

  dlg.componentMode = true;
  dlg.noSupplyPins = false;
  dlg.golden = size % 3 == 0;
  for (const IbisComponent& c : dlg.data->components) dlg.componentNames.push_back(c.name);
  dlg.SelectComponent(0);
  for (IbisSelectionEntry& e : dlg.selection) e.selected = true;
  dlg.OnSelectionChange();
  for (IbisPinRow& r : dlg.pinRows) r.selected = true;
  dlg.Translate();
  return 0;
}
