#include "converter/forms/PartForm.h"

namespace pathtree::converter {

void PartForm::Node(const NodeLine& node) {
  summary_.Count(node);
  shown_ = true;
  Add(node);
}

// A part that shows no node and does not end the text writes nothing.
void PartForm::End() {
  if (shown_ || ends_) {
    if (Opening()) Open();
    CloseTo(ends_ ? 0 : endDepth_);
    if (ends_) Close(summary_);
  }
  Flush();
}

}  // namespace pathtree::converter
