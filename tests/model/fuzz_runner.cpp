/*
 * Runs the same steps against a live Pd patch with its Tk GUI and against the model in m_, and
 * returns the first difference as text, where an empty text means none. A step goes out as FUDI
 * messages and is applied to the model without waiting for Pd; check() later syncs and compares
 * console output, Tcl variables, canvas items and bindings. begin() must come before the steps of
 * a check, because it moves the marks from which new output and errors are counted. Helper objects
 * in the patch build atoms that cannot be written in a message. The static run() repeats this for
 * generated or given steps, and shrink() replays shorter lists to find a small failing one.
 */
#include "fuzz_runner.h"

#include "plot_model.h"

#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fuzz {

namespace {

double now_s()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set, so the deadline in shrink() holds.
    // The value means something only as a difference of two calls.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Tells whether a name can be used as a receiver in a message here. target_word() falls back to
// fz_to for a name refused by this test, and compare_bindings() does not probe it.
bool fudi_able(const std::string& s)
{
    return !s.empty() && s.find('\n') == std::string::npos && s.size() <= 999;
}

std::string shown(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += static_cast<char>(c);
    }
    // The cut is made on the escaped text, but the count given is that of the original bytes, so
    // the two need not agree.
    if (out.size() > 300) out = out.substr(0, 300) + "...(" + std::to_string(s.size()) + " bytes)";
    return "\"" + out + "\"";
}

// The FUDI word for an atom of a text stored by "addline", which unescapes
// its arguments once more and reads ";", "," and "$1" as what they say.
std::string escape_once(const std::string& text)
{
    std::string once;
    for (char c : text) {
        if (c == ';' || c == ',' || c == '\\' || c == '$') once += '\\';
        once += c;
    }
    return once;
}

std::string file_word(const Atom& a)
{
    switch (a.kind) {
    case Atom::Number: return a.text;
    case Atom::Symbol: return fudi_symbol(a.text);
    case Atom::Semi: return ";";
    case Atom::Comma: return ",";
    case Atom::Dollar:
    case Atom::DollSym: return a.text;
    case Atom::Product: return "0";
    }
    return "";
}

std::string addline_word(const Atom& a)
{
    switch (a.kind) {
    case Atom::Number: return a.text;
    // Two layers of escapes: the inner one survives the message parser and is taken off by
    // addline. The text a;b becomes a\;b here before fudi_symbol() escapes it for the message
    // itself.
    case Atom::Symbol: return fudi_symbol(escape_once(a.text));
    case Atom::Semi: return "\\;";
    case Atom::Comma: return "\\,";
    case Atom::Dollar:
    case Atom::DollSym: {
        // Each dollar gets one backslash, so $1 is sent as \$1. The message parser then does not
        // expand it, and addline makes the dollar atom.
        std::string w;
        for (char c : a.text) {
            if (c == '$') w += '\\';
            w += c;
        }
        return w;
    }
    case Atom::Product: return "0";
    }
    return "";
}

bool near(double a, double b)
{
    // The difference of two equal infinities is NaN, which would fail the test below, so
    // infinities must match exactly, sign included.
    if (std::isinf(a) || std::isinf(b)) return a == b;
    // The tolerance is 1e-6 for values up to 1 and grows with a: at 1000 it is 0.001. A NaN on
    // either side compares as different.
    return std::fabs(a - b) <= 1e-6 * std::fmax(1.0, std::fabs(a));
}

std::string rect_text(const Rect& r)
{
    std::ostringstream o;
    // The stream's default of six digits could print two corners alike that near() tells apart.
    o.precision(10);
    o << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2;
    return o.str();
}

// One visible canvas item as compare_canvas() reads it back from Tk.
struct GuiItem {
    // The place in the stacking order, counted from 1 at the bottom, not the item number Tk gave
    // it.
    long id = 0;
    std::string type;
    Rect r;
    std::string colour;  // fill of an oval, outline of a rectangle
    double width = 0;
    std::string fill;
    // The rectangle r is filled in only when this is 4; with another count it keeps its initial
    // value, so the count has to be tested along with r.
    int ncoords = 0;
};

}  // namespace

std::string fudi_symbol(const std::string& text) { return pdtest::fudi_symbol(text); }

// Both a GUI that fails to start and a setup that gives up leave the session without ready_ being
// set here, so a caller must test ready() before it sends steps.
Session::Session(const Options& o) : opt_(o)
{
    m_.ok_enabled = o.ok_message;
    gui_.reset(new pdtest::PdGui());
    // the fuzzer reports every Tcl error itself, with the step that caused it
    gui_->expect_tcl_error("");
    if (!gui_->ok()) return;
    setup();
}

Session::~Session() = default;

// Counts marks in the whole error text since the start, not faults: an undefined behaviour report
// that prints both its message and its summary counts twice. Zero means that none of the marks was
// printed.
std::size_t Session::sanitizer_reports() const
{
    const std::string& e = gui_->stderr_text();
    std::size_t n = 0;
    for (const char* mark : {"ERROR: AddressSanitizer", "runtime error:", "SUMMARY: UndefinedBehavior"})
        for (std::size_t p = e.find(mark); p != std::string::npos; p = e.find(mark, p + 1)) n++;
    return n;
}

void Session::send(const std::string& fudi)
{
    // The environment is read once per process, at the first message, so a later change of the
    // variable has no effect.
    static const bool trace = std::getenv("QPLOT_FUZZ_TRACE") != nullptr;
    if (trace) std::fprintf(stderr, "-> %s\n", fudi.c_str());
    gui_->send(fudi);
}

