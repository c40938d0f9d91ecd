// The run threads' keyboard poll: it fills the keyboard state and stop flag
// (engine/solve/stop_request.h) that the contexts and their workers read
// while they run; the run layer's services build on it.
#pragma once

#include "engine/solve/stop_request.h"

namespace orvx {

// Polls the keyboard every n-th call (a worker thread's calls counted by
// itself, the others' in `calls`); between polls the last key code.
int CheckUserBreak(int n);

}  // namespace orvx
