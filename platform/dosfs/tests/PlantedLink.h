#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace dosfs::testing {

// A symbolic link planted where a file goes, to a file elsewhere that belongs to another user
// (to "nobody" where the test may give it away, that is as root; else to the test's own user),
// with mode 0640 unless told otherwise, as someone who may write into a folder but not that file
// would plant it.
class PlantedLink final
{
public:
    PlantedLink(const std::filesystem::path &link, const std::filesystem::path &target, mode_t mode = 0640);

    const std::filesystem::path &link() const { return m_link; }
    const std::filesystem::path &target() const { return m_target; }
    // Whether the target belongs to another user than the test's.
    bool ownedByAnother() const { return m_uid != ::geteuid(); }
    // How the target differs from when it was planted (its bytes, owner, mode, inode, or its
    // being gone); empty when it does not.
    std::string targetChanges() const;

private:
    std::filesystem::path m_link;
    std::filesystem::path m_target;
    std::string m_bytes;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    mode_t m_mode = 0;
    ino_t m_inode = 0;
};

} // namespace dosfs::testing
