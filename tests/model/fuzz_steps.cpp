/*
 * Makes up random fuzzing steps and writes them out as text. Generator::next() counts its calls
 * and returns either a part of the scheduled big load, an editing step or a message, filled by
 * helper draws that mix plain values with awkward ones. Arguments travel as Atoms that keep their
 * spelling, and value() turns the spelling into the number a host with the float size named in the
 * environment would hold. Step::describe() then renders a step for a reader, while Step::cpp()
 * renders it as a C++ initializer.
 */
#include "fuzz_steps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fuzz {

// True when QPLOT_HOST_CPU begins with "arm", so "arm64" counts and "aarch64" does not. An unset
// variable gives false. The variable is read at the first call only; changing it later has no
// effect.
bool host_is_arm()
{
    static const bool arm = [] {
        const char* cpu = std::getenv("QPLOT_HOST_CPU");
        return cpu && std::string(cpu).compare(0, 3, "arm") == 0;
    }();
    return arm;
}

// Keeps the word as spelled, so "-0" or "1e+30" is not reformatted on the way. Conversion and
// rounding wait until value().
Atom Atom::num(const std::string& word)
{
    Atom a;
    a.kind = Number;
    a.text = word;
    return a;
}

// Stores the three factors unmultiplied, because the result depends on the host's float size and
// may be infinite or NaN. The text field stays unset.
Atom Atom::product(const std::string& x, const std::string& y, const std::string& z)
{
    Atom a;
    a.kind = Product;
    a.fa = x;
    a.fb = y;
    a.fc = z;
    return a;
}

Atom Atom::sym(const std::string& text)
{
    Atom a;
    a.kind = Symbol;
    a.text = text;
    return a;
}

Atom Atom::semi()
{
    Atom a;
    a.kind = Semi;
    return a;
}

Atom Atom::comma()
{
    Atom a;
    a.kind = Comma;
    return a;
}

// The text includes the dollar sign itself, as in "$1". The dollsym() variant is for a dollar
// inside a longer word, as in "p$1".
Atom Atom::dollar(const std::string& text)
{
    Atom a;
    a.kind = Dollar;
    a.text = text;
    return a;
}

Atom Atom::dollsym(const std::string& text)
{
    Atom a;
    a.kind = DollSym;
    a.text = text;
    return a;
}

// Only the exact value "64" selects double; an unset variable or any other value means single
// precision. It is set during static initialization, so static initializers in other source files
// must not rely on it through real() or value().
const bool host_double = [] {
    const char* s = std::getenv("QPLOT_HOST_FLOATSIZE");
    return s && std::string(s) == "64";
}();

// Rounds a double to the host's float size. In single precision 0.1 comes back as about
// 0.10000000149. The volatile store forces the value down to a float, where the compiler might
// otherwise carry extra precision along.
double real(double v)
{
    if (host_double) return v;
    volatile float f = static_cast<float>(v);
    return f;
}

// One operation on two t_floats done in double and then rounded gives the
// t_float result exactly.
double Atom::value() const
{
    // Text that is not a number gives 0 here, as atof() does. Kinds other than Number take the
    // product path below, where unset factors also count as 0.
    if (kind == Number) return real(std::atof(text.c_str()));
    // as [unpack f f f] into two [*]: (a * b) * c in the host's precision
    double a = real(std::atof(fa.c_str()));
    double b = real(std::atof(fb.c_str()));
    double c = real(std::atof(fc.c_str()));
    // Rounds after each multiplication, not just at the end, since the host stores the
    // intermediate result too. With 1e+300, 1e+300 and 0 the first product is infinite at either
    // float size, and infinity times 0 is NaN; with 1 as the last factor it stays infinite.
    double v = real(real(a * b) * c);
    // infinity times 0: the NaN of the host's CPU
    if (v != v && host_is_arm()) return std::nan("");
    // Off ARM a NaN is passed on as this machine's own arithmetic made it, sign bit included,
    // whereas the ARM case above returns the positive one.
    return v;
}

