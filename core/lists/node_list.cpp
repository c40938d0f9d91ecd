#include "core/lists/node_list.h"

#include <cassert>

#include "core/mem/mem.h"
#include "core/str/str.h"

namespace orvx {

namespace {

// Frees one node, callback first; returns its successor as read after the
// callback ran (a callback may still rewrite the links of later nodes).
CNode* FreeNode(CNodeList& list, CNode* node) {
  if (list.freeCallback) list.freeCallback(node);
  CNode* next = node->next;
  node->kind = -1;
  char* block = reinterpret_cast<char*>(node);
  str_free(&block);
  return next;
}

}  // namespace

void CNodeList::Init() {
  head = tail = nullptr;
  nodeSize = 0;
  count = 0;
  insertMode = 2;
  freeCallback = nullptr;
}

CNode* CNodeList::NewNode(int kind) {
  // A size below the header would make the node's own links overrun it.
  if (nodeSize < static_cast<std::int32_t>(sizeof(CNode))) return nullptr;
  auto* node = static_cast<CNode*>(MyCalloc(static_cast<std::uint64_t>(nodeSize)));
  if (!node) return nullptr;
  node->kind = kind;
  return node;
}

CNode* CNodeList::AddNew(int kind) {
  CNode* node = NewNode(kind);
  Add(node);
  return node;
}

void CNodeList::Add(CNode* node) {
  if (insertMode == 1)
    InsertBefore(head, node);
  else
    AddTail(node);
}

void CNodeList::AddTail(CNode* node) { InsertAfter(tail, node); }

void CNodeList::InsertAfter(CNode* position, CNode* node) {
  if (!node) return;
  if (!position) position = tail;
  node->prev = position;
  node->next = position ? position->next : nullptr;
  if (position)
    position->next = node;
  else
    head = node;
  if (node->next)
    node->next->prev = node;
  else
    tail = node;
  ++count;
}

void CNodeList::InsertBefore(CNode* position, CNode* node) {
  if (!node) return;
  if (!position) position = head;
  node->next = position;
  node->prev = position ? position->prev : nullptr;
  if (position)
    position->prev = node;
  else
    tail = node;
  if (node->prev)
    node->prev->next = node;
  else
    head = node;
  ++count;
}

CNode* CNodeList::Unlink(CNode* node) {
  if (!node) return nullptr;
  // Cheap check that the node is one of ours: an end node must be our end.
  assert(node->prev || head == node);
  assert(node->next || tail == node);
  CNode* next = node->next;
  if (node->prev)
    node->prev->next = next;
  else
    head = next;
  if (next)
    next->prev = node->prev;
  else
    tail = node->prev;
  node->next = node->prev = nullptr;
  --count;
  return next;
}

CNode* CNodeList::RemoveAndFree(CNode* node) {
  if (!node) return nullptr;
  CNode* next = Unlink(node);
  FreeNode(*this, node);
  return next;
}

void CNodeList::FreeFrom(CNode* node) {
  if (!node) return;
  tail = node->prev;
  if (tail)
    tail->next = nullptr;
  else
    head = nullptr;
  while (node) {
    node = FreeNode(*this, node);
    --count;
  }
}

void CNodeList::FreeAll() {
  CNode* node = head;
  while (node) node = FreeNode(*this, node);
  head = tail = nullptr;
  count = 0;
}

}  // namespace orvx
