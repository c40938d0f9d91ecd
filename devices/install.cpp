/*
 * Hands the built-in device families to the registry, then ten kit families, and finally installs
 * the device services. The built-in list holds functions, not descriptors, and each is called when
 * its turn comes; JfetFamily, for one, builds its static descriptor on the first call. Position in
 * the list matters, because the families' hooks run in registration order.
 */
#include "devices/bjt/bjt_family.h"
#include "devices/bsim/bsim_family.h"
#include "devices/bsim3/bsim3_family.h"
#include "devices/bsim4/bsim4_family.h"
#include "devices/capacitor/capacitor_family.h"
#include "devices/common/device_services.h"
#include "devices/common/preparation.h"
#include "devices/diode/diode_family.h"
#include "devices/displays/displays_family.h"
#include "devices/ekv/ekv_family.h"
#include "devices/ftable/ftable_family.h"
#include "devices/function/function_family.h"
#include "devices/gaasfet/gaasfet_family.h"
#include "devices/igbt/igbt_family.h"
#include "devices/inductor/inductor_family.h"
#include "devices/jfet/jfet_family.h"
#include "devices/kit/kit_families.h"
#include "devices/laplace/laplace_family.h"
#include "devices/ltra/ltra_family.h"
#include "devices/mosfet/mosfet_family.h"
#include "devices/nport/nport_family.h"
#include "devices/opamp/opamp_family.h"
#include "devices/poly/poly_family.h"
#include "devices/resistor/resistor_family.h"
#include "devices/sample_hold/sample_hold_family.h"
#include "devices/sources/sources_family.h"
#include "devices/switches/switches_family.h"
#include "devices/table/table_family.h"
#include "devices/timer/timer_family.h"
#include "devices/tline/tline_family.h"

namespace orvx {

// Keeps no record of having run, so a second call passes every family to RegisterFamily again. The
// array behind KitUpdateOrder must hold at least ten entries, since the kit loop's bound is fixed
// at ten.
void InstallDeviceFamilies() {
  // The order is the order of the families' own hooks: failure values
  // (bipolar, JFET, GaAsFET, MOSFET), then breakpoint sources
  // (sample-and-hold, the file sources, the waveform sources).
  for (const FamilyDescriptor& (*family)() : {
           // A new family needs its header above and an entry here. If it has failure values or
           // breakpoints, choose its place relative to the families named above, since that place
           // decides when its hook runs.
           ResistorFamily,        CapacitorFamily,     InductorFamily,         MutualInductorFamily,
           OpampFamily,           DiodeFamily,         BipolarFamily,          JfetFamily,
           GaAsFetFamily,         SpicePolyFamily,     MosfetFamily,           Bsim1Family,
           Bsim2Family,           Bsim3Family,         Bsim4Family,            EkvFamily,
           IgbtFamily,            DependentSourceFamily, SwitchFamily,         SDeviceFamily,
           WDeviceFamily,         TransmissionLineFamily, NPortFamily,         SampleHoldFamily,
           LaplaceSourceFamily,   Table3SourceFamily,  TableSourceFamily,      FunctionSourceFamily,
           LossyLineFamily,       UserSourceFamily,    WavSourceFamily,        PulseSourceFamily,
           SineSourceFamily,      SpiceSourceFamily,   DacFamily,              TrafficLightFamily,
           AnimatedMeterFamily,   MotorFamily,         AnalogBarFamily,        AnalogLedFamily,
           LedFamily,             SevenSegFamily,      TimerFamily,
       })
    RegisterFamily(family());
  // The kit families in the order their controlling voltages follow an
  // accepted point.
  for (const int* family = kit::KitUpdateOrder(); family != kit::KitUpdateOrder() + 10; ++family)
    RegisterFamily(kit::KitFamily(*family));
  // Runs after both loops, when the built-in and the kit families have already been registered.
  InstallDeviceServices();
}

}  // namespace orvx
