#pragma once
// Test and benchmark programs build the main window, which broadcasts discovery and may
// connect to the default device address. Run outside a private network namespace, such a
// program restarts itself inside one that has loopback alone, so nothing it sends can leave
// this machine however it is started.
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

inline bool OnlyLoopbackInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool onlyLoopback = true;
    for (ifaddrs* i = list; i; i = i->ifa_next)
        if (!(i->ifa_flags & IFF_LOOPBACK)) onlyLoopback = false;
    ::freeifaddrs(list);
    return onlyLoopback;
}

inline void EnsureIsolatedNetwork(int argc, char** argv) {
    if (OnlyLoopbackInterfaces()) return;
    if (std::getenv("ZX_ISOLATION_TRIED")) {
        std::fprintf(stderr, "cannot enter a private network namespace; refusing to run\n");
        std::exit(2);
    }
    ::setenv("ZX_ISOLATION_TRIED", "1", 1);
    std::vector<char*> args = {const_cast<char*>("unshare"),
                               const_cast<char*>("-rn"),
                               const_cast<char*>("sh"),
                               const_cast<char*>("-c"),
                               const_cast<char*>("ip link set lo up && exec \"$@\""),
                               const_cast<char*>("isolated")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv("/usr/bin/unshare", args.data());
    std::perror("unshare");
    std::exit(2);
}
