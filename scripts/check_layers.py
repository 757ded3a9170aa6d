#!/usr/bin/env python3
"""Lists the includes between the folders of src/ and fails on any include
that runs uphill against the layers, bottom to top:

    utils < core < services < common_widgets = teeth_selector < features < app

A file includes from its own layer and the layers below it. common_widgets
and teeth_selector are one layer, so they may include each other.

Within features/, each folder is a room of its own, and a room includes
another only where ROOMS below says so. The rooms, bottom to top:

    appointments   the appointment record, store and index, its card, form
                   and list of cards, and the panel's tabs but the first
                   (which picks patients and doctors, and so lives with
                   the panels in app/)
    doctors        the doctor record and store, the operators picker, the
                   doctors screen and the doctor panel's tabs (they show the
                   doctor's appointments)
    patients       the patient record and store, the patient picker, the
                   patients screen and the patient panel's tabs (they show
                   the patient's appointments)
    dated_forms    the form kit of dated records (receipts, lab orders): the
                   base of dated records, the record form and its fields,
                   the table of dated records
    expenses       receipts: record, store, screen and receipt tab
    labwork        lab orders: record, store, screen and order tab
    prescriptions  the printed prescription of an appointment and its editor
    calendar       the appointments by day and the calendar screen
    statistics     the charts over appointments, receipts and patients
    dashboard      today's figures, drawn with the statistics charts
    accounts       registration, log-in, the users and permissions cards
    lan            the LAN settings cards, the receptionist log-in and the
                   LAN status badge
    settings       the settings screen, which gathers the other rooms' cards,
                   and the emptying of every store's cache
    wiring         what ties the record kinds together: the record context
                   and the record openers (INTERFACES, which every room may
                   include) and their implementations over the stores

A room includes its own files, the INTERFACES, and the rooms ROOMS lists
for it; the table is a DAG (the script refuses a cycle in it). The three
record rooms also share their record types (RECORD_TYPES) with each other:
an appointment names its patient and its doctors, and the record context
hands those records out by pointer, so each record kind reads the others'
fields without leaning on anything else of their rooms. Nothing else is
let through: there is no list of exceptions. A new feature folder needs a
line in ROOMS before any of its files is accepted.

Usage: check_layers.py [SRC_DIR]   (default: the src/ beside this script)
"""
import os
import re
import sys
from collections import defaultdict

LAYERS = {
    "utils": 0,
    "core": 1,
    "services": 2,
    "common_widgets": 3,
    "teeth_selector": 3,
    "features": 4,
    "app": 5,
}

# Uphill includes that are known and waiting for their fix, as
# (including file relative to src/, included path). Keep it empty; every
# entry says why it is still here.
ALLOWED = set()

# The rooms of features/ and the rooms each may include.
RECORD_ROOMS = {"appointments", "doctors", "patients"}
# The record types the record rooms share with each other.
RECORD_TYPES = {
    "features/appointments/appointment.h",
    "features/doctors/doctor.h",
    "features/patients/patient.h",
}
ROOMS = {
    "appointments": set(),
    "doctors": {"appointments"},
    "patients": {"appointments"},
    "dated_forms": {"doctors"},
    "expenses": {"dated_forms", "doctors"},
    "labwork": {"dated_forms", "doctors", "patients"},
    "prescriptions": {"appointments", "patients"},
    "calendar": {"appointments", "doctors"},
    "statistics": {"appointments", "calendar", "doctors", "expenses", "patients"},
    "dashboard": {"appointments", "doctors", "patients", "statistics"},
    "accounts": {"doctors"},
    "lan": set(),
    "settings": {"accounts", "appointments", "doctors", "expenses", "labwork", "lan", "patients", "prescriptions"},
    "wiring": {"appointments", "doctors", "expenses", "labwork", "patients"},
}

# Files of wiring/ that every room may include: records reach other kinds
# and screens open records through them.
INTERFACES = {
    "features/wiring/record_context.h",
    "features/wiring/record_openers.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def top_folder(path):
    return path.split("/", 1)[0]


def room_of(path):
    """The room of a path under features/ (None for any other path, "" for
    a file at the root of features/)."""
    parts = path.split("/")
    if parts[0] != "features":
        return None
    return parts[1] if len(parts) > 2 else ""


def room_cycle(rooms):
    """A cycle of the rooms table as a list of rooms, or None."""
    done = set()

    def visit(room, trail):
        if room in trail:
            return trail[trail.index(room):] + [room]
        if room in done:
            return None
        for target in sorted(rooms.get(room, ())):
            found = visit(target, trail + [room])
            if found:
                return found
        done.add(room)
        return None

    for room in sorted(rooms):
        found = visit(room, [])
        if found:
            return found
    return None


def room_fault(rel, included):
    """Why `rel` may not include `included` by the rooms table, or None."""
    own = room_of(rel)
    target = room_of(included)
    if own is None or target is None or own == target:
        return None
    if own not in ROOMS:
        return f"features/{own}/ is not a room of the table" if own else "a file of features/ outside any room"
    if included in INTERFACES:
        return None
    if own in RECORD_ROOMS and included in RECORD_TYPES:
        return None
    if target in ROOMS[own]:
        return None
    return f"room {own} may not include {included}"


def scan(src):
    counts = defaultdict(int)
    room_counts = defaultdict(int)
    faults = []
    used_allowances = set()
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            own = top_folder(rel)
            if own not in LAYERS:
                continue
            with open(path, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    # A bare name is a file beside the including one.
                    if "/" not in included:
                        continue
                    target = top_folder(included)
                    if target not in LAYERS:
                        continue
                    counts[(own, target)] += 1
                    if LAYERS[target] > LAYERS[own]:
                        if (rel, included) in ALLOWED:
                            used_allowances.add((rel, included))
                        else:
                            faults.append(f"src/{rel}:{number}: {own} includes {included}")
                        continue
                    fault = room_fault(rel, included)
                    own_room, target_room = room_of(rel), room_of(included)
                    if own_room is not None and target_room is not None and own_room != target_room:
                        # What let an include outside the table through.
                        shared = ""
                        if target_room not in ROOMS.get(own_room, ()):
                            shared = "interfaces" if included in INTERFACES else "record types" if fault is None else ""
                        room_counts[(own_room, target_room, shared)] += 1
                    if fault is None:
                        continue
                    faults.append(f"src/{rel}:{number}: {fault}")
    unused = ALLOWED - used_allowances
    return counts, room_counts, faults, unused


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    if not os.path.isdir(src):
        print(f"no such folder: {src}")
        return 2
    cycle = room_cycle(ROOMS)
    if cycle:
        print("the rooms table has a cycle: " + " -> ".join(cycle))
        return 2
    counts, room_counts, faults, unused = scan(src)
    print("includes by folder (from -> to: count)")
    for (own, target), count in sorted(counts.items(), key=lambda kv: (LAYERS[kv[0][0]], kv[0])):
        mark = "  UPHILL" if LAYERS[target] > LAYERS[own] else ""
        print(f"  {own:15} -> {target:15} {count:4}{mark}")
    print("includes between the rooms of features/ (from -> to: count)")
    for (own, target, shared), count in sorted(room_counts.items()):
        mark = "" if target in ROOMS.get(own, ()) else f"  ({shared})" if shared else "  REFUSED"
        print(f"  {own:15} -> {target:15} {count:4}{mark}")
    for path, included in sorted(unused):
        print(f"note: allowed include no longer found: {path} -> {included}")
    for line in faults:
        print(line)
    print(f"{len(faults)} refused includes")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