// Builds the helper patch, asks it for its $0, places the first plotter and checks that Pd and the
// model agree before any step runs. Each early return leaves ready_ unset.
void Session::setup()
{
    pdtest::PdGui& g = *gui_;
    w_ = g.open_patch("fz");
    if (w_.empty()) return;
    // Cords refer to objects by their place in this list, counted from 0. A new entry anywhere but
    // at the end shifts the numbers after it, and the table of cords must change with it.
    const char* const fixture[] = {
        "r fz_to", "r fz_rin", "print fz_out", "r fz_sa", "print fz_sa", "r fz_sb",
        "print fz_sb", "r \\$0-fz_s", "print fz_sd", "r fz_probe", "bindprobe",
        "text define fz_pts", "text define fz_lab", "r fz_acc", "list store", "list trim", "s",
        "r fz_dest", "r fz_sym", "list store", "list tosymbol", "list prepend append",
        "list trim", "r fz_num", "unpack f f f", "*", "*", "r fz_zero", "f \\$0",
        "print fz_zero", "r fz_accz", "r fz_symz",
    };
    int i = 0;
    for (const char* text : fixture) {
        // Sixteen boxes to a column: number 17 lands at 900, 50. The first column begins at x =
        // 700, beyond the 690 to which press() and hover() limit their starting points, so those
        // do not hit a helper box.
        g.obj("fz", 700 + 200 * (i / 16), 10 + 40 * (i % 16), text);
        i++;
    }
    objects_ = i;
    // Each row is source, outlet, sink, inlet. For a product, unpack sends from right to left, so
    // the right inlets are set first: "fz_num 2 3 4" stores 4 and 3, then 2 gives 6 and 24, and
    // "append 24" reaches the list of fz_acc. A symbol built by fz_sym ends in that same list, and
    // fz_accz and fz_symz empty the two stores through their right inlets.
    const int cords[][4] = {{3, 0, 4, 0},   {5, 0, 6, 0},   {7, 0, 8, 0},   {9, 0, 10, 0},
                            {13, 0, 14, 0}, {14, 0, 15, 0}, {15, 0, 16, 0}, {17, 0, 16, 1},
                            {18, 0, 19, 0}, {19, 0, 20, 0}, {20, 0, 21, 0}, {21, 0, 22, 0},
                            {22, 0, 14, 0}, {23, 0, 24, 0}, {24, 2, 26, 1}, {24, 1, 25, 1},
                            {24, 0, 25, 0}, {25, 0, 26, 0}, {26, 0, 21, 0}, {27, 0, 28, 0},
                            {28, 0, 29, 0}, {30, 0, 14, 1}, {31, 0, 19, 1}};
    for (const auto& c : cords) g.connect("fz", c[0], c[1], c[2], c[3]);
    g.sync();
    // Output from building the patch is skipped, so the answer is searched only in what comes
    // after the question.
    std::size_t from = g.stderr_text().size();
    g.send("fz_zero bang;");
    g.sync();
    std::string out = g.stderr_text().substr(from);
    std::size_t p = out.find("fz_zero: ");
    if (p == std::string::npos) return;
    // The 9 is the length of "fz_zero: ", so the rest of that line is the number itself.
    m_.dollar_zero = out.substr(p + 9, out.find('\n', p) - p - 9);

    Step first;
    first.op = Op::Recreate;
    first.x = 20;
    first.y = 60;
    first.args = {Atom::num("120"), Atom::num("100"), Atom::num("1"), Atom::num("0")};
    m_.exists = false;
    // The marks are set before the plotter is made, so whatever its creation prints or breaks is
    // part of the first comparison.
    out_mark_ = g.stderr_text().size();
    err_mark_ = g.tcl_errors().size();
    std::string args;
    for (const Atom& a : first.args) args += " " + a.text;
    send("pd-fz.pd obj 20 60 quarn.plotter" + args + ";");
    // Pd numbers the objects of a patch in order of creation, so the newest takes the old count as
    // its index: the first plotter is 32, after helpers 0 to 31.
    plotter_index_ = objects_++;
    // fz_to feeds the left inlet, fz_rin the right one, and the outlet goes to the print box whose
    // lines begin with "fz_out: ".
    send("pd-fz.pd connect 0 0 " + std::to_string(plotter_index_) + " 0;pd-fz.pd connect 1 0 " +
         std::to_string(plotter_index_) + " 1;pd-fz.pd connect " + std::to_string(plotter_index_) +
         " 0 2 0;");
    m_.create(first.args, 20, 60);
    g.sync();
    learn_id();
    if (id_.empty()) return;
    // A difference this early comes from the test setup and not from a step, so it is raised as a
    // test failure and the session stays unready.
    std::string mismatch = compare();
    if (!mismatch.empty()) {
        ADD_FAILURE() << "the fuzzer's patch does not start as the model does: " << mismatch;
        return;
    }
    ready_ = true;
}

void Session::learn_id()
{
    // The window should hold exactly one plotter. With none or several the id becomes empty;
    // setup() then gives up, and compare_bindings() leaves out the private name.
    std::vector<std::string> ids = gui_->object_ids(w_);
    // a new box may well reuse the memory, and so the id, of the old one
    id_ = ids.size() == 1 ? ids[0] : "";
}

// Route Receive uses the name the model holds at this moment. Without a usable name the message
// goes to the left inlet, so the step still does something.
std::string Session::target_word(int route) const
{
    switch (route) {
    case Right: return "fz_rin";
    case Private: return "#" + id_;
    case Receive:
        if (!m_.p.rcv.empty() && fudi_able(m_.p.rcv)) return m_.p.rcv;
        return "fz_to";
    default: return "fz_to";
    }
}

// Adds the messages that make one symbol from its byte codes and append it to the list of fz_acc,
// which the caller must have emptied before its first atom. The text a;b is sent as "fz_sym append
// 97 59 98", so no character needs an escape. An empty text sends no append, just the two bangs.
void Session::build_symbol(std::string& out, const std::string& text)
{
    out += "fz_symz bang;";
    // At most 500 codes go into one message; a text of 1200 bytes takes three appends of 500, 500
    // and 200.
    for (std::size_t i = 0; i < text.size(); i += 500) {
        out += "fz_sym append";
        // Where char is signed, a UTF-8 byte such as 0xC3 would print as -61 without the cast; it
        // has to be sent as 195.
        for (std::size_t k = i; k < text.size() && k < i + 500; k++)
            out += " " + std::to_string(static_cast<unsigned char>(text[k]));
        out += ";";
    }
    out += "fz_sym bang;";
}

// Sends a message in plain FUDI when each argument can be written there. If one cannot, the whole
// message is gathered atom by atom in a list store and sent off from inside the patch, which keeps
// the arguments in order. The model gets the original atoms in both cases.
void Session::to_plotter(const Step& s)
{
    bool special = false;
    for (const Atom& a : s.args) special = special || a.needs_building();
    std::string target = target_word(s.route);
    std::string fudi;
    if (!special) {
        // A receive name may hold characters that need escapes, while the other targets are words
        // made here.
        fudi = (s.route == Receive ? fudi_symbol(target) : target) + " " + s.sel;
        for (const Atom& a : s.args)
            fudi += " " + (a.kind == Atom::Number ? a.text : fudi_symbol(a.text));
        fudi += ";";
    } else {
        // The store keeps its list after a bang, so leftovers of the previous message must go
        // first. The selector is the first element, and list trim turns it back into the selector.
        fudi = "fz_accz bang;fz_acc append " + fudi_symbol(s.sel) + ";";
        for (const Atom& a : s.args) {
            if (a.kind == Atom::Product)
                fudi += "fz_num " + a.fa + " " + a.fb + " " + a.fc + ";";
            else if (a.needs_building())
                build_symbol(fudi, a.text);
            else
                fudi += "fz_acc append " + (a.kind == Atom::Number ? a.text : fudi_symbol(a.text)) + ";";
        }
        // The destination goes to the right inlet of the send object and must be set before the
        // bang releases the list.
        fudi += "fz_dest symbol " + fudi_symbol(target) + ";fz_acc bang;";
    }
    send(fudi);
    m_.message(s.sel, s.args, s.route == Right);
}