// Tells which atoms cannot be written straight into a message: products, and symbols that are
// empty, hold a newline or exceed 999 bytes. A symbol of 999 bytes still goes directly, one of
// 1000 does not.
bool Atom::needs_building() const
{
    if (kind == Product) return true;
    if (kind != Symbol) return false;
    return text.empty() || text.find('\n') != std::string::npos || text.size() > 999;
}

// Writes the bytes as a C++ string literal. The loop variable is unsigned so that UTF-8 bytes,
// which are 128 and up, do not pass for control characters; they are copied unchanged.
static std::string quote(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 32) {
            char b[8];
            // The two quotes close and reopen the literal, because a hex escape takes in every hex
            // digit after it. Byte 1 followed by "a" becomes \x01""a; without the break it would
            // read as the single escape \x01a. The result is six characters plus the terminator,
            // which fits the buffer.
            std::snprintf(b, sizeof b, "\\x%02x\"\"", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Up to 60 bytes are shown whole. Beyond that the first 40 are shown with the full length, so a
// 2000 byte name ends in "...(2000 bytes)".
static std::string short_text(const std::string& s)
{
    if (s.size() <= 60) return quote(s);
    return quote(s.substr(0, 40)) + "...(" + std::to_string(s.size()) + " bytes)";
}

static std::string describe_atom(const Atom& a)
{
    switch (a.kind) {
    case Atom::Number: return a.text;
    case Atom::Product: return "(" + a.fa + "*" + a.fb + "*" + a.fc + ")";
    case Atom::Symbol: return short_text(a.text);
    case Atom::Semi: return ";";
    case Atom::Comma: return ",";
    case Atom::Dollar:
    case Atom::DollSym: return "$" + short_text(a.text);
    }
    return "?";
}

// Renders an atom as a C++ expression. N, P and S are shorthands that the code receiving the
// output has to define.
static std::string cpp_atom(const Atom& a)
{
    switch (a.kind) {
    case Atom::Number: return "N(\"" + a.text + "\")";
    case Atom::Product: return "P(\"" + a.fa + "\", \"" + a.fb + "\", \"" + a.fc + "\")";
    case Atom::Symbol:
        // Symbols over 60 bytes become a call that takes a length and a character, which keeps the
        // printed line short. The length test also means that reading the first character below is
        // valid.
        if (a.text.size() > 60) {
            // No byte differing from the first means the text is one character repeated, which a
            // count and that character describe completely.
            bool same = a.text.find_first_not_of(a.text[0]) == std::string::npos;
            if (same)
                return "S(std::string(" + std::to_string(a.text.size()) + ", '" +
                       std::string(1, a.text[0]) + "'))";
            return "S(fuzz::long_text(" + std::to_string(a.text.size()) + ", '" +
                   std::string(1, a.text[0]) + "'))";
        }
        return "S(" + quote(a.text) + ")";
    case Atom::Semi: return "Atom::semi()";
    case Atom::Comma: return "Atom::comma()";
    case Atom::Dollar: return "Atom::dollar(" + quote(a.text) + ")";
    case Atom::DollSym: return "Atom::dollsym(" + quote(a.text) + ")";
    }
    return "?";
}

static const char* op_name(Op op)
{
    switch (op) {
    case Op::Msg: return "Msg";
    case Op::LoadText: return "LoadText";
    case Op::Press: return "Press";
    case Op::Hover: return "Hover";
    case Op::Editor: return "Editor";
    case Op::PatchMsg: return "PatchMsg";
    case Op::Move: return "Move";
    case Op::Recreate: return "Recreate";
    case Op::Window: return "Window";
    case Op::DynObj: return "DynObj";
    }
    return "?";
}

std::string Step::describe() const
{
    // Indexed by route, so the order must follow the numeric values of the route constants.
    static const char* const routes[] = {"left inlet", "right inlet", "private name",
                                         "receive name"};
    std::ostringstream o;
    // The same fields mean different things from one operation to the next: n is a key count for
    // Move, open or close for Window, and the way of sending for DynObj.
    switch (op) {
    case Op::Msg:
        o << sel;
        for (const Atom& a : args) o << " " << describe_atom(a);
        o << "  (to the " << routes[route] << ")";
        break;
    case Op::LoadText:
        o << "text " << (text ? "fz_lab" : "fz_pts") << " :=";
        // Generated rows are given only as a number, since they are not held in rows. The atoms
        // that are held follow, cut off after 40.
        if (big) o << " " << big << " generated rows +";
        for (std::size_t i = 0; i < rows.size() && i < 40; i++) o << " " << describe_atom(rows[i]);
        if (rows.size() > 40) o << " ...(" << rows.size() << " atoms)";
        break;
    case Op::Press:
        o << "press at " << x << " " << y;
        for (auto& m : moves) o << ", drag " << m.first << " " << m.second;
        o << ", release";
        break;
    case Op::Hover: o << "pointer moves to " << x << " " << y; break;
    case Op::Editor:
    case Op::PatchMsg:
        o << (op == Op::Editor ? "canvas name: " : "patch: ") << sel;
        for (const Atom& a : args) o << " " << describe_atom(a);
        break;
    case Op::Move: o << "select the box alone, then " << n << " x key " << sel; break;
    case Op::Recreate:
        o << "delete the box in the editor, then [quarn.plotter";
        for (const Atom& a : args) o << " " << describe_atom(a);
        o << "] at " << x << " " << y;
        break;
    case Op::Window: o << (n ? "open the window" : "close the window"); break;
    case Op::DynObj:
        o << (n ? "canvas name: " : "patch: ") << sel << " beside the plotter";
        break;
    }
    return o.str();
}

// Writes the fields by position as a brace initializer, so the order here must match the order of
// Step's members. A member added in the middle has to be added here at the same place.
std::string Step::cpp() const
{
    std::ostringstream o;
    // The selector goes out without escaping, which works because the selectors made here are
    // plain words. One with a quote or backslash would need quote().
    o << "{Op::" << op_name(op) << ", \"" << sel << "\", {";
    for (std::size_t i = 0; i < args.size(); i++) o << (i ? ", " : "") << cpp_atom(args[i]);
    o << "}, " << route << ", " << text << ", {";
    for (std::size_t i = 0; i < rows.size(); i++) o << (i ? ", " : "") << cpp_atom(rows[i]);
    o << "}, " << big << ", " << x << ", " << y << ", " << n << ", {";
    for (std::size_t i = 0; i < moves.size(); i++)
        o << (i ? ", " : "") << "{" << moves[i].first << ", " << moves[i].second << "}";
    o << "}}";
    return o.str();
}

// A long text of printable characters and UTF-8, without backslashes,
// dollars, or anything a text buffer would read as a separator.
std::string long_text(std::size_t n, char seed)
{
    // Several parts are more than one byte long in UTF-8, so the loop below counts bytes, not
    // characters.
    static const char* const parts[] = {"a", "[", "]", "{", "}", "\"", "ü", "x", "日", " "};
    std::string out(1, seed);
    // The sequence depends only on the seed character and the length, so equal arguments give
    // equal text. Unsigned arithmetic wraps on overflow, which makes the large multiplication well
    // defined.
    unsigned k = static_cast<unsigned char>(seed);
    while (out.size() < n) {
        k = k * 1103515245u + 12345u;
        std::string p = parts[(k >> 16) % 10];
        // Makes the length come out at exactly n. With one byte left, the three bytes of "日" would
        // overshoot or have to be cut mid-character, so "z" fills the gap. The seed is placed
        // first in any case, so n of 0 still gives one byte.
        if (out.size() + p.size() > n) p = "z";
        out += p;
    }
    return out;
}

// Identifiers: a few plain ones that many messages share, and a hostile
// pool of Tcl specials, unbalanced braces, white space, UTF-8, numbers
// written as symbols, the empty one, a newline and very long ones.
std::string Generator::identifier()
{
    static const char* const plain[] = {"a", "b", "c", "d", "p1", "p2", "q"};
    static const char* const hostile[] = {
        "[incr ::fz_ran]", "{", "}", "{a", "a}", "}{", "$x", "$tcl_version", "$1",
        "\\", "a\\", "\"", ";", "a;b", "a b", " lead", "trail ", "tab\there", "cr\rhere",
        "nl\nhere", "", "ünï", "日本語", "1", "-0", "1e3", "0x10", "nan", "inf", "%s%d",
        "#x", "-send", "empty", "a,b", ",", "x{y}z", "[", "]", "a]b", "\\n", "\\{", "{*}a",
    };
    // Names must repeat often for later messages to hit points that earlier ones made, hence the
    // 60% share for seven names. The argument of pick() has to follow the size of the list.
    if (chance(0.6)) return plain[pick(7)];
    // Taken in 4% of the remaining 40%, so about 1.6% of all names. The 600 byte length stays
    // below the limit in needs_building() and 2000 goes above it.
    if (chance(0.04)) return long_text(pick(2) ? 2000 : 600, "Lk"[pick(2)]);
    return hostile[pick(sizeof(hostile) / sizeof(*hostile))];
}

// Send and receive names come from separate pools, so that the plotter
// never sends to itself.
std::string Generator::send_name()
{
    static const char* const names[] = {"fz_sa", "fz_sb", "$0-fz_s", "nobody", "empty",
                                        "s[x]", "s{", "s}", "s\"", "s$x", "s a", "s;b", "sü"};
    // At 901 bytes this stays under the 999 byte limit of needs_building(). The long names in
    // receive_name() are 901 or 2001 bytes, so they fall on both sides of it.
    if (chance(0.03)) return "s" + long_text(900, 'S');
    if (chance(0.3)) return "empty";
    return names[pick(sizeof(names) / sizeof(*names))];
}

std::string Generator::receive_name()
{
    static const char* const names[] = {"fz_ra", "fz_rb", "$0-fz_r", "empty", "r[x]", "r{",
                                        "r}", "r\"", "r$x", "r a", "r;b", "rü"};
    if (chance(0.03)) return "r" + long_text(pick(2) ? 900 : 2000, 'R');
    if (chance(0.3)) return "empty";
    return names[pick(sizeof(names) / sizeof(*names))];
}

Atom Generator::any_number()
{
    static const char* const words[] = {
        "0", "-0", "1", "0.5", "0.25", "0.75", "2", "-1", "3", "6", "7", "10", "0.1",
        "1.5", "2.7", "-0.5", "100", "1e+30", "-1e+30", "3.4e+38", "1e-30", "0.9", "5.9",
        "-3", "1000", "123456789", "-7", "4", "5", "-1.5", "1.9", "0.2", "9.99", "250.9",
    };
    // Infinity and NaN are made only here; the words in the list are all finite numbers.
    if (chance(0.06)) {
        switch (pick(3)) {
        // factors that overflow at either float size
        case 0: return Atom::product("1e+300", "1e+300", "0");   // NaN
        case 1: return Atom::product("1e+300", "1e+300", "1");   // inf
        default: return Atom::product("-1e+300", "1e+300", "1");  // -inf
        }
    }
    if (chance(0.3)) {
        char b[32];
        // This real() takes two bounds and draws a number; it is not the one-argument function
        // above that rounds to the host's float size.
        std::snprintf(b, sizeof b, "%.4g", real(-2, 12));
        return Atom::num(b);
    }
    return Atom::num(words[pick(sizeof(words) / sizeof(*words))]);
}

// A coordinate, mostly inside the default range and on its edges.
Atom Generator::coord()
{
    if (chance(0.1)) return any_number();
    if (chance(0.15)) return Atom::num(pick(2) ? "0" : "1");
    char b[32];
    // The span reaches 0.2 past each end of 0 to 1, so some points land just outside the default
    // range.
    std::snprintf(b, sizeof b, "%.3f", real(-0.2, 1.2));
    return Atom::num(b);
}

Atom Generator::small_int()
{
    if (chance(0.2)) return any_number();
    // Gives -2 to 7, so negative values and ones past the small valid choices both occur.
    return Atom::num(std::to_string(pick(10) - 2));
}

Atom Generator::text_atom_for_id()
{
    if (chance(0.15)) {
        static const char* const ids[] = {"1", "2", "3.5", "-4", "1e+10", "0", "7", "0.001"};
        return Atom::num(ids[pick(8)]);
    }
    return Atom::sym(identifier());
}

// Rows of identifier, x, y and the end of the line, sometimes broken in
// one of the ways the row tests know.
std::vector<Atom> Generator::point_rows()
{
    std::vector<Atom> v;
    // One text in ten is empty. The others have 1 to 6 rows, or 1 to 40 in a fifth of the cases.
    int n = chance(0.1) ? 0 : 1 + pick(chance(0.2) ? 40 : 6);
    for (int i = 0; i < n; i++) {
        v.push_back(text_atom_for_id());
        v.push_back(coord());
        v.push_back(coord());
        v.push_back(Atom::semi());
    }
    // At most one defect goes into a text, in a quarter of those with rows. The test of n also
    // keeps pick() from being called with 0 and the edits from touching an empty vector.
    if (n && chance(0.25)) {
        std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(v.size())));
        switch (pick(8)) {
        case 0: v[at] = Atom::sym("x"); break;                       // a symbol in place
        case 1: v.erase(v.begin() + static_cast<long>(at)); break;   // an atom missing
        case 2: v.insert(v.begin() + static_cast<long>(at), Atom::num("1")); break;
        // Rounds down to the start of a row of four atoms, so the extra separator makes an empty
        // line rather than splitting a row: position 6 becomes 4.
        case 3: v.insert(v.begin() + static_cast<long>(at / 4 * 4), Atom::semi()); break;
        case 4: v[at] = Atom::comma(); break;
        case 5: v[at] = Atom::dollar("$1"); break;
        case 6: v[at] = Atom::dollsym("p$1"); break;
        default: v.pop_back(); break;  // no end of the last line
        }
    }
    return v;
}

