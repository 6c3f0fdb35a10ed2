#pragma once

#include <QStringView>

#include <optional>

namespace ledgra {

// The standard conversion of text to a 32-bit signed integer: leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, and nothing after them. Anything else
// (empty text, a lone sign, a decimal separator, trailing characters, a value outside the
// 32-bit range) is not an integer.
std::optional<int> parseInteger(QStringView text);

} // namespace ledgra
