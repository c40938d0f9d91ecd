// The circuit the circuit commands act on: the top circuit or text window's
// document as the engine runs it.
#pragma once

namespace orvx {

class CCTDoc;

// The document the engine runs for the top circuit or text window: a text's
// own document, a schematic's run document (made on first use); null
// without such a window.
CCTDoc* TopCircuitRunDocument();
// The components of the circuit the document runs: a schematic's run
// document counts those drawn in its schematic (its context borrows them
// only when a run starts), any other document those of its context.
int RunDocumentComponentCount(CCTDoc& document);

}  // namespace orvx
