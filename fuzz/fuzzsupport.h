#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

// What the fuzz targets share: the check that stops the run on a broken
// promise, and the reader that takes the input apart.

// Aborts, naming the line and the condition, so that libFuzzer keeps the
// input; unlike assert() it holds in every build type.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Reads a fuzz input front to back as little-endian integers. Reading past
// the end gives zeros, so every input, however short, is a valid one.
class ByteReader
{
public:
    ByteReader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }

    template <typename T>
    T read()
    {
        static_assert(std::is_integral_v<T>);
        std::make_unsigned_t<T> value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= std::make_unsigned_t<T>(byte()) << (8 * i);
        return static_cast<T>(value);
    }

    std::string readString(std::size_t length)
    {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>(byte()));
        return text;
    }

private:
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : (++m_pos, 0); }

    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
