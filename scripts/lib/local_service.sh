# Sourced by the play scripts: starts the game web service on a free loopback port with its
# SQLite file in the user's data folder, and stops it when the calling script exits.
#   start_local_service SERVICE_BINARY  -> sets service_port (empty when it did not start) and data

brisk_data_folder() {
  # The same folder the game keeps its profile in.
  if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    echo "$XDG_DATA_HOME/brisk"
  elif [ -n "${HOME:-}" ]; then
    echo "$HOME/.local/share/brisk"
  else
    echo "${TMPDIR:-/tmp}/brisk"
  fi
}

start_local_service() {
  local service="$1"
  data="$(brisk_data_folder)"
  mkdir -p "$data"
  local db="$data/service.db"
  if [ ! -e "$db" ]; then
    # A new local service shows the coupon entry and the player's own code.
    "$service" config set showCode 1 --sqlite "$db"
    "$service" config set showMyCode 1 --sqlite "$db"
  fi

  # The service tells its port on its first line; its request log goes to a file.
  local fifo line
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$service" serve --port 0 --sqlite "$db" >"$fifo" 2>>"$data/service.log" &
  service_pid=$!
  trap stop_local_service EXIT
  read -r line <"$fifo" || true
  rm -f "$fifo"
  service_port="${line#listening on }"
  [[ "$service_port" =~ ^[0-9]+$ ]] || service_port=""
}

stop_local_service() {
  kill -TERM "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}
