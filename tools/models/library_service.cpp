/*
 * Lets the simulator read a binary library by loading it into a temporary CLBRDoc and copying its
 * models out.
 */
#include "tools/models/library_service.h"

#include "tools/models/model_library.h"

namespace orvx {

int ModelLibraryDocuments::ReadBinaryLibrary(CThread* /*context*/, const std::string& path,
                                             std::vector<BinaryLibraryModel>& out) {
  out.clear();
  CLBRDoc library;
  if (const int code = library.ReadLibraryFile(path, true); code != 0) return code;
  out.reserve(static_cast<std::size_t>(library.ModelCount()));
  // The values are copied because the document goes away on return.
  for (const LibraryModel* m = library.First(); m; m = CLBRDoc::Next(m))
    out.push_back({m->name, m->type, std::vector<double>(m->values, m->values + m->valueCount), m->memo});
  return 0;
}

void InstallModelLibraryReader() {
  // SetLibraryDocuments receives a pointer, so the instance has to outlive this call.
  static ModelLibraryDocuments documents;
  SetLibraryDocuments(&documents);
}

}  // namespace orvx
