#include "shell/main_window/statistics_lines.h"

#include <cstdarg>
#include <cstdio>

#include "core/str/str.h"
#include "core/version/program_version.h"

namespace orvx {

namespace {

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string Thousands(std::int64_t value) {
  char buffer[40];
  return FormatThousandsI64(buffer, sizeof buffer, value);
}

}  // namespace

std::vector<std::string> StatisticsLines(const SystemFacts& system, const RunFacts* run,
                                         const ComponentFacts* components) {
  std::vector<std::string> lines;
  lines.reserve(100 + (run ? run->curves.size() : 0));
  lines.push_back(Line("Version = %s %s", kProgramVersion, sizeof(void*) == 8 ? "(64 bit)" : "(32 bit)"));
  lines.push_back(Line("Executable date = %s", kExecutableDate));
  lines.push_back(Line("RAM memory installed = %s", system.ramText.c_str()));
  lines.push_back(Line("Windows version = %s", system.versionText.c_str()));
  lines.push_back(Line("Code page  = %d", system.codePage));
  lines.push_back(Line("User LID  = 0x%x %s (%s)", system.userLangId, system.userLanguage.c_str(),
                       system.userCountry.c_str()));
  lines.push_back(Line("System LID  = 0x%x %s (%s)", system.systemLangId, system.systemLanguage.c_str(),
                       system.systemCountry.c_str()));
  if (run) {
    if (!run->running) {
      lines.push_back(Line("Run Time = %g Seconds", run->runMs * 0.001));
      lines.push_back(Line("Setup Time = %g Seconds", run->setupMs * 0.001));
      lines.push_back(Line("Load Time = %g Seconds", run->loadMs * 0.001));
      lines.push_back(Line("Solve Time = %g Seconds", run->solveMs * 0.001));
      lines.push_back(Line("Numeric Output Time = %g Seconds", run->outputMs * 0.001));
    }
    lines.push_back("Analog Nodes = " + Thousands(run->analogNodes));
    lines.push_back("Digital Nodes = " + Thousands(run->digitalNodes));
    lines.push_back("Total Iterations = " + Thousands(run->iterations));
    lines.push_back("Rejected Solutions = " + Thousands(run->rejected));
    lines.push_back("Total Solutions = " + Thousands(run->solutions));
    lines.push_back("Number of Equations = " + Thousands(run->equations));
    for (const CurveFacts& curve : run->curves) {
      if (!curve.analog) continue;
      if (curve.latestRun)
        lines.push_back("Analog Data Points Per Waveform = " +
                        Thousands(curve.latestRun->second - curve.latestRun->first + 1));
      break;
    }
    std::int64_t total = 0;
    for (const CurveFacts& curve : run->curves) {
      const long long points = curve.lastIndex + 1;
      total += points;
      lines.push_back(curve.name + " = " + Thousands(points) + " Data Pts");
    }
    lines.push_back("Total Data Points = " + Thousands(total));
  }
  if (components) {
    for (const auto& [type, count] : components->perType)
      if (count) lines.push_back(type + " = " + Thousands(count));
    lines.push_back("Components = " + Thousands(components->total));
  }
  return lines;
}

std::string StatisticsClipboardText(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace orvx
