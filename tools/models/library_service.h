// The model library reader offered to the simulator: its model-library
// search and library index read binary libraries through it.
#pragma once

#include <string>
#include <vector>

#include "engine/spice/library_documents.h"

namespace orvx {

// The library documents of a program without windows, with binary
// libraries read by the model library document; the window layer derives
// its own from it.
class ModelLibraryDocuments : public ILibraryDocuments {
 public:
  int ReadBinaryLibrary(CThread* context, const std::string& path,
                        std::vector<BinaryLibraryModel>& out) override;
};

// Registers a program-wide instance at start-up.
void InstallModelLibraryReader();

}  // namespace orvx
