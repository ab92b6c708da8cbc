// The error a null `_var` handle raises when it is used as if it held an object.
#include "KORVar.h"

#include <string>

namespace kor_detail {
void ThrowNullHandle(const char* interfaceName) {
  throw std::logic_error(std::string("null handle of ") + (interfaceName ? interfaceName : "an interface") +
                         " used");
}
}  // namespace kor_detail
