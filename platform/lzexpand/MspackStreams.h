#pragma once

#include <mspack.h>

namespace lzexpand {

class BufferedInput;
class BufferedOutput;

// An mspack_system over one buffered input and one buffered output. libmspack passes "file names"
// through untouched, so the names handed to the decompressor are inputName() and outputName().
class MspackStreams final
{
public:
    MspackStreams(BufferedInput &input, BufferedOutput &output);
    MspackStreams(const MspackStreams &) = delete;
    MspackStreams &operator=(const MspackStreams &) = delete;

    mspack_system *system() { return &m_system; }
    const char *inputName() const { return reinterpret_cast<const char *>(&m_input); }
    const char *outputName() const { return reinterpret_cast<const char *>(&m_output); }

private:
    struct Stream
    {
        BufferedInput *input;
        BufferedOutput *output;
    };

    static mspack_file *open(mspack_system *self, const char *name, int mode);
    static void close(mspack_file *file);
    static int read(mspack_file *file, void *buffer, int bytes);
    static int write(mspack_file *file, void *buffer, int bytes);
    static int seek(mspack_file *file, off_t offset, int mode);
    static off_t tell(mspack_file *file);
    static void message(mspack_file *file, const char *format, ...);
    static void *alloc(mspack_system *self, size_t bytes);
    static void free(void *pointer);
    static void copy(void *source, void *destination, size_t bytes);

    mspack_system m_system;
    Stream m_input;
    Stream m_output;
};

} // namespace lzexpand
