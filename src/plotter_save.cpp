// Saving with the patch: the object's line always in positional form, with
// the send and receive names as the user wrote them.
#include "plotter.h"

// The name given by atom `at` of the object's own text, rendered as the host
// renders box arguments when it saves them: dollar arguments stay unexpanded,
// and spaces, commas, semicolons, backslashes and literal dollars get the
// backslash that the host takes off again when it reads the box back. The
// buffer is the host's own size for that rendering, so a name is cut only
// where the host would cut the box's own text.
static t_symbol *qplot_name_in_text(t_qplot *x, int at)
{
    t_binbuf *b = x->x_obj.te_binbuf;
    if (at <= 0 || !b || at >= binbuf_getnatom(b)) return &s_;
    char text[MAXPDSTRING];
    atom_string(binbuf_getvec(b) + at, text, sizeof(text));
    return gensym(text);
}

// A name set by a message or the dialog is kept as it was passed. Otherwise
// it is read again from the atom that gave it at creation: whichever syntax
// created the box, that is the atom whose value the object uses, so a name
// repeated by a later flag, or given positionally before a flag, is found.
void qplot_get_snd_rcv(t_qplot *x)
{
    if (!x->x_snd_set) x->x_snd_raw = qplot_name_in_text(x, x->x_snd_at);
    if (!x->x_rcv_set) x->x_rcv_raw = qplot_name_in_text(x, x->x_rcv_at);
    if (x->x_snd_raw == &s_) x->x_snd_raw = gensym("empty");
    if (x->x_rcv_raw == &s_) x->x_rcv_raw = gensym("empty");
}

// Flags are never written: read back through the creation grammar, the line
// gives the same six settings positionally, and "empty" gives no name. The
// class name is the one typed, which may carry a path prefix.
static void qplot_save(t_gobj *z, t_binbuf *b)
{
    t_qplot *x = (t_qplot *)z;
    t_binbuf *text = x->x_obj.te_binbuf;
    t_symbol *classname =
        text && binbuf_getnatom(text) > 0 ? atom_getsymbol(binbuf_getvec(text)) : &s_;
    if (classname == &s_) classname = gensym("quarn.plotter");
    qplot_get_snd_rcv(x);
    binbuf_addv(b, "ssiisiiiiss", gensym("#X"), gensym("obj"), (int)x->x_obj.te_xpix,
                (int)x->x_obj.te_ypix, classname, x->x_width, x->x_height, x->x_outline,
                x->x_latch, x->x_snd_raw, x->x_rcv_raw);
    binbuf_addv(b, ";");
}

void qplot_save_setup(t_class *c)
{
    class_setsavefn(c, qplot_save);
}
