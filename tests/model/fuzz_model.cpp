/*
 * Plays messages and editor events into a Model and works out the state, canvas items and printed
 * lines they should lead to. A message is matched against method_table, changes the settings in p
 * or the points in dict, and then goes to redraw, update or look, which rebuild the items in view.
 * Editor events change the canvas flags and the selection first, and follow_edit then brings the
 * drawn edit state level with the canvas. Console and outlet lines share the one string out, so
 * the order of calls decides the expected text. Each item drawn takes the next value of seq_,
 * which makes the drawing order part of the expected result.
 */
#include "fuzz_model.h"

#include "number_model.h"
#include "plot_model.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace fuzz {

namespace {

// Truncation toward zero with NaN as 0 and the ends of the int range for
// anything beyond them.
int trunc_int(double f)
{
    // NaN is the one value unequal to itself. All three tests must come before the cast, because
    // casting a double that does not fit an int is undefined.
    if (f != f) return 0;
    if (f >= (double)INT_MAX) return INT_MAX;
    if (f <= (double)INT_MIN) return INT_MIN;
    return (int)f;
}

// Maps a message's colour number, -1 to 6, onto the table index 0 to 7. Clamping before the
// addition keeps a huge n from overflowing: -5 becomes -1 and then 0 (black), 2 becomes 3 (blue),
// 9 becomes 6 and then 7 (orange).
int colour_number(long n)
{
    if (n < -1) n = -1;
    if (n > 6) n = 6;
    return (int)n + 1;
}

// A size creation argument or dialog value: 10 for anything below 10 or
// not a finite int, at most 16384.
int arg_size(double f)
{
    // The condition is written negated so that NaN, which fails both comparisons, also gives 10.
    // So 9.9 gives 10 and 20000 gives 16384, but 3e9 falls back to 10 instead of being capped.
    if (!(f >= 10 && f < 2147483648.0)) return 10;
    return f > 16384 ? 16384 : (int)f;
}

// Why the plotter refuses a new send or receive name, "" if it takes it:
// the patch saved with it could not make the box again. Tabs and line breaks
// end an atom of the file, a text in the form of a number reads as one, as
// does a dollar argument alone at the top level, and the host reads at most
// 1000 bytes into an atom; a name with ; , $ or \ is saved with ; , \ and
// blanks escaped once more, which the host cuts beyond 998 bytes.
std::string save_fault(const std::string& s)
{
    if (s.find_first_of("\t\n\r") != std::string::npos) return "tabs and line breaks cannot be saved";
    // regex_match needs the whole text to fit, so "-5", "1." and ".5e3" are refused while "12a"
    // and "$1-a" pass this test.
    static const std::regex number("-?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?");
    static const std::regex dollar("\\$[0-9]+");
    if (std::regex_match(s, number) || std::regex_match(s, dollar)) return "it would be saved as a number";
    std::size_t form = s.size();
    if (s.find_first_of(";,$\\") != std::string::npos) {
        for (char c : s)
            if (std::string(";, \\").find(c) != std::string::npos) form++;
        if (form > 998) return "too long to be saved";
    }
    if (form > 1000) return "too long to be saved";
    return "";
}

// A float as the host's console prints it (and fmt_f, as the plug-in writes
// it for the GUI): a NaN made by arithmetic has its sign bit set on x86-64
// ("-nan"), clear on ARM ("nan").
std::string fmt_g(double v)
{
    // snprintf would write the sign of a NaN as it finds it, so the ARM form is fixed here. Other
    // values keep six significant digits: 1234567 prints as 1.23457e+06.
    if (host_is_arm() && std::isnan(v)) return "nan";
    char b[64];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// Sorts the corners, so callers may give them in either order, as look does for the right-hand nub
// and the outlet nub.
Rect normal(double x1, double y1, double x2, double y2)
{
    Rect r;
    r.x1 = std::fmin(x1, x2);
    r.x2 = std::fmax(x1, x2);
    r.y1 = std::fmin(y1, y2);
    r.y2 = std::fmax(y1, y2);
    return r;
}

}  // namespace

// Each value is read by message from left to right, one letter per argument. The tables are
// static, so the returned reference stays valid and the maps are built once.
const std::map<std::string, std::string>& method_table(bool with_ok)
{
    // The 'c' of zoom has no case of its own in message, so a zoom sent as a message ends in the
    // bad arguments error; the editor's zoom comes through zoom_method instead.
    static const std::map<std::string, std::string> base = {
        {"outline", "F"},       {"latch", "F"},         {"hover", "g"},   {"send", "S"},
        {"receive", "S"},       {"zoom", "c"},          {"_qplotsize", "FF"},
        {"_mouserelease", ""},  {"setpoints", "s"},     {"setlabels", "s"},
        {"setpoint", "sffFF"},  {"pointsizescale", "f"}, {"highlight", "g"},
        {"pointsize", "sf"},    {"pointcolor", "sf"},   {"xrange", "ff"},
        {"yrange", "ff"},       {"range", "ff"},        {"clear", ""},
    };
    static const std::map<std::string, std::string> full = [] {
        auto m = base;
        m["ok"] = "g";
        return m;
    }();
    return with_ok ? full : base;
}

// Leaves release_bound alone, as a zoom clears the items only to draw them again; cut and
// close_window reset the flag themselves.
void View::clear()
{
    frame.present = false;
    ovals.clear();
    in.clear();
    out.present = false;
    outline.present = false;
}

Model::Model() = default;
Model::~Model() = default;

// Numbers become identifiers by their printed text, so the float 1 and the symbol 1 name the same
// point, and 1234567 and 1234568 share one entry because both print as 1.23457e+06.
std::string Model::atom_text(const Atom& a) const
{
    if (a.kind == Atom::Symbol) return a.text;
    return fmt_g(static_cast<double>(a.value()));
}

std::string Model::realize(const std::string& s) const
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); i++) {
        // Replaces $0 wherever it stands, with no regard for what follows: if dollar_zero is 1003,
        // "$0-a" gives "1003-a" and "$01" gives "10031". Other dollar signs, including one at the
        // end, are copied.
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '0') {
            out += dollar_zero;
            i++;
        } else {
            out += s[i];
        }
    }
    return out;
}

