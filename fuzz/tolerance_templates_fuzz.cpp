// The tolerance templates file over any bytes: read as the dialog reads it,
// written back, read again; then merged into a fresh list as the migration
// does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "fuzz/fuzz_root.h"
#include "schematic/tolerances/tolerance_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const bool tables = [] {
    InitModelTypeTable();
    PrepareModelTables();
    return true;
  }();
  (void)tables;
  const std::string own = RootFolderPath("Tolerance.dat");
  const std::string other = RootFolderPath("other.dat");
  std::remove(own.c_str());
  fuzz::WriteRootFile("Tolerance.dat", data, size);
  {
    ToleranceTemplateList list;
    LoadToleranceTemplates(list, own);
    if (!list.readFailed) {
      SaveToleranceTemplates(list, own);
      ToleranceTemplateList again;
      LoadToleranceTemplates(again, own);
    }
  }
  std::remove(own.c_str());
  fuzz::WriteRootFile("other.dat", data, size);
  std::vector<std::string> messages;
  MergeToleranceTemplates(other, &messages, own);
  return 0;
}
