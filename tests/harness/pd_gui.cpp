// A test session: the real pd talking to pd-gui's own Tcl, evaluated in a
// Tcl/Tk interpreter inside the test process.  See pd_gui.h.
#include "pd_gui.h"

#include <gtest/gtest.h>
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TCL_SIZE_MAX
// Tcl headers without TCL_SIZE_MAX count lengths in int. Taking that as Tcl_Size lets the code
// below pass &len to the string, list and dict calls with either generation of the library.
typedef int Tcl_Size;
#endif

namespace pdtest {

namespace {

const char* const sync_patch = "__pdtest_sync.pd";

// The steady clock does not jump when the system time is set, so deadlines computed as now_s()
// plus a limit stay right.
double now_s()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

PdGui* self(ClientData cd) { return static_cast<PdGui*>(cd); }

// These three commands are the way back from the Tcl side into the session: the client data is the
// PdGui that registered them. A call with another number of arguments is ignored and still returns
// TCL_OK, so the bookkeeping cannot raise an error inside the GUI's own script.
int raw_cmd(ClientData cd, Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc == 2) {
        Tcl_Size len = 0;
        const char* s = Tcl_GetStringFromObj(objv[1], &len);
        self(cd)->on_raw(s, static_cast<std::size_t>(len));
    }
    return TCL_OK;
}

int error_cmd(ClientData cd, Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc == 4)
        self(cd)->on_error(Tcl_GetString(objv[1]), Tcl_GetString(objv[2]),
                           Tcl_GetString(objv[3]));
    return TCL_OK;
}

int note_cmd(ClientData cd, Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc == 3) self(cd)->on_note(Tcl_GetString(objv[1]), Tcl_GetString(objv[2]));
    return TCL_OK;
}

// Looks for a report in text from position from onwards and leaves its start in *at, which is not
// touched when the answer is false. The sanitizers' marks are tried in the order of the list, so
// an earlier mark wins over a later one even if it stands further on.
bool is_sanitizer_report(const std::string& text, std::size_t from, std::size_t* at)
{
    static const char* const marks[] = {"ERROR: AddressSanitizer", "runtime error:",
                                        "ERROR: LeakSanitizer", "SUMMARY: UndefinedBehavior"};
    for (const char* m : marks) {
        std::size_t p = text.find(m, from);
        if (p != std::string::npos) {
            *at = p;
            return true;
        }
    }
    // valgrind's summary when pd ends, whatever its exit status; the report
    // starts at the first error or leak listed before it
    static const char* const valgrind_errors[] = {
        "== Invalid ",         "== Conditional jump", "== Use of uninitialised",
        "== Syscall param",    "== Mismatched free",  "== Source and destination overlap",
        "are definitely lost", "are possibly lost"};
    const std::string summary = "ERROR SUMMARY: ";
    // Each summary is looked at, since there may be one per process. "ERROR SUMMARY: 0 errors" is
    // passed over because "0 " follows; "ERROR SUMMARY: 10 errors" gives "10" and counts as a
    // report.
    for (std::size_t p = text.find(summary, from); p != std::string::npos;
         p = text.find(summary, p + 1))
        if (text.compare(p + summary.size(), 2, "0 ") != 0) {
            *at = p;
            for (const char* e : valgrind_errors) {
                // A text not found gives npos, which is larger than *at and changes nothing. A hit
                // before the present start moves it back to the beginning of that line, so after
                // the loop *at is the earliest of them.
                std::size_t q = text.find(e, from);
                if (q < *at) *at = text.rfind('\n', q) + 1;
            }
            return true;
        }
    return false;
}

}  // namespace

std::string PdGui::default_plugin_dir()
{
    // A variable that is set but empty counts as unset, here and in the other look-ups of the
    // environment for a path.
    const char* d = std::getenv("QPLOT_PLUGIN_DIR");
    return d && *d ? d : PDTEST_PLUGIN_DIR;
}

std::string PdGui::pd_path()
{
    const char* pd = std::getenv("QPLOT_PD");
    return pd && *pd ? pd : "/usr/bin/pd";
}

std::string PdGui::gui_dir()
{
    const char* d = std::getenv("QPLOT_GUIDIR");
    if (d && *d) return d;
    // a host that runs from its source tree: TREE/bin/pd, TREE/tcl
    std::string pd = pd_path();
    // For /src/pd/bin/pd, bin is /src/pd/bin and the directory tried is /src/pd/tcl; for bin/pd
    // there is no second slash and ./tcl is tried. It is taken if pd-gui.tcl can be read there,
    // otherwise the built-in directory is used.
    std::size_t slash = pd.rfind('/');
    if (slash != std::string::npos) {
        std::string bin = pd.substr(0, slash);
        std::size_t up = bin.rfind('/');
        std::string tcl = (up == std::string::npos ? std::string(".") : bin.substr(0, up)) + "/tcl";
        if (access((tcl + "/pd-gui.tcl").c_str(), R_OK) == 0) return tcl;
    }
    return PDTEST_GUIDIR;
}

PdGui::PdGui(std::vector<std::string> extra_args, std::string plugin_dir)
    : plugin_dir_(std::move(plugin_dir))
{
    // Read before start(), because start() itself waits for pd with this time-out.
    if (const char* t = std::getenv("QPLOT_TIMEOUT")) timeout_s = std::atof(t);
    start(extra_args, nullptr);
}

PdGui::PdGui(GuiLater later, std::vector<std::string> extra_args, std::string plugin_dir)
    : plugin_dir_(std::move(plugin_dir))
{
    if (const char* t = std::getenv("QPLOT_TIMEOUT")) timeout_s = std::atof(t);
    start(extra_args, &later);
}

