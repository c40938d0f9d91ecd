// What the user sees while the filter designer fits a generated circuit to
// standard values: the wait cursor and the modeless message 143
// ("Generating Standard Values") owned by the main window, both ended when
// the pass ends, on every path. The window layer registers the display;
// without one (batch, tests) the pass shows nothing.
#pragma once

namespace orvx {

inline constexpr int kStandardValuesProgressMessage = 143;

class IStandardValueProgress {
 public:
  virtual ~IStandardValueProgress() = default;
  // Shows the wait cursor and the message with the text.
  virtual void Begin(const char* /*text*/) {}
  // Closes the message and ends the wait cursor.
  virtual void End() {}
};
IStandardValueProgress& StandardValueProgress();
void SetStandardValueProgress(IStandardValueProgress* progress);  // null: the headless default

}  // namespace orvx
