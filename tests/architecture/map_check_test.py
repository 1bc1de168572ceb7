#!/usr/bin/env python3
"""The map check on small trees: each row is a map line and whether the check must refuse it."""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # no compiled file beside the sources

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import map_check  # noqa: E402

TREE = {
    "CMakeLists.txt": "add_library(zx_link)\n",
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
