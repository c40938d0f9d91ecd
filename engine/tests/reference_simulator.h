// The reference simulator of the numeric tests: ngspice run in batch mode on
// the test's own deck, in a private temporary folder, with its results read
// back from the ASCII raw file it writes. Without ngspice the comparison is
// skipped, unless ORVX_REQUIRE_NGSPICE is set (the CI run sets it), where a
// missing reference is a failure: a broken install never hides a wrong
// result.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orvx::testing {

inline constexpr const char* kReferenceSimulator = "/usr/bin/ngspice";

// False when the reference simulator cannot be run: the caller skips the
// comparison (GTEST_SKIP when it is the whole test). When the simulator
// must be there, the test has failed already.
inline bool ReferenceSimulatorPresent() {
  if (access(kReferenceSimulator, X_OK) == 0) return true;
  const char* required = std::getenv("ORVX_REQUIRE_NGSPICE");
  if (required && *required && std::string(required) != "0") {
    ADD_FAILURE() << "ngspice is required (ORVX_REQUIRE_NGSPICE) but " << kReferenceSimulator
                  << " cannot be run";
  }
  return false;
}

// The values of every point of every vector of an ASCII raw file, by
// lower-case name ("v(1)", "i(v1)"), one map per point.
inline std::vector<std::map<std::string, double>> ReadAsciiRawPoints(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::map<std::string, double>> points;
  std::string line;
  int variables = 0;
  std::map<int, std::string> names;
  while (std::getline(in, line)) {
    if (line.rfind("No. Variables:", 0) == 0) {
      variables = std::atoi(line.c_str() + 14);
    } else if (line.rfind("Variables:", 0) == 0) {
      for (int i = 0; i < variables && std::getline(in, line); ++i) {
        std::istringstream fields(line);
        int index;
        std::string name;
        if (fields >> index >> name) {
          for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          names[index] = name;
        }
      }
    } else if (line.rfind("Values:", 0) == 0) {
      // Each point: its number before the first value, then one value a line.
      std::map<std::string, double> point;
      int i = 0;
      while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (i == 0) {
          int number;
          if (!(fields >> number)) break;
        }
        double value;
        if (fields >> value) {
          point[names[i]] = value;
          // A complex value (AC results) is written "re,im": its imaginary
          // part goes under "im:" and the name.
          double imaginary;
          if (fields.peek() == ',' && fields.ignore() && fields >> imaginary) point["im:" + names[i]] = imaginary;
        }
        if (++i == variables) {
          points.push_back(point);
          point.clear();
          i = 0;
        }
      }
      break;
    }
  }
  return points;
}

// The values of the first point of every vector of an ASCII raw file.
inline std::map<std::string, double> ReadAsciiRaw(const std::string& path) {
  std::vector<std::map<std::string, double>> points = ReadAsciiRawPoints(path);
  return points.empty() ? std::map<std::string, double>() : points.front();
}

// Runs the deck (which must hold its analysis, e.g. ".op" or ".tran") and
// returns every point of its results; empty when the run produced nothing.
inline std::vector<std::map<std::string, double>> RunReferenceSimulatorPoints(const std::string& deck) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvx_ref_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const std::filesystem::path folder = pattern;
  const std::string deckPath = (folder / "deck.cir").string();
  const std::string rawPath = (folder / "deck.raw").string();
  std::ofstream(deckPath) << deck;
  // Run without a shell, so no path is ever parsed as a command; the
  // simulator works in the private folder and its output is dropped.
  // Everything the child needs is made before the fork.
  std::vector<std::string> environment = {"SPICE_ASCIIRAWFILE=1"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("SPICE_ASCIIRAWFILE=", 0) != 0) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = kReferenceSimulator, batch = "-b", raw = "-r";
  std::string rawArgument = rawPath, deckArgument = deckPath;
  char* argv[] = {program.data(), batch.data(), raw.data(), rawArgument.data(), deckArgument.data(), nullptr};
  std::vector<std::map<std::string, double>> values;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    if (chdir(folder.c_str()) == 0) execve(kReferenceSimulator, argv, envp.data());
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    values = ReadAsciiRawPoints(rawPath);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return values;
}

// The reference's measurement results ("name = value" lines of its output)
// and the waveform its control section wrote to "wave.raw"; empty when it
// did not run.
struct MeasuredReference {
  std::map<std::string, double> results;
  std::vector<std::map<std::string, double>> points;
};

inline MeasuredReference RunReferenceWithMeasurements(const std::string& deck) {
  MeasuredReference out;
  std::string pattern = (std::filesystem::temp_directory_path() / "orvx_meas_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return out;
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "deck.cir") << deck;
  const std::string log = (folder / "log.txt").string();
  std::string program = kReferenceSimulator, batch = "-b", deckName = "deck.cir";
  char* argv[] = {program.data(), batch.data(), deckName.data(), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file >= 0) {
      dup2(file, STDOUT_FILENO);
      dup2(file, STDERR_FILENO);
    }
    if (chdir(folder.c_str()) == 0) execv(kReferenceSimulator, argv);
    _exit(127);
  }
  int status = 0;
  // A control section in batch mode ends with status 1: the written
  // waveform is what shows the run worked.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string name, equals;
      double value;
      if (fields >> name >> equals >> value && equals == "=") out.results[name] = value;
    }
    // The written file separates points by blank lines, which the raw
    // reader takes for the end of the values.
    const std::string raw = (folder / "wave.raw").string(), packed = (folder / "packed.raw").string();
    {
      std::ifstream rawIn(raw);
      std::ofstream rawOut(packed);
      while (std::getline(rawIn, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) rawOut << line << "\n";
    }
    out.points = ReadAsciiRawPoints(packed);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return out;
}

// The first point of the deck's results; empty when the run produced nothing.
inline std::map<std::string, double> RunReferenceSimulator(const std::string& deck) {
  std::vector<std::map<std::string, double>> points = RunReferenceSimulatorPoints(deck);
  return points.empty() ? std::map<std::string, double>() : points.front();
}

// The largest difference between the reference's points of a vector and
// our values at fixed steps dt from time 0 (values[i] at i*dt), read
// between our points by linear interpolation.
inline double WorstInterpolatedDifference(const std::vector<std::map<std::string, double>>& points,
                                          const std::vector<double>& values, double dt,
                                          const std::string& vector) {
  double worst = 0;
  if (values.size() < 2) return worst;
  for (const auto& p : points) {
    const double time = p.at("time");
    const std::size_t i = std::min(static_cast<std::size_t>(time / dt), values.size() - 2);
    const double f = (time - static_cast<double>(i) * dt) / dt;
    worst = std::max(worst, std::fabs(values[i] + f * (values[i + 1] - values[i]) - p.at(vector)));
  }
  return worst;
}

}  // namespace orvx::testing
