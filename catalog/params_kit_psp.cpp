// Parameter arrays of the PSP 102 MOSFET model and its non-quasi-static
// form, one per way a card may be written: electrical (one device's local
// parameters), geometrical (global parameters with length and width scaling)
// and binning. The names are the kit's own, in the order its definitions
// list them, TYPE last; the rows are built once at start-up from the blocks
// below, which the forms share. The non-quasi-static arrays are the same
// blocks with two rows more. The device set-up addresses the resistance
// rows and TYPE by number, so the order is fixed.
//
// Every record: value type 1, no fitting ranges, check letter A; flags
// 0x10f for a model row, 0x90f for an instance row (set on the device line,
// overriding the model value), 0x161f for LEVEL and 0x205 for TYPE. N and P
// defaults are equal except TYPE (1 and -1).

#include <span>
#include <string_view>

#include "catalog/param_arrays.h"

namespace orvx {

namespace {

struct PspRow {
  const char* name;
  double value;
  const char* text;
};

const PspRow kHead[] = {
    {"TR", 21, "nominal (reference) temperature"},
    {"SWIGATE", 0, "Flag for gate current, 0=turn off IG"},
    {"SWIMPACT", 0, "Flag for impact ionization current, 0=turn off II"},
    {"SWGIDL", 0, "Flag for GIDL current, 0=turn off IGIDL"},
    {"SWJUNCAP", 0, "Flag for juncap, 0=turn off juncap"},
    {"SWJUNASYM", 0, "Flag for asymmetric junctions; 0=symmetric, 1=asymmetric"},
    {"QMC", 1, "Quantum-mechanical correction factor"},
};

const PspRow kElectricalCore[] = {
    {"VFB", -1, "Flat-band voltage at TR"},
    {"STVFB", 5e-4, "Temperature dependence of the flat-band voltage"},
    {"TOX", 2e-9, "Gate oxide thickness"},
    {"EPSROX", 3.9, "Relative permittivity of the gate dielectric"},
    {"NEFF", 5e23, "Effective substrate doping"},
    {"VNSUB", 0, "Effective doping bias-dependence parameter"},
    {"NSLP", 0.05, "Effective doping bias-dependence parameter"},
    {"DNSUB", 0, "Effective doping bias-dependence parameter"},
    {"DPHIB", 0, "Offset parameter for the surface potential PHIB"},
    {"NP", 1e26, "Gate poly-silicon doping"},
    {"CT", 0, "Interface states factor"},
    {"TOXOV", 2e-9, "Overlap oxide thickness"},
    {"TOXOVD", 2e-9, "Overlap oxide thickness for drain side"},
    {"NOV", 5e25, "Effective doping of the overlap region"},
    {"NOVD", 5e25, "Effective doping of the overlap region for drain side"},
    {"CF", 0, "DIBL parameter"},
    {"CFB", 0, "Back-bias dependence of the DIBL parameter"},
    {"BETN", 0.07, "Channel aspect ratio times zero-field mobility"},
    {"STBET", 1, "Temperature dependence of BETN"},
    {"MUE", 0.5, "Mobility reduction coefficient at TR"},
    {"STMUE", 0, "Temperature dependence of MUE"},
    {"THEMU", 1.5, "Mobility reduction exponent at TR"},
    {"STTHEMU", 1.5, "Temperature dependence of THEMU"},
    {"CS", 0, "Coulomb scattering parameter at TR"},
    {"STCS", 0, "Temperature dependence of CS"},
    {"XCOR", 0, "Non-universality parameter"},
    {"STXCOR", 0, "Temperature dependence of XCOR"},
    {"FETA", 1, "Effective field parameter"},
    {"RS", 30, "Series resistance at TR"},
    {"STRS", 1, "Temperature dependence of RS"},
    {"RSB", 0, "Back-bias dependence of the series resistance"},
    {"RSG", 0, "Gate-bias dependence of the series resistance"},
    {"THESAT", 1, "Velocity saturation parameter at TR"},
    {"STTHESAT", 1, "Temperature dependence of THESAT"},
    {"THESATB", 0, "Back-bias dependence of velocity saturation"},
    {"THESATG", 0, "Gate-bias dependence of velocity saturation"},
    {"AX", 3, "Linear to saturation transition factor"},
    {"ALP", 0.01, "Channel length modulation pre-factor"},
    {"ALP1", 0, "Channel length modulation enhancement factor above threshold"},
    {"ALP2", 0, "Channel length modulation enhancement factor below threshold"},
    {"VP", 0.05, "Channel length modulation logarithmic dependence factor"},
    {"A1", 1, "Impact-ionization pre-factor"},
    {"A2", 10, "Impact-ionization exponent at TR"},
    {"STA2", 0, "Temperature dependence of A2"},
    {"A3", 1, "Saturation-voltage dependence of impact ionization"},
    {"A4", 0, "Back-bias dependence of impact ionization"},
    {"GCO", 0, "Gate tunneling energy adjustment"},
    {"IGINV", 0, "Gate channel current pre-factor"},
    {"IGOV", 0, "Gate overlap current pre-factor"},
    {"IGOVD", 0, "Gate overlap current pre-factor for drain side"},
    {"STIG", 2, "Temperature dependence of the gate current"},
    {"GC2", 0.375, "Gate current slope factor"},
    {"GC3", 0.063, "Gate current curvature factor"},
    {"CHIB", 3.1, "Tunneling barrier height"},
    {"AGIDL", 0, "GIDL pre-factor"},
    {"AGIDLD", 0, "GIDL pre-factor for drain side"},
    {"BGIDL", 41, "GIDL probability factor at TR"},
    {"BGIDLD", 41, "GIDL probability factor at TR for drain side"},
    {"STBGIDL", 0, "Temperature dependence of BGIDL"},
    {"STBGIDLD", 0, "Temperature dependence of BGIDL for drain side"},
    {"CGIDL", 0, "Back-bias dependence of GIDL"},
    {"CGIDLD", 0, "Back-bias dependence of GIDL for drain side"},
    {"COX", 1e-14, "Oxide capacitance of the intrinsic channel"},
    {"CGOV", 1e-15, "Oxide capacitance of the gate-drain/source overlap"},
    {"CGOVD", 1e-15, "Oxide capacitance of the gate-drain overlap"},
    {"CGBOV", 0, "Oxide capacitance of the gate-bulk overlap"},
    {"CFR", 0, "Outer fringe capacitance"},
    {"CFRD", 0, "Outer fringe capacitance for drain side"},
    {"FNT", 1, "Thermal noise coefficient"},
    {"NFA", 8e22, "First coefficient of flicker noise"},
    {"NFB", 3e7, "Second coefficient of flicker noise"},
    {"NFC", 0, "Third coefficient of flicker noise"},
    {"EF", 1, "Flicker noise frequency exponent"},
    {"RG", 0, "Gate resistance"},
    {"RBULK", 0, "Bulk resistance between the internal bulk nodes"},
    {"RWELL", 0, "Well resistance"},
    {"RJUNS", 0, "Source-side bulk resistance"},
    {"RJUND", 0, "Drain-side bulk resistance"},
};

const PspRow kGeometricalCore[] = {
    {"LVARO", 0, "Geometry independent difference between actual and programmed gate length"},
    {"LVARL", 0, "Length dependence of LVAR"},
    {"LVARW", 0, "Width dependence of LVAR"},
    {"LAP", 0, "Effective channel length reduction per side"},
    {"WVARO", 0, "Geometry independent difference between actual and programmed field-oxide opening"},
    {"WVARL", 0, "Length dependence of WVAR"},
    {"WVARW", 0, "Width dependence of WVAR"},
    {"WOT", 0, "Effective channel width reduction per side"},
    {"DLQ", 0, "Effective length reduction for the calculation of the gate capacitance"},
    {"DWQ", 0, "Effective width reduction for the calculation of the gate capacitance"},
    {"VFBO", -1, "Flat-band voltage at TR, geometry independent part"},
    {"VFBL", 0, "Length dependence of VFB"},
    {"VFBW", 0, "Width dependence of VFB"},
    {"VFBLW", 0, "Area dependence of VFB"},
    {"STVFBO", 5e-4, "Temperature dependence of the flat-band voltage, geometry independent part"},
    {"STVFBL", 0, "Length dependence of STVFB"},
    {"STVFBW", 0, "Width dependence of STVFB"},
    {"STVFBLW", 0, "Area dependence of STVFB"},
    {"TOXO", 2e-9, "Gate oxide thickness, geometry independent part"},
    {"EPSROXO", 3.9, "Relative permittivity of the gate dielectric, geometry independent part"},
    {"NSUBO", 3e23, "Nominal substrate doping"},
    {"NSUBW", 0, "Width dependence of the substrate doping"},
    {"WSEG", 1e-8, "Characteristic length of the segmentation of the active region"},
    {"NPCK", 1e24, "Pocket doping level"},
    {"NPCKW", 0, "Width dependence of the pocket doping"},
    {"WSEGP", 1e-8, "Characteristic length of the segmentation of the pocket doping"},
    {"LPCK", 1e-8, "Characteristic length of the lateral doping profile"},
    {"LPCKW", 0, "Width dependence of LPCK"},
    {"FOL1", 0, "First length dependence coefficient of the short channel body effect"},
    {"FOL2", 0, "Second length dependence coefficient of the short channel body effect"},
    {"VNSUBO", 0, "Effective doping bias-dependence parameter, geometry independent part"},
    {"NSLPO", 0.05, "Effective doping bias-dependence parameter, geometry independent part"},
    {"DNSUBO", 0, "Effective doping bias-dependence parameter, geometry independent part"},
    {"DPHIBO", 0, "Offset parameter for the surface potential PHIB, geometry independent part"},
    {"DPHIBL", 0, "Length dependence of DPHIB"},
    {"DPHIBLEXP", 1, "Exponent of the length dependence of DPHIB"},
    {"DPHIBW", 0, "Width dependence of DPHIB"},
    {"DPHIBLW", 0, "Area dependence of DPHIB"},
    {"NPO", 1e26, "Gate poly-silicon doping, geometry independent part"},
    {"NPL", 0, "Length dependence of NP"},
    {"CTO", 0, "Interface states factor, geometry independent part"},
    {"CTL", 0, "Length dependence of CT"},
    {"CTLEXP", 1, "Exponent of the length dependence of CT"},
    {"CTW", 0, "Width dependence of CT"},
    {"CTLW", 0, "Area dependence of CT"},
    {"TOXOVO", 2e-9, "Overlap oxide thickness, geometry independent part"},
    {"TOXOVDO", 2e-9, "Overlap oxide thickness for drain side, geometry independent part"},
    {"LOV", 0, "Overlap length of the gate-drain and gate-source overlap capacitance"},
    {"LOVD", 0, "Overlap length of the gate-drain overlap capacitance"},
    {"NOVO", 5e25, "Effective doping of the overlap region, geometry independent part"},
    {"NOVDO", 5e25, "Effective doping of the overlap region for drain side, geometry independent part"},
    {"CFL", 0, "Length dependence of the DIBL parameter"},
    {"CFLEXP", 2, "Exponent of the length dependence of the DIBL parameter"},
    {"CFW", 0, "Width dependence of the DIBL parameter"},
    {"CFBO", 0, "Back-bias dependence of the DIBL parameter, geometry independent part"},
    {"UO", 0.05, "Zero-field mobility at TR"},
    {"FBET1", 0, "Relative mobility decrease due to the first lateral profile"},
    {"FBET1W", 0, "Width dependence of FBET1"},
    {"LP1", 1e-8, "Mobility-related characteristic length of the first lateral profile"},
    {"LP1W", 0, "Width dependence of LP1"},
    {"FBET2", 0, "Relative mobility decrease due to the second lateral profile"},
    {"LP2", 1e-8, "Mobility-related characteristic length of the second lateral profile"},
    {"BETW1", 0, "First higher-order width scaling coefficient of BETN"},
    {"BETW2", 0, "Second higher-order width scaling coefficient of BETN"},
    {"WBET", 1e-9, "Characteristic width of the width scaling of BETN"},
    {"STBETO", 1, "Temperature dependence of BETN, geometry independent part"},
    {"STBETL", 0, "Length dependence of STBET"},
    {"STBETW", 0, "Width dependence of STBET"},
    {"STBETLW", 0, "Area dependence of STBET"},
    {"MUEO", 0.5, "Mobility reduction coefficient at TR, geometry independent part"},
    {"MUEW", 0, "Width dependence of MUE"},
    {"STMUEO", 0, "Temperature dependence of MUE, geometry independent part"},
    {"THEMUO", 1.5, "Mobility reduction exponent at TR, geometry independent part"},
    {"STTHEMUO", 1.5, "Temperature dependence of THEMU, geometry independent part"},
    {"CSO", 0, "Coulomb scattering parameter at TR, geometry independent part"},
    {"CSL", 0, "Length dependence of CS"},
    {"CSLEXP", 0, "Exponent of the length dependence of CS"},
    {"CSW", 0, "Width dependence of CS"},
    {"CSLW", 0, "Area dependence of CS"},
    {"STCSO", 0, "Temperature dependence of CS, geometry independent part"},
    {"XCORO", 0, "Non-universality parameter, geometry independent part"},
    {"XCORL", 0, "Length dependence of XCOR"},
    {"XCORW", 0, "Width dependence of XCOR"},
    {"XCORLW", 0, "Area dependence of XCOR"},
    {"STXCORO", 0, "Temperature dependence of XCOR, geometry independent part"},
    {"FETAO", 1, "Effective field parameter, geometry independent part"},
    {"RSW1", 2500, "Source/drain series resistance of a 1 um wide channel at TR"},
    {"RSW2", 0, "Higher-order width scaling of the series resistance"},
    {"STRSO", 1, "Temperature dependence of RS, geometry independent part"},
    {"RSBO", 0, "Back-bias dependence of the series resistance, geometry independent part"},
    {"RSGO", 0, "Gate-bias dependence of the series resistance, geometry independent part"},
    {"THESATO", 0, "Velocity saturation parameter at TR, geometry independent part"},
    {"THESATL", 0.05, "Length dependence of THESAT"},
    {"THESATLEXP", 1, "Exponent of the length dependence of THESAT"},
    {"THESATW", 0, "Width dependence of THESAT"},
    {"THESATLW", 0, "Area dependence of THESAT"},
    {"STTHESATO", 1, "Temperature dependence of THESAT, geometry independent part"},
    {"STTHESATL", 0, "Length dependence of STTHESAT"},
    {"STTHESATW", 0, "Width dependence of STTHESAT"},
    {"STTHESATLW", 0, "Area dependence of STTHESAT"},
    {"THESATBO", 0, "Back-bias dependence of velocity saturation, geometry independent part"},
    {"THESATGO", 0, "Gate-bias dependence of velocity saturation, geometry independent part"},
    {"AXO", 18, "Geometry independent linear to saturation transition factor"},
    {"AXL", 0.4, "Length dependence of AX"},
    {"ALPL", 5e-4, "Length dependence of ALP"},
    {"ALPLEXP", 1, "Exponent of the length dependence of ALP"},
    {"ALPW", 0, "Width dependence of ALP"},
    {"ALP1L1", 0, "Length dependence of the CLM enhancement factor above threshold"},
    {"ALP1LEXP", 0.5, "Exponent of the length dependence of ALP1"},
    {"ALP1L2", 0, "Second-order length dependence of ALP1"},
    {"ALP1W", 0, "Width dependence of ALP1"},
    {"ALP2L1", 0, "Length dependence of the CLM enhancement factor below threshold"},
    {"ALP2LEXP", 0.5, "Exponent of the length dependence of ALP2"},
    {"ALP2L2", 0, "Second-order length dependence of ALP2"},
    {"ALP2W", 0, "Width dependence of ALP2"},
    {"VPO", 0.05, "Channel length modulation logarithmic dependence factor, geometry independent part"},
    {"A1O", 1, "Impact-ionization pre-factor, geometry independent part"},
    {"A1L", 0, "Length dependence of A1"},
    {"A1W", 0, "Width dependence of A1"},
    {"A2O", 10, "Impact-ionization exponent at TR, geometry independent part"},
    {"STA2O", 0, "Temperature dependence of A2, geometry independent part"},
    {"A3O", 1, "Saturation-voltage dependence of impact ionization, geometry independent part"},
    {"A3L", 0, "Length dependence of A3"},
    {"A3W", 0, "Width dependence of A3"},
    {"A4O", 0, "Back-bias dependence of impact ionization, geometry independent part"},
    {"A4L", 0, "Length dependence of A4"},
    {"A4W", 0, "Width dependence of A4"},
    {"GCOO", 0, "Gate tunneling energy adjustment, geometry independent part"},
    {"IGINVLW", 0, "Gate channel current pre-factor of a 1 um^2 channel area"},
    {"IGOVW", 0, "Gate overlap current pre-factor of a 1 um wide channel"},
    {"IGOVDW", 0, "Gate overlap current pre-factor of a 1 um wide channel for drain side"},
    {"STIGO", 2, "Temperature dependence of the gate current, geometry independent part"},
    {"GC2O", 0.375, "Gate current slope factor, geometry independent part"},
    {"GC3O", 0.063, "Gate current curvature factor, geometry independent part"},
    {"CHIBO", 3.1, "Tunneling barrier height, geometry independent part"},
    {"AGIDLW", 0, "Width dependence of the GIDL pre-factor"},
    {"AGIDLDW", 0, "Width dependence of the GIDL pre-factor for drain side"},
    {"BGIDLO", 41, "GIDL probability factor at TR, geometry independent part"},
    {"BGIDLDO", 41, "GIDL probability factor at TR for drain side, geometry independent part"},
    {"STBGIDLO", 0, "Temperature dependence of BGIDL, geometry independent part"},
    {"STBGIDLDO", 0, "Temperature dependence of BGIDL for drain side, geometry independent part"},
    {"CGIDLO", 0, "Back-bias dependence of GIDL, geometry independent part"},
    {"CGIDLDO", 0, "Back-bias dependence of GIDL for drain side, geometry independent part"},
    {"CGBOVL", 0, "Oxide capacitance of the gate-bulk overlap of a 1 um long channel"},
    {"CFRW", 0, "Outer fringe capacitance of a 1 um wide channel"},
    {"CFRDW", 0, "Outer fringe capacitance of a 1 um wide channel for drain side"},
    {"FNTO", 1, "Thermal noise coefficient, geometry independent part"},
    {"NFALW", 8e22, "First coefficient of flicker noise of a 1 um^2 channel area"},
    {"NFBLW", 3e7, "Second coefficient of flicker noise of a 1 um^2 channel area"},
    {"NFCLW", 0, "Third coefficient of flicker noise of a 1 um^2 channel area"},
    {"EFO", 1, "Flicker noise frequency exponent, geometry independent part"},
    {"LINTNOI", 0, "Length offset of the flicker noise"},
    {"ALPNOI", 2, "Exponent of the length offset of the flicker noise"},
    {"DTA", 0, "Temperature offset w.r.t. ambient circuit temperature"},
    {"KVTHOWEO", 0, "Geometry independent part of the threshold shift due to the well proximity effect"},
    {"KVTHOWEL", 0, "Length dependence of the threshold shift due to the well proximity effect"},
    {"KVTHOWEW", 0, "Width dependence of the threshold shift due to the well proximity effect"},
    {"KVTHOWELW", 0, "Area dependence of the threshold shift due to the well proximity effect"},
    {"KUOWEO", 0, "Geometry independent part of the mobility change due to the well proximity effect"},
    {"KUOWEL", 0, "Length dependence of the mobility change due to the well proximity effect"},
    {"KUOWEW", 0, "Width dependence of the mobility change due to the well proximity effect"},
    {"KUOWELW", 0, "Area dependence of the mobility change due to the well proximity effect"},
};

const PspRow kBinningCore[] = {
    {"LVARO", 0, "Geometry independent difference between the actual and the programmed poly-silicon gate length"},
    {"LVARL", 0, "Length dependence of the difference between the actual and the programmed gate length"},
    {"LAP", 0, "Effective channel length reduction per side due to lateral diffusion of the source/drain dopant ions"},
    {"WVARO", 0, "Geometry independent difference between the actual and the programmed field-oxide opening"},
    {"WVARW", 0, "Width dependence of the difference between the actual and the programmed field-oxide opening"},
    {"WOT", 0, "Effective channel width reduction per side due to lateral diffusion of the channel-stop dopant ions"},
    {"DLQ", 0, "Effective length reduction for the calculation of the gate capacitance"},
    {"DWQ", 0, "Effective width reduction for the calculation of the gate capacitance"},
    {"POVFB", -1, "Geometry independent part of VFB"},
    {"PLVFB", 0, "Coefficient for the length dependence of VFB"},
    {"PWVFB", 0, "Coefficient for the width dependence of VFB"},
    {"PLWVFB", 0, "Coefficient for the length times width dependence of VFB"},
    {"POSTVFB", 5e-4, "Geometry independent part of STVFB"},
    {"PLSTVFB", 0, "Coefficient for the length dependence of STVFB"},
    {"PWSTVFB", 0, "Coefficient for the width dependence of STVFB"},
    {"PLWSTVFB", 0, "Coefficient for the length times width dependence of STVFB"},
    {"POTOX", 2e-9, "Geometry independent part of TOX"},
    {"POEPSROX", 3.9, "Geometry independent part of EPSOX"},
    {"PONEFF", 5e23, "Geometry independent part of NEFF"},
    {"PLNEFF", 0, "Coefficient for the length dependence of NEFF"},
    {"PWNEFF", 0, "Coefficient for the width dependence of NEFF"},
    {"PLWNEFF", 0, "Coefficient for the length times width dependence of NEFF"},
    {"POVNSUB", 0, "Geometry independent part of VNSUB"},
    {"PONSLP", 0.05, "Geometry independent part of NSLP"},
    {"PODNSUB", 0, "Geometry independent part of DNSUB"},
    {"PODPHIB", 0, "Geometry independent part of DPHIB"},
    {"PLDPHIB", 0, "Coefficient for the length dependence of DPHIB"},
    {"PWDPHIB", 0, "Coefficient for the width dependence of DPHIB"},
    {"PLWDPHIB", 0, "Coefficient for the length times width dependence of DPHIB"},
    {"PONP", 1e26, "Geometry independent part of NP"},
    {"PLNP", 0, "Coefficient for the length dependence of NP"},
    {"PWNP", 0, "Coefficient for the width dependence of NP"},
    {"PLWNP", 0, "Coefficient for the length times width dependence of NP"},
    {"POCT", 0, "Geometry independent part of CT"},
    {"PLCT", 0, "Coefficient for the length dependence of CT"},
    {"PWCT", 0, "Coefficient for the width dependence of CT"},
    {"PLWCT", 0, "Coefficient for the length times width dependence of CT"},
    {"POTOXOV", 2e-9, "Geometry independent part of TOXOV"},
    {"POTOXOVD", 2e-9, "Geometry independent part of TOXOV for drain side"},
    {"PONOV", 5e25, "Geometry independent part of NOV"},
    {"PLNOV", 0, "Coefficient for the length dependence of NOV"},
    {"PWNOV", 0, "Coefficient for the width dependence of NOV"},
    {"PLWNOV", 0, "Coefficient for the length times width dependence of NOV"},
    {"PONOVD", 5e25, "Geometry independent part of NOV for drain side"},
    {"PLNOVD", 0, "Coefficient for the length dependence of NOV for drain side"},
    {"PWNOVD", 0, "Coefficient for the width dependence of NOV for drain side"},
    {"PLWNOVD", 0, "Coefficient for the length times width dependence of NOV for drain side"},
    {"POCF", 0, "Geometry independent part of CF"},
    {"PLCF", 0, "Coefficient for the length dependence of CF"},
    {"PWCF", 0, "Coefficient for the width dependence of CF"},
    {"PLWCF", 0, "Coefficient for the length times width dependence of CF"},
    {"POCFB", 0, "Geometry independent part of CFB"},
    {"POBETN", 0.07, "Geometry independent part of BETN"},
    {"PLBETN", 0, "Coefficient for the length dependence of BETN"},
    {"PWBETN", 0, "Coefficient for the width dependence of BETN"},
    {"PLWBETN", 0, "Coefficient for the length times width dependence of BETN"},
    {"POSTBET", 1, "Geometry independent part of STBET"},
    {"PLSTBET", 0, "Coefficient for the length dependence of STBET"},
    {"PWSTBET", 0, "Coefficient for the width dependence of STBET"},
    {"PLWSTBET", 0, "Coefficient for the length times width dependence of STBET"},
    {"POMUE", 0.5, "Geometry independent part of MUE"},
    {"PLMUE", 0, "Coefficient for the length dependence of MUE"},
    {"PWMUE", 0, "Coefficient for the width dependence of MUE"},
    {"PLWMUE", 0, "Coefficient for the length times width dependence of MUE"},
    {"POSTMUE", 0, "Geometry independent part of STMUE"},
    {"POTHEMU", 1.5, "Geometry independent part of THEMU"},
    {"POSTTHEMU", 1.5, "Geometry independent part of STTHEMU"},
    {"POCS", 0, "Geometry independent part of CS"},
    {"PLCS", 0, "Coefficient for the length dependence of CS"},
    {"PWCS", 0, "Coefficient for the width dependence of CS"},
    {"PLWCS", 0, "Coefficient for the length times width dependence of CS"},
    {"POSTCS", 0, "Geometry independent part of STCS"},
    {"POXCOR", 0, "Geometry independent part of XCOR"},
    {"PLXCOR", 0, "Coefficient for the length dependence of XCOR"},
    {"PWXCOR", 0, "Coefficient for the width dependence of XCOR"},
    {"PLWXCOR", 0, "Coefficient for the length times width dependence of XCOR"},
    {"POSTXCOR", 0, "Geometry independent part of STXCOR"},
    {"POFETA", 1, "Geometry independent part of FETA"},
    {"PORS", 30, "Geometry independent part of RS"},
    {"PLRS", 0, "Coefficient for the length dependence of RS"},
    {"PWRS", 0, "Coefficient for the width dependence of RS"},
    {"PLWRS", 0, "Coefficient for the length times width dependence of RS"},
    {"POSTRS", 1, "Geometry independent part of STRS"},
    {"PORSB", 0, "Geometry independent part of RSB"},
    {"PORSG", 0, "Geometry independent part of RSG"},
    {"POTHESAT", 1, "Geometry independent part of THESAT"},
    {"PLTHESAT", 0, "Coefficient for the length dependence of THESAT"},
    {"PWTHESAT", 0, "Coefficient for the width dependence of THESAT"},
    {"PLWTHESAT", 0, "Coefficient for the length times width dependence of THESAT"},
    {"POSTTHESAT", 1, "Geometry independent part of STTHESAT"},
    {"PLSTTHESAT", 0, "Coefficient for the length dependence of STTHESAT"},
    {"PWSTTHESAT", 0, "Coefficient for the width dependence of STTHESAT"},
    {"PLWSTTHESAT", 0, "Coefficient for the length times width dependence of STTHESAT"},
    {"POTHESATB", 0, "Geometry independent part of THESATB"},
    {"PLTHESATB", 0, "Coefficient for the length dependence of THESATB"},
    {"PWTHESATB", 0, "Coefficient for the width dependence of THESATB"},
    {"PLWTHESATB", 0, "Coefficient for the length times width dependence of THESATB"},
    {"POTHESATG", 0, "Geometry independent part of THESATG"},
    {"PLTHESATG", 0, "Coefficient for the length dependence of THESATG"},
    {"PWTHESATG", 0, "Coefficient for the width dependence of THESATG"},
    {"PLWTHESATG", 0, "Coefficient for the length times width dependence of THESATG"},
    {"POAX", 3, "Geometry independent part of AX"},
    {"PLAX", 0, "Coefficient for the length dependence of AX"},
    {"PWAX", 0, "Coefficient for the width dependence of AX"},
    {"PLWAX", 0, "Coefficient for the length times width dependence of AX"},
    {"POALP", 0.01, "Geometry independent part of ALP"},
    {"PLALP", 0, "Coefficient for the length dependence of ALP"},
    {"PWALP", 0, "Coefficient for the width dependence of ALP"},
    {"PLWALP", 0, "Coefficient for the length times width dependence of ALP"},
    {"POALP1", 0, "Geometry independent part of ALP1"},
    {"PLALP1", 0, "Coefficient for the length dependence of ALP1"},
    {"PWALP1", 0, "Coefficient for the width dependence of ALP1"},
    {"PLWALP1", 0, "Coefficient for the length times width dependence of ALP1"},
    {"POALP2", 0, "Geometry independent part of ALP2"},
    {"PLALP2", 0, "Coefficient for the length dependence of ALP2"},
    {"PWALP2", 0, "Coefficient for the width dependence of ALP2"},
    {"PLWALP2", 0, "Coefficient for the length times width dependence of ALP2"},
    {"POVP", 0.05, "Geometry independent part of VP"},
    {"POA1", 1, "Geometry independent part of A1"},
    {"PLA1", 0, "Coefficient for the length dependence of A1"},
    {"PWA1", 0, "Coefficient for the width dependence of A1"},
    {"PLWA1", 0, "Coefficient for the length times width dependence of A1"},
    {"POA2", 10, "Geometry independent part of A2"},
    {"POSTA2", 0, "Geometry independent part of STA2"},
    {"POA3", 1, "Geometry independent part of A3"},
    {"PLA3", 0, "Coefficient for the length dependence of A3"},
    {"PWA3", 0, "Coefficient for the width dependence of A3"},
    {"PLWA3", 0, "Coefficient for the length times width dependence of A3"},
    {"POA4", 0, "Geometry independent part of A4"},
    {"PLA4", 0, "Coefficient for the length dependence of A4"},
    {"PWA4", 0, "Coefficient for the width dependence of A4"},
    {"PLWA4", 0, "Coefficient for the length times width dependence of A4"},
    {"POGCO", 0, "Geometry independent part of GCO"},
    {"POIGINV", 0, "Geometry independent part of IGINV"},
    {"PLIGINV", 0, "Coefficient for the length dependence of IGINV"},
    {"PWIGINV", 0, "Coefficient for the width dependence of IGINV"},
    {"PLWIGINV", 0, "Coefficient for the length times width dependence of IGINV"},
    {"POIGOV", 0, "Geometry independent part of IGOV"},
    {"PLIGOV", 0, "Coefficient for the length dependence of IGOV"},
    {"PWIGOV", 0, "Coefficient for the width dependence of IGOV"},
    {"PLWIGOV", 0, "Coefficient for the length times width dependence of IGOV"},
    {"POIGOVD", 0, "Geometry independent part of IGOV for drain side"},
    {"PLIGOVD", 0, "Coefficient for the length dependence of IGOV for drain side"},
    {"PWIGOVD", 0, "Coefficient for the width dependence of IGOV for drain side"},
    {"PLWIGOVD", 0, "Coefficient for the length times width dependence of IGOV for drain side"},
    {"POSTIG", 2, "Geometry independent part of STIG"},
    {"POGC2", 0.375, "Geometry independent part of GC2"},
    {"POGC3", 0.063, "Geometry independent part of GC3"},
    {"POCHIB", 3.1, "Geometry independent part of CHIB"},
    {"POAGIDL", 0, "Geometry independent part of AGIDL"},
    {"PLAGIDL", 0, "Coefficient for the length dependence of AGIDL"},
    {"PWAGIDL", 0, "Coefficient for the width dependence of AGIDL"},
    {"PLWAGIDL", 0, "Coefficient for the length times width dependence of AGIDL"},
    {"POAGIDLD", 0, "Geometry independent part of AGIDL for drain side"},
    {"PLAGIDLD", 0, "Coefficient for the length dependence of AGIDL for drain side"},
    {"PWAGIDLD", 0, "Coefficient for the width dependence of AGIDL for drain side"},
    {"PLWAGIDLD", 0, "Coefficient for the length times width dependence of AGIDL for drain side"},
    {"POBGIDL", 41, "Geometry independent part of BGIDL"},
    {"POBGIDLD", 41, "Geometry independent part of BGIDL for drain side"},
    {"POSTBGIDL", 0, "Geometry independent part of STBGIDL"},
    {"POSTBGIDLD", 0, "Geometry independent part of STBGIDL for drain side"},
    {"POCGIDL", 0, "Geometry independent part of CGIDL"},
    {"POCGIDLD", 0, "Geometry independent part of CGIDL for drain side"},
    {"POCOX", 1e-14, "Geometry independent part of COX"},
    {"PLCOX", 0, "Coefficient for the length dependence of COX"},
    {"PWCOX", 0, "Coefficient for the width dependence of COX"},
    {"PLWCOX", 0, "Coefficient for the length times width dependence of COX"},
    {"POCGOV", 1e-15, "Geometry independent part of CGOV"},
    {"PLCGOV", 0, "Coefficient for the length dependence of CGOV"},
    {"PWCGOV", 0, "Coefficient for the width dependence of CGOV"},
    {"PLWCGOV", 0, "Coefficient for the length times width dependence of CGOV"},
    {"POCGOVD", 1e-15, "Geometry independent part of CGOV for drain side"},
    {"PLCGOVD", 0, "Coefficient for the length dependence of CGOV for drain side"},
    {"PWCGOVD", 0, "Coefficient for the width dependence of CGOV for drain side"},
    {"PLWCGOVD", 0, "Coefficient for the length times width dependence of CGOV for drain side"},
    {"POCGBOV", 0, "Geometry independent part of CGBOV"},
    {"PLCGBOV", 0, "Coefficient for the length dependence of CGBOV"},
    {"PWCGBOV", 0, "Coefficient for the width dependence of CGBOV"},
    {"PLWCGBOV", 0, "Coefficient for the length times width dependence of CGBOV"},
    {"POCFR", 0, "Geometry independent part of CFR"},
    {"PLCFR", 0, "Coefficient for the length dependence of CFR"},
    {"PWCFR", 0, "Coefficient for the width dependence of CFR"},
    {"PLWCFR", 0, "Coefficient for the length times width dependence of CFR"},
    {"POCFRD", 0, "Geometry independent part of CFR for drain side"},
    {"PLCFRD", 0, "Coefficient for the length dependence of CFR for drain side"},
    {"PWCFRD", 0, "Coefficient for the width dependence of CFR for drain side"},
    {"PLWCFRD", 0, "Coefficient for the length times width dependence of CFR for drain side"},
    {"POFNT", 1, "Geometry independent part of FNT"},
    {"PONFA", 8e22, "Geometry independent part of NFA"},
    {"PLNFA", 0, "Coefficient for the length dependence of NFA"},
    {"PWNFA", 0, "Coefficient for the width dependence of NFA"},
    {"PLWNFA", 0, "Coefficient for the length times width dependence of NFA"},
    {"PONFB", 3e7, "Geometry independent part of NFB"},
    {"PLNFB", 0, "Coefficient for the length dependence of NFB"},
    {"PWNFB", 0, "Coefficient for the width dependence of NFB"},
    {"PLWNFB", 0, "Coefficient for the length times width dependence of NFB"},
    {"PONFC", 0, "Geometry independent part of NFC"},
    {"PLNFC", 0, "Coefficient for the length dependence of NFC"},
    {"PWNFC", 0, "Coefficient for the width dependence of NFC"},
    {"PLWNFC", 0, "Coefficient for the length times width dependence of NFC"},
    {"POEF", 1, "Coefficient for the flicker noise frequency exponent"},
    {"DTA", 0, "Temperature offset w.r.t. ambient temperature"},
    {"POKVTHOWE", 0, "Geometry independent part of KVTHOWE"},
    {"PLKVTHOWE", 0, "Coefficient for the length dependence part of KVTHOWE"},
    {"PWKVTHOWE", 0, "Coefficient for the width dependence part of KVTHOWE"},
    {"PLWKVTHOWE", 0, "Coefficient for the length times width dependence part of KVTHOWE"},
    {"POKUOWE", 0, "Geometry independent part of KUOWE"},
    {"PLKUOWE", 0, "Coefficient for the length dependence part of KUOWE"},
    {"PWKUOWE", 0, "Coefficient for the width dependence part of KUOWE"},
    {"PLWKUOWE", 0, "Coefficient for the length times width dependence part of KUOWE"},
};

const PspRow kBinningLimits[] = {
    {"LMIN", 0, "Dummy parameter to label binning set"},
    {"LMAX", 1, "Dummy parameter to label binning set"},
    {"WMIN", 0, "Dummy parameter to label binning set"},
    {"WMAX", 1, "Dummy parameter to label binning set"},
};

const PspRow kStress[] = {
    {"RGO", 0, "Gate resistance"},
    {"RBULKO", 0, "Bulk resistance between the internal bulk nodes"},
    {"RWELLO", 0, "Well resistance"},
    {"RJUNSO", 0, "Source-side bulk resistance"},
    {"RJUNDO", 0, "Drain-side bulk resistance"},
    {"RINT", 0, "Contact resistance between silicide and poly"},
    {"RVPOLY", 0, "Vertical poly resistance"},
    {"RSHG", 0, "Gate electrode diffusion sheet resistance"},
    {"DLSIL", 0, "Silicide extension over the physical gate length"},
    {"SAREF", 1e-6, "Reference distance between the OD edge and the poly on one side"},
    {"SBREF", 1e-6, "Reference distance between the OD edge and the poly on the other side"},
    {"WLOD", 0, "Width parameter of the stress effect"},
    {"KUO", 0, "Mobility degradation or enhancement coefficient of the stress effect"},
    {"KVSAT", 0, "Saturation velocity degradation or enhancement coefficient of the stress effect"},
    {"TKUO", 0, "Temperature dependence of KUO"},
    {"LKUO", 0, "Length dependence of KUO"},
    {"WKUO", 0, "Width dependence of KUO"},
    {"PKUO", 0, "Cross-term dependence of KUO"},
    {"LLODKUO", 0, "Length parameter of the mobility stress effect"},
    {"WLODKUO", 0, "Width parameter of the mobility stress effect"},
    {"KVTHO", 0, "Threshold shift parameter of the stress effect"},
    {"LKVTHO", 0, "Length dependence of KVTHO"},
    {"WKVTHO", 0, "Width dependence of KVTHO"},
    {"PKVTHO", 0, "Cross-term dependence of KVTHO"},
    {"LLODVTH", 0, "Length parameter of the threshold voltage stress effect"},
    {"WLODVTH", 0, "Width parameter of the threshold voltage stress effect"},
    {"STETAO", 0, "Shift factor of the DIBL parameter related to the threshold voltage change"},
    {"LODETAO", 1, "Exponent of the DIBL parameter shift of the stress effect"},
    {"SCREF", 1e-5, "Distance between the OD edge and the well edge of a reference device"},
    {"WEB", 0, "Coefficient of SCB in the well proximity effect"},
    {"WEC", 0, "Coefficient of SCC in the well proximity effect"},
};

const PspRow kJunction[] = {
    {"IMAX", 1000, "Maximum current up to which forward current behaves exponentially"},
    {"TRJ", 21, "reference temperature"},
    {"CJORBOT", 0.001, "Zero-bias capacitance per unit-of-area of bottom component"},
    {"CJORSTI", 1e-9, "Zero-bias capacitance per unit-of-length of STI-edge component"},
    {"CJORGAT", 1e-9, "Zero-bias capacitance per unit-of-length of gate-edge component"},
    {"VBIRBOT", 1, "Built-in voltage at the reference temperature of bottom component"},
    {"VBIRSTI", 1, "Built-in voltage at the reference temperature of STI-edge component"},
    {"VBIRGAT", 1, "Built-in voltage at the reference temperature of gate-edge component"},
    {"PBOT", 0.5, "Grading coefficient of bottom component"},
    {"PSTI", 0.5, "Grading coefficient of STI-edge component"},
    {"PGAT", 0.5, "Grading coefficient of gate-edge component"},
    {"PHIGBOT", 1.16, "Zero-temperature bandgap voltage of bottom component"},
    {"PHIGSTI", 1.16, "Zero-temperature bandgap voltage of STI-edge component"},
    {"PHIGGAT", 1.16, "Zero-temperature bandgap voltage of gate-edge component"},
    {"IDSATRBOT", 1e-12, "Saturation current density at the reference temperature of bottom component"},
    {"IDSATRSTI", 1e-18, "Saturation current density at the reference temperature of STI-edge component"},
    {"IDSATRGAT", 1e-18, "Saturation current density at the reference temperature of gate-edge component"},
    {"CSRHBOT", 100, "Shockley-Read-Hall prefactor of bottom component"},
    {"CSRHSTI", 1e-4, "Shockley-Read-Hall prefactor of STI-edge component"},
    {"CSRHGAT", 1e-4, "Shockley-Read-Hall prefactor of gate-edge component"},
    {"XJUNSTI", 1e-7, "Junction depth of STI-edge component"},
    {"XJUNGAT", 1e-7, "Junction depth of gate-edge component"},
    {"CTATBOT", 100, "Trap-assisted tunneling prefactor of bottom component"},
    {"CTATSTI", 1e-4, "Trap-assisted tunneling prefactor of STI-edge component"},
    {"CTATGAT", 1e-4, "Trap-assisted tunneling prefactor of gate-edge component"},
    {"MEFFTATBOT", 0.25, "Effective mass (in units of m0) for trap-assisted tunneling of bottom component"},
    {"MEFFTATSTI", 0.25, "Effective mass (in units of m0) for trap-assisted tunneling of STI-edge component"},
    {"MEFFTATGAT", 0.25, "Effective mass (in units of m0) for trap-assisted tunneling of gate-edge component"},
    {"CBBTBOT", 1e-12, "Band-to-band tunneling prefactor of bottom component"},
    {"CBBTSTI", 1e-18, "Band-to-band tunneling prefactor of STI-edge component"},
    {"CBBTGAT", 1e-18, "Band-to-band tunneling prefactor of gate-edge component"},
    {"FBBTRBOT", 1e9, "Normalization field at the reference temperature for band-to-band tunneling of bottom component"},
    {"FBBTRSTI", 1e9, "Normalization field at the reference temperature for band-to-band tunneling of STI-edge component"},
    {"FBBTRGAT", 1e9, "Normalization field at the reference temperature for band-to-band tunneling of gate-edge component"},
    {"STFBBTBOT", -0.001, "Temperature scaling parameter for band-to-band tunneling of bottom component"},
    {"STFBBTSTI", -0.001, "Temperature scaling parameter for band-to-band tunneling of STI-edge component"},
    {"STFBBTGAT", -0.001, "Temperature scaling parameter for band-to-band tunneling of gate-edge component"},
    {"VBRBOT", 10, "Breakdown voltage of bottom component"},
    {"VBRSTI", 10, "Breakdown voltage of STI-edge component"},
    {"VBRGAT", 10, "Breakdown voltage of gate-edge component"},
    {"PBRBOT", 4, "Breakdown onset tuning parameter of bottom component"},
    {"PBRSTI", 4, "Breakdown onset tuning parameter of STI-edge component"},
    {"PBRGAT", 4, "Breakdown onset tuning parameter of gate-edge component"},
    {"CJORBOTD", 0.001, "Zero-bias capacitance per unit-of-area of bottom component for drain side"},
    {"CJORSTID", 1e-9, "Zero-bias capacitance per unit-of-length of STI-edge component for drain side"},
    {"CJORGATD", 1e-9, "Zero-bias capacitance per unit-of-length of gate-edge component for drain side"},
    {"VBIRBOTD", 1, "Built-in voltage at the reference temperature of bottom component for drain side"},
    {"VBIRSTID", 1, "Built-in voltage at the reference temperature of STI-edge component for drain side"},
    {"VBIRGATD", 1, "Built-in voltage at the reference temperature of gate-edge component for drain side"},
    {"PBOTD", 0.5, "Grading coefficient of bottom component for drain side"},
    {"PSTID", 0.5, "Grading coefficient of STI-edge component for drain side"},
    {"PGATD", 0.5, "Grading coefficient of gate-edge component for drain side"},
    {"PHIGBOTD", 1.16, "Zero-temperature bandgap voltage of bottom component for drain side"},
    {"PHIGSTID", 1.16, "Zero-temperature bandgap voltage of STI-edge component for drain side"},
    {"PHIGGATD", 1.16, "Zero-temperature bandgap voltage of gate-edge component for drain side"},
    {"IDSATRBOTD", 1e-12, "Saturation current density at the reference temperature of bottom component for drain side"},
    {"IDSATRSTID", 1e-18, "Saturation current density at the reference temperature of STI-edge component for drain side"},
    {"IDSATRGATD", 1e-18, "Saturation current density at the reference temperature of gate-edge component for drain side"},
    {"CSRHBOTD", 100, "Shockley-Read-Hall prefactor of bottom component for drain side"},
    {"CSRHSTID", 1e-4, "Shockley-Read-Hall prefactor of STI-edge component for drain side"},
    {"CSRHGATD", 1e-4, "Shockley-Read-Hall prefactor of gate-edge component for drain side"},
    {"XJUNSTID", 1e-7, "Junction depth of STI-edge component for drain side"},
    {"XJUNGATD", 1e-7, "Junction depth of gate-edge component for drain side"},
    {"CTATBOTD", 100, "Trap-assisted tunneling prefactor of bottom component for drain side"},
    {"CTATSTID", 1e-4, "Trap-assisted tunneling prefactor of STI-edge component for drain side"},
    {"CTATGATD", 1e-4, "Trap-assisted tunneling prefactor of gate-edge component for drain side"},
    {"MEFFTATBOTD", 0.25, "Effective mass (in units of m0) for trap-assisted tunneling of bottom component for drain side"},
    {"MEFFTATSTID", 0.25, "Effective mass (in units of m0) for trap-assisted tunneling of STI-edge component for drain side"},
    {"MEFFTATGATD", 0.25, "Effective mass (in units of m0) for trap-assisted tunneling of gate-edge component for drain side"},
    {"CBBTBOTD", 1e-12, "Band-to-band tunneling prefactor of bottom component for drain side"},
    {"CBBTSTID", 1e-18, "Band-to-band tunneling prefactor of STI-edge component for drain side"},
    {"CBBTGATD", 1e-18, "Band-to-band tunneling prefactor of gate-edge component for drain side"},
    {"FBBTRBOTD", 1e9, "Normalization field at the reference temperature for band-to-band tunneling of bottom component for drain side"},
    {"FBBTRSTID", 1e9, "Normalization field at the reference temperature for band-to-band tunneling of STI-edge component for drain side"},
    {"FBBTRGATD", 1e9, "Normalization field at the reference temperature for band-to-band tunneling of gate-edge component for drain side"},
    {"STFBBTBOTD", -0.001, "Temperature scaling parameter for band-to-band tunneling of bottom component for drain side"},
    {"STFBBTSTID", -0.001, "Temperature scaling parameter for band-to-band tunneling of STI-edge component for drain side"},
    {"STFBBTGATD", -0.001, "Temperature scaling parameter for band-to-band tunneling of gate-edge component for drain side"},
    {"VBRBOTD", 10, "Breakdown voltage of bottom component for drain side"},
    {"VBRSTID", 10, "Breakdown voltage of STI-edge component for drain side"},
    {"VBRGATD", 10, "Breakdown voltage of gate-edge component for drain side"},
    {"PBRBOTD", 4, "Breakdown onset tuning parameter of bottom component for drain side"},
    {"PBRSTID", 4, "Breakdown onset tuning parameter of STI-edge component for drain side"},
    {"PBRGATD", 4, "Breakdown onset tuning parameter of gate-edge component for drain side"},
    {"SWJUNEXP", 0, "Flag for JUNCAP-express; 0=full model, 1=express model"},
    {"VJUNREF", 2.5, "Typical maximum source-bulk junction voltage; usually about 2*VSUP"},
    {"FJUNQ", 0.03, "Fraction below which source-bulk junction capacitance components are considered negligible"},
    {"VJUNREFD", 2.5, "Typical maximum drain-bulk junction voltage; usually about 2*VSUP"},
    {"FJUNQD", 0.03, "Fraction below which drain-bulk junction capacitance components are considered negligible"},
};

const PspRow kInstance[] = {
    {"L", 1e-5, "Design length"},
    {"W", 1e-5, "Design width"},
    {"SA", 0, "Distance between the OD edge and the poly on one side"},
    {"SB", 0, "Distance between the OD edge and the poly on the other side"},
    {"SD", 0, "Distance between neighbouring fingers"},
    {"SCA", 0, "Integral of the first distribution function of scattered well dopants"},
    {"SCB", 0, "Integral of the second distribution function of scattered well dopants"},
    {"SCC", 0, "Integral of the third distribution function of scattered well dopants"},
    {"SC", 0, "Distance between the OD edge and the nearest well edge"},
    {"DELVTO", 0, "Threshold voltage shift parameter"},
    {"FACTUO", 1, "Zero-field mobility pre-factor"},
    {"ABSOURCE", 1e-12, "Junction area of the source"},
    {"LSSOURCE", 1e-6, "STI-edge part of the source junction perimeter"},
    {"LGSOURCE", 1e-6, "Gate-edge part of the source junction perimeter"},
    {"ABDRAIN", 1e-12, "Junction area of the drain"},
    {"LSDRAIN", 1e-6, "STI-edge part of the drain junction perimeter"},
    {"LGDRAIN", 1e-6, "Gate-edge part of the drain junction perimeter"},
    {"AS", 1e-12, "Bottom area of source junction"},
    {"PS", 1e-6, "Perimeter of source junction"},
    {"AD", 1e-12, "Bottom area of drain junction"},
    {"PD", 1e-6, "Perimeter of drain junction"},
    {"MULT", 1, "Number of devices in parallel"},
    {"NF", 1, "Number of fingers"},
    {"NGCON", 1, "Number of gate contacts"},
    {"XGW", 1e-7, "Distance from the gate contact to the channel edge"},
};

const PspRow kElectricalInstance[] = {
    {"DELVTO", 0, "Threshold voltage shift parameter"},
    {"FACTUO", 1, "Zero-field mobility pre-factor"},
    {"ABSOURCE", 1e-12, "Junction area of the source"},
    {"LSSOURCE", 1e-6, "STI-edge part of the source junction perimeter"},
    {"LGSOURCE", 1e-6, "Gate-edge part of the source junction perimeter"},
    {"ABDRAIN", 1e-12, "Junction area of the drain"},
    {"LSDRAIN", 1e-6, "STI-edge part of the drain junction perimeter"},
    {"LGDRAIN", 1e-6, "Gate-edge part of the drain junction perimeter"},
    {"AS", 1e-12, "Bottom area of source junction"},
    {"PS", 1e-6, "Perimeter of source junction"},
    {"AD", 1e-12, "Bottom area of drain junction"},
    {"PD", 1e-6, "Perimeter of drain junction"},
    {"JW", 1e-6, "Gate-edge length of source/drain junction"},
    {"MULT", 1, "Number of devices in parallel"},
};

const PspRow kElectricalDta[] = {{"DTA", 0, "Temperature offset w.r.t. ambient temperature"}};
const PspRow kElectricalNqs[] = {
    {"SWNQS", 0, "Flag for NQS, 0=off, 1, 2, 3, 5, or 9=number of collocation points"},
    {"MUNQS", 1, "Relative mobility for NQS modelling"},
};
const PspRow kGlobalNqs[] = {
    {"SWNQS", 0, "Flag for NQS, 0=off, 1, 2, 3, 5, or 9=number of collocation points"},
    {"MUNQSO", 1, "Relative mobility for NQS modelling"},
};

constexpr std::uint32_t kModelRow = 0x10f;
constexpr std::uint32_t kInstanceRow = 0x90f;
constexpr const char* kLevelText =
    "To view all the available mosfet models click the '...' button to the right of the level parameter";

constexpr ModelParameter Level(double level) {
  return {"LEVEL", level, level, 0, 0, 0, 0, 0, 0, kValueNumber, 'A', 0x161f, kLevelText, 0};
}

// Appends rows from `at`; the arrays are sized so that every builder ends on
// its last row.
class Builder {
 public:
  explicit Builder(std::span<ModelParameter> table) : table_(table) { table_[0].SortIndex = 0; }
  Builder& Add(std::span<const PspRow> rows, std::uint32_t flags = kModelRow) {
    for (const PspRow& r : rows)
      if (at_ < static_cast<int>(table_.size())) table_[at_++] = {r.name, r.value, r.value, 0, 0, 0, 0, 0, 0, kValueNumber, 'A', flags, r.text, 0};
    return *this;
  }
  // Rows of the first span up to (not including) `before`, then `inserted`,
  // then the rest.
  Builder& AddWithInsert(std::span<const PspRow> rows, const char* before, std::span<const PspRow> inserted) {
    for (const PspRow& r : rows) {
      if (std::string_view(r.name) == before) Add(inserted);
      Add(std::span<const PspRow>(&r, 1));
    }
    return *this;
  }
  void End() {
    if (at_ < static_cast<int>(table_.size())) table_[at_++] = {"TYPE", 1, -1, 0, 0, 0, 0, 0, 0, kValueNumber, 'A', 0x205, "", 0};
  }

