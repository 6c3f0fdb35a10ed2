/*
 * Gives a test its own directory tree and helpers to fill, read and list it. The constructor fixes
 * m_root, the helpers build on it, and the destructor removes the tree, so paths handed out are
 * useful only while the object lives.
 */
#include "dosfs/tests/TempTree.h"

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace dosfs::testing {

TempTree::TempTree()
{
    // mkdtemp() replaces the X's in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "dosfs-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = fs::canonical(pattern);
}

TempTree::~TempTree()
{
    std::error_code ignored;
    // Read-only entries made by tests must not keep the tree from going.
    for (const auto &entry : fs::recursive_directory_iterator(m_root, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                        ignored);
    // Links are removed as links; what they point to outside the tree stays.
    fs::remove_all(m_root, ignored);
}

fs::path TempTree::file(const std::string &relative, const std::string &content) const
{
    const fs::path path = m_root / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}

fs::path TempTree::directory(const std::string &relative) const
{
    const fs::path path = m_root / relative;
    fs::create_directories(path);
    return path;
}

std::string TempTree::read(const fs::path &path) const
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TempTree::listing() const
{
    // Directory iteration has no specified order; the set sorts the names so that listings can be
    // compared as text.
    std::set<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(m_root))
        names.insert(entry.path().lexically_relative(m_root).string());  // links not followed
    std::string text;
    for (const std::string &name : names)
        text += name + '\n';
    return text;
}

std::string onDriveZ(const fs::path &host)
{
    std::string text = "Z:";
    // relative_path() drops the leading slash: /tmp/a gives Z:\tmp\a.
    for (const auto &part : host.relative_path())
        text += '\\' + part.string();
    return text;
}

} // namespace dosfs::testing