PdGui::~PdGui()
{
    // The order matters: shutdown() still serves Tcl events and closes the socket through interp_,
    // and check_clean() judges how pd ended, so both come before the interpreter is deleted.
    // Checking here means a test that forgets to call check_clean() still fails on an error.
    shutdown();
    check_clean();
    if (interp_) {
        Tcl_DeleteInterp(interp_);
        interp_ = nullptr;
    }
    // The name is empty when mkdtemp failed in start(), and then there is nothing to remove. A
    // removal that fails does not fail the test.
    if (!tmpdir_.empty()) {
        std::string cmd = "rm -rf '" + tmpdir_ + "'";
        if (std::system(cmd.c_str()) != 0) {
        }
    }
}

// An interpreter with pd-gui's Tcl, listening for pd on port ("0": any).
Tcl_Interp* PdGui::make_interp(const std::string& port)
{
    // Returns an interpreter that is already listening, or nullptr after adding a test failure and
    // deleting the half-made one. The caller owns the result. restart_gui() has two of them alive
    // at once, so this must not touch interp_.
    Tcl_Interp* interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
        ADD_FAILURE() << "Tcl/Tk init failed (is DISPLAY set?): " << Tcl_GetStringResult(interp);
        Tcl_DeleteInterp(interp);
        return nullptr;
    }
    Tcl_CreateObjCommand(interp, "::pdtest::_raw", raw_cmd, this, nullptr);
    Tcl_CreateObjCommand(interp, "::pdtest::_error", error_cmd, this, nullptr);
    Tcl_CreateObjCommand(interp, "::pdtest::_note", note_cmd, this, nullptr);
    Tcl_SetVar(interp, "::pdtest::guidir", gui_dir().c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "::pdtest::port", port.c_str(), TCL_GLOBAL_ONLY);
    if (Tcl_EvalFile(interp, PDTEST_STANDIN) != TCL_OK) {
        ADD_FAILURE() << "loading the GUI failed: "
                      << Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
        Tcl_DeleteInterp(interp);
        return nullptr;
    }
    if (Tcl_Eval(interp, "::pdtest::listen") != TCL_OK) {
        ADD_FAILURE() << "listen failed: " << Tcl_GetStringResult(interp);
        Tcl_DeleteInterp(interp);
        return nullptr;
    }
    // The result of listen is the port in use, which for "0" is the one the system chose. It is
    // stored last because restart_gui() passes port_ itself as the argument.
    port_ = Tcl_GetStringResult(interp);
    return interp;
}

// The control patch of a session whose GUI starts later: its [qlist] plays
// a file of FUDI messages a moment after it is told to, by when pd may have
// stopped its GUI.
static const char* const later_patch = "__pdtest_later.pd";

std::string PdGui::later_file(const std::string& fudi)
{
    // The counter gives each file its own name, so a restart does not overwrite one that an
    // earlier start used. "pd vis" comes last, so the messages take effect while no GUI runs and
    // the new one has to be told their outcome.
    std::string path = tmpdir_ + "/__pdtest_later" + std::to_string(later_files_++) + ".txt";
    std::ofstream(path) << fudi << "\npd vis " << fudi_word(gui_dir()) << ";\n";
    return path;
}

