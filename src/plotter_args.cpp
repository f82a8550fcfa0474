/*
 * Turns a box's creation atoms into settings in one left-to-right pass, where each stage starts at
 * the index the one before it stopped at. Fields no atom sets keep what the caller's record held,
 * and a later flag overrides an earlier value. A refusal can leave the record half filled, so its
 * contents count only after a return of 1.
 */
#include "plotter_args.h"

#include <string.h>

int qplot_arg_size(t_float f)
{
    // Compare in floating point first: converting NaN or an out-of-range
    // value to int is undefined.
    if (!(f >= 10 && f < 2147483648.0)) return 10;
    // 20000 gives 16384, while 10.9 passes both tests and truncates to 10.
    if (f > QPLOT_MAX_SIZE) return QPLOT_MAX_SIZE;
    return (int)f;
}

int qplot_arg_switch(t_float f)
{
    return f != 0;
}

static int is_symbol(const t_atom *a, const char *text)
{
    // The type is tested first because a_w is a union, whose symbol pointer is valid only for
    // A_SYMBOL.
    return a->a_type == A_SYMBOL && !strcmp(a->a_w.w_symbol->s_name, text);
}

// A name argument at argv[i]; "empty" means no name and keeps the one stored.
static void take_name(const t_atom *argv, int i, t_symbol **name, int *at)
{
    // Callers have already checked that this atom is a symbol.
    t_symbol *s = argv[i].a_w.w_symbol;
    if (!strcmp(s->s_name, "empty")) return;
    *name = s;
    *at = i;
}

int qplot_parse_args(int argc, const t_atom *argv, t_qplot_args *out)
{
    int i = 0;
    // Stops at the first non-number: "200 100 -latch" leaves i at 2, skips the names and reads the
    // flag next.
    for (; i < argc && i < 4 && argv[i].a_type == A_FLOAT; i++) {
        t_float f = argv[i].a_w.w_float;
        switch (i) {
        case 0: out->width = qplot_arg_size(f); break;
        case 1: out->height = qplot_arg_size(f); break;
        case 2: out->outline = qplot_arg_switch(f); break;
        case 3: out->latch = qplot_arg_switch(f); break;
        }
    }
    // After four numbers the next two atoms are names, whatever they say.
    if (i == 4) {
        for (int n = 0; n < 2 && i < argc; n++, i++) {
            if (argv[i].a_type != A_SYMBOL) return 0;
            if (n == 0)
                take_name(argv, i, &out->snd, &out->snd_at);
            else
                take_name(argv, i, &out->rcv, &out->rcv_at);
        }
    }
    for (; i < argc; i++) {
        const t_atom *a = &argv[i];
        if (is_symbol(a, "-outline"))
            out->outline = 1;
        else if (is_symbol(a, "-latch"))
            out->latch = 1;
        else if (is_symbol(a, "-hover"))
            out->hover = 1;
        else if (is_symbol(a, "-send") || is_symbol(a, "-receive")) {
            int send = is_symbol(a, "-send");
            if (i + 1 >= argc || argv[i + 1].a_type != A_SYMBOL) return 0;
            // Steps onto the name, so that its own index is stored and the loop does not read it
            // as a flag.
            i++;
            if (send) {
                out->flag_send = 1;
                take_name(argv, i, &out->snd, &out->snd_at);
            } else {
                out->flag_receive = 1;
                take_name(argv, i, &out->rcv, &out->rcv_at);
            }
        } else
            return 0;
        out->flagmode = 1;
    }
    return 1;
}
