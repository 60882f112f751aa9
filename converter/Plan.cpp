#include "converter/Plan.h"

#include "converter/convert/PartsEngine.h"
#include "converter/read/Input.h"
#include "outline/WorkerPool.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pathtree::converter {

namespace {

// Where the one input is standard input: its size where it is a regular file read from its
// start (redirected from a file); none where it cannot be read again, which is then kept.
std::optional<std::size_t> SizeOfStandardInput(bool& keeps) {
  struct stat status{};
  if (::fstat(0, &status) != 0) return std::nullopt;
  if (!S_ISREG(status.st_mode)) {
    keeps = true;
    return std::nullopt;
  }
  // A file read from elsewhere than its start is read whole, from where it is.
  if (::lseek(0, 0, SEEK_CUR) != 0) return std::nullopt;
  return static_cast<std::size_t>(status.st_size);
}

}  // namespace

Plan PlanRun(const Options& options, const PartsRule& partsRule) {
  Plan plan;
  plan.form = &RowOf(options.form);
  plan.writesOutlineText = plan.form->writesOutlineText && options.maxDepth == Options().maxDepth;
  if (options.fromOutline) plan.way = Way::Outline;
  else if (options.ReadsAList()) plan.way = Way::List;
  plan.mostKeptBytes = partsRule.mostKeptBytes;
  plan.partsRule = partsRule;
  if (plan.way != Way::Codes) return plan;
  const bool readsStdin = options.files.empty() || (options.files.size() == 1 && options.files[0] == "-");
  const std::optional<std::size_t> size =
      readsStdin ? SizeOfStandardInput(plan.keepsStandardInput) : SizeOfSingleFile(options.files);
  if (size) PlanParts(plan, *size);
  return plan;
}

void PlanParts(Plan& plan, std::size_t size) {
  const PartsRule& rule = plan.partsRule;
  if (size < rule.fromBytes) return;
  plan.partsOf = size;
  plan.mostParts = rule.mostParts != 0 ? rule.mostParts : detail::WorkersFor(kMostParts);
  plan.mostPartsWrittenAhead = rule.mostParts != 0 ? rule.mostParts : MostPartsWrittenAhead(size);
}

}  // namespace pathtree::converter
