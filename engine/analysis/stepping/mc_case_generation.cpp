/*
 * Carries out the plans of PlanMcCaseCircuits, one new document per selected case, through calls
 * on the host. The editing calls act on the document that OpenCaseCircuit opened last, so nothing
 * is edited before it succeeds. The note collects the changes as they are applied and is therefore
 * placed last.
 */
#include "engine/analysis/stepping/mc_case_generation.h"

#include "core/str/str.h"
#include "engine/analysis/stepping/mc_case_circuits.h"

namespace orvx {

namespace {

void ApplyModel(const McCaseChange& change, McCaseCircuitHost& host, McCaseNote& note) {
  if (!host.Generates()) return;
  McModelStatement model;
  if (!SplitMcModelStatement(change.text, model)) return;
  // The old statement goes before the renamed one is added, so the section does not end up with
  // both.
  host.RemoveModelStatement(model.type, model.name);
  const std::string newName =
      NextMcModelName(model.name, [&](const std::string& name) { return host.ModelTaken(model.type, name); });
  const std::string line = McCaseModelLine(newName, model);
  host.AddModelRecord(line);
  for (const std::string& part : change.parts) {
    // Only parts that still name the old model are switched; a listed part that uses another model
    // keeps it.
    std::string current;
    if (host.PartModel(part, current) && str_equal_nocase(current, model.name))
      host.SetPartModel(part, newName);
  }
  // One statement for all the parts that share the model; it is written
  // even when the listing names no part, so the case's values are not lost.
  note.AddChange(line);
  host.AppendModelsText(line + "\r\n");
  host.ResetGenerated();
}

void ApplyDefine(const McCaseChange& change, McCaseCircuitHost& host, McCaseNote& note) {
  host.RemoveDefinition(change.text);
  note.AddChange(change.text);
  host.AppendModelsText(change.text + "\r\n");
  host.ResetGenerated();
}

void ApplyComponent(const McCaseChange& change, McCaseCircuitHost& host, McCaseNote& note) {
  // "R1 = 1.02k" sets part "R1" to "1.02k". Without "=", or when the section does not generate, no
  // value is set, but the note still lists the line.
  const std::size_t eq = change.text.find('=');
  if (eq != std::string::npos && host.Generates())
    host.SetPartValue(std::string(str_trim_blanks(std::string_view(change.text).substr(0, eq))),
                      std::string(str_trim_blanks(std::string_view(change.text).substr(eq + 1))));
  note.AddChange(change.text);
  host.ResetGenerated();
}

}  // namespace

int GenerateMcCaseCircuits(const std::vector<std::string>& lines, const std::vector<std::string>& selected,
                           const std::string& circuitPath, const std::string& source, McCaseCircuitHost& host,
                           std::vector<std::string>* made) {
  // Shared by the whole loop, so a later case gets a higher number than the ones before it.
  int lastNumber = 0;
  int count = 0;
  bool failed = false;
  for (const McCasePlan& plan : PlanMcCaseCircuits(lines, selected)) {
    const std::string path =
        McCaseCircuitName(circuitPath, lastNumber, [&](const std::string& p) { return host.PathTaken(p); });
    if (!host.OpenCaseCircuit(source, path)) {
      // The first failure ends the loop. Circuits made before it stay open and listed in made, and
      // the result is then 0.
      failed = true;
      break;
    }
    ++count;
    if (made) made->push_back(path);
    host.AppendModelsText(McCaseCommentLines(plan.header, plan.occurred));
    host.ClearMonteCarlo();
    McCaseNote note(plan.header, plan.occurred);
    for (const McCaseChange& change : plan.changes) {
      switch (change.kind) {
        case McListingLine::Model:
          ApplyModel(change, host, note);
          break;
        case McListingLine::Define:
          ApplyDefine(change, host, note);
          break;
        case McListingLine::Component:
          ApplyComponent(change, host, note);
          break;
        default:
          break;
      }
    }
    host.PlaceNote(note.Text());
  }
  return failed && count == 0 ? kMsgMcCaseCircuitFailed : 0;
}

}  // namespace orvx
