// What a plotter's points must be after its messages, kept apart from the
// plug-in: the entries of the point dictionary in their order, each with
// the values of its keys and the order those were first set, and the
// highlight list. The message model (fuzz_model.h) holds one for the GUI's
// dictionary; the tests of the store and of the walk hold one beside the
// store they check.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "number_model.h"

namespace dictmodel {

inline const char* colour_name(int cls)
{
    static const char* const names[8] = {"black",   "red",  "green", "blue",
                                         "yellow", "magenta", "cyan", "orange"};
    return cls >= 0 && cls < 8 ? names[cls] : "?";
}

// One entry: the keys it has, in the order they were first set ('p' for x
// and y, 's' size, 'c' class), and their values.
struct Entry {
    std::string order;
    double x = 0, y = 0;  // t_float values
    double size = 0;      // a t_float's value, or three times one and so on
    int cls = 0;          // index into the colour table
    bool has(char key) const { return order.find(key) != std::string::npos; }
    void set_position(double vx, double vy)
    {
        x = vx;
        y = vy;
        if (!has('p')) order += 'p';
    }
    void set_size(double v)
    {
        size = v;
        if (!has('s')) order += 's';
    }
    void set_class(int c)
    {
        cls = c;
        if (!has('c')) order += 'c';
    }
    // The entry's value as the GUI's dictionary must hold it.
    std::string text(bool host_double) const
    {
        std::string s;
        for (char k : order) {
            if (!s.empty()) s += ' ';
            if (k == 'p')
                s += "x " + numbermodel::shortest_real(x, host_double) + " y " +
                     numbermodel::shortest_real(y, host_double);
            else if (k == 's')
                s += "size " + numbermodel::shortest_value(size, host_double);
            else
                s += std::string("class ") + colour_name(cls);
        }
        return s;
    }
};

struct Dict {
    bool exists = false;
    std::vector<std::string> order;
    std::unordered_map<std::string, Entry> map;
    // the highlight list
    bool lit_exists = false;
    std::vector<std::string> lit;

    // The entry of id, made at the end if it has none.
    Entry& at(const std::string& id)
    {
        exists = true;
        auto it = map.find(id);
        if (it == map.end()) {
            order.push_back(id);
            it = map.emplace(id, Entry()).first;
        }
        return it->second;
    }
    const Entry* find(const std::string& id) const
    {
        auto it = map.find(id);
        return it == map.end() ? nullptr : &it->second;
    }
    long index(const std::string& id) const
    {
        for (size_t i = 0; i < order.size(); i++)
            if (order[i] == id) return (long)i;
        return -1;
    }
    void unset()
    {
        exists = false;
        order.clear();
        map.clear();
    }

    // setpoints: the rows replace every entry; an identifier named twice
    // keeps the place of its first row and the values of its last.
    struct Row {
        std::string id;
        double x, y;
    };
    void load(const std::vector<Row>& rows, double scale)
    {
        unset();
        for (const Row& r : rows) {
            Entry& e = at(r.id);
            e.set_position(r.x, r.y);
            e.set_size(scale);
            e.set_class(0);
        }
    }
    // setpoint, after its size and class are worked out
    void set_point(const std::string& id, double x, double y, double size, int cls)
    {
        Entry& e = at(id);
        e.set_position(x, y);
        e.set_size(size);
        e.set_class(cls);
    }
    // The sizes of the last list divided back, in doubles, skipping
    // entries whose size is gone; then those of the named points that
    // have one tripled, as often as they are named, and listed.
    void unhighlight()
    {
        for (const std::string& id : lit) {
            auto it = map.find(id);
            if (it != map.end() && it->second.has('s')) it->second.size = it->second.size / 3.0;
        }
        lit.clear();
        lit_exists = false;
    }
    void highlight(const std::vector<std::string>& names)
    {
        unhighlight();
        for (const std::string& id : names) {
            auto it = map.find(id);
            if (it == map.end() || !it->second.has('s')) continue;
            lit.push_back(id);
            lit_exists = true;
            it->second.size = it->second.size * 3.0;
        }
    }
    void clear()
    {
        unset();
        lit.clear();
        lit_exists = false;
    }
};

}  // namespace dictmodel