// Replaces a whole text in Pd and in the model. Generated rows come first, then the rows of the
// step. Atoms that can be written go through a file, an empty text is cleared, and the rest is
// added row by row.
void Session::load_text(const Step& s)
{
    std::string name = s.text ? "fz_lab" : "fz_pts";
    std::vector<Atom> atoms;
    for (int i = 0; i < s.big; i++) {
        char x[16], y[16];
        // The coordinates are fixed by i alone, so a replay gives the same rows: i = 1 makes "b1
        // 0.919 0.625". x repeats after 1000 rows and y after 1001, so pairs do not repeat
        // together for about a million. The product with 104729 fits a 32-bit int up to i = 20505.
        std::snprintf(x, sizeof x, "%.3f", (i * 7919 % 1000) / 1000.0);
        std::snprintf(y, sizeof y, "%.3f", (i * 104729 % 1001) / 1000.0);
        atoms.push_back(Atom::sym("b" + std::to_string(i)));
        atoms.push_back(Atom::num(x));
        atoms.push_back(Atom::num(y));
        atoms.push_back(Atom::semi());
    }
    atoms.insert(atoms.end(), s.rows.begin(), s.rows.end());
    // The same field picks the name above and the slot here: 0 is fz_pts and 1 is fz_lab.
    m_.texts[s.text] = atoms;
    bool special = false;
    for (const Atom& a : atoms) special = special || a.needs_building();
    if (atoms.empty()) {
        send(name + " clear;");
        return;
    }
    if (!special) {
        // a file of its own: pd reads it only when it gets to the message
        std::string path = gui_->tmpdir() + "/fz_text" + std::to_string(files_++) + ".txt";
        std::ofstream f(path, std::ios::binary);
        for (const Atom& a : atoms) f << file_word(a) << (a.kind == Atom::Semi ? "\n" : " ");
        // The data must be on disk before Pd is told to read it, as the stream may still hold the
        // end of the text in its buffer.
        f.close();
        send(name + " read " + fudi_symbol(path) + ";");
        return;
    }
    std::string fudi = name + " clear;";
    std::size_t i = 0;
    // Each turn handles one row, from i up to and including its semicolon. The last row may lack
    // one and then ends with the atoms.
    while (i < atoms.size()) {
        std::size_t end = i;
        bool row_special = false;
        while (end < atoms.size()) {
            row_special = row_special || atoms[end].needs_building();
            if (atoms[end++].kind == Atom::Semi) break;
        }
        // The choice is made anew for each row, so one odd atom does not send a long text through
        // the slower builder.
        if (!row_special) {
            fudi += name + " addline";
            for (std::size_t k = i; k < end; k++) fudi += " " + addline_word(atoms[k]);
            fudi += ";";
        } else {
            // The word addline goes into the list first and becomes the selector when the list
            // leaves the patch, so the text object receives the same message as from the direct
            // form.
            fudi += "fz_accz bang;fz_acc append addline;";
            for (std::size_t k = i; k < end; k++) {
                if (atoms[k].kind == Atom::Product)
                    fudi += "fz_num " + atoms[k].fa + " " + atoms[k].fb + " " + atoms[k].fc + ";";
                else if (atoms[k].needs_building())
                    build_symbol(fudi, atoms[k].text);
                else
                    fudi += "fz_acc append " + addline_word(atoms[k]) + ";";
            }
            fudi += "fz_dest symbol " + name + ";fz_acc bang;";
        }
        i = end;
    }
    send(fudi);
}

// Press and release at one point, in one send, mirrored in the model in the same order.
void Session::click(int x, int y)
{
    std::string p = std::to_string(x) + " " + std::to_string(y);
    send(w_ + " mouse " + p + " 1 0;" + w_ + " mouseup " + p + " 1 0;");
    m_.mouse_down(x, y);
    m_.mouse_up(x, y);
}

void Session::click_empty()
{
    // The point 5, 5 has to be free of boxes. move() helps to keep it so by turning the plotter
    // back before it rises above y = 30.
    send(w_ + " mouse 5 5 1 0;" + w_ + " mouseup 5 5 1 0;");
    m_.click_empty();
}

void Session::click_plotter()
{
    // Sizes are stored unzoomed, so they are multiplied by the zoom: a width of 120 puts the
    // middle 60 pixels from the left edge at zoom 1 and 120 at zoom 2.
    int x = m_.left() + m_.p.width * m_.p.zoom / 2, y = m_.top() + m_.p.height * m_.p.zoom / 2;
    click(x, y);
}

// The step gives its start in percent of the box, so it keeps its meaning when the size changes:
// 50 on a width of 120 is 60 pixels from the left, and values below 0 or above 100 point beside
// the box.
void Session::press(const Step& s)
{
    int w = m_.p.width * m_.p.zoom, h = m_.p.height * m_.p.zoom;
    int x = std::clamp(m_.left() + s.x * w / 100, 0, 690);
    int y = std::clamp(m_.top() + s.y * h / 100, 0, 690);
    // In edit mode a drag would move boxes or select a region. The step becomes one click instead,
    // on the middle of the box or on the empty spot, and its moves are dropped.
    if (m_.window_open && m_.canvas_edit) {
        bool on = x >= m_.left() && x <= m_.left() + w && y >= m_.top() && y <= m_.top() + h;
        if (on)
            click_plotter();
        else
            click_empty();
        return;
    }
    std::string fudi = w_ + " mouse " + std::to_string(x) + " " + std::to_string(y) + " 1 0;";
    m_.mouse_down(x, y);
    // Moves are relative to the point before them, after clamping: from x = 100, moves of 50 and
    // -30 give 150 and 120. The wide limits let a drag leave the window.
    for (auto& mv : s.moves) {
        x = std::clamp(x + mv.first, -100, 1200);
        y = std::clamp(y + mv.second, -100, 1200);
        fudi += w_ + " motion " + std::to_string(x) + " " + std::to_string(y) + " 0;";
        m_.mouse_motion(x, y);
    }
    fudi += w_ + " mouseup " + std::to_string(x) + " " + std::to_string(y) + " 1 0;";
    m_.mouse_up(x, y);
    send(fudi);
}

