# Reads the windows of tests/a11y_windows over AT-SPI, as a screen reader does, and checks what
# it would say. Run on a private session bus with an X display:
#   dbus-run-session -- python3 tests/atspi_windows.py build/default/tests/a11y_windows
import os
import subprocess
import sys
import time

import pyatspi

EXPECTED = [
    ("frame 'Kolvent V 2.0'", ["list 'ausgewählte Dateien'", "label 'ausgewählte Dateien:'",
                               "push button '< Datei wählen'", "push button 'Schließen'",
                               "push button 'in PDF drucken'"]),
    ("dialog 'drucken...'", ["label 'Dokument wird gedruckt!'", "push button 'Abbrechen'"]),
    ("alert 'Bestätigen'", ["label 'Weitermachen?'", "push button 'Ja'", "push button 'Nein'"]),
]


def role(acc):
    # Newer AT-SPI (2.56, Debian 13's) names the push button's role "button"; the role is the same.
    return "push button" if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON else acc.getRoleName()


def spoken(acc):
    return f"{role(acc)} '{acc.name}'"


def below(acc):
    found = []
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            found.append(spoken(child))
            found.extend(below(child))
    return found


def windows(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return {spoken(w): below(w) for w in
                    (app.getChildAtIndex(j) for j in range(app.childCount)) if w is not None}
    return {}


def main():
    program = sys.argv[1]
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    child = subprocess.Popen([program], env=env)
    try:
        seen = {}
        for _ in range(100):
            seen = windows(os.path.basename(program))
            if all(w in seen for w, _ in EXPECTED):
                break
            time.sleep(0.2)
        failures = []
        for window, parts in EXPECTED:
            if window not in seen:
                failures.append(f"no window {window}")
                continue
            failures += [f"{window} lacks {p}" for p in parts if p not in seen[window]]
        for window, parts in seen.items():
            print(window)
            for p in parts:
                print("   ", p)
        if failures:
            print("\n".join(failures), file=sys.stderr)
            return 1
        return 0
    finally:
        child.kill()
        child.wait()


if __name__ == "__main__":
    sys.exit(main())
