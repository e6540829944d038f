#!/usr/bin/env python3
"""Builds the Debian package with CPack, unpacks it into a temporary root (dpkg -x), checks what
it installs (program, desktop entry, icon, dependencies, the command-line tool)
and starts the installed program in a private virtual desktop until its About box and then its
main window appear.

    run_package.py --build-dir BUILD [--cpack CPACK]"""
import argparse
import configparser
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qbe2e import StepFailed, use_system_python  # noqa: E402

use_system_python()

from qbe2e.image import image_bytes, record  # noqa: E402
from qbe2e.steps import expect, run_scenario, step  # noqa: E402
from qbe2e.ui import Editor, find  # noqa: E402


def run(step_name, argv, **kwargs):
    result = subprocess.run(argv, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise StepFailed(f"{step_name}: {' '.join(argv)} ended with status {result.returncode}:\n"
                         f"{result.stdout[-1500:]}{result.stderr[-1500:]}")
    return result.stdout


def check_package(cpack, build_dir, out):
    with step("CPack builds the Debian package"):
        run("cpack", [cpack, "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-G", "DEB", "-B", out],
            timeout=240)
        debs = glob.glob(os.path.join(out, "*.deb"))
        expect(len(debs) == 1, f"cpack made {len(debs)} .deb files in {out}, not one")
        deb = debs[0]
        fields = {key: run("dpkg-deb -f", ["dpkg-deb", "-f", deb, key]).strip()
                  for key in ("Package", "Version", "Depends")}
        expect(fields["Package"] == "quillbrook4", f"the package is called {fields['Package']!r}")
        depends = fields["Depends"]
        for needed in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo", "qt6-qpa-plugins",
                       "qt6-translations-l10n"):
            expect(needed in depends, f"the package does not depend on {needed}: Depends: {depends}")
        print(f"     {os.path.basename(deb)}: Depends: {depends}")
    return deb


def check_unpacked(deb, root):
    with step("the package unpacks the program, its desktop entry and its icon"):
        run("dpkg -x", ["dpkg", "-x", deb, root])
        program = os.path.join(root, "usr", "bin", "quillbrook4")
        expect(os.access(program, os.X_OK), "usr/bin/quillbrook4 is missing or not executable")
        entry_path = os.path.join(root, "usr", "share", "applications", "quillbrook4.desktop")
        expect(os.path.isfile(entry_path), "usr/share/applications/quillbrook4.desktop is missing")
        entry = configparser.ConfigParser(interpolation=None, strict=True)
        entry.optionxform = str
        entry.read(entry_path, encoding="utf-8")
        section = entry["Desktop Entry"]
        expect(section.get("Type") == "Application", "the desktop entry is not of Type=Application")
        expect(section.get("Name") == "Quillbrook 4", f"the desktop entry's Name is {section.get('Name')!r}")
        expect(section.get("Exec", "").split()[0] == "quillbrook4", "the desktop entry does not run quillbrook4")
        expect("Utility" in section.get("Categories", "").split(";"), "the desktop entry is not in Utility")
        expect(section.get("Comment[de]") or section.get("Comment"), "the desktop entry has no comment")
        expect(section.get("Exec") == "quillbrook4 %f", f"the desktop entry's Exec is {section.get('Exec')!r}")
        run("desktop-file-validate", ["desktop-file-validate", entry_path])
        icon = section.get("Icon")
        icons = glob.glob(os.path.join(root, "usr", "share", "icons", "hicolor", "*", "apps", f"{icon}.png"))
        expect(icons, f"no icon {icon}.png under usr/share/icons/hicolor")
        with open(icons[0], "rb") as f:
            expect(f.read(8) == b"\x89PNG\r\n\x1a\n", f"{icons[0]} is not a PNG picture")
    return program


IMAGE_TYPE = "application/x-quillbrook4-eep"


def check_image_type(root, entry_path):
    """The installed type makes .eep files images of the editor, and the editor opens them."""
    with step("an .eep file gets the editor's type, and the desktop entry opens that type"):
        share = os.path.join(root, "usr", "share")
        packages = os.path.join(share, "mime", "packages", "quillbrook4.xml")
        expect(os.path.isfile(packages), "usr/share/mime/packages/quillbrook4.xml is missing")
        run("update-mime-database", ["update-mime-database", os.path.join(share, "mime")])
        sample = os.path.join(root, "auto.eep")
        with open(sample, "w") as f:
            f.write(":10000000000100000000000000000000000000010AE4\r\n")
        env = dict(os.environ, XDG_DATA_DIRS=share, XDG_DATA_HOME=os.path.join(root, "home-share"),
                   XDG_CURRENT_DESKTOP="", DE="generic")
        found = run("xdg-mime query filetype", ["xdg-mime", "query", "filetype", sample], env=env).strip()
        expect(found == IMAGE_TYPE, f"xdg-mime gives {found!r} for auto.eep, not {IMAGE_TYPE}")
        parent = run("mimetype", ["mimetype", "--brief", "--describe", sample], env=env).strip()
        print(f"     auto.eep: {found} ({parent})")
        entry = configparser.ConfigParser(interpolation=None, strict=True)
        entry.optionxform = str
        entry.read(entry_path, encoding="utf-8")
        types = entry["Desktop Entry"].get("MimeType", "").split(";")
        expect(IMAGE_TYPE in types, f"the desktop entry does not list {IMAGE_TYPE}: MimeType={types}")
        # An association, not a default: the package sets no default application.
        defaults = glob.glob(os.path.join(root, "**", "mimeapps.list"), recursive=True)
        expect(not defaults, f"the package installs a default association: {defaults}")


def check_tool(root, work):
    with step("the installed quillbrook-eep changes a setting without a display"):
        tool = os.path.join(root, "usr", "bin", "quillbrook-eep")
        image = os.path.join(work, "tool.eep")
        with open(image, "wb") as f:
            f.write(image_bytes([record(0x00, "00 01 00 0000 0000 00000000000000 01 0A"), record(0x10, "00" * 16),
                                 record(0x20, "00" * 16), record(0x30, "00 55 4E9C" + "00" * 12), ":00000001FF"]))
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        run("quillbrook-eep set", [tool, "set", image, "CAN Dongle=ON"], env=env)
        shown = run("quillbrook-eep show", [tool, "show", image], env=env)
        expect("  CAN Dongle: ON\n" in shown, f"set did not change the image:\n{shown}")


def start_installed(desktop, program):
    editor = Editor(desktop, program, desktop.work_folder())
    with step("the installed program starts with its About box"):
        editor.start()
        about = editor.window("wait for the About box", Editor.ABOUT_TITLE, roles=("dialog",), timeout=30)
        expect(find(about, lambda n: n.name == "Version 1.1.14"), "the About box shows no version line")
        editor.click(about, "move the pointer over the About box")
        editor.key("Escape")
        editor.wait_gone("wait for the About box to close", about, timeout=5)
        editor.main()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True, help="the configured and built build folder")
    parser.add_argument("--cpack", default=shutil.which("cpack") or "cpack")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="qb-package-")
    try:
        def body(desktop):
            deb = check_package(args.cpack, os.path.abspath(args.build_dir), os.path.join(work, "out"))
            root = os.path.join(work, "root")
            program = check_unpacked(deb, root)
            check_image_type(root, os.path.join(root, "usr", "share", "applications", "quillbrook4.desktop"))
            check_tool(root, work)
            start_installed(desktop, program)
        return run_scenario(body)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
