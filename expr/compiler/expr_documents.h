// What a compile asks of the open documents above it: the current circuit
// and analysis plot documents, the case a context has selected for its
// post-run expressions, the plot document's recompile of its curves for a
// case, and its analysis limits dialog. The document layer registers the
// real one at start-up; the headless default has no documents, so there is
// nothing to recompile and no limits dialog to reopen.
#pragma once

namespace orvx {

class CDoc;
class CG2DDoc;
class CThread;

class IExprDocuments {
 public:
  virtual ~IExprDocuments() = default;
  // The document a post-run expression belongs to.
  virtual CDoc* CurrentCircuitDocument() { return nullptr; }
  // The analysis plot document made current last; null when there is none.
  virtual CG2DDoc* CurrentPlotDocument() { return nullptr; }
  // The context's selected case (-1: none), which the curves read while
  // they are compiled for a case.
  virtual void SelectCase(CThread* /*context*/, int /*caseIndex*/) {}
  // Recompiles the plot document's curve expressions for one case of the
  // context (-1: all cases); 0 or a result code.
  virtual int RecompileCurvesForCase(CG2DDoc* /*plot*/, CThread* /*context*/, int /*caseIndex*/) { return 0; }
  // The plot document's analysis kind and run state, which decide whether
  // its limits dialog may be reopened for an expression error.
  virtual int AnalysisKind(CG2DDoc* /*plot*/) { return -1; }
  virtual int RunState(CG2DDoc* /*plot*/) { return 0; }
  // Clears the document's flag that keeps its limits dialog shut.
  virtual void UnblockLimits(CG2DDoc* /*plot*/) {}
  // Shows the document's analysis limits dialog (mode 1: to correct an
  // expression); from a worker thread the request goes to the main window.
  virtual void OpenLimit(CG2DDoc* /*plot*/, int /*mode*/) {}
};

// The registered service, else the headless default. Set takes a
// non-owning pointer; null restores the default.
IExprDocuments& ExprDocuments();
void SetExprDocuments(IExprDocuments* documents);

}  // namespace orvx
