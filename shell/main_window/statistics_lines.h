// The lines of the statistics dialog: the program's version and the
// computer's data, then the figures of the last run and its curves when an
// analysis is open, then the components of the circuit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

inline constexpr const char* kExecutableDate = "Nov 18 2019";

struct SystemFacts {
  std::string ramText;      // the installed memory as a byte-size text
  std::string versionText;  // the system version text
  int codePage = 0;
  unsigned userLangId = 0;
  std::string userLanguage, userCountry;
  unsigned systemLangId = 0;
  std::string systemLanguage, systemCountry;
};

struct CurveFacts {
  std::string name;
  bool analog = true;
  long long lastIndex = -1;  // the curve's last point index, -1 when empty
  // The latest stored run's first and last indexes (none when no run).
  std::optional<std::pair<long long, long long>> latestRun;
};

struct RunFacts {
  bool running = false;
  std::uint32_t runMs = 0, setupMs = 0, loadMs = 0, solveMs = 0, outputMs = 0;
  long long analogNodes = 0, digitalNodes = 0;
  std::int64_t iterations = 0, rejected = 0, solutions = 0;
  long long equations = 0;
  std::vector<CurveFacts> curves;
};

struct ComponentFacts {
  // Per component type, in type order (only while an analysis is open).
  std::vector<std::pair<std::string, long long>> perType;
  long long total = 0;
};

std::vector<std::string> StatisticsLines(const SystemFacts& system, const RunFacts* run,
                                         const ComponentFacts* components);
// The lines joined for the clipboard (CR LF between them).
std::string StatisticsClipboardText(const std::vector<std::string>& lines);

}  // namespace orvx
