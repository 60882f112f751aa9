#pragma once
// One run of the converter in this process on an input file of the test's text, with what it
// wrote to its output and to its error output.

#include "converter/Converter.h"

#include "tests/converter/ScratchFile.h"

#include <string>
#include <vector>

namespace pathtree::converter {

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// Runs the converter on arguments and a file holding input, named last.
inline RunResult RunOnFile(std::vector<std::string> arguments, const std::string& input) {
  const ScratchFile in;
  const ScratchFile out;
  const ScratchFile err;
  in.Write(input);
  arguments.push_back(in.Path());
  const int status = RunConverter(arguments, out.Fd(), err.Fd());
  return {status, out.Read(), err.Read()};
}

}  // namespace pathtree::converter