void Model::error(const std::string& text)
{
    // pd_error formats into a buffer of 999 bytes
    out += "error: " + text.substr(0, 998) + "\n";
}

void Model::post(const std::string& text) { out += text + "\n"; }

bool Model::hit(int x, int y) const
{
    // All four edges count as inside, so a box 10 wide at zoom 1 with its left edge at 20 is hit
    // from x = 20 to x = 30.
    int l = left(), t = top();
    return x >= l && x <= l + p.width * p.zoom && y >= t && y <= t + p.height * p.zoom;
}

// --- drawing -------------------------------------------------------------

void Model::redraw()
{
    // drawplot comes first and look second, so that the outline and nubs are numbered after the
    // ovals and stack above them.
    if (!visible()) return;
    drawplot();
    view.release_bound = true;
    look();
}

// A single-point message brings only the ovals up to date: they end as a
// full redraw would draw them, while the frame, the outline and the nubs
// stay as they were drawn.
void Model::update()
{
    if (visible()) drawplot();
}

// Does the work of redraw without testing for an open window, so a caller must have made sure of
// that: create and patch_message test window_open, and open_window sets it beforehand.
void Model::vis()
{
    drawplot();
    view.release_bound = true;
    look();
}

void Model::drawplot()
{
    // The frame gets its number first and the ovals follow in dictionary order, so a later point
    // covers an earlier one. The ovals are rebuilt from nothing each time.
    int z = p.zoom, l = left(), t = top(), w = p.width * z, h = p.height * z;
    view.frame.present = true;
    view.frame.r = normal(l, t, l + w, t + h);
    view.frame.colour = p.outline ? "black" : "white";
    view.frame.width = z;
    view.frame.seq = ++seq_;
    view.ovals.clear();
    plotmodel::View pv;
    pv.left = l;
    pv.top = t;
    pv.width = w;
    pv.height = h;
    pv.xmin = p.xmin;
    pv.xspan = p.xspan;
    pv.ymin = p.ymin;
    pv.yspan = p.yspan;
    pv.scale = p.scale;
    for (const std::string& id : dict.order) {
        // at() throws if an identifier in order has no entry in map; Dict::at and Dict::unset
        // change the two together to keep this from happening.
        const Entry& e = dict.map.at(id);
        double box[4];
        // an entry with a position has its size and class too
        if (!e.has('p') || !plotmodel::oval(pv, e.x, e.y, e.size, box)) continue;
        Item o;
        o.present = true;
        o.r = normal(box[0], box[1], box[2], box[3]);
        o.colour = dictmodel::colour_name(e.cls);
        o.seq = ++seq_;
        view.ovals.push_back(o);
    }
    // the outline and the nubs are raised back over the new items
    if (view.outline.present) view.outline.seq = ++seq_;
    for (Item& n : view.in) n.seq = ++seq_;
    if (view.out.present) view.out.seq = ++seq_;
}

