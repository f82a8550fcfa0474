// Reads what llvm-objdump does not tell of a Mach-O file (thin or fat),
// for each CPU slice:
//   slice ARCH
//   bind KIND SYMBOL weak|strong     every entry of the bind, lazy-bind and
//                                    weak-bind streams (KIND: bind, lazy,
//                                    weak), with its weak-import flag
//   signature adhoc PAGES IDENTIFIER  an ad-hoc code signature whose every
//                                    page hash matches the file
//   signature none                   no signature
//   signature bad REASON             one that does not hold
// Apple silicon runs no code whose signature is missing or does not match,
// and dyld leaves a missing symbol unbound only where the binding carries
// the weak-import flag; both are checked here because nothing can run the
// plug-in on a Mac. Exits 1 on a file it cannot read as Mach-O.
//   macho_check FILE
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// --- SHA-256 (FIPS 180-4), for the page hashes of the code directory -----

struct Sha256 {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char block[64];
    size_t used = 0;
    uint64_t bits = 0;

    static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void compress(const unsigned char* p)
    {
        static const uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
            0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
            0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
            0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
            0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
            0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
            0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
            0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
            0xc67178f2};
        uint32_t w[64];
        for (int i = 0; i < 16; i++)
            w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 |
                   uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
        for (int i = 16; i < 64; i++) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; i++) {
            uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                          k[i] + w[i];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }

    void add(const unsigned char* p, size_t n)
    {
        bits += uint64_t(n) * 8;
        while (n--) {
            block[used++] = *p++;
            if (used == 64) compress(block), used = 0;
        }
    }

    Bytes digest()
    {
        uint64_t total = bits;
        unsigned char pad = 0x80;
        add(&pad, 1);
        unsigned char zero = 0;
        while (used != 56) add(&zero, 1);
        unsigned char len[8];
        for (int i = 0; i < 8; i++) len[i] = (unsigned char)(total >> (56 - 8 * i));
        add(len, 8);
        Bytes out(32);
        for (int i = 0; i < 32; i++) out[i] = (unsigned char)(h[i / 4] >> (24 - 8 * (i % 4)));
        return out;
    }
};

// --- reading the file -------------------------------------------------

