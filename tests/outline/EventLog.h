#pragma once
// What a tree tells its view, written down for tests.

#include <pathtree/TreeNodes.h>

#include <cstddef>
#include <string>

namespace pathtree {

// One word per call: S suspended, R resumed, M repaint marked, T<id> text changed. Also how
// many nodes the view would find when told to repaint.
class EventLog : public TTreeNodesObserver {
public:
  // Watches nothing until added to tree as an observer.
  explicit EventLog(const TTreeNodes& tree) : tree_(tree) {}

  void DrawingSuspended() noexcept override { Add("S"); }
  void DrawingResumed() noexcept override {
    Add("R");
    nodesAtResume = tree_.Count();
  }
  void RepaintMarked() noexcept override { Add("M"); }
  void NodeTextChanged(TTreeNode node) noexcept override { Add("T" + std::to_string(node.Id())); }

  std::string log;
  std::size_t nodesAtResume = 0;

private:
  void Add(const std::string& word) { log += (log.empty() ? "" : " ") + word; }
  const TTreeNodes& tree_;
};

}  // namespace pathtree
