#pragma once
// Plain records written into and read back from the byte strings the undo
// history keeps for level-object edits.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

template <typename T> void EDIT_put_bytes(std::vector<uint8_t> &bytes, const T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// False (and nothing read) when the bytes end first.
template <typename T> bool EDIT_take_bytes(const std::vector<uint8_t> &bytes, size_t &at, T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (at + sizeof value > bytes.size()) return false;
    memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return true;
}
