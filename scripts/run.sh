#!/usr/bin/env bash
# Sets everything up and starts the web server on the shipped demo data.
# The demo lives in run/: the configuration, the e-mail list, and base/ with
# the demo catalogues, the models and the Temp folder of the pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh

mkdir -p run/base/Temp
# The demo catalogues and models are copied only when absent, so that a model or catalogue the
# user edited in run/base/ survives a restart (delete a file there to get the demo one back).
for demo in build/data/*.MIL data/*.HYP; do
  target=run/base/$(basename "$demo")
  if [[ -e $target ]]; then
    echo "run.sh: keeping $target (delete it to get the demo one back)"
  else
    cp "$demo" "$target"
    echo "run.sh: copied the demo $(basename "$demo") to run/base/"
  fi
done

config=run/zora_first_trade.ini
if [[ ! -f $config ]]; then
  # First run: a demo configuration with a random access password, shown once.
  password=$(head -c 12 /dev/urandom | base64 | tr '+/' 'xy')
  hash=$(printf '%s' "$password" | build/tools/zora hash-password)
  cat > "$config" <<INI
; Demo configuration of zora_first_trade (made by scripts/run.sh).
[server]
listen = 127.0.0.1
port = 8080
start_folder = .
; Debian's Swiss Ephemeris (libswe2.0, found on the system's library path) and its data files
; (swe-basic-data: planets, Moon and main asteroids 1800-2400); ephemeris_mode 1: the library
; gives the node, the minor planets and Pluto outside 1897..2050, the series the rest.
ephemeris_library = libswe.so.2.0
ephemeris_folder = /usr/share/libswe/ephe
ephemeris_mode = 1
[page]
base_directory = base
email_list_file = e_mails.lst
public_temp_url = /Temp/
help_document_url = /help
access_password_hash = $hash
INI
  echo "run.sh: wrote $config"
  echo "run.sh: the access password of the demo is: $password"
  echo "run.sh: (it is shown only this once; to change it, put the output of"
  echo "run.sh:  'build/tools/zora hash-password' after access_password_hash in $config)"
fi
exec build/tools/zora_first_trade --config "$config" "$@"
