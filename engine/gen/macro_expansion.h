// Driving the expansion of a generated circuit's macro and subcircuit calls:
// every call is expanded into its own instance (calls made inside an
// instance are reached by the same walk), a call that contains itself is
// refused, and at the end every node gets its analog or digital number.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;
struct ComponentItem;
struct DrawingItem;
struct GridTextItem;

// Flags of ExpandMacros.
inline constexpr int kExpandCalls = 0x04;     // expand macro and subcircuit calls
inline constexpr int kExpandFinish = 0x08;    // then the digital/global processing and the numbering
inline constexpr int kExpandNoSearch = 0x10;  // macros are not searched for

// CThread::ExpandMacros: expands the calls of the circuit, or only `single`.
// In a schematic the macro parts are expanded first, then every scope's
// section nodes are mapped to generated nodes (node_mapping.h), then the
// subcircuit calls are expanded. 0, 15002, 15055 (reported) or 15056
// (stopped with Esc).
int ExpandMacros(CThread& context, int flags, DrawingItem* single);

// The expansion of one macro part of a schematic into a new scope (copying
// the macro circuit's parts and texts, reading its definitions and
// parameters, then RemapNodes with the pin map). Copying drawing items
// between circuits is not available yet: without an expander a macro part is
// reported rather than left out of the circuit. Returns the old one.
using MacroPartExpander = std::function<int(CThread&, ComponentItem& part, bool searchAllowed)>;
MacroPartExpander SetMacroPartExpander(MacroPartExpander expander);

// CheckMacroRecursion: 10878 (and 15055) when an ancestor of the instance
// expands the same macro: for a schematic macro the same file and section,
// for a subcircuit the same name (any case).
int CheckMacroRecursion(CThread& context, int instance);

// SplitArgumentList of the definition table, with a failed allocation
// reported (15002) and `result` set to 15055.
int SplitArgumentList(CThread& context, std::vector<std::string>& out, std::string_view text, int& result);

// ResolveMacroFileName: quotes and blanks go; a name without extension is
// searched in the library folders as NAME.MAC, then NAME.CIR; a found name
// becomes its full path, else the name keeps the form it was given in.
// `tried` (may be null) collects the folders searched.
void ResolveMacroFileName(std::string& name, std::vector<std::string>* tried = nullptr);
// ResolveMacroFile: the file name of a macro text, optionally followed by a
// parenthesised value list that goes into `supplied` (when given). The name
// is resolved with ResolveMacroFileName and its title (no folder, no
// extension) returned in `title`. 0, or 15055 after 10874 for an unclosed
// list.
int ResolveMacroFile(CThread& context, std::string_view text, std::string& fileName, std::string& title,
                     std::vector<std::string>* supplied, DrawingItem* part);
// The 15952 message of a macro file that is not found, with the folders
// searched for it.
void ReportMacroFileNotFound(CThread& context, DrawingItem* part, const std::string& name);
// ReportUnconnectedPins: every pin whose map entry is still -1 is named in
// message 10877 (15055); 0 when all pins are mapped.
int ReportUnconnectedPins(CThread& context, ComponentItem& part, const std::vector<int>& pinMap);

// FreeMacroInstances: every instance's texts and sections, the reader's
// records of them and the node ties go; no instance is left in use.
void FreeMacroInstances(CThread& context);
// CThread::AddGridText: a new grid text of `scope` holding the text (its
// node-label flag set from it); null when memory ran out.
GridTextItem* AddGridText(CThread& context, std::string_view text, int scope);
// IsTextActive: the text is not switched off and, at the top level, lies on
// a page of `section` (-1: the section being generated) that takes part.
bool IsTextActive(const CThread& context, const GridTextItem& text, int section);
// FindMacroStatement: the active ".MACRO <name> <text>" grid text of the
// part's scope for the name (any case); its text after the name, trimmed and
// at most 685 characters, goes to `text`. Null when there is none.
GridTextItem* FindMacroStatement(CThread& context, std::string& text, std::string_view name,
                                 const DrawingItem& part);
// FindMacroSection: the section of the part's circuit named like `name` (any
// case) that has pages, or -1.
int FindMacroSection(const CThread& context, const DrawingItem& part, std::string_view name);
// FindMacroInstanceOf: the instance a part expands, or -1.
int FindMacroInstanceOf(const CThread& context, const DrawingItem& part);

}  // namespace orvx
