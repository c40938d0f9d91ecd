// The N-port family: components described by Touchstone files. The device
// record, the reader and writer of the files, the conversion of their
// points to other parameter kinds and number formats, netlist generation of
// an N-port part and its SPICE expansion into frequency-table current
// sources, and the family in a run: every admittance element Yij is a
// voltage-controlled current source from port j to port i, with the gain
// Re Yij near 0 Hz in a DC solution and, in a transient run, the
// convolution of the port-j voltage with the impulse response of Yij.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/complex_value.h"
#include "core/math/network_params.h"
#include "engine/devices/convolution_records.h"
#include "engine/devices/device.h"

namespace orvx {

struct SmallSignalContext;

class CThread;
struct TransientContext;
struct ComponentItem;
struct DrawingItem;

// One frequency point: hertz and the N x N values, row-major.
using NPortPoint = NetworkParamPoint;

// How the value pairs of a file are written.
enum class TouchstoneFormat : std::int32_t { MA, DB, RI };

// The texts the reader and writer report, as users know them.
inline constexpr const char* kTouchstoneIllegalFormat =
    "Illegal Format %s\nFormat: # [HX/KHZ/MHZ/GHZ/THZ] [S/Y/Z/G/H/A/T] [MA/DB/RI] [R n].";
inline constexpr const char* kTouchstoneTypeForPorts =
    "Parameter type can't be A or G or H or T while number of ports is greater than 2.";
inline constexpr const char* kTouchstoneNoTable = "Can't find the table in the file %s.";
inline constexpr const char* kTouchstoneWrongPorts = "Wrong number of ports";
inline constexpr const char* kTouchstoneNameInUse = "File name already in use";

// Port counts the reader accepts (the extension's number), and the largest
// file it reads; both keep allocations bounded by what the file holds.
inline constexpr int kMaxTouchstonePorts = 99;
inline constexpr std::size_t kMaxTouchstoneBytes = 64u << 20;

// The N-port record (the core's NPortDevice holds the port count and the
// reference resistance the conversions read). Port i is the part's pin pair
// (2i, 2i+1), pin 2i its plus node.
class CNPortDevice : public CDevice, public NPortDevice {
 public:
  struct Element {
    std::int32_t plusJ = 0, minusJ = 0, plusI = 0, minusI = 0;
    double* handles[4] = {};         // the family's element handles
    ConvolutionChannel convolution;  // Yij realised in transient runs
  };
  std::vector<std::int32_t> plusNodes, minusNodes;
  std::string fileName;
  char typeLetter = 'S';
  double frequencyUnit = 1e9;  // the file's frequencies times this are hertz
  TouchstoneFormat dataFormat = TouchstoneFormat::MA;
  std::vector<NPortPoint> points;  // frequencies strictly increasing
  std::vector<Element> elements;   // (i, j) at i * N + j
  std::vector<ComplexValue> work;  // N values
  ComplexValue acGenerated;        // the ports' generated power of the last AC point
  NPortPoint workPoints[2];        // N x N each
  ConvolutionSampling sampling;
  ControlledSourceReport reported;
  std::vector<ComplexValue> portCurrents;  // per output port, real part used
  int PointCount() const { return static_cast<int>(points.size()); }
};

// What a file holds.
struct TouchstoneData {
  char typeLetter = 'S';
  double frequencyUnit = 1e9;
  double referenceResistance = 50;
  TouchstoneFormat dataFormat = TouchstoneFormat::MA;
  std::string optionLine;  // as read, comment removed; empty without one
  std::vector<NPortPoint> points;
};

// A refusal: the message text (one of the texts above, filled, or a reason
// for a malformed line) and the line it concerns (0: the whole file).
struct TouchstoneError {
  std::string text;
  int line = 0;
};

// The port count of a file name's extension (".s2p" 2, ".z4p" 4): the
// digits after the point and one letter; 0 when there are none or the count
// is outside 1 to kMaxTouchstonePorts.
int TouchstonePortCount(std::string_view fileName);

// Reads the text of a file of portCount ports. 0, or 15055 with the error
// filled (nothing in data.points then). fileName names the file in texts.
int ParseTouchstoneText(std::string_view text, int portCount, std::string_view fileName, TouchstoneData& data,
                        TouchstoneError& error);

// Reads the device's file (fileName, portCount) into outPoints (the
// device's own points when null) and its kind, unit, reference and format;
// optionLine (when given) gets the option line as read. Errors are reported
// for part (may be null) with the file and line: 15055. 0 on success.
int ReadTouchstoneFile(CThread* context, CNPortDevice& device, DrawingItem* part,
                       std::vector<NPortPoint>* outPoints = nullptr, std::string* optionLine = nullptr);

// The part's FILE attribute (through the definitions) found in the Data
// folders: sets fileName and portCount; "Wrong number of ports" when the
// part's pins are not twice the extension's count. 0, 15002 or 15055.
int BindNPortFile(CThread& context, CNPortDevice& device, ComponentItem& part);

// The generation callback of the N-port component type.
int GenerateNPortDevice(CThread& context, ComponentItem& part);
// The family's node pairs: (plus, minus) of every port.
void DeclareNPortNodes(CDeviceHeader& header, int pass);

// Value pairs and complex values.
ComplexValue DbToComplex(double dB, double degrees);
void ComplexToDbDeg(const ComplexValue& z, double* dB, double* degrees);  // -1000 dB for 0
ComplexValue PairToComplex(TouchstoneFormat format, double a, double b);

// Every point converted from the device's kind to targetLetter (S referred
// to the device's reference resistance), then each value written as the
// format's pair (magnitude and degrees, dB and degrees, real and
// imaginary). 0 or the conversion's code (outPoints then unchanged).
int ConvertNPortPoints(const CNPortDevice& device, std::vector<NPortPoint>& outPoints,
                       const std::vector<NPortPoint>& inPoints, char targetLetter, TouchstoneFormat format);

// "# " unit letter format "R %g" for the output of a conversion.
std::string FormatTouchstoneOptions(double frequencyUnit, char targetLetter, TouchstoneFormat format,
                                    double referenceResistance);
// The text of a file: option line, then per point the frequency in the
// file's unit and the pairs (already converted to the format).
std::string FormatTouchstoneText(const std::string& optionLine, const std::vector<NPortPoint>& points,
                                 int portCount, double frequencyUnit);
// Writes the converted points under outputName (completed in the Data
// folders). A name open as a document is refused ("File name already in
// use"); an existing file is replaced only when overwrite is set (through
// a temporary file, the old one kept as "bak_" + its name). 0 or 15055
// after a report.
int WriteTouchstoneFile(CThread* context, const CNPortDevice& source, const std::vector<NPortPoint>& points,
                        char targetLetter, TouchstoneFormat format, std::string outputName, bool overwrite);

// The SPICE expansion of an N-port part: per element (i, j) of its Y
// parameters a FREQ-table current source and a 1G resistor. nodeNames holds
// the names of the part's pins as the export writes them (2 per port).
// 0, or 15055 after a report.
int ExpandNPortDevice(CThread& context, std::string& output, ComponentItem& part, const std::string& name,
                      const std::vector<std::string>& nodeNames);
// The expansion of a read device (its points in its own kind).
int ExpandNPortPoints(const CNPortDevice& device, std::string& output, const std::string& name,
                      const std::vector<std::string>& nodeNames);

// ---- the family in a run

// The first data point index k (1 .. count - 1) whose frequency is not
// below f; count - 1 above them all.
int NPortSegment(const CNPortDevice& device, double f);

// Element e of the data at f over segment (k - 1, k), interpolated as the
// AC system interpolates N-port tables; the end points' values outside the
// data.
ComplexValue NPortParameterAt(const CNPortDevice& device, int k, int element, double f);

// Values in the device's own parameter kind at one frequency (its first
// work point) to admittances (into its second work point). 0 or the
// conversion's code.
int NPortToAdmittance(CNPortDevice& device);

// Every device's Y elements sampled at 1e-9 + q df (q = 0..N/2), undamped,
// and their impulse responses. 0, 15002 or the conversion's code.
int NPortDetermineImpulseResponse(TransientContext& t);

int NPortSetup(CDeviceHeader& header);
int NPortLoad(CDeviceHeader& header);
// The small-signal routine: flag 0 stamps every device's admittances at
// the point's frequency, flag 1 fills its currents and complex power.
int NPortsAC(SmallSignalContext& context, int flag);

}  // namespace orvx
