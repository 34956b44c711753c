#!/usr/bin/python3
"""Walks the program's windows as a screen reader sees them (AT-SPI).

a11y_walk.py APP_NAME [--dump] [--report FILE]
Fails (exit 1) on a focusable control without a name or role, on a label
whose text names a control but is not tied to it, and on two controls of one
window that answer to the same Alt mnemonic. Prints, per window, the count of
focusable controls and how many have a name.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Roles of containers and decorations that hold the focus for their items.
PLAIN = {Atspi.Role.FILLER, Atspi.Role.PANEL, Atspi.Role.SCROLL_PANE, Atspi.Role.VIEWPORT}


def children(node):
    try:
        n = node.get_child_count()
    except Exception:
        return []
    out = []
    for i in range(min(n, 2000)):
        try:
            c = node.get_child_at_index(i)
        except Exception:
            c = None
        if c is not None:
            out.append(c)
    return out


def states(node):
    try:
        return node.get_state_set()
    except Exception:
        return None


def walk(node, depth=0):
    yield node, depth
    s = states(node)
    if s is not None and not s.contains(Atspi.StateType.SHOWING) and depth > 0:
        return  # a hidden panel: its controls are not reachable
    for c in children(node):
        yield from walk(c, depth + 1)


def mnemonics(node):
    try:
        action = node.get_action_iface()
    except Exception:
        action = None
    keys = set()
    if action is None:
        return keys
    try:
        count = action.get_n_actions()
    except Exception:
        return keys
    for i in range(count):
        try:
            binding = action.get_key_binding(i) or ""
        except Exception:
            continue
        for part in binding.split(";"):
            part = part.strip().lower()
            for prefix in ("<alt>", "alt+"):  # at-spi's form, and Qt's
                if part.startswith(prefix) and len(part) == len(prefix) + 1:
                    keys.add(part[-1])
    return keys


def labelled(node):
    try:
        for r in node.get_relation_set():
            if r.get_relation_type() == Atspi.RelationType.LABEL_FOR:
                return True
    except Exception:
        pass
    return False


def window_report(win):
    faults, focusable, named = [], 0, 0
    names = {}
    labels = []
    keys = {}
    title = win.get_name() or "(sans titre)"
    for node, depth in walk(win):
        if depth == 0:
            continue
        s = states(node)
        if s is None or not s.contains(Atspi.StateType.SHOWING):
            continue
        role = node.get_role()
        name = (node.get_name() or "").strip()
        # A label that takes the focus is a control itself, not a caption.
        if role == Atspi.Role.LABEL and not s.contains(Atspi.StateType.FOCUSABLE):
            labels.append((node, name))
        # Entries inside a menu answer to their letter only while it is open.
        parent = node.get_parent()
        in_menu = role in (Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM, Atspi.Role.RADIO_MENU_ITEM,
                           Atspi.Role.MENU) and (parent is None or parent.get_role() != Atspi.Role.MENU_BAR)
        if not in_menu:
            for k in mnemonics(node):
                keys.setdefault(k, []).append(name or node.get_role_name())
        if not s.contains(Atspi.StateType.FOCUSABLE) or role in PLAIN:
            continue
        focusable += 1
        if role in (Atspi.Role.UNKNOWN, Atspi.Role.INVALID):
            faults.append("sans rôle : %r" % name)
        if name:
            named += 1
            names.setdefault(name.lower(), node)
        else:
            parent = node.get_parent()
            where = (parent.get_name() or parent.get_role_name()) if parent is not None else ""
            try:
                ident = node.get_accessible_id() or ""
            except Exception:
                ident = ""
            faults.append("sans nom : %s %s (dans %r)" % (node.get_role_name(), ident, where))
    for node, text in labels:
        if text and text.lower() in names and not labelled(node):
            faults.append("étiquette non liée : %r" % text)
    for k, owners in keys.items():
        if len(owners) > 1:
            faults.append("mnémonique Alt+%s partagée : %s" % (k.upper(), ", ".join(owners)))
    return title, focusable, named, faults


def application(names):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if (app.get_name() or "").lower() in [n.lower() for n in names]:
            return app
    return None


def main():
    args = sys.argv[1:]
    title = None
    if "--title" in args:
        i = args.index("--title")
        title = args[i + 1]
        del args[i:i + 2]
    names = [a for a in args if not a.startswith("--")]
    dump = "--dump" in sys.argv
    app = None
    for _ in range(50):  # the program joins the bus a moment after its window shows
        app = application(names)
        if app is not None and children(app):
            break
        time.sleep(0.2)
    if app is None:
        seen = [c.get_name() for c in children(Atspi.get_desktop(0))]
        print("a11y: none of %r on the accessibility bus (%r)" % (names, seen))
        return 2
    bad = False
    for win in children(app):
        s = states(win)
        if s is None or not s.contains(Atspi.StateType.SHOWING):
            continue
        if title is not None and (win.get_name() or "") != title:
            continue
        wtitle, focusable, named, faults = window_report(win)
        print("window %r: %d focusable, %d named" % (wtitle, focusable, named))
        if dump:
            for node, depth in walk(win):
                binding = ""
                try:
                    a = node.get_action_iface()
                    if a is not None and a.get_n_actions() > 0:
                        binding = a.get_key_binding(0)
                except Exception:
                    pass
                print("  " * depth + "%s %r %r" % (node.get_role_name(), node.get_name(), binding))
        for f in faults:
            print("  FAULT %s" % f)
            bad = True
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
