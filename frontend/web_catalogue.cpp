// The message catalogues on the web pages. Emscripten's C library reads a catalogue with
// __map_file, which its JavaScript library (3.1.6, Debian 12's) defines to fail with -1
// instead of a null pointer, so that gettext reads from address -1 and traps. This
// definition, linked into the web programs instead, reads the file into memory; a
// catalogue is read once and kept for the program's life.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" const unsigned char* __map_file(const char* path, std::size_t* size) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    unsigned char* bytes = nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        bytes = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(length)));
        if (bytes && std::fread(bytes, 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length)) {
            std::free(bytes);
            bytes = nullptr;
        }
    }
    std::fclose(file);
    if (bytes) *size = static_cast<std::size_t>(length);
    return bytes;
}
