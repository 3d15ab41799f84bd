# Sourced by the scripts for their one clock:
#
#   . tools/time.sh
#   t0=$(kff_now_ms); ...; echo "$(( $(kff_now_ms) - t0 )) ms"
#
# EPOCHREALTIME is written with the locale's decimal mark, a comma in many
# locales, so the mark is dropped whichever it is; the digits after it are
# always six.
kff_now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $(( 10#$t / 1000 ))
}