void Model::erase() { view.clear(); }

// The frame's border, the outline and the nubs as the settings, the
// selection and the canvas's edit mode call for; outline and nubs anew.
void Model::look()
{
    int z = p.zoom, l = left(), t = top();
    int r = l + p.width * z, b = t + p.height * z;
    // Records the mode these items are drawn for. follow_edit compares it with canvas_edit to
    // decide whether they are out of date.
    p.edit = canvas_edit;
    view.frame.colour = p.outline ? "black" : "white";
    view.outline.present = false;
    // Any one of the three reasons brings the outline rectangle, and selection decides its colour:
    // a selected box is blue even when its own outline setting is on.
    if (p.selected || canvas_edit || p.outline) {
        view.outline.present = true;
        view.outline.r = normal(l, t, r, b);
        view.outline.colour = p.selected ? "blue" : "black";
        view.outline.width = z;
        view.outline.seq = ++seq_;
    }
    view.in.clear();
    // Inlet nubs belong to a box in edit mode without a receive name; the outlet nub below depends
    // on the send name in the same way. At zoom 2 a nub is 14 by 6 pixels.
    if (canvas_edit && p.rcv.empty()) {
        Item a, c;
        a.present = c.present = true;
        a.r = normal(l, t, l + 7 * z, t + 3 * z);
        a.colour = "black";
        a.seq = ++seq_;
        c.r = normal(r, t, r - 7 * z, t + 3 * z);
        c.colour = "black";
        c.seq = ++seq_;
        view.in = {a, c};
    }
    view.out.present = false;
    if (canvas_edit && p.snd.empty()) {
        view.out.present = true;
        view.out.r = normal(l, b, l + 7 * z, b - 3 * z);
        view.out.colour = "black";
        view.out.seq = ++seq_;
    }
}

void Model::select(int state)
{
    p.selected = state ? 1 : 0;
    if (visible()) look();
}

void Model::zoom_method(double f)
{
    int z = trunc_int(f);
    // NaN arrives as 0 and so gives 1, as does a value too large for an int; 2.9 gives 2.
    p.zoom = z < 1 || z == INT_MAX ? 1 : z;
    if (visible()) look();
}

// --- messages to the plotter ---------------------------------------------

