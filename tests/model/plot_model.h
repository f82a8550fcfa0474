// The plot's arithmetic and its picking rule, written once for the tests
// (the plug-in's own is view_geometry.h): where a point lies, whether it is
// drawn, its oval's corners, and which drawn points lie nearest a place.
// Every value is a t_float's (a double holding it) or a size the plotter
// keeps as a double, and every step is one IEEE operation in doubles, in
// the order the plug-in takes them; the tests are built with
// -ffp-contract=off, as the plug-in is. The message model, the tests of the
// store and of the walk, the picking tests and the fuzzers all use it.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace plotmodel {

// The box in zoomed pixels, the ranges and the point-size scale.
struct View {
    long long left = 0, top = 0, width = 0, height = 0;
    double xmin = 0, xspan = 1, ymin = 0, yspan = 1, scale = 3;
};

// Where v lies in its range: 0 at the start, 1 at the end.
inline double scaled(double v, double min, double span) { return (v - min) / span; }

inline bool inside(double sx, double sy) { return sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1; }

// Whether a point at (x, y) is drawn, and its oval's corners x1 y1 x2 y2.
inline bool oval(const View& v, double x, double y, double size, double box[4])
{
    double sx = scaled(x, v.xmin, v.xspan), sy = scaled(y, v.ymin, v.yspan);
    if (!inside(sx, sy)) return false;
    double r = v.scale * size * 0.5;
    double px = (double)v.left + sx * (double)v.width;
    double py = (double)v.top + (1.0 - sy) * (double)v.height;
    box[0] = px - r;
    box[1] = py - r;
    box[2] = px + r;
    box[3] = py + r;
    return true;
}

// A query: the place and the plot's unzoomed size.
struct Query {
    double x, y;
    double xmin, xspan, ymin, yspan;
    double width, height;
};

// The squared distance on the plot, in unzoomed pixels.
inline double distance(const Query& q, double x, double y)
{
    double dx = (x - q.x) / q.xspan * q.width;
    double dy = (y - q.y) / q.yspan * q.height;
    return dx * dx + dy * dy;
}

struct Hit {
    double dist;
    size_t index;
};

// The drawn points nearest q, closest first, equal distances in the order
// given: a brute force over every point. A point is (x, y, positioned).
template <class Points, class Get>
std::vector<Hit> nearest(const Query& q, const Points& points, size_t k, Get get)
{
    std::vector<Hit> all;
    if (q.x - q.x != 0 || q.y - q.y != 0) return all;
    for (size_t i = 0; i < points.size(); i++) {
        double x, y;
        if (!get(points[i], &x, &y)) continue;
        if (!inside(scaled(x, q.xmin, q.xspan), scaled(y, q.ymin, q.yspan))) continue;
        all.push_back({distance(q, x, y), i});
    }
    std::stable_sort(all.begin(), all.end(), [](const Hit& a, const Hit& b) { return a.dist < b.dist; });
    if (all.size() > k) all.resize(k);
    return all;
}

// A number of the GUI's dictionary read as the value it was written from:
// the shortest text of a t_float reads back as it with strtof (strtod where
// t_float is a double).
inline double real_of_text(const std::string& text, bool host_double)
{
    return host_double ? strtod(text.c_str(), nullptr) : (double)strtof(text.c_str(), nullptr);
}

}  // namespace plotmodel
