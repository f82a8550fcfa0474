// The Tcl word writer, a pure piece: no host calls.
#pragma once

#include <stddef.h>

// Identifier words: text written as exactly one literal Tcl word, so that the
// GUI stores the text itself and substitutes nothing. White space,
// backslash, $, brackets, braces, ; and " get a backslash, a newline becomes
// \n, a carriage return \r, and the empty text becomes {}. A word is written
// in pieces, so that no buffer ever has to hold a whole identifier, however
// long.

// The number of leading bytes of text, at most max, that go into the word
// unchanged.
size_t qplot_tcl_plain_run(const char *text, size_t max);

// Writes the next piece of the word for *text into out, NUL-terminated and
// at most cap - 1 bytes long (cap at least 3), and moves *text past what it
// wrote; an escape is never split. first is non-zero for the first piece of
// a word, which is where the empty text becomes {}. Returns the piece's
// length; the word is complete once **text is 0.
size_t qplot_tcl_word_piece(char *out, size_t cap, const char **text, int first);
