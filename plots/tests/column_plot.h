// A 2D plot document of the tests whose point store is plain columns.
#pragma once

#include <vector>

#include "engine/context/documents.h"

namespace orvx::testing {

class ColumnPlot : public CG2DDoc {
 public:
  using CG2DDoc::CG2DDoc;
  std::vector<std::vector<double>> columns;
  // Out of the columns: 0.
  const double* GetPointValue(CThread*, int column, int index) override {
    static const double zero = 0;
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size() || index < 0 ||
        static_cast<std::size_t>(index) >= columns[static_cast<std::size_t>(column)].size())
      return &zero;
    return &columns[static_cast<std::size_t>(column)][static_cast<std::size_t>(index)];
  }
};

}  // namespace orvx::testing
