#include "bench/StandardItemLoader.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// CR LF, LF and CR each end one line, NUL ends the text, no empty line after a final line end.
std::vector<std::string_view> CutLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

}  // namespace

std::size_t FillStandardItemModel(QStandardItemModel& model, std::string_view text) {
  model.clear();
  const std::vector<std::string_view> lines = CutLines(text);
  // The items from the top level down to the item added last, one per level.
  std::vector<QStandardItem*> path;
  for (const std::string_view line : lines) {
    const std::size_t level = std::min(line.find_first_not_of("\t "), line.size());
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
  return lines.size();
}
