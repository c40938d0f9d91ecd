// The design files "Active.flt" and "Passive.flt": each designer keeps its
// last specification, stage choices and output options in a profile file
// of its own in the root folder, read when the designer opens and written
// when it closes with OK.
#pragma once

#include <string>

#include "tools/filters/filter_design.h"

namespace orvx {

class CProfileFile;

// FileType of a design file that belongs to the other designer.
inline constexpr int kDesignFileOtherType = 15009;

// Words of the file, indexed by the record's codes. The response list is
// indexed by code, so code 2 (elliptic) is stored as "Bessel" and code 3
// (Bessel) as "Elliptic"; the reader maps them back through the same list.
extern const char* const kFilterTypeWords[5];
extern const char* const kFilterResponseWords[5];
// The stage topologies of the legend, in code order.
extern const char* const kTopologyNames[8];

// The design-file half of a designer sheet, active or passive.
class CFilterDesignFile {
 public:
  explicit CFilterDesignFile(bool active) : active(active) {}

  const char* GetDesignFileName() const { return active ? "Active.flt" : "Passive.flt"; }
  // Reads the file of the root folder (its path is kept for the save): 0,
  // the reader's code, or 15009 for a file of the other designer. A missing
  // file leaves the design as it is and returns its open code.
  int LoadDesignFile(CFilter& filter);
  int LoadDesignFileAt(CFilter& filter, const std::string& path);
  // Writes the design to the kept path through a temporary file; nothing
  // while a demonstration plays. 0 or the writer's code.
  int SaveDesignFile(CFilter& filter);

  // Keys of [Data] the common reader does not know; 1 when used. legend
  // maps the eight topology codes to the numbers the file uses (-1 none).
  int ReadCircuitKey(CFilter& filter, const char* key, const char* value, int legend[8]);
  int WriteCircuitKeys(CFilter& filter, CProfileFile& file);

  bool active;
  std::string path;

 private:
  int Exchange(CFilter& filter, CProfileFile& file);
  int ReadData(CFilter& filter, CProfileFile& file);
  int WriteData(CFilter& filter, CProfileFile& file);
};

}  // namespace orvx