 private:
  std::span<ModelParameter> table_;
  int at_ = 1;
};

}  // namespace

ModelParameter g_pspElectricalParams[kPspElectricalRows] = {Level(102)};
ModelParameter g_pspGeometricalParams[kPspGeometricalRows] = {Level(1020)};
ModelParameter g_pspBinningParams[kPspBinningRows] = {Level(1021)};
ModelParameter g_pspNqsElectricalParams[kPspElectricalRows + 2] = {Level(1027)};
ModelParameter g_pspNqsGeometricalParams[kPspGeometricalRows + 2] = {Level(10208)};
ModelParameter g_pspNqsBinningParams[kPspBinningRows + 2] = {Level(10219)};

void InitPspElectricalParams() {
  Builder(g_pspElectricalParams)
      .Add(kHead)
      .Add(kElectricalCore)
      .Add(kJunction)
      .Add(kElectricalDta)
      .Add(kElectricalInstance, kInstanceRow)
      .End();
}

void InitPspGeometricalParams() {
  Builder(g_pspGeometricalParams).Add(kHead).Add(kGeometricalCore).Add(kStress).Add(kJunction).Add(kInstance, kInstanceRow).End();
}

void InitPspBinningParams() {
  Builder(g_pspBinningParams)
      .Add(kHead)
      .Add(kBinningCore)
      .Add(kBinningLimits)
      .Add(kStress)
      .Add(kJunction)
      .Add(kInstance, kInstanceRow)
      .End();
}

void InitPspNqsElectricalParams() {
  Builder(g_pspNqsElectricalParams)
      .Add(kHead)
      .AddWithInsert(kElectricalCore, "RG", kElectricalNqs)
      .Add(kJunction)
      .Add(kElectricalDta)
      .Add(kElectricalInstance, kInstanceRow)
      .End();
}

void InitPspNqsGeometricalParams() {
  Builder(g_pspNqsGeometricalParams)
      .Add(kHead)
      .Add(kGeometricalCore)
      .Add(kGlobalNqs)
      .Add(kStress)
      .Add(kJunction)
      .Add(kInstance, kInstanceRow)
      .End();
}

void InitPspNqsBinningParams() {
  Builder(g_pspNqsBinningParams)
      .Add(kHead)
      .Add(kBinningCore)
      .Add(kBinningLimits)
      .Add(kGlobalNqs)
      .Add(kStress)
      .Add(kJunction)
      .Add(kInstance, kInstanceRow)
      .End();
}

void InitPspParamArrays() {
  InitPspElectricalParams();
  InitPspGeometricalParams();
  InitPspBinningParams();
  InitPspNqsElectricalParams();
  InitPspNqsGeometricalParams();
  InitPspNqsBinningParams();
}

}  // namespace orvx
