// Library tool: loads a component (.cmp), shape (.shp) or title-block (.tbk)
// library and writes it again, and writes the program's standard libraries.
//   libtool load <file>
//   libtool save <file> [<output>]   (the file itself when no output is given)
//   libtool standard <folder>        (standard.cmp, standard.shp, standard.tbk)
#include <cstdio>
#include <cstring>
#include <string>

#include "core/folders/folders.h"
#include "core/profile/profile_file.h"
#include "core/str/str.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/library/standard_libraries.h"

using namespace orvx;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: libtool load <file> | save <file> [<output>] | standard <folder>\n");
  return 2;
}

// Gives exit code 1 for a file that could not be read or written, where Usage gives 2 for a wrong
// command line, so a script can tell the two apart.
int Fail(const char* what, const std::string& path, int rc) {
  std::fprintf(stderr, "libtool: cannot %s %s (code %d)\n", what, path.c_str(), rc);
  return 1;
}

// Picks the list by the file's extension, ignoring case: "PARTS.SHP" gives the shape list, "a.tbk"
// the title-block list. Null stands for everything else, which main takes as a component library.
ShapeLibraryList* ListFor(const std::string& path) {
  const std::string ext = GetExtension(path);
  if (str_equal_nocase(ext, ".shp")) return &ShapeLibraries();
  if (str_equal_nocase(ext, ".tbk")) return &TitleBlockLibraries();
  return nullptr;
}

// The path must be one for which ListFor gives a list, since its result is dereferenced unchecked;
// main tests this before calling. A null output means load only: read, print the summary and stop.
int ShapeFile(const std::string& path, const std::string* output) {
  ShapeLibraryList& list = *ListFor(path);
  const int index = AddShapeLibrary(list, path.c_str());
  ShapeLibrary& library = *list.At(index);
  if (int rc = LoadShapeLibrary(library, path, true)) return Fail("read", path, rc);
  std::printf("%s: %d shapes, version %s\n", path.c_str(), library.Count(),
              FormatVersion(library.header.version).c_str());
  if (!output) return 0;
  // The writer is given no path of its own, so the header's file name is redirected to the output
  // first.
  library.header.fileName = *output;
  if (int rc = WriteShapeLibraryText(library, kShapeLibraryCurrentVersion)) return Fail("write", *output, rc);
  return 0;
}

int ComponentFile(const std::string& path, const std::string* output) {
  // The shapes of the library's own folder, when there are any, so shape
  // names and aliases resolve as they do in the program.
  std::string shapes;
  // The shapes are optional here: without such a file, or when loading it fails, the component
  // library is still read.
  if (OldShapeFileNameFor(&shapes, path.c_str()) == 0 && FileAccessError(shapes) == 0) {
    const int index = AddShapeLibrary(ShapeLibraries(), shapes.c_str());
    LoadShapeLibrary(*ShapeLibraries().At(index), shapes, true);
  }
  ComponentLibrary library;
  library.header.fileName = path;
  if (int rc = LoadComponentLibrary(library, path, false, nullptr, true)) return Fail("read", path, rc);
  std::printf("%s: %d definitions, version %s\n", path.c_str(), library.Count(),
              FormatVersion(library.header.version).c_str());
  if (!output) return 0;
  library.header.fileName = *output;
  library.header.writable = 1;
  library.header.modTime = 0;
  if (int rc = WriteComponentLibraryText(library, kComponentLibraryTextVersion))
    return Fail("write", *output, rc);
  return 0;
}

int Standard(const std::string& folder) {
  // Both "lib" and "lib/" give "lib/standard.shp"; an empty folder stays empty, so the names are
  // relative to the current directory.
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  ShapeLibrary& shapes =
      *ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), (base + "standard.shp").c_str()));
  BuildStandardShapes(shapes);
  ShapeLibrary& blocks =
      *TitleBlockLibraries().At(AddShapeLibrary(TitleBlockLibraries(), (base + "standard.tbk").c_str()));
  BuildStandardTitleBlocks(blocks);
  ComponentLibrary components;
  components.header.fileName = base + "standard.cmp";
  components.header.writable = 1;
  // Needs the standard shapes already built, as the definitions are made against them.
  BuildStandardComponents(components, shapes);
  // Writing starts once all three libraries are built. The first failure returns at once, so files
  // written before it stay and the backups are not removed.
  if (int rc = WriteShapeLibraryText(shapes, kShapeLibraryCurrentVersion))
    return Fail("write", shapes.Path(), rc);
  if (int rc = WriteShapeLibraryText(blocks, kShapeLibraryCurrentVersion))
    return Fail("write", blocks.Path(), rc);
  if (int rc = WriteComponentLibraryText(components, kComponentLibraryTextVersion))
    return Fail("write", components.header.fileName, rc);
  // Written afresh: the backups of earlier files are of no use here.
  for (const char* name : {"standard.bak_shp", "standard.bak_tbk", "standard.bak_cmp"})
    std::remove((base + name).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  InstallComponentLibraryFiles();
  InstallShapeLibraryFiles();
  InitBuiltinShapes();
  const std::string command = argv[1];
  const std::string path = argv[2];
  // With an extra argument "standard" is not taken here and ends in the usage text at the next
  // test.
  if (command == "standard" && argc == 3) return Standard(path);
  if (command != "load" && command != "save") return Usage();
  if (command == "load" && argc != 3) return Usage();
  if (argc > 4) return Usage();
  // A save without an output writes back over its input file.
  const std::string output = argc == 4 ? argv[3] : path;
  const std::string* out = command == "save" ? &output : nullptr;
  // The input's extension alone chooses the reader and writer; the output's extension is not
  // looked at.
  return ListFor(path) ? ShapeFile(path, out) : ComponentFile(path, out);
}
