#include "outline/StringStream.h"

#include <algorithm>
#include <utility>

TStringStream::TStringStream(std::string text) : data_(std::move(text)) {}

void TStringStream::Write(std::string_view bytes) {
  if (position_ == data_.size()) {
    data_.append(bytes);
  } else {
    const std::size_t overlap = std::min(bytes.size(), data_.size() - position_);
    data_.replace(position_, overlap, bytes.data(), overlap);
    data_.append(bytes.substr(overlap));
  }
  position_ += bytes.size();
}

std::string_view TStringStream::ReadToEnd() {
  std::string_view rest(data_);
  rest.remove_prefix(position_);
  position_ = data_.size();
  return rest;
}

std::size_t TStringStream::Seek(std::ptrdiff_t offset, TSeekOrigin origin) {
  std::ptrdiff_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = static_cast<std::ptrdiff_t>(position_);
  if (origin == TSeekOrigin::soEnd) base = static_cast<std::ptrdiff_t>(data_.size());
  std::ptrdiff_t target = base + offset;
  if (target < 0) target = 0;
  if (target > static_cast<std::ptrdiff_t>(data_.size())) target = static_cast<std::ptrdiff_t>(data_.size());
  position_ = static_cast<std::size_t>(target);
  return position_;
}
