// Turning the .MODEL statements of a SPICE model text into models of a
// binary model library: the statements at the top level (outside .SUBCKT
// blocks) whose types a library can hold become one library model each.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CCTDoc;
class CLBRDoc;
class CThread;

// Reads the text logical line by logical line in the context (its model
// table is used as scratch and left empty) and appends a library model per
// .MODEL statement at subcircuit depth 0 whose type model libraries store.
// A statement in error and a type a library cannot hold are skipped. 0, or
// the reader's code for an unreadable text, or 15002 when a model could not
// be added (the models added so far stay).
int AddTextModelsToLibrary(CThread& context, std::string_view text, CLBRDoc& library);

// The text window's LIB2LBR over its document: the models of the first
// page's text (read in the document's context 0) into a new library
// written to libraryPath. A read or write failure is reported ("PE", naming the
// document's file); the document's generated circuit is cleared in every
// case. 0, or 15055 after a report.
int ConvertTextDocumentToLibrary(CCTDoc& document, const std::string& libraryPath);

}  // namespace orvx
