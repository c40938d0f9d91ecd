// The dependent sources G (26), F (27), E (28) and H (29): matrix set-up,
// load and the small-signal stamp. G and F outputs get a shunt when the
// matrix carries shunts.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CThread;
class CDeviceHeader;

int DependentSourceSetup(CDeviceHeader& header);
int DependentSourceLoad(CDeviceHeader& header);
// Flag 0 stamps every source's gain, flag 1 fills its current and
// generated power from the solution.
int DependentSourcesAC(SmallSignalContext& context, int flag);

}  // namespace orvx
