// What a context does with its compact-model kit families as a whole: a run
// case's start and a parameter refresh (CThread::RefreshKitParameters).
#pragma once

namespace orvx {

class CThread;

// Before each run case and its model check: the context's kit analysis
// record as a case finds it, and every kit family's devices at their first
// start values (CDeviceHeader::StartKitCase; a refusal only ends that
// family's walk).
void PrepareKitRunCase(CThread& context);

}  // namespace orvx
