// Making the case circuits of a Monte Carlo listing: for every selected
// case a copy of the analysed circuit opened as a new document, its
// toleranced models, definitions and component values set to the case's
// values, the comment lines on its models page and a note on its
// schematic. The documents are reached only through McCaseCircuitHost,
// the document side's seam.
#pragma once

#include <string>
#include <vector>

namespace orvx {

// The case circuit being made, as the generation edits it.
class McCaseCircuitHost {
 public:
  virtual ~McCaseCircuitHost() = default;
  // A file or an open document has this path.
  virtual bool PathTaken(const std::string& path) = 0;
  // Opens source as a new circuit document under path (it counts as
  // changed) and makes it the one edited; false when it cannot be opened.
  virtual bool OpenCaseCircuit(const std::string& source, const std::string& path) = 0;
  // The first visible section of the edited circuit generates without error.
  virtual bool Generates() = 0;
  // Appends text at the end of the models page of that section.
  virtual void AppendModelsText(const std::string& text) = 0;
  // The circuit's analyses run without Monte Carlo afterwards.
  virtual void ClearMonteCarlo() = 0;
  // A model of that type and name is in the section.
  virtual bool ModelTaken(const std::string& type, const std::string& name) = 0;
  // Removes the statement of a model or a definition from where it is
  // written (a grid text or a line of a text page); nothing when absent.
  virtual void RemoveModelStatement(const std::string& type, const std::string& name) = 0;
  virtual void RemoveDefinition(const std::string& statement) = 0;
  // Gives the section a model record for the statement.
  virtual void AddModelRecord(const std::string& statement) = 0;
  // The model-name attribute of a visible part; false when the part is
  // not found. Setting it marks the part changed.
  virtual bool PartModel(const std::string& part, std::string& model) = 0;
  virtual void SetPartModel(const std::string& part, const std::string& model) = 0;
  // The part's value through the program's back-annotation.
  virtual void SetPartValue(const std::string& part, const std::string& value) = 0;
  // The section's generated circuit is stale.
  virtual void ResetGenerated() = 0;
  // Places the note below the drawing and tells the document it changed.
  virtual void PlaceNote(const std::string& text) = 0;
};

// Makes the case circuits of the selected cases (by header) of the
// listing's lines; circuitPath names them, source is the file they are
// opened from (the circuit or its temporary copy). made receives their
// paths. 0, or 13952 when a case circuit could not be opened and none was
// made.
int GenerateMcCaseCircuits(const std::vector<std::string>& lines, const std::vector<std::string>& selected,
                           const std::string& circuitPath, const std::string& source, McCaseCircuitHost& host,
                           std::vector<std::string>* made = nullptr);

}  // namespace orvx
