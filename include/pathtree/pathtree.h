#pragma once
// The whole library: path codes into outline text, outline text into a tree of nodes.
//
//   std::vector<std::string> codes = {"1-1", "1-2", "2"};
//   pathtree::TTreeNodes tree;
//   pathtree::LoadOutline(tree, *pathtree::BuildOutline(codes));
//
// and a list of file paths, every branch merged, letter case kept:
//
//   pathtree::BuildOptions options;
//   options.separator = "/";
//   options.merge = options.caseSensitive = true;
//   pathtree::ListTree list(options);
//   for (const std::string& path : paths) list.Add(path);
//   list.Fill(tree);
//
// Every name is in namespace pathtree; what is in pathtree::detail is not for use.

#include <pathtree/Errors.h>
#include <pathtree/ListTree.h>
#include <pathtree/MemoryBudget.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/PathCode.h>
#include <pathtree/SegmentText.h>
#include <pathtree/StringStream.h>
#include <pathtree/TextCompare.h>
#include <pathtree/ThreadCount.h>
#include <pathtree/TreeNodes.h>
