// CNodeList: a doubly linked list that owns its nodes. Each node is one
// zero-filled block made by the list, a small header followed by the owner's
// payload; the list frees it, calling its free callback first. Undo records,
// drawing items and many run-time chains are kept this way.
#pragma once

#include <cstdint>

namespace orvx {

// Header at the start of every node. Owners usually derive their record from
// it (struct UndoRecord : CNode { ... }) and set the list's nodeSize to
// sizeof(UndoRecord).
struct CNode {
  CNode* next;
  CNode* prev;
  std::int32_t kind;  // tag given at creation; -1 just before the node is freed
};

using NodeFreeCallback = void (*)(CNode* node);

// No lock of its own: the owner of a list serialises its use. Operations
// ignore a null node; a node passed in must belong to this list.
struct CNodeList {
  CNode* head = nullptr;        // first node
  CNode* tail = nullptr;        // last node
  std::int32_t nodeSize = 0;    // bytes of a node made by NewNode/AddNew, header included
  std::int32_t count = 0;       // number of linked nodes
  std::int32_t insertMode = 2;  // 1: Add links at the front; otherwise at the back
  NodeFreeCallback freeCallback = nullptr;

  // Empty list: no nodes, node size 0, insertion at the back, no callback.
  void Init();

  // A zero-filled node of nodeSize bytes with its kind set, not linked; null
  // when out of memory (or when nodeSize is smaller than the header).
  CNode* NewNode(int kind);
  // NewNode, then Add. Null when out of memory (nothing linked).
  CNode* AddNew(int kind);

  void Add(CNode* node);                            // front when insertMode is 1, else back
  void AddTail(CNode* node);                        // back, whatever insertMode says
  void InsertAfter(CNode* position, CNode* node);   // null position: at the back
  void InsertBefore(CNode* position, CNode* node);  // null position: at the front

  // Unlinks without freeing; returns the node that followed it.
  CNode* Unlink(CNode* node);
  // Unlinks and frees (callback first); returns the node that followed it, so
  // a walk that removes continues with the result.
  CNode* RemoveAndFree(CNode* node);
  // Frees the node and every node after it (callback first for each); the
  // node before it becomes the tail.
  void FreeFrom(CNode* node);
  // Frees every node. A callback must neither free nor unlink its node.
  void FreeAll();
};

// Moves the nodes for which moves(node) holds to the front (mode 1) or the
// back (otherwise) of the list, keeping their order among themselves; the
// list inserts at the back afterwards. They pass through a scratch list that
// inserts the same way, so taking it from its head restores their order.
template <class Pred>
void MoveNodesToEnd(CNodeList& list, int mode, Pred moves) {
  list.insertMode = mode;
  CNodeList scratch;
  scratch.Init();
  scratch.insertMode = mode;
  scratch.nodeSize = list.nodeSize;
  scratch.freeCallback = list.freeCallback;
  for (CNode* node = list.head; node;) {
    CNode* next = node->next;
    if (moves(node)) {
      list.Unlink(node);
      scratch.Add(node);
    }
    node = next;
  }
  while (CNode* node = scratch.head) {
    scratch.Unlink(node);
    list.Add(node);
  }
  list.insertMode = 2;
}

// Payload of a node made for records of type T (derived from CNode).
template <class T>
T* NodeAs(CNode* node) {
  return static_cast<T*>(node);
}

}  // namespace orvx
