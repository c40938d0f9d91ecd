#include "expr/compiler/expr_documents.h"

#include <atomic>

namespace orvx {
namespace {

IExprDocuments g_default_documents;
// Atomic so a worker thread compiling an expression never sees a torn
// pointer while the UI thread registers the service.
std::atomic<IExprDocuments*> g_documents{nullptr};

}  // namespace

IExprDocuments& ExprDocuments() {
  IExprDocuments* p = g_documents.load(std::memory_order_acquire);
  return p ? *p : g_default_documents;
}

void SetExprDocuments(IExprDocuments* documents) { g_documents.store(documents, std::memory_order_release); }

}  // namespace orvx
