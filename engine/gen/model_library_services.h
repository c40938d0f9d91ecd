// The model-library services behind the reader's seams: .LIB statements
// register libraries of the context, and a model missing from the current
// list is looked up in the indexes of its libraries and read from its line.
#pragma once

#include "engine/spice/library_search.h"

namespace orvx {

class CThread;
struct DrawingItem;
struct SubcktSource;

// The libraries a context searches (list 0); kept per context until freed.
LibraryList& ContextLibraries(CThread& context);
// FreeLibraryList (list 0): drops the context's libraries and loaded indexes.
void FreeContextLibraries(CThread& context);
// The model names of a model type (its base type) that the libraries
// generation registered for the context hold (the master library when it
// registered none); the context's own list is left as it is. Records of
// circuit-document libraries count only in the section (-1 any).
std::vector<std::string> ListLibraryModelNames(CThread& context, int modelType, int section);
// The names of the models of a type (its base type) that the circuit
// defines itself, in the order read: the .MODEL statements of its text
// pages, grid texts and parts in the context's current model list, not
// those loaded from a library or read from an included file. The list is
// the last generation's (empty before one).
std::vector<std::string> ListCircuitModelNames(CThread& context, int modelType);

// Loads a found .MODEL record into the current model list: its line must be
// a .MODEL of that name (any case). The new entry's index, or -1.
int LoadIndexedModel(CThread& context, const LibraryHit& hit, std::string_view name);

// DiscardFirstLibraryIndex: marks the circuit document modified and drops
// the loaded index of the context's first library (text was added to the
// circuit), so the next search reads it again.
void DiscardFirstLibraryIndex(CThread& context);

// Search kind 19: every file of every chain goes to the model sanity check.
// 0 or the first error.
int CheckLibraryModels(CThread& context);

// The subcircuit reader's library search: the libraries' indexes first,
// then the part's FILE (which stays registered); the text holding the
// definition, with the macro instance's source set to its file.
bool FindSubcktInLibraries(CThread& context, DrawingItem& part, std::string_view name, SubcktSource& out);

// Search kind 14 for a macro part: the text behind "NAME" of a library's
// ".MACRO NAME ..." statement, searched in `section`. 0 with the text, -1
// when no library has it, or the error of a library that could not be read.
int FindLibraryMacroText(CThread& context, std::string_view name, int section, std::string& text);

// Fills the .LIB registrar, the model-library hooks and the subcircuit
// reader's library search with these services.
void InstallModelLibraryServices();

}  // namespace orvx
