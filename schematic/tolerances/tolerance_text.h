// The tolerance part of a model parameter's text: the value, then an
// optional LOT part and an optional DEV part, each after a blank
// ("1K LOT/1/GAUSS=5% DEV=1%").
#pragma once

#include <string>
#include <string_view>

namespace orvx {

struct ToleranceTextParts {
  std::string value;  // the text without its tolerance parts
  std::string lot;    // "LOT..." as written, empty when none
  std::string dev;    // "DEV..." as written, empty when none
};
ToleranceTextParts SplitToleranceText(std::string_view text);

// keyword ("LOT" or "DEV"), "/" tracking unless "None", "/" distribution
// unless "Default", "=" value; empty when the value is empty.
std::string BuildToleranceText(std::string_view keyword, std::string_view tracking,
                               std::string_view distribution, std::string_view value);

// value, then " " lot and " " dev where they are not empty.
std::string JoinToleranceText(std::string_view value, std::string_view lot, std::string_view dev);

}  // namespace orvx