uint32_t le32(const Bytes& b, size_t at)
{
    if (at + 4 > b.size()) return 0;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

uint32_t be32(const Bytes& b, size_t at)
{
    if (at + 4 > b.size()) return 0;
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           b[at + 3];
}

const char* arch_name(uint32_t cputype)
{
    switch (cputype) {
    case 0x01000007: return "x86_64";
    case 0x0100000c: return "arm64";
    default: return "unknown";
    }
}

uint64_t uleb(const Bytes& b, size_t& at, size_t end)
{
    uint64_t v = 0;
    int shift = 0;
    while (at < end) {
        unsigned char c = b[at++];
        if (shift < 64) v |= uint64_t(c & 0x7f) << shift;
        shift += 7;
        if (!(c & 0x80)) break;
    }
    return v;
}

// Every symbol a bind stream binds, with the weak-import flag in force
// when it is bound (the opcodes of dyld's compressed binding info).
void print_binds(const Bytes& b, size_t off, size_t size, const char* kind)
{
    size_t at = off, end = off + size;
    if (end > b.size()) {
        std::printf("bind %s ? bad\n", kind);
        return;
    }
    std::string symbol;
    bool weak = false;
    auto emit = [&] {
        std::printf("bind %s %s %s\n", kind, symbol.c_str(), weak ? "weak" : "strong");
    };
    while (at < end) {
        unsigned char byte = b[at++];
        unsigned op = byte & 0xf0, imm = byte & 0x0f;
        switch (op) {
        case 0x00:  // DONE: ends a lazy entry, and the others' stream
            if (std::strcmp(kind, "lazy") != 0) return;
            break;
        case 0x10: case 0x30: case 0x50: break;  // dylib ordinal, type
        case 0x20: uleb(b, at, end); break;      // dylib ordinal, ULEB
        case 0x40:                               // symbol name and flags
            symbol.clear();
            while (at < end && b[at]) symbol += char(b[at++]);
            at++;
            weak = imm & 0x1;
            break;
        case 0x60: uleb(b, at, end); break;  // addend (SLEB: same length)
        case 0x70: uleb(b, at, end); break;  // segment and offset
        case 0x80: uleb(b, at, end); break;  // add to the address
        case 0x90: emit(); break;
        case 0xa0: emit(), uleb(b, at, end); break;
        case 0xb0: emit(); break;
        case 0xc0: {
            uint64_t count = uleb(b, at, end);
            uleb(b, at, end);
            for (uint64_t i = 0; i < count && i < 1u << 20; i++) emit();
            break;
        }
        default: std::printf("bind %s ? bad opcode 0x%02x\n", kind, byte); return;
        }
    }
}

// The code signature of one slice: a superblob whose code directory hashes
// each page of the slice up to the signature, the way the kernel checks it.
void print_signature(const Bytes& s, uint32_t dataoff, uint32_t datasize)
{
    if (!dataoff) {
        std::printf("signature none\n");
        return;
    }
    if (uint64_t(dataoff) + datasize > s.size()) {
        std::printf("signature bad outside the file\n");
        return;
    }
    Bytes blob(s.begin() + dataoff, s.begin() + dataoff + datasize);
    if (be32(blob, 0) != 0xfade0cc0) {
        std::printf("signature bad no embedded signature superblob\n");
        return;
    }
    uint32_t count = be32(blob, 8);
    size_t cd = 0;
    for (uint32_t i = 0; i < count; i++)
        if (be32(blob, 12 + 8 * i) == 0) cd = be32(blob, 16 + 8 * i);
    if (!cd || be32(blob, cd) != 0xfade0c02) {
        std::printf("signature bad no code directory\n");
        return;
    }
    uint32_t flags = be32(blob, cd + 12), hash_offset = be32(blob, cd + 16),
             ident_offset = be32(blob, cd + 20), special = be32(blob, cd + 24),
             slots = be32(blob, cd + 28), limit = be32(blob, cd + 32);
    unsigned hash_size = blob[cd + 36], hash_type = blob[cd + 37], page_log = blob[cd + 39];
    std::string ident;
    for (size_t i = cd + ident_offset; i < blob.size() && blob[i]; i++) ident += char(blob[i]);
    if (!(flags & 0x2)) {
        std::printf("signature bad not ad-hoc (flags 0x%x)\n", flags);
        return;
    }
    if (hash_type != 2 || hash_size != 32) {
        std::printf("signature bad hash type %u size %u, not SHA-256\n", hash_type, hash_size);
        return;
    }
    if (special != 0) {
        std::printf("signature bad %u special slots unchecked\n", special);
        return;
    }
    if (limit != dataoff) {
        std::printf("signature bad covers %u bytes, the signature starts at %u\n", limit, dataoff);
        return;
    }
    size_t page = size_t(1) << page_log;
    if (page_log == 0 || slots != (limit + page - 1) / page) {
        std::printf("signature bad %u slots for %u bytes in pages of %zu\n", slots, limit, page);
        return;
    }
    for (uint32_t i = 0; i < slots; i++) {
        size_t from = size_t(i) * page, n = std::min(page, size_t(limit) - from);
        Sha256 h;
        h.add(s.data() + from, n);
        Bytes d = h.digest();
        size_t at = cd + hash_offset + size_t(i) * 32;
        if (at + 32 > blob.size() || std::memcmp(d.data(), blob.data() + at, 32) != 0) {
            std::printf("signature bad page %u does not match its hash\n", i);
            return;
        }
    }
    std::printf("signature adhoc %u %s\n", slots, ident.c_str());
}

bool check_slice(const Bytes& s)
{
    if (le32(s, 0) != 0xfeedfacf) return false;
    std::printf("slice %s\n", arch_name(le32(s, 4)));
    uint32_t ncmds = le32(s, 16);
    size_t at = 32;
    uint32_t sig_off = 0, sig_size = 0;
    uint32_t bind[6] = {0, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < ncmds && at + 8 <= s.size(); i++) {
        uint32_t cmd = le32(s, at), size = le32(s, at + 4);
        if (cmd == 0x1d) sig_off = le32(s, at + 8), sig_size = le32(s, at + 12);
        if (cmd == 0x22 || cmd == 0x80000022) {
            bind[0] = le32(s, at + 16), bind[1] = le32(s, at + 20);  // bind
            bind[2] = le32(s, at + 24), bind[3] = le32(s, at + 28);  // weak bind
            bind[4] = le32(s, at + 32), bind[5] = le32(s, at + 36);  // lazy bind
        }
        if (size < 8) break;
        at += size;
    }
    print_binds(s, bind[0], bind[1], "bind");
    print_binds(s, bind[2], bind[3], "weak");
    print_binds(s, bind[4], bind[5], "lazy");
    print_signature(s, sig_off, sig_size);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: macho_check FILE\n");
        return 2;
    }
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    Bytes b;
    unsigned char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    if (be32(b, 0) == 0xcafebabe) {
        uint32_t n = be32(b, 4);
        for (uint32_t i = 0; i < n; i++) {
            uint32_t off = be32(b, 8 + 20 * i + 8), size = be32(b, 8 + 20 * i + 12);
            if (uint64_t(off) + size > b.size()) return 1;
            Bytes s(b.begin() + off, b.begin() + off + size);
            if (!check_slice(s)) return 1;
        }
        return 0;
    }
    return check_slice(b) ? 0 : 1;
}
