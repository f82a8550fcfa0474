// Whether there is a GUI to take lines, and the Tcl that every plotter
// shares, sent to it once when the plug-in is loaded, before any plotter can
// use it: the properties dialog's procedures, then those that load and draw
// points (in the GUI's ::qplot namespace; besides the colour table and the
// dialog's list of fields they hold no state of their own, and work only on
// the variables of the object id they are given).
#include "plotter.h"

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

// With no GUI process nobody takes the lines, and hosts from 0.54 on print
// them on the console instead; every line that is not drawing (which needs a
// shown window) checks this first.
static t_qplot_guitest tkproc;

int qplot_have_gui(void)
{
    return tkproc ? tkproc() : sys_havegui();
}

// Called once, from the class's setup, before any plotter exists.
void qplot_send_gui_procs(void)
{
    tkproc = qplot_tkproc_test();
    if (!qplot_have_gui()) return;
    for (const char *line : settings_dialog_lines) sys_vgui("%s", line);
    for (const char *line : pointset_lines) sys_vgui("%s", line);
    for (const char *line : view_lines) sys_vgui("%s", line);
    // the fills the plug-in's walk names by their index in the colour table
    sys_vgui("set ::qplot::colours {%s %s %s %s %s %s %s %s}\n", colours[0], colours[1],
             colours[2], colours[3], colours[4], colours[5], colours[6], colours[7]);
}
