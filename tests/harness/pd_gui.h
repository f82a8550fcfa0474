// A test session: the real pd, and a GUI made of pd-gui's own Tcl running in
// a Tcl/Tk interpreter inside the test process (Tk needs $DISPLAY, e.g. Xvfb).
//
//   pdtest::PdGui gui({"-lib", "quarn.plotter"});
//   std::string w = gui.open_patch("t");          // ".x55d0c1a2b3c0"
//   gui.obj("t", 10, 10, "print hello");
//   gui.sync();
//   auto ids = gui.items(w, "all");
//
// Failures (Tcl errors nobody expected, sanitizer reports or a crash of pd,
// time-outs) are reported with ADD_FAILURE against the running test: by
// check_clean(), and at the latest by the destructor.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct Tcl_Interp;

namespace pdtest {

struct TclError {
    std::string message;     // the error's result
    std::string error_info;  // $::errorInfo
    std::string chunk;       // the text being evaluated, "(background)" for
                             // event handlers, "(plugin FILE)" for GUI plug-ins
    bool expected = false;
};

struct CanvasEvent {
    enum Kind { Created, Mapped, Destroyed };
    Kind kind;
    std::string window;  // ".xADDR"
};

// text as one FUDI word that pd's parser reads back as exactly that text
// (white space, ';', ',', '$' and '\\' escaped); a text that looks like a
// number then reads back as that number.
std::string fudi_word(const std::string& text);
// The same, read back as a symbol whatever the text: it starts with a
// backslash.
std::string fudi_symbol(const std::string& text);

// A session whose pd starts without a GUI (-nogui), runs the FUDI messages
// before as a patch would send them, and then starts its GUI ("pd vis"),
// which the session then is. Only for hosts that take "pd vis" (0.56 on).
struct GuiLater {
    std::string before;
};

class PdGui {
public:
    // Starts pd (pd_path()) with -path plugin_dir, -path to the test-only
    // objects ($QPLOT_PROBE_DIR, else this build's) and the extra arguments,
    // its GUI being the Tcl in gui_dir(), and waits until the handshake is
    // done and the windows of patches opened with -open are drawn.
    explicit PdGui(std::vector<std::string> extra_args = {},
                   std::string plugin_dir = default_plugin_dir());
    // The same for a pd whose GUI starts later.
    explicit PdGui(GuiLater later, std::vector<std::string> extra_args = {},
                   std::string plugin_dir = default_plugin_dir());
    ~PdGui();
    PdGui(const PdGui&) = delete;
    PdGui& operator=(const PdGui&) = delete;

    static std::string default_plugin_dir();  // $QPLOT_PLUGIN_DIR or ""
    static std::string pd_path();             // $QPLOT_PD or /usr/bin/pd
    // pd-gui's Tcl folder of that host: $QPLOT_GUIDIR; else, for a host run
    // from its tree (TREE/bin/pd), TREE/tcl; else /usr/lib/puredata/tcl.
    static std::string gui_dir();

    bool ok() const;  // connected, pd alive, nothing timed out

    // --- talking to pd ---------------------------------------------------
    // FUDI text, one or more messages each ending with ';'.  Large batches
    // go out in pieces of whole messages, each taken by pd before the next.
    // No message is cut by pd's input ring (see bytes_sent()).
    void send(const std::string& fudi);
    // Bytes written to pd on this connection so far, as they went on the
    // wire: the handshake, the session's window, round trips and every
    // message of pd-gui's own Tcl included.  pd reads the connection into a
    // 4096-byte ring, byte N at index N % 4096, and takes a ';' on index 0
    // as a message's end even after a '\': every message whose escaped ';'
    // would land there goes out with a blank in front.
    std::size_t bytes_sent();
    // Lets escaped ';' land on the ring's index 0 (false) or not (true, the
    // default); only for testing the harness itself.
    void set_seam_guard(bool on);
    // Round trips until everything pd sent because of earlier messages,
    // including its deferred GUI updates, has been evaluated, and pd's
    // output up to then is in stderr_text().
    void sync();
    // One round trip only.
    void barrier();
    // Runs the GUI until done() holds; false (and a failure) on time-out.
    bool wait_until(const std::function<bool()>& done, const std::string& what,
                    double timeout_s = -1);
    bool wait_for_stderr(const std::string& text, double timeout_s = -1);
    // Evaluates text exactly as a chunk read from pd would be (errors are
    // recorded, the rest of the chunk is skipped); not added to raw().
    void inject(const std::string& chunk);

    // --- what pd sent ----------------------------------------------------
    const std::string& raw() const { return raw_; }
    std::size_t mark() const { return raw_.size(); }
    std::string raw_since(std::size_t mark) const;
    const std::string& stderr_text() const { return stderr_; }
    // pd's own output: stderr_text() without the lines a wrapper such as
    // valgrind adds ("==PID== ...").
    std::string pd_output() const;

    // --- the GUI interpreter ---------------------------------------------
    std::string eval(const std::string& script);  // fails the test on error
    std::pair<bool, std::string> eval_ok(const std::string& script);
    Tcl_Interp* interp() { return interp_; }

