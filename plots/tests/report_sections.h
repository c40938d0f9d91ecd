// The sections of a numeric output file, for comparing a report with a
// golden file section by section.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace orvx {

// Each section starts at a title line that a row of "=" underlines (the
// text before the first title is the page header), keyed by its title.
inline std::vector<std::pair<std::string, std::string>> Sections(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out{{"(page header)", ""}};
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool title =
        i + 1 < lines.size() && !lines[i].empty() && lines[i + 1] == std::string(lines[i].size(), '=');
    if (title) out.emplace_back(lines[i], "");
    out.back().second += lines[i] + "\n";
  }
  return out;
}

}  // namespace orvx
