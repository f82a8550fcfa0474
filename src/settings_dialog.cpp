// The properties dialog: its Tcl, sent to the GUI once at load, the
// properties hook that opens it, and "ok", its reply, which applies all
// seven settings. The dialog itself is in settings_dialog.tcl.
#include <stdio.h>
#include <string.h>

#include "settings.h"

#include "plotter_args.h"
#include "tcl_word.h"
#include "view.h"

// The longest properties command line, its terminating zero included.
enum { QPLOT_PROPERTIES_LINE = 512 };

// Appends a blank and text as one literal Tcl word to the line of length
// *len, if it fits; the word is written piece by piece straight into the
// line, so nothing beyond the line's own buffer is needed.
static int qplot_append_word(char *line, size_t *len, const char *text)
{
    if (*len + 1 >= QPLOT_PROPERTIES_LINE) return 0;
    line[(*len)++] = ' ';
    int first = 1;
    do {
        if (QPLOT_PROPERTIES_LINE - *len < 3) return 0;
        size_t n = qplot_tcl_word_piece(line + *len, QPLOT_PROPERTIES_LINE - *len, &text, first);
        if (*text && n == 0) return 0;  // the rest does not fit
        *len += n;
        first = 0;
    } while (*text);
    return 1;
}

// The dialog shows the names as saving would write them. Each name goes to
// the GUI as one literal word, so whatever its text, the dialog receives
// exactly that text and the GUI substitutes and runs nothing in it; a line
// that would not fit the buffer opens no dialog rather than a cut one.
void qplot_properties(t_gobj *z, t_glist *owner)
{
    t_qplot *x = (t_qplot *)z;
    if (!qplot_have_gui()) return;
    char line[QPLOT_PROPERTIES_LINE];
    qplot_get_snd_rcv(x);
    int n = snprintf(line, sizeof(line), "qplot_properties %%s %d %d %d %d", x->x_width,
                     x->x_height, x->x_outline, x->x_latch);
    size_t len = (size_t)n;
    if (!qplot_append_word(line, &len, x->x_snd_raw->s_name) ||
        !qplot_append_word(line, &len, x->x_rcv_raw->s_name) ||
        len + 4 >= sizeof(line)) {
        pd_error(x, "[quarn.plotter]: names too long for the properties dialog");
        return;
    }
    memcpy(line + len, x->x_hover ? " 1 \n" : " 0 \n", 5);
    gfxstub_new(&x->x_obj.ob_pd, x, line);
}

// The seven settings as the dialog shows them and "ok" takes them.
enum { QPLOT_SETTINGS = 7 };
static void qplot_settings_atoms(t_qplot *x, t_atom *at)
{
    qplot_get_snd_rcv(x);
    SETFLOAT(&at[0], x->x_width);
    SETFLOAT(&at[1], x->x_height);
    SETFLOAT(&at[2], x->x_outline);
    SETFLOAT(&at[3], x->x_latch);
    SETSYMBOL(&at[4], x->x_snd_raw);
    SETSYMBOL(&at[5], x->x_rcv_raw);
    SETFLOAT(&at[6], x->x_hover);
}

// The dialog's reply, also accepted from any other sender. Sizes follow the
// creation rule (truncated; below 10, or not a finite int, gives 10); the
// names go through the "send" and "receive" handlers, so an unchanged name
// changes nothing. Hover is the seventh value, which an "ok" of six values,
// as patches made before hover send it, leaves as it is. The change can be
// undone with the host's Undo, which sends "ok" with the settings from
// before (the host records nothing while it undoes or redoes, nor a change
// that changed nothing). Nothing is drawn while the box is not shown; shown,
// the box is drawn anew where it lies among the canvas's items, its look
// included, and its cords are moved to its new edges.
static void qplot_ok(t_qplot *x, t_symbol *, int argc, t_atom *argv)
{
    t_atom before[QPLOT_SETTINGS], after[QPLOT_SETTINGS];
    qplot_settings_atoms(x, before);
    x->x_width = qplot_arg_size(atom_getfloatarg(0, argc, argv));
    x->x_height = qplot_arg_size(atom_getfloatarg(1, argc, argv));
    qplot_outline(x, atom_getfloatarg(2, argc, argv));
    x->x_latch = qplot_arg_switch(atom_getfloatarg(3, argc, argv));
    qplot_send(x, atom_getsymbolarg(4, argc, argv));
    qplot_receive(x, atom_getsymbolarg(5, argc, argv));
    if (argc > 6 && argv[6].a_type == A_FLOAT) x->x_hover = qplot_arg_switch(argv[6].a_w.w_float);
    qplot_settings_atoms(x, after);
    pd_undo_set_objectstate(x->x_glist, &x->x_obj.ob_pd, gensym("ok"), QPLOT_SETTINGS, before,
                            QPLOT_SETTINGS, after);
    canvas_dirty(x->x_glist, 1);
    if (!qplot_isvisible(x)) return;
    qplot_redraw_now(x);
    // the cords end at the box's edges, which a new size has moved
    canvas_fixlinesfor(x->x_glist, &x->x_obj);
}

void qplot_dialog_setup(t_class *c)
{
    class_addmethod(c, (t_method)qplot_ok, gensym("ok"), A_GIMME, A_NULL);
    class_setpropertiesfn(c, qplot_properties);
}