void Model::message(const std::string& sel, const std::vector<Atom>& args, bool right)
{
    // The right inlet is checked before the method table, so even an unknown selector gets the
    // inlet error there.
    if (right && sel != "setlabels") {
        error("inlet: expected 'setlabels' but got '" + sel + "'");
        return;
    }
    const auto& table = method_table(ok_enabled);
    auto it = table.find(sel);
    if (it == table.end()) {
        error("quarn.plotter: no method for '" + sel + "'");
        return;
    }
    const std::string& types = it->second;
    std::vector<double> f;
    std::vector<std::string> s;
    if (types != "g") {
        std::size_t i = 0;
        // i moves on only when an argument is used. A missing 'F' or 'S' is filled with 0 or "",
        // but one of the wrong type is an error even for these, and surplus arguments are ignored.
        // "setpoint a 1 2" thus gives s = {a} and f = {1, 2, 0, 0}. Parsing ends before any method
        // runs, so a refused message changes no state.
        for (char t : types) {
            bool have = i < args.size();
            switch (t) {
            case 'f':
            case 'F':
                if (!have) {
                    if (t == 'f') return error("bad arguments for message '" + sel +
                                               "' to object 'quarn.plotter'");
                    f.push_back(0);
                } else if (args[i].is_float()) {
                    f.push_back(args[i++].value());
                } else {
                    return error("bad arguments for message '" + sel + "' to object 'quarn.plotter'");
                }
                break;
            case 's':
            case 'S':
                if (!have) {
                    if (t == 's') return error("bad arguments for message '" + sel +
                                               "' to object 'quarn.plotter'");
                    s.push_back("");
                } else if (args[i].kind == Atom::Symbol) {
                    s.push_back(args[i++].text);
                } else {
                    return error("bad arguments for message '" + sel + "' to object 'quarn.plotter'");
                }
                break;
            default:
                return error("bad arguments for message '" + sel + "' to object 'quarn.plotter'");
            }
        }
    }
    if (sel == "setpoints") {
        setpoints(s[0]);
    } else if (sel == "setlabels") {
        setlabels(s[0]);
    } else if (sel == "setpoint") {
        setpoint(s[0], f[0], f[1], f[2], f[3]);
    } else if (sel == "pointsize") {
        // NaN fails the comparison and becomes 1. An unknown identifier gets an entry with a size
        // but no position, which drawplot passes over until a position is set.
        dict.at(s[0]).set_size(f[0] > 1 ? f[0] : 1.0);
        update();
    } else if (sel == "pointcolor") {
        dict.at(s[0]).set_class(colour_number(trunc_int(f[0])));
        update();
    } else if (sel == "pointsizescale") {
        // The sizes already stored are not rewritten; the new scale reaches the drawing through
        // drawplot's pv.scale, and later setpoints or setpoint messages store it.
        p.scale = f[0] > 1 ? f[0] : 1.0;
        redraw();
    } else if (sel == "highlight") {
        highlight(args);
    } else if (sel == "clear") {
        dict.clear();
        redraw();
    } else if (sel == "xrange" || sel == "yrange" || sel == "range") {
        // A span of zero is replaced by 1, so "range 5 5" gives a minimum of 5 and a span of 1.
        // Reversed limits keep their sign: "range 10 0" gives a span of -10. The two tests below
        // let range set both axes.
        double d = real(f[1] - f[0]);
        double span = d == 0 ? 1.0 : d;
        if (sel != "yrange") {
            p.xmin = f[0];
            p.xspan = span;
        }
        if (sel != "xrange") {
            p.ymin = f[0];
            p.yspan = span;
        }
        redraw();
    } else if (sel == "send") {
        send(s[0]);
    } else if (sel == "receive") {
        receive(s[0]);
    } else if (sel == "outline") {
        outline_msg(f[0]);
    } else if (sel == "latch") {
        p.latch = f[0] != 0;
    } else if (sel == "hover") {
        // "hover X Y" is a report, which changes nothing
        if (args.size() < 2) p.hover = !args.empty() && args[0].is_float() && args[0].value() != 0;
    } else if (sel == "_mouserelease") {
    } else if (sel == "_qplotsize") {
        size_callback(f[0], f[1]);
    } else if (sel == "ok") {
        ok(args);
    }
}

// The rows a text's atoms hold, counted by position; an identifier is a
// number or a symbol.
static bool rows_ok(const std::vector<Atom>& v, std::size_t len)
{
    auto ident = [](const Atom& a) { return a.is_float() || a.kind == Atom::Symbol; };
    // A last row without its semicolon leaves a remainder and is refused here. The test also
    // guarantees that the reads of v[i + 1] to v[i + 3] below stay inside the vector.
    if (v.size() % len) return false;
    for (std::size_t i = 0; i < v.size(); i += len) {
        if (!ident(v[i])) return false;
        if (len == 4) {
            if (!v[i + 1].is_float() || !v[i + 2].is_float() ||
                v[i + 3].kind != Atom::Semi)
                return false;
        } else {
            if (!ident(v[i + 1]) || v[i + 2].kind != Atom::Semi) return false;
        }
    }
    return true;
}

