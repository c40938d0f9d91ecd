// Message texts that carry their own number ("E10413:%s|%s|%s|%s"), so the
// error text of a quiet compile tells which message it was and with what.
#pragma once

#include <string>
#include <utility>

#include "core/services/services.h"

namespace orvx::testing_doubles {

class NumberedStrings final : public IStringTable {
 public:
  explicit NumberedStrings(std::string prefix = "E") : prefix_(std::move(prefix)) {}
  std::string GetString(int id) override { return prefix_ + std::to_string(id) + ":%s|%s|%s|%s"; }

 private:
  std::string prefix_;
};

}  // namespace orvx::testing_doubles
