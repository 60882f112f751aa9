// Inputs far larger or deeper than any real list: each must finish with the right result, or
// with the documented failure, without exhausting the machine.
#include "outline/Errors.h"
#include "outline/OutlineBuilder.h"
#include "outline/OutlineLoader.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTenMegabytes = 10u << 20;

TEST(HostileSize, BuildsACodeOfTenMegabytes) {
  const std::string segment(kTenMegabytes, 'x');
  EXPECT_EQ(BuildOutline(std::vector<std::string>{segment})->DataString(), segment + "\r\n");

  // Ten thousand segments of a kilobyte each: the text holds one line per depth.
  std::string code;
  const std::string kilobyte(1000, 'k');
  for (int depth = 0; depth < 10000; ++depth) code += (depth ? "-" : "") + kilobyte;
  const std::string text = BuildOutline(std::vector<std::string>{code})->DataString();
  const std::size_t tabs = 10000u * 9999u / 2;
  EXPECT_EQ(text.size(), tabs + 10000u * 1002u);
  EXPECT_EQ(text.substr(text.size() - 1002 - 9999, 9999), std::string(9999, '\t'));
}

TEST(HostileSize, RefusesACodeWhoseOutlineOutgrowsTheLimit) {
  // Five million one-letter segments would need over ten terabytes of tabs.
  std::string code;
  code.reserve(kTenMegabytes);
  while (code.size() < kTenMegabytes) code += "a-";
  EXPECT_THROW(BuildOutline(std::vector<std::string>{code}), std::bad_alloc);
}

TEST(HostileSize, BuildsAMillionGroups) {
  std::vector<std::string> codes;
  std::string expected;
  for (int root = 0; root < 1000000; ++root) {
    codes.push_back("r" + std::to_string(root));
    expected += codes.back() + "\r\n";
  }
  // The same roots again in other letter case add nothing.
  for (int root = 0; root < 1000000; root += 7) codes.push_back("R" + std::to_string(root));
  EXPECT_EQ(BuildOutline(codes)->DataString(), expected);
}

TEST(HostileSize, LoadsALineOfTenMegabytes) {
  TTreeNodes tree;
  TStringStream source("A\r\n\t" + std::string(kTenMegabytes, 'y'));
  LoadOutline(tree, source);
  ASSERT_EQ(tree.Count(), 2u);
  EXPECT_EQ(tree.TopItem(0).Item(0).Text().size(), kTenMegabytes);
}

TEST(HostileSize, ReportsALevelOfAHundredThousandTabs) {
  TTreeNodes tree;
  TStringStream source("A\r\n" + std::string(100000, '\t') + "B\r\n");
  try {
    LoadOutline(tree, source);
    FAIL() << "no level failure";
  } catch (const ETreeViewError& error) {
    EXPECT_EQ(error.Message(), "Invalid level (100000) for item \"B\"");
  }
  EXPECT_EQ(tree.Count(), 1u);
}

TEST(HostileSize, LoadsAnOutlineTenThousandLevelsDeep) {
  // Every line one level deeper than the one before; the text grows with the square of the
  // depth, so ten thousand levels already take fifty million tabs.
  constexpr int kDepth = 10000;
  std::string text;
  for (int level = 0; level < kDepth; ++level) text += std::string(static_cast<std::size_t>(level), '\t') + "n\r\n";
  TTreeNodes tree;
  TStringStream source(std::move(text));
  LoadOutline(tree, source);
  ASSERT_EQ(tree.Count(), static_cast<std::size_t>(kDepth));
  TTreeNode deepest = tree.Node(kDepth - 1);
  EXPECT_EQ(deepest.Level(), kDepth - 1);
  int ancestors = 0;
  for (TTreeNode up = deepest.Parent(); up; up = up.Parent()) ++ancestors;
  EXPECT_EQ(ancestors, kDepth - 1);
}

}  // namespace