void Session::hover(const Step& s)
{
    int w = m_.p.width * m_.p.zoom, h = m_.p.height * m_.p.zoom;
    int x = std::clamp(m_.left() + s.x * w / 100, 0, 690);
    int y = std::clamp(m_.top() + s.y * h / 100, 0, 690);
    send(w_ + " motion " + std::to_string(x) + " " + std::to_string(y) + " 0;");
    m_.mouse_motion(x, y);
}

void Session::editor(const std::string& sel, const std::vector<Atom>& args)
{
    std::string fudi = w_ + " " + sel;
    for (const Atom& a : args) fudi += " " + (a.kind == Atom::Number ? a.text : fudi_symbol(a.text));
    send(fudi + ";");
    m_.canvas_name_message(sel, args);
}

void Session::move(const Step& s)
{
    if (!m_.window_open || !m_.canvas_edit) return;
    // The click on the empty spot drops any other selection, so the arrow keys then move the
    // plotter alone.
    click_empty();
    click_plotter();
    std::string key = s.sel;
    int d = s.x ? 10 : 1;
    // The next position is worked out before each key, and a key that would leave x from 0 to 100
    // or y from 30 to 140 is reversed. At x = 5 with steps of 10, Left would give -5, so Right is
    // sent and the box goes to 15. The reversed key stays for the remaining turns.
    for (int i = 0; i < s.n; i++) {
        int nx = m_.p.xpix + (key == "Left" ? -d : key == "Right" ? d : 0);
        int ny = m_.p.ypix + (key == "Up" ? -d : key == "Down" ? d : 0);
        if (nx < 0) key = "Right";
        if (nx > 100) key = "Left";
        if (ny < 30) key = "Down";
        if (ny > 140) key = "Up";
        send(w_ + " key 1 " + key + " " + std::to_string(s.x) + ";");
        m_.key_arrow(key, s.x);
    }
}

// Cuts the plotter through the editor and places a new one with other arguments. It needs an open
// window and leaves the patch in edit mode.
void Session::recreate(const Step& s)
{
    if (!m_.window_open) return;
    editor("editmode", {Atom::num("1")});
    click_empty();
    click_plotter();
    // With anything else selected, the cut would remove other boxes too, and the object numbers
    // used for the cords would no longer be right.
    if (!m_.p.selected || m_.others_selected) {
        ADD_FAILURE() << "the fuzzer could not select the box alone";
        return;
    }
    send(w_ + " cut;");
    m_.canvas_name_message("cut", {});
    m_.cut();
    objects_--;
    std::string args;
    for (const Atom& a : s.args) args += " " + (a.kind == Atom::Number ? a.text : fudi_symbol(a.text));
    send("pd-fz.pd obj " + std::to_string(s.x) + " " + std::to_string(s.y) + " quarn.plotter" +
         args + ";");
    // After the cut, boxes made later than the plotter move down by one, and the new box comes
    // last. With 35 objects before, the cut leaves 34 and the new plotter is number 34. Helpers 0
    // to 2 come before it and keep their numbers.
    plotter_index_ = objects_++;
    std::string p = std::to_string(plotter_index_);
    send("pd-fz.pd connect 0 0 " + p + " 0;pd-fz.pd connect 1 0 " + p + " 1;pd-fz.pd connect " + p +
         " 0 2 0;");
    m_.create(s.args, s.x, s.y);
    // The new box must have reached the GUI before its id is looked up.
    gui_->sync();
    learn_id();
}

// A step that asks for the state the window is already in sends nothing.
void Session::window(const Step& s)
{
    if (s.n == 0 && m_.window_open) {
        send("pd-fz.pd vis 0;");
        m_.close_window();
        gui_->sync();
    } else if (s.n == 1 && !m_.window_open) {
        // The count is taken before the request, so the wait does not accept an event of an
        // earlier opening.
        std::size_t since = gui_->canvas_events().size();
        send("pd-fz.pd vis 1;");
        std::string again = gui_->wait_new_window(since);
        if (again != w_) ADD_FAILURE() << "the patch came back as " << again << ", not " << w_;
        m_.open_window();
    }
}

void Session::dynobj(const Step& s)
{
    // Two columns of 15 fill the space to the right of the helpers; the last box, number 29, lands
    // at 1080, 650.
    if (dyn_ >= 30) return;
    std::string x = std::to_string(1000 + 80 * (dyn_ / 15)), y = std::to_string(300 + 25 * (dyn_ % 15));
    std::string text = s.sel == "obj" ? "f" : "hello";
    // a box placed by a patch is not selected, so a following "selectall"
    // selects it and does not deselect everything
    if (s.n == 0) {
        send("pd-fz.pd " + s.sel + " " + x + " " + y + " " + text + ";");
        m_.others_selected = false;
        objects_++;
        dyn_++;
        return;
    }
    std::vector<Atom> args = {Atom::num(x), Atom::num(y), Atom::sym(text)};
    send(w_ + " " + s.sel + " " + x + " " + y + " " + text + ";");
    m_.canvas_name_message(s.sel, args);
    // By way of the window name a box counts only while the window is open. objects_ must follow
    // Pd's own count, since recreate() takes it as the index of the next plotter.
    if (m_.window_open) {
        m_.others_selected = false;
        objects_++;
        dyn_++;
    }
}

// Starts a new span of steps. Without it the next check would compare console output that was
// already compared, and the old receive name would be out of date.
void Session::begin()
{
    out_mark_ = gui_->stderr_text().size();
    err_mark_ = gui_->tcl_errors().size();
    rcv_before_ = m_.p.rcv;
    m_.out.clear();
}

