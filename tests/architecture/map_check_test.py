#!/usr/bin/env python3
"""The map check on small trees: each row is a map line and whether the check must refuse it."""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # no compiled file beside the sources

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import map_check  # noqa: E402

TREE = {
    "CMakeLists.txt": """add_library(zx_link)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_test(NAME Probes.Build COMMAND probe)
add_library(${name}_headers OBJECT)
""",
    "tools/test": "#!/bin/sh\n",
    "device/links/Link.h": """#pragma once
// Link::oldName was renamed; only this comment still says so.
class Link {
public:
    void SendFrame(const char* frame, bool alwaysQueue);
    int count() const;
    enum class Kind { Written, Read };
    void Forward(const char* frame) { sink_.Deliver(frame); }
private:
    struct Held { int bytes; };
    const char* text_ = "Link::inString";
    Sink& sink_;
    int waiting_ = queue_.size();
};
namespace Timing { constexpr int LongestMs = 10; }
namespace Groups {
inline int leaderOf(int channel) { int mask = channel; return mask; }
}
""",
    "resources/lang/English.txt": "SID_OK=OK\n",
    "tests/probe/probe.py": "onlyInAScript = 1\n",
    "device/links/Link.cpp": """#include "device/links/Link.h"
void Link::SendFrame(const char*, bool) {}
static void helper() {} // Link::inComment
struct Link::Queued { int frames; };
""",
    "platform/Queue.h": """#pragma once
template <typename T> class Queue {
public:
    void push(const T& item);
};
""",
    "session/Owner.h": """#pragma once
#include "device/links/Link.h"
class Owner {
public:
    Link& link() { return link_; }
private:
    Link link_;
};
""",
    "session/Exchange.h": """#pragma once
class Exchange {
public:
    enum class Chain { Store, Recall };
};
""",
    # A test's own enum and class with the production's names: they stand for nothing there.
    "tests/unit/ExchangeTest.cpp": """enum class Chain { Store, Copy };
namespace fake {
struct Exchange { enum class Chain { Store, Copy }; };
const auto copy = Exchange::Chain::Copy;
}
class FakeLink { void SendFrame(); };
""",
}

ROWS = [
    # (name, map text, refused)
    ("a member defined out of class", "`Link::SendFrame`", False),
    ("an enum value declared in its class", "`Link::Kind::Read`", False),
    ("a namespace constant", "`Timing::LongestMs`", False),
    ("a path with its member", "`device/links/Link::SendFrame`", False),
    ("a path with .*", "`device/links/Link.*`", False),
    ("a path without extension", "`device/links/Link`", False),
    ("a folder", "`device/links/`", False),
    ("a bare identifier in the code", "`helper`", False),
    ("a bare file name", "`Link.h`", False),
    ("a member named only in a comment", "`Link::oldName`", True),
    ("a member named only in a string", "`Link::inString`", True),
    ("a member of another class", "`Timing::SendFrame`", True),
    ("a missing path", "`device/links/Gone.h`", True),
    ("a missing member behind a path", "`device/links/Link::Gone`", True),
    ("a missing bare identifier", "`takeReplyLocked`", True),
    ("a bare identifier only in a test's script", "`onlyInAScript`", True),
    ("a parameter name is no member", "`Link::frame`", True),
    ("a type is no member", "`Link::int`", True),
    ("a member function that returns a type", "`Link::count`", False),
    ("a member defined in its class", "`Link::Forward`", False),
    ("a call in a member defined in the class is no member", "`Link::Deliver`", True),
    ("a call in a member's initialiser is no member", "`Link::size`", True),
    ("a function of a namespace", "`Groups::leaderOf`", False),
    ("a local of a function in a namespace is no member", "`Groups::mask`", True),
    ("a field of a nested struct", "`Link::Held::bytes`", False),
    ("a field of a nested struct is not the outer class's", "`Link::bytes`", True),
    ("a member ending in _", "`Link::sink_`", False),
    ("a member ending in _ the class lacks", "`Link::gone_`", True),
    ("a prefix of the language texts' keys", "`SID_`", False),
    ("a prefix nothing begins with", "`GONE_`", True),
    ("a member ending in _, named bare", "`sink_`", False),
    ("a bare name ending in _ that nothing holds", "`gone_`", True),
    # a scope by its whole path, in the production code
    ("an enum value by its scope's whole path", "`Exchange::Chain::Store`", False),
    ("an enum value only a test's enum of that path holds", "`Exchange::Chain::Copy`", True),
    ("a nested scope under a scope that does not hold it", "`Timing::Kind::Read`", True),
    ("a field of a nested struct defined out of its class", "`Link::Queued::frames`", False),
    ("a member of a class only a test declares", "`FakeLink::SendFrame`", True),
    # calls
    ("a member called with arguments", "`Link::SendFrame(frame, true)`", False),
    ("a missing member called", "`Link::Gone()`", True),
    ("a function called", "`helper()`", False),
    ("a missing function called", "`gone(...)`", True),
    ("a const member", "`Link::count() const`", False),
    ("a member not declared const", "`Link::SendFrame() const`", True),
    # a.b
    ("a member of what a call returns", "`link().count()`", False),
    ("a member of another class behind a call", "`link().leaderOf()`", True),
    ("a call on another object behind a call is no member", "`link().Deliver()`", True),
    ("a member behind a call that names nothing", "`gone().count()`", True),
    ("a dotted name the build holds whole", "`Probes.Build`", False),
    ("a dotted name nothing holds", "`Probes.Gone`", True),
    ("a file the build writes", "`compile_commands.json`", False),
    ("a file neither in the tree nor written by the build", "`gone.json`", True),
    ("a file stem without its folder", "`Link.*`", False),
    ("a file stem nothing has", "`Gone.*`", True),
    # templates
    ("a class template", "`Queue<T>`", False),
    ("a template of a type of the code", "`Queue<Link>`", False),
    ("a class that is no template", "`Link<T>`", True),
    ("a missing template", "`Gone<T>`", True),
    ("a template of a type nothing declares", "`Queue<Gone>`", True),
    # patterns and what is no name
    ("a build name with a placeholder", "`<lib>_headers`", False),
    ("a placeholder pattern nothing matches", "`<lib>_gone`", True),
    ("a path with a placeholder", "`device/<folder>/Link.h`", False),
    ("a path with a placeholder nothing matches", "`device/<folder>/Gone.h`", True),
    ("a prefix written with an ellipsis", "`Send…`", False),
    ("an ellipsis after what nothing begins with", "`Gone…`", True),
    ("an include shown as an example", '`"../app/X.h"`', False),
    ("a span the check cannot read", "`count(); SendFrame()`", True),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        for path, text in TREE.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as fh:
                fh.write(text)
        for name, line, refused in ROWS:
            got = bool(map_check.check(root, line))
            if got != refused:
                failures += 1
                print(f"FAIL {name}: {line} {'refused' if got else 'accepted'}")
    print(f"{len(ROWS) - failures}/{len(ROWS)} rows hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
