# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Sourced by the set-up scripts: installs the Debian packages that are
# missing, and gives the time a build of this tree stamps on what it makes.
# need_packages PACKAGE …: installs those that are missing, with what they
# depend on, after saying what that is and what it costs, as apt-get's
# simulation of the installation and apt's records of those packages give
# it. On a terminal it asks first (KONVERT_YES=1 does not); elsewhere, as in
# CI, it goes on.
need_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Missing packages: ${missing[*]}; run this as root to install them." >&2; return 1; }
        sudo=(sudo)
    fi
    echo "${0##*/} needs these Debian packages, which are not installed: ${missing[*]}"
    "${sudo[@]}" apt-get update -q >/dev/null
    # Another apt-get or dpkg may be at work: it is waited for.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -q -o DPkg::Lock::Timeout=600
               --no-install-recommends)
    local plan installs sizes
    plan=$("${apt[@]}" -s install "${missing[@]}" 2>&1) || { echo "$plan" >&2; return 1; }
    # "Inst NAME [OLD] (NEW …)": each package the installation would unpack.
    mapfile -t installs <<<"$(sed -n 's/^Inst \([^ ]*\) \(\[[^]]*\] \)\{0,1\}(\([^ ]*\) .*/\1=\3/p' <<<"$plan")"
    [ -n "${installs[0]}" ] || installs=()
    sizes=$(apt-cache show --no-all-versions "${installs[@]}" 2>/dev/null |
        awk 'function size(bytes) { return bytes >= 1e9 ? sprintf("%.1f GB", bytes / 1e9) : sprintf("%.1f MB", bytes / 1e6) }
             /^Size:/ { get += $2 } /^Installed-Size:/ { use += $2 * 1024 }
             END { printf "%s to download, %s of disk space", size(get), size(use) }')
    echo "With what they depend on, apt-get installs ${#installs[@]} packages: $sizes" \
        "(less what apt has cached, or had installed in an older version)."
    if [ -t 0 ] && [ -t 1 ] && [ -z "${KONVERT_YES:-}" ]; then
        local answer
        read -r -p "Install them? [Y/n] " answer
        case $answer in
            [nN]*) echo "Nothing was installed." >&2; return 1 ;;
        esac
        export KONVERT_YES=1  # once asked, not again in this run
    fi
    "${apt[@]}" install -y "${missing[@]}"
}

# The time of the source, for SOURCE_DATE_EPOCH: the last commit's in a git
# checkout of this tree, and otherwise (an unpacked release tarball, whose
# files all carry their commit's time) the newest file's.
source_date_epoch() {
    if [ -e .git ] && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        git log -1 --format=%ct
    else
        find . -path './build*' -prune -o -path ./.cache -prune -o -type f -printf '%T@\n' | sort -n | tail -n 1 | cut -d. -f1
    fi
}