void Model::setpoints(const std::string& name)
{
    // Either text may be given to either method; the row format decides whether it fits. Both
    // refusals return before the dictionary is touched, so the old points remain.
    int t = name == "fz_pts" ? 0 : name == "fz_lab" ? 1 : -1;
    if (t < 0) return error("[quarn.plotter]: setpoints: no text object named " + name);
    const std::vector<Atom>& v = texts[t];
    if (!v.empty() && !rows_ok(v, 4)) return error("[quarn.plotter]: wrong format of text for setpoints");
    std::vector<Dict::Row> rows;
    for (std::size_t i = 0; i < v.size(); i += 4)
        rows.push_back({atom_text(v[i]), v[i + 1].value(), v[i + 2].value()});
    // Loading replaces the entries but not the highlight list. A name still listed has its
    // reloaded size divided by 3 at the next highlight, for example from 3 to 1.
    dict.load(rows, p.scale);
    redraw();
}

void Model::setlabels(const std::string& name)
{
    int t = name == "fz_pts" ? 0 : name == "fz_lab" ? 1 : -1;
    if (t < 0) return error("[quarn.plotter]: setlabels: no text object named " + name);
    const std::vector<Atom>& v = texts[t];
    if (!v.empty() && !rows_ok(v, 3)) return error("[quarn.plotter]: wrong format of text for setlabels");
    for (std::size_t i = 0; i < v.size(); i += 3) {
        const Atom& l = v[i + 1];
        // A symbol is read up to its first non-digit, so "3x" gives 3 and "abc" gives 0, which is
        // class 1 (red). n is a long because strtol can return values beyond an int; colour_number
        // clamps them.
        long n = l.is_float() ? trunc_int(l.value()) : std::strtol(l.text.c_str(), nullptr, 10);
        // Existing points keep their position and size, and an identifier not seen before gets an
        // entry holding just a class.
        dict.at(atom_text(v[i])).set_class(colour_number(n));
    }
    redraw();
}

void Model::setpoint(const std::string& id, double x, double y, double size, double colour)
{
    // A size of exactly 0, which a left-out argument also gives, means the current scale and class
    // 0, whatever colour was sent. A size of 0.5 is not 0: it truncates to 0, is raised to 1, and
    // the colour counts.
    if (size == 0) {
        dict.set_point(id, x, y, p.scale, 0);
    } else {
        int whole = trunc_int(size);
        dict.set_point(id, x, y, whole < 1 ? 1 : whole, colour_number(trunc_int(colour)));
    }
    update();
}

// A refused highlight only divides back the last one, and draws nothing.
void Model::highlight(const std::vector<Atom>& args)
{
    std::vector<std::string> names;
    for (const Atom& a : args) {
        if (a.kind != Atom::Symbol) {
            dict.unhighlight();
            return error("[quarn.plotter]: highlight takes identifiers as symbols");
        }
        names.push_back(a.text);
    }
    // The names are all checked before any size grows. An empty list just undoes the last
    // highlight. A name given twice takes a size of 3 to 27, and being listed twice it is divided
    // back through 9 to 3.
    dict.highlight(names);
    update();
}

void Model::send(const std::string& s)
{
    if (s.empty()) return;
    std::string n = s == "empty" ? "" : realize(s);
    // The comparison comes before the save check, so repeating the current name is accepted in
    // silence even if save_fault would refuse its text.
    if (n == p.snd) return;
    // The check takes the text as sent, with $0 unreplaced, since that is the form kept in
    // snd_raw.
    std::string fault = save_fault(s);
    if (!fault.empty()) return error("[quarn.plotter]: send name refused: " + fault);
    p.snd = n;
    p.snd_raw = s;
    if (visible()) look();
}

void Model::receive(const std::string& s)
{
    if (s.empty()) return;
    std::string n = s == "empty" ? "" : realize(s);
    if (n == p.rcv) return;
    std::string fault = save_fault(s);
    if (!fault.empty()) return error("[quarn.plotter]: receive name refused: " + fault);
    p.rcv = n;
    p.rcv_raw = s;
    if (visible()) look();
}

