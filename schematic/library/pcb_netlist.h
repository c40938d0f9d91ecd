// PCB netlist export: a schematic written as a netlist for a printed-circuit
// board program (Protel 1.0 and 2.0, Accel ASCII, OrCAD/PCB II, PADS
// PowerPCB). The export checks the multi-gate assignments, numbers the nodes
// through netlist generation, and writes every packaged part and every net
// through a format writer, each component pin translated into the footprint
// pin of the part's package. What goes wrong is written to a report beside
// the netlist (extension "ERR"), shown when anything was reported.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/text_file.h"
#include "schematic/library/package_library.h"
#include "shell/main_window/pcb_netlist_choice.h"

namespace orvx {

class CCirThread;
class CThread;
struct ComponentItem;

// What the export needs of the program around it. The headless defaults
// generate through netlist generation, name nodes from the generated name
// table, read the real clock and the settings' user and company, and open
// no windows.
struct PcbExportServices {
  // Numbers the section's nodes: netlist generation in export mode for a
  // simulation context, the node numbering alone for a plain circuit. 0 or
  // a result code (generation reports its own errors).
  std::function<int(CCirThread&, int section)> generate;
  // The name of a node number as the netlist uses it ("0" ground).
  std::function<std::string(CCirThread&, int number)> nodeName;
  std::function<std::tm()> now;
  std::function<std::string()> userName, companyName;
  // The program's version with its bitness label.
  std::function<std::string()> versionText;
  // The user's short date of a time.
  std::function<std::string(const std::tm&)> shortDate;
  // A document of that path is open: close it (the report is rewritten).
  std::function<void(const std::string&)> closeDocument;
  // Opens a written file in a text window.
  std::function<void(const std::string&)> openTextWindow;
  // The rename-components dialog: true when parts were renamed; the undo
  // puts the names back and drops the undo step.
  std::function<bool(CCirThread&)> renameComponents;
  std::function<void(CCirThread&)> undoRename;
  // After the export: the run data freed, the analysis target forgotten.
  std::function<void(CCirThread&)> releaseRunData;
};
PcbExportServices& PcbServices();
// Restores the headless defaults.
void ResetPcbServices();

// The text of the Accel header's "(copyright ...)" field.
std::string& PcbCopyrightText();

class PcbNetlistWriter {
 public:
  PcbNetlistWriter(CCirThread& context, int formatIndex);
  virtual ~PcbNetlistWriter();

  // Writes the whole file (after generation).
  virtual int Write() = 0;
  // The text of one net node, or false when the format lists no nodes.
  virtual bool FormatNode(const ComponentItem* part, const char* footprintPin, const std::string& componentPin,
                          std::string* text);
  // Writes the net's opening; the name used ("0" becomes "GND").
  virtual std::string BeginNet(const std::string& name);
  // Closes the net.
  virtual void EndNet() {}

  // ---- the walk the writers share
  // The exported parts: enabled in the active section, top-level,
  // components with a type that is not connection-only, in item order.
  const std::vector<ComponentItem*>& Parts() const { return parts_; }
  bool IsLaterGateOfGroup(const ComponentItem* part) const;
  ComponentItem* NextGateOfGroup(const ComponentItem* part) const;
  int CheckGateAssignments();
  // Null when the part has no package.
  const char* FootprintName(const ComponentItem* part);
  const char* TranslatePin(const PackageDef& package, const ComponentItem* part, int componentPin);
  void WriteNets();
  void WriteNet(int node, const std::string& name);
  void WriteNode(const ComponentItem* part, const char* footprintPin, const std::string& componentPin);
  void WriteOptionalNets();
  void WriteOptionalNet(const PackageDef& package, const ComponentItem* part, int optionalNode);
  void WriteOptionalPinNode(const ComponentItem* part, const PackageDef& package, int footprintPin,
                            const std::string& net);
  void MarkNetWritten(const std::string& net, int node);
  bool IsNodeUnwritten(int node) const;
  void ReportPcbError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WarnNoPackage(const ComponentItem* part);
  std::string PartTypeText(const ComponentItem* part) const;
  // COMPNAME when set, else PART.
  std::string PartReference(const ComponentItem* part) const;
  // The value of the part's "$.O <node>" attribute with definitions expanded.
  std::string OptionalNetName(const ComponentItem* part, const std::string& node) const;
  std::string NodeName(int node) const;
  // Rebuilds the part list (after a rename or generation).
  void CollectParts();

  CCirThread& context;
  CThread* engine;  // the context as a simulation context, null for a plain circuit
  std::string documentPath;  // the circuit document's full path
  int formatIndex;
  CTextFile netlist;
  CTextFile report;
  bool errorsReported = false;
  std::string writtenOptionalNets;  // "\tname" per optional-node net written
  std::string writtenNodes;         // "\t%d\t" per node number written
  std::string netTexts;             // "\n" + text per node of the current net
  int nodesOnLine = 0;
  int protelVersion = 1;
  bool renameOption = false;  // rename the components before the export

 private:
  std::vector<ComponentItem*> parts_;
  int activeSection_ = 0;
};

std::unique_ptr<PcbNetlistWriter> MakePcbNetlistWriter(CCirThread& context, int choice);

// Runs the export into path. The result: 0 when a netlist was written, else
// a result code (15055 after a reported failure).
int WritePcbNetlist(PcbNetlistWriter& writer, const std::string& path);

// The name proposed for a circuit document's netlist.
std::string ProposePcbNetlistName(const std::string& documentPath, int choice);
// The command: the dialog (shown by the window layer through `ask`, which
// returns false on Cancel), then the export of the chosen format.
int RunPcbNetlistCommand(CCirThread& context, const std::string& documentPath,
                         const std::function<bool(PcbNetlistDialogState&)>& ask);

}  // namespace orvx
