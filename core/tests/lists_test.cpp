/*
 * Tests the linked lists and what is built on them: CNodeList with nodes it allocates itself,
 * document lists whose links live in the documents, the undo list inside a document, and a string
 * array. NodeListTest gives each of its tests a fresh list and frees what is left in it. Values
 * and Ids walk the links and compare the result with the list's own count, so lost or extra links
 * show up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/lists/doc_list.h"
#include "core/lists/node_list.h"
#include "core/lists/string_array.h"
#include "core/mem/mem.h"

namespace orvx {
namespace {

// Nodes are made by byte size, not by a constructor: the list allocates nodeSize bytes and zeroes
// them. A record type must therefore work as all-zero memory.
struct Item : CNode {
  int value;
  double payload[3];
};

// Kinds (values) of the nodes in list order, checked against the back links.
std::vector<int> Values(const CNodeList& list) {
  std::vector<int> v;
  const CNode* prev = nullptr;
  for (const CNode* n = list.head; n; prev = n, n = n->next) {
    EXPECT_EQ(n->prev, prev);
    v.push_back(static_cast<const Item*>(n)->value);
  }
  EXPECT_EQ(list.tail, prev);
  EXPECT_EQ(static_cast<int>(v.size()), list.count);
  return v;
}

// The callback is a plain function with no context argument, so the freed values are collected in
// a global that SetUp clears.
std::vector<int> g_freed;
void RecordFree(CNode* node) {
  EXPECT_NE(node->kind, -1);  // the callback runs before the node is marked
  g_freed.push_back(static_cast<Item*>(node)->value);
}

class NodeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_freed.clear();
    list.Init();
    // Init resets the node size and the callback, so both are set after it; the other order would
    // leave NewNode returning null.
    list.nodeSize = sizeof(Item);
    list.freeCallback = RecordFree;
  }
  void TearDown() override { list.FreeAll(); }
  Item* Make(int value) {
    auto* item = static_cast<Item*>(list.AddNew(7));
    item->value = value;
    return item;
  }
  CNodeList list;
};

TEST_F(NodeListTest, InitGivesEmptyBackInsertingList) {
  CNodeList l;
  l.count = 5;
  l.Init();
  EXPECT_EQ(l.head, nullptr);
  EXPECT_EQ(l.tail, nullptr);
  EXPECT_EQ(l.nodeSize, 0);
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(l.insertMode, 2);
  EXPECT_EQ(l.freeCallback, nullptr);
  EXPECT_EQ(l.NewNode(1), nullptr);  // node size below the header
}

TEST_F(NodeListTest, NewNodesAreZeroedAndTagged) {
  Item* a = static_cast<Item*>(list.NewNode(42));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, 42);
  EXPECT_EQ(a->value, 0);
  EXPECT_EQ(a->payload[2], 0.0);
  EXPECT_EQ(list.count, 0);  // not linked
  list.Add(a);
  EXPECT_EQ(list.head, a);
}

TEST_F(NodeListTest, InsertModes) {
  Make(1);
  Make(2);
  // Mode 1 makes AddNew insert at the front, so 0 goes before 1 and 2. AddTail ignores the mode
  // and still puts 3 last.
  list.insertMode = 1;
  Make(0);
  auto* last = static_cast<Item*>(list.NewNode(0));
  last->value = 3;
  list.AddTail(last);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3}));

  auto* mid = static_cast<Item*>(list.NewNode(0));
  mid->value = 15;
  list.InsertAfter(list.head->next, mid);
  auto* first = static_cast<Item*>(list.NewNode(0));
  first->value = -1;
  list.InsertBefore(list.head, first);
  auto* end = static_cast<Item*>(list.NewNode(0));
  end->value = 9;
  // A null anchor means the end for InsertAfter and the start for InsertBefore.
  list.InsertAfter(nullptr, end);
  auto* start = static_cast<Item*>(list.NewNode(0));
  start->value = -2;
  list.InsertBefore(nullptr, start);
  auto* afterTail = static_cast<Item*>(list.NewNode(0));
  afterTail->value = 10;
  list.InsertAfter(list.tail, afterTail);
  EXPECT_EQ(Values(list), (std::vector<int>{-2, -1, 0, 1, 15, 2, 3, 9, 10}));
}

TEST_F(NodeListTest, RemovalWhileWalkingAndUnlink) {
  for (int i = 0; i < 6; ++i) Make(i);
  // RemoveAndFree returns the node after the freed one, so the walk goes on without reading freed
  // memory.
  for (CNode* n = list.head; n;) n = (static_cast<Item*>(n)->value % 2) ? list.RemoveAndFree(n) : n->next;
  EXPECT_EQ(Values(list), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(g_freed, (std::vector<int>{1, 3, 5}));

  CNode* middle = list.head->next;
  EXPECT_EQ(list.Unlink(middle), list.tail);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 4}));
  EXPECT_EQ(g_freed.size(), 3u);  // unlinked, not freed
  // An unlinked node belongs to the caller. TearDown no longer reaches it, so the test has to free
  // the block itself.
  std::free(middle);
  CNode* tail = list.tail;
  EXPECT_EQ(list.Unlink(tail), nullptr);
  std::free(tail);
  EXPECT_EQ(list.RemoveAndFree(nullptr), nullptr);
  EXPECT_EQ(Values(list), (std::vector<int>{0}));
}

TEST_F(NodeListTest, FreeFromAndFreeAll) {
  for (int i = 0; i < 5; ++i) Make(i);
  // Frees from the third node to the end: of 0 to 4, the nodes 2, 3 and 4 go. A null start frees
  // nothing, and starting at the head empties the list.
  list.FreeFrom(list.head->next->next);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1}));
  EXPECT_EQ(g_freed, (std::vector<int>{2, 3, 4}));
  list.FreeFrom(nullptr);
  EXPECT_EQ(list.count, 2);
  list.FreeFrom(list.head);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);

  for (int i = 0; i < 3; ++i) Make(i);
  g_freed.clear();
  list.FreeAll();
  EXPECT_EQ(g_freed, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Values(list), std::vector<int>{});
}

TEST_F(NodeListTest, OutOfMemoryLinksNothing) {
  Make(1);
  FailNextHeapCalls(2);  // the request and its one retry
  EXPECT_EQ(list.AddNew(3), nullptr);
  FailNextHeapCalls(0);
  EXPECT_EQ(Values(list), (std::vector<int>{1}));
}

// A document that records how it was closed.
class TestDoc : public CAnalysisDoc {
 public:
  explicit TestDoc(int id) : id(id) {}
  void OnCloseDocument() override {
    ++closed;
    CAnalysisDoc::OnCloseDocument();
  }
  int id;
  int closed = 0;
};

// The link to follow is a parameter because a document carries separate links for the open list
// and the analysis list.
template <class T, class Next>
std::vector<int> Ids(const ObjList<T>& list, Next next) {
  std::vector<int> v;
  for (const T* d = list.head; d; d = d->*next) v.push_back(static_cast<const TestDoc*>(d)->id);
  EXPECT_EQ(static_cast<int>(v.size()), list.count);
  return v;
}

TEST(DocListTest, AddRemoveAndOrder) {
  DocList list;
  ObjListInit(&list);
  TestDoc a(1), b(2), c(3), outsider(4);
  DocListAdd(&list, &a);
  DocListAdd(&list, &b);
  list.insertMode = 1;
  DocListAdd(&list, &c);
  EXPECT_EQ(Ids(list, &CDoc::nextDoc), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(list.tail, &b);

  EXPECT_EQ(DocListRemove(&list, &outsider), nullptr);
  // Removal returns the document that followed, and null for one that is not in the list.
  EXPECT_EQ(DocListRemove(&list, &a), &b);
  EXPECT_EQ(a.nextDoc, nullptr);
  EXPECT_EQ(a.prevDoc, nullptr);
  EXPECT_EQ(DocListRemove(&list, &a), nullptr);  // no longer in the list
  EXPECT_EQ(Ids(list, &CDoc::nextDoc), (std::vector<int>{3, 2}));
  EXPECT_EQ(b.prevDoc, &c);

  b.OnCloseDocument();  // leaves its list
  EXPECT_EQ(Ids(list, &CDoc::nextDoc), (std::vector<int>{3}));
  {
    TestDoc d(5);
    DocListAdd(&list, &d);
  }  // a destroyed document never stays linked
  EXPECT_EQ(Ids(list, &CDoc::nextDoc), (std::vector<int>{3}));
  DocListRemove(&list, &c);
}

TEST(DocListTest, AnalysisListsUseTheirOwnLinks) {
  AnalysisDocList analyses;
  DocList open;
  TestDoc a(1), b(2), c(3);
  for (TestDoc* d : {&a, &b, &c}) {
    ObjListAdd(&analyses, d);
    DocListAdd(&open, d);
  }
  EXPECT_EQ(ObjListRemove(&analyses, &b), &c);
  EXPECT_EQ(ObjListRemove(&analyses, &b), nullptr);
  EXPECT_EQ(Ids(analyses, &CAnalysisDoc::nextAnalysis), (std::vector<int>{1, 3}));
  EXPECT_EQ(Ids(open, &CDoc::nextDoc), (std::vector<int>{1, 2, 3}));

  ObjListCloseAll(&analyses);
  EXPECT_EQ(analyses.count, 0);
  EXPECT_EQ(analyses.head, nullptr);
  // Closing the analysis list reaches the documents still in it, 1 and 3, through OnCloseDocument.
  // Document 2 was removed before and stays open.
  EXPECT_EQ(a.closed + b.closed + c.closed, 2);
  EXPECT_EQ(Ids(open, &CDoc::nextDoc), (std::vector<int>{2}));  // closed documents left it
  DocListRemove(&open, &b);
}

TEST(DocListTest, ConcurrentAddsAndRemovesKeepTheListWhole) {
  DocList list;
  constexpr int kThreads = 4, kDocs = 200;
  // The outer vector has its full size before the threads start, so each thread grows just its own
  // inner vector. The unique_ptr keeps a document's address fixed while that vector grows.
  std::vector<std::vector<std::unique_ptr<TestDoc>>> docs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kDocs; ++i) {
        docs[t].push_back(std::make_unique<TestDoc>(t * kDocs + i));
        DocListAdd(&list, docs[t].back().get());
        // Each odd step removes the document added just before it, so 100 of a thread's 200 stay
        // and the total is 400.
        if (i % 2) DocListRemove(&list, docs[t][i - 1].get());
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(list.count, kThreads * kDocs / 2);
  EXPECT_EQ(Ids(list, &CDoc::nextDoc).size(), static_cast<std::size_t>(kThreads * kDocs / 2));
  while (list.head) DocListRemove(&list, list.head);
}

struct UndoRecord : CNode {
  int step;
};
int g_undoFreed = 0;

TEST(DocTest, ClearUndoFreesEveryRecord) {
  CDoc doc;
  EXPECT_EQ(doc.undoList.insertMode, 2);
  doc.undoList.nodeSize = sizeof(UndoRecord);
  doc.undoList.freeCallback = [](CNode*) { ++g_undoFreed; };
  for (int i = 0; i < 4; ++i) doc.currentUndo = doc.undoList.AddNew(1);
  g_undoFreed = 0;
  doc.ClearUndo();
  EXPECT_EQ(g_undoFreed, 4);
  EXPECT_EQ(doc.undoList.count, 0);
  EXPECT_EQ(doc.undoList.head, nullptr);
  // A current record left set would point at freed memory.
  EXPECT_EQ(doc.currentUndo, nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(StringArrayTest, NamedListStartsWithoutNameOrCurrentEntry) {
  CStringArray2 list;
  EXPECT_EQ(list.ListIndex, -1);
  EXPECT_TRUE(list.ListName.empty());
  EXPECT_TRUE(list.IsEmpty());
  list.Add("b");
  list.InsertAt(0, "a");
  // Setting index 3 of a two-entry list grows it to four and leaves index 2 an empty string. After
  // RemoveAt(2), "d" moves down to index 2, so index 3 is out of range.
  list.SetAtGrow(3, "d");
  ASSERT_EQ(list.GetSize(), 4);
  EXPECT_EQ(list[0], "a");
  EXPECT_EQ(list[2], "");
  list.RemoveAt(2);
  EXPECT_EQ(list.GetAt(2), "d");
  EXPECT_THROW(list.GetAt(3), std::out_of_range);
}

}  // namespace
}  // namespace orvx
