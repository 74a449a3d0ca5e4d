/*
 * Writes and reads the world's .dat files one field at a time, always little-endian whatever the
 * host's byte order. A writer keeps writing only while ok holds, so one failed fwrite silences
 * every later write and WORLD_write_dat_file learns of it once, at commit. A reader is measured
 * once in its constructor and each read takes from remaining. A short read zero-fills its output
 * and clears ok, so a loader can read a whole record and check ok afterwards.
 */
#include "world/dat_io.h"

#include <cstring>
#include <string>

#include "storage/file_stuff.h"
#include "storage/message_sink.h"
#include "storage/project_files.h"

void dat_writer::bytes(const void *data, size_t size)
{
    // A zero-size write leaves ok alone; after the first failure nothing more reaches the file.
    if (ok && size > 0) ok = fwrite(data, 1, size, file) == size;
}

void dat_writer::u8(uint8_t value) { bytes(&value, 1); }

void dat_writer::i16(int16_t value)
{
    uint16_t u = (uint16_t)value;
    // Low byte first: -2 is 0xfffe and goes out as fe ff.
    unsigned char b[2] = {(unsigned char)(u & 0xff), (unsigned char)(u >> 8)};
    bytes(b, 2);
}

void dat_writer::i32(int32_t value)
{
    uint32_t u = (uint32_t)value;
    unsigned char b[4] = {(unsigned char)(u & 0xff), (unsigned char)((u >> 8) & 0xff),
                          (unsigned char)((u >> 16) & 0xff), (unsigned char)(u >> 24)};
    bytes(b, 4);
}

void dat_writer::f32(float value)
{
    int32_t bits;
    // The float's bits go through i32 so floats share its byte order.
    memcpy(&bits, &value, sizeof bits);
    i32(bits);
}

void dat_writer::zeros(size_t count)
{
    static const unsigned char zero[64] = {};
    while (count > 0) {
        size_t part = count < sizeof zero ? count : sizeof zero;
        bytes(zero, part);
        count -= part;
    }
}

void dat_writer::text(const char *value, size_t width)
{
    size_t length = value ? strnlen(value, width) : 0;
    // At least one zero byte always follows the text: width 64 with 70 characters writes 63 of
    // them and one zero.
    if (length >= width) length = width - 1;
    bytes(value, length);
    zeros(width - length);
}

dat_reader::dat_reader(FILE *f) : file(f)
{
    long start = ftell(file);
    if (start < 0 || fseek(file, 0, SEEK_END) != 0) {
        ok = false;
        return;
    }
    long end = ftell(file);
    if (end < start || fseek(file, start, SEEK_SET) != 0) {
        ok = false;
        return;
    }
    remaining = end - start;
}

bool dat_reader::bytes(void *data, size_t size)
{
    // On failure the output is zeroed, so a caller that ignores the result still gets defined
    // zeros.
    if (!ok || (int64_t)size > remaining || fread(data, 1, size, file) != size) {
        ok = false;
        memset(data, 0, size);
        return false;
    }
    remaining -= (int64_t)size;
    return true;
}

uint8_t dat_reader::u8()
{
    uint8_t value = 0;
    bytes(&value, 1);
    return value;
}

int16_t dat_reader::i16()
{
    unsigned char b[2];
    bytes(b, 2);
    return (int16_t)(uint16_t)(b[0] | (b[1] << 8));
}

int32_t dat_reader::i32()
{
    unsigned char b[4];
    bytes(b, 4);
    return (int32_t)((uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24));
}

float dat_reader::f32()
{
    int32_t bits = i32();
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

void dat_reader::skip(size_t count)
{
    unsigned char scratch[64];
    while (ok && count > 0) {
        size_t part = count < sizeof scratch ? count : sizeof scratch;
        bytes(scratch, part);
        count -= part;
    }
}

void dat_reader::text(char *out, size_t width)
{
    bytes(out, width);
    // The last byte is forced to zero however the field was filled on disk.
    out[width - 1] = '\0';
}

bool dat_reader::holds(int64_t count, int64_t size) const
{
    // Dividing remaining avoids multiplying count by size, which could overflow: 1000 bytes left
    // with 200-byte records holds up to 5.
    return ok && count >= 0 && size >= 0 && (size == 0 || count <= remaining / size);
}

bool WORLD_write_dat_file(const char *file_name, int count, void (*append)(int index, dat_writer &out))
{
    std::string name = MAIN_get_project_filename(file_name, true);
    FILE *file = name.empty() ? nullptr : FILE_open_for_replace(name.c_str(), "wb");
    if (!file) {
        OUTPUT_message_format("Could not save %s!", file_name);
        return false;
    }
    dat_writer out;
    out.file = file;
    out.i32((int32_t)count);
    for (int i = 0; i < count; i++) append(i, out);
    if (!FILE_commit_replace(file, name.c_str(), out.ok)) {
        OUTPUT_message_format("Could not append to %s!", file_name);
        return false;
    }
    return true;
}
