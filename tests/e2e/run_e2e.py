#!/usr/bin/env python3
"""End-to-end run of the editor: starts the built program in a private virtual desktop and uses
it as a person would: closes the About box, opens an image through the file dialog, edits each
of the four pages, takes the last step back and does it again (keys and menu), saves, saves
under a new name and ends the program, and compares the files
written with the bytes expected. The system's language is English, and the program's dialogs must
speak German all the same. Then the program runs once more at 200 % and opens the saved image.
Last, it opens from the command line an image for each setting of the three switches that show
pages 2 to 4: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp must go round the shown tabs
only, also once saving has locked the editor.

    run_e2e.py PROGRAM [--screenshots DIR] [--keep]

With --screenshots DIR (or QB_SCREENSHOTS=DIR) the run also writes pictures of the About box,
the main window at start, each of the four pages, the steering-wheel level with its tool tip, the
menu "Bearbeiten", the open dialog, the exit question, and the About box and page 1 at 200 %."""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qbe2e import StepFailed, use_system_python  # noqa: E402

use_system_python()

from qbe2e.image import describe_difference, greeting_hex, image_bytes, record  # noqa: E402
from qbe2e.steps import expect, run_scenario, step  # noqa: E402
from qbe2e.ui import (Editor, atspi, checked, children, enabled, extents, find, find_all, role,  # noqa: E402
                      showing, text_of, value_of, wait_until, walk)


# --- the image the run works on, and the files it should produce

EOF_LINE = ":00000001FF"
# Record 0: CAN dongle on, steering wheel on at level 4, start behaviour off, slot 1 "Batterie"
# (5), slot 2 "F" (read as "Deaktiviert"), slots 3-7 "Deaktiviert", rounding off, warning
# settings on, greeting on at level 3, version marker 0A.
REC0_FILE = "01 14 00 5F 00 00 00 00 00 00 00 00 01 00 13 0A"
REC1_FILE = greeting_hex("HALLO") + greeting_hex("WELT")
# Record 2: CAN ID 261 and CAN ID 6C5 on, the others off.
REC2_FILE = "01" + "00" * 14 + "01"
# Record 3: warning on at 85 °C with its raw value.
REC3_FILE = "01 55 4E9C" + "00" * 12


