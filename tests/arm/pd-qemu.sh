#!/bin/sh
# An ARM host as the harness runs a pd: with QPLOT_PD naming this script,
# the harness's arguments go to the ARM pd under qemu's user-mode emulator,
# which loads the program's libraries, and the plug-in's, from that
# architecture's root (binfmt is not relied on).
#   QPLOT_ARM_PD    the host's bin/pd
#   QPLOT_QEMU      the emulator (qemu-aarch64-static, qemu-arm-static)
#   QPLOT_ARM_ROOT  the architecture's libraries (/usr/aarch64-linux-gnu, ...)
exec "$QPLOT_QEMU" -L "$QPLOT_ARM_ROOT" "$QPLOT_ARM_PD" "$@"
