#include "converter/Plan.h"

#include "converter/convert/PartsEngine.h"
#include "converter/read/Input.h"
#include "outline/WorkerPool.h"

namespace pathtree::converter {

Plan PlanRun(const Options& options, const PartsRule& partsRule) {
  Plan plan;
  plan.form = &RowOf(options.form);
  plan.writesOutlineText = plan.form->writesOutlineText && options.maxDepth == Options().maxDepth;
  if (options.fromOutline) plan.way = Way::Outline;
  else if (options.ReadsAList()) plan.way = Way::List;
  plan.mostKeptBytes = partsRule.mostKeptBytes;
  if (plan.way != Way::Codes) return plan;
  const std::optional<std::size_t> size = SizeOfSingleFile(options.files);
  if (!size || *size < partsRule.fromBytes) return plan;
  plan.partsOf = size;
  plan.mostParts = partsRule.mostParts != 0 ? partsRule.mostParts : detail::WorkersFor(kMostParts);
  plan.mostPartsWrittenAhead = partsRule.mostParts != 0 ? partsRule.mostParts : MostPartsWrittenAhead(*size);
  return plan;
}

}  // namespace pathtree::converter
