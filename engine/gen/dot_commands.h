// The dot statements of SPICE text: the readers of the statements that are
// no analysis commands, registered with the catalog's dot-statement table by
// id, the reading of include-file names, the note about analysis commands in
// schematic text and the context help of a text line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvx {

class CThread;
struct GridTextItem;
struct SourcePos;

// Registers the reader of every dot-statement and element-line id. Readers
// that later parts of the reader provide are placeholders that accept their
// statement (result 0) until those parts register their own.
void RegisterSpiceReaders();

// CThread::ResolveIncludeNameReported: ResolveIncludeName
// (engine/spice/include_name.h), a failure reported with the line (result
// 15055).
int ResolveIncludeNameReported(CThread& context, std::string& name, int* pathIndex, std::string_view line,
                               std::string* pathText);

// CThread::AddStatementText: a new statement record (a grid text of kind 2 of
// the current macro instance) holding the line, with the place of the current
// line; null when memory runs out.
GridTextItem* AddStatementText(CThread& context, std::string_view line);

// CThread::NoteSchematicAnalysisCommand: an analysis command in schematic
// text is not run; it is listed as "Ignored for schematic files: %s".
void NoteSchematicAnalysisCommand(CThread& context, std::string_view statement, const SourcePos& place);

// Document kinds the help lookup distinguishes.
inline constexpr int kHelpSchematicDocument = 1;
inline constexpr int kHelpTextDocument = 2;

// The help topic of a text line: a dot statement's topic id (the row number
// for a row without topic), or 6000 plus the component-type index of a one
// letter type name; -1 when there is none.
int DotCommandHelpTopic(std::string_view line, int documentKind);
// CThread::ShowDotCommandHelp: opens the topic of the line; returns the
// topic (a row without topic only gives its row number, -1 for nothing).
int ShowDotCommandHelp(std::string_view line, int documentKind);
// CThread::ShowHelpAtCaret: a selection within one line made of name
// characters is looked up as a keyword first; otherwise the caret line's help.
void ShowHelpAtCaret(std::string_view selection, std::string_view caretLine, int documentKind);

// What the .LIB reader hands its library name to (model libraries register
// theirs); the default accepts it. An empty name stands for the default
// library.
using ModelLibraryRegistrar = std::function<int(CThread& context, const std::string& name)>;
void SetModelLibraryRegistrar(ModelLibraryRegistrar registrar);

}  // namespace orvx
