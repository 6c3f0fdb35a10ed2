/*
 * Gives libmspack a table of static callbacks, so that it decodes from a BufferedInput to a
 * BufferedOutput without opening a file. The "name" given to open() is the address of one of the
 * two Stream members; open() returns it as the mspack_file that the other callbacks cast back. The
 * object must therefore stay alive while a decompressor uses it.
 */
#include "lzexpand/MspackStreams.h"

#include "lzexpand/BufferedInput.h"
#include "lzexpand/BufferedOutput.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace lzexpand {

MspackStreams::MspackStreams(BufferedInput &input, BufferedOutput &output)
    : m_system{&MspackStreams::open, &MspackStreams::close, &MspackStreams::read, &MspackStreams::write,
              &MspackStreams::seek, &MspackStreams::tell, &MspackStreams::message, &MspackStreams::alloc,
              &MspackStreams::free, &MspackStreams::copy, nullptr}
    , m_input{&input, nullptr}
    , m_output{nullptr, &output}
{
}

mspack_file *MspackStreams::open(mspack_system *, const char *name, int mode)
{
    auto *stream = reinterpret_cast<Stream *>(const_cast<char *>(name));
    // Each stream opens only in its own direction; other modes, such as update or append, give
    // null.
    const bool wanted = mode == MSPACK_SYS_OPEN_READ ? stream->input != nullptr
                                                      : mode == MSPACK_SYS_OPEN_WRITE && stream->output;
    return wanted ? reinterpret_cast<mspack_file *>(stream) : nullptr;
}

// The streams belong to LZCopy, which flushes and closes them itself.
void MspackStreams::close(mspack_file *) {}

int MspackStreams::read(mspack_file *file, void *buffer, int bytes)
{
    auto *stream = reinterpret_cast<Stream *>(file);
    if (!stream->input || bytes < 0)
        return -1;
    return static_cast<int>(stream->input->read(buffer, static_cast<std::size_t>(bytes)));
}

int MspackStreams::write(mspack_file *file, void *buffer, int bytes)
{
    auto *stream = reinterpret_cast<Stream *>(file);
    if (!stream->output || bytes < 0)
        return -1;
    // Output refused at the length limit also becomes -1, which stops the decoder; expand() then
    // tells it from a real error.
    return stream->output->write(buffer, static_cast<std::size_t>(bytes)) ? bytes : -1;
}

int MspackStreams::seek(mspack_file *file, off_t offset, int mode)
{
    auto *stream = reinterpret_cast<Stream *>(file);
    // libmspack numbers start, current and end 0, 1 and 2; the table maps them to the host's
    // constants.
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!stream->input || mode < 0 || mode > 2)
        return -1;
    return stream->input->seek(offset, whence[mode]) ? 0 : -1;
}

off_t MspackStreams::tell(mspack_file *file)
{
    auto *stream = reinterpret_cast<Stream *>(file);
    return stream->input ? stream->input->tell() : static_cast<off_t>(stream->output->taken());
}

// Diagnostics are dropped; expand() works from the error codes.
void MspackStreams::message(mspack_file *, const char *, ...) {}

void *MspackStreams::alloc(mspack_system *, size_t bytes) { return std::malloc(bytes); }

void MspackStreams::free(void *pointer) { std::free(pointer); }

// libmspack passes the source first, the reverse of memcpy.
void MspackStreams::copy(void *source, void *destination, size_t bytes) { std::memcpy(destination, source, bytes); }

} // namespace lzexpand
