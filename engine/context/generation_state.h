// What netlist generation keeps in a simulation context between its passes:
// the flags of the driver, the texts it collects for its closing reports,
// the model libraries registered for the section and the marks the
// document's exports and tools set around a generation.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvx {

class CDevice;
struct DrawingItem;
struct ModelRecord;

// What binding stored on a part: its device, model, type number, owner data
// and scoped name.
struct PartBinding {
  CDevice* device = nullptr;
  ModelRecord* model = nullptr;
  int typeNumber = 0;
  void* owner = nullptr;
  std::string scopedName;
};

// One model library registered for the section being generated.
struct ModelLibraryEntry {
  std::string path;
  int level = 0;
  int global = 0;
};

struct GenerationState {
  // ---- driver
  int currentSection = 0;  // the section being generated
  int generating = 0;
  int lastFailed = 0;
  int groundFound = 0;
  int isTextDocument = 0;
  int variationCase = 0;  // varied parameters: no topology checks, no second vector set
  int initialConditionFlags[2] = {};
  int nodeCountCopy = 0, branchCountCopy = 0;
  int noNodes = 0;
  int documentCounters[2] = {};
  double runValues[2] = {};
  double smoothingFraction = 0.1;
  double couplingLeakResistance = 0;
  int inertialCancellation = 0;
  // The run the circuit is generated for takes more than one temperature
  // (a list, or a DC sweep of TEMP): values read once at generation do not
  // follow it.
  int severalTemperatures = 0;
  int triggerSources = 0;
  int macroWarningShown = 0;  // warning 10876 of macro expansion, once per generation
  std::vector<std::string> duplicateNameLines;
  std::string collectedLines;
  int collectedIndex = -1;
  int realComponents = 0;

  // ---- section set-up and text reading
  int embeddedSpice = 0;    // a text page holds a .SPICE block
  int embeddedDevices = 0;  // an embedded block produced device lines
  int formulaObjects = 0;
  int includeOnly = 0;  // second pass over the text pages: include lines only
  int macroTextPages = 0;  // the text pages being read are a macro circuit's
  int conditionalText = 0;
  int skipDocumentLibrary = 0;  // circuits made by the filter designer
  // A copied circuit's own library: the file of the circuit it copies, whose
  // models its text names (empty: none).
  std::string copiedDocumentLibrary;
  int textsRead = 0;
  int macroInstanceCount = -1;  // macro instances of the generated circuit, -1 none
  int secondInstanceCount = 0;
  int sectionModelsMark = 0;
  std::vector<std::pair<int, int>> pagesRead;  // (section, page) of the text pages read
  std::vector<int> includeList;
  // The program's "ORVX.INC" was read into the definitions: a later change
  // of that file calls for a new generation (CheckFilesChanged).
  int programIncludeRead = 0;
  std::vector<std::string> embeddedIncludes;  // files of .SPICE blocks being read, outermost first  // source
                                              // indexes of the section's include files
  std::vector<ModelLibraryEntry> libraries;
  std::vector<std::string> changedNames;  // "%s changed to %s"
  int changedNameCount = 0;               // every change, also those not listed
  std::vector<std::string> digitalPowerNames;  // DIGPOWER supplies placed by the interface pass
  std::vector<std::string> nameRecords;
  std::string scratch;

  // ---- marks the document's exports and tools set around a generation
  int netlistExport = 0;
  int skipChecks = 0;
  int keepSections = 0;  // the document keeps the generated data of its sections
  int displayParts = 0;  // the document shows display or animated parts
  int pathToGroundShown = 0;
  int nodeTableCurrent = 0;
  int holdCount = 0;  // holds of the top document by modal tools

  // ---- component expansion
  std::unordered_map<const DrawingItem*, PartBinding> partBindings;
  // Node connectivity: start offset of each node's neighbour list in the
  // flat array (each list ends with -1); between the passes the counts.
  std::vector<std::int32_t> nodeLinkStarts;
  std::vector<std::int32_t> nodeLinks;
  // The loop-gain probe named by the stability settings, once expanded.
  std::string activeProbeName;
  int probeActive = 0;
};

}  // namespace orvx
