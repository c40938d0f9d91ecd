// Preferences of the main frame that a run copies when its circuit is
// generated. They live in the settings the desktop and the batch program
// both read; the engine below them asks through this service. The headless
// default gives each preference its own default.
#pragma once

#include "core/profile/number_format.h"

namespace orvx {

class IRunPreferences {
 public:
  virtual ~IRunPreferences() = default;
  // "Inertial Cancellation": 1 (the default) lets an input pulse shorter
  // than a gate's delay remove the output change it scheduled.
  virtual int InertialCancellation() { return 1; }
  // "WatchFormat": the number format a new watch list starts with.
  virtual FormatSpec WatchFormat() {
    FormatSpec format;
    SetFormatSpec(&format, "3");
    return format;
  }
  // "CIR Node Snap": a finished wire's ends move onto the nearest
  // connection point. "CIR Node Highlight Flag": the nodes a wire being
  // drawn would join are marked. Both on by default.
  // "Add Parentheses To Define": a definition's value that is not a single
  // operand is substituted in brackets (on by default).
  virtual int AddParenthesesToDefine() { return 1; }
  virtual int NodeSnap() { return 1; }
  virtual int NodeHighlight() { return 1; }
};

}  // namespace orvx
