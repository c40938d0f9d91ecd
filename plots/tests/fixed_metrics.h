// Text metrics of a fixed font for layout tests: lines 16 high, the widest
// character 8, every character 8 wide unless a text is given its own width.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "plots/plot2d/page_margins.h"

namespace orvx {

class FixedMetrics : public PageTextMetrics {
 public:
  FixedMetrics() = default;
  explicit FixedMetrics(std::map<std::string, int> widths) : widths_(std::move(widths)) {}
  int LineHeight() const override { return 16; }
  int WidestChar() const override { return 8; }
  int Width(const std::string& text) const override {
    const auto it = widths_.find(text);
    return it != widths_.end() ? it->second : 8 * static_cast<int>(text.size());
  }

 private:
  std::map<std::string, int> widths_;
};

}  // namespace orvx
