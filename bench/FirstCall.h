#pragma once
// The first call in a fresh process, as a user meets it: the benchmark starts itself again for
// each measurement, the new process reads its input from a file (so that nothing before the
// call has warmed its heap), times one call and reports; the figures are medians of several
// processes. Warm figures come from the repeated calls of the benchmarks themselves.

#include <cstddef>
#include <map>
#include <string>

namespace pathtree {

// What one kind of first call gave, as medians over the processes.
struct FirstCallFigures {
  double seconds = 0;      // Time of the one call.
  double bytes = 0;        // Input bytes of the call: the codes, or the outline text.
  double peakBytes = 0;    // Most heap held during the call, above what was held before it.
  double minorFaults = 0;  // Page faults of the call, most of what makes a first call slower.
};

// Runs the first-call part in this process when argument names one ("--first-call=KIND:FILE")
// and gives the exit code; gives -1 when it does not.
int RunFirstCallIfAsked(const char* argument);
// Writes the inputs, starts runs fresh processes of this program for each kind of first call
// and gives the medians by kind ("build 1e6", "lines 1e6", "load 1e6").
std::map<std::string, FirstCallFigures> MeasureFirstCalls(int runs);

}  // namespace pathtree