// Brings a session up in a fixed order: listening interpreter, pd as a child process, pd's
// start-up message, then the window used for round trips. If a step fails the function returns
// early with connected_ still false, so ok() is false.
void PdGui::start(const std::vector<std::string>& extra_args, const GuiLater* later)
{
    char tmpl[] = "/tmp/pdtest.XXXXXX";
    if (mkdtemp(tmpl)) tmpdir_ = tmpl;

    // The interpreter has to listen first, because the port it got goes onto pd's command line.
    interp_ = make_interp("0");
    if (!interp_) {
        broken_ = true;
        return;
    }
    std::string port = port_;

    std::vector<std::string> args = {"pd", "-guiport", port, "-nosound", "-nomidi",
                                     "-nrt", "-stderr", "-noprefs"};
    if (!plugin_dir_.empty()) {
        args.push_back("-path");
        args.push_back(plugin_dir_);
    }
    // the test-only objects, built for the host's CPU
    const char* probes = std::getenv("QPLOT_PROBE_DIR");
    args.push_back("-path");
    args.push_back(probes && *probes ? probes : PDTEST_PROBE_DIR);
    if (later) {
        // Counting from 0, the objects are the receiver __pdtest_qlist, the qlist, the receiver
        // __pdtest_go and a delay of 50 ms. "read" and "rewind" reach the qlist directly, while
        // the bang sent to __pdtest_go passes through the delay and starts the playing 50 ms
        // later.
        std::ofstream(tmpdir_ + "/" + later_patch)
            << "#N canvas 0 50 300 200 12;\n#X obj 10 10 r __pdtest_qlist;\n"
               "#X obj 10 70 qlist;\n#X obj 100 10 r __pdtest_go;\n#X obj 100 40 delay 50;\n"
               "#X connect 0 0 1 0;\n#X connect 2 0 3 0;\n#X connect 3 0 1 0;\n";
        std::string file = later_file(later->before);
        args.insert(args.end(), {"-nogui", "-open", tmpdir_ + "/" + later_patch, "-send",
                                 "__pdtest_qlist read " + fudi_word(file) +
                                     "; __pdtest_qlist rewind; __pdtest_go bang"});
    }
    for (const std::string& a : extra_args) args.push_back(a);

    std::string pd = pd_path();
    int errpipe[2];
    if (pipe(errpipe) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        broken_ = true;
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // Standard output and standard error share one pipe, so stderr_ holds both in the order pd
        // wrote them.
        dup2(errpipe[1], 2);
        dup2(errpipe[1], 1);
        close(errpipe[0]);
        close(errpipe[1]);
        // Relative paths given to pd are from here on relative to the session's temporary
        // directory. The child leaves with _exit, which skips the exit handlers and buffered
        // output it inherited from the test process.
        if (chdir(tmpdir_.c_str()) != 0) _exit(126);
        const char* pre = std::getenv("QPLOT_PD_PRELOAD");
        if (pre && *pre) setenv("LD_PRELOAD", pre, 1);
        std::vector<char*> argv;
        // A command put in front of pd, such as a memory checker: its words
        // separated by blanks.
        std::vector<std::string> wrapper;
        if (const char* w = std::getenv("QPLOT_PD_WRAPPER")) {
            std::istringstream words(w);
            for (std::string word; words >> word;) wrapper.push_back(word);
        }
        for (std::string& a : wrapper) argv.push_back(a.data());
        if (!wrapper.empty()) argv.push_back(pd.data());
        // Without a wrapper the arguments start with the name "pd" and execv gets the path
        // separately. With one, such as "valgrind -q", argv becomes valgrind, -q, the path of pd
        // and then args from index 1, and execvp looks the wrapper up in PATH.
        for (std::size_t i = wrapper.empty() ? 0 : 1; i < args.size(); i++)
            argv.push_back(args[i].data());
        argv.push_back(nullptr);
        if (wrapper.empty())
            execv(pd.c_str(), argv.data());
        else
            execvp(argv[0], argv.data());
        _exit(127);
    }
    // While this process held the writing end open, reading would not reach end of file after pd
    // has gone, and err_fd_ would not get closed.
    close(errpipe[1]);
    err_fd_ = errpipe[0];
    // drain_stderr() reads until nothing is left, so a blocking descriptor would stop the event
    // loop whenever pd is silent.
    fcntl(err_fd_, F_SETFL, fcntl(err_fd_, F_GETFL) | O_NONBLOCK);

    if (!wait_until([this] { return init_sent_; }, "pd to connect and start"))
        return;
    // A window of our own to bounce round trips off.
    std::size_t since = events_.size();
    send(std::string("pd menunew ") + sync_patch + " " + fudi_word(tmpdir_) + ";");
    std::string sync_window;
    // the window whose title names the session's patch, once mapped: a patch
    // opened at start-up may be created and mapped around the same time
    if (!wait_until(
            [&] {
                if (sync_window.empty()) sync_window = window_titled(sync_patch);
                if (sync_window.empty()) return false;
                // The scan restarts from since at each attempt, because the Mapped event may come
                // in before the title that tells which window it belongs to.
                for (std::size_t i = since; i < events_.size(); i++)
                    if (events_[i].kind == CanvasEvent::Mapped && events_[i].window == sync_window)
                        return true;
                return false;
            },
            "the session's own window"))
        return;
    sync_window_ = sync_window;
    sync_mapped_ = true;
    // The session's windows are none of the test's.
    own_windows_ = {sync_window_};
    if (later) own_windows_.push_back(window_titled(later_patch));
    // Events of the session's own windows were recorded before own_windows_ was known and are
    // taken out here; from now on on_note() keeps them out. Positions in events_ taken before this
    // point are no longer valid.
    std::vector<CanvasEvent> kept;
    for (const CanvasEvent& e : events_)
        if (std::find(own_windows_.begin(), own_windows_.end(), e.window) == own_windows_.end())
            kept.push_back(e);
    events_ = kept;
    connected_ = true;
    sync();
}

bool PdGui::ok() const { return connected_ && !lost_ && !broken_ && !exited_; }

void PdGui::on_raw(const char* data, std::size_t len) { raw_.append(data, len); }

// The error is matched against the expectations known so far. One declared later still applies,
// since expect_tcl_error() goes over the stored errors again.
void PdGui::on_error(std::string message, std::string info, std::string chunk)
{
    TclError e;
    e.message = std::move(message);
    e.error_info = std::move(info);
    e.chunk = std::move(chunk);
    e.expected = expected(e);
    errors_.push_back(std::move(e));
}

// The order of the branches matters. Raises are recorded for the session's own windows too,
// because round_trip() waits for one, whereas their created, mapped and destroyed notes stop at
// the own_windows_ branch and do not reach the events that tests look at.
void PdGui::on_note(const std::string& kind, const std::string& window)
{
    if (kind == "init") {
        init_sent_ = true;
    } else if (kind == "connected") {
        gui_starts_++;
    } else if (kind == "eof" || kind == "exit") {
        lost_ = true;  // pd closed the connection, or told the GUI to go
    } else if (kind == "dropped") {
        // dropped_ tells a connection cut by the test from one that pd ended. wait_exit() uses it
        // to accept pd's exit afterwards.
        lost_ = true;
        dropped_ = true;
    } else if (kind == "raised") {
        raised_.push_back(window);
    } else if (std::find(own_windows_.begin(), own_windows_.end(), window) != own_windows_.end()) {
        if (kind == "mapped" && window == sync_window_) sync_mapped_ = true;
    } else if (kind == "created") {
        events_.push_back({CanvasEvent::Created, window});
    } else if (kind == "mapped") {
        events_.push_back({CanvasEvent::Mapped, window});
    } else if (kind == "destroyed") {
        events_.push_back({CanvasEvent::Destroyed, window});
    }
}