# The system the program runs on speaks English: every word the program shows is German all the same.
ENGLISH_SYSTEM = {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8", "LANGUAGE": "en_US:en"}
# Qt's own English words in its dialogs, none of which may show.
ENGLISH_WORDS = ("Cancel", "Open", "Save", "Look in:", "File name:", "Files of type:", "Yes", "No")


def expect_words(what, shown, wanted):
    """The shown words hold every wanted one and none of Qt's English ones."""
    missing = [w for w in wanted if w not in shown]
    english = [w for w in ENGLISH_WORDS if w in shown]
    expect(not missing and not english,
           f"{what} shows {shown}: " + (f"missing {missing}" if missing else f"English {english}"))


def original_lines():
    return [record(0x0000, REC0_FILE), record(0x0010, REC1_FILE), record(0x0020, REC2_FILE),
            record(0x0030, REC3_FILE), EOF_LINE]


def edited_lines(warning_on=True):
    """The image after the edits of the run: "Oeltemperatur runden" on, steering-wheel level 5,
    slot 1 cleared (0), slot 2 "Ladedruck" (4); greeting line 2 "WELTAB"; CAN ID 43A on; warning
    threshold 88 °C."""
    rec0 = "01 15 00 04 00 00 00 00 01 00 00 00 01 00 13 0A"
    rec1 = greeting_hex("HALLO") + greeting_hex("WELTAB")
    rec2 = "01" + "00" * 8 + "01" + "00" * 5 + "01"
    rec3 = ("01" if warning_on else "00") + " 58 4FF2" + "00" * 12
    return [record(0x0000, rec0), record(0x0010, rec1), record(0x0020, rec2), record(0x0030, rec3), EOF_LINE]


def wait_for_file(step_name, path, expected, timeout=10):
    """Waits until the file holds the expected bytes; fails with the lines that differ."""
    def probe():
        try:
            with open(path, "rb") as f:
                return f.read() == expected
        except OSError:
            return False
    try:
        wait_until(step_name, probe, timeout, f"the expected content of {os.path.basename(path)}")
    except StepFailed:
        try:
            with open(path, "rb") as f:
                actual = f.read()
        except OSError as error:
            raise StepFailed(f"{step_name}: {path} cannot be read: {error}") from None
        raise StepFailed(f"{step_name}: {os.path.basename(path)} does not hold the expected bytes:\n"
                         + describe_difference(expected, actual)) from None


# --- the session

class Session:
    def __init__(self, desktop, program, screenshots):
        self.desktop = desktop
        self.program = program
        self.screenshots = screenshots
        self.work = desktop.work_folder("Quillbrook")
        self.image = os.path.join(self.work, "File", "fahrzeug.eep")
        self.copy = os.path.join(self.work, "File", "kopie.eep")
        with open(self.image, "wb") as f:
            f.write("".join(line + "\n" for line in original_lines()).encode("latin-1"))
        self.ed = Editor(desktop, program, self.work, screenshots, env=ENGLISH_SYSTEM)

    def run(self):
        try:
            self.scenario()
        except StepFailed as failure:
            output = self.ed.program_output().strip()
            if not output or "its output:" in str(failure):
                raise
            raise StepFailed(f"{failure}\n  program output:\n    " + output.replace("\n", "\n    ")) from None

    def scenario(self):
        ed = self.ed
        ed.start()
        self.start_screen()
        self.open_image("open the image through the file dialog", slot1="Batterie", picture="open-dialog.png")
        self.page1()
        self.page2()
        self.page3()
        self.page4()
        self.undo_redo()
        self.save()
        self.save_as()
        self.quit()
        self.at_200_percent()

    # The About box is the start screen; the main window follows when it closes.
    def start_screen(self):
        ed = self.ed
        with step("the About box appears alone at start"):
            about = ed.window("wait for the About box", Editor.ABOUT_TITLE, roles=("dialog",), timeout=30)
            expect(find(about, lambda n: n.name == "Version 1.1.14"),
                   "the About box does not show \"Version 1.1.14\"")
            others = [w.name for w in ed.windows() if w.name != Editor.ABOUT_TITLE]
            expect(not others, f"other windows are shown with the About box: {others}")
            ed.screenshot("about.png", Editor.ABOUT_TITLE)
        with step("Esc closes the About box and the main window shows only \"Page 1\""):
            ed.click(about, "move the pointer over the About box")
            ed.key("Escape")
            # Esc closes it at once; the box's own timer would take several seconds more.
            ed.wait_gone("wait for the About box to close", about, timeout=2)
            ed.main()
            tabs = wait_until("read the tabs", lambda: ed.visible_tabs() or None)
            expect(tabs == ["Page 1"], f"the tabs shown at start are {tabs}, not only \"Page 1\"")
            oil = ed.row("find the row \"Oeltemperatur runden\"", "Oeltemperatur runden")
            expect(not enabled(oil.radio("ON")), "the page is not locked at start: \"ON\" is enabled")
            ed.screenshot("start.png", Editor.MAIN_TITLE)

    def open_image(self, name, slot1, picture=None):
        ed = self.ed
        with step(name):
            ed.menu("choose \"Datei\" > \"Datei öffnen\"", "Datei", "Datei öffnen")
            dialog = ed.wait_file_dialog("wait for the open dialog")
            self.expect_german_file_dialog("the open dialog", dialog, "Öffnen")
            if picture:
                ed.screenshot_of(picture, dialog)
            ed.file_dialog("type the image's path into the open dialog", self.image, dialog)
            slot1_text = ed.row("find slot 1", "Anzeigeplatz 1").control("text")
            wait_until("wait for the decoded image on page 1", lambda: text_of(slot1_text) == slot1, 10,
                       f"\"{slot1}\" in slot 1")
            tabs = wait_until("wait for the tabs of pages 2 to 4", lambda: len(ed.visible_tabs()) == 4 and ed.visible_tabs())
            expect(tabs == ["Page 1", "Begrüssungsanzeige", "CAN Dongle", "Warneinstellungen"],
                   f"after opening, the tabs are {tabs}")

    def page1(self):
        ed = self.ed
        with step("page 1: switch \"Oeltemperatur runden\" on"):
            row = ed.row("find the row", "Oeltemperatur runden")
            on = row.radio("ON")
            ed.click(on, "click \"ON\"")
            wait_until("wait for \"ON\" to be checked", lambda: checked(on), 5, "the checked \"ON\"")
            expect(not checked(row.radio("OFF")), "\"OFF\" stays checked beside \"ON\"")
        with step("page 1: raise the steering-wheel level with the scroll bar's right arrow"):
            bar = ed.row("find the row", "Multifunktionslenkrad").control("scroll bar")
            expect(showing(bar), "the level scroll bar is hidden although the steering wheel is on")
            before = value_of(bar)
            expect(before == 4, f"the level reads {before}, not the image's 4")
            ed.click(bar, "click the right arrow", dx=-5)
            wait_until("wait for level 5", lambda: value_of(bar) == 5, 5, "the level 5")
        with step("page 1: the level bar says its level, read through the accessibility bus; keys move it"):
            row = ed.row("find the row", "Multifunktionslenkrad")
            bar = row.control("scroll bar")
            on = row.radio("ON")
            expect(on.description == "Multifunktionslenkrad: ON", f"\"ON\" is described as {on.description!r}")
            ed.tool_tip("wait for the level's tool tip", "Stufe 5 von 9")
            expect(bar.description == "Multifunktionslenkrad: Stufe 5 von 9",
                   f"the bar is described as {bar.description!r}")
            expect(bar.getState().contains(atspi().STATE_FOCUSED), "the clicked bar has not got the focus")
            ed.key("Right")
            wait_until("wait for level 6", lambda: value_of(bar) == 6, 5, "the level 6 after the key Right")
            tip = ed.tool_tip("wait for the tool tip of level 6", "Stufe 6 von 9")
            ed.screenshot_of("page1-level.png", row.panel, tip)
            wait_until("wait for the description of level 6",
                       lambda: bar.description == "Multifunktionslenkrad: Stufe 6 von 9", 5,
                       "the description \"Multifunktionslenkrad: Stufe 6 von 9\"")
            ed.key("Left")
            wait_until("wait for level 5 again", lambda: value_of(bar) == 5, 5, "the level 5 after the key Left")
        with step("page 1: \"-\" clears slot 1 and gives \"Batterie\" back to the list"):
            row = ed.row("find slot 1", "Anzeigeplatz 1")
            slot, minus = row.control("text"), row.control("push button", "-")
            expect(text_of(slot) == "Batterie" and enabled(minus),
                   f"slot 1 shows \"{text_of(slot)}\" with its \"-\" {'enabled' if enabled(minus) else 'disabled'}")
            ed.click(minus, "click \"-\" of slot 1")
            wait_until("wait for slot 1", lambda: text_of(slot) == "Deaktiviert", 5, "\"Deaktiviert\" in slot 1")
            expect(not enabled(minus), "the \"-\" of the cleared slot 1 stays enabled")
        with step("page 1: pick \"Ladedruck\" for slot 2 with \"+\" and a double click"):
            row = ed.row("find slot 2", "Anzeigeplatz 2")
            slot = row.control("text")
            expect(text_of(slot) == "Deaktiviert", f"slot 2 shows \"{text_of(slot)}\", not \"Deaktiviert\"")
            ed.click(row.control("push button", "+"), "click \"+\" of slot 2")
            entry = wait_until("wait for the selection list", lambda: find(
                ed.main(), lambda n: role(n) == "list item" and n.name == "Ladedruck" and showing(n)),
                5, "the entry \"Ladedruck\" in the selection list")
            offered = [n.name for n in children(entry.parent)]
            expect(offered[:2] == ["Deaktiviert", "Batterie"],
                   f"the list does not offer the returned \"Batterie\" right below \"Deaktiviert\": {offered}")
            ed.click(entry, "double-click \"Ladedruck\"", double=True)
            wait_until("wait for slot 2", lambda: text_of(slot) == "Ladedruck", 5, "\"Ladedruck\" in slot 2")
            wait_until("wait for the list to close", lambda: not showing(entry), 5, "the closed selection list")
            ed.screenshot("page1.png", Editor.MAIN_TITLE)

    def page2(self):
        ed = self.ed
        with step("page 2: a refused character brings up \"Fehler\" and leaves the line"):
            ed.click(ed.tab("find the tab", "Begrüssungsanzeige"), "click the tab \"Begrüssungsanzeige\"")
            lines = wait_until("wait for the greeting lines", lambda: self.greeting_lines(), 5, "the two greeting lines")
            line1, line2 = lines
            expect((text_of(line1), text_of(line2)) == ("HALLO", "WELT"),
                   f"the greeting lines read {text_of(line1)!r} and {text_of(line2)!r}")
            ed.click(line2, "click into line 2")
            ed.type("!")
            box = ed.message_box("wait for the error box", title="Fehler")
            expect(find(box, lambda n: n.name == "Zeichen ist nicht erlaubt."),
                   "the \"Fehler\" box does not say \"Zeichen ist nicht erlaubt.\"")
            ed.key("Return")
            ed.wait_gone("wait for the \"Fehler\" box to close", box, timeout=5)
            expect(text_of(line2) == "WELT", f"line 2 reads {text_of(line2)!r} after the refused character")
        with step("page 2: type small letters into line 2, shown in capitals"):
            ed.click(line2, "click into line 2")
            ed.type("ab")
            wait_until("wait for the typed letters", lambda: text_of(line2) == "WELTAB", 5, "\"WELTAB\" in line 2")
            remaining = wait_until("read the characters left", lambda: find(
                ed.main(), lambda n: role(n) == "label" and n.name.startswith("noch 2") and showing(n)), 5,
                "the note \"noch 2 Zeichen\"")
            expect(remaining.name == "noch 2 Zeichen", f"the note reads {remaining.name!r}")
            ed.screenshot("page2.png", Editor.MAIN_TITLE)

    def greeting_lines(self):
        texts = [n for n in self.find_all_showing("text") if extents(n)[3] >= 30]
        texts.sort(key=lambda n: extents(n)[1])
        return texts if len(texts) == 2 else None

    def find_all_showing(self, kind):
        return find_all(self.ed.main(), lambda n: role(n) == kind and showing(n))

    def page3(self):
        ed = self.ed
        with step("page 3: switch \"CAN ID 43A\" on"):
            ed.click(ed.tab("find the tab", "CAN Dongle"), "click the tab \"CAN Dongle\"")
            row = ed.row("find the row \"CAN ID 43A\"", "CAN ID 43A")
            expect(checked(row.radio("OFF")), "\"CAN ID 43A\" is not off as the image says")
            on = row.radio("ON")
            ed.click(on, "click \"ON\"")
            wait_until("wait for \"ON\" to be checked", lambda: checked(on), 5, "the checked \"ON\"")
            ed.screenshot("page3.png", Editor.MAIN_TITLE)

    def page4(self):
        ed = self.ed
        with step("page 4: raise the warning threshold to 88 °C with the scroll bar"):
            ed.click(ed.tab("find the tab", "Warneinstellungen"), "click the tab \"Warneinstellungen\"")
            row = ed.row("find the warning row", "Öltemperatur Warnung")
            expect(checked(row.radio("ON")), "the warning is not on as the image says")
            bar = row.control("scroll bar")
            expect(value_of(bar) == 85, f"the threshold reads {value_of(bar)}, not the image's 85")
            for target in (86, 87, 88):
                ed.click(bar, f"click the right arrow towards {target}", dx=-5)
                wait_until(f"wait for {target} °C", lambda: value_of(bar) == target, 5, f"the position {target}")
            shown = wait_until("read the temperature", lambda: find(
                row.panel, lambda n: role(n) == "text" and text_of(n) == "88°C"), 5, "the text \"88°C\"")
            expect(shown, "no field shows 88°C")
            ed.screenshot("page4.png", Editor.MAIN_TITLE)

    # "Bearbeiten": the last step taken back and done again, with the keys and from the menu; the
    # three clicks on the threshold's arrow above are one step.
    def undo_redo(self):
        ed = self.ed
        bar = ed.row("find the warning row", "Öltemperatur Warnung").control("scroll bar")
        with step("Ctrl+Z takes the threshold back to 85 °C: the three clicks on its arrow are one step"):
            ed.key("ctrl+z")
            wait_until("wait for 85 °C", lambda: value_of(bar) == 85, 5, "the position 85 after Ctrl+Z")
        with step("\"Bearbeiten\" lies between \"Datei\" and \"Info\"; \"Wiederholen\" puts 88 °C back"):
            menus = [n.name for n in walk(ed.main()) if role(n) == "menu item" and showing(n) and
                     n.name in ("Datei", "Bearbeiten", "Info")]
            expect(menus == ["Datei", "Bearbeiten", "Info"], f"the menu bar reads {menus}")
            menu = find(ed.main(), lambda n: role(n) == "menu item" and n.name == "Bearbeiten" and showing(n))
            ed.click(menu, "click \"Bearbeiten\"")
            items = wait_until("wait for the menu's items", lambda: [
                n for n in list(walk(menu))[1:] if role(n) == "menu item" and showing(n) and extents(n)[1] > 0] or None,
                5, "the items of \"Bearbeiten\"")
            names = [n.name for n in items]
            expect(names == ["Rückgängig", "Wiederholen"], f"\"Bearbeiten\" holds {names}")
            expect(all(enabled(n) for n in items), "an item of \"Bearbeiten\" is disabled with steps on both sides")
            ed.screenshot_of("edit-menu.png", ed.main(), *items)
            ed.click(items[1], "click \"Wiederholen\"")
            wait_until("wait for 88 °C", lambda: value_of(bar) == 88, 5, "the position 88 after \"Wiederholen\"")
        with step("\"Rückgängig\" from the menu, Ctrl+Y and Ctrl+Shift+Z"):
            ed.menu("choose \"Bearbeiten\" > \"Rückgängig\"", "Bearbeiten", "Rückgängig")
            wait_until("wait for 85 °C", lambda: value_of(bar) == 85, 5, "the position 85 after \"Rückgängig\"")
            ed.key("ctrl+y")
            wait_until("wait for 88 °C", lambda: value_of(bar) == 88, 5, "the position 88 after Ctrl+Y")
            ed.key("ctrl+z")
            wait_until("wait for 85 °C", lambda: value_of(bar) == 85, 5, "the position 85 after Ctrl+Z")
            ed.key("ctrl+shift+z")
            wait_until("wait for 88 °C", lambda: value_of(bar) == 88, 5, "the position 88 after Ctrl+Shift+Z")

    def expect_german_file_dialog(self, what, dialog, accept):
        ed = self.ed
        expect_words(f"{what}'s buttons", ed.words(dialog, "push button"), [accept, "Abbrechen"])
        expect_words(f"{what}'s labels", ed.words(dialog, "label"), ["Suchen in:", "Dateiname:", "Dateien des Typs:"])

    def expect_ok_abbrechen(self, what, box):
        buttons = sorted(self.ed.words(box, "push button"))
        expect(buttons == ["Abbrechen", "OK"], f"{what} has the buttons {buttons}, not \"OK\" and \"Abbrechen\"")

    def answer_overwrite(self, step_name):
        box = self.ed.message_box(step_name, text="Datei bereits vorhanden")
        self.expect_ok_abbrechen("the overwrite question", box)
        self.ed.key("Return")
        self.ed.wait_gone(f"{step_name}: the question closes", box, timeout=5)

    def save(self):
        ed = self.ed
        with step("\"Datei speichern\" writes the edited image after the overwrite question"):
            ed.menu("choose \"Datei\" > \"Datei speichern\"", "Datei", "Datei speichern")
            self.answer_overwrite("answer the overwrite question with Enter (OK)")
            wait_for_file("compare the saved file", self.image, image_bytes(edited_lines()))
            tabs = wait_until("wait for the lock", lambda: ed.visible_tabs() == ["Page 1"] and ed.visible_tabs(), 5,
                              "only the tab \"Page 1\" after saving")
            expect(tabs == ["Page 1"], f"tabs after saving: {tabs}")

    def save_as(self):
        ed = self.ed
        self.open_image("open the saved image again", slot1="Deaktiviert")
        with step("page 4: switch the warning off"):
            ed.click(ed.tab("find the tab", "Warneinstellungen"), "click the tab \"Warneinstellungen\"")
            off = ed.row("find the warning row", "Öltemperatur Warnung").radio("OFF")
            ed.click(off, "click \"OFF\"")
            wait_until("wait for \"OFF\" to be checked", lambda: checked(off), 5, "the checked \"OFF\"")
        with step("\"Datei speichern unter ...\" writes a new file and leaves the old one"):
            ed.menu("choose \"Datei\" > \"Datei speichern unter ...\"", "Datei", "Datei speichern unter ...")
            dialog = ed.wait_file_dialog("wait for the save dialog")
            self.expect_german_file_dialog("the save dialog", dialog, "Speichern")
            ed.file_dialog("type the new name into the save dialog", self.copy, dialog)
            wait_for_file("compare the new file", self.copy, image_bytes(edited_lines(warning_on=False)))
            wait_for_file("compare the first file, unchanged", self.image, image_bytes(edited_lines()))

    def quit(self):
        ed = self.ed
        question = "Wollen Sie wirklich das Programm beenden ?"
        with step("\"Beenden\" answered with Cancel keeps the program running"):
            ed.menu("choose \"Datei\" > \"Beenden\"", "Datei", "Beenden")
            box = ed.message_box("wait for the question", text=question)
            self.expect_ok_abbrechen("the exit question", box)
            ed.screenshot_of("quit.png", box)
            ed.click(ed.button(box, "find the button", "Abbrechen"), "click \"Abbrechen\"")
            ed.wait_gone("wait for the question to close", box, timeout=5)
            ed.check_running("after Cancel")
            ed.main()
        with step("\"Beenden\" answered with OK ends the program with status 0"):
            end_with_beenden(ed)

    # The program again at 200 % (a high-DPI screen), with the image as saved above.
    def at_200_percent(self):
        ed = self.ed = Editor(self.desktop, self.program, self.work, self.screenshots,
                              env={**ENGLISH_SYSTEM, "QT_SCALE_FACTOR": "2"}, scale=2)
        ed.start()
        with step("at 200 %: the About box at twice its size"):
            close_about_box(ed, screenshot="about-200.png")
        self.open_image("at 200 %: open the saved image", slot1="Deaktiviert")
        with step("at 200 %: page 1 shows the image"):
            slot2 = ed.row("find slot 2", "Anzeigeplatz 2").control("text")
            expect(text_of(slot2) == "Ladedruck", f"slot 2 shows \"{text_of(slot2)}\", not \"Ladedruck\"")
            ed.screenshot("page1-200.png", Editor.MAIN_TITLE)
        with step("at 200 %: \"Beenden\" with OK ends the program"):
            end_with_beenden(ed)


def close_about_box(ed, screenshot=None):
    """Waits for the About box and closes it with Esc (its own timer would take seconds more)."""
    about = ed.window("wait for the About box", Editor.ABOUT_TITLE, roles=("dialog",), timeout=30)
    if screenshot:
        ed.screenshot(screenshot, Editor.ABOUT_TITLE)
    ed.click(about, "move the pointer over the About box")
    ed.key("Escape")
    ed.wait_gone("wait for the About box to close", about, timeout=2)


def end_with_beenden(ed):
    """"Datei" > "Beenden" answered with Enter (OK): the program ends with status 0."""
    ed.menu("choose \"Datei\" > \"Beenden\"", "Datei", "Beenden")
    ed.message_box("wait for the question", text="Wollen Sie wirklich das Programm beenden ?")
    ed.key("Return")
    status = ed.wait_exit("wait for the program to end", timeout=10)
    expect(status == 0, f"the program ended with status {status}, not 0")


def open_from_the_command_line(desktop, program):
    """`quillbrook4 File/x.eep` in the work folder: the About box as always, then the image open;
    an image whose version marker is not 0A ends the program with status 0 after the message."""
    work = desktop.work_folder("Kommandozeile")
    with open(os.path.join(work, "File", "x.eep"), "wb") as f:
        f.write(image_bytes(original_lines()))
    wrong = original_lines()
    wrong[0] = record(0x0000, REC0_FILE[:-2] + "0B")
    with open(os.path.join(work, "File", "alt.eep"), "wb") as f:
        f.write(image_bytes(wrong))
    ed = Editor(desktop, program, work)

    with step("`quillbrook4 File/x.eep` shows the About box, then the image on page 1"):
        ed.start("File/x.eep")
        close_about_box(ed)
        slot1 = ed.row("find slot 1", "Anzeigeplatz 1").control("text")
        wait_until("wait for the decoded image on page 1", lambda: text_of(slot1) == "Batterie", 10,
                   "\"Batterie\" in slot 1")
        steering = ed.row("find the row", "Multifunktionslenkrad")
        expect(checked(steering.radio("ON")), "\"Multifunktionslenkrad\" is not on as the image says")
        expect(value_of(steering.control("scroll bar")) == 4, "the steering-wheel level is not the image's 4")
        tabs = wait_until("wait for the tabs of pages 2 to 4", lambda: len(ed.visible_tabs()) == 4 and ed.visible_tabs())
        expect(tabs == ["Page 1", "Begrüssungsanzeige", "CAN Dongle", "Warneinstellungen"], f"the tabs are {tabs}")
    with step("\"Beenden\" ends it with status 0"):
        end_with_beenden(ed)
    with step("an image with version marker 0B on the command line: the message, then the end, status 0"):
        ed.start("File/alt.eep")
        close_about_box(ed)
        ed.message_box("wait for the version message", text="Quillbrook 4 ab Version 1.50 verwendbar ! .")
        ed.key("Return")
        status = ed.wait_exit("wait for the program to end", timeout=10)
        expect(status == 0, f"the program ended with status {status}, not 0")


# A label that only its own page shows, for each page.
PAGE_MARKS = {"Page 1": "Anzeigeplatz 1", "Begrüssungsanzeige": "keine Zeichen vorhanden ",
              "CAN Dongle": "CAN ID 261", "Warneinstellungen": "Öltemperatur Warnung"}
# The keys that go from page to page, with their direction.
PAGE_KEYS = (("ctrl+Tab", 1), ("ctrl+shift+Tab", -1), ("ctrl+Next", 1), ("ctrl+Prior", -1))


def selected_tabs(tabs):
    """The tabs that are the current one (Qt marks the current tab "focused")."""
    pyatspi = atspi()
    return [t.name for t in tabs if t.getState().contains(pyatspi.STATE_FOCUSED)]


def page_keys_visit_shown_tabs(ed, shown):
    """Each page key, pressed once round the shown tabs and one step further, selects the next
    shown tab and shows its page and no other; a tab that is there but not shown does nothing
    when its accessibility action is done. The editor starts on "Page 1"."""
    main = ed.main()
    tabs = find_all(main, lambda n: role(n) == "page tab")
    marks = {page: find(main, lambda n, text=text: role(n) == "label" and n.name == text)
             for page, text in PAGE_MARKS.items()}

    def pages_showing():
        return [page for page, mark in marks.items() if mark is not None and showing(mark)]

    def reach(step_name, expected):
        try:
            wait_until(step_name, lambda: selected_tabs(tabs) == [expected] and pages_showing() == [expected], 5)
        except StepFailed:
            raise StepFailed(f"{step_name}: the tab selected is {selected_tabs(tabs)}, the pages showing are "
                             f"{pages_showing()}, not \"{expected}\"") from None

    for tab in tabs:
        if not showing(tab):
            tab.queryAction().doAction(0)
            reach(f"the accessibility action of the hidden tab \"{tab.name}\"", "Page 1")
    # The keys go to the window under the pointer (Xvfb runs no window manager). No more clicks
    # after this one: a second click on the same tab soon after is a double click, which Qt's
    # tab bar does not take as a choice.
    ed.click(next(t for t in tabs if t.name == "Page 1"), "click the tab \"Page 1\"")
    reach("on \"Page 1\"", "Page 1")
    at = 0
    for key, direction in PAGE_KEYS:
        for press in range(1, len(shown) + 2):
            ed.key(key)
            at = (at + direction) % len(shown)
            reach(f"{key} pressed {press} times", shown[at])


def page_keys_over_hidden_tabs(desktop, program):
    """For every setting of the three switches that show pages 2 to 4, an image opened from the
    command line: the page keys visit the shown tabs only, and once saving has locked the editor,
    "Page 1" alone."""
    work = desktop.work_folder("Seiten")
    ed = Editor(desktop, program, work)
    for bits in range(8):
        greeting, can, warning = bool(bits & 1), bool(bits & 2), bool(bits & 4)
        state = ", ".join(f"{name} {'ON' if on else 'OFF'}"
                          for name, on in (("greeting", greeting), ("CAN", can), ("warning", warning)))
        rec0 = (f"{'01' if can else '00'} 01 00 00 00 00 00 00 00 00 00 00 {'01' if warning else '00'} 00 "
                f"{'11' if greeting else '01'} 0A")
        name = f"seiten-{bits}.eep"
        lines = original_lines()
        lines[0] = record(0x0000, rec0)
        lines[1] = record(0x0010, "00" * 16)
        with open(os.path.join(work, "File", name), "wb") as f:
            f.write(image_bytes(lines))
        shown = ["Page 1"] + [title for title, on in (("Begrüssungsanzeige", greeting), ("CAN Dongle", can),
                                                      ("Warneinstellungen", warning)) if on]
        with step(f"{state}: the page keys visit {shown} only"):
            ed.start(f"File/{name}")
            close_about_box(ed)
            wait_until("wait for the image's tabs", lambda: ed.visible_tabs() == shown, 10, f"the tabs {shown}")
            page_keys_visit_shown_tabs(ed, shown)
        with step(f"{state}, locked after saving: the page keys stay on \"Page 1\""):
            ed.menu("choose \"Datei\" > \"Datei speichern\"", "Datei", "Datei speichern")
            box = ed.message_box("wait for the overwrite question", text="Datei bereits vorhanden")
            ed.key("Return")
            ed.wait_gone("the question closes", box, timeout=5)
            wait_until("wait for the lock", lambda: ed.visible_tabs() == ["Page 1"], 5, "the tab \"Page 1\" alone")
            page_keys_visit_shown_tabs(ed, ["Page 1"])
            end_with_beenden(ed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the built editor, e.g. build/quillbrook4")
    parser.add_argument("--screenshots", default=os.environ.get("QB_SCREENSHOTS"),
                        help="folder for pictures of the About box and the pages")
    parser.add_argument("--keep", action="store_true", help="keep the temporary work folder")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    screenshots = os.path.abspath(args.screenshots) if args.screenshots else None

    def scenarios(desktop):
        Session(desktop, program, screenshots).run()
        open_from_the_command_line(desktop, program)
        page_keys_over_hidden_tabs(desktop, program)

    return run_scenario(scenarios, args.keep)


if __name__ == "__main__":
    sys.exit(main())