std::vector<Atom> Generator::label_rows()
{
    std::vector<Atom> v;
    int n = chance(0.1) ? 0 : 1 + pick(8);
    // Several of these look like numbers, such as "2" and " 3", yet stay Symbol atoms, so a
    // label's type and its spelling can disagree.
    static const char* const symlabels[] = {"2",      "-1x",        " 3",        "+4",
                                            "abc",    "",           "99",        "-9",
                                            "6z",     "setosa",     "versicolor", "virginica",
                                            "+",      "n1",         "n2",        "n3",
                                            "n4",     "n5",         "n6"};
    const int nsym = sizeof symlabels / sizeof *symlabels;
    for (int i = 0; i < n; i++) {
        v.push_back(text_atom_for_id());
        if (chance(0.4))
            v.push_back(Atom::sym(symlabels[pick(nsym)]));
        else if (chance(0.2))
            v.push_back(any_number());
        else
            v.push_back(Atom::num(std::to_string(pick(10) - 2)));
        v.push_back(Atom::semi());
    }
    if (n && chance(0.25)) {
        std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(v.size())));
        switch (pick(6)) {
        case 0: v.erase(v.begin() + static_cast<long>(at)); break;
        case 1: v.insert(v.begin() + static_cast<long>(at), Atom::sym("extra")); break;
        case 2: v[at] = Atom::comma(); break;
        case 3: v[at] = Atom::dollar("$2"); break;
        // Rows have three atoms here, so the start of a row is found with 3: position 5 becomes 3.
        case 4: v.insert(v.begin() + static_cast<long>(at / 3 * 3), Atom::semi()); break;
        default: v.pop_back(); break;
        }
    }
    // symbols that cannot travel in a text file come in separately, and
    // the texts never hold a product
    for (Atom& a : v) {
        // Replaces the atom in place with an ordinary number, which leaves the row layout and the
        // defect chosen above as they were.
        if (a.kind == Atom::Product) a = Atom::num("2");
    }
    return v;
}

