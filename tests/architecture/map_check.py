#!/usr/bin/env python3
"""Checks that ARCHITECTURE.md names only what exists, so the map cannot drift unseen.

Every backticked span of the map is read as one of these forms and looked up in the
repository; a span the check cannot read is refused too, so no name passes unread:
- `Class::member` (also `Enum::Value`, `Namespace::name`, `Outer::Inner::member`): the scope
  is looked up by its whole path in the production code (not the tests): either that code
  (comments and strings taken out) uses the qualified name, as an out-of-class definition or
  a call does, which compiles only if it exists; or the body of that scope (a class, struct,
  enum or namespace of the first name, then of each next name declared at the level of the
  one before) declares the member at its own level (a local of a function defined there, a
  field of a nested struct or a call on another object is no member);
- a call (`Class::member(a, b)`, `name()`, `name(...)`): the name before its arguments, which
  are not looked up; `Class::member() const` also needs a member declared const;
- a template (`Name<T>`): the name, declared as a template in the production code, and the
  names of its arguments;
- `a.b`: a file in the tree (`CodeGrid.h`), a file the build writes (`compile_commands.json`,
  `header.gcc`), a name the build files hold whole (a test's name, `LayerInclude.BuildProbes`);
  or a member of what its left side is declared as (`exchange().currentPreset()`: a member of
  the type `exchange` returns), link after link;
- a path (`device/links/SendQueue`, `session/DeviceExchange.*`, `app/GainStrip.h`): the file
  or folder exists, with .h or .cpp where the map leaves the extension out; a path with a
  member (`platform/TrackBar::setPosition`): the member of that file's class, in that file;
  `Name.*` without a folder: a file of that name, or a name of the build files that begins so;
- a bare identifier (`OnAck`, `tmDisconnect`, `LINK_NO_REPLY`): it occurs in the code or the
  build files; one ending in `_` is that name (`disconnectSent_`) or a prefix that some name of
  the code or key of the language texts begins with (`SID_`); one ending in `…` a prefix;
- a pattern whose placeholder is a lower-case word in angle brackets (`<lib>_headers`,
  `tests/unit/<folder>/`): some name of the build files, or some path, matches it.
Not names: a span of dots, and an include written as an example (`"../app/X.h"`,
`<dialogs/../app/X.h>`).

Run as: map_check.py <repository>. Prints each span it could not find or read; exits 1 if any.
"""
import glob
import os
import re
import sys

CODE_DIRS = ["app", "bench", "device", "dialogs", "display", "editors", "platform",
             "services", "session", "tests"]
NOT_PRODUCTION = ("bench", "tests")
IDENT = r"[A-Za-z_][A-Za-z0-9_]*"
QUALIFIED = IDENT + r"(?:::" + IDENT + r")*"
# Files the build writes, and what in the build files makes it write them.
BUILD_OUTPUTS = {"compile_commands.json": r"\bCMAKE_EXPORT_COMPILE_COMMANDS\s+ON\b"}
# Words that stand before a name in a statement but are no type.
NOT_TYPES = {"return", "else", "new", "delete", "case", "goto", "throw", "co_return",
             "const", "static", "virtual", "inline", "explicit", "constexpr", "auto",
             "override", "typename", "using", "public", "private", "protected", "friend",
             "operator", "void", "emit"}

MISSING = "the code does not hold"
UNREAD = "the map check cannot read"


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


