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

    const std::filesystem::path &link() const { return link_; }
    const std::filesystem::path &target() const { return target_; }
    // Whether the target belongs to another user than the test's.
    bool ownedByAnother() const { return uid_ != ::geteuid(); }
    // How the target differs from when it was planted (its bytes, owner, mode, inode, or its
    // being gone); empty when it does not.
    std::string targetChanges() const;

private:
    std::filesystem::path link_;
    std::filesystem::path target_;
    std::string bytes_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    mode_t mode_ = 0;
    ino_t inode_ = 0;
};

} // namespace dosfs::testing
