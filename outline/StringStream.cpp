#include <pathtree/StringStream.h>

#include <utility>

namespace pathtree {

TStringStream::TStringStream(std::string text) : data_(std::move(text)) {}

std::string_view TStringStream::ReadToEnd() {
  std::string_view rest(data_);
  rest.remove_prefix(position_);
  position_ = data_.size();
  return rest;
}

std::size_t TStringStream::Seek(std::ptrdiff_t offset, TSeekOrigin origin) noexcept {
  std::size_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = position_;
  if (origin == TSeekOrigin::soEnd) base = data_.size();
  // Worked out in unsigned steps against the room on each side, so that no offset can overflow.
  if (offset < 0) {
    const std::size_t back = static_cast<std::size_t>(-(offset + 1)) + 1;
    position_ = back < base ? base - back : 0;
  } else {
    const auto forward = static_cast<std::size_t>(offset);
    position_ = forward < data_.size() - base ? base + forward : data_.size();
  }
  return position_;
}

}  // namespace pathtree