void Model::outline_msg(double f)
{
    // Any value other than 0 counts as on, NaN included. An unchanged setting returns without
    // look, so the outline and nubs keep their place in the stacking.
    int v = f != 0;
    if (v == p.outline) return;
    p.outline = v;
    if (visible()) look();
}

void Model::ok(const std::vector<Atom>& args)
{
    // A missing argument or one of the wrong type reads as 0 or "". For the names, "" makes send
    // and receive return at once, so the old name stays; the text "empty" is what removes it.
    auto fl = [&](std::size_t i) { return i < args.size() && args[i].is_float() ? args[i].value() : 0.0; };
    auto sy = [&](std::size_t i) {
        return i < args.size() && args[i].kind == Atom::Symbol ? args[i].text : std::string();
    };
    p.width = arg_size(fl(0));
    p.height = arg_size(fl(1));
    outline_msg(fl(2));
    p.latch = fl(3) != 0;
    send(sy(4));
    receive(sy(5));
    if (visible()) {
        erase();
        redraw();
    }
}

void Model::size_callback(double w, double h)
{
    post("callback");
    // Both values must match the current size exactly. A message without arguments carries 0 and 0
    // and is refused, as width and height are at least 10.
    if (real(p.width) != w || real(p.height) != h) return error("strange size");
    if (!visible()) return;
    post("visible");
    post("----callback");
    drawplot();
    post("----called-back");
    if (canvas_edit || p.outline) outline_msg(1);
}

// The place as a list, or after sel ("hover").
void Model::output(const std::string& sel)
{
    // Each step goes through real, so rounding happens after every operation and not once at the
    // end. With cx 5, width 10, xspan 2 and xmin 1 the result is 0.5 * 2 + 1 = 2.
    double fx = real(real(real(real(p.cx) / real(p.width)) * p.xspan) + p.xmin);
    double fy = real(real(real(real(p.cy) / real(p.height)) * p.yspan) + p.ymin);
    std::string pair = (sel.empty() ? "" : sel + " ") + fmt_g(fx) + " " + fmt_g(fy);
    out += "fz_out: " + pair + "\n";
    if (p.snd == "fz_sa") out += "fz_sa: " + pair + "\n";
    if (p.snd == "fz_sb") out += "fz_sb: " + pair + "\n";
    // Without the test for an empty dollar_zero, a plain send name of "-fz_s" would match. The
    // line is labelled fz_sd so that the expected text does not contain the patch's own number.
    if (!dollar_zero.empty() && p.snd == dollar_zero + "-fz_s") out += "fz_sd: " + pair + "\n";
}

// --- the editor ------------------------------------------------------------

// Every message to the canvas name makes the proxy bring the nubs and the
// edit outline to the canvas's own edit mode, once the canvas has had it.
void Model::follow_edit()
{
    if (!exists || p.edit == canvas_edit) return;
    p.edit = canvas_edit;
    if (visible()) look();
}

static unsigned host_unsigned(double f)
{
    // (unsigned int) of a t_float, as the host's compiler does it: x86-64
    // truncates to 64 bits and keeps the low 32 (-1 is 0xffffffff), ARM
    // saturates (NaN and anything below 0 are 0)
    if (host_is_arm()) {
        // The negated test catches NaN together with zero and negative values.
        if (!(f > 0)) return 0;
        return f >= 4294967296.0 ? UINT_MAX : static_cast<unsigned>(f);
    }
    return static_cast<unsigned>(static_cast<long long>(f));
}

void Model::canvas_editmode(double f)
{
    unsigned u = host_unsigned(f);
    // The whole number is compared before it is cut to one bit. A 2 therefore gets past this test
    // with edit mode off or on, ends as 0, and drops the selection if the window is open. On
    // x86-64 a -1 switches edit mode on, on ARM it counts as 0.
    if (static_cast<unsigned>(canvas_edit) == u) return;
    canvas_edit = u & 1;
    if (!canvas_edit && window_open) {
        if (p.selected && exists) select(0);
        others_selected = false;
    }
}

