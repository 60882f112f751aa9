/*
 * Measures first calls by running this same program again through popen. In the parent,
 * MeasureFirstCalls writes the input files and Measure starts one child after another; in the
 * child, RunFirstCallIfAsked picks the kind, whose function prepares the input untimed and hands
 * the call to Report. The printed line is all the parent uses of a child, so Report's format and
 * Measure's fscanf must change together.
 */
#include "bench/FirstCall.h"

#include "bench/BenchInputs.h"
#include "bench/HeapCounter.h"
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/StringStream.h>
#include <pathtree/TreeNodes.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace pathtree {

namespace {

constexpr const char* kFlag = "--first-call=";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  in.seekg(0, std::ios::end);
  text.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// The kernel counts from the start of the process, so only the difference between two readings
// describes a call.
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Times call once and prints the figures for the parent to read.
template <typename Call>
int Report(std::size_t bytes, Call call) {
  // The clock starts last and is read first, so taking the other figures is not timed.
  const long faults = MinorFaults();
  const HeapPeak peak;
  const auto start = std::chrono::steady_clock::now();
  call();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("%.9f %zu %zu %ld\n", seconds.count(), bytes, peak.Bytes(), MinorFaults() - faults);
  return 0;
}

int FirstBuild(const std::string& path) {
  std::vector<std::string> codes;
  std::size_t bytes = 0;
  {
    const std::string text = ReadFile(path);
    codes.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      bytes += line.size();
      codes.push_back(std::move(line));
    }
  }
  // The outline is destroyed inside the call, so releasing it is timed too.
  return Report(bytes, [&] { std::unique_ptr<TStringStream> outline = BuildOutline(codes); });
}

int FirstLines(const std::string& path) {
  const std::string text = ReadFile(path);
  return Report(text.size(), [&] {
    OutlineWriter writer;
    writer.AddLines(text);
    std::unique_ptr<TStringStream> outline = writer.Finish();
  });
}

int FirstLoad(const std::string& path) {
  TStringStream source(ReadFile(path));
  // The tree outlives the call, so its destruction is not timed.
  TTreeNodes tree;
  return Report(source.Size(), [&] {
    LoadOutline(tree, source);
    // A view asks for a child at once, so the children index counts as part of the load.
    if (tree.TopCount() > 0) static_cast<void>(tree.TopItem(0).Item(0));
  });
}

std::string WriteInput(const std::string& name, std::string_view text) {
  const std::string path = "/tmp/outline_bench_" + std::to_string(getpid()) + "_" + name;
  // The temporary stream closes at the end of this statement, so the file is written out before a
  // child opens it.
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  return path;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // An even count gives the upper middle value: of four, the one at index 2.
  return values.empty() ? 0 : values[values.size() / 2];
}

FirstCallFigures Measure(const std::string& kind, const std::string& path, int runs) {
  std::vector<double> seconds, bytes, peaks, faults;
  for (int run = 0; run < runs; ++run) {
    // popen goes through a shell, for which /proc/self would mean the shell itself; the parent's
    // process id leads to this program.
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe " + kFlag + kind + ":" + path;
    FILE* child = popen(command.c_str(), "r");
    double s = 0, b = 0, p = 0, f = 0;
    // A run that does not give all four numbers is left out of the medians; with no good run they
    // are 0.
    if (child && std::fscanf(child, "%lf %lf %lf %lf", &s, &b, &p, &f) == 4) {
      seconds.push_back(s);
      bytes.push_back(b);
      peaks.push_back(p);
      faults.push_back(f);
    }
    if (child) pclose(child);
  }
  return {Median(seconds), Median(bytes), Median(peaks), Median(faults)};
}

}  // namespace

int RunFirstCallIfAsked(const char* argument) {
  const std::string_view given(argument);
  if (!given.starts_with(kFlag)) return -1;
  const std::string_view rest = given.substr(std::string_view(kFlag).size());
  // The first colon splits, so "load:/tmp/x" gives the kind "load" and the path "/tmp/x", and a
  // path may hold further colons.
  const std::size_t colon = rest.find(':');
  const std::string kind(rest.substr(0, colon));
  const std::string path(rest.substr(colon + 1));
  if (kind == "build") return FirstBuild(path);
  if (kind == "lines") return FirstLines(path);
  if (kind == "load") return FirstLoad(path);
  return 2;
}

std::map<std::string, FirstCallFigures> MeasureFirstCalls(int runs) {
  std::map<std::string, FirstCallFigures> figures;
  // Leaves before the costly inputs of a million codes are made.
  if (runs <= 0) return figures;
  std::string codes;
  for (const std::string& code : CodesOf(1000000).codes) codes.append(code).push_back('\n');
  const std::string codesPath = WriteInput("codes", codes);
  const std::string outlinePath = WriteInput("outline", OutlineOf(1000000).text);
  figures["build 1e6"] = Measure("build", codesPath, runs);
  figures["lines 1e6"] = Measure("lines", codesPath, runs);
  figures["load 1e6"] = Measure("load", outlinePath, runs);
  std::remove(codesPath.c_str());
  std::remove(outlinePath.c_str());
  return figures;
}

}  // namespace pathtree
