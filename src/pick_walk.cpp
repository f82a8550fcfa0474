// The GUI's walk on the plug-in's copy, and base64 text (pick_walk.h).
#include "pick_walk.h"

#include <string.h>

// --- the walk ------------------------------------------------------------

int pick_place(const t_pick *p, uint32_t i, const t_pick_view *v, double box[4])
{
    const t_pick_entry *e = &p->p_entry[i];
    if (!pick_entry_is_positioned(e) || !p->p_style) return -1;
    const t_pick_style *s = &p->p_style[pick_style_of(p, i)];
    if (s->s_keys != (PICK_HAS_SIZE | PICK_HAS_CLASS)) return -1;
    double sx = (pick_value(e->e_x) - v->v_xmin) / v->v_xspan;
    double sy = (pick_value(e->e_y) - v->v_ymin) / v->v_yspan;
    double r = v->v_scale * s->s_size * 0.5;
    // a NaN anywhere was an error in one of Tcl's steps; a NaN sx or sy
    // fails the test below as well
    if (r != r) return -1;
    if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) return -1;
    double px = (double)v->v_left + sx * (double)v->v_width;
    double py = (double)v->v_top + (1.0 - sy) * (double)v->v_height;
    box[0] = px - r;
    box[1] = py - r;
    box[2] = px + r;
    box[3] = py + r;
    return s->s_class;
}

uint32_t pick_walk(const t_pick *p, const t_pick_view *v, uint32_t *from, uint32_t room,
                   double *box, uint32_t *entry, uint8_t *fill)
{
    uint32_t i = *from, n = 0;
    for (; i < p->p_n && n < room; i++) {
        int c = pick_place(p, i, v, box + 4 * n);
        if (c < 0) continue;
        entry[n] = i;
        fill[n] = (uint8_t)c;
        n++;
    }
    *from = i;
    return n;
}

// --- base64 --------------------------------------------------------------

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