Step Generator::next()
{
    int k = count_++;
    // Schedules one big load; a negative big_at turns it off. With big_at at 100, step 100 loads
    // the text, 101 reads it with setpoints and 112 clears. Steps 102 to 111 match neither inner
    // test and fall through to the random draw, so ordinary steps run while the many points may be
    // present.
    if (opt_.big_at >= 0 && k >= opt_.big_at && k <= opt_.big_at + 12) {
        Step s;
        if (k == opt_.big_at) {
            s.op = Op::LoadText;
            s.big = opt_.big_rows;
            return s;
        }
        if (k == opt_.big_at + 1 || k == opt_.big_at + 12) {
            s.sel = k == opt_.big_at + 1 ? "setpoints" : "clear";
            if (k == opt_.big_at + 1) s.args = {Atom::sym("fz_pts")};
            return s;
        }
    }
    // The weight scales a base share of 12%; a weight of 2 gives 24% editing steps.
    if (chance(0.12 * opt_.editor_weight)) return editing();
    return message();
}

Step Generator::message()
{
    Step s;
    s.op = Op::Msg;
    int r = pick(100);
    // Gives 60% left inlet, 20% private name and 20% receive name. The right inlet is never drawn
    // here; only setlabels and the refused messages below switch to it.
    s.route = r < 60 ? Left : r < 80 ? Private : Receive;
    // The width of each range below is that message's weight: setpoint covers 36 to 75, which is
    // 40 of 210. The last five values lead to the "ok" message and are drawn only when ok_message
    // is set. Moving one boundary changes the share of both neighbours.
    int k = pick(opt_.ok_message ? 215 : 210);
    auto id = [&] { return Atom::sym(identifier()); };
    // a point named by a number now and then, as a text's rows name it
    auto point_id = [&] { return chance(0.1) ? text_atom_for_id() : id(); };
    if (k < 12) {
        // load a text, then read it
        Step t;
        t.op = Op::LoadText;
        t.text = pick(3) == 0 ? 1 : 0;
        if (t.text == 0 && chance(opt_.big_chance)) {
            t.big = opt_.big_rows;
        } else {
            t.rows = t.text ? label_rows() : point_rows();
        }
        return t;
    } else if (k < 26) {
        s.sel = "setpoints";
        // Mostly the points text, in 5% the labels text, whose rows have another shape, and in 5%
        // a name that starts with "nosuch".
        s.args = {Atom::sym(chance(0.9) ? "fz_pts" : chance(0.5) ? "fz_lab" : "nosuch" + identifier())};
    } else if (k < 36) {
        s.sel = "setlabels";
        s.args = {Atom::sym(chance(0.9) ? "fz_lab" : chance(0.5) ? "fz_pts" : "nosuch" + identifier())};
        if (chance(0.4)) s.route = Right;
    } else if (k < 76) {
        s.sel = "setpoint";
        // A braced list is evaluated left to right, so the random draws happen in the written
        // order; as plain function arguments they would have no fixed order.
        s.args = {point_id(), coord(), coord()};
        if (chance(0.6)) s.args.push_back(chance(0.3) ? Atom::num("0") : small_int());
        // The fifth argument is added only after a fourth, because arguments are told apart by
        // position. About 40% of these messages have three, 18% four and 42% five.
        if (s.args.size() == 4 && chance(0.7)) s.args.push_back(small_int());
    } else if (k < 90) {
        s.sel = "pointsize";
        s.args = {point_id(), any_number()};
    } else if (k < 104) {
        s.sel = "pointcolor";
        s.args = {point_id(), small_int()};
    } else if (k < 110) {
        s.sel = "pointsizescale";
        s.args = {any_number()};
    } else if (k < 125) {
        s.sel = "highlight";
        int n = pick(5);
        for (int i = 0; i < n; i++) s.args.push_back(point_id());
        // Drawing from n + 1 positions lets the number go before, between or after the
        // identifiers, and makes it valid for an empty list, where it becomes the only argument.
        if (chance(0.08)) s.args.insert(s.args.begin() + pick(n + 1), any_number());
    } else if (k < 130) {
        s.sel = "clear";
    } else if (k < 148) {
        static const char* const sels[] = {"xrange", "yrange", "range"};
        s.sel = sels[pick(3)];
        if (chance(0.5)) {
            s.args = {Atom::num("0"), Atom::num("1")};
        } else if (chance(0.3)) {
            // One draw is used for both bounds; two separate draws would rarely be equal.
            Atom a = any_number();
            s.args = {a, a};  // equal bounds
        } else {
            s.args = {any_number(), any_number()};
        }
    } else if (k < 160) {
        s.sel = "send";
        if (!chance(0.08)) s.args = {Atom::sym(send_name())};
    } else if (k < 172) {
        s.sel = "receive";
        if (!chance(0.08)) s.args = {Atom::sym(receive_name())};
    } else if (k < 180) {
        s.sel = "outline";
        if (!chance(0.15)) s.args = {small_int()};
    } else if (k < 183) {
        s.sel = "latch";
        if (!chance(0.15)) s.args = {small_int()};
    } else if (k < 186) {
        // the setting, and now and then a report such as a plotter sends
        s.sel = "hover";
        if (chance(0.2))
            s.args = {any_number(), any_number()};
        else if (!chance(0.1))
            s.args = {chance(0.7) ? Atom::num("1") : small_int()};
    } else if (k < 190) {
        s.sel = "_mouserelease";
    } else if (k < 194) {
        s.sel = "_qplotsize";
        // "@width" and "@height" stand for the box's size when the step runs
        if (chance(0.5))
            s.args = {Atom::sym("@width"), Atom::sym(chance(0.8) ? "@height" : "@width")};
        else if (chance(0.7))
            s.args = {small_int(), small_int()};
    } else if (k < 210) {
        // messages the object refuses: wrong types, missing arguments,
        // unknown selectors, and the method only the host may call
        static const char* const sels[] = {"setpoint", "pointsize", "pointcolor", "xrange",
                                           "pointsizescale", "setpoints", "bang", "foo",
                                           "zoom", "setlabels", "outline", "send"};
        s.sel = sels[pick(12)];
        // Zero to two arguments are drawn without looking at the selector, so an ordinary form
        // such as outline with one number can come out too.
        int n = pick(3);
        for (int i = 0; i < n; i++) s.args.push_back(pick(2) ? any_number() : id());
        if (chance(0.3)) s.route = Right;
    } else {
        s.sel = "ok";
        // The argument's position decides its kind: 0 and 1 are numbers, mostly -5 to 294, 2 and 3
        // are small integers, and 4 and 5 are the send and receive names. One time in ten a
        // numeric place gets the symbol "x" instead.
        auto val = [&](int kind) {
            if (chance(0.1)) return Atom::sym(kind < 4 ? "x" : receive_name());
            if (kind < 2) return chance(0.2) ? any_number() : Atom::num(std::to_string(pick(300) - 5));
            if (kind < 4) return small_int();
            return Atom::sym(kind == 4 ? send_name() : receive_name());
        };
        // Six arguments fill all the places; the remaining 15% take 0 to 6, mostly leaving the
        // message short.
        int n = chance(0.85) ? 6 : pick(7);
        for (int i = 0; i < n; i++) s.args.push_back(val(i));
    }
    return s;
}

