// The model program's test circuits over the program's own circuit
// documents: a user part's circuit is opened without a window, generated,
// and its fitted slots bound against the generated circuit; where a bound
// slot lies and the values of a model the circuit reads come from the
// generation. Registered at start-up for the batch and the desktop program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/model/user_part_files.h"
#include "tools/model/user_part_runner.h"

namespace orvx {

class CCTDoc;
class CDoc;
class CG2DDoc;
class CThread;
class CStepping;
class ProgramBatchHost;

class ModelProgramCircuits final : public MdlTestCircuitHost, public MdlPartCircuitHost {
 public:
  // Circuits are opened and closed through the program's batch host.
  explicit ModelProgramCircuits(ProgramBatchHost& documents);
  ~ModelProgramCircuits() override;
  ModelProgramCircuits(const ModelProgramCircuits&) = delete;
  ModelProgramCircuits& operator=(const ModelProgramCircuits&) = delete;

  // ---- the test circuits of a run
  MdlCircuitDocument* FindOpenDocument(const std::string& path) override;
  int OpenCircuitDocument(const std::string& path, MdlCircuitDocument** out) override;
  void CloseDocument(MdlCircuitDocument* document) override;
  // A test circuit's analysis is started on its plot document (which
  // generates the circuit); the plot's limits, second sweep and curves are
  // read into the document. A part's copy is only generated.
  int PrepareAnalysis(MdlCircuitDocument& document, int analysis) override;
  int PrepareDCSweeps(MdlCircuitDocument& document) override;
  int BindReference(MdlCircuitDocument& document, ParamRef& ref, bool report) override;
  // The slots' and conditions' value texts are stepped together through
  // the run, one case per candidate; the document's limits go into the
  // plot's fields and the plotted curves come back with one case per
  // branch.
  int RunAnalysis(MdlCircuitDocument& document, int analysis, const MdlPart& part,
                  const MdlGraph& graph) override;
  // Other files than CSV read against the analysis's plot document.
  int ImportTargets(MdlCircuitDocument& document, int analysis, const std::string& file,
                    const std::string& expression, bool append, ImportTargetSink& sink) override;

  // ---- writing a user part
  bool SlotPlace(MdlCircuitDocument& document, const MdlSlot& slot, MdlSlotPlace* place) override;
  bool ReadCircuitModel(MdlCircuitDocument& document, int modelType, const std::string& name,
                        std::vector<double>* values, std::vector<std::string>* texts) override;
  int OpenAndGenerateCopy(const std::string& copyPath, const MdlGraph& graph,
                          MdlCircuitDocument** out) override;
  // A model parameter is kept for the subcircuit's lines; any other value
  // is written into the copy's text in its instance's scope.
  int BackAnnotate(MdlCircuitDocument& copy, const std::string& target,
                   const std::string& valueText) override;
  // The definition of a SPICE subcircuit instance as written in its text,
  // with the fitted model values in; a protected definition is refused.
  int ExportMacroSubckt(MdlCircuitDocument& copy, int macro, int dialect, std::vector<std::string>* lines,
                        const ComponentDef** definition) override;
  // A schematic macro instance's section, values written into it, saved
  // as a circuit file of its own; a protected macro is refused.
  int WriteMacroFile(MdlCircuitDocument& copy, int macro, const std::string& path, bool show,
                     const ComponentDef** definition) override;
  void DiscardCopy(MdlCircuitDocument* copy, const std::string& copyPath) override;
  // Asked through the program's questions (a batch run answers No); the
  // box is left unticked.
  bool AskOverwriteMacro(const std::string& path, bool* overwriteAll) override;
  ComponentDef* MakeMacroPartComponent(const std::string& group, const std::string& name,
                                       const ComponentDef& source, const std::string& memo) override;

  // The generated context of a document opened here; null otherwise.
  CThread* Context(MdlCircuitDocument& document);
  CThread* ReferenceContext(MdlCircuitDocument& document) override { return Context(document); }
  // A fit ends the desktop's dynamic mode while it runs its test circuits
  // and starts it again afterwards (without its limits dialog).
  bool DynamicModeRunning(int* mode) override;
  void StopDynamicMode() override;
  void StartDynamicMode(int command) override;

 private:
  // A fitted model value for the subcircuit's lines.
  struct ModelEdit {
    std::string model, parameter, value;
  };
  struct Entry {
    std::unique_ptr<MdlCircuitDocument> view;
    CDoc* circuit = nullptr;
    bool generated = false;
    bool copy = false;        // a part's copy of its test circuit
    bool textEdited = false;  // values were written into the text since the generation
    std::vector<ModelEdit> modelEdits;
    CG2DDoc* plots[3] = {};  // the started analyses' plot documents
  };
  // The plot's limits, second sweep and curves into the document, and the
  // document's limits back into the plot's limit fields.
  static void ReadPlot(MdlCircuitDocument& document, int analysis, CG2DDoc& plot);
  // One run of the plot with the records stepped together (none: the
  // circuit's own values); the plotted curves read back.
  int RunPlot(MdlCircuitDocument& document, int analysis, std::vector<CStepping>& list, int candidates);
  static void WriteLimits(const MdlCircuitDocument& document, int analysis, CG2DDoc& plot);
  Entry* Find(const MdlCircuitDocument* document);

  ProgramBatchHost& documents_;
  std::vector<Entry> entries_;
};

// Registers the host as the model program's test-circuit and part-circuit
// host; null restores the headless ones.
void InstallModelProgramCircuits(ModelProgramCircuits* host);

}  // namespace orvx
