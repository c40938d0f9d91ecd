// The records of ".ARRAY" and ".VAR" statements: named arrays of values and
// named variables whose elements are expressions, one list per circuit
// section of a simulation context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/context/run_messages.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

struct DrawingItem;

inline constexpr int kMaxArrayDimensions = 128;
// The most elements one record may have, and all records of a section
// together: a product of many dimensions (or many large statements) would
// otherwise ask for more memory and time than any circuit can use; each
// element keeps its text and compiled value.
inline constexpr int kMaxArrayElements = 1 << 16;
inline constexpr int kMaxArrayElementsInSection = 1 << 18;

struct ArrayElement {
  std::unique_ptr<CRPNHeader> expression;  // compiled when the value is not fixed
  int constant = 0;
  int valid = 0;
  double value[2] = {};    // current value (real, imaginary)
  double initial[2] = {};  // value at definition
  std::string errorText;   // message of the last failed evaluation
  std::string text;        // the element's source text
  // 0 good; 1 while being evaluated; 15060 when errorText holds a message;
  // another code after a failed compilation.
  int status = 0;
};

struct ArrayDefinition {
  SourcePos place{};  // its macroInstance is the record's scope
  std::string name;   // upper case
  std::string text;   // the statement text after the name, upper case
  std::vector<int> dimensions;
  DrawingItem* owner = nullptr;  // the part that owns the record; null for a statement
  int used = 0;
  int kind = 22;                       // dot-keyword row: 22 .ARRAY, 27 .VAR
  std::vector<ArrayElement> elements;  // row-major

  int Scope() const { return place.macroInstance; }
  // Product of the dimensions (0 without dimensions).
  int ElementCount() const;
  // Row-major flat index; -1 for an index out of its dimension; 0 for no
  // index list.
  int FlatIndex(const std::vector<int>& indexes) const;
};

using ArrayList = std::vector<ArrayDefinition>;

}  // namespace orvx
