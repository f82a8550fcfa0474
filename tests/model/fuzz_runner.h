// Runs message sequences against the real pd and its GUI, keeps the model
// beside it, and compares the two after every step.
#pragma once

#include "fuzz_model.h"
#include "fuzz_steps.h"
#include "plotter_testing.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fuzz {

struct Outcome {
    std::uint64_t seed = 0;
    std::size_t steps = 0;       // steps run
    std::size_t messages = 0;    // messages sent to pd
    bool mismatch = false;
    std::size_t failed_step = 0;  // the check after this step failed
    std::size_t first_step = 0;   // ... which covered the steps from here
    std::string report;          // readable: the step, model against GUI
    std::size_t tcl_errors = 0;
    std::size_t sanitizer_reports = 0;
    bool pd_died = false;
    std::vector<Step> sequence;  // what ran, up to the failing step
    std::map<std::string, long> coverage;  // how often each kind of thing was checked
};

class Session {
public:
    explicit Session(const Options& o);
    ~Session();

    bool ready() const { return ready_; }
    // Runs the step, then compares; returns "" when the GUI equals the model.
    std::string step(const Step& s);
    // The same in parts: steps run between begin() and check() are
    // compared together, after one round trip.
    void begin();
    void run(const Step& s);
    std::string check();
    std::size_t messages() const { return messages_; }
    pdtest::PdGui& gui() { return *gui_; }
    Model& model() { return m_; }
    std::size_t tcl_errors() const { return gui_->tcl_errors().size(); }
    std::size_t sanitizer_reports() const;
    const std::map<std::string, long>& coverage() const { return cov_; }

private:
    void setup();
    void send(const std::string& fudi);
    void to_plotter(const Step& s);
    void build_symbol(std::string& out, const std::string& text);
    void load_text(const Step& s);
    void press(const Step& s);
    void hover(const Step& s);
    void editor(const std::string& sel, const std::vector<Atom>& args);
    void move(const Step& s);
    void recreate(const Step& s);
    void window(const Step& s);
    void dynobj(const Step& s);
    void click(int x, int y);
    void click_empty();
    void click_plotter();
    void learn_id();
    std::string compare();
    std::string compare_canvas();
    std::string compare_bindings();
    std::string compare_picking();
    std::string target_word(int route) const;

    Options opt_;
    std::unique_ptr<pdtest::PdGui> gui_;
    Model m_;
    bool ready_ = false;
    std::string w_;      // ".xADDR"
    std::string id_;     // the plotter's id
    int plotter_index_ = 0;
    int objects_ = 0;    // boxes on the patch
    int dyn_ = 0;
    std::size_t messages_ = 0;
    std::size_t err_mark_ = 0;
    std::size_t out_mark_ = 0;
    bool check_names_ = false;
    std::string last_rcv_, rcv_before_;
    int steps_ = 0;
    int checks_ = 0;
    int files_ = 0;
    std::map<std::string, long> cov_;
};

// Runs count steps from the seed in a fresh pd; stops at the first
// mismatch.
Outcome run_seed(std::uint64_t seed, std::size_t count, const Options& o);
// Runs the steps given in a fresh pd; stops at the first mismatch.
Outcome replay(const std::vector<Step>& steps, const Options& o);
// Cuts a failing sequence down to steps that still fail, within the time
// given.
std::vector<Step> shrink(const std::vector<Step>& steps, const Options& o, double seconds);

// A readable account of a run: the failing step, what differed, and the
// steps before it.
std::string describe(const Outcome& r);

std::string fudi_symbol(const std::string& text);

}  // namespace fuzz