void Session::run(const Step& s)
{
    // Indexed by the value of Op, so the entries must stand in the order of that enum.
    static const char* const ops[] = {"messages", "text loads", "presses", "hovers",
                                      "editor messages", "patch messages", "moves",
                                      "re-creations", "window changes", "patching beside"};
    cov_[std::string("steps: ") + ops[static_cast<int>(s.op)]]++;
    switch (s.op) {
    case Op::Msg:
        if (s.sel == "_qplotsize") {
            Step t = s;
            // The placeholders become the size at the time the step runs, because the generator
            // cannot know it when it makes the step. The work is done on a copy, so the recorded
            // step keeps the placeholders.
            for (Atom& a : t.args) {
                if (a.kind == Atom::Symbol && a.text == "@width") a = Atom::num(std::to_string(m_.p.width));
                if (a.kind == Atom::Symbol && a.text == "@height") a = Atom::num(std::to_string(m_.p.height));
            }
            to_plotter(t);
            break;
        }
        to_plotter(s);
        break;
    case Op::LoadText: load_text(s); break;
    case Op::Press: press(s); break;
    case Op::Hover: hover(s); break;
    case Op::Editor: editor(s.sel, s.args); break;
    case Op::PatchMsg: {
        // The plotter brings its nubs to the canvas's edit mode a tick
        // after each message to the canvas name, as the model does at once;
        // a change the proxy does not hear must come after that tick.
        gui_->sync();
        std::string fudi = "pd-fz.pd " + s.sel;
        // The arguments are sent without escapes, so they must be plain words or numbers.
        for (const Atom& a : s.args) fudi += " " + a.text;
        send(fudi + ";");
        m_.patch_message(s.sel, s.args);
        break;
    }
    case Op::Move: move(s); break;
    case Op::Recreate: recreate(s); break;
    case Op::Window: window(s); break;
    case Op::DynObj: dynobj(s); break;
    }
    messages_++;
    steps_++;
}

static void count_lines(std::map<std::string, long>& cov, const std::string& out)
{
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // This test must come before the one for "fz_", which would match the outlet's lines too.
        // The count is made on the model's output, not on that of Pd.
        if (line.compare(0, 8, "fz_out: ") == 0) cov["outlet outputs"]++;
        else if (line.compare(0, 3, "fz_") == 0) cov["send name outputs"]++;
        else if (line.compare(0, 7, "error: ") == 0) cov["console errors"]++;
        else cov["other console lines"]++;
    }
}

// Compares the two sides after one or more steps and gives the first difference. The later
// comparisons send messages of their own, so they come after the step's output was found equal.
std::string Session::check()
{
    count_lines(cov_, m_.out);
    const View& v = m_.view;
    cov_["checks"]++;
    if (!m_.window_open) cov_["checks with the window closed"]++;
    if (m_.canvas_edit) cov_["checks in edit mode"]++;
    if (m_.p.selected) cov_["checks with the box selected"]++;
    if (!v.ovals.empty()) cov_["checks with ovals drawn"]++;
    if (v.ovals.size() > 1000) cov_["checks with over 1000 ovals"]++;
    if (!v.in.empty() || v.out.present) cov_["checks with nubs"]++;
    if (v.outline.present) cov_["checks with an outline"]++;
    if (m_.dict.lit_exists) cov_["checks with a highlight"]++;
    if (m_.p.zoom == 2) cov_["checks at zoom 2"]++;
    if (!m_.p.rcv.empty()) cov_["checks with a receive name"]++;
    if (!m_.p.snd.empty()) cov_["checks with a send name"]++;
    static const bool profile = std::getenv("QPLOT_FUZZ_PROFILE") != nullptr;
    double t0 = now_s();
    // Pd may still be working on messages the model has already applied, so nothing can be
    // compared before this returns.
    gui_->sync();
    double t1 = now_s();
    std::string mismatch = compare();
    if (profile)
        std::fprintf(stderr, "sync %.1f ms, compare %.1f ms\n", (t1 - t0) * 1e3, (now_s() - t1) * 1e3);
    // A changed receive name is probed at once. While it stays the same, the counter goes up and
    // each tenth such check probes the names too. The name from before the steps is kept, so that
    // its release can be tested.
    if (mismatch.empty() && (m_.p.rcv != rcv_before_ || ++checks_ % 10 == 0)) {
        last_rcv_ = rcv_before_;
        mismatch = compare_bindings();
    }
    if (mismatch.empty() && m_.exists) mismatch = compare_picking();
    return mismatch;
}

// A few "nearest" queries, each answer against the model's brute force
// (plot_model.h) over its own dictionary: the entries a redraw draws,
// nearest on the plot first, equal distances in the dictionary's order.
// The answers are read from [print fz_out], which escapes some characters
// of symbols: the check is made where every drawn identifier prints as
// itself. Answers change nothing, so the model has nothing to follow; they
// come after the comparison of the step's output.
std::string Session::compare_picking()
{
    pdtest::PdGui& g = *gui_;
    std::vector<const std::string*> keys;
    for (const std::string& k : m_.dict.order) {
        // Pointers are enough, as the model's dictionary does not change in this method. Entries
        // that are not drawn are listed too, because a hit's index counts in this list.
        keys.push_back(&k);
        const Entry& e = m_.dict.map.at(k);
        double sx = plotmodel::scaled(e.x, m_.p.xmin, m_.p.xspan);
        double sy = plotmodel::scaled(e.y, m_.p.ymin, m_.p.yspan);
        if (!e.has('p') || !plotmodel::inside(sx, sy)) continue;
        if (k.empty() || k.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._+-") != std::string::npos) {
            cov_["picking checks passed over: identifiers print escaped"]++;
            return "";
        }
        cov_["picking checks with points drawn"]++;
    }
    cov_["picking checks"]++;
    const struct {
        double x, y;
        int k;
    } queries[] = {{0.5, 0.5, 1}, {0, 1, 4}, {0.25, 0.75, 2}, {-3, 100.5, 1}};
    std::string fudi;
    for (const auto& q : queries) {
        char buf[128];
        // These coordinates have few digits, so %g writes them in full and Pd is asked about the
        // same point as the brute force.
        std::snprintf(buf, sizeof buf, "fz_to nearest %g %g %d;", q.x, q.y, q.k);
        fudi += buf;
    }
    // The answers come after out_mark_, but the next begin() moves the mark past them, so they do
    // not count as output of a step.
    std::size_t from = g.stderr_text().size();
    send(fudi);
    g.sync();
    std::istringstream in(g.stderr_text().substr(from));
    std::string line;
    std::size_t i = 0;
    std::ostringstream d;
    while (std::getline(in, line)) {
        if (line.compare(0, 8, "fz_out: ") != 0) continue;
        // Tested before the index is used, so a surplus answer is reported and does not read past
        // the queries. Too few answers are caught after the loop.
        if (i == sizeof queries / sizeof *queries) return "an answer too many: " + shown(line);
        const auto& q = queries[i++];
        plotmodel::Query pq = {real(q.x), real(q.y), m_.p.xmin, m_.p.xspan, m_.p.ymin,
                               m_.p.yspan, (double)m_.p.width, (double)m_.p.height};
        std::vector<plotmodel::Hit> best = plotmodel::nearest(
            pq, keys, (std::size_t)q.k, [&](const std::string* k, double* x, double* y) {
                const Entry& e = m_.dict.map.at(*k);
                *x = e.x;
                *y = e.y;
                return e.has('p');
            });
        std::string want = "fz_out: picked";
        for (const plotmodel::Hit& h : best) want += " " + *keys[h.index];
        // The identifiers must match in order and number. With no entry to pick, the expected line
        // is the word "picked" alone.
        if (line != want) {
            d << "nearest " << q.x << " " << q.y << " " << q.k << " answers differ\n  brute force: "
              << shown(want) << "\n  pd:          " << shown(line);
            return d.str();
        }
    }
    if (i != sizeof queries / sizeof *queries) return "answers missing after nearest";
    // compare() found no error after this mark, so one found here was raised by the queries.
    if (g.tcl_errors().size() > err_mark_) return "a Tcl error after nearest";
    return "";
}

