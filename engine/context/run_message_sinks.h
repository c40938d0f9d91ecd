// The sinks a run message goes to (the flags of CThread::RunMessage), kept
// with the context that declares the routine so that the context's own
// reports need nothing from the run layer.
#pragma once

namespace orvx {

// Sinks of CThread::RunMessage.
inline constexpr unsigned kRunMsgNumericOutput = 0x01;  // "    " + text + CR LF, run cases 0 to 99
inline constexpr unsigned kRunMsgStatus = 0x02;         // the status-bar prompt
inline constexpr unsigned kRunMsgOutputFile = 0x04;     // the run's output file
inline constexpr unsigned kRunMsgErrorWindow = 0x08;    // the error window

}  // namespace orvx
