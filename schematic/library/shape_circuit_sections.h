// Shapes inside circuit files: every shape a circuit uses is written into it
// as a "shapedef" section, so the circuit can be drawn elsewhere; reading such
// a section imports the shape into the import library when no loaded library
// has a shape of that name.
#pragma once

#include "circuit/section_file_context.h"
#include "schematic/library/shape_library.h"

namespace orvx {

// The shape with that name from any library of the list; otherwise a copy of
// `shape` under that name added to the list's import library ("import." and
// the list's extension in the program folder, added to the list when it is
// not there; its index cached in *importIndex). The name goes to the
// context's list of imported shape (or title-block) names; with reports the
// line "Added shape %s to import.shp" goes to the error window and the shape
// into the group "LTSPICE". Null for a null name or when nothing can be added.
ShapeDef* ImportShapesToImportLibrary(SectionFileContext& file, ShapeLibraryList& list, int* importIndex,
                                      const ShapeDef& shape, const char* name, bool reports);

// The circuit file's shape section. Writing (targets from 7.0): every shape
// the circuit's top-level components use (below 9.0 only those of the active
// section; from 9.0 also their chosen alias shapes), with the shapes they
// reach through Root objects, each as a section "shapedef" with its header,
// library by library. Reading (when importing is on): the record is read into
// a temporary shape and imported. 0 or the read or write result.
int ReadWriteShapeDefSection(SectionFileContext& file, bool importShapes, bool reports);

// The circuit file's title-block section. Writing (targets from 11.0):
// every title-block shape a title block of the circuit names, with the
// shapes it embeds, each as a section "TitleBlockDef", library by library.
// Reading (when importing is on): the record is imported into the
// title-block import library; a record that cannot be read returns the
// reader's code and adds nothing.
int ReadWriteTitleBlockDefSection(SectionFileContext& file, bool importShapes);

}  // namespace orvx
