// The text of an export line list's lines, joined as written (lines
// without a text left out), for the export tests.
#pragma once

#include <string>

#include "tools/spice_export/export_lines.h"

namespace orvx::testing {

inline std::string JoinedExportText(const ExportLineList& list) {
  std::string text;
  for (const ExportLine& line : list.lines)
    if (line.text) text += *line.text;
  return text;
}

}  // namespace orvx::testing
