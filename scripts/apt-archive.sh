# Sourced by the scripts that make Debian roots. apt_archive prints the
# Debian archive this machine's apt is set to take packages from: the first
# URI of a deb822 source or of a one-line "deb" source that carries Debian's
# main suites (not its security archive). It names no host of its own: with
# no such source it fails and says so.
apt_archive() {
    local uri
    uri="$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' | grep -v -e security -e '^cdrom:' | head -n 1)"
    [ -n "$uri" ] || uri="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }' |
        grep -v -e security -e '^cdrom:' | head -n 1)"
    if [ -z "$uri" ]; then
        echo "apt has no Debian archive among its sources (/etc/apt/sources.list*): add one first" >&2
        return 1
    fi
    echo "$uri"
}

# The suite a new root of this machine's release is made from: its codename,
# or sid for testing and unstable, whose roots are made from sid.
this_suite() {
    local codename
    if grep -q '/sid$' /etc/debian_version 2>/dev/null; then
        echo sid
        return
    fi
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    [ -n "$codename" ] || { echo "this is no Debian release that names itself" >&2; return 1; }
    echo "$codename"
}
