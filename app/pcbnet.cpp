// PCB netlist tool: writes a circuit file's schematic as a PCB netlist,
// headless, with the program's standard libraries and the package files
// given (Standard.pkg of the program folder when none is).
//   pcbnet <circuit> --format protel1|protel2|accel|orcad|pads [--packages <file.pkg>]... <output>
// The report of the export lies beside the output (extension "ERR").
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "core/folders/folders.h"
#include "core/str/str.h"
#include "schematic/library/library_startup.h"
#include "schematic/library/package_library.h"
#include "schematic/library/pcb_netlist.h"

using namespace orvx;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pcbnet <circuit> --format protel1|protel2|accel|orcad|pads [--packages <file.pkg>]... "
               "<output>\n");
  return 2;
}

int FormatChoice(const char* name) {
  const std::pair<const char*, int> formats[] = {
      {"protel1", kPcbProtel1}, {"protel2", kPcbProtel2}, {"accel", kPcbAccel},
      {"orcad", kPcbOrcad},     {"pads", kPcbPads}};
  for (const auto& [text, choice] : formats)
    if (str_equal_nocase(name, text)) return choice;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional, packages;
  int choice = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
      choice = FormatChoice(argv[++i]);
      if (!choice) return Usage();
    } else if (std::strcmp(argv[i], "--packages") == 0 && i + 1 < argc) {
      packages.push_back(argv[++i]);
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 2 || !choice) return Usage();
  std::string noSwitches;
  SetProgramFolders(&noSwitches);
  if (LoadStartupLibraries() != 0) {
    std::fprintf(stderr, "pcbnet: the component libraries cannot be loaded\n");
    return 1;
  }
  for (const std::string& file : packages) AddPackageLibrary(file.c_str());
  LoadAllPackageLibraries();
  int rc = 0;
  std::unique_ptr<CCirDoc> document(OpenCircuitDocument(positional[0].c_str(), kOpenQuiet | kOpenHidden, &rc));
  if (!document) {
    std::fprintf(stderr, "pcbnet: cannot read %s (code %d)\n", positional[0].c_str(), rc);
    return 1;
  }
  std::unique_ptr<PcbNetlistWriter> writer = MakePcbNetlistWriter(document->circuit, choice);
  writer->documentPath = document->pathName.empty() ? positional[0] : document->pathName;
  rc = WritePcbNetlist(*writer, positional[1]);
  writer.reset();
  FreePackageLibraries();
  return rc == 0 ? 0 : 1;
}
