"""Runs every command the README shows, so the README cannot drift.

The commands are the README's indented blocks (four spaces, after a blank
line) and its fenced shell blocks. Each block runs as one shell script in a
scratch folder holding a copy of examples/ and a link to the build, and
fails the check when any line fails. Comment lines after a block say more
of what it must do: "<!-- writes: A B -->" names files it must leave there,
not empty; "<!-- contains: FILE REGEX -->" a line one of them must hold;
"<!-- status: N -->" the exit status it must end with (else 0);
"<!-- prints: REGEX -->" a line of its output. The exit statuses the
README's status table names are the ones "orvx --help" names. The
set-up commands (".ci/run", which installs and builds) are not run: the
check only sees that they are there. A block that starts the desktop on a
file runs under a virtual display, waits for the main window, quits it with
Alt+F4 and Enter and wants exit status 0.

Usage: check_readme_commands.py SOURCE_DIR BUILD_DIR
Exit 77 (skipped) when the desktop block cannot run for want of xvfb-run or
xdotool.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SETUP = re.compile(r"^bash \.ci/run( --run)?$")
DESKTOP = re.compile(r"^build/app/orvx\s+(?!@)\S+\.cir$")
WRITES = re.compile(r"^<!--\s*writes:(.*?)-->\s*$")
CLAIM = re.compile(r"^<!--\s*(contains|status|prints):\s*(.*?)\s*-->\s*$")
STATUS_ROW = re.compile(r"^\|\s*(\d+)\s*\|")
MKDIR = re.compile(r"\bmkdir\s+(?:-p\s+)?build/([^/\s]+)")


def readme_blocks(text):
    """(lines, files it must write, line number, claims) for each command
    block; claims are (kind, text) pairs."""
    blocks = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^```(\w*)\s*$", line)
        if fence and fence.group(1) in ("", "sh", "bash", "shell"):
            start, body = i + 1, []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            blocks.append([body, [], start + 1, []])
        elif line.startswith("    ") and line.strip() and (i == 0 or not lines[i - 1].strip()):
            start, body = i, []
            while i < len(lines) and lines[i].startswith("    "):
                body.append(lines[i][4:])
                i += 1
            blocks.append([body, [], start + 1, []])
            continue
        else:
            writes = WRITES.match(line)
            claim = CLAIM.match(line)
            if writes and blocks:
                blocks[-1][1].extend(writes.group(1).split())
            elif claim and blocks:
                blocks[-1][3].append((claim.group(1), claim.group(2)))
        i += 1
    return [(b, w, n, c) for b, w, n, c in blocks if any(s.strip() for s in b)]


def help_statuses(build):
    """The exit statuses "orvx --help" lists, or None when it cannot run."""
    try:
        proc = subprocess.run([os.path.join(build, "app", "orvx"), "--help"], capture_output=True, text=True,
                              timeout=30)
    except OSError:
        return None
    text = proc.stdout.split("Exit status:", 1)
    if proc.returncode != 0 or len(text) < 2:
        return None
    return set(re.findall(r"^\s+(\d+)\s", text[1], re.M))


def scratch_build(build, scratch, made):
    """build/ of the scratch folder: the build's entries as links, except the
    folders the README's blocks make there, so what a block writes under
    build/ stays in the scratch folder."""
    folder = os.path.join(scratch, "build")
    os.makedirs(folder)
    for name in os.listdir(build):
        if name not in made:
            os.symlink(os.path.join(os.path.abspath(build), name), os.path.join(folder, name))


def run_desktop(command, scratch, env):
    for tool in ("xvfb-run", "xdotool"):
        if shutil.which(tool) is None:
            return 77, f"{tool} is not installed"
    drive = os.path.join(scratch, "drive.sh")
    with open(drive, "w") as f:
        f.write(f"""
{command} > desktop.out 2>&1 &
pid=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Orvane' 2>/dev/null | head -1)
[ -n "$main" ] || {{ echo "no main window on the display"; cat desktop.out; kill $pid; exit 1; }}
sleep 0.5
xdotool key --window "$main" alt+F4
sleep 1
xdotool key Return
i=0
while kill -0 $pid 2>/dev/null; do
  i=$((i + 1))
  [ $i -gt 100 ] && {{ echo "Alt+F4 and Yes did not end the program"; kill $pid; exit 1; }}
  sleep 0.1
