// The identifier-word writer, read back by a real Tcl interpreter: for any
// text, the word is exactly one word of a command and one element of a list,
// holding exactly the text, and evaluating it runs no command.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <tcl.h>

#include "tcl_word.h"

#ifndef TCL_SIZE_MAX
typedef int Tcl_Size;
#endif

namespace {

Tcl_Interp *interp;
int words_seen;         // arguments of the last call of "words"
std::string first_word;  // its first argument
int commands_run;       // commands evaluated since the counter was reset

// "words ARG...": notes how many arguments it got and the first one.
int words_cmd(ClientData, Tcl_Interp *, int objc, Tcl_Obj *const objv[])
{
    words_seen = objc - 1;
    if (objc > 1) {
        Tcl_Size len = 0;
        const char *s = Tcl_GetStringFromObj(objv[1], &len);
        first_word.assign(s, (size_t)len);
    }
    return TCL_OK;
}

int count_cmd(ClientData, Tcl_Interp *, int, const char *, Tcl_Command, int, Tcl_Obj *const[])
{
    commands_run++;
    return TCL_OK;
}

[[noreturn]] void fail(const char *what, const std::string &text, const char *word)
{
    fprintf(stderr, "identifier word: %s\n  text:", what);
    for (unsigned char c : text) fprintf(stderr, " %02x", c);
    fprintf(stderr, "\n  word: %s\n", word);
    abort();
}

std::string as_string(Tcl_Obj *o)
{
    Tcl_Size len = 0;
    const char *s = Tcl_GetStringFromObj(o, &len);
    return std::string(s, (size_t)len);
}

// Evaluates script, counting the commands it runs.
int run(const std::string &script)
{
    commands_run = 0;
    return Tcl_EvalEx(interp, script.data(), (Tcl_Size)script.size(), TCL_EVAL_GLOBAL);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Tcl_FindExecutable(nullptr);
    interp = Tcl_CreateInterp();
    Tcl_CreateObjCommand(interp, "words", words_cmd, nullptr, nullptr);
    // Every command, including any that a substitution inside a word would run.
    Tcl_CreateObjTrace(interp, 0, 0, count_cmd, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the size of the pieces' buffer (3 to 66 bytes, or
    // a line's 1000), the rest is a symbol's text: everything up to the
    // first zero byte.
    if (size == 0) return 0;
    size_t cap = data[0] == 0xff ? 1000 : 3 + data[0] % 64;
    data++, size--;
    std::string text((const char *)data, strnlen((const char *)data, size));
    // Each piece into exactly cap bytes on the heap, so that writing past
    // them is caught.
    std::string assembled;
    const char *rest = text.c_str();
    int first = 1;
    char *piece = (char *)malloc(cap);
    while (first || *rest) {
        const char *before = rest;
        memset(piece, 0x55, cap);
        size_t n = qplot_tcl_word_piece(piece, cap, &rest, first);
        if (!memchr(piece, 0, cap) || strlen(piece) != n || n >= cap)
            fail("a piece longer than its buffer", text, "");
        if (n == 0 || (rest == before && !(first && !*before)))
            fail("a piece that makes no progress", text, piece);
        assembled += piece;
        first = 0;
    }
    free(piece);
    const char *word = assembled.c_str();
    if (strchr(word, '\n') || strchr(word, '\r'))
        fail("a line end would split the GUI's chunk of lines", text, word);

    // One word of a command, alone and between others, as "dict set" carries it.
    if (run(std::string("words ") + word) != TCL_OK)
        fail(Tcl_GetStringResult(interp), text, word);
    if (commands_run != 1) fail("evaluating the word ran a command", text, word);
    if (words_seen != 1 || first_word != text) fail("not one word holding the text", text, word);
    if (run(std::string("words ") + word + " size 3.000000") != TCL_OK || commands_run != 1 ||
        words_seen != 3 || first_word != text)
        fail("not one word among others", text, word);

    // Inside braces that are evaluated later, as the highlight lines carry
    // it: in a script, and in a command substitution of an expression.
    if (run(std::string("if {1} {words ") + word + "}") != TCL_OK || commands_run != 2 ||
        words_seen != 1 || first_word != text)
        fail("not one word inside a braced script", text, word);
    if (run(std::string("if {[words ") + word + " size] ne {x}} {}") != TCL_OK ||
        commands_run != 2 || words_seen != 2 || first_word != text)
        fail("not one word inside a braced expression", text, word);

    // "set v WORD" stores exactly the text and runs nothing else.
    if (run(std::string("set ::v ") + word) != TCL_OK || commands_run != 1)
        fail("set ran more than itself", text, word);
    Tcl_Obj *v = Tcl_GetVar2Ex(interp, "::v", nullptr, TCL_GLOBAL_ONLY);
    if (!v || as_string(v) != text) fail("set stored another text", text, word);

    // One element of a list holding the text, as llength and lindex see it.
    Tcl_Obj *list = Tcl_NewStringObj(word, -1);
    Tcl_IncrRefCount(list);
    Tcl_Size n = 0;
    Tcl_Obj *elem = nullptr;
    if (Tcl_ListObjLength(interp, list, &n) != TCL_OK || n != 1)
        fail("not a list of one element", text, word);
    if (Tcl_ListObjIndex(interp, list, 0, &elem) != TCL_OK || !elem || as_string(elem) != text)
        fail("the list's element is another text", text, word);
    Tcl_DecrRefCount(list);
    return 0;
}