bool PdGui::expected(const TclError& e) const
{
    // The expression may match anywhere in the message or in the error's stack trace; it is not
    // anchored unless it says so.
    std::string text = e.message + "\n" + e.error_info;
    for (const std::string& re : expected_)
        if (std::regex_search(text, std::regex(re))) return true;
    return false;
}

void PdGui::expect_tcl_error(const std::string& regex)
{
    expected_.push_back(regex);
    for (TclError& e : errors_)
        if (!e.expected) e.expected = expected(e);
}

// Takes what is in the pipe without waiting. A negative result means nothing to read at the moment
// and keeps the descriptor; zero means end of file, after which err_fd_ is -1 and further calls do
// nothing.
void PdGui::drain_stderr()
{
    if (err_fd_ < 0) return;
    char buf[8192];
    while (true) {
        ssize_t n = read(err_fd_, buf, sizeof buf);
        if (n > 0) {
            stderr_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            close(err_fd_);
            err_fd_ = -1;
        }
        break;
    }
}

void PdGui::reap(bool block)
{
    // waitpid() takes 0 and -1 to mean groups of children, so it must not be reached without a
    // real pid. Once the status has been collected the pid is no longer ours and is not asked
    // about again.
    if (pid_ <= 0 || exited_) return;
    int status = 0;
    pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == pid_) {
        exited_ = true;
        wait_status_ = status;
    }
}

bool PdGui::pd_running()
{
    reap(false);
    return pid_ > 0 && !exited_;
}

// The heart of the harness: serves Tcl events, collects pd's output and tests done() until it
// holds. A limit of zero or less means timeout_s. Failure sets broken_, so later waits whose
// condition does not hold return at once instead of each running into the time-out.
bool PdGui::wait_until(const std::function<bool()>& done, const std::string& what,
                       double timeout_s_arg)
{
    double limit = timeout_s_arg > 0 ? timeout_s_arg : timeout_s;
    double end = now_s() + limit;
    while (true) {
        while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
        }
        drain_stderr();
        // Tested before the checks for a broken or lost session, so a condition already met
        // succeeds even then. restart_gui() depends on this when it waits for lost_ itself.
        if (done()) return true;
        if (broken_) return false;
        reap(false);
        if (exited_ || lost_) {
            // pd may have written its last output between the drain above and its exit, so the
            // condition gets one more chance.
            drain_stderr();
            if (done()) return true;
            broken_ = true;
            ADD_FAILURE() << "pd went away while waiting for " << what
                          << "\n--- pd's output ---\n" << stderr_;
            return false;
        }
        if (now_s() > end) {
            broken_ = true;
            ADD_FAILURE() << "timed out waiting for " << what << "\n--- pd's output ---\n"
                          << stderr_;
            return false;
        }
        struct pollfd p = {err_fd_, POLLIN, 0};
        // Sleeps at most 1 ms, so that Tcl events are served again soon. When err_fd_ is closed
        // the count is 0 and poll() is a plain pause.
        poll(&p, err_fd_ >= 0 ? 1 : 0, 1);
    }
}

bool PdGui::wait_for_stderr(const std::string& text, double timeout_s_arg)
{
    // Searches everything printed since the session began, so text that appeared earlier satisfies
    // the wait immediately.
    return wait_until([&] { return stderr_.find(text) != std::string::npos; },
                      "pd to print \"" + text + "\"", timeout_s_arg);
}

void PdGui::send_piece(const std::string& text)
{
    if (broken_ || lost_) return;
    // The text goes in as a ready-made argument rather than as part of a script, so brackets,
    // dollars and backslashes in it reach the command unchanged. The objects start with no
    // references and must be held during the call.
    Tcl_Obj* objv[2] = {Tcl_NewStringObj("::pdtest::send", -1),
                        Tcl_NewStringObj(text.data(), static_cast<Tcl_Size>(text.size()))};
    for (Tcl_Obj* o : objv) Tcl_IncrRefCount(o);
    if (Tcl_EvalObjv(interp_, 2, objv, TCL_EVAL_GLOBAL) != TCL_OK) {
        broken_ = true;
        ADD_FAILURE() << "sending to pd failed: " << Tcl_GetStringResult(interp_);
    }
    for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
    unacked_ += text.size();
}

void PdGui::send(const std::string& fudi)
{
    // pd reads at most 4096 bytes at a time and drops a read that does not
    // fit: send whole messages in pieces, each read before the next goes.
    const std::size_t piece = 3000;
    std::size_t start = 0;
    while (start < fudi.size()) {
        std::size_t end = start, cut = std::string::npos;
        while (end < fudi.size()) {
            char c = fudi[end];
            // A backslash is skipped together with the character after it, so "\;" inside a
            // message does not count as its end.
            if (c == '\\') {
                end += 2;
                continue;
            }
            end++;
            if (c == ';') {
                if (end - start > piece && cut != std::string::npos) break;
                cut = end;
            }
        }
        if (cut == std::string::npos || end >= fudi.size()) cut = fudi.size();
        std::string part = fudi.substr(start, cut - start);
        // With 2000 bytes unanswered and a part of 1500, the sum of 3500 passes 3000 and a round
        // trip comes first, which sets unacked_ back to 0. With nothing outstanding there is
        // nothing to wait for, and the part goes out whatever its size.
        if (unacked_ + part.size() > piece && unacked_ > 0) barrier();
        send_piece(part);
        start = cut;
    }
}

std::size_t PdGui::bytes_sent()
{
    if (!interp_) return 0;
    const char* n = Tcl_GetVar(interp_, "::pdtest::written", TCL_GLOBAL_ONLY);
    return n ? std::strtoull(n, nullptr, 10) : 0;
}

