/* A test-only library for the Windows host, loaded with "-lib lowmem" before
 * any patch: at load it reserves the address space below 4 GiB, and on the
 * message "lowmem drain" it takes what the C heap still has free there, so
 * that the canvas or object made next lives above 4 GiB, as it may on 64-bit
 * Windows. There long is 32 bits, and the host names windows after addresses
 * printed with %lx: only their low half. Its object [lowmem] prints, on
 * bang, the whole addresses of its canvas and of every object on it:
 *   lowmem canvas 0x...
 *   lowmem CLASS 0x...
 * and, at load, how much address space it reserved. */
#include <stdint.h>
#include <malloc.h>
#include <stdlib.h>
#include <windows.h>

#include "m_pd.h"
#include "g_canvas.h"

#define FOUR_GIB ((uintptr_t)1 << 32)

static t_class *lowmem_class;

typedef struct _lowmem
{
    t_object x_obj;
    t_glist *x_glist;
} t_lowmem;

static void hex(char *buf, uintptr_t v)
{
    char digits[17];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v);
    *buf++ = '0';
    *buf++ = 'x';
    while (n) *buf++ = digits[--n];
    *buf = 0;
}

static void lowmem_bang(t_lowmem *x)
{
    t_gobj *y;
    char buf[24];
    hex(buf, (uintptr_t)x->x_glist);
    post("lowmem canvas %s", buf);
    for (y = x->x_glist->gl_list; y; y = y->g_next)
    {
        hex(buf, (uintptr_t)y);
        post("lowmem %s %s", class_getname(pd_class(&y->g_pd)), buf);
    }
}

static void *lowmem_new(void)
{
    t_lowmem *x = (t_lowmem *)pd_new(lowmem_class);
    x->x_glist = canvas_getcurrent();
    return x;
}

/* Reserves every free range below 4 GiB, whole allocation units of 64 KiB. */
static uintptr_t reserve_low(void)
{
    uintptr_t at = 0x10000, taken = 0;
    MEMORY_BASIC_INFORMATION info;
    while (at < FOUR_GIB && VirtualQuery((void *)at, &info, sizeof(info)) == sizeof(info))
    {
        uintptr_t base = (uintptr_t)info.BaseAddress, end = base + info.RegionSize;
        if (end > FOUR_GIB) end = FOUR_GIB;
        if (info.State == MEM_FREE)
        {
            uintptr_t from = (base + 0xffff) & ~(uintptr_t)0xffff;
            uintptr_t to = end & ~(uintptr_t)0xffff;
            if (to > from && VirtualAlloc((void *)from, to - from, MEM_RESERVE, PAGE_NOACCESS))
                taken += to - from;
        }
        at = base + info.RegionSize;
    }
    return taken;
}

/* The largest free block below 4 GiB in heap h, or the largest part of its
 * regions there not yet committed; 0 if none. */
static size_t largest_low_free(HANDLE h)
{
    PROCESS_HEAP_ENTRY e;
    size_t largest = 0;
    e.lpData = 0;
    HeapLock(h);
    while (HeapWalk(h, &e))
        if (!(e.wFlags & (PROCESS_HEAP_ENTRY_BUSY | PROCESS_HEAP_REGION)) &&
            (uintptr_t)e.lpData + e.cbData <= FOUR_GIB && e.cbData > largest)
                largest = e.cbData;
    HeapUnlock(h);
    return largest;
}

/* The C runtime's heap (malloc's, the host's getbytes') still has free
 * blocks below 4 GiB, which it may prefer to new ones above: takes them,
 * largest first, halving a size that comes from above. */
static void drain_heap(void)
{
    HANDLE h = (HANDLE)_get_heap_handle();
    size_t size;
    int pass;
    for (pass = 0; pass < 100000 && (size = largest_low_free(h)) >= 16; pass++)
    {
        for (; size >= 16; size /= 2)
        {
            void *p = HeapAlloc(h, 0, size);
            if (!p) continue;
            if ((uintptr_t)p < FOUR_GIB) break;  /* kept for good */
            HeapFree(h, 0, p);
        }
        if (size < 16) break;
    }
}

/* "lowmem drain": to be sent right before the canvas or object that must
 * live above 4 GiB is made, in the same message batch. The host frees blocks
 * below 4 GiB all the time (buffers that grow, temporary texts), and the
 * heap hands those out again first; nothing here posts, since a post grows
 * the host's GUI buffer and so frees one. */
static t_class *lowmem_drain_class;

static void lowmem_drain(t_pd *x)
{
    (void)x;
    drain_heap();
}

__declspec(dllexport) void lowmem_setup(void)
{
    t_pd *drain;
    uintptr_t reserved = reserve_low();
    lowmem_class = class_new(gensym("lowmem"), (t_newmethod)lowmem_new, 0,
        sizeof(t_lowmem), CLASS_DEFAULT, 0);
    class_addbang(lowmem_class, (t_method)lowmem_bang);
    lowmem_drain_class = class_new(gensym("lowmem drain"), 0, 0, sizeof(t_pd),
        CLASS_PD, 0);
    class_addmethod(lowmem_drain_class, (t_method)lowmem_drain, gensym("drain"), 0);
    drain = pd_new(lowmem_drain_class);
    pd_bind(drain, gensym("lowmem"));
    post("lowmem: reserved %d MiB of address space below 4 GiB", (int)(reserved >> 20));
}