void Model::canvas_selectall()
{
    if (!window_open) return;
    if (!canvas_edit) canvas_edit = 1;
    // Acts as a switch: if the box and the others are all selected, everything is deselected;
    // otherwise whatever is not yet selected is added.
    if (p.selected && others_selected) {
        select(0);
        others_selected = false;
    } else {
        if (!p.selected) select(1);
        others_selected = true;
    }
}

void Model::canvas_name_message(const std::string& sel, const std::vector<Atom>& args)
{
    // The early return leaves just this lambda, so follow_edit below runs even when the window is
    // closed or the selector is unknown.
    auto canvas = [&] {
        if (!window_open) return;
        if (sel == "editmode") {
            canvas_editmode(args.empty() ? 0.0 : args[0].value());
        } else if (sel == "selectall") {
            canvas_selectall();
        } else if (sel == "zoom") {
            patch_message("zoom", args);
        }
    };
    canvas();
    follow_edit();
}

void Model::patch_message(const std::string& sel, const std::vector<Atom>& args)
{
    // Unlike canvas_name_message, this path does not end in follow_edit. After an edit mode change
    // p.edit and the nubs may stay as they were until a later event brings them level, unless
    // deselecting the box runs look.
    if (sel == "editmode") {
        double f = args.empty() ? 0.0 : args[0].value();
        unsigned u = host_unsigned(f);
        if (static_cast<unsigned>(canvas_edit) == u) return;
        canvas_edit = u & 1;
        if (!canvas_edit && window_open) {
            if (p.selected) select(0);
            others_selected = false;
        }
    } else if (sel == "zoom") {
        double z = args.empty() ? 0.0 : args[0].value();
        if (z == canvas_zoom || !(z == 1 || z == 2)) return;
        zoom_method(z);
        canvas_zoom = static_cast<int>(z);
        if (window_open) {
            // zoom_method has already run look while canvas_zoom still held the old value, so the
            // items are thrown away and drawn afresh at the new place and scale.
            view.clear();
            vis();
            if (p.selected) select(1);
        }
    }
}

void Model::mouse_down(int x, int y)
{
    // The destructor runs follow_edit on whichever return is taken, after the body has finished
    // changing the selection.
    struct Follow {
        Model* m;
        ~Follow() { m->follow_edit(); }
    } follow{this};
    if (!window_open) return;
    if (canvas_edit) {
        if (hit(x, y)) {
            if (!p.selected) {
                others_selected = false;
                select(1);
            }
        } else {
            if (p.selected) select(0);
            others_selected = false;
        }
        return;
    }
    if (!hit(x, y)) return;
    int l = left(), t = top();
    auto clamp = [](double v, int hi) { return v > hi ? hi : v < 0 ? 0 : v; };
    // The place is kept in unzoomed units, with cy counted from the bottom edge. At height 10 and
    // zoom 2, a press 5 pixels below the top gives 10 - 2.5 = 7.5.
    p.cx = clamp((double)(x - l) / p.zoom, p.width);
    p.cy = clamp(p.height - (double)(y - t) / p.zoom, p.height);
    output();
    grabbing = true;
    grab_x = x;
    grab_y = y;
}

void Model::mouse_motion(int x, int y)
{
    struct Follow {
        Model* m;
        ~Follow() { m->follow_edit(); }
    } follow{this};
    if (!window_open || canvas_edit) return;
    auto clamp = [](double v, int hi) { return v > hi ? hi : v < 0 ? 0 : v; };
    if (grabbing) {
        // A drag adds up movements and does not test hit, so it goes on outside the box. Each sum
        // is clamped at once, so movement past an edge is lost: at cx 10 of 10, moving 5 right and
        // then 5 left ends at 5.
        double dx = real(x - grab_x), dy = real(y - grab_y);
        grab_x = x;
        grab_y = y;
        p.cx = clamp(p.cx + dx / p.zoom, p.width);
        p.cy = clamp(p.cy - dy / p.zoom, p.height);
        output();
        return;
    }
    if (!hit(x, y)) return;
    int l = left(), t = top();
    // The place follows the pointer whether hover is on or not; the setting decides only about the
    // output.
    p.cx = clamp((double)(x - l) / p.zoom, p.width);
    p.cy = clamp(p.height - (double)(y - t) / p.zoom, p.height);
    if (p.hover) output("hover");
}

