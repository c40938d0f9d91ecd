// The operating-point quantities the device listings show by name for the
// families that keep them in their own records (BSIM4, EKV, IGBT).
#pragma once

namespace orvx {

struct LoadContext;
class CDevice;

// The value of the named quantity of a BSIM4, EKV or IGBT record; 0 for
// any other record or an unknown name.
double NamedOperatingPointQuantity(LoadContext& context, CDevice* device, const char* name);

}  // namespace orvx
