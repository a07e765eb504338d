// Fills the "%s" places of a text, in order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace i18n {

inline std::string FormatText(std::string_view format,
                              std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' &&
        arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace i18n
