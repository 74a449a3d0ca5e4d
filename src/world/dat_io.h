#pragma once
// Little-endian field-by-field writing and bounded reading of the world's
// ".dat" files. The writer puts every field in a fixed order with pointer
// slots and padding as zeros, so the same data always gives the same bytes.
// The reader knows how many bytes are left and never reads past them;
// counts read from a file are checked against that before anything is
// allocated for them.
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct dat_writer {
    FILE *file = nullptr;
    bool ok = true;
    void bytes(const void *data, size_t size);
    void u8(uint8_t value);
    void i16(int16_t value);
    void i32(int32_t value);
    void f32(float value);
    void zeros(size_t count);
    // A fixed text field of `width` bytes: the text, then zeros.
    void text(const char *value, size_t width);
};

struct dat_reader {
    FILE *file = nullptr;
    int64_t remaining = 0; // bytes not yet read
    bool ok = true;        // false after the first short read
    // Measures the file from its current position to the end.
    explicit dat_reader(FILE *f);
    bool bytes(void *data, size_t size);
    uint8_t u8();
    int16_t i16();
    int32_t i32();
    float f32();
    void skip(size_t count);
    // A fixed text field of `width` bytes, always terminated in `out`.
    void text(char *out, size_t width);
    // True when count records of `size` bytes each are still in the file.
    bool holds(int64_t count, int64_t size) const;
};

// Writes "<file_name>" in the project folder through a temporary file: the
// count, then each record by `append`. A message names the file when it
// cannot be written, and what was there before stays.
bool WORLD_write_dat_file(const char *file_name, int count, void (*append)(int index, dat_writer &out));