class Tree:
    """The repository as the check reads it: the C++ sources (comments and strings taken out)
    by path, those of the production code apart, the build files, the file names and the
    language texts. The tests' scripts and data are not read: the map check's own test names
    what must be missing."""

    def __init__(self, root):
        self.root = root
        self.sources = {}  # repository path -> stripped text
        self.build = []
        for top in CODE_DIRS:
            for folder, dirs, files in os.walk(os.path.join(root, top)):
                dirs[:] = [d for d in dirs if d not in ("corpus", "__pycache__")]
                for f in files:
                    path = os.path.join(folder, f)
                    if f.endswith((".h", ".cpp")):
                        self.sources[os.path.relpath(path, root)] = strip_code(read(path))
                    elif f.endswith(".cmake") or f == "CMakeLists.txt":
                        self.build.append(read(path))
        self.build.append(read(os.path.join(root, "CMakeLists.txt")))
        tools = os.path.join(root, "tools")
        for name in os.listdir(tools) if os.path.isdir(tools) else []:
            if os.path.isfile(os.path.join(tools, name)):
                self.build.append(read(os.path.join(tools, name)))
        self.code = list(self.sources.values())
        self.production = [text for path, text in self.sources.items()
                           if path.split(os.sep)[0] not in NOT_PRODUCTION]
        self.everything = self.code + self.build
        self.texts = [read(os.path.join(folder, f))
                      for folder, _, files in os.walk(os.path.join(root, "resources"))
                      for f in files if f.endswith(".txt")]
        self.files = set(os.listdir(root))
        for top in CODE_DIRS + ["resources", "tools"]:
            for _, _, files in os.walk(os.path.join(root, top)):
                self.files.update(files)

    def sources_of(self, path):
        """The texts of the file a map path names (with or without its extension)."""
        path = os.path.normpath(path.rstrip("/").removesuffix(".*"))
        return [text for p, text in self.sources.items()
                if p == path or os.path.splitext(p)[0] == path]


def read(path):
    with open(path, encoding="utf-8", errors="replace") as fh:
        return fh.read()


def occurs(pattern, texts):
    word = re.compile(pattern)
    return any(word.search(t) for t in texts)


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


def scope_heads(name):
    """Where a class, struct, enum or namespace called name opens its body; group 1 is the
    qualification it is written with (`struct Outer::name {`)."""
    return re.compile(r"\b(?:class|struct|union|namespace|enum(?:\s+class|\s+struct)?)\s+"
                      r"(?:\[\[[^\]]*\]\]\s*)?((?:" + IDENT + r"\s*::\s*)*)" + re.escape(name) +
                      r"\b[^;{}()]*\{")


def body_after(text, start):
    """The body that opens just before start, up to and with its closing brace."""
    depth, i = 1, start
    while i < len(text) and depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[start:i]


def at_own_level(body, position):
    depth = 0
    for c in body[:position]:
        depth += {"{": 1, "}": -1}.get(c, 0)
    return depth == 0


def scope_bodies(texts, path):
    """The whole bodies of the scope with this qualified path (a list of names): the first
    name declared anywhere, each next one declared at the own level of the one before (or
    out of it, written qualified: `struct Outer::Inner {`)."""
    *outer, name = path
    head = scope_heads(name)
    bodies = []
    for text in texts:
        for m in head.finditer(text):
            written = [q for q in re.split(r"\s*::\s*", m.group(1)) if q]
            if not outer or (written and path[-1 - len(written):-1] == written):
                bodies.append(body_after(text, m.end()))
    if outer:
        for body in scope_bodies(texts, outer):
            for m in head.finditer(body):
                if not m.group(1) and at_own_level(body, m.start()):
                    bodies.append(body_after(body, m.end()))
    return bodies


def member_exists(texts, qualified, const=False):
    """Whether the scope at the qualified name's path (in texts) has the member it ends with;
    with const, a member function declared const."""
    *scope, member = re.split(r"\s*::\s*", qualified)
    after = r"\s*\([^()]*\)\s*const\b" if const else r"\b"
    use = re.compile(r"\b" + r"\s*::\s*".join(map(re.escape, scope + [member])) + after)
    if occurs(use, texts):
        return True
    # Declared: the name of a function, a field, a constant, a nested type or an enum value,
    # followed by what ends such a declaration; a type, a parameter name or a call on another
    # object (`sink_.Send(`) is not.
    ends = r"\s*\(\)\s*const\b" if const else r"\s*(?:\(|;|=|\{|\[|,|\}|:(?!:))"
    declared = re.compile(r"(?<!::)(?<!\.)(?<!->)\b" + re.escape(member) + ends)
    return any(declared.search(outer_level(without_parentheses(body)))
               for body in scope_bodies(texts, scope))


