#pragma once

#include "base/UniqueFd.h"

#include <filesystem>
#include <sys/types.h>

namespace dosfs {

// A file opened through DosFileSystem: an existing file for reading, or a new content for a file
// being created or replaced.
//
// Written content goes to a temporary file in the destination's directory and takes the
// destination's name only in close(), after it has been flushed to disk; until then the old file,
// or no file, stays under that name. A written file that is destroyed or abandon()ed without
// close() leaves nothing behind.
class File final
{
public:
    enum class Mode { Read, Write };

    File(File &&other) noexcept;
    File &operator=(File &&) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File();

    // The system handle, for reading and writing with the host's calls; -1 once closed.
    int handle() const noexcept { return m_fd.get(); }
    bool isOpen() const noexcept { return m_fd.valid(); }
    Mode mode() const noexcept { return m_mode; }
    // Permission bits of the open file (rwx for user, group, others).
    mode_t permissions() const;

    // Read: closes. Write: flushes the content to disk and puts it under the destination's name,
    // replacing what was there. Throws FileError when that fails; the old entry then stays.
    void close();
    // Write: drops the new content and leaves the destination as it was. Read: closes.
    void abandon() noexcept;

private:
    friend class DosFileSystem;
    File(base::UniqueFd fd, Mode mode, std::filesystem::path destination, std::filesystem::path temporary,
         bool anonymous);

    base::UniqueFd m_fd;
    Mode m_mode = Mode::Read;
    std::filesystem::path m_destination;  // Write: the final name
    std::filesystem::path m_temporary;    // Write: named temporary file (empty when anonymous)
    bool m_anonymous = false;             // Write: an unnamed (O_TMPFILE) file, linked in close()
};

} // namespace dosfs
