#!/usr/bin/env bash
# The tests' own network, inside the network namespace that test.sh makes: only loopback is
# reached, and every packet sent anywhere else is counted and dropped.
#   up     lo up; an adapter with a default route, as a real machine has, so that code which
#          forgot the tests' settings would try to leave (IPv6 off on it: the kernel's own
#          solicitations would count); the table that counts and drops what leaves
#   count  the packets dropped so far
#   check  fails (1) when any was, skips (77) outside the tests' network
#   own [namespace]  succeeds when this process's network namespace is not the machine's: that
#          of process 1, or where a sandbox hides that one, the namespace given (as
#          /proc/<pid>/ns/net names it: the one the run started in)
# "up [namespace]" refuses to run in a namespace that "own" finds is the machine's.
set -euo pipefail
own_network() {
    local self machine
    self=$(readlink /proc/self/ns/net 2>/dev/null) || return 1
    machine=$(readlink /proc/1/ns/net 2>/dev/null) || machine=${1:-}
    [ -n "$self" ] && [ -n "$machine" ] && [ "$self" != "$machine" ]
}
case "${1:-}" in
own)
    own_network "${2:-}"
    ;;
up)
    if ! own_network "${2:-}"; then
        echo "test-network.sh: this is the machine's own network namespace: nothing is changed" >&2
        exit 1
    fi
    ip link set lo up
    sysctl -qw net.ipv6.conf.default.disable_ipv6=1 2>/dev/null || true
    if ip link add vexa0 type veth peer name vexa1 2>/dev/null; then
        ip addr add 10.99.0.2/24 dev vexa0
        ip link set vexa0 up
        ip link set vexa1 up
        ip route add default via 10.99.0.1
    fi
    nft -f - <<'RULES'
table inet vexa_tests {
    counter leaving {}
    chain out {
        type filter hook output priority 0; policy accept;
        oifname != "lo" counter name leaving drop
    }
}
RULES
    ;;
count)
    nft list counter inet vexa_tests leaving 2>/dev/null | sed -n 's/.*packets \([0-9]*\).*/\1/p'
    ;;
check)
    left=$("$0" count)
    if [ -z "$left" ]; then
        echo "not in the tests' private network (run scripts/test.sh): nothing to check"
        exit 77
    fi
    if [ "$left" != 0 ]; then
        echo "$left packets were sent to somewhere other than loopback"
        exit 1
    fi
    echo "no packet left loopback"
    ;;
*)
    echo "usage: test-network.sh up|count|check|own [namespace]" >&2
    exit 2
    ;;
esac
