// A plot document whose limit fields are plain texts, by field number, for
// run tests without the limits window.
#pragma once

#include <map>
#include <string>

#include "engine/context/documents.h"

namespace orvx::testing {

class TextLimitsDoc : public CG2DDoc {
 public:
  explicit TextLimitsDoc(int type = 0) : CG2DDoc(type) {}
  std::map<int, std::string> fields;
  std::string LimitFieldText(int field) override {
    const auto it = fields.find(field);
    return it == fields.end() ? std::string() : it->second;
  }
};

}  // namespace orvx::testing
