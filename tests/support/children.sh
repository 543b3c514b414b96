# Sourced by the test and benchmark scripts that start programs in the background.
# signal_children SIGNAL PID...: sends SIGNAL to each PID that is still a job of this shell
# (running, or stopped: a shell without job control lists both as running);
# stop_children PID... sends TERM. A job that has ended was reaped, and its number may
# already belong to another process (process numbers wrap at 32768 here): a blind kill at
# cleanup would stop that one, such as the server of a test running beside.
signal_children() {
  local sig=$1 running p
  shift
  running=" $(jobs -pr | tr '\n' ' ') "
  for p in "$@"; do
    [ -n "$p" ] && [[ $running == *" $p "* ]] && kill "-$sig" "$p" 2>/dev/null
  done
  return 0
}
stop_children() { signal_children TERM "$@"; }
