#include "bench/StandardItemLoader.h"

#include "outline/OutlineLineReader.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace pathtree;

std::size_t FillStandardItemModel(QStandardItemModel& model, std::string_view text) {
  model.clear();
  // The loader's own line cutting, in one pass as the loader cuts, so that the two sides differ
  // only in their models.
  OutlineLineReader lines(text);
  std::size_t items = 0;
  // The items from the top level down to the item added last, one per level.
  std::vector<QStandardItem*> path;
  for (std::string_view line; lines.Next(line); ++items) {
    std::size_t level = 0;  // counted as the loader counts it
    while (level < line.size() && (line[level] == '\t' || line[level] == ' ')) ++level;
    const std::string_view item = line.substr(level);
    if (!path.empty() && level > path.size())
      throw std::runtime_error("Invalid level (" + std::to_string(level) + ") for item \"" + std::string(item) + "\"");
    // The first line goes to the top level whatever its indentation.
    const std::size_t placed = path.empty() ? 0 : level;
    QStandardItem* parent = placed == 0 ? model.invisibleRootItem() : path[placed - 1];
    auto node = std::make_unique<QStandardItem>(QString::fromLocal8Bit(item.data(), static_cast<qsizetype>(item.size())));
    path.resize(placed);
    path.push_back(node.get());
    parent->appendRow(node.release());
  }
  return items;
}
