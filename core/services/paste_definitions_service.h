// The definitions a paste brings are the ones the pasted parts use in the
// section they came from: finding them means generating that section and
// the target's, which only the document layer above can do. It registers the
// real service; the headless default generates nothing, and a paste then
// reads the definitions from the section's text pages.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CDoc;
struct DrawingItem;
struct GridTextItem;

// One definition of a generated section: its name (upper case) and its
// statement as one line.
struct SectionDefinition {
  std::string name;
  std::string text;
};

class IPasteDefinitions {
 public:
  virtual ~IPasteDefinitions() = default;
  // Generates the source document's section and gives the definitions of
  // that section which belong to the source circuit itself and which the
  // pasted parts' values and the pasted texts use (directly or through
  // other definitions). 0, 1 when nothing could be generated here (the
  // caller reads text pages instead), or a result code when generation
  // failed.
  virtual int UsedDefinitions(CDoc& /*source*/, int /*section*/, const std::vector<DrawingItem*>& /*parts*/,
                              const std::vector<GridTextItem*>& /*texts*/,
                              std::vector<SectionDefinition>* /*used*/) {
    return 1;
  }
  // Generates the target's section and gives the names (upper case) it
  // defines, from any source. Same results as above.
  virtual int DefinedNames(CDoc& /*target*/, int /*section*/, std::vector<std::string>* /*names*/) {
    return 1;
  }
};

}  // namespace orvx