void PdGui::set_seam_guard(bool on)
{
    // The setting lives in the interpreter, so restart_gui() does not carry it over to the next
    // one.
    if (interp_) Tcl_SetVar(interp_, "::pdtest::seam_guard", on ? "1" : "0", TCL_GLOBAL_ONLY);
}

// Asks pd to show the session's own window, which is open already, and waits until pd raises it.
// pd handles messages in order, so the answer proves that it has read everything sent before. It
// fails without a new test failure if the session has no such window yet or is broken or lost.
bool PdGui::round_trip(bool* quiet)
{
    if (sync_window_.empty() || broken_ || lost_) return false;
    // Both positions are taken before the request goes out, so an earlier raise cannot be mistaken
    // for the answer, and the comparison for quiet sees exactly what pd sent since.
    std::size_t before = raised_.size();
    std::size_t mark_before = raw_.size();
    send_piece(std::string("pd-") + sync_patch + " vis 1;");
    bool ok = wait_until(
        [&] {
            for (std::size_t i = before; i < raised_.size(); i++)
                if (raised_[i] == sync_window_) return true;
            return false;
        },
        "a round trip to pd");
    if (!ok) return false;
    unacked_ = 0;
    drain_stderr();
    // pd's answer, with or without the " ;" that pdgui_vmess adds
    std::string got = raw_.substr(mark_before);
    std::string reply = "pdtk_canvas_raise " + sync_window_;
    // Quiet means that the answer is all that came; a single further command from pd makes the
    // trip not quiet.
    if (quiet) *quiet = got == reply + "\n" || got == reply + " ;\n";
    return true;
}

void PdGui::barrier() { round_trip(nullptr); }

void PdGui::sync()
{
    // Deferred updates go out at pd's next GUI poll, and may ask for a ping
    // first: keep bouncing until round trips bring nothing else. pd sends
    // the answer to a round trip before it runs its queue at that poll, so a
    // quiet trip proves nothing was queued only once the next is quiet too.
    // pd runs its queue only until it has sent about a kilobyte and then
    // waits for a ping, so a queue of large updates takes a round trip each:
    // the trips go on for as long as the time-out allows.
    int quiet_trips = 0;
    double end = now_s() + timeout_s;
    while (quiet_trips < 2 && now_s() < end) {
        bool quiet = false;
        if (!round_trip(&quiet)) return;
        // Trips that are quiet, noisy, quiet and quiet count 1, 0, 1 and 2, so the loop ends after
        // the fourth.
        quiet_trips = quiet ? quiet_trips + 1 : 0;
    }
}

void PdGui::inject(const std::string& chunk)
{
    if (Tcl_EvalEx(interp_, chunk.data(), static_cast<Tcl_Size>(chunk.size()),
                   TCL_EVAL_GLOBAL) != TCL_OK) {
        const char* info = Tcl_GetVar(interp_, "errorInfo", TCL_GLOBAL_ONLY);
        on_error(Tcl_GetStringResult(interp_), info ? info : "", chunk);
    }
}

// Returns the output without the lines a memory checker adds, which begin with a process number
// between double equal signs. "==1234== Invalid read" is dropped, while "== title" has no second
// pair after the digits and stays. A last line without a newline is handled as well.
std::string PdGui::pd_output() const
{
    std::string out;
    std::size_t at = 0;
    while (at < stderr_.size()) {
        std::size_t end = stderr_.find('\n', at);
        end = end == std::string::npos ? stderr_.size() : end + 1;
        std::size_t i = at;
        bool wrapper = i + 2 < end && stderr_[i] == '=' && stderr_[i + 1] == '=';
        if (wrapper) {
            i += 2;
            while (i < end && std::isdigit(static_cast<unsigned char>(stderr_[i]))) i++;
            wrapper = i + 1 < end && stderr_[i] == '=' && stderr_[i + 1] == '=';
        }
        if (!wrapper) out.append(stderr_, at, end - at);
        at = end;
    }
    return out;
}

std::string PdGui::raw_since(std::size_t mark) const
{
    return mark >= raw_.size() ? std::string() : raw_.substr(mark);
}

// For scripts that may fail: the caller gets the success flag and either the result or Tcl's error
// message. eval() is the variant that turns an error into a test failure.
std::pair<bool, std::string> PdGui::eval_ok(const std::string& script)
{
    if (!interp_) return {false, "no interpreter"};
    int r = Tcl_EvalEx(interp_, script.data(), static_cast<Tcl_Size>(script.size()),
                       TCL_EVAL_GLOBAL);
    return {r == TCL_OK, Tcl_GetStringResult(interp_)};
}

std::string PdGui::eval(const std::string& script)
{
    auto [ok, result] = eval_ok(script);
    if (!ok) ADD_FAILURE() << "Tcl: " << script << "\n  -> " << result;
    return ok ? result : std::string();
}

