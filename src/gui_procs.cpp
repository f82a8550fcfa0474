// Whether there is a GUI to take lines, and what every GUI gets before
// anything is drawn there: the Tcl that every plotter shares (the
// properties dialog's procedures, then those that mirror and draw points,
// in the GUI's ::qplot namespace), and every plotter's mirror of its
// points. A GUI may start after the plotters (pd -nogui, then "pd vis"),
// stop and start again; each new one gets all of it once.
#include "plotter.h"

#include "pointset.h"
#include "pointset_lines.h"
#include "pointset_rules.h"
#include "settings_dialog_lines.h"
#include "view_lines.h"

#ifdef _WIN32
#include <windows.h>
#endif

// The host's own tests (s_stuff.h). Hosts from 0.54 on tell apart a GUI
// process that is running (sys_havetkproc) from one that has also sent its
// font metrics (sys_havegui); until the metrics arrive, which at start-up is
// after the -lib libraries and the -open patches are loaded, only the first
// is set, although every line sent already goes to the GUI. Older hosts have
// sys_havegui alone, set as soon as the GUI process runs. sys_havetkproc is
// looked up rather than linked, so that the plug-in loads into both.
extern "C" {
EXTERN int sys_havegui(void);
#ifndef _WIN32
EXTERN int sys_havetkproc(void) __attribute__((weak));
#endif
}

typedef int (*t_qplot_guitest)(void);

static t_qplot_guitest qplot_tkproc_test(void)
{
#ifdef _WIN32
    HMODULE host = GetModuleHandleA("pd.dll");
    return host ? (t_qplot_guitest)(void *)GetProcAddress(host, "sys_havetkproc") : 0;
#else
    return sys_havetkproc;
#endif
}

static t_qplot_guitest tkproc;

// What the GUI that runs has of ours: nothing yet (a new one, or none), all
// of it, or nothing that lasts (it is being stopped, and lines sent until
// it is gone go with it).
enum t_gui_state { gui_new, gui_sent, gui_stopping };
static t_gui_state gui_state = gui_new;

static t_qplot *plotters;  // every plotter

static void qplot_gui_arrived(void)
{
    gui_state = gui_sent;
    for (const char *line : settings_dialog_lines) sys_vgui("%s", line);
    for (const char *line : pointset_lines) sys_vgui("%s", line);
    for (const char *line : view_lines) sys_vgui("%s", line);
    // the fills the plug-in's walk names by their index in the colour table
    sys_vgui("set ::qplot::colours {%s %s %s %s %s %s %s %s}\n", colours[0], colours[1],
             colours[2], colours[3], colours[4], colours[5], colours[6], colours[7]);
    // nothing is shown yet on a GUI that has just started, and the host
    // draws every box as it shows it
    for (t_qplot *x = plotters; x; x = x->x_next) qplot_pointset_mirror(x);
}

// With no GUI process nobody takes the lines, and hosts from 0.54 on print
// them on the console instead; every line that is not drawing (which needs a
// shown window) checks this first. A GUI that has not had the procedures
// and the mirrors gets them here, before the line that asked.
int qplot_have_gui(void)
{
    int up = tkproc ? tkproc() : sys_havegui();
    if (!up) {
        if (gui_state == gui_stopping) gui_state = gui_new;
        return 0;
    }
    if (gui_state == gui_new) qplot_gui_arrived();
    return 1;
}

// The GUI starts and stops only by "pd vis DIR" (glob_vis): for a
// non-empty DIR it starts one when none runs, for none it stops the one
// that runs. A receiver bound to "pd" after the host hears every message
// there before the host does, and so learns of both before they happen; a
// GUI that starts gets everything at the next tick, or with the first line
// that goes to it if that comes sooner.
struct t_gui_watch {
    t_pd w_pd;
    t_clock *w_clock;
};

static t_class *gui_watch_class;
static t_symbol *s_vis;

static void gui_watch_anything(t_gui_watch *w, t_symbol *s, int argc, t_atom *argv)
{
    if (s != s_vis || !tkproc) return;
    if (argc && argv[0].a_type != A_SYMBOL) return;  // the host refuses it
    int starts = argc && *argv[0].a_w.w_symbol->s_name;
    int running = tkproc();
    if (starts && !running) {
        gui_state = gui_new;
        clock_delay(w->w_clock, 0);
    } else if (!starts && running) {
        gui_state = gui_stopping;
    }
}

static void gui_watch_tick(t_gui_watch *) { qplot_have_gui(); }

void qplot_gui_add(t_qplot *x)
{
    x->x_next = plotters;
    plotters = x;
}

void qplot_gui_remove(t_qplot *x)
{
    for (t_qplot **at = &plotters; *at; at = &(*at)->x_next)
        if (*at == x) {
            *at = x->x_next;
            return;
        }
}

// Called once, from the class's setup, before any plotter exists.
void qplot_gui_setup(void)
{
    tkproc = qplot_tkproc_test();
    s_vis = gensym("vis");
    gui_watch_class = class_new(gensym("quarn.plotter gui"), 0, 0, sizeof(t_gui_watch),
                                CLASS_PD, A_NULL);
    class_addanything(gui_watch_class, (t_method)gui_watch_anything);
    t_gui_watch *w = (t_gui_watch *)pd_new(gui_watch_class);
    w->w_clock = clock_new(w, (t_method)gui_watch_tick);
    pd_bind(&w->w_pd, gensym("pd"));
    qplot_have_gui();
}
