/*
 * Turns the arguments into options, then either prints a fixed text or plans and executes the
 * conversion, with one catch around it all that yields the exit status.
 */
#include "converter/Converter.h"

#include "converter/Options.h"
#include "converter/out/Output.h"
#include "converter/Run.h"
#include <pathtree/ThreadCount.h>

#include <exception>
#include <string>
#include <string_view>

namespace pathtree::converter {

#ifndef PATHTREE_VERSION
#error "PATHTREE_VERSION names the version that --version shows"
#endif

namespace {

constexpr std::string_view kVersionText =
    "pathtree-outline (pathtree) " PATHTREE_VERSION "\n"
    "Copyright (C) 2026 Path tree developers\n"
    "License Expat (MIT): <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

int RunOptions(const Options& options, int out, int err, const PartsRule& partsRule) {
  // Help wins when both are asked for; neither plans a run or opens an input.
  if (options.help || options.version) {
    const std::string text = options.help ? HelpText() : std::string(kVersionText);
    FdSink sink(out);
    sink.Write(text);
    sink.Flush();
    return kExitSuccess;
  }
  // Set first, so that planning and execution both run under the requested thread count.
  SetThreadCount(options.threads);
  ExecutePlan(PlanRun(options, partsRule), options, out, err);
  return kExitSuccess;
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, int out, int err, const PartsRule& partsRule) {
  try {
    // Parsing stands inside the try as well, so a bad command line is reported like any other
    // failure, with status 2.
    return RunOptions(ParseOptions(arguments), out, err, partsRule);
  } catch (...) {
    return ReportFailure(std::current_exception(), err);
  }
}

}  // namespace pathtree::converter