bool PdGui::check_clean()
{
    bool clean = true;
    // reported_errors_, reported_stderr_ and reported_exit_ remember what has been reported, so
    // calling this in the test and again in the destructor does not repeat a failure. The result
    // therefore covers just what is new since the last call.
    for (; reported_errors_ < errors_.size(); reported_errors_++) {
        const TclError& e = errors_[reported_errors_];
        if (e.expected) continue;
        clean = false;
        ADD_FAILURE() << "Tcl error in the GUI: " << e.message << "\n" << e.error_info
                      << "\n--- while evaluating ---\n"
                      << e.chunk.substr(0, 4000);
    }
    drain_stderr();
    std::size_t at = 0;
    if (is_sanitizer_report(stderr_, reported_stderr_, &at)) {
        clean = false;
        ADD_FAILURE() << "sanitizer report from pd:\n" << stderr_.substr(at, 8000);
        reported_stderr_ = stderr_.size();
    }
    reap(false);
    // An exit is a failure unless shutdown() was ending pd or wait_exit() has accepted it by
    // setting reported_exit_.
    if (exited_ && !quitting_ && !reported_exit_) {
        reported_exit_ = true;
        clean = false;
        ADD_FAILURE() << "pd died ("
                      << (WIFSIGNALED(wait_status_) ? "signal " : "exit status ")
                      << (WIFSIGNALED(wait_status_) ? WTERMSIG(wait_status_)
                                                    : WEXITSTATUS(wait_status_))
                      << ")\n--- pd's output ---\n" << stderr_;
    }
    return clean;
}

void PdGui::shutdown()
{
    if (pid_ <= 0) return;
    reap(false);
    bool asked_to_quit = false;
    if (!exited_) {
        quitting_ = true;
        // On a lost or broken connection the message cannot be relied on, so pd just gets the time
        // to end by itself.
        asked_to_quit = !lost_ && !broken_;
        if (asked_to_quit) send_piece("pd quit;");
        // At least ten seconds are allowed even if timeout_s is shorter. Events and output are
        // served meanwhile, since pd could otherwise block on a full socket or pipe and not get to
        // its exit.
        double end = now_s() + std::max(10.0, timeout_s);
        while (!exited_ && now_s() < end) {
            while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
            }
            drain_stderr();
            reap(false);
            if (!exited_) usleep(2000);
        }
        if (!exited_) {
            kill(pid_, SIGKILL);
            reap(true);
        }
    }
    // pd may still have written its last words
    while (err_fd_ >= 0) {
        struct pollfd p = {err_fd_, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) break;
        drain_stderr();
    }
    if (interp_) Tcl_Eval(interp_, "::pdtest::close_socket");
    // SIGKILL is left out because it is the signal sent above. Clearing quitting_ makes the next
    // check_clean() report the exit.
    if (exited_ && WIFSIGNALED(wait_status_) && WTERMSIG(wait_status_) != SIGKILL)
        quitting_ = false;  // a crash on the way out still counts
    // pd quits with status 0; anything else on the way out (a memory
    // checker's error exit code, for one) counts too
    if (exited_ && asked_to_quit && WIFEXITED(wait_status_) && WEXITSTATUS(wait_status_) != 0)
        quitting_ = false;
}

void PdGui::drop_connection(std::size_t after_bytes)
{
    if (!interp_) return;
    if (after_bytes > 0) {
        Tcl_Eval(interp_, ("::pdtest::drop_after " + std::to_string(after_bytes)).c_str());
        return;
    }
    Tcl_Eval(interp_, "::pdtest::close_socket");
    lost_ = true;
    dropped_ = true;
}

bool PdGui::restart_gui(const std::string& while_away)
{
    if (!ok()) return false;
    // Lets everything still due for the present GUI arrive before it is stopped.
    sync();
    // the next GUI listens before this one goes, on the port pd was given
    Tcl_Interp* next = make_interp(port_);
    if (!next) {
        broken_ = true;
        return false;
    }
    std::string file = later_file(while_away);
    // The qlist has to be loaded and its delay started before "pd vis" stops the GUI, because the
    // connection that carries these messages goes away with it.
    send_piece("__pdtest_qlist read " + fudi_word(file) +
               ";__pdtest_qlist rewind;__pdtest_go bang;pd vis;");
    bool stopped = wait_until([this] { return lost_; }, "pd to stop its GUI");
    // The old interpreter is deleted whether or not pd let go of it in time, and the new one takes
    // its place either way, so the destructor has one to clean up.
    Tcl_DeleteInterp(interp_);
    interp_ = next;
    if (!stopped) return false;
    // These flags still describe the GUI that left; without the reset the wait below would end at
    // once or fail on lost_. Bytes sent over the old connection no longer count as unanswered.
    lost_ = false;
    init_sent_ = false;
    sync_mapped_ = false;
    unacked_ = 0;
    if (!wait_until([this] { return init_sent_ && sync_mapped_; }, "pd's next GUI")) return false;
    sync();
    return ok();
}

// Running out of time is not a test failure here: the function returns false and leaves *status
// alone. On success *status is the raw wait status, to be read with WIFEXITED and its relatives.
bool PdGui::wait_exit(double timeout_s_arg, int* status)
{
    double end = now_s() + timeout_s_arg;
    while (true) {
        while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
        }
        drain_stderr();
        reap(false);
        if (exited_) break;
        if (now_s() > end) return false;
        usleep(2000);
    }
    drain_stderr();
    // exiting after losing the GUI is what pd does; a signal is a crash
    if (dropped_ && !WIFSIGNALED(wait_status_)) reported_exit_ = true;
    if (status) *status = wait_status_;
    return true;
}

// --- patches -----------------------------------------------------------

static std::string with_pd(const std::string& name)
{
    // "gl" becomes "gl.pd" and "gl.pd" stays. The length is tested first because size() - 3 would
    // wrap around for a shorter name.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".pd") == 0) return name;
    return name + ".pd";
}

