// The row-linked sparse matrix the device loads fill while the steady-state
// search collects the capacitive part of each step's matrix.
#include <new>
#include <utility>

#include "core/errors/result_codes.h"
#include "engine/analysis/pss.h"

namespace orvx {

int AuxMatrix::Allocate(int rows) {
  Clear();
  if (rows <= 0) return 0;
  // The trailing parentheses zero the new array, so each row starts as an empty list and the walks
  // in Add and Clear stop at once.
  lists_.rows = new (std::nothrow) CoefficientEntry*[static_cast<std::size_t>(rows)]();
  if (!lists_.rows) return kErrOutOfMemory;
  // Set only once the array exists, so a failed allocation leaves zero rows.
  lists_.rowCount = rows;
  return 0;
}

int AuxMatrix::Add(int row, int column, double x) {
  if (row < 0 || row >= lists_.rowCount || column < 0 || column >= lists_.rowCount) return kErrOutOfMemory;
  // link addresses the pointer to change, so inserting at the head, middle or end is the same
  // step. With columns 1 and 4 stored, column 3 goes in front of 4, keeping the row ascending.
  CoefficientEntry** link = &lists_.rows[row];
  while (*link && (*link)->column < column) link = &(*link)->next;
  if (*link && (*link)->column == column) {
    (*link)->coefficient += x;
    return 0;
  }
  auto* entry = new (std::nothrow) CoefficientEntry{column, x, *link};
  if (!entry) return kErrOutOfMemory;
  *link = entry;
  return 0;
}

// Entries stay linked, so refilling the same positions allocates nothing.
void AuxMatrix::ZeroValues() {
  for (int i = 0; i < lists_.rowCount; ++i)
    for (CoefficientEntry* e = lists_.rows[i]; e; e = e->next) e->coefficient = 0;
}

void AuxMatrix::Clear() {
  for (int i = 0; i < lists_.rowCount; ++i) {
    CoefficientEntry* e = lists_.rows[i];
    while (e) {
      // The successor is read before its owner is deleted.
      CoefficientEntry* next = e->next;
      delete e;
      e = next;
    }
  }
  delete[] lists_.rows;
  lists_ = CoefficientLists{0, nullptr};
}

void AuxMatrix::SwapRows(AuxMatrix& other) { std::swap(lists_, other.lists_); }

double AuxMatrix::Value(int row, int column) const {
  if (row < 0 || row >= lists_.rowCount) return 0;
  for (const CoefficientEntry* e = lists_.rows[row]; e; e = e->next)
    if (e->column == column) return e->coefficient;
  return 0;
}

}  // namespace orvx