    // --- errors and health -----------------------------------------------
    // Tcl errors whose "message\nerrorInfo" matches the ECMAScript regex are
    // allowed (any number of them, also none).
    void expect_tcl_error(const std::string& regex);
    const std::vector<TclError>& tcl_errors() const { return errors_; }
    // Reports (once each) unexpected Tcl errors, sanitizer reports in pd's
    // output, and pd having died; true if there was nothing to report.
    bool check_clean();
    bool pd_running();
    pid_t pd_pid() const { return pid_; }
    // Closes the GUI's end of the connection, as a GUI that goes away would:
    // now, or once the GUI has read after_bytes more bytes from pd (in the
    // middle of whatever pd is sending then).  Nothing more is sent to pd.
    // pd may exit because of it: wait_exit() then takes an exit as expected,
    // and only a signal as a crash.
    void drop_connection(std::size_t after_bytes = 0);
    bool dropped() const { return dropped_; }
    // Stops pd's GUI ("pd vis" without a name), lets pd run the messages
    // while_away with no GUI, then has pd start a GUI again, which the
    // session then is: a fresh interpreter with that host's pd-gui Tcl, as a
    // new pd-gui process would be. Returns once the new GUI has drawn the
    // windows pd shows. Only for hosts that take "pd vis".
    bool restart_gui(const std::string& while_away = "");
    int gui_starts() const { return gui_starts_; }
    // Runs the GUI until pd exits, at most timeout_s; false if it is still
    // running.
    bool wait_exit(double timeout_s, int* status = nullptr);
    const std::string& tmpdir() const { return tmpdir_; }
    double timeout_s = 20.0;

    // --- patches ---------------------------------------------------------
    // A new empty top-level patch NAME (".pd" is added if missing) in dir
    // (default tmpdir()); returns its window ".xADDR" once it is drawn.
    std::string open_patch(const std::string& name, const std::string& dir = "");
    // Opens a patch file; returns its window once drawn.
    std::string open_file(const std::string& path);
    // "pd-NAME.pd MESSAGE;" (".pd" added to NAME if missing).
    void patch(const std::string& name, const std::string& message);
    void obj(const std::string& name, int x, int y, const std::string& text);
    void msg(const std::string& name, int x, int y, const std::string& text);
    void connect(const std::string& name, int src, int outlet, int dst, int inlet);
    // Every window pd created, mapped or destroyed, in order.
    const std::vector<CanvasEvent>& canvas_events() const { return events_; }
    std::vector<std::string> open_windows() const;  // created, not destroyed
    // First window created after canvas_events()[since]; waits until it
    // exists, is drawn and synced.  "" on time-out.
    std::string wait_new_window(std::size_t since);
    int raise_count(const std::string& window) const;
    // The window of the patch file (its name, "x.pd"), as its title names
    // it; "" if pd showed none.
    std::string window_titled(const std::string& file) const;

    // --- GUI state ---------------------------------------------------------
    // canvas: ".xADDR.c", or the window ".xADDR" (".c" is added).
    std::vector<std::string> items(const std::string& canvas, const std::string& tag);
    std::vector<std::string> all_items(const std::string& canvas);
    std::string item_type(const std::string& canvas, const std::string& item);
    std::vector<double> coords(const std::string& canvas, const std::string& item);
    std::string cget(const std::string& canvas, const std::string& item,
                     const std::string& option);
    std::string fill(const std::string& canvas, const std::string& item);
    std::string outline(const std::string& canvas, const std::string& item);
    double width(const std::string& canvas, const std::string& item);
    std::vector<std::string> tags(const std::string& canvas, const std::string& item);
    // Position of the item (the lowest one with that tag) in "find all",
    // bottom is 0; -1 if none.
    int stack_index(const std::string& canvas, const std::string& item);
    // Distinct ID prefixes of tags ID_frame, ID_points, ID_in, ID_out,
    // ID_outline, in stacking order of their first item.
    std::vector<std::string> object_ids(const std::string& canvas);
    bool var_exists(const std::string& name);
    // dict_get fails the test when the path does not exist.
    bool dict_exists(const std::string& var, const std::vector<std::string>& keys);
    std::string dict_get(const std::string& var, const std::vector<std::string>& keys);
    std::vector<std::string> dict_keys(const std::string& var);
    std::vector<std::string> list_var(const std::string& name);
    std::vector<std::string> split_list(const std::string& tcl_list);

    // called from the Tcl commands
    void on_raw(const char* data, std::size_t len);
    void on_error(std::string message, std::string info, std::string chunk);
    void on_note(const std::string& kind, const std::string& window);

private:
    void start(const std::vector<std::string>& extra_args, const GuiLater* later);
    Tcl_Interp* make_interp(const std::string& port);
    std::string later_file(const std::string& fudi);
    void send_piece(const std::string& text);
    bool round_trip(bool* quiet);
    void drain_stderr();
    void reap(bool block);
    void shutdown();
    std::string canvas_path(const std::string& c) const;
    bool expected(const TclError& e) const;
    std::string window_for(std::size_t since);

    Tcl_Interp* interp_ = nullptr;
    pid_t pid_ = -1;
    int err_fd_ = -1;
    bool connected_ = false;
    bool lost_ = false;       // socket closed by pd
    bool dropped_ = false;    // socket closed by the test
    bool init_sent_ = false;
    bool broken_ = false;     // a wait timed out or pd died
    bool quitting_ = false;
    bool exited_ = false;
    int wait_status_ = 0;
    bool reported_exit_ = false;
    std::size_t reported_errors_ = 0;
    std::size_t reported_stderr_ = 0;
    std::string tmpdir_;
    std::string plugin_dir_;
    std::string raw_;
    std::string stderr_;
    std::vector<TclError> errors_;
    std::vector<std::string> expected_;
    std::vector<CanvasEvent> events_;
    std::vector<std::string> raised_;
    std::string sync_window_;  // the session's own window, for round trips
    bool sync_mapped_ = false;  // ... as the GUI that runs has drawn it
    std::vector<std::string> own_windows_;  // the session's, none of the test's
    std::size_t unacked_ = 0;  // bytes sent since pd last proved it read all
    std::string port_;         // the port pd connects its GUI to
    int gui_starts_ = 0;       // GUIs pd has connected, this one included
    int later_files_ = 0;
};

}  // namespace pdtest
