// A plain second reading of the picking rules, for the unit tests and the
// fuzzer of the index: the dictionary as a list in order, positions read
// back from their "%f" text with the C library, every entry tested and
// measured, the best sorted out. Also an allocator that checks every size
// it is given back and counts what is held.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pick_index.h"
#include "pick_walk.h"

namespace pickmodel {

inline double gui_number(t_float f)
{
    char buf[400];
    snprintf(buf, sizeof buf, "%f", (double)f);
    return strtod(buf, nullptr);
}

struct Entry {
    t_symbol *sym;
    bool number = false;
    t_float num = 0;
    bool positioned = false;
    t_float x = 0, y = 0;
    bool has_size = false, has_class = false;
    double size = 0;
    int cls = 0;
};

struct Model {
    std::vector<Entry> entries;
    std::vector<t_symbol *> lit;  // the highlight list
    bool load_styled = false;
    double load_size = 0;
    int load_class = 0;

    long find(t_symbol *s) const
    {
        for (size_t i = 0; i < entries.size(); i++)
            if (entries[i].sym == s) return (long)i;
        return -1;
    }
    void reset()
    {
        entries.clear();
        load_styled = false;
    }
    void load_style(double size, int cls)
    {
        load_styled = true;
        load_size = size;
        load_class = cls;
    }
    void load_row(t_symbol *s, bool number, t_float num, t_float x, t_float y)
    {
        long i = find(s);
        if (i < 0) {
            entries.push_back({s, number, num});
            i = (long)entries.size() - 1;
        }
        entries[i].positioned = true;
        entries[i].x = x;
        entries[i].y = y;
        entries[i].has_size = entries[i].has_class = load_styled;
        entries[i].size = load_styled ? load_size : 0;
        entries[i].cls = load_styled ? load_class : 0;
    }
    Entry &find_or_add(t_symbol *s)
    {
        long i = find(s);
        if (i >= 0) return entries[i];
        entries.push_back({s});
        return entries.back();
    }
    void set_size(t_symbol *s, double size)
    {
        Entry &e = find_or_add(s);
        e.has_size = true;
        e.size = size;
    }
    void set_class(t_symbol *s, int cls)
    {
        Entry &e = find_or_add(s);
        e.has_class = true;
        e.cls = cls;
    }
    // highlight's Tcl: "/ 3" for each of the last list, "* 3" for each named
    void unhighlight()
    {
        for (t_symbol *s : lit) {
            long i = find(s);
            if (i >= 0 && entries[i].has_size) entries[i].size = entries[i].size / 3;
        }
        lit.clear();
    }
    void highlight(const std::vector<t_symbol *> &names)
    {
        for (t_symbol *s : names) {
            long i = find(s);
            if (i < 0 || !entries[i].has_size) continue;
            lit.push_back(s);
            entries[i].size = entries[i].size * 3;
        }
    }

    // The GUI's walk for entry i, each of Tcl's steps failing on a NaN
    // result: the fill, with the corners, or -1.
    int place(size_t i, const t_pick_view &v, double box[4]) const
    {
        const Entry &e = entries[i];
        if (!e.positioned || !e.has_size || !e.has_class) return -1;
        double d = gui_number(e.x) - v.v_xmin;
        if (d != d) return -1;
        double sx = d / v.v_xspan;
        if (sx != sx) return -1;
        d = gui_number(e.y) - v.v_ymin;
        if (d != d) return -1;
        double sy = d / v.v_yspan;
        if (sy != sy) return -1;
        double r = v.v_scale * e.size;
        if (r != r) return -1;
        r = r * 0.5;
        if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) return -1;
        double w = (double)v.v_width, h = (double)v.v_height;
        double px = sx * w;
        px = (double)v.v_left + px;
        double oy = 1.0 - sy;
        double py = oy * h;
        py = (double)v.v_top + py;
        box[0] = px - r;
        box[1] = py - r;
        box[2] = px + r;
        box[3] = py + r;
        return e.cls;
    }
    void set_position(t_symbol *s, t_float x, t_float y)
    {
        long i = find(s);
        if (i < 0) {
            entries.push_back({s});
            i = (long)entries.size() - 1;
        }
        entries[i].positioned = true;
        entries[i].x = x;
        entries[i].y = y;
    }
    void touch(t_symbol *s)
    {
        if (find(s) < 0) entries.push_back({s});
    }

    // The walk's test and the plot's distance, entry by entry.
    std::vector<t_pick_hit> nearest(const t_pick_query &q, size_t k) const
    {
        std::vector<t_pick_hit> all;
        if (!(q.q_x - q.q_x == 0) || !(q.q_y - q.q_y == 0)) return all;
        for (size_t i = 0; i < entries.size(); i++) {
            const Entry &e = entries[i];
            if (!e.positioned) continue;
            double x = gui_number(e.x), y = gui_number(e.y);
            double sx = (x - q.q_xmin) / q.q_xspan, sy = (y - q.q_ymin) / q.q_yspan;
            if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) continue;
            double dx = (x - q.q_x) / q.q_xspan * q.q_width;
            double dy = (y - q.q_y) / q.q_yspan * q.q_height;
            all.push_back({dx * dx + dy * dy, (uint32_t)i});
        }
        std::stable_sort(all.begin(), all.end(), [](const t_pick_hit &a, const t_pick_hit &b) {
            return a.h_dist < b.h_dist;
        });
        if (all.size() > k) all.resize(k);
        return all;
    }
};

// The ranges as the GUI reads them from the object's fields.
inline t_pick_query query(t_float x, t_float y, t_float xmin, t_float xspan, t_float ymin,
                          t_float yspan, int width, int height)
{
    return {x, y, gui_number(xmin), gui_number(xspan), gui_number(ymin), gui_number(yspan),
            (double)width, (double)height};
}

// Every allocation with its size; a size given back that differs from the
// one held fails the owner's check.
struct Allocations {
    std::map<void *, size_t> held;
    size_t bytes = 0;
    bool bad = false;
    size_t fail_after = (size_t)-1;  // allocations before one fails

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
    t_pick_alloc alloc()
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

}  // namespace pickmodel
