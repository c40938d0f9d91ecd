/*
 * Holds the export's one settings record, fills it with defaults and exchanges it with the
 * settings file through a table of key bindings. The start-up defaults belong before the reading,
 * which then overrides them.
 */
#include "tools/spice_export/export_options.h"

#include <array>

#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"

namespace orvx {

SpiceExportOptions& SpiceExportSettings() {
  static SpiceExportOptions options;
  return options;
}

// Only the stored fields are set; paths, names and the other run fields keep their values.
void SetSpiceExportDefaults(SpiceExportOptions& options) {
  options.Transient = 1;
  options.AC = options.DC = options.TF = 0;
  options.SpiceType = 19602;
  options.Report = 0;
  options.Options = 0;
  options.ExpandSubckt = 1;
  options.MakeSubckt = options.AddToNomLib = options.FullModelStatements = 0;
}

void SetSpiceExportStartupDefaults(SpiceExportOptions& options) {
  // Must come first, as it clears Options.
  SetSpiceExportDefaults(options);
  options.Options = 1;
}

int ExchangeSpiceExportSection(CProfileFile& file, SpiceExportOptions& o) {
  auto row = [](const char* name, std::int32_t* target, std::int32_t type) {
    ProfileKeyBinding b;
    b.name = name;
    b.target = target;
    b.type = type;
    return b;
  };
  // Each row points into o, so the exchange works on the record directly. The array size has to
  // match the rows: a larger one would leave empty bindings at the end.
  std::array<ProfileKeyBinding, 11> table = {
      row("Transient", &o.Transient, PV_TRUE_FALSE),
      row("AC", &o.AC, PV_TRUE_FALSE),
      row("DC", &o.DC, PV_TRUE_FALSE),
      row("TF", &o.TF, PV_TRUE_FALSE),
      row("SpiceType", &o.SpiceType, PV_SPICE_TYPE),
      row("Report", &o.Report, PV_TRUE_FALSE),
      row(".Options", &o.Options, PV_TRUE_FALSE),
      row("Expand SUBCKT", &o.ExpandSubckt, PV_TRUE_FALSE),
      row("Make SUBCKT", &o.MakeSubckt, PV_TRUE_FALSE),
      row("Add To Nom.Lib", &o.AddToNomLib, PV_TRUE_FALSE),
      row("Full Model Statements", &o.FullModelStatements, PV_TRUE_FALSE),
  };
  return file.ExchangeSection("ToSpice", table.data(), static_cast<int>(table.size()));
}

}  // namespace orvx