std::string Session::step(const Step& s)
{
    begin();
    run(s);
    return check();
}

// Goes from the cheapest and most telling test to the canvas and stops at the first difference. A
// dead Pd comes first, as nothing read after it would have meaning.
std::string Session::compare()
{
    pdtest::PdGui& g = *gui_;
    std::ostringstream d;
    if (!g.pd_running()) return "pd is no longer running";
    // the console: errors, posts, the outlet's and the send name's output
    std::string got = g.stderr_text().substr(out_mark_);
    const std::string hint = "... you might be able to track this down from the Find menu.\n";
    // The hint is not part of the model's output, so each copy of it is cut from Pd's before the
    // two are compared.
    for (std::size_t p; (p = got.find(hint)) != std::string::npos;) got.erase(p, hint.size());
    if (got != m_.out) {
        d << "console output differs\n  model: " << shown(m_.out) << "\n  pd:    " << shown(got);
        return d.str();
    }
    if (g.tcl_errors().size() > err_mark_) {
        // The mark is an index into the list of errors, so this is the first new one; later errors
        // often follow from it.
        const pdtest::TclError& e = g.tcl_errors()[err_mark_];
        d << "Tcl error in the GUI: " << e.message << "\n" << e.error_info.substr(0, 1500)
          << "\n--- while evaluating ---\n" << e.chunk.substr(0, 1500);
        return d.str();
    }

    // the point dictionary
    const std::string dict = id_ + "_pointdict", list = id_ + "_highlighted";
    Tcl_Interp* in = g.interp();
    // A null pointer means that the variable is not set. That differs from an empty dictionary,
    // and the model keeps the two cases apart.
    Tcl_Obj* dv = Tcl_GetVar2Ex(in, dict.c_str(), nullptr, TCL_GLOBAL_ONLY);
    if ((dv != nullptr) != m_.dict.exists)
        return std::string("point dictionary ") + (m_.dict.exists ? "missing" : "present, should not be");
    if (dv) {
        std::vector<std::string> keys = g.dict_keys(dict);
        // The order counts as well as the keys: it decides which oval is drawn over another and
        // how equal distances are settled in a "nearest" query.
        if (keys != m_.dict.order) {
            d << "dictionary keys differ: model " << m_.dict.order.size() << " keys, GUI " << keys.size();
            for (std::size_t i = 0; i < std::max(keys.size(), m_.dict.order.size()); i++) {
                std::string a = i < m_.dict.order.size() ? m_.dict.order[i] : "(none)";
                std::string b = i < keys.size() ? keys[i] : "(none)";
                if (a != b) {
                    d << "; first at " << i << ": model " << shown(a) << ", GUI " << shown(b);
                    break;
                }
            }
            return d.str();
        }
        for (const std::string& k : keys) {
            // Entries are compared as text, so 1 and 1.0 would differ although the numbers are
            // equal.
            std::string e = g.dict_get(dict, {k}), want = m_.dict.map.at(k).text(host_double);
            if (e != want) {
                d << "entry " << shown(k) << " differs\n  model: " << want << "\n  GUI:   " << e;
                return d.str();
            }
        }
    }
    bool hl = g.var_exists(list);
    if (hl != m_.dict.lit_exists) return std::string("highlight list ") + (hl ? "present, should not be" : "missing");
    if (hl && g.list_var(list) != m_.dict.lit) {
        d << "highlight list differs: model";
        for (auto& s : m_.dict.lit) d << " " << shown(s);
        d << "; GUI " << shown(g.eval("set " + list));
        return d.str();
    }
    // nothing else of any plotter is left in the GUI
    std::vector<std::string> vars = g.split_list(g.eval("info globals *_pointdict"));
    std::vector<std::string> lists = g.split_list(g.eval("info globals *_highlighted"));
    vars.insert(vars.end(), lists.begin(), lists.end());
    for (const std::string& v : vars)
        if (v != dict && v != list) return "a variable is left behind in the GUI: " + v;

    // A closed window has no canvas to read, so the variables above are all there is to compare.
    if (m_.window_open) return compare_canvas();
    return "";
}

