# wait_for SECONDS COMMAND...: polls until the command succeeds. The deadline is three
# times SECONDS: a busy machine may be slow, and a deadline only costs when it fails.
wait_for() {
  local limit=$(($1 * 3)); shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}