done
wait $pid
""")
    env = dict(env)
    env.pop("QT_QPA_PLATFORM", None)
    # In a sanitizer build the leak check at the end would count the caches
    # the display's system libraries keep for the life of the process.
    suppressions = os.path.join(scratch, "lsan.supp")
    with open(suppressions, "w") as f:
        f.write("leak:libdbus-1.so\nleak:libfontconfig.so\n")
    env["LSAN_OPTIONS"] = f"suppressions={suppressions}" + (":" + env["LSAN_OPTIONS"] if env.get("LSAN_OPTIONS") else "")
    proc = subprocess.run(["timeout", "120", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", drive],
                          cwd=scratch, env=env, capture_output=True, text=True)
    return proc.returncode, proc.stdout + proc.stderr


def main(source, build):
    readme = os.path.join(source, "README.md")
    with open(readme, encoding="utf-8") as f:
        blocks = readme_blocks(f.read())
    if not blocks:
        print("README.md shows no commands")
        return 1
    failures, skipped = 0, False
    made = {m for body, _, _, _ in blocks for line in body for m in MKDIR.findall(line)}
    with open(readme, encoding="utf-8") as f:
        named = {m.group(1) for line in f for m in [STATUS_ROW.match(line)] if m}
    listed = help_statuses(build)
    if listed is None:
        print("orvx --help lists no exit statuses")
        failures += 1
    elif named != listed:
        print(f"README.md names the exit statuses {sorted(named)}, orvx --help {sorted(listed)}")
        failures += 1
    for body, writes, line_no, claims in blocks:
        commands = [s for s in body if s.strip()]
        where = f"README.md:{line_no}"
        if all(SETUP.match(s.strip()) for s in commands):
            for s in commands:
                if s.strip().endswith("--run"):
                    with open(os.path.join(source, ".ci/run"), encoding="utf-8") as f:
                        if '"--run"' not in f.read():
                            print(f"{where}: .ci/run has no --run branch")
                            failures += 1
                elif not os.path.isfile(os.path.join(source, ".ci/run")):
                    print(f"{where}: there is no .ci/run")
                    failures += 1
            continue
        with tempfile.TemporaryDirectory() as scratch:
            shutil.copytree(os.path.join(source, "examples"), os.path.join(scratch, "examples"))
            scratch_build(build, scratch, made)
            os.makedirs(os.path.join(scratch, "home"))
            env = dict(os.environ, HOME=os.path.join(scratch, "home"),
                       XDG_DATA_HOME=os.path.join(scratch, "home", "data"))
            # A returning user's settings: no first start's welcome, no tip.
            settings = os.path.join(scratch, "home", "data", "orvx")
            os.makedirs(settings)
            with open(os.path.join(settings, "orvx.dat"), "w", newline="") as f:
                f.write("[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Tip]\r\nShow=No\r\n")
            if len(commands) == 1 and DESKTOP.match(commands[0].strip()):
                code, output = run_desktop(commands[0].strip(), scratch, env)
                if code == 77:
                    print(f"{where}: skipped: {output}")
                    skipped = True
                    continue
            else:
                env.pop("QT_QPA_PLATFORM", None)
                env.pop("DISPLAY", None)
                env.pop("WAYLAND_DISPLAY", None)
                proc = subprocess.run(["timeout", "120", "bash", "-e", "-c", "\n".join(commands)],
                                      cwd=scratch, env=env, capture_output=True, text=True)
                code, output = proc.returncode, proc.stdout + proc.stderr
            wanted = int(next((text for kind, text in claims if kind == "status"), "0"))
            if code != wanted:
                print(f"{where}: the block ended with status {code}, not {wanted}:\n  " + "\n  ".join(commands))
                print(output[-2000:])
                failures += 1
                continue
            for name in writes:
                path = os.path.join(scratch, name)
                if not os.path.isfile(path) or os.path.getsize(path) == 0:
                    print(f"{where}: the block wrote no {name}")
                    failures += 1
            for kind, text in claims:
                if kind == "prints" and not re.search(text, output, re.M):
                    print(f"{where}: the block printed no line matching {text!r}:\n{output[-2000:]}")
                    failures += 1
                elif kind == "contains":
                    name, _, pattern = text.partition(" ")
                    path = os.path.join(scratch, name)
                    try:
                        with open(path, encoding="latin-1") as f:
                            found = re.search(pattern, f.read(), re.M)
                    except OSError:
                        found = None
                    if not found:
                        print(f"{where}: {name} holds no line matching {pattern!r}")
                        failures += 1
            print(f"{where}: ok: {'; '.join(commands)}")
    if failures:
        return 1
    return 77 if skipped else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
