#include "platform/visible_text.h"

namespace platform {

std::string WithControlBytesVisible(std::string_view text) {
  constexpr unsigned char kDelete = 0x7F;
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\r' && c != '\n') || byte == kDelete) {
      visible += '^';
      visible += byte == kDelete ? '?' : static_cast<char>(byte + 0x40);
    } else {
      visible += c;
    }
  }
  return visible;
}

}  // namespace platform
