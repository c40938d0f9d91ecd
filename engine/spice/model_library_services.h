// The model-library services behind the reader's seams: .LIB statements
// register libraries of the context, and a model missing from the current
// list is looked up in the indexes of its libraries and read from its line.
#pragma once

#include "engine/spice/library_search.h"

namespace orvx {

class CThread;

// The libraries a context searches (list 0); kept per context until freed.
LibraryList& ContextLibraries(CThread& context);
// FreeLibraryList (list 0): drops the context's libraries and loaded indexes.
void FreeContextLibraries(CThread& context);

// Loads a found .MODEL record into the current model list: its line must be
// a .MODEL of that name (any case). The new entry's index, or -1.
int LoadIndexedModel(CThread& context, const LibraryHit& hit, std::string_view name);

// Fills the .LIB registrar and the model-library hooks with these services.
void InstallModelLibraryServices();

}  // namespace orvx