// Reads the items in one Tcl script, so that they all belong to one state of the canvas. The
// result has six parts: five groups of items by tag and the release binding of the frame. Hidden
// items are left out and so count as absent.
std::string Session::compare_canvas()
{
    pdtest::PdGui& g = *gui_;
    std::string c = w_ + ".c";
    // each item with its place in the canvas's stacking order
    std::string script = "apply {{c id} {set r {}\n"
                         "set k 0; foreach i [$c find all] {set pos($i) [incr k]}\n"
                         "foreach t {frame points in out outline} {\n"
                         " set l {}\n"
                         " foreach i [$c find withtag ${id}_$t] {\n"
                         "  if {[$c itemcget $i -state] eq {hidden}} continue\n"
                         "  set ty [$c type $i]\n"
                         "  lappend l [list $pos($i) $ty [$c coords $i] [$c itemcget $i -fill]"
                         " [expr {$ty eq {oval} ? {} : [$c itemcget $i -outline]}]"
                         " [$c itemcget $i -width]]\n"
                         " }\n"
                         " lappend r $l\n"
                         "}\n"
                         "lappend r [$c bind ${id}_frame <ButtonRelease>]\n"
                         "}} " + c + " " + id_;
    auto [ok, text] = g.eval_ok(script);
    if (!ok) return "reading the canvas failed: " + text;
    std::vector<std::string> parts = g.split_list(text);
    if (parts.size() != 6) return "reading the canvas gave " + text.substr(0, 200);
    std::vector<GuiItem> groups[5];
    for (int t = 0; t < 5; t++)
        for (const std::string& it : g.split_list(parts[t])) {
            std::vector<std::string> f = g.split_list(it);
            GuiItem gi;
            gi.id = std::atol(f[0].c_str());
            gi.type = f[1];
            std::vector<std::string> cs = g.split_list(f[2]);
            gi.ncoords = static_cast<int>(cs.size());
            // The corners are put in order, so 30 10 20 40 becomes 20 10 30 40 and compares equal
            // to the same rectangle given the other way round.
            if (cs.size() == 4) {
                double v[4];
                for (int k = 0; k < 4; k++) v[k] = std::strtod(cs[k].c_str(), nullptr);
                gi.r.x1 = std::fmin(v[0], v[2]);
                gi.r.x2 = std::fmax(v[0], v[2]);
                gi.r.y1 = std::fmin(v[1], v[3]);
                gi.r.y2 = std::fmax(v[1], v[3]);
            }
            gi.fill = f[3];
            gi.colour = gi.type == "oval" ? f[3] : f[4];
            gi.width = std::strtod(f[5].c_str(), nullptr);
            groups[t].push_back(gi);
        }
    const View& v = m_.view;
    std::ostringstream d;
    auto same_rect = [](const Rect& a, const Rect& b) {
        return near(a.x1, b.x1) && near(a.y1, b.y1) && near(a.x2, b.x2) && near(a.y2, b.y2);
    };
    // Compares a group that may hold one item at most. When the model has none, the group must be
    // empty. A null fill leaves the fill out of the comparison, and on a difference the reason is
    // written to d before false is returned.
    auto check_one = [&](const char* what, const std::vector<GuiItem>& got, const Item& want,
                         bool check_width, const char* fill) -> bool {
        if (got.size() != (want.present ? 1u : 0u)) {
            d << what << ": model " << (want.present ? 1 : 0) << " item, GUI " << got.size();
            return false;
        }
        if (!want.present) return true;
        const GuiItem& gi = got[0];
        if (gi.ncoords != 4 || !same_rect(gi.r, want.r) || gi.colour != want.colour ||
            (check_width && gi.width != want.width) || (fill && gi.fill != fill)) {
            d << what << " differs\n  model: " << rect_text(want.r) << " " << want.colour;
            if (check_width) d << " width " << want.width;
            d << "\n  GUI:   " << rect_text(gi.r) << " " << gi.colour << " width " << gi.width
              << " fill " << gi.fill;
            return false;
        }
        return true;
    };
    if (!check_one("frame", groups[0], v.frame, true, "white")) return d.str();
    if (groups[1].size() != v.ovals.size()) {
        d << "ovals: model " << v.ovals.size() << ", GUI " << groups[1].size();
        return d.str();
    }
    // Tk lists tagged items from the lowest up, and the sizes are equal by now, so the same index
    // is the same point in drawing order.
    for (std::size_t i = 0; i < v.ovals.size(); i++) {
        const GuiItem& gi = groups[1][i];
        if (gi.type != "oval" || gi.ncoords != 4 || !same_rect(gi.r, v.ovals[i].r) ||
            gi.colour != v.ovals[i].colour) {
            d << "oval " << i << " differs\n  model: " << rect_text(v.ovals[i].r) << " "
              << v.ovals[i].colour << "\n  GUI:   " << rect_text(gi.r) << " " << gi.colour;
            return d.str();
        }
    }
    if (groups[2].size() != v.in.size()) {
        d << "inlet nubs: model " << v.in.size() << ", GUI " << groups[2].size();
        return d.str();
    }
    for (std::size_t i = 0; i < v.in.size(); i++) {
        const GuiItem& gi = groups[2][i];
        if (!same_rect(gi.r, v.in[i].r) || gi.fill != "black") {
            d << "inlet nub " << i << " differs\n  model: " << rect_text(v.in[i].r)
              << "\n  GUI:   " << rect_text(gi.r) << " fill " << gi.fill;
            return d.str();
        }
    }
    Item out = v.out;
    if (groups[3].size() != (out.present ? 1u : 0u)) {
        d << "outlet nub: model " << out.present << ", GUI " << groups[3].size();
        return d.str();
    }
    if (out.present && (!same_rect(groups[3][0].r, out.r) || groups[3][0].fill != "black")) {
        d << "outlet nub differs\n  model: " << rect_text(out.r) << "\n  GUI:   "
          << rect_text(groups[3][0].r);
        return d.str();
    }
    if (!check_one("outline", groups[4], v.outline, true, nullptr)) return d.str();
    // stacking: the model numbers items in the order they were made or
    // raised
    std::vector<std::pair<long, std::string>> model_order, gui_order;
    auto add = [](std::vector<std::pair<long, std::string>>& o, long k, const std::string& n) {
        o.emplace_back(k, n);
    };
    if (v.frame.present) add(model_order, v.frame.seq, "frame");
    for (const Item& o : v.ovals) add(model_order, o.seq, "oval");
    for (const Item& o : v.in) add(model_order, o.seq, "inlet");
    if (v.out.present) add(model_order, v.out.seq, "outlet");
    if (v.outline.present) add(model_order, v.outline.seq, "outline");
    const char* names[] = {"frame", "oval", "inlet", "outlet", "outline"};
    for (int t = 0; t < 5; t++)
        for (const GuiItem& gi : groups[t]) add(gui_order, gi.id, names[t]);
    // Sequence numbers and canvas places are different scales, so just the ranks are compared: 3,
    // 9, 12 in the model match 1, 2, 3 in the GUI if the names agree in order. The groups were
    // found equal in size, so both lists have the same length.
    std::sort(model_order.begin(), model_order.end());
    std::sort(gui_order.begin(), gui_order.end());
    // The frame lowest, the ovals over it in the order of the list above, and
    // the outline and nubs over the ovals. Among these last the order depends
    // on when the host sends a queued redraw, and they do not cover each other.
    auto layers = [](std::vector<std::pair<long, std::string>>& o) {
        for (auto& e : o)
            if (e.second != "frame" && e.second != "oval") e.second = "outline or nub";
    };
    layers(model_order);
    layers(gui_order);
    for (std::size_t i = 0; i < model_order.size(); i++)
        if (model_order[i].second != gui_order[i].second) {
            d << "stacking differs at " << i << ": model " << model_order[i].second << ", GUI "
              << gui_order[i].second;
            return d.str();
        }
    std::string bound = parts[5];
    std::string want = v.release_bound ? "pdsend [concat #" + id_ + " _mouserelease \\;]" : "";
    // The binding is compared as the text of the script, unevaluated. When the model expects none,
    // the text found is not looked at.
    if (v.release_bound && bound != want) {
        d << "release binding differs\n  model: " << shown(want) << "\n  GUI:   " << shown(bound);
        return d.str();
    }
    return "";
}

