// Reads a fuzzer's input as a stream of small choices; past the end every
// read gives zeros, so every input decodes to something.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

struct FuzzInput {
    const uint8_t *data;
    size_t size;
    size_t pos = 0;

    bool done() const { return pos >= size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    float raw_float()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; i++) bits = bits << 8 | byte();
        float f;
        memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A length byte and that many bytes, without zeros (a symbol's text
    // ends at the first zero).
    std::string text()
    {
        size_t n = byte();
        std::string s;
        while (n-- && !done()) {
            uint8_t c = byte();
            if (c) s += (char)c;
        }
        return s;
    }
};
