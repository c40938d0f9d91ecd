// Test tool: starts the catalog as the program does and prints one
// model-type row with its parameter records.
//   catalogdump <row | keyword>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalog/model_types.h"

using namespace orvx;

// Sets up the model tables before any lookup, then resolves the one argument to a row that the
// rest prints from; exits with 2 on a wrong argument count, 1 when no row matches.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: catalogdump <row | keyword>\n");
    return 2;
  }
  InitModelTypeTable();
  PrepareModelTables();

  char* end = nullptr;
  long number = std::strtol(argv[1], &end, 10);
  // Only an argument that strtol consumes whole is a row number: "12" picks row 12, while "12x" is
  // looked up as a keyword.
  int row = (end && *end == '\0') ? static_cast<int>(number) : ModelTypeIndex(argv[1]);
  const ModelTypeEntry& entry = ModelTypeRow(row);
  if (row < 0 || !entry.Keyword || !*entry.Keyword) {
    std::fprintf(stderr, "catalogdump: no model type '%s'\n", argv[1]);
    return 1;
  }
  std::printf("row %d %s polarity %d params %d values %d definition %d flags 0x%x \"%s\"\n", row,
              entry.Keyword, entry.Polarity, entry.ParamCount, entry.ValueCount, entry.DefinitionIndex,
              entry.TypeFlags, entry.Description ? entry.Description : "");
  for (int i = 0; i < ListedParamCount(row); ++i) {
    const ModelParameter* p = ModelParamRecord(row, i);
    // Skipped records still use up their index, so the printed numbers can have gaps.
    if (!p) continue;
    // The default depends on the row's polarity; a zero Kind prints as '-' rather than a NUL byte.
    std::printf("%4d %-10s %-12.6g %c 0x%05x %s\n", i, p->Name, p->Default(entry.Polarity),
                p->Kind ? p->Kind : '-', p->Flags, p->Description ? p->Description : "");
  }
  return 0;
}
