#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace progman {

// Characters that no group name, title or other value of a menu file or desktop entry may hold:
// those XML 1.0 does not allow (controls other than tab, line feed and carriage return; lone
// surrogates; U+FFFE and U+FFFF) and the Unicode non-characters of every plane (U+FDD0 to U+FDEF,
// U+nFFFE and U+nFFFF). A menu reader refuses a whole menu file that holds one, and readers of
// desktop entries disagree about them. Also the bidirectional controls (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069): they reorder what a menu shows, so that one entry can be
// made to look like another, and no name needs them.
//
// The first such character of a text, as a code point (a lone surrogate as its code unit).
std::optional<char32_t> firstUnusableCharacter(QStringView text);

// "U+FFFE" and the like, for messages.
QString codePointName(char32_t c);

} // namespace progman