std::string Session::compare_bindings()
{
    pdtest::PdGui& g = *gui_;
    // Asks the helper object who is bound to a name and cuts the answer from between the quotes:
    // from "bindprobe foo: 'none'" it returns none. It reads only output that comes after its own
    // question.
    auto probe = [&](const std::string& name) {
        std::size_t from = g.stderr_text().size();
        g.send("fz_probe " + fudi_symbol(name) + ";");
        g.sync();
        std::string out = g.stderr_text().substr(from);
        std::string key = "bindprobe " + name + ": '";
        std::size_t p = out.find(key);
        if (p == std::string::npos) return std::string("(no answer)");
        p += key.size();
        return out.substr(p, out.find('\'', p) - p);
    };
    std::string r = m_.p.rcv;
    if (!r.empty() && fudi_able(r)) {
        std::string b = probe(r);
        if (b != "quarn.plotter receive") return "the receive name " + shown(r) + " reaches " + b;
    }
    // An old name equal to the present one is rightly still bound, so it is not tested as
    // released.
    if (!last_rcv_.empty() && last_rcv_ != r && fudi_able(last_rcv_)) {
        std::string b = probe(last_rcv_);
        if (b != "none") return "the old receive name " + shown(last_rcv_) + " still reaches " + b;
    }
    if (!id_.empty()) {
        std::string b = probe("#" + id_);
        if (b != "quarn.plotter") return "the private name reaches " + b;
    }
    return "";
}

// The common loop of run_seed() and replay(): with steps given it plays those, and without them it
// draws count steps from the generator. Each step is recorded before it runs, so the sequence also
// holds the one that fails.
static Outcome run(std::uint64_t seed, const std::vector<Step>* steps, std::size_t count,
                   const Options& o)
{
    Outcome res;
    res.seed = seed;
    Session s(o);
    if (!s.ready()) {
        res.mismatch = true;
        res.report = "the session did not start";
        return res;
    }
    Generator gen(seed, o);
    std::size_t n = steps ? steps->size() : count;
    // A replay checks as often as it can, so the failing step is named more closely than in a
    // generated run with a larger batch.
    std::size_t batch = steps ? 1 : std::max<std::size_t>(1, o.batch);
    std::size_t first = 0;
    s.begin();
    for (std::size_t k = 0; k < n; k++) {
        Step st = steps ? (*steps)[k] : gen.next();
        res.sequence.push_back(st);
        s.run(st);
        res.steps = k + 1;
        // every fifth hundred steps arrive in bursts of 25 before a check
        std::size_t every = (k / 100) % 5 == 4 ? batch * 25 / 4 + 1 : batch;
        // With a batch of 4, a check falls on each multiple of 4 for steps 0 to 399 and on each
        // multiple of 26 for the next hundred; with a batch of 1 the intervals are 1 and 7. The
        // last step is checked whatever the interval.
        if ((k + 1) % every && k + 1 < n) continue;
        std::string m = s.check();
        if (!m.empty()) {
            res.mismatch = true;
            res.failed_step = k;
            // The difference may come from any step since the last check that passed, so the start
            // of that span is reported with its end.
            res.first_step = first;
            res.report = m;
            break;
        }
        first = k + 1;
        s.begin();
    }
    res.messages = s.messages();
    res.coverage = s.coverage();
    res.tcl_errors = s.tcl_errors();
    res.sanitizer_reports = s.sanitizer_reports();
    res.pd_died = !s.gui().pd_running();
    return res;
}

Outcome run_seed(std::uint64_t seed, std::size_t count, const Options& o)
{
    return run(seed, nullptr, count, o);
}

Outcome replay(const std::vector<Step>& steps, const Options& o)
{
    // The seed is not used for anything but the report, since no step is drawn from the generator.
    return run(0, &steps, 0, o);
}

std::string describe(const Outcome& r)
{
    std::ostringstream o;
    if (!r.mismatch) {
        o << "seed " << r.seed << ": " << r.steps << " steps, " << r.messages << " messages, no mismatch";
        return o.str();
    }
    o << "seed " << r.seed << ", ";
    if (r.first_step < r.failed_step) o << "steps " << r.first_step << " to ";
    else o << "step ";
    o << r.failed_step << " of " << r.steps << ": ";
    if (r.failed_step < r.sequence.size()) o << r.sequence[r.failed_step].describe();
    o << "\n" << r.report;
    // Up to five earlier steps are listed as context: a span from 12 to 15 prints 7 to 15. The
    // test keeps the unsigned subtraction from wrapping round near the start.
    std::size_t from = r.first_step > 5 ? r.first_step - 5 : 0;
    o << "\nthe steps up to it:";
    for (std::size_t i = from; i <= r.failed_step && i < r.sequence.size(); i++)
        o << "\n  " << i << ": " << r.sequence[i].describe();
    return o.str();
}

// Leaves out runs of steps, first half the list and then smaller runs, and keeps each shorter list
// that still ends in a mismatch, even if it is a different one. Time is looked at between replays,
// so the last one may run past the limit. A list of one step or none comes back unchanged.
std::vector<Step> shrink(const std::vector<Step>& steps, const Options& o, double seconds)
{
    double end = now_s() + seconds;
    std::vector<Step> cur = steps;
    std::size_t chunk = cur.size() / 2;
    while (chunk >= 1 && now_s() < end) {
        bool removed = false;
        for (std::size_t at = 0; at + 1 < cur.size() && now_s() < end;) {
            // The last step is held back from removal. With 9 steps and a chunk of 4, the trials
            // leave out steps 0 to 3 or 4 to 7, and step 8 stays.
            std::size_t len = std::min(chunk, cur.size() - 1 - at);
            if (len == 0) break;
            std::vector<Step> trial(cur.begin(), cur.begin() + static_cast<long>(at));
            trial.insert(trial.end(), cur.begin() + static_cast<long>(at + len), cur.end());
            Outcome r = replay(trial, o);
            if (r.mismatch) {
                // Steps after the failing one are not needed. The position at stays where it is,
                // because the steps that followed the removed ones have moved up to it.
                trial.resize(r.failed_step + 1);
                cur = trial;
                removed = true;
            } else {
                at += len;
            }
        }
        // The size is halved only after a pass that removed nothing, since a removal may make
        // others possible at the same size. From 1 it goes to 0, which ends the search.
        if (!removed) chunk /= 2;
    }
    return cur;
}

}  // namespace fuzz
