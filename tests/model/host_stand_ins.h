// What the pure pieces get from the host, stood in for the tests and
// fuzzers that run them without one: an allocator that checks every size
// it is given back, counts what is held and can be told to fail, and
// symbols, one record per text for ever, as the host keeps them.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include <m_pd.h>

#include "pointstore.h"

namespace hoststandins {

// Every allocation with its size; a size given back that differs from the
// one held fails the owner's check. After fail_after more allocations,
// each one fails.
struct Allocations {
    std::map<void *, size_t> held;
    size_t bytes = 0;
    bool bad = false;
    size_t fail_after = (size_t)-1;

    static Allocations *&current()
    {
        static Allocations *a = nullptr;
        return a;
    }
    static void *get(size_t n)
    {
        Allocations *a = current();
        if (a->fail_after == 0) return nullptr;
        a->fail_after--;
        void *p = calloc(n ? n : 1, 1);
        a->held[p] = n;
        a->bytes += n;
        return p;
    }
    static void *resize(void *p, size_t oldn, size_t newn)
    {
        Allocations *a = current();
        if (a->fail_after == 0) return nullptr;
        a->fail_after--;
        auto it = a->held.find(p);
        if (it == a->held.end() || it->second != oldn) a->bad = true;
        if (it != a->held.end()) a->held.erase(it);
        void *q = realloc(p, newn ? newn : 1);
        if (newn > oldn) memset((char *)q + oldn, 0, newn - oldn);
        a->held[q] = newn;
        a->bytes += newn - oldn;
        return q;
    }
    static void release(void *p, size_t n)
    {
        Allocations *a = current();
        auto it = a->held.find(p);
        if (it == a->held.end() || it->second != n) a->bad = true;
        if (it != a->held.end()) {
            a->bytes -= it->second;
            a->held.erase(it);
        }
        free(p);
    }
    t_store_alloc alloc()
    {
        current() = this;
        return {get, resize, release};
    }
};

// Symbols as the host holds them: one record per text, for ever.
struct Symbols {
    std::map<std::string, t_symbol *> made;
    ~Symbols()
    {
        for (auto &kv : made) {
            free((void *)kv.second->s_name);
            delete kv.second;
        }
    }
    t_symbol *get(const std::string &text)
    {
        auto it = made.find(text);
        if (it != made.end()) return it->second;
        t_symbol *s = new t_symbol();
        s->s_name = strdup(text.c_str());
        made[text] = s;
        return s;
    }
};

}  // namespace hoststandins
