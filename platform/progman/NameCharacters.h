#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace progman {

// Characters that no group name, title or other value of a menu file or desktop entry may hold:
// those XML 1.0 does not allow (controls other than tab, line feed and carriage return; lone
// surrogates; U+FFFE and U+FFFF) and the Unicode non-characters of every plane (U+FDD0 to U+FDEF,
// U+nFFFE and U+nFFFF). A menu reader refuses a whole menu file that holds one, and readers of
// desktop entries disagree about them.
//
// The first such character of a text, as a code point (a lone surrogate as its code unit).
std::optional<char32_t> firstUnusableCharacter(QStringView text);

// "U+FFFE" and the like, for messages.
QString codePointName(char32_t c);

} // namespace progman
