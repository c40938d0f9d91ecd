// The values of the level-3 (Boyle) op-amp expansion computed from one
// op-amp model: used by generation when it makes the expansion and by the
// model check when it brings the expansion to the run's model values.
#pragma once

#include <string>

namespace orvx {

// Messages of the computation (each names the part).
inline constexpr int kMsgOpampSecondCap = 15015;      // level 2: C2 not positive
inline constexpr int kMsgOpampOffset = 15016;         // IOFF/2 not below IBIAS
inline constexpr int kMsgOpampNpnResistance = 15017;  // r2 - vt/Ic not positive (NPN)
inline constexpr int kMsgOpampRout = 15018;           // ROUTDC not above ROUTAC
inline constexpr int kMsgOpampNpnCe = 15019;
inline constexpr int kMsgOpampPnpCe = 15020;
inline constexpr int kMsgOpampPnpResistance = 15027;
inline constexpr int kMsgOpampVps = 15028;
inline constexpr int kMsgOpampVns = 15029;
inline constexpr int kMsgOpampPower = 15050;
// A, GBW or the output resistance not positive (levels 1 and 2).
inline constexpr int kMsgOpampDegenerate = 15014;

struct OpampLevel3Values {
  double IEE = 0, Ga = 0, Gcm = 0, K = 0;
  double Rc = 0, Re1 = 0, Re = 0, Rp = 0, R2 = 0, Ro2 = 0, RoutAC = 0;
  double C1 = 0, Ce = 0, C3 = 0;
  double VC = 0, VE = 0, VLP = 0, VLN = 0;
  double beta1 = 0, beta2 = 0, IS = 0;
  // 0, or the message of the first problem (15050 may be replaced by a
  // later one); detail is the text 15050 shows (the supply power, "%g").
  int message = 0;
  std::string detail;
};

// values: the OPA model's slots. vt: the thermal voltage. inputIs: the
// saturation current the input transistors start from (the existing input
// model's, else the bipolar table's).
OpampLevel3Values ComputeOpampLevel3(const double* values, double vt, double inputIs, double gmin);

}  // namespace orvx
