/*
 * Wraps a PhysicsFS file as a read-only SDL_RWops. PHYSFSRWOPS_openRead opens the archive entry,
 * keeps its handle in the stream's private data and installs callbacks that pass size, seek and
 * read on to PhysicsFS. Closing through SDL closes the handle and frees the stream together.
 */
#include "storage/physfs_rwops.h"

#include <SDL.h>
#include <physfs.h>

namespace {
PHYSFS_File *handle_of(SDL_RWops *stream) { return static_cast<PHYSFS_File *>(stream->hidden.unknown.data1); }

Sint64 stream_size(SDL_RWops *stream) { return PHYSFS_fileLength(handle_of(stream)); }

Sint64 stream_seek(SDL_RWops *stream, Sint64 offset, int whence)
{
    PHYSFS_File *file = handle_of(stream);
    Sint64 target = offset;
    // Every seek becomes an absolute position, because PHYSFS_seek only seeks from the start of
    // the entry.
    if (whence == RW_SEEK_CUR) target = PHYSFS_tell(file) + offset;
    else if (whence == RW_SEEK_END) {
        Sint64 length = PHYSFS_fileLength(file);
        if (length < 0) return SDL_SetError("Cannot seek from the end of this archive entry");
        target = length + offset;
    }
    if (target < 0) return SDL_SetError("Seek before the start of an archive entry");
    if (!PHYSFS_seek(file, (PHYSFS_uint64)target)) return SDL_SetError("Archive seek failed");
    return target;
}

size_t stream_read(SDL_RWops *stream, void *buffer, size_t size, size_t count)
{
    if (size == 0 || count == 0) return 0;
    PHYSFS_sint64 got = PHYSFS_readBytes(handle_of(stream), buffer, (PHYSFS_uint64)size * count);
    if (got <= 0) return 0;
    // Only whole items are counted: with size 4 and 38 bytes read, 9 items are reported.
    return (size_t)got / size;
}

size_t stream_write(SDL_RWops *, const void *, size_t, size_t)
{
    SDL_SetError("Archive streams are read-only");
    return 0;
}

int stream_close(SDL_RWops *stream)
{
    int ok = PHYSFS_close(handle_of(stream));
    // The stream is freed even when PhysicsFS fails to close the handle.
    SDL_FreeRW(stream);
    return ok ? 0 : -1;
}
} // namespace

SDL_RWops *PHYSFSRWOPS_openRead(const char *archive_name)
{
    PHYSFS_File *file = PHYSFS_openRead(archive_name);
    if (!file) return nullptr;
    SDL_RWops *stream = SDL_AllocRW();
    if (!stream) {
        PHYSFS_close(file);
        return nullptr;
    }
    stream->size = stream_size;
    stream->seek = stream_seek;
    stream->read = stream_read;
    stream->write = stream_write;
    stream->close = stream_close;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = file;
    return stream;
}
