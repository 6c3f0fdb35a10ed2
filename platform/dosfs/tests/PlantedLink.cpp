#include "PlantedLink.h"

#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dosfs::testing {

namespace {

std::string contentsOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

PlantedLink::PlantedLink(const fs::path &link, const fs::path &target, mode_t mode)
    : link_(link)
    , target_(target)
    , bytes_("someone else's file at " + target.string() + "\n")
{
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes_;
    if (::chmod(target.c_str(), mode) != 0)
        throw std::runtime_error("chmod failed");
    if (::geteuid() == 0) {
        if (const passwd *nobody = ::getpwnam("nobody"); nobody && ::chown(target.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            throw std::runtime_error("chown failed");
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        throw std::runtime_error("stat failed");
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    mode_ = st.st_mode & 07777;
    inode_ = st.st_ino;
    fs::create_symlink(target, link);
}

std::string PlantedLink::targetChanges() const
{
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0)
        return "the target is gone";
    std::ostringstream changes;
    if (st.st_ino != inode_)
        changes << "another file in the target's place; ";
    if (st.st_uid != uid_ || st.st_gid != gid_)
        changes << "owner " << st.st_uid << ":" << st.st_gid << " instead of " << uid_ << ":" << gid_ << "; ";
    if ((st.st_mode & 07777) != mode_)
        changes << "mode " << std::oct << (st.st_mode & 07777) << " instead of " << mode_ << std::dec << "; ";
    if (const std::string now = contentsOf(target_); now != bytes_)
        changes << "its bytes are now \"" << now.substr(0, 60) << "\"";
    return changes.str();
}

} // namespace dosfs::testing
