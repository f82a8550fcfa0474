// Base64 text written in bounded pieces (base64.h).
#include "base64.h"

#include <string.h>

static constexpr char digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two characters for each 12 bits, so that three bytes take two look-ups.
struct t_pairs {
    char p[4096][2];
};

static constexpr t_pairs make_pairs()
{
    t_pairs t{};
    for (int i = 0; i < 4096; i++) {
        t.p[i][0] = digits[i >> 6];
        t.p[i][1] = digits[i & 63];
    }
    return t;
}

static constexpr t_pairs pairs = make_pairs();

static inline void put_group(char *o, uint32_t u)
{
    memcpy(o, pairs.p[u >> 12], 2);
    memcpy(o + 2, pairs.p[u & 0xfff], 2);
}

void b64_start(t_b64 *b, char *out, size_t room)
{
    b->b_nwait = 0;
    b64_piece(b, out, room);
}

void b64_piece(t_b64 *b, char *out, size_t room)
{
    b->b_out = out;
    b->b_room = room;
    b->b_len = 0;
}

// Encodes n bytes after those that wait; the caller made sure that the
// groups they complete fit.
static void put_bytes(t_b64 *b, const uint8_t *s, size_t n)
{
    char *o = b->b_out + b->b_len;
    if (b->b_nwait) {
        uint8_t t[3] = {b->b_wait[0], b->b_wait[1], 0};
        int k = b->b_nwait;
        while (k < 3 && n) {
            t[k++] = *s++;
            n--;
        }
        if (k < 3) {
            b->b_wait[0] = t[0];
            b->b_wait[1] = t[1];
            b->b_nwait = k;
            return;
        }
        put_group(o, (uint32_t)t[0] << 16 | (uint32_t)t[1] << 8 | t[2]);
        o += 4;
    }
    for (; n >= 3; n -= 3, s += 3, o += 4)
        put_group(o, (uint32_t)s[0] << 16 | (uint32_t)s[1] << 8 | s[2]);
    b->b_nwait = (int)n;
    if (n > 0) b->b_wait[0] = s[0];
    if (n > 1) b->b_wait[1] = s[1];
    b->b_len = (size_t)(o - b->b_out);
}

// How many elements of size bytes complete groups that fit in the room left.
static size_t fitting(const t_b64 *b, size_t size, size_t n)
{
    size_t groups = (b->b_room - b->b_len) / 4;
    size_t k = (3 * groups + 2 - (size_t)b->b_nwait) / size;
    return k < n ? k : n;
}

// The elements' little-endian bytes: on a big-endian machine each element
// reversed, a few at a time.
static size_t put_elements(t_b64 *b, const void *v, size_t size, size_t n)
{
    size_t k = fitting(b, size, n);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const uint8_t *s = (const uint8_t *)v;
    uint8_t buf[64 * 8];
    size_t per = sizeof buf / size;
    for (size_t done = 0; done < k;) {
        size_t m = k - done < per ? k - done : per;
        for (size_t j = 0; j < m; j++)
            for (size_t c = 0; c < size; c++)
                buf[j * size + c] = s[(done + j) * size + size - 1 - c];
        put_bytes(b, buf, m * size);
        done += m;
    }
#else
    put_bytes(b, (const uint8_t *)v, k * size);
#endif
    return k;
}

size_t b64_doubles(t_b64 *b, const double *v, size_t n) { return put_elements(b, v, 8, n); }
size_t b64_u32(t_b64 *b, const uint32_t *v, size_t n) { return put_elements(b, v, 4, n); }
size_t b64_u8(t_b64 *b, const uint8_t *v, size_t n) { return put_elements(b, v, 1, n); }

int b64_end(t_b64 *b)
{
    if (!b->b_nwait) return 1;
    if (b->b_room - b->b_len < 4) return 0;
    uint32_t u = (uint32_t)b->b_wait[0] << 16 | (b->b_nwait > 1 ? (uint32_t)b->b_wait[1] << 8 : 0);
    char *o = b->b_out + b->b_len;
    put_group(o, u);
    o[3] = '=';
    if (b->b_nwait == 1) o[2] = '=';
    b->b_len += 4;
    b->b_nwait = 0;
    return 1;
}
