// Message sequences for the plotter: what one step sends, and a seeded
// generator of steps that does not look at any state, so that a failing
// sequence can be cut down step by step and replayed as it is.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

// One atom of a message or of a text. Numbers are the FUDI word pd reads
// (its value is what pd's atof gives, as a float), or a product a * b * c
// that pd computes, for NaN and the infinities that FUDI has no word for.
struct Atom {
    enum Kind { Number, Product, Symbol, Semi, Comma, Dollar, DollSym } kind = Symbol;
    std::string text;  // Number: the word; Symbol, Dollar, DollSym: the text
    std::string fa, fb, fc;

    static Atom num(const std::string& word);
    static Atom product(const std::string& a, const std::string& b, const std::string& c);
    static Atom sym(const std::string& text);
    static Atom semi();
    static Atom comma();
    static Atom dollar(const std::string& text);   // "$1"
    static Atom dollsym(const std::string& text);  // "a$1"

    bool is_float() const { return kind == Number || kind == Product; }
    double value() const;  // Number and Product, as the host's t_float
    // A symbol that no FUDI word gives: empty, holding a newline, or longer
    // than the 999 bytes pd reads into one word.
    bool needs_building() const;
};

// The CPU of the host under test, as the ARM runs name it in QPLOT_HOST_CPU
// ("arm64", "armv7"); x86-64 when unset. What C leaves to the CPU differs
// there: the conversion of an out-of-range float to unsigned, and the sign
// of the NaN that arithmetic makes (set on x86-64, clear on ARM).
bool host_is_arm();

// The host's t_float: 64 bits when QPLOT_HOST_FLOATSIZE is 64, else 32.
extern const bool host_double;
// v rounded to a t_float.
double real(double v);

enum class Op {
    Msg,         // sel args to the plotter by route
    LoadText,    // fill text `text` (0 points, 1 labels) with `rows`
    Press,       // mouse down at (x, y), motions by (dx, dy) steps, mouse up
    Hover,       // pointer motion without a button
    Editor,      // sel args to the canvas's own name (".xADDR")
    PatchMsg,    // sel args to the patch ("pd-NAME.pd")
    Move,        // select the box alone and press arrow keys: n times key sel
    Recreate,    // delete the box with the editor and put a new one: args
    Window,      // n = 0 closes the window, 1 opens it
    DynObj,      // dynamic patching beside the plotter: sel (obj/msg), on canvas name if n
};

// Where a message to the plotter enters: its left inlet (through a
// [receive] cabled to it), its right inlet, its private name, its receive
// name.
enum Route { Left = 0, Right = 1, Private = 2, Receive = 3 };

struct Step {
    Op op = Op::Msg;
    std::string sel;
    std::vector<Atom> args;
    int route = Left;
    int text = 0;
    std::vector<Atom> rows;  // LoadText: the text's atoms
    int big = 0;             // LoadText: this many generated rows first
    int x = 0, y = 0, n = 0;
    std::vector<std::pair<int, int>> moves;  // Press: drag steps

    std::string describe() const;  // readable, for reports
    std::string cpp() const;       // as C++ that builds it, for regression tests
};

struct Options {
    bool ok_message = true;   // generate the dialog's "ok" reply as a message
    int big_rows = 50000;     // rows of the occasional huge text
    double big_chance = 0.0005;
    double editor_weight = 1.0;  // editing, windows and patching, against messages
    std::size_t batch = 4;       // steps between two checks
    int big_at = -1;             // this step loads the huge text, reads it and later clears
};

class Generator {
public:
    Generator(std::uint64_t seed, Options o) : rng_(seed), opt_(o) {}
    Step next();

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    double real(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    std::string identifier();
    std::string send_name();
    std::string receive_name();
    Atom any_number();
    Atom coord();
    Atom small_int();
    Atom text_atom_for_id();
    std::vector<Atom> point_rows();
    std::vector<Atom> label_rows();
    Step message();
    Step editing();

    std::mt19937_64 rng_;
    Options opt_;
    int count_ = 0;
};

std::string long_text(std::size_t n, char seed);

}  // namespace fuzz