def declared_types(texts, qualified):
    """The types a function returns or a variable is declared as, for the name (qualified:
    in that scope's body or defined out of it), as qualified names."""
    *scope, name = re.split(r"\s*::\s*", qualified)
    typed = (r"(?<![\w.>:])(" + IDENT + r"(?:\s*::\s*" + IDENT + r")*)\s*(?:<[^;{}()]*>)?"
             r"\s*(?:const\s*)?[&*]*\s*")
    ends = r"\s*(?:\(|;|=|\{)"
    found = []
    if scope:
        places = [outer_level(without_parentheses(b)) for b in scope_bodies(texts, scope)]
        out_of_class = re.compile(typed + r"\s*::\s*".join(map(re.escape, scope + [name])) +
                                  ends)
        for text in texts:
            found += [m.group(1) for m in out_of_class.finditer(text)]
        pattern = re.compile(typed + r"(?<!::)\b" + re.escape(name) + ends)
    else:
        places = texts
        pattern = re.compile(typed + r"(?<!::)(?<!\.)(?<!->)\b" + re.escape(name) + ends)
    for text in places:
        found += [m.group(1) for m in pattern.finditer(text)]
    return {re.sub(r"\s+", "", t) for t in found if t not in NOT_TYPES}


def template_declared(texts, qualified):
    name = re.escape(qualified.rpartition("::")[2])
    return occurs(r"\btemplate\s*<[^{};]*?>\s*(?:(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?"
                  r"|using\s+)" + name + r"\b", texts) or occurs(
                      r"\btemplate\s*<[^{};]*?>[^{};()]*\b" + name + r"\s*\(", texts)


def parse_chain(span):
    """The span as `name<args>(args)` links joined by `.`, with a trailing `const`, as
    ([(name, template arguments or None, called)], const); None if it is not one."""
    links, i = [], 0
    element = re.compile(r"(" + QUALIFIED + r")(?:<([^<>()]*)>)?(\([^()]*\))?")
    while True:
        m = element.match(span, i)
        if not m:
            return None
        links.append((m.group(1), m.group(2), m.group(3) is not None))
        i = m.end()
        if span.startswith(".", i):
            i += 1
            continue
        const = re.fullmatch(r"(\s+const)?", span[i:])
        if const and (not const.group(1) or links[-1][2]):
            return links, bool(const.group(1))
        return None


def name_exists(tree, texts, name, targs, const):
    """One name of the map: qualified (in texts, the production code or a path's file) or
    bare, with its template arguments and constness."""
    if "::" in name:
        found = member_exists(texts, name, const)
    elif name.endswith("_"):
        # a member (`disconnectSent_`) or a prefix (`SID_`) of a name or a language text's key
        found = occurs(r"\b" + re.escape(name) + r"(?!\w)", tree.everything) or occurs(
            r"\b" + re.escape(name) + r"\w", tree.everything + tree.texts)
    else:
        found = occurs(r"\b" + re.escape(name) + r"\b", tree.everything)
        if found and const:
            found = occurs(r"\b" + re.escape(name) + r"\s*\([^()]*\)\s*const\b", texts)
    if found and targs is not None:
        found = template_declared(texts, name) and all(
            occurs(r"\b" + re.escape(arg) + r"\b", tree.everything)
            for arg in re.findall(IDENT, targs))
    return found


