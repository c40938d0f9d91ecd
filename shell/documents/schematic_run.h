// The run side of a schematic window: the engine runs a circuit document
// whose context 0 holds what the schematic shows. Before each start the
// context takes copies of the schematic's sections and pages and borrows its
// drawing items and grid texts, so generation sees the circuit as it is
// drawn and the run's values land on the schematic's own parts; the items
// stay the schematic's and are never freed here.
#pragma once

#include <set>
#include <string>

#include "engine/context/documents.h"

namespace orvx {

class CCirDoc;
class CCirThread;
class CTxtEdit;

class CSchematicRunDoc : public CCTDoc {
 public:
  explicit CSchematicRunDoc(CCirDoc& schematic);
  ~CSchematicRunDoc() override;

  CCirDoc& Schematic() const { return schematic_; }
  // What the runs see: context 0 as a circuit; null without one.
  CCirThread* RunCircuit();
  // Context 0 takes the schematic as it is now (its path, sections, items);
  // 0 or the copy's code.
  int TakeSchematic();
  // Every start takes the schematic first (reported when that fails).
  int TakeRunCircuit() override;
  // Undo or Redo swapped the schematic's drawing and sections with a step:
  // unless a run is under way, the sections (with their generated data) and
  // the borrowed lists are taken again, so that nothing of the run points
  // into the step, which may be freed; every context is flagged to make its
  // circuit again.
  void SchematicRestored();
  // Its circuit is being generated, or its run is under way: the parts it
  // borrows must stay.
  bool Busy();
  // Ends analysis mode when it is this document's, then drops the borrowed
  // lists before the base close.
  void OnCloseDocument() override;
  // Frees the generated circuit and gives the borrowed lists back: they
  // end again where the schematic's own end (after a generation that only
  // looked at the circuit, before the schematic changes).
  void ForgetBorrowedLists();
  // The analyses' settings are saved with the schematic.
  void MarkCircuitModified() override;
  // An edit of what its analysis windows show (their graphic objects): the
  // schematic's file keeps it; the circuit needs no new generation.
  void NotifyChanged() override;

 private:
  CCirDoc& schematic_;
};

// A schematic's run document with its plot documents; null when one cannot
// be made (out of memory, reported).
CSchematicRunDoc* NewSchematicRunDocument(CCirDoc& schematic);
// The schematic's own run document, made the first time it is asked for
// (while its file is read, its limits and plot rows go there). The schematic
// keeps it and ends it before its items go; null when it cannot be made.
CSchematicRunDoc* SchematicRunDocumentOf(CCirDoc& schematic);
// Reads the definitions of one section of a schematic that has no run
// document of its own (a document made by a command, never shown) in a run
// document lent for the reading and ended after it: 0, or the code of the
// first failure with its text in *errorText.
int ReadSchematicDefinitions(CCirDoc& schematic, int section, std::string* errorText);
// The run document the schematic has, or null; makes none.
CSchematicRunDoc* ExistingSchematicRunDocument(const CCirDoc& schematic);
// Temporary analysis documents of a schematic's run document run on a copy
// of the schematic of their own (a side analysis then never touches the
// drawing the run borrows).
void InstallTemporarySchematicCopies();

// A command on the schematic's run context edits the schematic's own text
// pages: the context's copies of the pages borrow the schematic's editors
// (returning what was lent), and when the command is done the editors go
// back and every other text page of the context (one it added, one without
// an editor) is copied into the schematic's page of that name.
std::set<const CTxtEdit*> LendEditors(CCirThread& context, CCirThread& drawn);
void ReturnEditors(CCirThread& context, CCirThread& drawn, const std::set<const CTxtEdit*>& lent);

}  // namespace orvx