std::string PdGui::window_titled(const std::string& file) const
{
    // The key ends in the first two characters of the window's path, so at steps back by 2 to
    // include them: "pdtk_canvas_reflecttitle .x1a2b /tmp ..." gives ".x1a2b". The name is looked
    // for as plain text, and the earliest title line that contains it decides.
    const std::string key = "pdtk_canvas_reflecttitle .x";
    for (std::size_t p = raw_.find(file); p != std::string::npos; p = raw_.find(file, p + 1)) {
        std::size_t line = raw_.rfind('\n', p);
        line = line == std::string::npos ? 0 : line + 1;
        if (raw_.compare(line, key.size(), key) != 0) continue;
        std::size_t at = line + key.size() - 2, end = raw_.find(' ', at);
        return raw_.substr(at, end - at);
    }
    return "";
}

std::string PdGui::window_for(std::size_t since)
{
    for (std::size_t i = since; i < events_.size(); i++)
        if (events_[i].kind == CanvasEvent::Created) return events_[i].window;
    return "";
}

// since must be the size of the event list before the message that opens the window was sent;
// taken later, it could miss the event. The window has to be mapped as well as created, and the
// sync() after that lets pd finish drawing into it.
std::string PdGui::wait_new_window(std::size_t since)
{
    std::string w;
    bool ok = wait_until(
        [&] {
            w = window_for(since);
            if (w.empty()) return false;
            for (std::size_t i = since; i < events_.size(); i++)
                if (events_[i].kind == CanvasEvent::Mapped && events_[i].window == w)
                    return true;
            return false;
        },
        "a new window");
    if (!ok) return "";
    sync();
    return w;
}

std::string PdGui::open_patch(const std::string& name, const std::string& dir)
{
    std::size_t since = events_.size();
    send("pd menunew " + fudi_word(with_pd(name)) + " " +
         fudi_word(dir.empty() ? tmpdir_ : dir) + ";");
    return wait_new_window(since);
}

std::string PdGui::open_file(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    // "a/b.pd" is split into "a" and "b.pd". A bare name gets ".", which for pd is the session's
    // temporary directory, not the directory of the test process.
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t since = events_.size();
    send("pd open " + fudi_word(file) + " " + fudi_word(dir) + ";");
    return wait_new_window(since);
}

void PdGui::patch(const std::string& name, const std::string& message)
{
    // pd receives messages for a patch under "pd-" and its file name. The name is escaped here but
    // the message is not, so a caller escapes special characters in it.
    send("pd-" + fudi_word(with_pd(name)) + " " + message + ";");
}

void PdGui::obj(const std::string& name, int x, int y, const std::string& text)
{
    patch(name, "obj " + std::to_string(x) + " " + std::to_string(y) + " " + text);
}

void PdGui::msg(const std::string& name, int x, int y, const std::string& text)
{
    patch(name, "msg " + std::to_string(x) + " " + std::to_string(y) + " " + text);
}

void PdGui::connect(const std::string& name, int src, int outlet, int dst, int inlet)
{
    // Objects are numbered from 0 in the order they were made in the patch, and so are outlets and
    // inlets.
    patch(name, "connect " + std::to_string(src) + " " + std::to_string(outlet) + " " +
                    std::to_string(dst) + " " + std::to_string(inlet));
}

// Replays the recorded events: created A, created B, destroyed A leaves B. The session's own
// windows do not appear.
std::vector<std::string> PdGui::open_windows() const
{
    std::vector<std::string> out;
    for (const CanvasEvent& e : events_) {
        if (e.kind == CanvasEvent::Created) out.push_back(e.window);
        if (e.kind == CanvasEvent::Destroyed)
            for (std::size_t i = 0; i < out.size(); i++)
                if (out[i] == e.window) {
                    out.erase(out.begin() + static_cast<long>(i));
                    break;
                }
    }
    return out;
}

int PdGui::raise_count(const std::string& window) const
{
    int n = 0;
    for (const std::string& w : raised_)
        if (w == window) n++;
    return n;
}

// --- GUI state -----------------------------------------------------------

std::string PdGui::canvas_path(const std::string& c) const
{
    // Callers may pass a window or its canvas: ".x1a" and ".x1a.c" both give ".x1a.c".
    if (c.size() >= 2 && c.compare(c.size() - 2, 2, ".c") == 0) return c;
    return c + ".c";
}

std::vector<std::string> PdGui::split_list(const std::string& tcl_list)
{
    std::vector<std::string> out;
    Tcl_Size n = 0;
    const char** elems = nullptr;
    if (Tcl_SplitList(interp_, tcl_list.c_str(), &n, &elems) != TCL_OK) {
        ADD_FAILURE() << "not a Tcl list: " << tcl_list;
        return out;
    }
    for (Tcl_Size i = 0; i < n; i++) out.push_back(elems[i]);
    // Tcl returns the array and its strings in one block, so they are copied first and a single
    // call frees them all.
    Tcl_Free(reinterpret_cast<char*>(elems));
    return out;
}

std::vector<std::string> PdGui::items(const std::string& canvas, const std::string& tag)
{
    return split_list(eval(canvas_path(canvas) + " find withtag {" + tag + "}"));
}

std::vector<std::string> PdGui::all_items(const std::string& canvas)
{
    return split_list(eval(canvas_path(canvas) + " find all"));
}

std::string PdGui::item_type(const std::string& canvas, const std::string& item)
{
    return eval(canvas_path(canvas) + " type {" + item + "}");
}

std::vector<double> PdGui::coords(const std::string& canvas, const std::string& item)
{
    std::vector<double> out;
    for (const std::string& s : split_list(eval(canvas_path(canvas) + " coords {" + item + "}")))
        out.push_back(std::atof(s.c_str()));
    return out;
}

std::string PdGui::cget(const std::string& canvas, const std::string& item,
                        const std::string& option)
{
    return eval(canvas_path(canvas) + " itemcget {" + item + "} " + option);
}

