/*
 * Writes a target file and a symbolic link to it, then later reports how the target has changed.
 * The constructor sets mode and owner, records what stat() returns, and creates the link last;
 * targetChanges() compares a fresh look at the target with that record.
 */
#include "dosfs/tests/PlantedLink.h"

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
    : m_link(link)
    , m_target(target)
    , m_bytes("someone else's file at " + target.string() + "\n")
{
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary | std::ios::trunc) << m_bytes;
    if (::chmod(target.c_str(), mode) != 0)
        throw std::runtime_error("chmod failed");
    // Giving a file away needs root. Without an account called "nobody" the target keeps the
    // test's own user, and ownedByAnother() is then false.
    if (::geteuid() == 0) {
        if (const passwd *nobody = ::getpwnam("nobody"); nobody && ::chown(target.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            throw std::runtime_error("chown failed");
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        throw std::runtime_error("stat failed");
    m_uid = st.st_uid;
    m_gid = st.st_gid;
    m_mode = st.st_mode & 07777;
    m_inode = st.st_ino;
    fs::create_symlink(target, link);
}

std::string PlantedLink::targetChanges() const
{
    struct stat st {};
    // lstat() does not follow links, so a link put in the target's place is seen as itself, with
    // an inode of its own.
    if (::lstat(m_target.c_str(), &st) != 0)
        return "the target is gone";
    std::ostringstream changes;
    if (st.st_ino != m_inode)
        changes << "another file in the target's place; ";
    if (st.st_uid != m_uid || st.st_gid != m_gid)
        changes << "owner " << st.st_uid << ":" << st.st_gid << " instead of " << m_uid << ":" << m_gid << "; ";
    // The stream stays octal until std::dec, so mode 0640 is printed as 640.
    if ((st.st_mode & 07777) != m_mode)
        changes << "mode " << std::oct << (st.st_mode & 07777) << " instead of " << m_mode << std::dec << "; ";
    if (const std::string now = contentsOf(m_target); now != m_bytes)
        changes << "its bytes are now \"" << now.substr(0, 60) << "\"";
    return changes.str();
}

} // namespace dosfs::testing
