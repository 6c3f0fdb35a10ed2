#pragma once

#include <filesystem>
#include <string>

namespace dosfs::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempTree final
{
public:
    TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;
    ~TempTree();

    const std::filesystem::path &root() const { return m_root; }
    // Creates root()/relative with its parents, holding `content`.
    std::filesystem::path file(const std::string &relative, const std::string &content = {}) const;
    std::filesystem::path directory(const std::string &relative) const;
    std::string read(const std::filesystem::path &path) const;
    // Every entry below root(), as relative paths in order, to see that nothing else appeared.
    std::string listing() const;

private:
    std::filesystem::path m_root;
};

// `host` as a Z: path ("Z:\tmp\...").
std::string onDriveZ(const std::filesystem::path &host);

} // namespace dosfs::testing
