#!/bin/sh
# The Windows host as the harness runs a pd: with QPLOT_PD naming this
# script, the harness's arguments go to the Windows pd.com under wine. Its
# Unix paths need no translation: wine starts the program in the harness's
# folder on drive Z: (the Unix root), and the host takes a path that starts
# with "/" as absolute, on that drive.
#   QPLOT_WINDOWS_PD  the host's bin/pd.com
#   QPLOT_WINE        wine's loader for 64-bit programs (default: wine64)
exec "${QPLOT_WINE:-wine64}" "$QPLOT_WINDOWS_PD" "$@"
