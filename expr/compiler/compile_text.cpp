// Entries that compile a text with the definitions of the circuit expanded:
// post-run expressions evaluated over stored run data, and attribute texts.
#include <new>
#include <string>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_documents.h"
#include "expr/compiler/expr_opcodes.h"

namespace orvx {

const RPNNode* FindRunTimeOperand(const CRPNHeader& header) {
  for (const RPNNode* n = header.first; n; n = n->next) {
    if (n->op == kOpNodeByIndex) return n;
    if (n->op != kOpRealAddress) continue;
    if (n->text == "T" || n->text == "F" || n->text == "TEMP" || n->text == "TEMPER" ||
        n->text.rfind("V(", 0) == 0)
      return n;
  }
  return nullptr;
}

namespace {

int AnalysisBit() {
  int kind = CurrentAnalysisType();
  return kind >= 0 ? (1 << kind) : 0x100;
}

bool KeepsRunningState(int op) {
  return op == kOpPh || op == kOpGd || op == kOpSum || op == kOpDel || op == kOpRms || op == kOpAvg ||
         op == kOpMinr || op == kOpMaxr || op == kOpDelay || op == kOpLast;
}

std::string WithoutMark(const std::string& text) {
  if (text.size() >= 2 && text[0] == '#' && (text[1] == 'E' || text[1] == 'W')) return text.substr(2);
  return text;
}

}  // namespace

int CRPNHeader::CompileText(CThread* context, std::string_view source, void* owner, void* caller,
                            int caseIndexArg, int row, int column, std::string* errorOut, unsigned flags) {
  thread = context;
  IExprDocuments& documents = ExprDocuments();
  // Curves of the plot document that this expression may name are compiled
  // for the case first, and for all cases again once it is done.
  CG2DDoc* recompiled = nullptr;
  if (caseIndexArg != -1 && !Services::ReportHost().AnalysisRunActive()) {
    documents.SelectCase(context, caseIndexArg);
    if (CG2DDoc* plot = documents.CurrentPlotDocument()) {
      int rc = documents.RecompileCurvesForCase(plot, context, caseIndexArg);
      if (rc) {
        // No case stays selected once the call is over.
        documents.SelectCase(context, -1);
        return rc;
      }
      recompiled = plot;
    }
  }
  int rc = 0;
  try {
    rc = CompileExpanded(context, source, owner, caller, caseIndexArg, row, column, errorOut, flags);
  } catch (const std::bad_alloc&) {
    // Outside the compile's own passes (the expansion, the texts handed
    // back): the result says so; there is no memory to say more.
    documents.SelectCase(context, -1);
    rc = kErrOutOfMemory;
  }
  if (recompiled) documents.RecompileCurvesForCase(recompiled, context, -1);
  return rc;
}

int CRPNHeader::CompileExpanded(CThread* context, std::string_view source, void* owner, void* caller,
                                int caseIndexArg, int row, int column, std::string* errorOut,
                                unsigned flags) {
  callerRef = caller;
  IExprDocuments& documents = ExprDocuments();
  IExpressionService& service = Services::Expressions();
  std::string expanded;
  int rc = service.Substitute(context, service.CurrentSection(context), row, source, &expanded);
  if (rc) {
    documents.SelectCase(context, -1);
    // Only a lack of memory is reported as such; a failure the expansion
    // already showed passes through silently.
    if (rc == kErrOutOfMemory) {
      if (errorOut)
        *errorOut = "Out of memory.";
      else
        ReportMessage(context, flags, "E", kErrOutOfMemory);
      return kErrAlreadyReported;
    }
    return rc == kErrAlreadyReported ? rc : kErrAlreadyReported;
  }

  // An unchanged expression recompiled for a case keeps its running state.
  CRPNHeader old;
  bool keep = preSubs.empty() && caseIndexArg != -1;
  if (keep) {
    old.first = first;
    old.last = last;
    old.nodeCount = nodeCount;
    old.blockMode = blockMode;
    old.blocks.swap(blocks);
    old.blockCount = blockCount;
    old.usedInLastBlock = usedInLastBlock;
    old.nodesPerBlock = nodesPerBlock;
    first = last = nullptr;
    nodeCount = blockCount = usedInLastBlock = 0;
    branches.clear();
  }

  documents.SelectCase(context, -1);
  CExpr e(context);
  e.Init(flags, documents.CurrentCircuitDocument(), expanded, this, AnalysisBit() | 0x40, 2112);
  e.ownerWnd = static_cast<CWnd*>(owner);
  e.plotDoc = caller;
  e.quiet = errorOut != nullptr || Services::ReportHost().QuietCounter(0) > 0;
  e.acType = CurrentAnalysisType() == kAnalysisAC || CurrentAnalysisType() == kAnalysisStability;
  e.runDataRow = row;
  e.runDataColumn = column;
  rc = e.setuprpn();
  if (rc == 0) {
    // The expression and its sub-expressions (a performance function's
    // condition) read stored data only.
    const RPNNode* n = FindRunTimeOperand(*this);
    for (std::size_t i = 0; !n && i < branches.size(); ++i)
      if (branches[i]) n = FindRunTimeOperand(*branches[i]);
    if (n) {
      std::string operand = n->text;
      rc = e.ReportError(kErrRunTimeOperand, operand, source);
    }
  }
  if (rc == 0 && keep && old.nodeCount == nodeCount) {
    for (RPNNode *a = old.first, *b = first; a && b && a->op == b->op; a = a->next, b = b->next) {
      if (!KeepsRunningState(b->op)) continue;
      FreeRunningState(b);
      b->state = a->state;
      a->state = nullptr;
    }
  }
  e.Reset();
  if (errorOut && rc != 0) {
    *errorOut = WithoutMark(errorText);
    rc = kErrAlreadyReported;
  }
  return rc;
}

int CRPNHeader::CompileWithDefines(CThread* context, std::string_view source, void* callerData) {
  try {
    return CompileWithDefinesExpanded(context, source, callerData);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

int CRPNHeader::CompileWithDefinesExpanded(CThread* context, std::string_view source, void* callerData) {
  IExpressionService& service = Services::Expressions();
  std::string expanded;
  int rc = service.Substitute(context, service.CurrentSection(context), 0, source, &expanded);
  if (rc) {
    if (rc != kErrAlreadyReported) ReportMessage(context, 0, "E", kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  CExpr e(context);
  e.Init(0, nullptr, expanded, this, AnalysisBit() | 0x100, 2112);
  e.quiet = true;
  e.acType = CurrentAnalysisType() == kAnalysisAC || CurrentAnalysisType() == kAnalysisStability;
  callerRef = callerData;
  rc = e.setuprpn();
  e.Reset();
  if (rc && !errorText.empty()) {
    ReportText(context, 0, "%s", errorText.c_str());
    return kErrAlreadyReported;
  }
  return rc ? kErrAlreadyReported : 0;
}

}  // namespace orvx