def chain_exists(tree, texts, links, const):
    (first, targs, _), rest = links[0], links[1:]
    if not rest:
        return name_exists(tree, texts, first, targs, const)
    types = declared_types(texts, first)
    for i, (name, _, _) in enumerate(rest):
        last = i == len(rest) - 1
        holders = [t for t in types if member_exists(texts, t + "::" + name, const and last)]
        if not holders:
            return False
        types = set().union(*(declared_types(texts, t + "::" + name) for t in holders))
    return True


def pattern_exists(tree, span):
    """A span with placeholders (`<lib>_headers`, `tests/unit/<folder>/`)."""
    if "/" in span:
        return bool(glob.glob(os.path.join(tree.root, re.sub(r"<[a-z]+>", "*", span))))
    parts = re.split(r"<[a-z]+>", span)
    regex = r"(?:\w+|\$\{\w+\})".join(map(re.escape, parts))
    return occurs(r"(?<![\w}])" + regex + r"(?!\w)", tree.everything)


def path_exists(root, path):
    path = path.rstrip("/")
    if path.endswith(".*"):
        path = path[:-2]
        return any(os.path.isfile(os.path.join(root, path + e)) for e in (".h", ".cpp"))
    full = os.path.join(root, path)
    return os.path.exists(full) or any(os.path.isfile(full + e) for e in (".h", ".cpp"))


def dotted_exists(tree, span):
    """`a.b` as the name of a file in the tree or one the build writes, or held whole by the
    build files or the production code (a test's name)."""
    if span in tree.files:
        return True
    if span in BUILD_OUTPUTS:
        return occurs(BUILD_OUTPUTS[span], tree.build)
    return occurs(r"(?<![\w.])" + re.escape(span) + r"(?![\w.])", tree.build + tree.production)


def read_span(tree, span):
    """None when the span is a name that exists or no name at all, else why it is refused."""
    if re.fullmatch(r"\.+", span) or re.fullmatch(r'"[^"]*"|<[^<>]*[/.][^<>]*>', span):
        return None  # dots, or an include written as an example
    if re.search(r"(?<![\w>])<[a-z]+>", span):
        return None if pattern_exists(tree, span) else MISSING
    if "/" in span:
        path, _, member = span.partition("::")
        if not member:
            return None if path_exists(tree.root, path) else MISSING
        parsed = parse_chain(member)
        if not parsed or len(parsed[0]) != 1:
            return UNREAD
        (name, targs, _), const = parsed[0][0], parsed[1]
        cls = os.path.basename(path)
        found = path_exists(tree.root, path) and name_exists(
            tree, tree.sources_of(path), cls + "::" + name, targs, const)
        return None if found else MISSING
    if re.fullmatch(IDENT + r"\.\*", span):
        stem = span[:-2]
        found = any(stem + e in tree.files for e in (".h", ".cpp")) or occurs(
            r"\b" + re.escape(stem) + r"\.\w", tree.build)
        return None if found else MISSING
    if re.fullmatch(IDENT + r"(?:…|\.\.\.)", span):
        prefix = span.rstrip(".…")
        return None if occurs(r"\b" + re.escape(prefix) + r"\w", tree.everything) else MISSING
    if re.fullmatch(r"[\w-]+(?:\.[\w-]+)+", span) and dotted_exists(tree, span):
        return None
    parsed = parse_chain(span)
    if not parsed:
        return UNREAD
    return None if chain_exists(tree, tree.production, *parsed) else MISSING


def names_in_map(text):
    for span in re.findall(r"`([^`\n]+)`", text):
        yield span.strip()


def check(root, map_text):
    """The spans of the map that name nothing in the tree, or that the check cannot read, as
    sorted (span, why) pairs."""
    tree = Tree(root)
    refused = set()
    for span in names_in_map(map_text):
        why = read_span(tree, span)
        if why:
            refused.add((span, why))
    return sorted(refused)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8") as fh:
        refused = check(root, fh.read())
    for span, why in refused:
        print(f"ARCHITECTURE.md names `{span}`: {why}")
    print(f"{len(refused)} name(s) refused")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
