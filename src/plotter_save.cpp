// Saving with the patch: the object's line in positional form, with the
// send and receive names as the user wrote them, and the test that a
// name given later can be saved at all.
#include <string.h>

#include "plotter.h"

// atom_string into a buffer of MAXPDSTRING bytes and its terminating zero.
// Given a size, atom_string may write its zero one byte beyond it when it
// cuts an escaped name, so it is told one byte less than the buffer holds.
struct t_atom_text {
    char t_text[MAXPDSTRING + 1];
};

static const char *qplot_atom_text(const t_atom *a, t_atom_text *t)
{
    atom_string(a, t->t_text, MAXPDSTRING);
    return t->t_text;
}

// The name given by atom `at` of the object's own text, as written: dollar
// arguments unexpanded, and none of the escapes a patch file adds to it.
static t_symbol *qplot_name_in_text(t_qplot *x, int at)
{
    t_binbuf *b = x->x_obj.te_binbuf;
    if (at <= 0 || !b || at >= binbuf_getnatom(b)) return &s_;
    const t_atom *a = binbuf_getvec(b) + at;
    if (a->a_type == A_SYMBOL || a->a_type == A_DOLLSYM) return a->a_w.w_symbol;
    t_atom_text t;
    return gensym(qplot_atom_text(a, &t));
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

// A name passed by a message as the atom a box's own text would hold for
// it: one with a dollar argument is expanded, so it is a dollar symbol, as
// the host reads "$0-x" or "$1" in a box.
static void qplot_name_atom(t_symbol *s, t_atom *a)
{
    SETSYMBOL(a, s);
    for (const char *d = strchr(s->s_name, '$'); d; d = strchr(d + 1, '$'))
        if (d[1] >= '0' && d[1] <= '9') {
            SETDOLLSYM(a, s);
            return;
        }
}

// The symbol the host's own save of a box adds to the patch for the atom,
// so that a name is written exactly as a [receive] of that name in the same
// patch writes it: a symbol holding ; , $ or \ and every dollar symbol
// become their text with those escaped once more (atom_string), which the
// host takes off again when it makes the box from the file; any other
// symbol stays as it is. This is binbuf_addbinbuf's step for one atom,
// taken here because the host's own writes one byte past its buffer for a
// name whose escaped text fills it.
static t_symbol *qplot_saved_form(const t_atom *a)
{
    if (a->a_type == A_SYMBOL && !strpbrk(a->a_w.w_symbol->s_name, ";,$\\"))
        return a->a_w.w_symbol;
    t_atom_text t;
    return gensym(qplot_atom_text(a, &t));
}

// The name as the saved line holds it: a name from the object's own text
// goes through the host's own saving from the very atom it was read from.
static t_symbol *qplot_saved_name(t_qplot *x, int set, t_symbol *raw, int at)
{
    t_binbuf *b = x->x_obj.te_binbuf;
    t_atom a;
    if (set || at <= 0 || !b || at >= binbuf_getnatom(b))
        qplot_name_atom(raw, &a);
    else
        a = binbuf_getvec(b)[at];
    return qplot_saved_form(&a);
}

// Whether the canvas's argument n (from 1) is a symbol: only then does "$n"
// alone give a name when the box is made from the saved line.
static int qplot_arg_is_symbol(t_qplot *x, int n)
{
    int argc;
    t_atom *argv;
    canvas_setcurrent(x->x_glist);
    canvas_getargs(&argc, &argv);
    canvas_unsetcurrent(x->x_glist);
    return n >= 1 && n <= argc && argv[n - 1].a_type == A_SYMBOL;
}

// Saving s goes through the host's own steps: the symbol the line gets, the
// text the file holds for it (atom_string, with room for every escape, as
// the host writes a file), that text read back as a patch is read, and the
// box's own text made from what was read. The name survives if that gives
// one atom naming s again. The host reads tabs and line breaks as blanks
// between atoms, cuts an atom after MAXPDSTRING bytes, reads a text in the
// form of a number as a number, and gives "$0", or "$n" where the canvas's
// argument n is a number, as a number: the box could not be made again.
const char *qplot_name_fault(t_qplot *x, t_symbol *s)
{
    if (strpbrk(s->s_name, "\t\n\r")) return "tabs and line breaks cannot be saved";
    t_atom a;
    qplot_name_atom(s, &a);
    t_symbol *saved = qplot_saved_form(&a);
    t_atom as;
    SETSYMBOL(&as, saved);
    size_t size = 2 * strlen(saved->s_name) + 3;
    char *text = (char *)getbytes(size);
    if (!text) return "too long to be saved";
    atom_string(&as, text, (unsigned int)size);
    t_binbuf *read = binbuf_new(), *box = binbuf_new();
    binbuf_text(read, text, strlen(text));
    freebytes(text, size);
    const char *fault = 0;
    if (binbuf_getnatom(read) != 1)
        fault = "too long to be saved";
    else if (binbuf_getvec(read)->a_type == A_FLOAT)
        fault = "it would be saved as a number";
    else {
        binbuf_restore(box, 1, binbuf_getvec(read));
        const t_atom *b = binbuf_getvec(box);
        if (b->a_type == A_DOLLAR) {
            if (!qplot_arg_is_symbol(x, b->a_w.w_index))
                fault = "it would be saved as a number";
        } else if (b->a_type != a.a_type || b->a_w.w_symbol != s)
            fault = strlen(saved->s_name) >= MAXPDSTRING - 2 ? "too long to be saved"
                                                             : "it would not read back the same";
    }
    binbuf_free(read);
    binbuf_free(box);
    return fault;
}

// Flags are written only for hover, and only when it is on, after the six
// settings, so that a box that does not hover saves exactly as before hover
// existed: read back through the creation grammar, the line gives the same
// settings, and "empty" gives no name. The class name is the one typed,
// which may carry a path prefix.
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
                x->x_latch, qplot_saved_name(x, x->x_snd_set, x->x_snd_raw, x->x_snd_at),
                qplot_saved_name(x, x->x_rcv_set, x->x_rcv_raw, x->x_rcv_at));
    if (x->x_hover) binbuf_addv(b, "s", gensym("-hover"));
    binbuf_addv(b, ";");
}

void qplot_save_setup(t_class *c)
{
    class_setsavefn(c, qplot_save);
}
