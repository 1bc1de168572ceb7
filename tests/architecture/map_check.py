#!/usr/bin/env python3
"""Checks that ARCHITECTURE.md names only what exists, so the map cannot drift unseen.

Every backticked name in the map is looked up in the repository:
- `Class::member` (also `Enum::Value`, `Namespace::name`): either the code (comments and
  strings taken out) uses the qualified name, as an out-of-class definition or a call does,
  which compiles only if it exists; or the body of the class, struct, enum or namespace of
  that name declares the member at its own level (a local of a function defined there, a
  field of a nested struct or a call on another object is no member);
- a path (`device/links/SendQueue`, `session/DeviceExchange.*`, `app/GainStrip.h`): the file
  or folder exists, with .h or .cpp where the map leaves the extension out;
- a bare identifier (`OnAck`, `tmDisconnect`, `LINK_NO_REPLY`): it occurs in the code or the
  build files; one ending in `_` (`SID_`) is a prefix that some name of the code or key of
  the language texts begins with.

Run as: map_check.py <repository>. Prints each name it could not find; exits 1 if any.
"""
import os
import re
import sys

CODE_DIRS = ["app", "bench", "device", "dialogs", "display", "editors", "platform",
             "services", "session", "tests"]
IDENT = r"[A-Za-z_][A-Za-z0-9_]*"


def strip_code(text):
    """Takes out comments and string and character literals, keeping the line layout."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == '"' and text.startswith('R"', i - 1):
            m = re.match(r'"([^(]*)\(', text[i:])
            end = text.find(")" + (m.group(1) if m else "") + '"', i)
            i = n if end < 0 else end + len(m.group(1) if m else "") + 2
            out.append('""')
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(c + c)
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_sources(root):
    """The C++ sources (comments and strings taken out) and the build files, as texts. The
    tests' scripts and data are not read: the map check's own test names what must be missing."""
    code, build = [], []
    for top in CODE_DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if d not in ("corpus", "__pycache__")]
            for f in files:
                path = os.path.join(folder, f)
                if f.endswith((".h", ".cpp")):
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        code.append(strip_code(fh.read()))
                elif f.endswith(".cmake") or f == "CMakeLists.txt":
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        build.append(fh.read())
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as fh:
        build.append(fh.read())
    tools = os.path.join(root, "tools")
    for name in os.listdir(tools) if os.path.isdir(tools) else []:
        path = os.path.join(tools, name)
        if os.path.isfile(path):
            with open(path, encoding="utf-8", errors="replace") as fh:
                build.append(fh.read())
    return code, build


def text_resources(root):
    """The texts of resources/ (the language files, whose keys the code looks up)."""
    texts = []
    for folder, _, files in os.walk(os.path.join(root, "resources")):
        for f in files:
            if f.endswith(".txt"):
                with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as fh:
                    texts.append(fh.read())
    return texts


def outside_pairs(text, opening, closing):
    """The text with what stands inside its outermost `opening`/`closing` pairs taken out, the
    pairs themselves kept."""
    out, depth = [], 0
    for c in text:
        if c == opening:
            depth += 1
            if depth == 1:
                out.append(opening)
        elif c == closing:
            depth = max(0, depth - 1)
            if depth == 0:
                out.append(closing)
        elif depth == 0:
            out.append(c)
    return "".join(out)


def without_parentheses(text):
    """The text with what stands inside parentheses taken out: parameter names and argument
    lists are not members."""
    return outside_pairs(text, "(", ")")


def outer_level(body):
    """The body with what stands inside its inner braces taken out: the statements of a
    function defined in it and the members of a nested type are not its own."""
    return outside_pairs(body, "{", "}")


def scope_bodies(code, name):
    """The bodies of every class, struct, enum or namespace called name, at their own level:
    no parameters, arguments, function bodies or nested types' members."""
    head = re.compile(r"\b(?:class|struct|union|namespace|enum(?:\s+class|\s+struct)?)\s+"
                      r"(?:\[\[[^\]]*\]\]\s*)?" + re.escape(name) + r"\b[^;{}()]*\{")
    for text in code:
        for m in head.finditer(text):
            depth, i = 1, m.end()
            while i < len(text) and depth:
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            yield outer_level(without_parentheses(text[m.end():i]))


def member_exists(code, qualified):
    scope, _, member = qualified.rpartition("::")
    use = re.compile(r"\b" + r"\s*::\s*".join(map(re.escape, qualified.split("::"))) + r"\b")
    if any(use.search(text) for text in code):
        return True
    inner = scope.rpartition("::")[2]
    # Declared: the name of a function, a field, a constant, a nested type or an enum value,
    # followed by what ends such a declaration; a type, a parameter name or a call on another
    # object (`sink_.Send(`) is not.
    declared = re.compile(r"(?<!::)(?<!\.)(?<!->)\b" + re.escape(member) +
                          r"\s*(?:\(|;|=|\{|\[|,|\}|:(?!:))")
    return any(declared.search(body) for body in scope_bodies(code, inner))


def path_exists(root, path):
    path = path.rstrip("/")
    if path.endswith(".*"):
        path = path[:-2]
        return any(os.path.isfile(os.path.join(root, path + e)) for e in (".h", ".cpp"))
    full = os.path.join(root, path)
    return os.path.exists(full) or any(os.path.isfile(full + e) for e in (".h", ".cpp"))


def file_names(root):
    names = set(os.listdir(root))
    for top in CODE_DIRS + ["resources", "tools"]:
        for _, dirs, files in os.walk(os.path.join(root, top)):
            names.update(files)
    return names


def names_in_map(text):
    for span in re.findall(r"`([^`\n]+)`", text):
        yield span.strip()


def check(root, map_text):
    code, build = read_sources(root)
    everything = code + build
    files = file_names(root)
    missing = []
    for span in names_in_map(map_text):
        if any(ch in span for ch in "<>\"") or span.startswith("."):
            continue  # a pattern or a deliberately wrong include shown as an example
        span = re.sub(r"\(.*\)$", "", span)  # `runModalFor(asker, dialog)`: the name
        path_part, _, member = span.partition("::") if "/" in span else ("", "", "")
        if path_part and member:
            # `platform/TrackBar::setPosition`: the file and the member of its class
            cls = os.path.basename(path_part)
            if not path_exists(root, path_part) or not member_exists(code, cls + "::" + member):
                missing.append(span)
        elif "/" in span or re.fullmatch(r"[\w.-]+\.(h|cpp|txt|cmake)", span):
            if "/" in span and not path_exists(root, span):
                missing.append(span)
            elif "/" not in span and span not in files:
                missing.append(span)
        elif re.fullmatch(IDENT + r"(::" + IDENT + r")+", span):
            if not member_exists(code, span):
                missing.append(span)
        elif re.fullmatch(IDENT, span) and span.endswith("_"):
            # a prefix (`SID_`): some name of the code or key of the texts begins with it
            word = re.compile(r"\b" + re.escape(span) + r"\w")
            if not any(word.search(t) for t in everything + text_resources(root)):
                missing.append(span)
        elif re.fullmatch(IDENT, span):
            word = re.compile(r"\b" + re.escape(span) + r"\b")
            if not any(word.search(t) for t in everything):
                missing.append(span)
    return sorted(set(missing))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8") as fh:
        missing = check(root, fh.read())
    for name in missing:
        print(f"ARCHITECTURE.md names `{name}`, which the code does not hold")
    print(f"{len(missing)} name(s) not found")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
