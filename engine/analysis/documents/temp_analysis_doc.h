// Temporary analysis documents: a hidden copy of a circuit document with a
// plot document of one analysis type, for an analysis that another run needs
// on the side (the noise of a distortion run). The copy holds a circuit of
// its own, so it generates and runs without disturbing the circuit it came
// from; freeing it makes that circuit the current analysis document again.
#pragma once

namespace orvx {

class CCTDoc;
class CG2DDoc;
class CThread;

// Document flag of such a copy.
inline constexpr int kDocTemporaryAnalysis = 0x200;

// How the copy and its plot document are made: the caller's layer chooses
// the plot document's class (one that keeps limit fields, say). Empty
// members take plain documents of the engine.
struct TempAnalysisMakers {
  CCTDoc* (*circuit)(int documentKind) = nullptr;
  CG2DDoc* (*plot)(int analysisType) = nullptr;
  // A circuit whose context cannot copy itself (a schematic's, which shares
  // its drawing): whether the layer that owns it copies it, and the copy, a
  // document of its own holding the circuit as it is now (null and *code
  // set when that fails).
  bool (*copies)(const CCTDoc& source) = nullptr;
  CCTDoc* (*copy)(CCTDoc& source, int* code) = nullptr;
};
TempAnalysisMakers& TempAnalysisDocumentMakers();

// Whether a temporary copy of the circuit can be made: a SPICE text's
// circuit, or one the layer that owns it copies.
bool CanMakeTempAnalysisDoc(const CCTDoc* circuit);

// Makes the temporary document of circuit with the plot document of the
// analysis type: path = the circuit's with the extension "tmp", listed among
// the open documents, flagged kDocTemporaryAnalysis, its first context
// holding a copy of the circuit (CThread::CopyCircuitFrom) and running on
// the plot document, whose numeric output goes to a file of its own in the
// temporary folder (removed with it) and writes nothing for the user. 0
// with *tempDoc set, 15002, or the copy's code (nothing left).
int MakeTempAnalysisDoc(CCTDoc* circuit, int analysis, CCTDoc** tempDoc);
// Undoes it: the copy leaves the open documents, its context's run data and
// generated circuit are freed, the analysis target forgotten, both
// documents closed; the circuit becomes the current analysis document again
// with the analysis kind it had.
void FreeTempAnalysisDoc(CCTDoc* circuit, CCTDoc* tempDoc, CThread* tempContext);

}  // namespace orvx
