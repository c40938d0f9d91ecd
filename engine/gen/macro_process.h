// Expanding one drawn macro part of a schematic into a new scope: the macro
// circuit (a section of the part's own circuit, a circuit file, or the file a
// ".MACRO" statement names) is found, its parts and texts are copied into the
// scope, its definitions read with the instance's parameters passed in, the
// pins mapped by their node labels and the scope's nodes remapped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvx {

class CCirThread;
class CThread;
struct ComponentItem;

// Open flags of a macro circuit file named by a part's FILE attribute, and
// of one named by a ".MACRO" statement.
inline constexpr std::uint32_t kOpenMacroFile = 0x61A2;
inline constexpr std::uint32_t kOpenMacroStatementFile = 0x60A2;

// Opens a macro circuit file; the circuit stays open for the program's
// life (the documents' own manager owns it). Null with `result` set when it
// cannot be opened. Replaceable for hosts that hold their documents
// elsewhere; returns the old opener.
using MacroCircuitOpener = std::function<CCirThread*(const std::string& path, std::uint32_t flags, int& result)>;
MacroCircuitOpener SetMacroCircuitOpener(MacroCircuitOpener opener);

// In export mode with a measurement set whose export flag is on, a macro's
// document is marked for export with the circuit. Measurement sets belong
// to the window layer; the headless default marks nothing. Returns the old
// one.
using MacroExportMarker = std::function<void(CThread& context, CCirThread& macro)>;
MacroExportMarker SetMacroExportMarker(MacroExportMarker marker);

// ReadTextPageStatements: the statements of the enabled text pages of the
// macro circuit's `section` read into `scope` (definitions, and the other
// statements kept as texts of the scope). 0 or the reader's code.
int ReadMacroTextPages(CThread& context, CCirThread& macro, int section, int scope);

// CThread::processmacro: 0, 15002 or 15055 (reported).
int ProcessMacro(CThread& context, ComponentItem& part, bool searchAllowed);

// InitTopLevelScopes: instance 0 (the global scope) and instance 1 (the
// document itself) are set up again; the last index in use is 1. 0 or
// 15002. A definition pass that keeps the sections of a former generation
// (its definition rows name those instances) keeps their instances too.
int InitTopLevelScopes(CThread& context, bool freeInstances = true);

// The source-name index of the context's own document (its path), -1 when
// it has none.
int DocumentSourceIndex(const CThread& context);

// Makes ProcessMacro the expander of drawn macro parts.
void InstallMacroProcessing();

}  // namespace orvx
