// The tolerance dialog over a schematic as it is drawn (window-free): the
// parts and models come from the schematic's run context, read afresh from
// the schematic when first asked for; the changes go into the schematic's
// own .MODEL statements, and the one undo step is the schematic's.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/commands/command_ids.h"
#include "schematic/tolerances/tolerance_session.h"

namespace orvx {

class CCirDoc;
class CThread;
class CTxtEdit;
struct ComponentItem;

// The circuit window's Tolerances command.

class SchematicToleranceCircuit final : public IToleranceCircuit {
 public:
  explicit SchematicToleranceCircuit(CCirDoc& schematic);
  ~SchematicToleranceCircuit() override;

  int SectionCount() const override;
  std::string SectionName(int section) const override;
  int FindSectionByName(std::string_view name) const override;
  std::vector<TolerancePart> OfferedParts(int section) override;
  std::vector<std::string>* ModelTexts(int section, int modelType, std::string_view name) override;
  void SaveUndo(const char* label) override;
  void UndoLast() override;
  void BackAnnotate(int section, const std::vector<ToleranceChange>& changes, const FormatSpec& format) override;
  bool GiveModel(int section, int modelType, std::string_view name, const std::vector<std::string>& parts) override;
  // The run context gives the schematic's editors back and forgets the
  // definitions and models it read; the model texts are dropped.
  void DialogClosed() override;

 private:
  // The run context with the schematic's definitions read; null when the
  // schematic's run document is busy or cannot be made.
  CThread* Context();
  // The schematic changed under the context: read it again when next asked.
  void Release();
  std::vector<ComponentItem*> Parts(int section);

  CCirDoc& schematic_;
  CThread* context_ = nullptr;
  int dialect_ = 0;
  std::set<const CTxtEdit*> lent_;
  std::map<std::tuple<int, int, std::string>, std::vector<std::string>> texts_;
};

}  // namespace orvx