void Model::mouse_up(int, int)
{
    grabbing = false;
    follow_edit();
}

void Model::key_arrow(const std::string& key, int shift)
{
    struct Follow {
        Model* m;
        ~Follow() { m->follow_edit(); }
    } follow{this};
    if (!window_open || !canvas_edit || !p.selected) return;
    int d = shift ? 10 : 1, dx = 0, dy = 0;
    if (key == "Up") dy = -d;
    if (key == "Down") dy = d;
    if (key == "Left") dx = -d;
    if (key == "Right") dx = d;
    p.xpix += dx;
    p.ypix += dy;
    if (!visible()) return;
    // The place moves in unzoomed units and the items in pixels, so a shifted arrow at zoom 2
    // moves them by 20. They are shifted as they stand, without a redraw, and keep their seq.
    double mx = dx * p.zoom, my = dy * p.zoom;
    auto shift_item = [&](Item& it) {
        it.r.x1 += mx;
        it.r.x2 += mx;
        it.r.y1 += my;
        it.r.y2 += my;
    };
    if (view.outline.present) shift_item(view.outline);
    if (view.frame.present) shift_item(view.frame);
    for (Item& o : view.ovals) shift_item(o);
    if (p.rcv.empty())
        for (Item& i : view.in) shift_item(i);
    if (p.snd.empty() && view.out.present) shift_item(view.out);
}

void Model::click_empty()
{
    struct Follow {
        Model* m;
        ~Follow() { m->follow_edit(); }
    } follow{this};
    if (!window_open) return;
    if (canvas_edit) {
        if (p.selected) select(0);
        others_selected = false;
    }
}

void Model::cut()
{
    // the box is selected alone, in edit mode, shown
    erase();
    // erase does not reset this flag. Clearing dict also empties the highlight list, so a new box
    // starts without either.
    view.release_bound = false;
    dict.clear();
    exists = false;
    grabbing = false;
}

void Model::create(const std::vector<Atom>& args, int x, int y)
{
    // A fresh Plotter drops the old box's selection, names, ranges and scale before the arguments
    // are read.
    p = Plotter();
    std::size_t i = 0;
    // Up to four leading numbers are taken by position. The two names are read by position only
    // when all four are there; "100 80 -send x" stops at i = 2 and goes on to the options.
    for (; i < args.size() && i < 4 && args[i].is_float(); i++) {
        double f = args[i].value();
        if (i == 0) p.width = arg_size(f);
        if (i == 1) p.height = arg_size(f);
        if (i == 2) p.outline = f != 0;
        if (i == 3) p.latch = f != 0;
    }
    if (i == 4)
        for (int n = 0; n < 2 && i < args.size(); n++, i++) {
            std::string name = args[i].text == "empty" ? "" : args[i].text;
            (n == 0 ? p.snd : p.rcv) = name;
        }
    while (i < args.size()) {
        if (args[i].text == "-hover") {
            p.hover = 1;
            i++;
            continue;
        }
        // Every option but -hover takes a value. An unknown one is skipped together with the atom
        // after it, and a last atom without a value is dropped.
        if (i + 1 >= args.size()) break;
        std::string name = args[i + 1].text == "empty" ? "" : args[i + 1].text;
        if (args[i].text == "-send") p.snd = name;
        if (args[i].text == "-receive") p.rcv = name;
        i += 2;
    }
    p.xpix = x;
    p.ypix = y;
    // A new box takes over the canvas's edit mode and zoom, which must be set before vis draws
    // with them.
    p.edit = canvas_edit;
    p.zoom = canvas_zoom;
    exists = true;
    view.clear();
    if (window_open) vis();
}

void Model::close_window()
{
    if (!window_open) return;
    if (p.selected) select(0);
    others_selected = false;
    // Only the canvas items go; the points and settings stay, and open_window draws them again
    // through vis.
    view.clear();
    view.release_bound = false;
    window_open = false;
    grabbing = false;
}

void Model::open_window()
{
    if (window_open) return;
    window_open = true;
    vis();
}

}  // namespace fuzz
