// Device preparation of the BSIM1, BSIM2 and BSIM3 MOSFETs in the
// temperature update: effective geometry, binned (size-dependent)
// parameters, and for BSIM3 the version default, defaults of the
// threshold parameters and the parameter check.
#pragma once

namespace orvx {

class CThread;

inline constexpr int kMsgWeffNotPositive = 14548;
inline constexpr int kMsgLeffNotPositive = 14549;
inline constexpr int kMsgLeffCvNotPositive = 14550;
inline constexpr int kMsgWeffCvNotPositive = 14551;

// Each returns 0 or 15055 after reporting (the run does not start).
int PrepareBsim1Devices(CThread& context, double T);
int PrepareBsim2Devices(CThread& context, double T);
int PrepareBsim3Devices(CThread& context, double T);

}  // namespace orvx
