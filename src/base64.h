// Base64 of little-endian numbers, a pure piece: no host calls, no memory
// taken. The GUI turns the text back into the same numbers with "binary
// decode base64" and "binary scan" (q* for doubles, iu* for 32-bit and cu*
// for 8-bit unsigned integers), without reading any number from text.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Base64 text written in pieces into bounded buffers. Each call encodes
// whole elements, as many as complete groups of four characters fit in the
// room left (bytes of the last element that do not complete a group wait
// for the next call), and returns how many it took; a full piece is sent
// and the writing goes on in a new one with b64_piece. A piece of at least
// 12 characters always takes one more element. b64_end writes the last
// group and padding, at most 4 characters.
struct t_b64 {
    char *b_out;
    size_t b_room, b_len;  // the piece: its size and what is written
    uint8_t b_wait[2];     // bytes that wait for a whole group
    int b_nwait;
};

// The characters n bytes take, padding included.
inline size_t b64_length(size_t n) { return (n + 2) / 3 * 4; }

void b64_start(t_b64 *b, char *out, size_t room);
// Goes on in a new piece; what waits is kept.
void b64_piece(t_b64 *b, char *out, size_t room);
size_t b64_doubles(t_b64 *b, const double *v, size_t n);
size_t b64_u32(t_b64 *b, const uint32_t *v, size_t n);
size_t b64_u8(t_b64 *b, const uint8_t *v, size_t n);
// Returns 0 when the room left is less than the 4 characters it may need.
int b64_end(t_b64 *b);
