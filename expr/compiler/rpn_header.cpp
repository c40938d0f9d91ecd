/*
 * Manages the memory behind a compiled expression: its doubly linked node list, the running-state
 * block hanging off a node, and the child headers it owns. A node is obtained from NewNode and
 * joins the list through LinkNode, and AllocRunningState comes after that because LAST reads the
 * preceding node. Nodes live either singly on the heap or in arrays recorded in blocks, and
 * removal and teardown follow whichever was used. Release of a node's contents goes through the
 * freeNode callback, which the constructor points at FreeRunningNode. Running-state memory comes
 * from calloc and malloc and goes back through free, while nodes use new and delete.
 */
#include "expr/compiler/rpn_header.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "expr/compiler/expr_opcodes.h"

namespace orvx {

int RunningStateSize(int op) {
  switch (op) {
    case kOpPh:
    case kOpDel:
    case kOpMinr:
    case kOpMaxr:
      return 32;
    case kOpGd:
      return 56;
    case kOpSum:
      return 104;
    case kOpRms:
    case kOpAvg:
      return 96;
    case kOpLast:
      return static_cast<int>(sizeof(LastRunningState));
    case kOpDelay:
      return static_cast<int>(sizeof(DelayRunningState));
    case kOpAddCurves:
      return 40;
    default:
      return 0;
  }
}

// The opcode decides how the block is read, so op must still be the one the block was allocated
// for. Inner buffers go first because their pointers are stored inside the block.
void FreeRunningState(RPNNode* node) {
  if (!node->state) return;
  if (node->op == kOpLast) {
    std::free(static_cast<LastRunningState*>(node->state)->ring);
  } else if (node->op == kOpDelay) {
    auto* d = static_cast<DelayRunningState*>(node->state);
    std::free(d->first);
    std::free(d->second);
  }
  std::free(node->state);
  // Clearing the pointer makes a second call harmless and lets AllocRunningState give the node a
  // fresh block.
  node->state = nullptr;
}

void FreeRunningNode(RPNNode* node) {
  // Swapping with an empty temporary gives back the string's buffer, which matters for block nodes
  // that stay allocated after removal.
  std::string().swap(node->text);
  FreeRunningState(node);
}

int AllocRunningState(RPNNode* node) {
  int size = RunningStateSize(node->op);
  // A node that already has state keeps it untouched, so repeated calls neither leak nor reset
  // anything.
  if (size == 0 || node->state) return kOk;
  void* block = std::calloc(1, static_cast<size_t>(size));
  if (!block) return kErrOutOfMemory;
  if (node->op == kOpLast) {
    // The ring holds as many values as the constant count before the call.
    auto* last = static_cast<LastRunningState*>(block);
    double n = 0;
    if (node->prev && (node->prev->op == kOpConstant || node->prev->op == kOpDelayConstant))
      n = node->prev->value.re;
    // The fraction is cut off, so 3.7 gives a ring of 3. Values below 1, above 1e8 or NaN give 0,
    // as does a preceding node that is not a constant; the ring then stays null with size 0.
    int count = (n >= 1 && n <= 1e8) ? static_cast<int>(n) : 0;
    if (count > 0) {
      last->ring = static_cast<ComplexValue*>(std::calloc(static_cast<size_t>(count), sizeof(ComplexValue)));
      if (!last->ring) {
        std::free(block);
        return kErrOutOfMemory;
      }
    }
    last->size = count;
  } else if (node->op == kOpSum) {
    int flag = static_cast<int>(node->index);
    std::memcpy(static_cast<char*>(block) + kSumStartFlagOffset, &flag, sizeof flag);
  }
  // The block is attached only once it is complete, so a failed allocation leaves the node without
  // state.
  node->state = block;
  return kOk;
}

// Frees the old state of `to` first, using the opcode of `to`, and then builds a deep copy sized
// by the opcode of `from`. The two must be different nodes, or the source would be freed before it
// is copied. A source without state leaves `to` without state and still returns kOk.
int CRPNHeader::CopyNodePayload(RPNNode& to, const RPNNode& from) {
  FreeRunningState(&to);
  const int size = RunningStateSize(from.op);
  if (!from.state || size == 0) return kOk;
  void* block = std::calloc(1, static_cast<size_t>(size));
  if (!block) return kErrOutOfMemory;
  // An absent or empty source counts as success with a null result; false means only that malloc
  // failed.
  auto duplicate = [](const void* source, size_t bytes, void** out) {
    *out = nullptr;
    if (!source || bytes == 0) return true;
    *out = std::malloc(bytes);
    if (!*out) return false;
    std::memcpy(*out, source, bytes);
    return true;
  };
  bool ok = true;
  if (from.op == kOpLast) {
    const auto* source = static_cast<const LastRunningState*>(from.state);
    auto* copy = static_cast<LastRunningState*>(block);
    *copy = *source;
    void* ring = nullptr;
    ok = duplicate(source->ring, static_cast<size_t>(std::max(0, source->size)) * sizeof(ComplexValue), &ring);
    // The struct assignment also copied the source's ring pointer. Replacing it keeps the two
    // nodes from sharing, and later freeing, the same ring.
    copy->ring = static_cast<ComplexValue*>(ring);
  } else if (from.op == kOpDelay) {
    // Both tables hold as many 16-byte elements as the capacity kept in
    // the third int of the times table's first element.
    const auto* source = static_cast<const DelayRunningState*>(from.state);
    auto* copy = static_cast<DelayRunningState*>(block);
    int32_t capacity = 0;
    // Byte offset 8 is the third 32-bit int. A capacity of 5 makes each table 5 * 16 = 80 bytes;
    // without a first table the capacity stays 0 and neither table is copied.
    if (source->first) std::memcpy(&capacity, static_cast<const char*>(source->first) + 8, sizeof capacity);
    const size_t bytes = static_cast<size_t>(std::max(0, capacity)) * sizeof(ComplexValue);
    ok = duplicate(source->first, bytes, &copy->first) && duplicate(source->second, bytes, &copy->second);
    // The second copy may fail after the first succeeded, so the first is released here; if it was
    // the first that failed, the pointer is null and free does nothing.
    if (!ok) {
      std::free(copy->first);
      copy->first = nullptr;
    }
  } else {
    std::memcpy(block, from.state, static_cast<size_t>(size));
  }
  if (!ok) {
    std::free(block);
    return kErrOutOfMemory;
  }
  to.state = block;
  return kOk;
}

CRPNHeader::CRPNHeader() { freeNode = FreeRunningNode; }

CRPNHeader::~CRPNHeader() { Clear(); }

RPNNode* CRPNHeader::NewNode(int tag) {
  RPNNode* node = nullptr;
  if (blockMode) {
    // With 100 nodes per block, the 101st call starts a second block. Slots of removed nodes are
    // not handed out again.
    if (blocks.empty() || usedInLastBlock >= nodesPerBlock) {
      RPNNode* block = new (std::nothrow) RPNNode[static_cast<size_t>(nodesPerBlock)];
      if (!block) return nullptr;
      try {
        blocks.push_back(block);
      } catch (const std::bad_alloc&) {
        // The vector did not take the pointer, so the array must be released here.
        delete[] block;
        return nullptr;
      }
      ++blockCount;
      usedInLastBlock = 0;
    }
    node = &blocks.back()[usedInLastBlock++];
  } else {
    // Until it is linked, a heap node belongs to the caller: FreeNodes reaches such nodes only
    // through the list.
    node = new (std::nothrow) RPNNode();
    if (!node) return nullptr;
  }
  node->tag = tag;
  return node;
}

void CRPNHeader::LinkNode(RPNNode* node) {
  if (insertMode == kInsertFront) {
    node->prev = nullptr;
    node->next = first;
    if (first) first->prev = node;
    first = node;
    if (!last) last = node;
  } else {
    node->next = nullptr;
    node->prev = last;
    if (last) last->next = node;
    last = node;
    if (!first) first = node;
  }
  ++nodeCount;
}

RPNNode* CRPNHeader::RemoveNode(RPNNode* node) {
  RPNNode* before = node->prev;
  if (node->prev)
    node->prev->next = node->next;
  else
    first = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    last = node->prev;
  node->next = node->prev = nullptr;
  --nodeCount;
  // The callback runs before the tag changes and before the delete, while op and state are still
  // intact. A block node keeps its memory, and the freed tag makes FreeNodes pass over it.
  if (freeNode) freeNode(node);
  node->tag = kNodeTagFreed;
  if (!blockMode) delete node;
  return before;
}

// Block nodes are found through their arrays, so those never linked are released too. The choice
// depends on whether blocks exist, not on blockMode.
void CRPNHeader::FreeNodes() {
  if (!blocks.empty()) {
    for (size_t b = 0; b < blocks.size(); ++b) {
      // Only the last block can be partly used: 250 nodes at 100 per block are visited as 100, 100
      // and 50. This relies on nodesPerBlock staying unchanged while blocks exist.
      int used = (b + 1 == blocks.size()) ? usedInLastBlock : nodesPerBlock;
      for (int i = 0; i < used; ++i) {
        RPNNode& n = blocks[b][i];
        if (n.tag == kNodeTagFreed) continue;
        if (freeNode) freeNode(&n);
        n.tag = kNodeTagFreed;
      }
      delete[] blocks[b];
    }
    blocks.clear();
  } else {
    RPNNode* n = first;
    while (n) {
      // The successor must be read before the node is deleted.
      RPNNode* next = n->next;
      if (freeNode) freeNode(n);
      n->tag = kNodeTagFreed;
      delete n;
      n = next;
    }
  }
  blockCount = 0;
  usedInLastBlock = 0;
  first = last = nullptr;
  nodeCount = 0;
}

void CRPNHeader::Clear() {
  // Destroying the child headers runs their own Clear, so whole trees of sub-expressions are
  // released from here.
  branches.clear();
  preSubs.clear();
  resultSlot.reset();
  FreeNodes();
  scopeFlags = 0;
  featureFlags = 0;
  displayKind = 0;
  historyDepth = 0;
  pointIndex = 0;
  resetQualifier = 0;
  stateUpdate = 0;
  localNames.clear();
  localSlots.clear();
  auxResult1 = auxResult2 = nullptr;
  nodeNumbers.reset();
  references.reset();
  storedCurrents.clear();
  std::string().swap(templateText);
  std::string().swap(errorText);
}

CRPNHeader* CRPNHeader::AddPreSubExpr(int nodesPerBlockOfSub) {
  auto sub = std::unique_ptr<CRPNHeader>(new (std::nothrow) CRPNHeader());
  if (!sub) return nullptr;
  sub->insertMode = kInsertAppend;
  // Zero or a negative count falls back to the default block size. The layout settings are made
  // before the child is handed out, so they hold from its first node.
  sub->nodesPerBlock = nodesPerBlockOfSub > 0 ? nodesPerBlockOfSub : kNodesPerBlock;
  sub->blockMode = blockMode;
  sub->thread = thread;
  sub->complex = complex;
  sub->resultSlot.reset(new (std::nothrow) ComplexValue());
  if (!sub->resultSlot) return nullptr;
  try {
    preSubs.push_back(std::move(sub));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The parent keeps ownership. The child sits on the heap, so the returned pointer survives
  // growth of the vector and stays valid until the parent clears or destroys its children.
  return preSubs.back().get();
}

CRPNHeader* CRPNHeader::AddBranch() {
  auto sub = std::unique_ptr<CRPNHeader>(new (std::nothrow) CRPNHeader());
  if (!sub) return nullptr;
  sub->thread = thread;
  sub->document = document;
  sub->degrees = degrees;
  try {
    // If growing the vector throws, `sub` still owns the child and frees it on return.
    branches.push_back(std::move(sub));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return branches.back().get();
}

std::vector<const RPNNode*> CRPNHeader::Nodes() const {
  std::vector<const RPNNode*> out;
  for (const RPNNode* n = first; n; n = n->next) out.push_back(n);
  return out;
}

// The copy starts without running state; CopyNodePayload can supply it. LinkNode follows the
// insertMode of `to`, so the copy lands at the end only in append mode.
RPNNode* AppendNodeCopy(CRPNHeader& to, const RPNNode& from) {
  RPNNode* copy = to.NewNode(kNodeTagCompiled);
  if (!copy) return nullptr;
  copy->op = from.op;
  copy->value = from.value;
  copy->address = from.address;
  copy->index = from.index;
  copy->text = from.text;
  copy->pushes = from.pushes;
  copy->synthetic = from.synthetic;
  copy->digital = from.digital;
  to.LinkNode(copy);
  return copy;
}

}  // namespace orvx
