// The switches callers set around a read of SPICE text: keep the letter case,
// return statements verbatim, evaluate conditions silently. They belong to
// the thread that reads (one generation per thread), so two documents read at
// once never see each other's switches.
#pragma once

namespace orvx {

struct SpiceReaderSwitches {
  int keepCase = 0;          // lines keep their case unless the read asks for upper case
  int verbatim = 0;          // with flag 0x01 the text comes back as read
  int silentEvaluation = 0;  // conditions and expressions are tried without reports
};

inline SpiceReaderSwitches& ReaderSwitches() {
  thread_local SpiceReaderSwitches switches;
  return switches;
}

// Sets one switch for a scope and restores it after.
class ScopedReaderSwitch {
 public:
  ScopedReaderSwitch(int SpiceReaderSwitches::*which, int value)
      : slot_(ReaderSwitches().*which), saved_(slot_) {
    slot_ = value;
  }
  ~ScopedReaderSwitch() { slot_ = saved_; }
  ScopedReaderSwitch(const ScopedReaderSwitch&) = delete;
  ScopedReaderSwitch& operator=(const ScopedReaderSwitch&) = delete;

 private:
  int& slot_;
  int saved_;
};

}  // namespace orvx