std::string PdGui::fill(const std::string& canvas, const std::string& item)
{
    return cget(canvas, item, "-fill");
}

std::string PdGui::outline(const std::string& canvas, const std::string& item)
{
    return cget(canvas, item, "-outline");
}

double PdGui::width(const std::string& canvas, const std::string& item)
{
    return std::atof(cget(canvas, item, "-width").c_str());
}

std::vector<std::string> PdGui::tags(const std::string& canvas, const std::string& item)
{
    return split_list(eval(canvas_path(canvas) + " gettags {" + item + "}"));
}

int PdGui::stack_index(const std::string& canvas, const std::string& item)
{
    // An item's place in "find all", which lists from the bottom of the stack up, so a larger
    // number lies further in front. For a tag on several items the lowest counts: with 4, 7, 9 on
    // the canvas and the tag on 7 and 9 the answer is 1. No match gives -1.
    std::vector<std::string> mine = items(canvas, item);
    if (mine.empty()) return -1;
    std::vector<std::string> all = all_items(canvas);
    for (std::size_t i = 0; i < all.size(); i++)
        for (const std::string& m : mine)
            if (all[i] == m) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> PdGui::object_ids(const std::string& canvas)
{
    // "55d0c0_frame" yields "55d0c0". An object has several such tags, so each id is kept once, in
    // the order of its lowest item on the canvas.
    static const std::regex tag_re("^([0-9a-fA-F]+)_(frame|points|in|out|outline)$");
    std::vector<std::string> out;
    for (const std::string& item : all_items(canvas))
        for (const std::string& t : tags(canvas, item)) {
            std::smatch m;
            if (!std::regex_match(t, m, tag_re)) continue;
            bool seen = false;
            for (const std::string& o : out) seen = seen || o == m[1].str();
            if (!seen) out.push_back(m[1].str());
        }
    return out;
}

bool PdGui::var_exists(const std::string& name)
{
    return Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY) != nullptr;
}

static Tcl_Obj* dict_path(Tcl_Interp* interp, const std::string& var,
                          const std::vector<std::string>& keys, bool* found)
{
    *found = false;
    // Walks down nested dictionaries, one key per level; no keys at all gives the variable's own
    // value. The object returned is borrowed from the variable, so it must be used before any
    // script can change that.
    Tcl_Obj* d = Tcl_GetVar2Ex(interp, var.c_str(), nullptr, TCL_GLOBAL_ONLY);
    for (const std::string& k : keys) {
        if (!d) return nullptr;
        Tcl_Obj* key = Tcl_NewStringObj(k.data(), static_cast<Tcl_Size>(k.size()));
        Tcl_IncrRefCount(key);
        Tcl_Obj* next = nullptr;
        int r = Tcl_DictObjGet(interp, d, key, &next);
        Tcl_DecrRefCount(key);
        if (r != TCL_OK) return nullptr;
        // A key that is absent is not an error to Tcl: next stays null, and either the next turn
        // of the loop or the final test reports it as not found. A level that is not a dictionary
        // has already returned above.
        d = next;
    }
    *found = d != nullptr;
    return d;
}

bool PdGui::dict_exists(const std::string& var, const std::vector<std::string>& keys)
{
    bool found = false;
    dict_path(interp_, var, keys, &found);
    return found;
}

std::string PdGui::dict_get(const std::string& var, const std::vector<std::string>& keys)
{
    bool found = false;
    Tcl_Obj* v = dict_path(interp_, var, keys, &found);
    // A missing entry fails the test and names the whole path; use dict_exists() where absence is
    // a valid outcome.
    if (!found) {
        std::string path;
        for (const std::string& k : keys) path += " {" + k + "}";
        ADD_FAILURE() << "no " << var << path;
        return "";
    }
    Tcl_Size len = 0;
    const char* s = Tcl_GetStringFromObj(v, &len);
    return std::string(s, static_cast<std::size_t>(len));
}

std::vector<std::string> PdGui::dict_keys(const std::string& var)
{
    std::vector<std::string> out;
    Tcl_Obj* d = Tcl_GetVar2Ex(interp_, var.c_str(), nullptr, TCL_GLOBAL_ONLY);
    // A variable that does not exist gives the same empty result as an empty dictionary;
    // var_exists() tells them apart. Otherwise the keys come in the order they were first
    // inserted, which tests may compare directly.
    if (!d) return out;
    Tcl_DictSearch search;
    Tcl_Obj *key = nullptr, *value = nullptr;
    int done = 0;
    if (Tcl_DictObjFirst(interp_, d, &search, &key, &value, &done) != TCL_OK) {
        ADD_FAILURE() << var << " is not a dict";
        return out;
    }
    for (; !done; Tcl_DictObjNext(&search, &key, &value, &done)) {
        Tcl_Size len = 0;
        const char* s = Tcl_GetStringFromObj(key, &len);
        out.emplace_back(s, static_cast<std::size_t>(len));
    }
    Tcl_DictObjDone(&search);
    return out;
}

std::vector<std::string> PdGui::list_var(const std::string& name)
{
    const char* v = Tcl_GetVar(interp_, name.c_str(), TCL_GLOBAL_ONLY);
    if (!v) return {};
    return split_list(v);
}

std::string fudi_word(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string(" \t\n\r;,$\\").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string fudi_symbol(const std::string& text)
{
    std::string out = fudi_word(text);
    // A backslash in front keeps pd from reading text such as 12 as a number. Text whose first
    // character was escaped already, or that is empty, needs none.
    if (!out.empty() && out[0] != '\\') out = "\\" + out;
    return out;
}

}  // namespace pdtest
