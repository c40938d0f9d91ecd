/*
 * Builds the .OPTIONS line by walking the option table in order, keeping the rows that the
 * dialect's membership mask admits and formatting each by its row type. BuildOptionsLine does the
 * work, with optional wrapping; ExportOptionsLineText calls it unwrapped on a copy of the options
 * that carries the analysis temperature.
 */
#include "tools/spice_export/options_line.h"

#include <cstdio>
#include <string_view>

#include "core/files/spice_dialect.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/context/option_table.h"
#include "engine/devices/modes.h"

namespace orvx {
namespace {

bool NameIn(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// Dialect membership of an option, as a mask over SPICE2G..ORVXSPICE.
enum : unsigned { k2G = 1, kP = 2, k3 = 4, kH = 8, kO = 16 };

unsigned Membership(std::string_view name) {
  if (NameIn(name, {"ABSTOL", "CHGTOL", "DEFAD", "DEFAS", "DEFL", "DEFW", "GMIN", "ITL1", "ITL2", "ITL4",
                    "PIVREL", "PIVTOL", "RELTOL", "TNOM", "TRTOL", "VNTOL"}))
    return k2G | kP | k3 | kH | kO;
  if (NameIn(name, {"DEFNRD", "DEFNRS", "DEFPD", "DEFPS", "DIGDRVF", "DIGDRVZ", "DIGERRDEFAULT",
                    "DIGERRLIMIT", "DIGFREQ", "DIGINITSTATE", "DIGIOLVL", "DIGMNTYMX", "DIGMNTYSCALE",
                    "DIGOVRDRV", "DIGTYMXSCALE", "NOOUTMSG", "WIDTH"}))
    return kP | k3 | kH | kO;
  if (name == "SEED") return kH | kO;
  // Of the five dialects only SPICE3 takes TEMP here, so the temperature set by
  // ExportOptionsLineText shows in that line and not in the other four.
  if (name == "TEMP") return k3;
  if (NameIn(name, {"TRYTOCOMPACT", "LTHRESH", "LONE", "LZERO"})) return k3 | kH;
  return kO;  // the program's own options
}

}  // namespace

bool OptionBelongsToDialect(int row, int dialect) {
  if (dialect < kSpice2G || dialect > kOrvxSpice) return true;
  const unsigned mask = Membership(OptionTable()[static_cast<std::size_t>(row)].name);
  if (dialect == kOrvxSpice) return (mask & (kO | kP)) != 0;
  return (mask & (1u << (dialect - kSpice2G))) != 0;
}

std::string BuildOptionsLine(const SimulatorOptions& options, int dialect, bool wrap, bool continuation) {
  std::string line = dialect == kHSpice ? ".OPTION " : ".OPTIONS ";
  line += "ACCT LIST OPTS";
  std::size_t lineStart = 0;
  auto add = [&](const std::string& item) {
    // The length is counted from the start of the current output line. With WIDTH 80, 75
    // characters written and an item of 8, the sum is 83 and the break comes first.
    if (wrap && options.WIDTH > 0 &&
        line.size() - lineStart + item.size() > static_cast<std::size_t>(options.WIDTH)) {
      line += continuation ? "\r\n+" : "\r\n";
      // Starts the new line at its "+", so that the sign counts towards WIDTH.
      lineStart = line.size() - (continuation ? 1 : 0);
    }
    line += item;
  };
  char buffer[128];
  for (int i = 0; i < kOptionRowCount; ++i) {
    if (!OptionBelongsToDialect(i, dialect)) continue;
    const OptionTableRow& row = OptionTable()[static_cast<std::size_t>(i)];
    const std::string_view name = row.name;
    const double value = OptionValue(options, i);
    // A zero default drain or source area is left out rather than written as 0.
    if ((name == "DEFAD" || name == "DEFAS") && value == 0) continue;
    if (row.type == kOptionReal) {
      int error = 0;
      const double def = ParseNumber(row.defaultText, &error);
      // A value equal to the default keeps the spelling of the table's text; a changed value, or a
      // default that does not parse, is printed as a number.
      if (error || value != def)
        std::snprintf(buffer, sizeof buffer, " %s=%g", row.name, value);
      else
        std::snprintf(buffer, sizeof buffer, " %s=%s", row.name, row.defaultText);
    } else if (row.type == kOptionInteger) {
      std::snprintf(buffer, sizeof buffer, " %s=%d", row.name, options.*row.integer);
    } else if (row.type == kOptionFlag) {
      // A plain flag is stated by its name alone, so switched off it has to be absent; the last
      // row type below writes "=0" instead.
      if (options.*row.integer == 0) continue;
      std::snprintf(buffer, sizeof buffer, " %s", row.name);
    } else {
      std::snprintf(buffer, sizeof buffer, options.*row.integer ? " %s" : " %s=0", row.name);
    }
    add(buffer);
  }
  if (dialect >= kSpice3 && dialect != kPSpice) {
    const char* method = options.integrationMethod == kMethodGear          ? "GEAR"
                         : options.integrationMethod == kMethodTrapezoidal ? "TRAP"
                                                                           : "EULER";
    add(std::string(" METHOD=") + method);
  }
  return line;
}

std::string ExportOptionsLineText(const SimulatorOptions& options, int dialect,
                                  const std::string& temperatureText) {
  SimulatorOptions exported = options;
  int error = 0;
  const double temp = ParseNumber(temperatureText.empty() ? "27" : temperatureText.c_str(), &error);
  // Text that does not parse as a number falls back to 27, the same as an empty text.
  exported.TEMP = error ? 27 : temp;
  return BuildOptionsLine(exported, dialect, false, false) + "\n*\n";
}

}  // namespace orvx
