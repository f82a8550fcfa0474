#!/bin/sh
# The plug-in must load into any Pd without bringing a C++ runtime, and show
# only its entry point and the few symbols it shares.
set -eu
lib="$1"
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
for n in $needed; do
  case "$n" in
    libc.so.*|libm.so.*) ;;
    *) echo "unexpected dependency: $n"; exit 1 ;;
  esac
done
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
allowed=" setup_quarn0x2eplotter colours qplot_widgetbehavior qplot_setpoints qplot_setlabels qplot_setpoint qplot_pointsize qplot_pointcolor qplot_pointsizescale qplot_highlight qplot_xrange qplot_yrange qplot_range qplot_properties "
for s in $exported; do
  case "$allowed" in
    *" $s "*) ;;
    *) echo "unexpected exported symbol: $s"; exit 1 ;;
  esac
done
case " $exported" in
  *" setup_quarn0x2eplotter "*) ;;
  *) echo "entry point not exported"; exit 1 ;;
esac
echo "dependencies: $needed"
echo "exported: $exported"
