#include <pathtree/Errors.h>

#include <utility>

namespace pathtree {

Exception::Exception(std::string message) : message_(std::move(message)) {}

}  // namespace pathtree
