// Physical constants and common limits every device family uses (SI units).
#pragma once

#include "catalog/model_parameter.h"  // kNotGiven: a slot holding it was not given

namespace orvx {

inline constexpr double kBoltzmann = 1.3806226e-23;
inline constexpr double kCharge = 1.6021918e-19;
inline constexpr double kInverseCharge = 6.241449993689894e18;
inline constexpr double kBoltzmannOverCharge = 8.617086918058125e-05;  // V/K
inline constexpr double kCelsiusToKelvin = 273.15;
inline constexpr double kSiliconPermittivity = 1.0359431399069999e-10;  // F/m
inline constexpr double kOxidePermittivity = 3.45314379969e-11;         // F/m
inline constexpr double kIntrinsicDensity = 1.45e10;                    // per cm^3
inline constexpr double kReferenceKelvin = 300.15;
inline constexpr double kBandGapAtReference = 1.1150877422185135;  // Eg(300.15)
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// Band gap of silicon in eV at T kelvin.
inline double BandGap(double kelvin) { return 1.16 - 7.02e-4 * kelvin * kelvin / (kelvin + 1108); }

}  // namespace orvx