Step Generator::editing()
{
    Step s;
    int k = pick(100);
    if (k < 30) {
        s.op = Op::Press;
        // relative to the box: x, y in 1/100 of its size, read by the runner
        s.x = pick(140) - 20;
        s.y = pick(140) - 20;
        // Exact edges are rare in a draw from -20 to 119, so each axis is separately put on 0 or
        // 100 in a fifth of the presses. Both together hit a corner.
        if (chance(0.2)) s.x = pick(2) ? 0 : 100;
        if (chance(0.2)) s.y = pick(2) ? 0 : 100;
        // Zero moves are possible and make a plain click.
        int n = pick(6);
        for (int i = 0; i < n; i++)
            s.moves.emplace_back(pick(chance(0.2) ? 400 : 30) - (chance(0.2) ? 200 : 15),
                                 pick(chance(0.2) ? 400 : 30) - (chance(0.2) ? 200 : 15));
    } else if (k < 36) {
        s.op = Op::Hover;
        s.x = pick(140) - 20;
        s.y = pick(140) - 20;
    } else if (k < 56) {
        s.op = Op::Editor;
        static const char* const modes[] = {"0", "1", "1", "0", "2", "-1", "0.9", "3", "0", "0"};
        // Values 0 to 9 index the ten modes, 10 is selectall and 11 is zoom, so edit mode changes
        // make up ten twelfths. The repeated "0" and "1" entries weight the usual settings over
        // the odd ones.
        int m = pick(12);
        if (m < 10) {
            s.sel = "editmode";
            s.args = {Atom::num(modes[m])};
        } else if (m == 10) {
            s.sel = "selectall";
        } else {
            s.sel = "zoom";
            // A quarter of the zoom requests ask for 3; the rest split evenly between 1 and 2.
            s.args = {Atom::num(pick(4) ? (pick(2) ? "1" : "2") : "3")};
        }
    } else if (k < 62) {
        s.op = Op::PatchMsg;
        if (pick(2)) {
            s.sel = "editmode";
            s.args = {Atom::num(pick(2) ? "1" : "0")};
        } else {
            s.sel = "zoom";
            s.args = {Atom::num(pick(2) ? "1" : "2")};
        }
    } else if (k < 74) {
        s.op = Op::Move;
        static const char* const keys[] = {"Up", "Down", "Left", "Right"};
        s.sel = keys[pick(4)];
        s.n = 1 + pick(3);
        // For this operation x is a flag, not a coordinate.
        s.x = pick(2);  // shift
    } else if (k < 82) {
        s.op = Op::Recreate;
        s.x = 20 + pick(60);
        s.y = 40 + pick(40);
        // The first two numbers run from 0 to 299, and one time in ten each is lowered by 5, which
        // allows negative values down to -5. The last two are 0 or 1.
        s.args = {Atom::num(std::to_string(pick(300) + (chance(0.1) ? -5 : 0))),
                  Atom::num(std::to_string(pick(300) + (chance(0.1) ? -5 : 0))),
                  Atom::num(std::to_string(pick(2))), Atom::num(std::to_string(pick(2)))};
        // Names are given either as a pair by position or as the "-receive" flag with one name,
        // never both. Otherwise the box is made without names.
        if (chance(0.4)) {
            static const char* const snd[] = {"fz_sa", "empty", "fz_sb"};
            static const char* const rcv[] = {"fz_ra", "empty", "fz_rb"};
            s.args.push_back(Atom::sym(snd[pick(3)]));
            s.args.push_back(Atom::sym(rcv[pick(3)]));
        } else if (chance(0.3)) {
            s.args.push_back(Atom::sym("-receive"));
            s.args.push_back(Atom::sym("fz_ra"));
        }
        // Appended last so that it follows whichever form of names was chosen and does not shift
        // the arguments read by position.
        if (chance(0.2)) s.args.push_back(Atom::sym("-hover"));
    } else if (k < 92) {
        s.op = Op::Window;
        s.n = chance(0.7);  // opening an open window does nothing: it stays open longer
    } else {
        s.op = Op::DynObj;
        s.sel = pick(2) ? "obj" : "msg";
        s.n = pick(2);
    }
    return s;
}

}  // namespace fuzz
