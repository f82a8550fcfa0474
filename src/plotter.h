// The plotter's record, shared by every module, and what the object itself
// offers them: whether a GUI takes lines, and the names as written.
#pragma once

#include <m_pd.h>
#include <g_canvas.h>

#include "pointstore.h"

// The one symbol the host looks up, the class's setup function. Everything
// else stays private to the plug-in: the host loads externals into one
// global namespace, where an exported name could bind another external's
// references to ours, or ours to theirs.
#ifdef _WIN32
#define QPLOT_EXPORT extern "C" __declspec(dllexport)
#else
#define QPLOT_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Lines for the GUI are formatted Tcl sent with sys_vgui, one call per line,
// and the properties dialog is opened with gfxstub_new. The host's header
// marks both "avoid this" in favour of pdgui_vmess and pdgui_stub_vnew,
// which build each line from typed arguments. Those escape every argument
// their own way and cannot carry the one-command loads and identifier words
// the point set writes in bounded pieces; sys_vgui and gfxstub_new remain in
// every release this plug-in supports.
struct t_edit_proxy;
struct t_receive_proxy;

struct t_qplot {
    t_object x_obj;
    t_glist *x_glist;          // canvas that holds the box; never changes
    t_edit_proxy *x_proxy;
    t_symbol *x_bindname;      // "#<object id>": how the GUI reaches us
    int x_zoom;
    int x_width;               // unzoomed pixels, at least 10
    int x_height;              // unzoomed pixels, at least 10
    double x_cursor_x;         // 0..x_width from the left edge, unzoomed
    double x_cursor_y;         // 0..x_height from the bottom edge, unzoomed
    int x_snd_set;
    int x_rcv_set;
    int x_edit;                // the canvas's edit mode as the look was
                               // last drawn with it, or the proxy last saw it
    int x_selected;
    int x_outline;
    int x_latch;
    int x_hover;               // report the pointer's place while it moves over the plot
    t_symbol *x_rcv;           // receive name, or &s_
    t_receive_proxy *x_rcv_proxy;  // bound to x_rcv and hands its messages on
    t_symbol *x_rcv_raw;
    t_symbol *x_snd;           // send name for output, or &s_
    t_symbol *x_snd_raw;
    t_outlet *x_outlet;
    t_float x_pointscale;
    t_float x_xmin;
    t_float x_xspan;           // never 0
    t_float x_ymin;
    t_float x_yspan;           // never 0
    // The atoms of the object's own text that gave the send and receive
    // names at creation, 0 for none: where saving finds them as written.
    int x_snd_at;
    int x_rcv_at;
    int x_redraw_queued;       // a full redraw waits in the host's GUI queue
    t_store x_store;           // the points: their state, which the GUI mirrors
    // The identifiers a refused highlight divided back, whose ovals keep
    // their sizes until the next single-point message or redraw.
    t_symbol **x_unlit;
    uint32_t x_nunlit;
    struct t_qplot_delivery *x_delivery;  // the innermost output under way, or null
    t_qplot *x_next;           // every plotter, for a GUI that starts later
};

// The object id (and a canvas's): the address printed with %lx, read as a
// t_int as the host reads it for its window names (on 64-bit Windows, where
// long is 32 bits wide, the low half).
inline unsigned long qplot_id(const void *p) { return (unsigned long)(t_int)p; }

// Whether the canvas that holds the box is being edited, as it is now: what
// every drawing decision goes by. The canvas changes its mode in many ways
// the plotter does not hear at once; the edit proxy brings the nubs and the
// edit outline up to date after each message to the canvas.
inline int qplot_editing(t_qplot *x) { return x->x_glist->gl_edit; }

// gui_procs.cpp: whether a GUI takes lines; the shared Tcl procedures, sent
// once to every GUI, and each plotter's mirror with them
int qplot_have_gui(void);
void qplot_gui_setup(void);
void qplot_gui_add(t_qplot *x);
void qplot_gui_remove(t_qplot *x);

// plotter_output.cpp: what leaves the plotter. Every output goes out of the
// outlet and then to the send name, and whatever either reaches may free
// the plotter before the call returns; a delivery under way is marked when
// that happens, and nothing of the plotter is read after it. Deliveries
// nest: a press's list may bring a query whose answer goes out inside it.
struct t_qplot_delivery {
    int d_gone;                  // the plotter was freed meanwhile
    int d_answer;                // an answer to a query
    t_qplot_delivery *d_outer;   // the delivery this one goes out inside
};
// sel argc argv out of the outlet, then to the send name as it is once the
// outlet's receivers are done; 0 if the plotter was freed on the way.
int qplot_deliver(t_qplot *x, t_symbol *sel, int argc, t_atom *argv, int answer);
// Whether one of the plotter's answers is being delivered.
int qplot_answering(const t_qplot *x);
// For the plotter's destruction: every delivery under way learns of it.
void qplot_deliveries_end(t_qplot *x);

// plotter_save.cpp: the patch line and the names as written; why the name s
// could not be saved and read back as itself, or null if it can
void qplot_get_snd_rcv(t_qplot *x);
const char *qplot_name_fault(t_qplot *x, t_symbol *s);
void qplot_save_setup(t_class *c);
