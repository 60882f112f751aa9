#pragma once
// A form of a long outline written fast: the outline texts of several builders, each cut into
// stretches at its top-level lines (and below them, for a form that can be joined there), made
// into the form on a few threads side by side, while the calling thread writes the stretches'
// texts in order.

#include "converter/forms/NodeFeed.h"
#include "converter/forms/PartForm.h"
#include "converter/out/Output.h"
#include <pathtree/OutlineBuilder.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace pathtree::converter {

// Makes a form that writes to out, for the part of the tree that part tells of.
using PartFormMaker = std::function<std::unique_ptr<NodeForm>(ByteSink& out, const FormPart& part)>;
// How far the writing has got, in bytes of outline text.
using OutlineProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes to out the form that makeForm makes of the texts of writers one after another (each
// read as it stands, or finished here where its text is put together first), the nodes at maxDepth levels or deeper left out, then what ends it, with the
// summary of the whole. joinsBelowTopLevel says whether the form's parts may begin at a child of
// a top-level node (FormPart); else each begins at a top-level node. Raises what a form raises,
// after the text before the failing node. Gives false, having finished no writer, where the
// threads it needs cannot be had, or where ThreadCount() is one.
bool WriteFormInParts(const std::vector<OutlineWriter*>& writers, const PartFormMaker& makeForm, std::size_t maxDepth,
                      bool joinsBelowTopLevel, ByteSink& out, const OutlineProgress& progress);

}  // namespace pathtree::converter
