/*
 * Splits DOS path text into a drive, a root flag and components, joins such a path to a current
 * directory, and writes it out again. Parsing keeps ".." because only fullFrom() has the directory
 * it climbs from, and text() writes the stored parts without checking them again.
 */
#include "dosfs/DosPath.h"

#include "dosfs/FileError.h"

#include <algorithm>

namespace dosfs {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters that no Windows file name can hold; ':' only ever follows a drive letter.
bool isForbidden(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

} // namespace

Result<DosPath> DosPath::parse(std::string_view text)
{
    DosPath path;
    if (text.empty())
        return failure(ErrorCode::PathNotFound);
    if (text.size() >= 2 && text[1] == ':' && isAsciiLetter(text[0])) {
        // Clearing bit 0x20 upper-cases an ASCII letter: 'c' (0x63) becomes 'C' (0x43).
        path.drive = static_cast<char>(text[0] & ~0x20);
        text.remove_prefix(2);
    } else if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
        return failure(ErrorCode::BadNetPath);
    }
    // The drive prefix is already cut off here, so a ':' that is left is refused: "C:a:b" fails
    // with InvalidName.
    if (std::any_of(text.begin(), text.end(), isForbidden))
        return failure(ErrorCode::InvalidName);
    path.rooted = !text.empty() && isSeparator(text.front());
    while (!text.empty()) {
        const auto end = std::find_if(text.begin(), text.end(), isSeparator);
        const std::string_view name(text.begin(), end);
        if (!name.empty() && name != ".")
            path.components.emplace_back(name);
        text.remove_prefix(static_cast<std::size_t>(end - text.begin()));
        // Skips one separator; a second in a row gives an empty name on the next pass, which is
        // dropped.
        if (!text.empty())
            text.remove_prefix(1);
    }
    return path;
}

DosPath DosPath::fullFrom(const DosPath &current) const
{
    DosPath full;
    full.drive = drive ? drive : current.drive;
    full.rooted = true;
    // From C:\a\b, "..\x" becomes C:\a\x, but "D:x" becomes D:\x, as current says nothing about a
    // directory on D:.
    if (!rooted && full.drive == current.drive)
        full.components = current.components;
    for (const std::string &name : components) {
        if (name != "..")
            full.components.push_back(name);
        else if (!full.components.empty())
            full.components.pop_back();
    }
    return full;
}

std::string DosPath::text() const
{
    std::string result;
    if (drive) {
        result += drive;
        result += ':';
    }
    if (rooted)
        result += '\\';
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            result += '\\';
        result += components[i];
    }
    return result;
}

} // namespace dosfs
