// The THD of one period of a soft-clipping diode stage (two antiparallel
// diodes behind 1k, driven by a 2 V sine) computed from the stored
// waveform, against the reference simulator's own Fourier analysis of the
// same run (harmonics up to the 8th, as the stop test sums them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/math/fourier_transform.h"
#include "engine/tests/reference_simulator.h"
#include "plots/distortion/distortion_window.h"

namespace orvx {
namespace {

const char* const kDeck = R"(Soft clipping diode stage
V1 IN 0 SIN(0 2 1k)
R1 IN OUT 1k
D1 OUT 0 DMOD
D2 0 OUT DMOD
.MODEL DMOD D(IS=1e-14 N=1)
.TRAN 1u 5m 0 1u
.control
set nfreqs=9
set filetype=ascii
run
fourier 1k v(out)
write clip.raw v(out)
.endc
.END
)";

struct Reference {
  std::string output;
  std::vector<double> time, value;
};

// Runs the deck in a private folder without a shell; its printed output
// and the written waveform come back.
Reference RunDeck() {
  Reference r;
  std::string pattern = (std::filesystem::temp_directory_path() / "orvx_dist_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return r;
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "clip.cir") << kDeck;
  const std::string log = (folder / "clip.log").string();
  std::string program = testing::kReferenceSimulator, batch = "-b", deck = "clip.cir";
  char* argv[] = {program.data(), batch.data(), deck.data(), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    if (chdir(folder.c_str()) == 0) execv(testing::kReferenceSimulator, argv);
    _exit(127);
  }
  int status = 0;
  // A batch run without .PRINT lines ends with status 1 after its control
  // block has run; what it wrote is what counts.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) <= 1) {
    std::ostringstream text;
    text << std::ifstream(log).rdbuf();
    r.output = text.str();
    // After "Values:": the point's number, its time and V(OUT), points
    // separated by blank lines.
    std::ifstream raw(folder / "clip.raw");
    std::string line;
    while (std::getline(raw, line) && line.rfind("Values:", 0) != 0) {
    }
    double number, time, value;
    while (raw >> number >> time >> value) {
      r.time.push_back(time);
      r.value.push_back(value);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return r;
}

// The reference's THD from its normalised harmonic magnitudes (more digits
// than its printed percentage).
double ReferenceTHD(const std::string& output) {
  std::istringstream lines(output.substr(output.find("Norm. Mag")));
  std::string line;
  double sum = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int harmonic = -1;
    double frequency, magnitude, phase, normalised;
    if (!(fields >> harmonic >> frequency >> magnitude >> phase >> normalised)) continue;
    if (harmonic >= 2 && harmonic <= 8) sum += normalised * normalised;
  }
  return 100 * std::sqrt(sum);
}

TEST(plots_distortion_reference, SoftClippingTHDMatchesTheReferenceFourier) {
  if (!testing::ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const Reference r = RunDeck();
  ASSERT_NE(r.output.find("Norm. Mag"), std::string::npos) << r.output;
  ASSERT_GT(r.time.size(), 1000u);
  const double reference = ReferenceTHD(r.output);
  EXPECT_NEAR(reference, 29.036, 0.001);  // the printed THD
  double thd = 0;
  bool found = false;
  FourierTwiddles twiddles;
  const auto x = [&](int i) { return r.time[static_cast<std::size_t>(i)]; };
  const auto y = [&](int i) { return r.value[static_cast<std::size_t>(i)]; };
  ASSERT_EQ(PeriodTHD(x, y, 0, static_cast<int>(r.time.size()) - 1, 5e-3, 1e-3, 1024, twiddles, &thd, &found),
            0);
  ASSERT_TRUE(found);
  // The reference samples the period at 200 points, we at 1024: both
  // interpolate the same stored points linearly.
  EXPECT_NEAR(thd, reference, 2e-3 * reference);
}

}  // namespace
}  // namespace orvx
