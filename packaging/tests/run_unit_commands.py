#!/usr/bin/env python3
"""Runs the service unit's command lines the way systemd would expand them, from an unpacked
package: the settings file's values (port 0 and the state folder moved into a temporary folder),
${VAR} as one word and $VAR split on white space. ExecStartPre (the storage check) must pass,
ExecStart must serve /health and log the request as one key=value line, and stop on SIGTERM.

usage: run_unit_commands.py ROOT STATE_DIR
"""
import re
import shlex
import signal
import subprocess
import sys
import urllib.request

root, state = sys.argv[1], sys.argv[2]
unit = open(f"{root}/lib/systemd/system/brisk-service.service").read()
settings = {}
for line in open(f"{root}/etc/default/brisk-service"):
    line = line.strip()
    if line and not line.startswith("#"):
        key, value = line.split("=", 1)
        settings[key] = value
settings["BRISK_SERVICE_PORT"] = "0"
settings["BRISK_SERVICE_STORAGE"] = settings["BRISK_SERVICE_STORAGE"].replace("/var/lib/brisk-service", state)


def command(key):
    line = re.search(rf"^{key}=(.*)$", unit, re.M).group(1)
    words = []
    for word in shlex.split(line):
        if m := re.fullmatch(r"\$\{(\w+)\}", word):
            words.append(settings[m.group(1)])
        elif m := re.fullmatch(r"\$(\w+)", word):
            words.extend(settings[m.group(1)].split())
        else:
            words.append(word)
    words[0] = root + words[0]
    return words


check = subprocess.run(command("ExecStartPre"), capture_output=True, text=True)
if check.returncode != 0:
    sys.exit(f"ExecStartPre failed: {check.stderr}")
serve = subprocess.Popen(command("ExecStart"), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    first = serve.stdout.readline()
    if not first.startswith("listening on "):
        sys.exit(f"ExecStart did not listen: {first!r} {serve.stderr.read()}")
    port = int(first.split()[2])
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/health", timeout=10) as answer:
        assert answer.read() == b"ok"
finally:
    serve.send_signal(signal.SIGTERM)
    _, err = serve.communicate(timeout=30)
if serve.returncode != 0:
    sys.exit(f"ExecStart exited {serve.returncode}: {err}")
if "brisk-service: request method=GET path=/health status=200\n" not in err:
    sys.exit(f"no request line in the log: {err!r}")
